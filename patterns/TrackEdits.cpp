/*
 * Compares, sets and toggles single values, so that an edit which changes nothing makes no
 * gesture.
 */
#include "patterns/TrackEdits.h"

#include <cfloat>
#include <cmath>

namespace TrackEdits
{
    bool sameNormalisedValue (float a, float b) noexcept
    {
        const auto difference = std::abs (a - b);
        // Near zero the relative bound shrinks away, so FLT_MIN serves as an absolute one.
        return difference <= FLT_MIN
            || difference <= FLT_EPSILON * std::max (std::abs (a), std::abs (b));
    }

    bool applyAsCompleteGesture (juce::RangedAudioParameter& target, float plainValue)
    {
        const auto normalised = target.convertTo0to1 (plainValue);

        if (sameNormalisedValue (normalised, target.getValue()))
            return false;

        target.beginChangeGesture();
        target.setValueNotifyingHost (normalised);
        target.endChangeGesture();
        return true;
    }

    int toggledStep (int mask, int step) noexcept
    {
        // Step must be 0..15; mask 5 with step 0 gives 4.
        return (mask ^ (1 << step)) & 0xffff;
    }
}
