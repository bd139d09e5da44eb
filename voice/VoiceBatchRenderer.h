#pragma once

#include "voice/FMVoice.h"

namespace ORB
{
    /** One sample of up to eight voices' outputs, voice k in value[k]. */
    struct alignas (32) VoiceFrame
    {
        float value[8];
    };

    /** Renders the processor's voices in runs of samples.

        Between two events (a trigger, a MIDI note, a block's end) the voices play on
        their own, so a run of samples can be rendered for all of them at once: one
        voice per vector slot of the batch renderer, or one voice after the other on
        the scalar path. Every path gives the same output bit for bit, and leaves the
        voices in the same state.

        The slots need the compiler's vector extensions (GCC, Clang); AVX2 and
        AVX-512 are used only where the processor reports them. A voice whose pitch is too high for the
        slots' 32-bit phase arithmetic (only possible at absurdly low sample rates)
        renders on the scalar path within the same run, and so does a hit that passes
        its drive or filter (see FMVoice): the stage is one scalar implementation, the
        same on every path.
    */
    class VoiceBatchRenderer
    {
    public:
        enum class Path
        {
            scalar,
            slots,
            batchAvx2,
            batchAvx512
        };

        static constexpr Path allPaths[] { Path::scalar, Path::slots, Path::batchAvx2, Path::batchAvx512 };

        static constexpr int maxVoices = 8;

        /** Starts on the fastest path this build and processor have: the slots with
            AVX-512 or AVX2, else the scalar path (see fastestAvailable). */
        VoiceBatchRenderer() noexcept;

        static bool isAvailable (Path) noexcept;
        static Path fastestAvailable() noexcept;

        /** Chooses a path; one that is not available falls back to the fastest that is. */
        void setPath (Path) noexcept;
        Path getPath() const noexcept { return path; }

        /** Renders numSamples samples of each voice with rendered[k] set (a finished
            one holds its last outputs); voice k's outputs go to left[i].value[k] and
            right[i].value[k]. The frames of the others are left to the caller: the
            slots may fill them with those voices' last outputs, the scalar path does
            not touch them. */
        void render (FMVoice* const* voices, const bool* rendered, int numVoices, int numSamples,
                     VoiceFrame* left, VoiceFrame* right) noexcept;

        /** Runs shorter than this go the scalar way: loading the slots would cost more. */
        static constexpr int shortestSlotRun = 8;

        /** Fewer sounding voices than this also go the scalar way: a slot costs the
            same whether its voice sounds or not, and since each hit renders in a loop
            made for its shape, five voices one after the other took less time than
            eight slots (measured on the AVX2 path through the built VST3 with the
            default kit and with six busy voices). */
        static constexpr int fewestVoicesForSlots = 6;

    private:
        struct BatchLoader;

        void renderScalar (FMVoice& voice, int slot, int numSamples, VoiceFrame* left, VoiceFrame* right) noexcept;
        static bool fitsSlots (const FMVoice&) noexcept;

        Path path = Path::scalar;
    };
}
