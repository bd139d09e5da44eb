#pragma once

#include <atomic>

namespace ORB
{
    /** The per-step values of the pattern bank as the step clock and the voices read
        them: plain atomic floats, normalised 0..1, which any thread may write.

        The bank keeps them in flat arrays beside its editable value objects (see
        PatternBank); this header needs nothing of the plug-in framework, so the sound
        engine builds without it.
    */

    /** A step's modulation: the first of eleven consecutive amounts, in VoiceParam order. */
    using StepModulation = std::atomic<float>;

    /** The per-step values of one (pattern, track), and its pattern's swing. */
    struct TrackStepValues
    {
        const StepModulation* modulation = nullptr;   // 16 steps x 11 amounts, step-major
        const std::atomic<float>* stepTimes = nullptr; // 16 delays
        const std::atomic<float>* stepSkips = nullptr; // 16 skip probabilities
        const std::atomic<float>* swing = nullptr;     // 0.5 (straight) .. 0.75, plain
    };
}
