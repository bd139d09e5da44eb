/*
 * Offers one menu through several routes: a right-button press, Shift+F10 and the show-menu action
 * of the accessibility handler. Each route calls menuToShow when the menu is asked for, so the
 * items reflect that moment. Left-button events go on to juce::TextButton, with draggedOut
 * limiting each press to a single onDragOut call.
 */
#include "editor/PopupButton.h"
#include "editor/OwnLookMenu.h"

namespace ORB
{
    namespace
    {
        /** A button that also offers its menu to assistive technology. */
        class PopupButtonAccessibility : public juce::AccessibilityHandler
        {
        public:
            // The press action uses triggerClick, which posts the click as a message, so the
            // click's effects come after the action has returned.
            explicit PopupButtonAccessibility (PopupButton& buttonToWrap)
                : juce::AccessibilityHandler (buttonToWrap, juce::AccessibilityRole::button,
                                              juce::AccessibilityActions()
                                                  .addAction (juce::AccessibilityActionType::press, [&buttonToWrap] { buttonToWrap.triggerClick(); })
                                                  .addAction (juce::AccessibilityActionType::showMenu, [&buttonToWrap] { buttonToWrap.showMenu(); })),
                  button (buttonToWrap)
            {
            }

            juce::AccessibleState getCurrentState() const override
            {
                auto state = juce::AccessibilityHandler::getCurrentState();

                // A button that does not toggle is left without a checkable state, so a screen
                // reader does not announce it as a check box.
                if (button.getClickingTogglesState())
                {
                    state = state.withCheckable();

                    if (button.getToggleState())
                        state = state.withChecked();
                }

                return state;
            }

        private:
            PopupButton& button;
        };
    }

    PopupButton::PopupButton (const juce::String& buttonText)
        : juce::TextButton (buttonText)
    {
    }

    PopupButton::~PopupButton() = default;

    juce::PopupMenu PopupButton::menuToShow() const
    {
        // Works on a copy: items added by extendMenu would otherwise pile up in menu with each
        // opening. The callback may also replace the copy altogether.
        auto shown = menu;
        if (extendMenu != nullptr)
            extendMenu (shown);
        return shown;
    }

    void PopupButton::showMenu()
    {
        OwnLookMenu::show (*this, menuToShow(), juce::PopupMenu::Options().withTargetComponent (this));
    }

    void PopupButton::mouseDown (const juce::MouseEvent& e)
    {
        if (e.mods.isRightButtonDown())
        {
            // At the mouse, and without pressing the button: a right click selects nothing.
            OwnLookMenu::show (*this, menuToShow(), juce::PopupMenu::Options());
            return;
        }

        draggedOut = false;
        juce::TextButton::mouseDown (e);
    }

    void PopupButton::mouseDrag (const juce::MouseEvent& e)
    {
        juce::TextButton::mouseDrag (e);

        if (onDragOut == nullptr || draggedOut || ! e.mods.isLeftButtonDown() || getLocalBounds().contains (e.getPosition()))
            return;

        // Set before the callback, so a drag event that arrives while onDragOut is still running
        // cannot call it again.
        draggedOut = true;
        onDragOut();
    }

    bool PopupButton::keyPressed (const juce::KeyPress& key)
    {
        // The text character 0 matches any character the key event carries, but the modifiers must
        // match exactly: Ctrl+Shift+F10 goes to the base class.
        if (key == juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0))
        {
            showMenu();
            return true;
        }

        return juce::TextButton::keyPressed (key);
    }

    std::unique_ptr<juce::AccessibilityHandler> PopupButton::createAccessibilityHandler()
    {
        return std::make_unique<PopupButtonAccessibility> (*this);
    }
}
