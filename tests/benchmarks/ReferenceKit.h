#pragma once

#include "support/ReferenceVoice.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace ORB
{
    /** A pattern played the straightforward way, as the benchmarks' yardstick: every
        sample, every track finds its step and phase with a division and fmod, checks
        its trigger window and renders its ReferenceVoice, and the mixer adds the six
        voices up. It takes the knobs, masks, lengths, speeds, delays and step
        modulation of the selected pattern from a saved state, once (straight timing
        and no skips, as the default kit has them), so it serves a processor in the
        same program and a module loaded like a host loads it alike.
    */
    class ReferenceKit
    {
    public:
        /** From the plug-in's saved state (its binary stream form). */
        ReferenceKit (const juce::MemoryBlock& state, double sampleRate);

        /** Renders the next numSamples samples, from where the last call ended (the
            song's start at first). */
        void renderNext (float* left, float* right, int numSamples, double quarterNotesPerSample);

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
        double songPosition = 0.0; // in quarter notes
    };
}
