/*
 * Overrides just the background and the font of a text button, so the inherited drawButtonText
 * still paints the caption, in the larger font.
 */
#pragma once

#include "look/KiruneLookAndFeel.h"

#include <optional>

namespace ORB
{
    /** Title buttons: no background and a 56-pixel font whatever their size. */
    class HeaderLookAndFeel : public KiruneLookAndFeel
    {
    public:
        HeaderLookAndFeel();
        ~HeaderLookAndFeel() override;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

        static constexpr float fontHeight = 56.0f;

    private:
        /* Empty until getTextButtonFont is first called; from then on that call returns a copy of
           this font. */
        std::optional<juce::Font> headerFont;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderLookAndFeel)
    };
}
