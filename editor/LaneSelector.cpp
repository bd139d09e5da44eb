#include "editor/LaneSelector.h"

namespace ORB
{
    LaneSelector::LaneSelector()
    {
        addItem ("Gates", gates);
        addItem ("Delay", delay);
        addItem ("Random Skip", randomSkip);

        // The algorithm has no lane: it is the last parameter and is left out.
        for (int p = 0; p < VoiceParams::count - 1; ++p)
            addItem (VoiceParams::names[(size_t) p], firstModulation + p);

        setEditableText (false);
    }

    LaneSelector::~LaneSelector() = default;

    int LaneSelector::itemIdFor (VoiceParam parameter) noexcept
    {
        return firstModulation + VoiceParams::index (parameter);
    }

    void LaneSelector::selectLane (VoiceParam parameter)
    {
        setSelectedId (itemIdFor (parameter), juce::sendNotificationAsync);
    }
}
