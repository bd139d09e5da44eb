#include "editor/ParameterComboBox.h"

namespace ORB
{
    ParameterComboBox::ParameterComboBox (const juce::StringArray& items)
    {
        addItemList (items, 1);
        setEditableText (false);
    }

    ParameterComboBox::~ParameterComboBox() = default;

    void ParameterComboBox::attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
    {
        attachment.reset();

        if (state.getParameter (parameterId) != nullptr)
            attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, parameterId, *this);
    }
}
