#include "editor/ParameterButton.h"

namespace ORB
{
    ParameterButton::ParameterButton (const juce::String& buttonText)
        : juce::TextButton (buttonText)
    {
        setClickingTogglesState (true);
    }

    ParameterButton::~ParameterButton() = default;

    void ParameterButton::attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
    {
        attachment.reset();

        if (state.getParameter (parameterId) != nullptr)
            attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterId, *this);
    }
}
