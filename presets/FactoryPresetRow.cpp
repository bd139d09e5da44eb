/*
 * Draws one line of the factory list and loads its preset on a press of the button. The row index
 * doubles as the program number: load hands it to the processor's edits, and isLoaded asks with it
 * whether that kit is the current one. Nothing about the loaded kit is stored here, so a repaint
 * is enough to move the mark.
 */
#include "presets/FactoryPresetRow.h"
#include "look/Palette.h"
#include "plugin/PluginProcessor.h"
#include "presets/PresetManagerComponent.h"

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
        tellBrowser ("Loaded \"" + processor.getProgramName (row) + "\".");
    }

    bool FactoryPresetRow::isLoaded() const
    {
        return processor.getEdits().getLoadedKit().isFactoryProgram (row);
    }

    void FactoryPresetRow::tellBrowser (const juce::String& text)
    {
        if (auto* browser = findParentComponentOfClass<PresetManagerComponent>())
            browser->showMessage (text);
    }

    void FactoryPresetRow::paint (juce::Graphics& g)
    {
        // The loaded kit's row lies on the window's own lavender, with a bar at its start.
        if (! isLoaded())
            return;

        const auto area = getLocalBounds().toFloat().reduced (4.0f, 2.0f);
        g.setColour (Palette::lavender);
        g.fillRoundedRectangle (area, 6.0f);
        g.setColour (Palette::nearBlack);
        // For a row 60 high the bar runs from x 8 to 14 and y 7 to 53, inside the rounded mark.
        g.fillRoundedRectangle (area.withWidth (6.0f).translated (4.0f, 0.0f).reduced (0.0f, 5.0f), 3.0f);
    }

    void FactoryPresetRow::resized()
    {
        const auto w = getWidth();
        const auto h = getHeight();

        // A square as high as the row: at 400 by 60 it covers x 315 to 375, and the label ends at
        // 310.
        loadButton.setBounds (w - h - 25, 0, h, h);
        label.setBounds (20, 0, w - h - 50, h);
    }
}
