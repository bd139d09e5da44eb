/*
 * Leaves the button background unpainted and answers font requests with one fixed-height font,
 * built on the first request and reused afterwards.
 */
#include "look/HeaderLookAndFeel.h"

namespace ORB
{
    HeaderLookAndFeel::HeaderLookAndFeel() = default;
    HeaderLookAndFeel::~HeaderLookAndFeel() = default;

    void HeaderLookAndFeel::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
    {
    }

    juce::Font HeaderLookAndFeel::getTextButtonFont (juce::TextButton&, int)
    {
        if (! headerFont.has_value())
            headerFont = makeFont (fontHeight);

        return *headerFont;
    }
}
