#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ORB
{
    /** A text button with a menu of its own: a left click is an ordinary click, a
        right click (or Shift+F10, or a screen reader's menu action) opens the menu,
        and dragging it away with the left button may carry something out of the
        window (see onDragOut). */
    class PopupButton : public juce::TextButton
    {
    public:
        explicit PopupButton (const juce::String& buttonText);
        ~PopupButton() override;

        /** Filled by the owner; shown as it is at the moment it opens. */
        juce::PopupMenu menu;

        /** Adds items that depend on the moment the menu opens (ticks of a setting)
            after those of menu; may be empty. */
        std::function<void (juce::PopupMenu&)> extendMenu;

        /** The menu as it opens now: menu, then what extendMenu adds. */
        juce::PopupMenu menuToShow() const;

        /** Opens the menu beside the button. */
        void showMenu();

        /** Called once when a left-button drag leaves the button's own area; the
            owner starts a drag of its own (a file to drop on a host's track). */
        std::function<void()> onDragOut;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress&) override;

    private:
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        bool draggedOut = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupButton)
    };
}
