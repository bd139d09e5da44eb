#pragma once

#include "base/VoiceParameters.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

namespace ORB
{
    /** A lane of the step grid: what the track rows show and edit.

        Five lanes of the sequencer's own values, then one per voice parameter that a
        step modulates (every one but the algorithm), numbered as the parameters are.
        Nothing saved holds a lane; the numbers only order the lanes.
    */
    enum class Lane
    {
        condition = -5,     // the steps' conditions
        repeats = -4,       // how often the steps' hits repeat
        gates = -3,         // the track's mask
        delay = -2,         // the steps' delays
        skip = -1,          // the steps' skip probabilities
        firstModulation = 0 // from here: the modulation of the voice parameter of that
                            // index (see Lanes::modulationOf)
    };

    /** What belongs to each lane, in one place: the step field it edits, its item in
        the lane box, its names. */
    namespace Lanes
    {
        constexpr int numModulationLanes = VoiceParams::numKnobs;
        constexpr int count = 5 + numModulationLanes;

        /** The lane of a voice parameter's modulation; the algorithm has none. */
        constexpr Lane modulationOf (VoiceParam parameter) noexcept
        {
            return static_cast<Lane> (static_cast<int> (Lane::firstModulation) + VoiceParams::index (parameter));
        }

        /** Every lane, in the lane box's order: the sequencer's own, then one per knob. */
        constexpr std::array<Lane, count> all = [] {
            std::array<Lane, count> lanes { Lane::gates, Lane::delay, Lane::skip, Lane::repeats, Lane::condition };
            for (int p = 0; p < numModulationLanes; ++p)
                lanes[(size_t) (5 + p)] = modulationOf (static_cast<VoiceParam> (p));
            return lanes;
        }();

        constexpr bool isModulation (Lane lane) noexcept { return static_cast<int> (lane) >= static_cast<int> (Lane::firstModulation); }

        /** The voice parameter a modulation lane modulates. */
        constexpr VoiceParam parameterOf (Lane lane) noexcept
        {
            return static_cast<VoiceParam> (static_cast<int> (lane) - static_cast<int> (Lane::firstModulation));
        }

        /** The lanes whose values are the steps' own (all but the gates, which are the
            track's mask). */
        constexpr bool isStepLane (Lane lane) noexcept { return lane != Lane::gates; }

        /** The lanes whose steps are bars to drag (all step lanes but the conditions). */
        constexpr bool isBarLane (Lane lane) noexcept { return isStepLane (lane) && lane != Lane::condition; }

        /** The lanes the dice throws in: rolls and conditions are placed by hand. */
        constexpr bool canRandomise (Lane lane) noexcept { return lane != Lane::repeats && lane != Lane::condition; }

        /** The step field a step lane edits (see ModelValue::stepValue). */
        int fieldOf (Lane) noexcept;

        /** The lane's item in the lane box, and the lane of an item (none for 0, the
            box before its first selection, or any other number). */
        int itemIdOf (Lane) noexcept;
        std::optional<Lane> fromItemId (int itemId) noexcept;

        /** The lane's name in the lane box: "Gates", "Random Skip", "Level". */
        const char* boxName (Lane) noexcept;

        /** The lane named so in the lane box, ignoring case and surrounding spaces. */
        std::optional<Lane> fromBoxName (const juce::String&);

        /** The lane's values as an edit's name calls them: "Delays", "Skips", "Level". */
        const char* valuesName (Lane) noexcept;
    }
}
