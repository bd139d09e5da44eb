/*
 * Fills a combo box with the step lanes and then the knob parameters, whose item ids follow on
 * from firstModulation in table order. Lane numbers and ids therefore convert by plain addition.
 */
#include "editor/LaneSelector.h"

namespace ORB
{
    LaneSelector::LaneSelector()
    {
        addItem ("Gates", gates);
        addItem ("Delay", delay);
        addItem ("Random Skip", randomSkip);
        addItem ("Repeats", repeats);
        addItem ("Condition", condition);

        // The algorithm has no lane: it is the last parameter and is left out.
        for (int p = 0; p < VoiceParams::numKnobs; ++p)
            addItem (VoiceParams::table[(size_t) p].name, firstModulation + p);

        setEditableText (false);
    }

    LaneSelector::~LaneSelector() = default;

    int LaneSelector::itemIdFor (VoiceParam parameter) noexcept
    {
        // Parameter index 2 gives item 6, which laneNumber turns back into 2.
        return firstModulation + VoiceParams::index (parameter);
    }

    void LaneSelector::selectLane (VoiceParam parameter)
    {
        setSelectedId (itemIdFor (parameter), juce::sendNotificationAsync);
    }
}
