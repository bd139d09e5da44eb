/*
 * Works out what one hit plays: modulated() picks a parameter's rule from the table and moves the
 * knob value by the step's amount, while ratioPair() and waveIndex() cut a 0..1 value into
 * whole-number choices.
 */
#include "base/VoiceParameters.h"

#include <algorithm>
#include <cmath>

namespace ORB
{
    namespace VoiceParams
    {
        namespace
        {
            /** A base above topFrequency (the knob reaches 3001 Hz) is left where it is. */
            double towardsTopFrequency (float base, float amount) noexcept
            {
                // The logarithm needs a positive base; written as a negation, the test also
                // catches NaN.
                if (! (base > 0.0f))
                    return base;

                const auto m = std::clamp ((double) amount, 0.0, 1.0);
                const auto logBase = std::log ((double) base);
                // Equal amounts multiply the frequency equally: base 30 with amount 0.5 gives 300,
                // halfway to 3000 by ratio.
                const auto value = std::exp (logBase + m * (std::log (topFrequency) - logBase));

                return std::max (std::min (value, topFrequency), (double) base);
            }

            double towardsOne (float base, float amount) noexcept
            {
                return (double) base + (double) amount * (1.0 - (double) base);
            }
        }

        double modulated (VoiceParam p, float knobValue, float amount) noexcept
        {
            return info (p).stepRule == StepRule::towardsTopFrequency ? towardsTopFrequency (knobValue, amount)
                                                                      : towardsOne (knobValue, amount);
        }

        RatioPair ratioPair (float ratio) noexcept
        {
            // Both products in single precision: the pairs change exactly where they always have.
            const auto r = std::clamp (ratio, 0.0f, 1.0f);
            // The modulator reaches 10 only at ratio 1. At 0.5 the pair is 1 + 4 = 5 and 45 % 9 +
            // 1 = 1.
            return { 1 + (int) (9.0f * r), (int) (90.0f * r) % 9 + 1 };
        }

        int waveIndex (float wave) noexcept
        {
            // Truncates, so 0.5 gives 3 and 7 needs a full 1; nothing is clamped here.
            return (int) (7.0f * wave);
        }
    }
}
