#pragma once

#include "look/ORBLookAndFeel.h"

namespace ORB
{
    /** The window's main look: lavender buttons, knobs as rings with a pointer dot and
        a value arc, boxes with an arrow icon and the dusk-coloured popup menus. */
    class KiruneLookAndFeel : public ORBLookAndFeel
    {
    public:
        KiruneLookAndFeel();

        /** A rotary slider with this property set to true draws its value arc itself;
            the look draws only its knob and pointer. */
        static inline const juce::Identifier drawsOwnArcProperty { "drawsOwnArc" };
        ~KiruneLookAndFeel() override;

        int getDefaultScrollbarWidth() override;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

        void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                                 const juce::PopupMenu::Options&) override;
        juce::Font getPopupMenuFont() override;
        int getMenuWindowFlags() override;
        int getPopupMenuBorderSize() override;

        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                           int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;

        juce::Font getLabelFont (juce::Label&) override;

        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                               float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                               juce::Slider&) override;

        /** Text and icons take this share of their box's height. */
        static constexpr float textScale = 0.77f;

    private:
        juce::Path arrowDown, arrowUp;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KiruneLookAndFeel)
    };
}
