/*
 * Draws a rotary knob in two layers, the look's drawing and then an arc for the value, and ties it
 * to a model value through an edit attachment. The arc goes through the virtual drawValueArc, so a
 * subclass can start it elsewhere and still use arcGeometry and strokeArc. The tooltip is computed
 * from the current value when it is asked for.
 */
#include "editor/ParameterSlider.h"
#include "editor/TooltipText.h"

namespace ORB
{
    ParameterSlider::ParameterSlider()
    {
        setSliderStyle (juce::Slider::RotaryVerticalDrag);
        setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        setPopupDisplayEnabled (false, false, nullptr, 2000);
        tooltipText = [this] { return TooltipText::number (getValue()); };
    }

    ParameterSlider::~ParameterSlider() = default;

    void ParameterSlider::attach (EditOperations& edits, const ModelValue& value)
    {
        // The old binding is destroyed first; assignment alone would build the new one while the
        // old still listened to the same slider.
        attachment.reset();
        attachment = std::make_unique<SliderEditAttachment> (edits, value, *this);
    }

    void ParameterSlider::paint (juce::Graphics& g)
    {
        juce::Slider::paint (g);

        const auto rotary = getRotaryParameters();
        drawValueArc (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(),
                      (float) valueToProportionOfLength (getValue()),
                      rotary.startAngleRadians, rotary.endAngleRadians, *this);
    }

    juce::String ParameterSlider::getTooltip()
    {
        return tooltipText != nullptr ? tooltipText() : juce::String();
    }

    ParameterSlider::ArcGeometry ParameterSlider::arcGeometry (float x, float y, float width, float height)
    {
        // The stroke is centred on the radius, so the thickness is taken off it to stay inside the
        // bounds: 46 by 46 gives thickness 5, radius 18 and an outer edge at 20.5 of 23.
        const auto thickness = (float) ((double) width * 5.0 / 46.0);
        const auto radius = (float) juce::jmin ((int) width / 2, (int) height / 2) - thickness;
        return { thickness, radius, x + width * 0.5f, y + height * 0.5f };
    }

    void ParameterSlider::strokeArc (juce::Graphics& g, const ArcGeometry& arc, float fromAngle, float toAngle, juce::Colour colour)
    {
        juce::Path path;
        path.addCentredArc (arc.centreX, arc.centreY, arc.radius, arc.radius, 0.0f, fromAngle, toAngle, true);
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (arc.thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void ParameterSlider::drawValueArc (juce::Graphics& g, float x, float y, float width, float height,
                                        float position, float startAngle, float endAngle, juce::Slider& slider)
    {
        // With angles from 1 to 5, position 0.25 ends the arc at 2; position 0 draws none.
        const auto angle = startAngle + position * (endAngle - startAngle);

        if (angle != startAngle)
            strokeArc (g, arcGeometry (x, y, width, height), startAngle, angle + 0.00001f,
                       slider.findColour (juce::Slider::trackColourId));
    }
}
