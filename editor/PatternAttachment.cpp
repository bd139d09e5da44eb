/*
 * Keeps a row of pattern buttons and the selected pattern in step. A click goes out through
 * EditOperations, and the parameter's change comes back through patternChanged, which sets the
 * buttons and then tells the window. A button's place in the vector is its pattern number.
 */
#include "editor/PatternAttachment.h"

namespace ORB
{
    PatternAttachment::PatternAttachment (EditOperations& e, const std::vector<juce::Button*>& patternButtons,
                                          const juce::String& name)
        : edits (e),
          attachment (
              e.getModel().getSelectedPatternParameter(), [this] (float plain) { patternChanged (plain); }, nullptr)
    {
        for (auto* button : patternButtons)
        {
            buttons.emplace_back (button);
            button->setClickingTogglesState (true);
            button->setComponentID (name);
            button->addListener (this);
        }

        // Last, since it calls patternChanged, which needs the buttons in the vector.
        // onPatternChanged is still empty at this point, so the owner hears nothing of it.
        attachment.sendInitialUpdate();
    }

    PatternAttachment::~PatternAttachment()
    {
        for (auto& button : buttons)
            if (button != nullptr)
                button->removeListener (this);
    }

    void PatternAttachment::patternChanged (float plainValue)
    {
        selected = (int) plainValue;

        // Clicks reported while the states are set must not select a pattern again. The flag stays
        // up until the function returns, so it covers onPatternChanged too.
        const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);

        for (size_t i = 0; i < buttons.size(); ++i)
            if (auto* button = buttons[i].getComponent())
                button->setToggleState ((int) i == selected, juce::dontSendNotification);

        if (onPatternChanged)
            onPatternChanged();
    }

    void PatternAttachment::buttonClicked (juce::Button* clicked)
    {
        if (ignoreCallbacks)
            return;

        const auto found = std::find (buttons.begin(), buttons.end(), clicked);
        if (found == buttons.end())
            return;

        // In a radio group, the button that was on reports a click as it is
        // switched off by the new choice; only the button turned on is a choice.
        if (! clicked->getToggleState())
            return;

        edits.selectPattern ((int) std::distance (buttons.begin(), found));
    }
}
