#pragma once

#include "look/KiruneTrackLookAndFeel.h"

#include <vector>

namespace ORB
{
    /** Buttons drawn as a die: the button text "1".."6" picks the face. */
    class RandomizeDiceLookAndFeel : public KiruneTrackLookAndFeel
    {
    public:
        RandomizeDiceLookAndFeel();
        ~RandomizeDiceLookAndFeel() override;

        void drawButtonText (juce::Graphics&, juce::TextButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        /** Pip centres of a face as fractions of the button's width and height; empty
            for anything but 1..6. */
        static std::vector<juce::Point<float>> pipCentres (int face);

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomizeDiceLookAndFeel)
    };
}
