/*
 * Pure functions that turn a sequencer hit into a MIDI channel, note, velocity and length in
 * ticks, sharing one tick rounding and StepTiming's repeat limits.
 */
#include "base/HitNotes.h"
#include "base/StepTiming.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace ORB
{
    namespace HitNotes
    {
        namespace
        {
            constexpr int baseVelocity = 100;
            constexpr int maximumVelocity = 127;
        }

        Destination destinationOf (int track, NoteMap map) noexcept
        {
            // track must be 0..5 here, as it indexes the six-note table unchecked.
            if (map == NoteMap::generalMidiDrums)
                return { SequencerSettingValues::generalMidiDrumChannel, generalMidiNotes[(size_t) track] };

            return { track + 1, 60 };
        }

        int velocityOf (float levelAmount) noexcept
        {
            // Clamping first keeps the velocity within 100..127; an amount of 0.5 gives 114.
            const auto amount = std::clamp (levelAmount, 0.0f, 1.0f);
            return baseVelocity + juce::roundToInt (amount * (maximumVelocity - baseVelocity));
        }

        int toTicks (double quarterNotes) noexcept
        {
            return (int) std::lround (quarterNotes * ticksPerQuarterNote);
        }

        int lengthInTicks (double stepLength, double firstOpens, int repeats) noexcept
        {
            const auto halfStep = std::max (1, toTicks (stepLength * 0.5));
            const auto count = StepTiming::clampRepeats (repeats);
            if (count == 1)
                return halfStep;

            // Four repeats in a step of 0.25 opening at 0 are 0.0625 apart, so each lasts 15 ticks
            // instead of the half step's 60.
            const auto spacing = (stepLength - firstOpens) / count;
            return std::max (1, std::min (halfStep, toTicks (spacing * 0.5)));
        }
    }
}
