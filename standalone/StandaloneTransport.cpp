#include "standalone/StandaloneTransport.h"

#include <cmath>

namespace ORB
{
    namespace
    {
        constexpr juce::uint8 timingClockByte = 0xf8, start = 0xfa, continuePlaying = 0xfb, stopPlaying = 0xfc, songPosition = 0xf2;

        /** How far each new clock spacing pulls the tempo: steady clocks give their tempo
            at once, a wobbling one a calm average. */
        constexpr double tempoSmoothing = 0.25;
    }

    void StandaloneTransport::play() noexcept { request.store (1); }
    void StandaloneTransport::stop() noexcept { request.store (-1); }
    void StandaloneTransport::togglePlay() noexcept { request.store (isPlaying() ? -1 : 1); }

    void StandaloneTransport::setTempo (double bpm) noexcept
    {
        if (std::isfinite (bpm))
            tempo.store (juce::jlimit (minimumTempo, maximumTempo, bpm));
    }

    void StandaloneTransport::setClockSource (ClockSource source) noexcept
    {
        clockSource.store (source);
    }

    //==============================================================================
    void StandaloneTransport::prepare (double newSampleRate) noexcept
    {
        sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? newSampleRate : 0.0;

        // The song keeps its place; only the sample count starts again.
        glidePosition = glidePositionAt (blockStart);
        glideStart = 0;
        glideRate = 0.0;
        blockStart = 0;
        lastClock = lastMarkedClock = -1;
        samplesPerClock = 0.0;
    }

    TransportReader::Block StandaloneTransport::beginBlock (int) noexcept
    {
        const auto asked = request.exchange (0);
        blockTempo = tempo.load();

        if (clockSource.load() == ClockSource::internal)
        {
            if (asked > 0)
            {
                playing = true;
                position = 0.0; // every play starts at bar 1
            }
            else if (asked < 0)
            {
                playing = false;
            }

            clockRunning = resumeAtNextClock = relocateAtNextClock = false;
        }
        else
        {
            playing = false;

            if (clockRunning)
                aimAtNextClock (blockStart);
        }

        return currentBlock();
    }

    double StandaloneTransport::glidePositionAt (juce::int64 sample) const noexcept
    {
        // The same arithmetic as TransportReader::Block::positionAt, so the song goes on
        // from exactly where the step clocks saw it.
        return std::min (glidePosition + (double) (sample - glideStart) * glideRate, glideLimit);
    }

    void StandaloneTransport::aimAtNextClock (juce::int64 now) noexcept
    {
        const auto here = glidePositionAt (now);
        glideStart = now;
        glidePosition = here;

        // Until the clocks' spacing is known again (after prepare), the song waits.
        if (! (samplesPerClock > 0.0))
        {
            glideRate = 0.0;
            return;
        }

        const auto nominalRate = 1.0 / (clocksPerQuarterNote * samplesPerClock);
        const auto target = (double) nextClock / clocksPerQuarterNote;

        // Due at the next clock's position when that clock is due, and no further
        // until it comes: a late clock is waited for there.
        const auto sinceClock = (double) (now - lastMarkedClock);
        const auto untilDue = samplesPerClock - sinceClock;
        const auto horizon = untilDue >= 1.0 ? untilDue : samplesPerClock / 8.0;
        glideLimit = target;

        glideRate = juce::jlimit (0.0, 2.0 * nominalRate, (target - here) / horizon);
    }

    TransportReader::Block StandaloneTransport::currentBlock() const noexcept
    {
        using Transport = TrackSequencer::Transport;
        TransportReader::Block block;

        if (clockSource.load() == ClockSource::internal)
        {
            // The same arithmetic as a host's song position read through TransportReader.
            block.state = playing ? Transport::running : Transport::stopped;
            block.startPosition = position;
            block.quarterNotesPerSample = playing && sampleRate > 0.0 ? blockTempo / 60.0 * (1.0 / sampleRate) : 0.0;
            return block;
        }

        if (! clockRunning)
        {
            block.state = Transport::stopped;
            block.startPosition = relocateAtNextClock ? (double) nextClock / clocksPerQuarterNote : glidePositionAt (blockStart);
            return block;
        }

        // The glide itself, so that every sample's position comes from one formula
        // and the song moves on from exactly where it was.
        block.state = Transport::running;
        block.startPosition = glidePosition;
        block.originSample = (int) (glideStart - blockStart);
        block.quarterNotesPerSample = glideRate;
        block.stopPosition = glideLimit;
        return block;
    }

