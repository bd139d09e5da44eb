/*
 * Turns play and stop requests, or incoming MIDI clock messages, into a song position and a rate
 * per sample for each block. The controls only store atomics; beginBlock takes them over,
 * handleMidi then updates the clock state message by message, and endBlock moves time on and
 * publishes what the getters show. The calls must come in that order, with messages in sample
 * order, because clock spacing is measured between successive calls.
 */
#include "plugin/StandaloneTransport.h"

#include <cmath>

namespace
{
    constexpr juce::uint8 timingClock = 0xf8, start = 0xfa, continuePlaying = 0xfb, stopPlaying = 0xfc, songPosition = 0xf2;

    /** How far each new clock spacing pulls the tempo: steady clocks give their tempo
        at once, a wobbling one a calm average. */
    constexpr double tempoSmoothing = 0.25;
}

// Requests share one slot, so a later one replaces an earlier one that no block has taken yet.
void StandaloneTransport::play() noexcept            { request.store (1); }
void StandaloneTransport::stop() noexcept            { request.store (-1); }
void StandaloneTransport::togglePlay() noexcept      { request.store (isPlaying() ? -1 : 1); }

void StandaloneTransport::setTempo (double bpm) noexcept
{
    // A NaN or infinite tempo leaves the old one in place; 500 becomes 300.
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
    // Zero stands for an unusable rate and keeps the internal song from advancing.
    sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? newSampleRate : 0.0;
    blockStart = 0.0;
    // Sample counting restarts at zero, so an older clock time would give a false spacing. The
    // song position itself is kept.
    lastClock = -1.0;
    samplesPerClock = 0.0;
}

TransportReader::Block StandaloneTransport::beginBlock (int) noexcept
{
    // Exchanging with 0 makes a request act once. In MIDI clock mode it is taken and dropped, so
    // it cannot fire after a later switch to internal.
    const auto asked = request.exchange (0);
    blockTempo = tempo.load();

    if (clockSource.load() == ClockSource::internal)
    {
        if (asked > 0)
        {
            playing = true;
            position = 0.0;   // every play starts at bar 1
        }
        else if (asked < 0)
        {
            playing = false;
        }

        // After a return to the MIDI clock, the song waits for a new start or continue.
        clockRunning = resumeAtNextClock = false;
    }
    else
    {
        playing = false;
    }

    return blockFrom (0);
}

double StandaloneTransport::clockPositionAt (double sample) const noexcept
{
    const auto here = (double) clocks / clocksPerQuarterNote;
    if (! clockRunning || samplesPerClock <= 0.0 || lastClock < 0.0)
        return here;

    // Moving on towards the next clock, but never past it: a late clock holds the
    // song rather than having it jump back.
    const auto along = juce::jlimit (0.0, 1.0, (sample - lastClock) / samplesPerClock);
    // With 48 clocks counted and 1000 samples per clock, 500 samples after the last clock gives 2
    // + 0.5 / 24 quarter notes.
    return here + along / clocksPerQuarterNote;
}

TransportReader::Block StandaloneTransport::blockFrom (int sampleIndex) const noexcept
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

    if (! clockRunning || samplesPerClock <= 0.0)
    {
        block.state = Transport::stopped;
        block.startPosition = (double) clocks / clocksPerQuarterNote;
        return block;
    }

    block.state = Transport::running;
    block.quarterNotesPerSample = 1.0 / (clocksPerQuarterNote * samplesPerClock);
    // Projected back to the block's first sample, so that adding sampleIndex steps gives the
    // position at the message. It can be negative just after a start.
    block.startPosition = clockPositionAt (blockStart + sampleIndex) - sampleIndex * block.quarterNotesPerSample;
    return block;
}

bool StandaloneTransport::handleMidi (const juce::uint8* data, int numBytes, int sampleIndex, TransportReader::Block& block) noexcept
{
    if (clockSource.load() != ClockSource::midiClock || numBytes < 1)
        return false;

    const auto now = blockStart + sampleIndex;

    switch (data[0])
    {
        case timingClock:
        {
            if (lastClock >= 0.0 && now > lastClock)
            {
                const auto spacing = now - lastClock;
                // A spacing of 1000 followed by one of 1100 gives 1025.
                samplesPerClock = samplesPerClock <= 0.0 ? spacing : samplesPerClock + tempoSmoothing * (spacing - samplesPerClock);
            }

            if (resumeAtNextClock)
            {
                // The first clock after start or continue is the song position itself.
                resumeAtNextClock = false;
                clockRunning = true;

                // With no spacing measured yet, the own tempo fills in: 120 BPM at 48000 Hz gives
                // 1000 samples per clock.
                if (samplesPerClock <= 0.0 && sampleRate > 0.0)
                    samplesPerClock = sampleRate * 60.0 / (tempo.load() * clocksPerQuarterNote);
            }
            else if (clockRunning)
            {
                ++clocks;
            }

            lastClock = now;
            break;
        }

        case start:
            clocks = 0;
            clockRunning = false;
            resumeAtNextClock = true;
            lastClock = -1.0;   // a master may have paused its clock: measure afresh
            break;

        // Unlike start, this keeps the clock count, so the song resumes where it stood.
        case continuePlaying:
            clockRunning = false;
            resumeAtNextClock = true;
            lastClock = -1.0;
            break;

        case stopPlaying:
            clockRunning = false;
            resumeAtNextClock = false;
            lastClock = -1.0;
            break;

        // The low seven bits come first: data bytes 16 and 0 mean 16 sixteenths, or 96 clocks.
        case songPosition:
            // Sixteenths, 6 clocks each; only a stopped song moves.
            if (numBytes >= 3 && ! clockRunning)
                clocks = (juce::int64) (((data[2] & 0x7f) << 7) | (data[1] & 0x7f)) * 6;
            break;

        default:
            return false;
    }

    block = blockFrom (sampleIndex);
    return true;
}

void StandaloneTransport::endBlock (int numSamples) noexcept
{
    if (clockSource.load() == ClockSource::internal)
    {
        if (playing && sampleRate > 0.0)
            position += numSamples * blockTempo / 60.0 / sampleRate;

        displayPosition.store (position);
        currentTempo.store (blockTempo);
        playingNow.store (playing);
    }
    else
    {
        displayPosition.store (clockPositionAt (blockStart + numSamples));
        currentTempo.store (samplesPerClock > 0.0 && sampleRate > 0.0 ? 60.0 * sampleRate / (clocksPerQuarterNote * samplesPerClock)
                                                                      : tempo.load());
        playingNow.store (clockRunning);
    }

    // Advanced last, since the display position above still counts from this block's start.
    blockStart += numSamples;
}
