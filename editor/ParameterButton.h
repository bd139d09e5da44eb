#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ORB
{
    /** A text button that toggles a boolean host parameter. */
    class ParameterButton : public juce::TextButton
    {
    public:
        explicit ParameterButton (const juce::String& buttonText);
        ~ParameterButton() override;

        /** Binds the button to a parameter of the tree; an unknown identifier leaves it unbound. */
        void attach (juce::AudioProcessorValueTreeState&, const juce::String& parameterId);

    private:
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterButton)
    };
}
