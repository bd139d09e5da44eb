/*
 * Sets the colours and fonts the family of looks starts from, and draws its tooltips, button text,
 * toggles, icons and linear sliders. Fonts built here come from makeFont, which uses the shared
 * embedded typeface. Methods reach each other through virtual calls, such as getTextButtonFont and
 * drawLinearSliderBackground, so a derived look that overrides one also changes what its callers
 * draw. Sizes are worked out afresh from the component at each call.
 */
#include "look/ORBLookAndFeel.h"
#include "look/IconSquare.h"
#include "look/LookResources.h"
#include "look/Palette.h"

namespace ORB
{
    ORBLookAndFeel::ORBLookAndFeel()
        : tickShape (LookResources::iconOutline (LookResources::Icon::checkMark))
    {
        // Text that asks this look for the default sans-serif face then gets the embedded one.
        setDefaultSansSerifTypeface (embeddedTypeface->typeface);

        using namespace juce;
        const auto popupBackground = Palette::black;
        const auto popupText = Palette::grey;

        setColour (Label::backgroundColourId, Palette::black);
        setColour (Label::textColourId, Palette::grey);
        setColour (Label::outlineColourId, Palette::transparent);
        setColour (Label::backgroundWhenEditingColourId, Palette::white);
        setColour (Label::textWhenEditingColourId, Palette::cyan);
        setColour (Label::outlineWhenEditingColourId, Palette::transparent);

        setColour (ComboBox::backgroundColourId, Palette::transparent);
        setColour (ComboBox::textColourId, Palette::black);
        setColour (ComboBox::outlineColourId, Palette::black);
        setColour (ComboBox::buttonColourId, Palette::black);
        setColour (ComboBox::arrowColourId, Palette::black);
        setColour (ComboBox::focusedOutlineColourId, Palette::red);

        setColour (Slider::backgroundColourId, Palette::transparent);
        setColour (Slider::thumbColourId, Palette::violet);
        setColour (Slider::trackColourId, Palette::black);
        setColour (Slider::rotarySliderFillColourId, Palette::white);
        setColour (Slider::rotarySliderOutlineColourId, Palette::black);
        setColour (Slider::textBoxTextColourId, Palette::black);
        setColour (Slider::textBoxBackgroundColourId, Palette::transparent);
        setColour (Slider::textBoxHighlightColourId, Palette::transparent);
        setColour (Slider::textBoxOutlineColourId, Palette::grey);

        setColour (ToggleButton::textColourId, Palette::black);
        setColour (ToggleButton::tickColourId, Palette::cyan);
        setColour (ToggleButton::tickDisabledColourId, Palette::grey);

        setColour (TextButton::buttonColourId, Palette::black);
        setColour (TextButton::buttonOnColourId, Palette::black);
        setColour (TextButton::textColourOffId, Palette::black);
        setColour (TextButton::textColourOnId, Palette::black);

        setColour (PopupMenu::backgroundColourId, popupBackground);
        setColour (PopupMenu::textColourId, popupText);
        setColour (PopupMenu::headerTextColourId, Palette::transparent);
        setColour (PopupMenu::highlightedBackgroundColourId, popupBackground.brighter (0.2f));
        setColour (PopupMenu::highlightedTextColourId, popupText.darker (0.4f));
    }

    ORBLookAndFeel::~ORBLookAndFeel() = default;

    juce::Font ORBLookAndFeel::makeFont (float height) const
    {
        return juce::Font (embeddedTypeface->typeface).withHeight (height);
    }

