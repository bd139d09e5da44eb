#pragma once

#include "look/KiruneLookAndFeel.h"

namespace ORB
{
    /** Icon-only buttons without background; this one shows a downward arrow. */
    class SaveLookAndFeel : public KiruneLookAndFeel
    {
    public:
        SaveLookAndFeel();
        ~SaveLookAndFeel() override;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    protected:
        /** Fills the icon at the button's right-hand end in the button's box text colour. */
        void drawIcon (juce::Graphics&, juce::TextButton&, const juce::Path& icon, bool isDown);

    private:
        juce::Path arrow;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveLookAndFeel)
    };
}
