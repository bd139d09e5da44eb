#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "look/LoadLookAndFeel.h"

/** One row of the factory preset list: the preset's name and a load button that
    makes it the processor's current program.
*/
class FactoryPresetRow : public juce::Component
{
public:
    FactoryPresetRow (juce::AudioProcessor& processor, int row);
    ~FactoryPresetRow() override;

    int getRow() const noexcept                        { return row; }

    juce::Label& getLabel() noexcept                   { return label; }
    juce::TextButton& getLoadButton() noexcept         { return loadButton; }

    void resized() override;

protected:
    juce::AudioProcessor& getProcessor() const noexcept { return processor; }

    /** What the load button does. */
    virtual void load();

private:
    juce::AudioProcessor& processor;
    const int row;

    // Declared before the button, so it outlives it.
    LoadLookAndFeel loadLook;

    juce::Label label;
    juce::TextButton loadButton { "L" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FactoryPresetRow)
};
