#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"

ORBDrumAudioProcessorEditor::ORBDrumAudioProcessorEditor (ORBDrumAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p)
{
    setSize (1264, 948);
}

ORBDrumAudioProcessorEditor::~ORBDrumAudioProcessorEditor() = default;

void ORBDrumAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xfff6f6f6));
}

void ORBDrumAudioProcessorEditor::resized() {}
