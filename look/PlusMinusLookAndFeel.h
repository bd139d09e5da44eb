#pragma once

#include "look/KiruneTrackLookAndFeel.h"

namespace ORB
{
    /** Buttons whose text "+" or "-" is drawn as a plus or minus icon. */
    class PlusMinusLookAndFeel : public KiruneTrackLookAndFeel
    {
    public:
        PlusMinusLookAndFeel();
        ~PlusMinusLookAndFeel() override;

        void drawButtonText (juce::Graphics&, juce::TextButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        juce::Path plus, minus;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlusMinusLookAndFeel)
    };
}
