#include "editor/FillButton.h"

namespace ORB
{
    FillButton::FillButton (FillSwitch& fillSwitch)
        : juce::TextButton ("Fill"),
          fill (fillSwitch)
    {
        setTitle ("Fill");
        setTooltip ("Fill: hold it down to play the steps set to \"fill\" (and not those set to \"not fill\"); "
                    "Shift-click latches it on. The pattern channel's note E2 holds it too.");
        // The toggle state shows whether fill is on, so a click must not flip it by itself.
        setClickingTogglesState (false);
    }

    FillButton::~FillButton()
    {
        // A window closed with the button held leaves no fill behind.
        fill.setHeld (false);
    }

    bool FillButton::latches (const juce::ModifierKeys& mods) noexcept
    {
        return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown();
    }

    void FillButton::refresh()
    {
        const auto on = fill.isOn();
        // No notification is sent, because lighting the button is display only and must not act
        // like a click.
        if (getToggleState() != on)
            setToggleState (on, juce::dontSendNotification);
    }

    void FillButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        // Held down the button would be drawn pressed, latched it would be drawn on:
        // both are "fill is on", so while it is on it is drawn on, and only that.
        const auto on = getToggleState();
        juce::TextButton::paintButton (g, highlighted && ! on, down && ! on);
    }

    void FillButton::mouseDown (const juce::MouseEvent& e)
    {
        juce::TextButton::mouseDown (e);

        if (! e.mods.isLeftButtonDown())
            return;

        if (latches (e.mods))
        {
            fill.setLatched (! fill.isLatched());
        }
        else
        {
            // A plain press ends a latch and holds fill for as long as it lasts.
            fill.setLatched (false);
            fill.setHeld (true);
        }

        refresh();
    }

    void FillButton::mouseUp (const juce::MouseEvent& e)
    {
        juce::TextButton::mouseUp (e);
        fill.setHeld (false);
        refresh();
    }

    bool FillButton::keyPressed (const juce::KeyPress& key)
    {
        // Space or Return on the focused button hold fill like the mouse does.
        if (key.getKeyCode() == juce::KeyPress::spaceKey || key.getKeyCode() == juce::KeyPress::returnKey)
        {
            if (latches (key.getModifiers()))
            {
                fill.setLatched (! fill.isLatched());
            }
            else
            {
                fill.setLatched (false);
                fill.setHeld (true);
                heldByKey = true;
            }

            refresh();
            // Returning true uses up the key, so the base class does not also treat Return as a
            // click.
            return true;
        }

        return juce::TextButton::keyPressed (key);
    }

    bool FillButton::keyStateChanged (bool keyWentDown)
    {
        // JUCE does not say which key changed, so the first release of any key ends the hold. The
        // heldByKey flag keeps key releases from ending a hold that the mouse began.
        if (heldByKey && ! keyWentDown)
        {
            heldByKey = false;
            fill.setHeld (false);
            refresh();
        }

        return juce::TextButton::keyStateChanged (keyWentDown);
    }
}
