/*
 * Draws the loaded kit's name as an outlined field that can be clicked. refresh() reads the texts
 * from the LoadedKit and keeps the drawn one in shownText; painting uses only that copy and the
 * font, so a new name appears only after refresh(). The kit is held by reference and must outlive
 * the button.
 */
#include "editor/KitNameButton.h"
#include "look/Palette.h"

namespace ORB
{
    KitNameButton::KitNameButton (const LoadedKit& loadedKit)
        : juce::Button ("Kit"),
          kit (loadedKit)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // A click leaves the keyboard focus where it was.
        setMouseClickGrabsKeyboardFocus (false);
        refresh();
    }

    KitNameButton::~KitNameButton() = default;

    void KitNameButton::refresh()
    {
        const auto kitText = kit.getDisplayText();
        const auto description = kit.getDescription();

        // Set on every refresh, because the check below compares only the drawn text.
        setTitle ("Kit: " + description);
        setTooltip (description + ". Click for the presets.");

        if (kitText != shownText)
        {
            shownText = kitText;
            repaint();
        }
    }

    void KitNameButton::setFont (const juce::Font& newFont)
    {
        if (newFont != font)
        {
            font = newFont;
            repaint();
        }
    }

    void KitNameButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        const auto area = getLocalBounds().toFloat();
        // Never thinner than one pixel; a height of 44 gives 2.
        const auto thickness = juce::jmax (1.0f, area.getHeight() / 22.0f);
        const auto corner = area.getHeight() * 0.2f;

        // A field like the swing bar's, outlined: the outline darkens under the mouse,
        // as it leads to the browser.
        g.setColour (down ? Palette::offWhite : Palette::lavender);
        g.fillRoundedRectangle (area.reduced (thickness * 0.5f), corner);
        g.setColour (highlighted || down || hasKeyboardFocus (false) ? Palette::nearBlack : Palette::dusk);
        g.drawRoundedRectangle (area.reduced (thickness * 0.5f), corner, thickness);

        g.setColour (Palette::nearBlack);
        g.setFont (font);
        // A long name is squeezed to 75% of its width at most, then shortened.
        g.drawFittedText (shownText, getLocalBounds().reduced (juce::roundToInt (font.getHeight() * 0.4f), 0),
                          juce::Justification::centred, 1, 0.75f);
    }
}
