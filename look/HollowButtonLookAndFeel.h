/*
 * Overrides the two calls that paint a text button, background and caption, and keeps the rest of
 * the parent look.
 */
#pragma once

#include "look/KiruneLookAndFeel.h"

namespace ORB
{
    /** Draws nothing at all: an invisible click area over something the window paints. */
    class HollowButtonLookAndFeel : public KiruneLookAndFeel
    {
    public:
        HollowButtonLookAndFeel();
        ~HollowButtonLookAndFeel() override;

        /* Both overrides are needed: without them the parent looks would fill a rounded rectangle
           and draw the caption over the window's painting. */
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HollowButtonLookAndFeel)
    };
}
