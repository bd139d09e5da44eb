#pragma once

#include "look/EmbeddedTypeface.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ORB
{
    /** The root of the family: the embedded typeface as the default sans-serif face,
        the tick icon, button text fitting, square toggle buttons, combo box text
        placement and plain linear sliders with a boxed value thumb.
    */
    class ORBLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        ORBLookAndFeel();
        ~ORBLookAndFeel() override;

        /** The embedded typeface at the given height. */
        juce::Font makeFont (float height) const;

        /** A font that asks for the default sans-serif face, in the embedded typeface at
            its height; any other font as it is. The window sets its looks on itself,
            not as the process default, so the default face would be the system's. */
        juce::Font withEmbeddedTypeface (const juce::Font&) const;

        juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                               juce::Rectangle<int> parentArea) override;
        void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

        juce::Path getTickShape (float height) override;

        void drawButtonText (juce::Graphics&, juce::TextButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                               float sliderPos, float minSliderPos, float maxSliderPos,
                               juce::Slider::SliderStyle, juce::Slider&) override;
        void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height,
                                         float sliderPos, float minSliderPos, float maxSliderPos,
                                         juce::Slider::SliderStyle, juce::Slider&) override;
        void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height,
                                    float sliderPos, float minSliderPos, float maxSliderPos,
                                    juce::Slider::SliderStyle, juce::Slider&) override;
        int getSliderThumbRadius (juce::Slider&) override;

    protected:
        /** The colour a button's text or icon is drawn in: the "on" text colour while it
            is on or pressed, else the "off" one; half as opaque when disabled. */
        static juce::Colour buttonTextColour (const juce::TextButton&, bool isDown);

        /** Where an icon button puts its icon (see IconSquare). */
        enum class IconPlacement
        {
            centred,   // a square of 0.77 x the font height in the middle
            atRightEnd // a square of the font height at the right-hand end
        };

        /** Which of the button's colours an icon takes. */
        enum class IconColour
        {
            buttonText, // the button's own text colour, as buttonTextColour picks it
            boxText     // the combo boxes' text colour, for icons that sit beside a field
        };

        /** Draws a button's icon: the one way every icon button of the family is drawn,
            so each dims while disabled as the buttons with text do. */
        void drawIconButton (juce::Graphics&, juce::TextButton&, const juce::Path& icon,
                             IconPlacement, IconColour, bool isDown);

    private:
        /** A tooltip's text laid out as the framework lays it out, in the embedded typeface. */
        juce::TextLayout layoutTooltip (const juce::String& text, juce::Colour) const;

        /** Half as opaque while the component or its parent is disabled. */
        static juce::Colour dimmedWhenDisabled (const juce::Component&, juce::Colour);

        juce::SharedResourcePointer<EmbeddedTypeface> embeddedTypeface;
        juce::Path tickShape;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORBLookAndFeel)
    };
}
