#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ORB
{
    /** A play head that reports whatever the test sets, block by block. */
    class TestPlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! hasPosition)
                return {};

            PositionInfo info;
            if (hasTempo)
                info.setBpm (bpm);
            if (hasPpq)
                info.setPpqPosition (ppq);
            info.setIsPlaying (playing);
            info.setTimeSignature (TimeSignature { 4, 4 });
            return info;
        }

        /** Moves the position on by a block at the current tempo. */
        void advance (int numSamples, double sampleRate)
        {
            ppq += numSamples * bpm / 60.0 / sampleRate;
        }

        bool hasPosition = true, hasTempo = true, hasPpq = true, playing = true;
        double bpm = 120.0, ppq = 0.0;
    };
}
