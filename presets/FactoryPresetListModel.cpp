/*
 * Feeds a list box straight from the processor: row count and names are asked for on each call and
 * nothing is cached, so a row index is also a program index.
 */
#include "presets/FactoryPresetListModel.h"
#include "presets/FactoryPresetRow.h"
#include "plugin/PluginProcessor.h"

namespace ORB
{
    FactoryPresetListModel::FactoryPresetListModel (ORBDrumAudioProcessor& p)
        : processor (p)
    {
    }

    FactoryPresetListModel::~FactoryPresetListModel() = default;

    int FactoryPresetListModel::getNumRows()
    {
        return processor.getNumPrograms();
    }

    juce::String FactoryPresetListModel::getNameForRow (int row)
    {
        return processor.getProgramName (row);
    }

    void FactoryPresetListModel::paintListBoxItem (int, juce::Graphics&, int, int, bool)
    {
        // The row components draw everything.
    }

    juce::Component* FactoryPresetListModel::refreshComponentForRow (int row, bool, juce::Component* existing)
    {
        // The list also asks for the rows just past its end; those stay empty.
        delete existing;

        if (! juce::isPositiveAndBelow (row, getNumRows()))
            return nullptr;

        // The list box owns the component returned here and passes it back as existing at a later
        // refresh, which is why the old one is deleted above.
        auto* component = new FactoryPresetRow (processor, row);
        component->getLabel().setText (getNameForRow (row), juce::dontSendNotification);
        return component;
    }
}
