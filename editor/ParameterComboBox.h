#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ORB
{
    /** A combo box whose item index follows a choice-like host parameter
        (item index i is the parameter's i-th value). */
    class ParameterComboBox : public juce::ComboBox
    {
    public:
        explicit ParameterComboBox (const juce::StringArray& items);
        ~ParameterComboBox() override;

        /** Binds the box to a parameter of the tree; an unknown identifier leaves it unbound. */
        void attach (juce::AudioProcessorValueTreeState&, const juce::String& parameterId);

    private:
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterComboBox)
    };
}
