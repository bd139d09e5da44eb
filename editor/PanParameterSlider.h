#pragma once

#include "editor/ParameterSlider.h"

namespace ORB
{
    /** The pan knob: its arc grows from the top (the centre position) towards the value. */
    class PanParameterSlider : public ParameterSlider
    {
    public:
        PanParameterSlider();
        ~PanParameterSlider() override;

        void drawValueArc (juce::Graphics&, float x, float y, float width, float height,
                           float position, float startAngle, float endAngle, juce::Slider&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanParameterSlider)
    };
}
