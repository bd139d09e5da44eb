#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ORB
{
    /** A text button with a menu of its own: a left click is an ordinary click, a
        right click (or Shift+F10, or a screen reader's menu action) opens the menu. */
    class PopupButton : public juce::TextButton
    {
    public:
        explicit PopupButton (const juce::String& buttonText);
        ~PopupButton() override;

        /** Filled by the owner; shown as it is at the moment it opens. */
        juce::PopupMenu menu;

        /** Opens the menu beside the button. */
        void showMenu();

        void mouseDown (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress&) override;

    private:
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupButton)
    };
}