    juce::Font ORBLookAndFeel::withEmbeddedTypeface (const juce::Font& font) const
    {
        // The name compared is JUCE's placeholder for the default face, not a real font name, so a
        // font with a chosen face passes through unchanged.
        if (font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
            return font;

        return makeFont (font.getHeight())
            .withHorizontalScale (font.getHorizontalScale())
            .withExtraKerningFactor (font.getExtraKerningFactor());
    }

    // Both getTooltipBounds and drawTooltip lay the text out here, so the window is sized for the
    // same lines that are later drawn. A font or width changed for only one of them would clip or
    // misplace the text.
    juce::TextLayout ORBLookAndFeel::layoutTooltip (const juce::String& text, juce::Colour colour) const
    {
        // The framework's tooltip: 13 pixels, centred, lines balanced within 400 pixels.
        juce::AttributedString s;
        s.setJustification (juce::Justification::centred);
        s.append (text, makeFont (13.0f), colour);

        juce::TextLayout layout;
        layout.createLayoutWithBalancedLineLengths (s, 400.0f);
        return layout;
    }

    juce::Rectangle<int> ORBLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                           juce::Rectangle<int> parentArea)
    {
        const auto layout = layoutTooltip (tipText, juce::Colours::black);
        // The margins come to 7 pixels at each side and 3 above and below, as the text is drawn
        // centred: a layout of 100 x 16 gives a window of 114 x 22.
        const auto w = (int) (layout.getWidth() + 14.0f);
        const auto h = (int) (layout.getHeight() + 6.0f);

        // The tip goes on the side of the pointer with more room. In a parent 800 wide starting at
        // 0, a pointer at x = 500 puts a tip 114 wide at 374, ending 12 before it; a pointer at
        // 100 puts it at 124. The last step moves a tip that still sticks out back inside.
        return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                     screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6,
                                     w, h)
            .constrainedWithin (parentArea);
    }

    void ORBLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
    {
        const auto bounds = juce::Rectangle<int> (width, height).toFloat();
        constexpr auto cornerSize = 5.0f;

        g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
        g.fillRoundedRectangle (bounds, cornerSize);
        g.setColour (findColour (juce::TooltipWindow::outlineColourId));
        // Half a pixel in, the 1 pixel line lies wholly inside the bounds and on whole pixels.
        g.drawRoundedRectangle (bounds.reduced (0.5f, 0.5f), cornerSize, 1.0f);

        layoutTooltip (text, findColour (juce::TooltipWindow::textColourId)).draw (g, bounds);
    }

    juce::Path ORBLookAndFeel::getTickShape (float)
    {
        // Callers scale the shape into their own box.
        return tickShape;
    }

    juce::Colour ORBLookAndFeel::buttonTextColour (const juce::TextButton& button, bool isDown)
    {
        const auto on = button.getToggleState() || isDown;
        return dimmedWhenDisabled (button, button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    }

    juce::Colour ORBLookAndFeel::dimmedWhenDisabled (const juce::Component& component, juce::Colour colour)
    {
        const auto* parent = component.getParentComponent();
        const auto enabled = component.isEnabled() && (parent == nullptr || parent->isEnabled());
        // The alpha is multiplied, not replaced: 0.8 becomes 0.4, and a transparent colour stays
        // transparent.
        return enabled ? colour : colour.withMultipliedAlpha (0.5f);
    }

    void ORBLookAndFeel::drawIconButton (juce::Graphics& g, juce::TextButton& button, const juce::Path& icon,
                                         IconPlacement placement, IconColour colour, bool isDown)
    {
        // Only the font's height matters here, as it sets the icon's size: a font 30 high in a 40
        // x 40 button gives a centred square of 23.1 at 8.45, or a square of 30 that ends 5 before
        // the right edge.
        const auto font = getTextButtonFont (button, button.getHeight());
        const auto area = placement == IconPlacement::centred ? IconSquare::centredIn (button, font)
                                                              : IconSquare::atRightOf (button, font);
        const auto fill = colour == IconColour::buttonText
                              ? buttonTextColour (button, isDown)
                              : dimmedWhenDisabled (button, button.findColour (juce::ComboBox::textColourId));
        LookResources::fillIcon (g, icon, area, fill);
    }

    void ORBLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
    {
        const auto width = button.getWidth();
        const auto height = button.getHeight();

        g.setFont (getTextButtonFont (button, height));
        g.setColour (buttonTextColour (button, isDown));

        // Buttons under 5 pixels high get no vertical indent; the side indents then use
        // an indent of 1 so they stay defined.
        const auto yIndent = juce::roundToInt ((float) height * 0.1f);
        const auto divisor = juce::jmax (1, yIndent);
        const auto cornerSize = juce::jmin (width, height) / 2;
        // A joined side gets about half the indent, so text may run closer to the neighbouring
        // button. At 100 x 30, yIndent is 3 and cornerSize 15: a free side gets 5, a joined one 15
        // / 6 = 2, and two free sides leave 90 for the text.
        const auto leftIndent = button.isConnectedOnLeft() ? cornerSize / (2 * divisor) : cornerSize / divisor;
        const auto rightIndent = button.isConnectedOnRight() ? cornerSize / (2 * divisor) : cornerSize / divisor;
        const auto textWidth = width - leftIndent - rightIndent;

        // The indents can use up a tiny button, such as one of 4 x 4, and then nothing is drawn.
        // Otherwise the text may take two lines and be squeezed to half its width.
        if (textWidth > 0)
            g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, height - 2 * yIndent,
                              juce::Justification::centred, 2, 0.5f);
    }

    void ORBLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool isDown)
    {
        const auto bounds = button.getLocalBounds();
        const auto colourId = isDown ? (int) juce::TextButton::buttonColourId : (int) juce::ToggleButton::tickColourId;
        g.setColour (button.findColour (colourId));
        // The frame is a sixth of the width, rounded down: 18 wide gives 3, 20 wide also 3, and a
        // very small button gets none.
        g.drawRect (bounds, (int) ((float) bounds.getWidth() / 18.0f * 3.0f));

        // The frame's colour is still set, so a button that is on becomes one solid square.
        if (button.getToggleState())
            g.fillRect (bounds);
    }

    void ORBLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
    {
        const auto font = getComboBoxFont (box);
        // Half the height the font leaves free: a box 40 high with a font of 30.8 gives (40 - 31)
        // / 2 = 4. The label then starts at 2 and is 4 narrower than the box, leaving 2 at each
        // end.
        const auto border = (box.getHeight() - juce::roundToInt (font.getHeight())) / 2;
        label.setBounds (border / 2, 0, box.getWidth() - border, box.getHeight());
        label.setFont (font);
    }

    void ORBLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                           float sliderPos, float minSliderPos, float maxSliderPos,
                                           juce::Slider::SliderStyle style, juce::Slider& slider)
    {
        // The background goes first so the thumb lies on top. Bar styles show their value by the
        // filled length and get no thumb.
        drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);

        if (style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical)
            drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    }

    void ORBLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                                     float sliderPos, float, float,
                                                     juce::Slider::SliderStyle style, juce::Slider& slider)
    {
        const auto track = slider.findColour (juce::Slider::trackColourId);

        if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
        {
            g.setColour (track);
            g.fillRect (x, y, width, height);

            // sliderPos is a pixel position, not a length. A horizontal bar fills from x up to it;
            // a vertical one fills from it down to the bottom, so with y = 0, height = 100 and
            // sliderPos = 30 the fill is 70 high.
            const auto value = style == juce::Slider::LinearBar
                                   ? juce::Rectangle<float> ((float) x, (float) y, sliderPos - (float) x, (float) height)
                                   : juce::Rectangle<float> ((float) x, sliderPos, (float) width, (float) (y + height) - sliderPos);
            g.setColour (slider.findColour (juce::Slider::thumbColourId));
            g.fillRect (value);

            // The frame grows with the shorter side up to 1.5: a side of 20 gives 9 x 0.1 = 0.9,
            // and from 34 up the cap holds.
            const auto thickness = juce::jmin ((float) juce::jmin (width, height) * 0.45f, 15.0f) * 0.1f;
            g.setColour (track);
            g.drawRect (slider.getLocalBounds().toFloat(), thickness);
            return;
        }

        g.setColour (track);

        if (style == juce::Slider::LinearHorizontal)
            g.fillRect (x, y + height / 2 - 1, width, 2);
        else if (style == juce::Slider::LinearVertical)
            g.fillRect (x + width / 2 - 1, y, 2, height);
    }

    void ORBLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                                float sliderPos, float, float,
                                                juce::Slider::SliderStyle style, juce::Slider& slider)
    {
        const auto font = g.getCurrentFont();
        // The length is four spaces in the font currently set on g, plus 8 for the 4 pixel margins
        // round the text below. A long value is squeezed to fit and does not lengthen the box.
        const auto length = font.getStringWidthFloat ("    ") + 8.0f;
        const auto vertical = style == juce::Slider::LinearVertical;

        // A vertical thumb is centred on sliderPos, a horizontal one starts at it. The 0.9 leaves
        // room for the shadow: at 40 high the box is 36 and the shadow, 4 lower, ends at 40.
        const auto box = vertical
                             ? juce::Rectangle<float> ((float) x, sliderPos - length * 0.5f, (float) width * 0.9f, length)
                             : juce::Rectangle<float> (sliderPos, (float) y, length, (float) height * 0.9f);

        const auto track = slider.findColour (juce::Slider::trackColourId);
        g.setColour (track);
        g.fillRect (box.translated (4.0f, 4.0f));

        g.setColour (slider.findColour (juce::Slider::thumbColourId));
        g.fillRect (box);

        g.setColour (track);
        g.drawRect (box, 2.0f);

        g.setColour (slider.findColour (juce::Slider::textBoxTextColourId));
        g.drawFittedText (slider.getTextFromValue (slider.getValue()), box.reduced (4.0f).toNearestInt(),
                          juce::Justification::centred, 1);
    }

    // The framework keeps a linear slider's travel this far from both ends, so a horizontal thumb,
    // which starts at sliderPos, has room at the right end while it is no longer than 30.
    int ORBLookAndFeel::getSliderThumbRadius (juce::Slider&)
    {
        return 30;
    }
}
