#pragma once

#include "look/KiruneTrackLookAndFeel.h"

namespace ORB
{
    /** Buttons drawn as a cross icon (the track's clear button). */
    class XLookAndFeel : public KiruneTrackLookAndFeel
    {
    public:
        XLookAndFeel();
        ~XLookAndFeel() override;

        void drawButtonText (juce::Graphics&, juce::TextButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        juce::Path cross;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XLookAndFeel)
    };
}
