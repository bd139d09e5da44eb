#pragma once

namespace ORB
{
    /** When a step plays: how long a step of each track speed lasts and where in the
        step its trigger window opens. The step clock fires by these rules and the MIDI
        export places its notes by them, so both agree to the sample.
    */
    namespace StepTiming
    {
        /** The trigger window is this many quarter notes wide (24 samples at 120 BPM, 48 kHz). */
        constexpr double windowWidth = 0.001;

        /** A delay of 1 fires at this fraction of the step, before the next one begins. */
        constexpr double latestTrigger = 0.99;

        /** Quarter notes per step for a track speed 1..10 (4 / steps per whole note). */
        float stepLength (int speed) noexcept;

        /** Where a step's trigger window opens, in quarter notes from the step's start:
            at delay x 0.99 of the step, and on every second step of the track (steps 2,
            4, ... counted from its step 1) later by (swing - 0.5) x 2 x the step length,
            though never past the latest point a delay reaches. step is 0-based. */
        double windowStart (float delay, double stepLength, float swing, int step) noexcept;
    }
}
