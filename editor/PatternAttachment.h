#pragma once

#include "patterns/EditOperations.h"

#include <functional>
#include <vector>

namespace ORB
{
    /** Binds the 16 pattern buttons to "PATTERN": the selected pattern's button is
        the one that is on, and a click on button i selects pattern i, one undoable
        step. The model makes the switch at once (see PatternModel), so the window can
        show the new pattern without waiting for the audio thread.
    */
    class PatternAttachment : private juce::Button::Listener
    {
    public:
        /** The buttons in pattern order; name becomes each button's component identifier. */
        PatternAttachment (EditOperations&, const std::vector<juce::Button*>& buttons, const juce::String& name);
        ~PatternAttachment() override;

        int getSelected() const noexcept { return selected; }

        /** Called on the message thread after the buttons have followed a change of
            "PATTERN" (at once for a change made on the message thread). */
        std::function<void()> onPatternChanged;

    private:
        void buttonClicked (juce::Button*) override;
        void buttonStateChanged (juce::Button*) override {}
        void patternChanged (float plainValue);

        EditOperations& edits;
        std::vector<juce::Component::SafePointer<juce::Button>> buttons;
        int selected = 0;
        bool ignoreCallbacks = false;

        // Last: it calls back into everything above, and goes first.
        juce::ParameterAttachment attachment;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternAttachment)
    };
}
