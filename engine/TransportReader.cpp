#include "engine/TransportReader.h"

#include <cmath>

namespace ORB
{
    TransportReader::Block TransportReader::read (juce::AudioPlayHead* playHead, int numSamples) noexcept
    {
        using Transport = TrackSequencer::Transport;

        Block block;
        const auto position = playHead != nullptr ? playHead->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();

        bool running = false;

        if (position.hasValue())
        {
            if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
                lastQuarterNotesPerSample = *bpm / 60.0 * sampleDuration;

            running = position->getIsPlaying() || position->getIsRecording();

            // A song position, or a host that plays at a tempo, places the blocks in the
            // song; a clock alone (an application's own player gives only its sample
            // count) does not.
            const auto ppq = position->getPpqPosition();
            positionKnown = positionKnown || (ppq.hasValue() && std::isfinite (*ppq)) || (running && lastQuarterNotesPerSample > 0.0);

            if (const auto signature = position->getTimeSignature();
                signature.hasValue() && signature->numerator > 0 && signature->denominator > 0)
                lastBarLength = signature->numerator * 4.0 / signature->denominator;

            if (const auto barStart = position->getPpqPositionOfLastBarStart(); barStart.hasValue() && std::isfinite (*barStart))
                lastBarOrigin = *barStart;
        }
        else
        {
            // Without a play head nothing plays; a play head that answers nothing this
            // block is taken to be where its last answer left it.
            running = playHead != nullptr && lastRunning;
        }

        auto ppq = position.hasValue() ? position->getPpqPosition() : juce::Optional<double>();

        if (position.hasValue() && ! (ppq.hasValue() && std::isfinite (*ppq)))
            ppq = positionFromBar (*position);

        // Some hosts report the song position only when it changes: carry on from the
        // last one. The position moves only while the host plays; a stopped host stays
        // where it is, so the next block carries on from there.
        block.startPosition = ppq.hasValue() && std::isfinite (*ppq) ? *ppq : nextBlockPosition;
        block.quarterNotesPerSample = running ? lastQuarterNotesPerSample : 0.0;

        block.barOrigin = lastBarOrigin;
        block.barLength = lastBarLength;

        nextBlockPosition = block.startPosition + numSamples * block.quarterNotesPerSample;
        lastRunning = running;

        block.state = playHead == nullptr || ! positionKnown ? Transport::unknown
                      : running                              ? Transport::running
                                                             : Transport::stopped;
        return block;
    }

    juce::Optional<double> TransportReader::positionFromBar (const juce::AudioPlayHead::PositionInfo& position) const noexcept
    {
        const auto bar = position.getBarCount();
        const auto samples = position.getTimeInSamples();
        const auto bpm = position.getBpm();
        const auto signature = position.getTimeSignature();

        if (! (bar.hasValue() && samples.hasValue() && bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0 && sampleDuration > 0.0))
            return {};

        const auto quarterNotesPerBeat = signature.hasValue() && signature->denominator > 0 ? 4.0 / signature->denominator : 1.0;
        const auto fromTime = (double) *samples * sampleDuration * *bpm / 60.0 * quarterNotesPerBeat;
        const auto barStart = (double) *bar * lastBarLength;

        // Within a bar of the reported one: jack_transport counts its BBT in whole ticks
        // between relocations, so its bar falls behind its own time and tempo by 2.3 %.
        if (fromTime >= barStart - lastBarLength && fromTime < barStart + 2.0 * lastBarLength)
            return fromTime;

        // Another tempo map: at least the reported bar, unless the song is in it already.
        const auto carried = nextBlockPosition;
        if (carried >= barStart && carried < barStart + lastBarLength)
            return {};

        return barStart;
    }

    bool TransportReader::Block::startsBar (int sampleIndex) const noexcept
    {
        // Whatever a stopped block's positions do, no bar is played there: a change
        // waiting for the next bar comes only where the transport runs.
        if (state != TrackSequencer::Transport::running || ! (quarterNotesPerSample > 0.0) || ! (barLength > 0.0))
            return false;

        const auto sinceOrigin = positionAt (sampleIndex) - barOrigin;
        auto intoBar = sinceOrigin - std::floor (sinceOrigin / barLength) * barLength;

        // A position on the line itself may come out a hair below a whole bar.
        if (intoBar > barLength - 1.0e-9)
            intoBar = 0.0;

        return intoBar < quarterNotesPerSample;
    }

    int TransportReader::Block::firstBarStart (int from, int end) const noexcept
    {
        if (from >= end || startsBar (from))
            return from;

        // A position that moves steadily reaches the next line a known number of samples
        // on; rounding may put the line's first sample one either way, so the test
        // begins a few samples before. A position that may stop (a MIDI clock's) is
        // tested sample by sample.
        auto next = from + 1;
        if (std::isinf (stopPosition) && quarterNotesPerSample > 0.0 && barLength > 0.0)
        {
            const auto position = positionAt (from);
            const auto nextLine = barOrigin + (std::floor ((position - barOrigin) / barLength) + 1.0) * barLength;
            const auto samplesAway = (nextLine - position) / quarterNotesPerSample;
            if (std::isfinite (samplesAway) && samplesAway > 3.0)
                next = samplesAway - 2.0 < (double) (end - from) ? from + (int) (samplesAway - 2.0) : end;
        }

        while (next < end && ! startsBar (next))
            ++next;
        return next;
    }

    juce::int64 TransportReader::Block::barAt (int sampleIndex) const noexcept
    {
        if (! (barLength > 0.0) || ! std::isfinite (barLength))
            return 0;

        const auto sinceOrigin = positionAt (sampleIndex) - barOrigin;
        auto bars = std::floor (sinceOrigin / barLength);
        if (sinceOrigin - bars * barLength > barLength - 1.0e-9)
            bars += 1.0;

        // Far out the song still has a bar, if no exact one.
        const auto bar = bars + std::round (barOrigin / barLength);
        return std::isfinite (bar) ? (juce::int64) juce::jlimit (-1.0e15, 1.0e15, bar) : 0;
    }
}
