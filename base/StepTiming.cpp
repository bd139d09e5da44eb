/*
 * Computes step lengths and trigger positions in quarter notes; speed 7, for example, has 16 steps
 * per whole note, so a step lasts 0.25.
 */
#include "base/StepTiming.h"
#include "base/SequencerParameters.h"

#include <algorithm>

namespace ORB
{
    namespace StepTiming
    {
        float stepLength (int speed) noexcept
        {
            return 4.0f / Sequencer::stepsPerWholeNote[(size_t) Sequencer::speed.clamp (speed) - 1];
        }

        double windowStart (float delay, double stepLength, float swing, int step) noexcept
        {
            const auto start = (double) (float) ((double) (delay * (float) stepLength) * latestTrigger);

            // Straight, and every odd-numbered step, exactly as without swing.
            if (! (swing > Sequencer::swing.minimum) || (step & 1) == 0)
                return start;

            // Rounded just as start is for a delay of 1, so the cap equals that point exactly.
            // With a step of 0.25 and swing 0.75, delay 0 opens at 0.125, while delay 1 stays at
            // 0.2475.
            const auto latest = (double) (float) ((double) (float) stepLength * latestTrigger);
            return std::min (start + ((double) swing - 0.5) * 2.0 * stepLength, latest);
        }
    }
}
