#pragma once

#include "voice/FMVoice.h"

namespace ORB
{
    /** Two or three sounding voices rendered over a run of samples in one loop.

        A voice on its own spends each sample waiting on its modulator's feedback
        (integer to double, multiply, back to integer, table read, interpolation),
        while the core has room for more work. The voices of a group are
        independent, so each sample of the loop steps every one of them through its
        own FMVoiceRun: the processor works on their feedback chains at the same
        time, and the group costs little more per sample than its slowest voice.

        The loop runs while every voice of the group sounds. Where one ends, the
        others go on as a smaller group from the next sample, and the one that ended
        holds its last outputs, as FMVoice::renderRun does. Each voice goes through
        exactly the operations of FMVoice::renderRun, so the outputs and the state
        left in the voices are the same bit for bit.

        Audio thread only, like the voices.
    */
    class FMVoiceGroup
    {
    public:
        static constexpr int maxVoices = 3;

        /** Renders numSamples samples of count voices (1 to maxVoices), none of them
            finished and none passing its drive or filter (see
            FMVoice::hasCharacterStage); voice k's outputs go to left[k][i x stride]
            and right[k][i x stride]. */
        static void render (FMVoice* const* voices, int count, int numSamples, float* const* left, float* const* right,
                            int stride) noexcept;

    private:
        FMVoiceGroup() = delete;
    };
}
