/*
 * Supplies a fixed number of rows, each a component bound to one slot of the folder, and decides
 * at a refresh whether the existing component can stay.
 */
#include "presets/UserPresetListModel.h"
#include "presets/UserPresetRow.h"
#include "presets/UserPresetSlot.h"

namespace ORB
{
    UserPresetListModel::UserPresetListModel (ORBDrumAudioProcessor& p, const juce::File& presetFolder)
        : processor (p), folder (presetFolder)
    {
    }

    UserPresetListModel::~UserPresetListModel() = default;

    int UserPresetListModel::getNumRows()
    {
        return UserPresetSlot::numSlots;
    }

    juce::String UserPresetListModel::getNameForRow (int row)
    {
        return "User preset " + juce::String (row);
    }

    void UserPresetListModel::paintListBoxItem (int, juce::Graphics&, int, int, bool)
    {
        // The row components draw everything.
    }

    juce::Component* UserPresetListModel::refreshComponentForRow (int row, bool, juce::Component* existing)
    {
        // Keeping the component also keeps a name editor open in it.
        if (auto* userRow = dynamic_cast<UserPresetRow*> (existing); userRow != nullptr && userRow->getRow() == row)
            return existing;

        // A row's index and slot are fixed when it is made, so a component for another row cannot
        // be reused.
        delete existing;

        if (! juce::isPositiveAndBelow (row, getNumRows()))
            return nullptr;

        return new UserPresetRow (processor, folder, row);
    }
}
