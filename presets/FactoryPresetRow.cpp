#include "presets/FactoryPresetRow.h"
#include "plugin/PluginProcessor.h"

namespace ORB
{
    FactoryPresetRow::FactoryPresetRow (ORBDrumAudioProcessor& p, int rowIndex)
        : processor (p),
          row (rowIndex)
    {
        label.setFont (loadLook.makeFont (28.0f));
        label.setJustificationType (juce::Justification::centredLeft);
        label.setEditable (false, false, false);
        addAndMakeVisible (label);

        loadButton.setLookAndFeel (&loadLook);
        loadButton.onClick = [this] { load(); };
        addAndMakeVisible (loadButton);
    }

    FactoryPresetRow::~FactoryPresetRow()
    {
        loadButton.setLookAndFeel (nullptr);
    }

    void FactoryPresetRow::load()
    {
        processor.getEdits().loadProgram (row);
    }

    void FactoryPresetRow::resized()
    {
        const auto w = getWidth();
        const auto h = getHeight();

        loadButton.setBounds (w - h - 25, 0, h, h);
        label.setBounds (20, 0, w - h - 50, h);
    }
}
