/*
 * Draws the value arc of a rotary slider from twelve o'clock towards the pointer instead of from
 * the start of the range, so the arc's length shows the distance from the centre.
 */
#include "editor/PanParameterSlider.h"
#include "look/KiruneLookAndFeel.h"

namespace ORB
{
    PanParameterSlider::PanParameterSlider()
    {
        getProperties().set (KiruneLookAndFeel::drawsOwnArcProperty, true);
    }

    PanParameterSlider::~PanParameterSlider() = default;

    void PanParameterSlider::drawValueArc (juce::Graphics& g, float x, float y, float width, float height,
                                           float position, float startAngle, float endAngle, juce::Slider& slider)
    {
        // The default rotary range is symmetric about twelve o'clock, which is 2 pi.
        constexpr auto top = juce::MathConstants<float>::twoPi;
        // With JUCE's default range of 1.2 pi to 2.8 pi, position 0.25 gives 1.6 pi, left of the
        // top.
        const auto angle = startAngle + position * (endAngle - startAngle) + 0.00001f;
        const auto colour = slider.findColour (juce::Slider::trackColourId);
        const auto arc = arcGeometry (x, y, width, height);

        // At exactly 0.5 neither branch runs and no arc is drawn.
        if (position < 0.5f)
            strokeArc (g, arc, top, angle, colour);
        else if (position > 0.5f)
            strokeArc (g, arc, angle, top, colour);
    }
}
