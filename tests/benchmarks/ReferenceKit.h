#pragma once

#include "plugin/PluginProcessor.h"
#include "support/ReferenceVoice.h"

#include <array>

namespace ORB
{
    /** The processor's current pattern played the straightforward way, as the
        benchmarks' yardstick: every sample, every track finds its step and phase
        with a division and fmod, checks its trigger window and renders its
        ReferenceVoice, and the mixer adds the six voices up. It reads the knobs,
        masks, lengths, speeds, delays and step modulation once, at construction
        (straight timing and no skips, as the default kit has them).
    */
    class ReferenceKit
    {
    public:
        ReferenceKit (ORBDrumAudioProcessor& processor, double sampleRate);

        /** Renders numSamples samples from song position startPosition (quarter notes). */
        void render (float* left, float* right, int numSamples, double startPosition, double quarterNotesPerSample);

    private:
        struct Track
        {
            ReferenceVoice voice;
            ReferenceVoice::Values knobs {};
            std::array<ReferenceVoice::Values, 16> amounts {};
            std::array<float, 16> delays {};
            int mask = 0, length = 16;
            double stepLength = 0.25;
            float gain = 1.0f;
            bool latch = false;
        };

        std::array<Track, 6> tracks;
    };
}
