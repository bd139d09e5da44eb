/*
 * Swaps a button's text for a stored icon and leaves the other drawing to the SaveLookAndFeel
 * base.
 */
#pragma once

#include "look/SaveLookAndFeel.h"

namespace ORB
{
    /** Icon-only buttons showing a pencil (rename). */
    class EditLookAndFeel : public SaveLookAndFeel
    {
    public:
        EditLookAndFeel();
        ~EditLookAndFeel() override;

        void drawButtonText (juce::Graphics&, juce::TextButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        /* Filled in by the constructor, so a repaint doesn't parse the icon again. */
        juce::Path icon;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditLookAndFeel)
    };
}
