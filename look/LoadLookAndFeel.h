/*
 * Differs from its SaveLookAndFeel base in the icon that replaces the button's text.
 */
#pragma once

#include "look/SaveLookAndFeel.h"

namespace ORB
{
    /** Icon-only buttons showing an upward arrow. */
    class LoadLookAndFeel : public SaveLookAndFeel
    {
    public:
        LoadLookAndFeel();
        ~LoadLookAndFeel() override;

        void drawButtonText (juce::Graphics&, juce::TextButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        /* Held for the look's lifetime, so painting reuses the outline without parsing it again. */
        juce::Path icon;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadLookAndFeel)
    };
}
