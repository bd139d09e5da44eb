#pragma once

#include "look/KiruneLookAndFeel.h"

namespace ORB
{
    /** The sequencer panel's look: off-white buttons and boxes on the lavender panel,
        and bar sliders drawn as rounded off-white bars on a lavender track. */
    class KiruneTrackLookAndFeel : public KiruneLookAndFeel
    {
    public:
        KiruneTrackLookAndFeel();
        ~KiruneTrackLookAndFeel() override;

        void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height,
                                         float sliderPos, float minSliderPos, float maxSliderPos,
                                         juce::Slider::SliderStyle, juce::Slider&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KiruneTrackLookAndFeel)
    };
}