    void StandaloneTransport::timingClock (juce::int64 now) noexcept
    {
        if (lastClock >= 0 && now > lastClock)
        {
            const auto spacing = (double) (now - lastClock);
            // The first spacing after a start or continue is taken as it is: the master
            // may have changed its tempo while it stood.
            samplesPerClock = samplesPerClock <= 0.0 || std::exchange (tempoUnknown, false)
                                  ? spacing
                                  : samplesPerClock + tempoSmoothing * (spacing - samplesPerClock);
        }

        lastClock = now;

        if (resumeAtNextClock)
        {
            resumeAtNextClock = false;
            clockRunning = true;

            if (samplesPerClock <= 0.0 && sampleRate > 0.0)
                samplesPerClock = sampleRate * 60.0 / (tempo.load() * clocksPerQuarterNote);

            // After start or a song position pointer the song moves to the position this
            // clock marks; after a continue it goes on from where it stopped.
            if (std::exchange (relocateAtNextClock, false))
            {
                glideStart = now;
                glidePosition = (double) nextClock / clocksPerQuarterNote;
                glideRate = 0.0;
                glideLimit = std::numeric_limits<double>::infinity();
            }
        }
        else if (! clockRunning)
        {
            return; // clocks of a stopped master only tell the tempo
        }

        lastMarkedClock = now;
        ++nextClock;
        aimAtNextClock (now);
    }

    bool StandaloneTransport::handleMidi (const juce::uint8* data, int numBytes, int sampleIndex, TransportReader::Block& block) noexcept
    {
        if (clockSource.load() != ClockSource::midiClock || numBytes < 1)
            return false;

        const auto now = blockStart + sampleIndex;

        switch (data[0])
        {
            case timingClockByte:
                timingClock (now);
                break;

            case start:
                holdAt (now);
                nextClock = 0;
                relocateAtNextClock = true;
                resumeAtNextClock = true;
                lastClock = -1; // a master may have paused its clock: measure afresh
                tempoUnknown = true;
                break;

            case continuePlaying:
                holdAt (now);
                resumeAtNextClock = true;
                lastClock = -1;
                tempoUnknown = true;
                break;

            case stopPlaying:
                holdAt (now);
                resumeAtNextClock = false;
                lastClock = -1;
                break;

            case songPosition:
                // Sixteenths, 6 clocks each; only a stopped song moves.
                if (numBytes >= 3 && ! clockRunning)
                {
                    nextClock = (juce::int64) (((data[2] & 0x7f) << 7) | (data[1] & 0x7f)) * 6;
                    relocateAtNextClock = true;
                }
                break;

            default:
                return false;
        }

        block = currentBlock();
        return true;
    }

    void StandaloneTransport::holdAt (juce::int64 now) noexcept
    {
        glidePosition = glidePositionAt (now);
        glideStart = now;
        glideRate = 0.0;
        clockRunning = false;
    }

    void StandaloneTransport::endBlock (int numSamples) noexcept
    {
        const auto ownTempo = clockSource.load() == ClockSource::internal;
        moveOn (numSamples, ownTempo);

        if (ownTempo)
        {
            displayPosition.store (position);
            currentTempo.store (blockTempo);
            playingNow.store (playing);
        }
        else
        {
            displayPosition.store (clockRunning || ! relocateAtNextClock ? glidePositionAt (blockStart) : (double) nextClock / clocksPerQuarterNote);
            currentTempo.store (samplesPerClock > 0.0 && sampleRate > 0.0 ? 60.0 * sampleRate / (clocksPerQuarterNote * samplesPerClock)
                                                                          : tempo.load());
            playingNow.store (clockRunning);
        }
    }

    void StandaloneTransport::skip (int numSamples) noexcept
    {
        // The samples pass as a block's would, unheard: the own transport moves on by
        // them; following a clock, the song glides on through them (up to the next
        // clock's position at most) and the next spacing is measured across them.
        if (numSamples > 0)
            moveOn (numSamples, clockSource.load() == ClockSource::internal);
    }

    void StandaloneTransport::moveOn (int numSamples, bool ownTempo) noexcept
    {
        if (ownTempo && playing && sampleRate > 0.0)
            position += numSamples * blockTempo / 60.0 / sampleRate;

        blockStart += numSamples;
    }
}
