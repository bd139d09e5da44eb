#include "base/StepTiming.h"

#include <algorithm>
#include <cmath>

namespace ORB
{
    namespace StepTiming
    {
        float stepLength (int speed) noexcept
        {
            return 4.0f / Sequencer::stepsPerWholeNote[(size_t) Sequencer::speed.clamp (speed) - 1];
        }

        int repeatAt (double phase, double firstOpens, double stepLength, int repeats) noexcept
        {
            if (repeats <= 1 || phase < firstOpens)
                return 0;

            auto k = std::clamp ((int) std::floor ((phase - firstOpens) * (double) repeats / (stepLength - firstOpens)), 0, repeats - 1);

            // The division may round across a window's start; the starts themselves decide.
            if (k > 0 && repeatStart (firstOpens, stepLength, repeats, k) > phase)
                --k;
            else if (k + 1 < repeats && repeatStart (firstOpens, stepLength, repeats, k + 1) <= phase)
                ++k;

            return k;
        }

        bool isFirstPass (double stepStart, double stepLength, int trackLength, double firstOpens, double patternStart) noexcept
        {
            // A window that reaches past the step's end (a late delay with swing at a fast
            // speed) ends there, as the clock leaves the step.
            const auto comesAfterStart = [&] (double start) {
                return patternStart <= start + firstOpens + windowWidth && patternStart + edgeTolerance < start + stepLength;
            };

            return comesAfterStart (stepStart) && ! comesAfterStart (stepStart - trackLength * stepLength);
        }
    }
}
