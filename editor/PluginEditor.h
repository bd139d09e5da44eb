#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ORBDrumAudioProcessor;

/** The plug-in window. */
class ORBDrumAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit ORBDrumAudioProcessorEditor (ORBDrumAudioProcessor&);
    ~ORBDrumAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    ORBDrumAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORBDrumAudioProcessorEditor)
};
