/*
 * Recolours the parent look for the sequencer panel and gives bar sliders rounded corners. The
 * inherited drawLinearSlider calls the background override here, which paints the bar styles
 * itself and passes the other styles to the parent.
 */
#include "look/KiruneTrackLookAndFeel.h"
#include "look/Palette.h"

namespace ORB
{
    KiruneTrackLookAndFeel::KiruneTrackLookAndFeel()
    {
        using namespace juce;

        // Runs after the parent constructor, so just these six ids change and the others keep the
        // parent's colours.
        setColour (ComboBox::backgroundColourId, Palette::offWhite);
        setColour (ComboBox::outlineColourId, Palette::offWhite);
        setColour (Slider::thumbColourId, Palette::offWhite);
        setColour (Slider::trackColourId, Palette::lavender);
        setColour (ToggleButton::tickColourId, Palette::offWhite);
        setColour (TextButton::buttonColourId, Palette::offWhite);
    }

    KiruneTrackLookAndFeel::~KiruneTrackLookAndFeel() = default;

    void KiruneTrackLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                                             float sliderPos, float minSliderPos, float maxSliderPos,
                                                             juce::Slider::SliderStyle style, juce::Slider& slider)
    {
        if (style != juce::Slider::LinearBar && style != juce::Slider::LinearBarVertical)
        {
            KiruneLookAndFeel::drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
            return;
        }

        // Leaves room for the two-pixel outline, which would otherwise be cut off at the slider's
        // edge.
        const auto frame = slider.getLocalBounds().toFloat().reduced (1.0f);
        g.setColour (slider.findColour (juce::Slider::trackColourId));
        g.fillRoundedRectangle (frame, 2.0f);

        // Horizontal bars fill from the left up to sliderPos, vertical ones from sliderPos down to
        // the bottom. With y = 0, height = 100 and sliderPos = 30, the vertical fill is 70 high.
        const auto value = style == juce::Slider::LinearBar
                             ? juce::Rectangle<float> ((float) x, (float) y, sliderPos - (float) x, (float) height)
                             : juce::Rectangle<float> ((float) x, sliderPos, (float) width, (float) (y + height) - sliderPos);

        const auto thumb = slider.findColour (juce::Slider::thumbColourId);
        g.setColour (thumb);
        g.fillRoundedRectangle (value, 2.0f);
        // Drawn last in the thumb colour, so the frame stays visible even when the value bar is
        // empty.
        g.drawRoundedRectangle (frame, 2.0f, 2.0f);
    }
}
