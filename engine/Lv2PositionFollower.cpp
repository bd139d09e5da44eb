#include "engine/Lv2PositionFollower.h"

#include <cmath>

namespace ORB
{
    void Lv2PositionFollower::prepare (double rate) noexcept
    {
        sampleRate = std::isfinite (rate) && rate > 0.0 ? rate : 0.0;
    }

    void Lv2PositionFollower::follow (const juce::AudioPlayHead* wrapperPlayHead, int numSamples) noexcept
    {
        // The previous block moved the song and the host's frame on while the host played.
        const auto quarterNotesPerSample = sampleRate > 0.0 ? beatsPerMinute / 60.0 / sampleRate * quarterNotesPerBeat() : 0.0;
        const auto previousStart = position;
        const auto carried = position + (playing ? blockLength * quarterNotesPerSample : 0.0);
        const auto expectedFrame = frame + (playing ? blockLength : 0);
        blockLength = numSamples;
        position = carried;
        frame = expectedFrame;

        const auto message = wrapperPlayHead != nullptr ? wrapperPlayHead->getPosition() : juce::Optional<PositionInfo>();
        if (! message.hasValue() || sampleRate <= 0.0)
            return;

        const auto carriedTempo = beatsPerMinute;

        if (const auto bpm = message->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
            beatsPerMinute = *bpm;

        if (const auto reported = message->getTimeSignature(); reported.hasValue() && reported->numerator > 0 && reported->denominator > 0)
            signature = *reported;

        // A host that sends a beat with a fraction once sends the beat as it is: its
        // whole beats lie on the beat.
        if (const auto beat = message->getPpqPosition(); beat.hasValue() && std::isfinite (*beat) && *beat != std::floor (*beat))
            beatsHaveFractions = true;

        const auto reportedFrame = message->getTimeInSamples();
        const auto continuing = known && reportedFrame.hasValue() && *reportedFrame == expectedFrame;

        position = songPositionFor (*message, { carried, previousStart, continuing, beatsPerMinute / carriedTempo });
        if (reportedFrame.hasValue())
            frame = *reportedFrame;
        playing = message->getIsPlaying();
        known = true;
    }

    double Lv2PositionFollower::songPositionFor (const PositionInfo& message, const Carried& carried) const noexcept
    {
        const auto reportedFrame = message.getTimeInSamples();
        const auto fromFrame = reportedFrame.hasValue() ? juce::Optional<double> (quarterNotesAtFrame (*reportedFrame)) : juce::Optional<double>();
        const auto within = [] (const juce::Optional<double>& candidate, double from, double to) { return candidate.hasValue() && *candidate >= from && *candidate < to; };

        if (const auto beat = message.getPpqPosition(); beat.hasValue() && std::isfinite (*beat))
        {
            const auto beatStart = *beat * quarterNotesPerBeat();
            if (beatsHaveFractions)
                return beatStart;

            // A whole beat says only which beat the song is in. Where the transport
            // carries on, the song went on from the last message. A host sends a new
            // tempo in the first block from the change on: where the beat began within
            // the last block the tempo changed on it (a tempo map changes on beats),
            // otherwise at this block's start. A song that has not quite reached the
            // beat is at its start.
            const auto beatEnd = beatStart + quarterNotesPerBeat();
            if (carried.continuing && within (carried.position, beatStart - quarterNotesPerBeat(), beatEnd))
            {
                const auto sinceChange = carried.previousBlockStart < beatStart ? std::max (0.0, carried.position - beatStart) : 0.0;
                const auto went = std::max (beatStart, carried.position + sinceChange * (carried.tempoRatio - 1.0));
                return std::min (went, std::nextafter (beatEnd, beatStart));
            }
            return within (fromFrame, beatStart, beatEnd) ? *fromFrame : beatStart;
        }

        if (const auto bar = message.getBarCount(); bar.hasValue())
        {
            const auto barLength = quarterNotesPerBar();
            const auto barStart = (double) *bar * barLength;
            if (within (fromFrame, barStart - barLength, barStart + 2.0 * barLength))
                return *fromFrame;
            return within (carried.position, barStart, barStart + barLength) ? carried.position : barStart;
        }

        return fromFrame.hasValue() ? *fromFrame : carried.position;
    }

    double Lv2PositionFollower::quarterNotesAtFrame (juce::int64 atFrame) const noexcept
    {
        return (double) atFrame / sampleRate * beatsPerMinute / 60.0 * quarterNotesPerBeat();
    }

    juce::Optional<juce::AudioPlayHead::PositionInfo> Lv2PositionFollower::getPosition() const
    {
        if (! known)
            return {};

        PositionInfo info;
        info.setPpqPosition (position);
        info.setBpm (beatsPerMinute * quarterNotesPerBeat());
        info.setTimeSignature (signature);
        info.setIsPlaying (playing);
        info.setTimeInSamples (frame);
        return info;
    }
}
