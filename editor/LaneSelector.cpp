/*
 * Fills a combo box with an item per lane and translates both ways between lanes and item ids, so
 * the box's own selection is the only state it keeps.
 */
#include "editor/LaneSelector.h"

namespace ORB
{
    LaneSelector::LaneSelector()
    {
        // The algorithm has no lane: it is the last parameter and is left out.
        for (const auto lane : Lanes::all)
            addItem (Lanes::boxName (lane), Lanes::itemIdOf (lane));

        setEditableText (false);
    }

    LaneSelector::~LaneSelector() = default;

    std::optional<Lane> LaneSelector::getSelectedLane() const noexcept
    {
        // JUCE reports id 0 while nothing is selected.
        return Lanes::fromItemId (getSelectedId());
    }

    void LaneSelector::selectLane (Lane lane, juce::NotificationType notification)
    {
        setSelectedId (Lanes::itemIdOf (lane), notification);
    }

    void LaneSelector::selectLane (VoiceParam parameter)
    {
        selectLane (Lanes::modulationOf (parameter), juce::sendNotificationAsync);
    }
}
