/*
 * Draws one step's value as a bar rising from the bottom, with an outline that tells the step's
 * state. The gate flag repaints by itself when it changes, while the playing and length flags
 * leave the repaint to their caller.
 */
#include "editor/ModulationSlider.h"
#include "look/Palette.h"

namespace ORB
{
    ModulationSlider::ModulationSlider()
    {
        setSliderStyle (juce::Slider::LinearBarVertical);
        setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        setPopupDisplayEnabled (false, false, nullptr, 2000);
    }

    ModulationSlider::~ModulationSlider() = default;

    void ModulationSlider::setGateOn (bool isOn) noexcept
    {
        if (gateOn != isOn)
        {
            gateOn = isOn;
            repaint();
        }
    }

    bool ModulationSlider::setBeyondLength (bool isBeyond) noexcept
    {
        if (beyondLength == isBeyond)
            return false;

        beyondLength = isBeyond;
        return true;
    }

    void ModulationSlider::paint (juce::Graphics& g)
    {
        auto colour = beyondLength ? Palette::dusk : Palette::nearBlack;
        const auto value = getValue();
        const auto width = getWidth();
        const auto height = (float) getHeight();

        // A bar whose gate is off sits lower and reaches higher, inside a thinner
        // outline: the value still shows, and so does that the step is silent.
        if (value != 0.0)
        {
            // The value counts as 0 to 1. At height 44 and value 0.5, a bar with its gate on is 17
            // high and spans 22 to 39; with the gate off it is 19 high and spans 22 to 41.
            const auto barHeight = (height + (gateOn ? 0.0f : 4.0f) - 10.0f) * (float) value;
            const auto top = height + (gateOn ? 0.0f : 2.0f) - 5.0f - barHeight;

            g.setColour (colour);
            g.fillRect (0.0f, top, (float) width, barHeight);
        }

        // The bar is already drawn, so only the outline turns off-white.
        if (playing)
            colour = Palette::offWhite;

        g.setColour (colour);
        g.drawRect (getLocalBounds(), outlineThickness (width, gateOn));
    }

    juce::String ModulationSlider::getTooltip()
    {
        return tooltipText != nullptr ? tooltipText() : juce::String();
    }
}
