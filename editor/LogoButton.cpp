/*
 * Provides a clickable, focusable area that stays unpainted until it has the keyboard focus. Space
 * is handled here, and other keys go to the base class.
 */
#include "editor/LogoButton.h"
#include "look/Palette.h"

namespace ORB
{
    LogoButton::LogoButton()
        : juce::Button (title)
    {
        setTitle (title);
        setTooltip (title);
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        setMouseClickGrabsKeyboardFocus (false);
    }

    LogoButton::~LogoButton() = default;

    bool LogoButton::keyPressed (const juce::KeyPress& key)
    {
        if (isEnabled() && key == juce::KeyPress::spaceKey)
        {
            // The click is posted as a message, so listeners run after this handler has returned.
            triggerClick();
            return true;
        }

        return juce::Button::keyPressed (key);
    }

    void LogoButton::paintButton (juce::Graphics& g, bool, bool)
    {
        // Only keyboard users need to see where they are; the logo is painted below.
        if (! hasKeyboardFocus (false))
            return;

        // At a height of 60 the line is 2 thick with corners of 4; below 30 it stays at 1.
        const auto thickness = juce::jmax (1.0f, (float) getHeight() / 30.0f);
        g.setColour (Palette::offWhite);
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (thickness), thickness * 2.0f, thickness);
    }
}
