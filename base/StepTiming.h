#pragma once

#include "base/SequencerParameters.h"
#include "base/StepCondition.h"

#include <algorithm>

namespace ORB
{
    /** When a step plays: how long a step of each track speed lasts and where in the
        step its trigger window opens. The step clock fires by these rules and the MIDI
        export places its notes by them, so both agree to the sample. The clock asks
        where the window opens at every sample it works out, so those rules are inline.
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
        inline double windowStart (float delay, double stepLength, float swing, int step) noexcept
        {
            const auto start = (double) (float) ((double) (delay * (float) stepLength) * latestTrigger);

            // Straight, and every odd-numbered step, exactly as without swing.
            if (! (swing > Sequencer::swing.minimum) || (step & 1) == 0)
                return start;

            const auto latest = (double) (float) ((double) (float) stepLength * latestTrigger);
            return std::min (start + ((double) swing - 0.5) * 2.0 * stepLength, latest);
        }

        /** A step's repeat count as played: 1..8 (see StepRepeats). */
        inline int clampRepeats (int repeats) noexcept
        {
            return std::clamp (repeats, StepRepeats::minimum, StepRepeats::maximum);
        }

        /** Where repeat k (0-based) of a step's hit opens its window: the repeats share
            what is left of the step after the first window opens, evenly, so a delayed
            or swung step keeps its roll inside the step. */
        inline double repeatStart (double firstOpens, double stepLength, int repeats, int k) noexcept
        {
            if (k <= 0 || repeats <= 1)
                return firstOpens;

            return firstOpens + (double) k * (stepLength - firstOpens) / (double) repeats;
        }

        /** The last repeat whose window has opened at a phase (0 before the first). */
        int repeatAt (double phase, double firstOpens, double stepLength, int repeats) noexcept;

        /** How close to a window's or a step's edge two positions count as one: far
            below a sample. */
        constexpr double edgeTolerance = 1.0e-9;

        /** Whether a step's time round (starting at stepStart, in quarter notes) is its
            first since a pattern started at patternStart: the first time round whose
            first window (firstOpens into the step) comes at or after that moment. A
            start inside the window still hears it; a window that had gone by (a start
            later in the step, or in the middle of its roll) waits for the next time
            round. The track repeats its steps every trackLength of them. */
        bool isFirstPass (double stepStart, double stepLength, int trackLength, double firstOpens, double patternStart) noexcept;
    }
}
