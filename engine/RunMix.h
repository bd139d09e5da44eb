#pragma once

#include "base/SequencerParameters.h"
#include "voice/VoiceBatchRenderer.h"
#include "voice/VoiceBatchState.h" // SABRO_VOICE_SLOTS: the compiler has vector extensions

#include <cstring>

namespace ORB
{
    /** The mix of a run: for each sample, the main pair's sums over the mixed
        voices, voice by voice in the given order from +0, of each voice's output x
        its gain; and each mixed voice's mono sum (left + right) where it has a
        channel for it.

        The renderer leaves a sample's outputs side by side in a frame, one voice per
        entry; the sums want each voice's samples side by side. Where the gains hold
        through the run, four frames at a time are turned around in registers, so
        each addition and multiplication works on four samples. Every sample goes
        through the same operations in the same order as one sample at a time would,
        so the result is the same to the bit. Compilers without vector extensions
        (MSVC) take the samples one at a time.
    */
    struct RunMix
    {
        // Named here for the register arrays below and for the engine's check that
        // its voices fit them.
        static constexpr int numVoices = Sequencer::numTracks;

        const VoiceFrame* left = nullptr;
        const VoiceFrame* right = nullptr;
        const int* mixedVoices = nullptr; // in mixing order
        int numMixed = 0;
        float* mainLeft = nullptr;
        float* mainRight = nullptr;
        float* const* monoSums = nullptr; // per voice; null: not wanted

        /** gains: one per voice, holding through the run. */
        void renderHeld (int numSamples, const float* gains) const noexcept
        {
            int i = 0;
#if SABRO_VOICE_SLOTS
            for (; i + 4 <= numSamples; i += 4)
                renderFour (i, gains);
#endif
            for (; i < numSamples; ++i)
                renderOne (i, gains);
        }

        /** gains: a frame of them for each sample. */
        void renderMoving (int numSamples, const VoiceFrame* gains) const noexcept
        {
            for (int i = 0; i < numSamples; ++i)
                renderOne (i, gains[i].value);
        }

    private:
        void renderOne (int i, const float* gains) const noexcept
        {
            const auto& l = left[i].value;
            const auto& r = right[i].value;
            float sumLeft = 0.0f, sumRight = 0.0f;

            for (int m = 0; m < numMixed; ++m)
            {
                const auto k = mixedVoices[m];
                sumLeft += l[k] * gains[k];
                sumRight += r[k] * gains[k];

                if (monoSums[k] != nullptr)
                    monoSums[k][i] = l[k] + r[k];
            }

            mainLeft[i] = sumLeft;
            mainRight[i] = sumRight;
        }

#if SABRO_VOICE_SLOTS
        typedef float Float4 __attribute__ ((vector_size (16)));

        static Float4 load (const float* p) noexcept
        {
            Float4 v;
            std::memcpy (&v, p, sizeof (v));
            return v;
        }

        static void store (float* p, Float4 v) noexcept { std::memcpy (p, &v, sizeof (v)); }

        /** Voice k's four samples from frames i .. i + 3, for the six voices. */
        static void turnAround (const VoiceFrame* frames, int i, Float4 (&voices)[numVoices]) noexcept
        {
            const auto a0 = load (frames[i].value), a1 = load (frames[i + 1].value);
            const auto a2 = load (frames[i + 2].value), a3 = load (frames[i + 3].value);
            const auto b0 = load (frames[i].value + 4), b1 = load (frames[i + 1].value + 4);
            const auto b2 = load (frames[i + 2].value + 4), b3 = load (frames[i + 3].value + 4);

            const auto a01low = __builtin_shufflevector (a0, a1, 0, 4, 1, 5);
            const auto a23low = __builtin_shufflevector (a2, a3, 0, 4, 1, 5);
            const auto a01high = __builtin_shufflevector (a0, a1, 2, 6, 3, 7);
            const auto a23high = __builtin_shufflevector (a2, a3, 2, 6, 3, 7);
            voices[0] = __builtin_shufflevector (a01low, a23low, 0, 1, 4, 5);
            voices[1] = __builtin_shufflevector (a01low, a23low, 2, 3, 6, 7);
            voices[2] = __builtin_shufflevector (a01high, a23high, 0, 1, 4, 5);
            voices[3] = __builtin_shufflevector (a01high, a23high, 2, 3, 6, 7);

            const auto b01low = __builtin_shufflevector (b0, b1, 0, 4, 1, 5);
            const auto b23low = __builtin_shufflevector (b2, b3, 0, 4, 1, 5);
            voices[4] = __builtin_shufflevector (b01low, b23low, 0, 1, 4, 5);
            voices[5] = __builtin_shufflevector (b01low, b23low, 2, 3, 6, 7);
        }

        void renderFour (int i, const float* gains) const noexcept
        {
            Float4 l[numVoices], r[numVoices];
            turnAround (left, i, l);
            turnAround (right, i, r);

            Float4 sumLeft {}, sumRight {};

            for (int m = 0; m < numMixed; ++m)
            {
                const auto k = mixedVoices[m];
                sumLeft += l[k] * gains[k];
                sumRight += r[k] * gains[k];

                if (monoSums[k] != nullptr)
                    store (monoSums[k] + i, l[k] + r[k]);
            }

            store (mainLeft + i, sumLeft);
            store (mainRight + i, sumRight);
        }
#endif
    };
}
