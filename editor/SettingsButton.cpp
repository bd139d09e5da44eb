/*
 * Draws a gear and opens a menu on a click. Both clicked and a direct showMenu call ask createMenu
 * for a new menu; without that callback nothing opens.
 */
#include "editor/SettingsButton.h"
#include "editor/OwnLookMenu.h"
#include "look/Palette.h"

namespace ORB
{
    SettingsButton::SettingsButton()
        : juce::Button ("Settings")
    {
        setTitle ("Sequencer settings");
        setTooltip ("Sequencer settings: pattern changes from MIDI, MIDI export notes");
        setMouseClickGrabsKeyboardFocus (false);
    }

    SettingsButton::~SettingsButton() = default;

    void SettingsButton::clicked()
    {
        showMenu();
    }

    void SettingsButton::showMenu()
    {
        if (createMenu != nullptr)
            OwnLookMenu::show (*this, createMenu(), juce::PopupMenu::Options().withTargetComponent (this));
    }

    void SettingsButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        const auto size = (float) juce::jmin (getWidth(), getHeight());
        const auto centre = getLocalBounds().toFloat().getCentre();
        const auto outer = size * 0.36f, inner = size * 0.24f, hole = size * 0.1f;

        // Eight teeth on a disc, with the panel showing through the middle.
        juce::Path gear;
        for (int i = 0; i < 8; ++i)
        {
            // Each tooth is built pointing up from the origin and turned about it by a multiple of
            // 45 degrees. At size 100 it runs from y = -36 to -20, reaching 4 into the disc of
            // radius 24, so no gap shows at the root.
            juce::Path tooth;
            tooth.addRectangle (-size * 0.06f, -outer, size * 0.12f, outer - inner + size * 0.04f);
            gear.addPath (tooth, juce::AffineTransform::rotation ((float) i * juce::MathConstants<float>::pi / 4.0f));
        }

        gear.addEllipse (-inner, -inner, inner * 2.0f, inner * 2.0f);

        g.setColour (down || highlighted ? Palette::offWhite : Palette::nearBlack);
        // Only here does the gear move from the origin to the button's centre; moving it earlier
        // would make the teeth rotate about the wrong point.
        g.fillPath (gear, juce::AffineTransform::translation (centre));
        g.setColour (Palette::lavender);
        g.fillEllipse (centre.x - hole, centre.y - hole, hole * 2.0f, hole * 2.0f);

        if (hasKeyboardFocus (false))
            g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), size * 0.1f, 1.5f);
    }
}
