/*
 * Recolours the base look and draws buttons, combo boxes, popup menus and knobs in its own style.
 * The base constructor sets its colours first, so those set here replace them, and ids left out
 * keep the base's value. Text heights come from the component's height through textScale, and the
 * base's icon and text drawing picks them up through the virtual font methods. Most colours are
 * looked up on the component, so one set on a single button, box or slider wins.
 */
#include "look/KiruneLookAndFeel.h"
#include "look/LookResources.h"
#include "look/Palette.h"

namespace ORB
{
    KiruneLookAndFeel::KiruneLookAndFeel()
        : arrowDown (LookResources::iconOutline (LookResources::Icon::arrowDown)),
          arrowUp (LookResources::iconOutline (LookResources::Icon::arrowUp))
    {
        using namespace juce;

        setColour (Label::backgroundColourId, Palette::transparent);
        setColour (Label::textColourId, Palette::nearBlack);
        setColour (Label::backgroundWhenEditingColourId, Palette::offWhite);
        setColour (Label::textWhenEditingColourId, Palette::nearBlack);

        setColour (TextEditor::backgroundColourId, Palette::offWhite);
        setColour (TextEditor::textColourId, Palette::nearBlack);
        setColour (TextEditor::highlightColourId, Palette::lavender);
        setColour (TextEditor::highlightedTextColourId, Palette::nearBlack);
        setColour (TextEditor::outlineColourId, Palette::lavender);

        setColour (ComboBox::backgroundColourId, Palette::lavender);
        setColour (ComboBox::textColourId, Palette::nearBlack);
        setColour (ComboBox::outlineColourId, Palette::lavender);
        setColour (ComboBox::arrowColourId, Palette::nearBlack);
        setColour (ComboBox::focusedOutlineColourId, Palette::offWhite);

        setColour (Slider::thumbColourId, Palette::lavender);
        setColour (Slider::trackColourId, Palette::nearBlack);
        setColour (Slider::rotarySliderFillColourId, Palette::transparent);
        setColour (Slider::rotarySliderOutlineColourId, Palette::nearBlack);
        setColour (Slider::textBoxTextColourId, Palette::nearBlack);
        setColour (Slider::textBoxHighlightColourId, Palette::offWhite);
        setColour (Slider::textBoxOutlineColourId, Palette::transparent);

        setColour (ToggleButton::tickColourId, Palette::lavender);

        setColour (TextButton::buttonColourId, Palette::lavender);
        setColour (TextButton::buttonOnColourId, Palette::nearBlack);
        setColour (TextButton::textColourOffId, Palette::nearBlack);
        setColour (TextButton::textColourOnId, Palette::offWhite);

        // drawComboBox fills an open box with this same dusk, so the two must change together to
        // keep box and menu one colour.
        setColour (PopupMenu::backgroundColourId, Palette::dusk);
        setColour (PopupMenu::textColourId, Palette::offWhite);
        setColour (PopupMenu::headerTextColourId, Palette::offWhite); // a header reads, never an empty band
        setColour (PopupMenu::highlightedBackgroundColourId, Palette::offWhite);
        setColour (PopupMenu::highlightedTextColourId, Palette::nearBlack);

        setColour (ResizableWindow::backgroundColourId, Palette::nearBlack);
        setColour (ListBox::backgroundColourId, Palette::transparent);
        setColour (ListBox::outlineColourId, Palette::transparent);
        setColour (ListBox::textColourId, Palette::nearBlack);
        setColour (ScrollBar::thumbColourId, Palette::lavender);
    }

    KiruneLookAndFeel::~KiruneLookAndFeel() = default;

    int KiruneLookAndFeel::getDefaultScrollbarWidth()
    {
        return 5;
    }

    void KiruneLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool isDown)
    {
        // The button's own colours, not the framework's highlight shades: a pressed
        // button always shows dusk, whatever its colours.
        const auto colour = isDown ? Palette::dusk
                                   : button.findColour (button.getToggleState() ? juce::TextButton::buttonOnColourId
                                                                                : juce::TextButton::buttonColourId);
        g.setColour (colour);
        g.fillRoundedRectangle (button.getLocalBounds().toFloat(), 2.0f);
    }

    // A button 40 high gets text 30.8 high. The base's drawIconButton sizes icons from this font
    // too, so a change to textScale also resizes those.
    juce::Font KiruneLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
    {
        return makeFont ((float) buttonHeight * textScale);
    }

    void KiruneLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                                const juce::PopupMenu::Options&)
    {
        g.setColour (findColour (juce::PopupMenu::backgroundColourId));
        g.fillRect (0, 0, width, height);
    }

    juce::Font KiruneLookAndFeel::getPopupMenuFont()
    {
        return makeFont (25.0f);
    }

    int KiruneLookAndFeel::getMenuWindowFlags()
    {
        return 0; // no drop shadow
    }

    int KiruneLookAndFeel::getPopupMenuBorderSize()
    {
        return 0;
    }

    // Ignores the button area passed in and works out the arrow's place itself; the open state
    // comes from the popup, not from the pressed flag.
    void KiruneLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                          int, int, int, int, juce::ComboBox& box)
    {
        const auto w = (float) width;
        const auto h = (float) height;
        // textScale counts twice, once in the font and once here: a box 40 high has a 30.8 font
        // and a 23.7 icon. That leaves about 8.1 above and below it, and the same gap to the right
        // edge.
        const auto iconSize = textScale * getComboBoxFont (box).getHeight();
        const juce::Rectangle<float> iconArea (w - iconSize - (h - iconSize) * 0.5f, (h - iconSize) * 0.5f, iconSize, iconSize);
        const auto open = box.isPopupActive();
        const auto textColour = open ? Palette::offWhite : Palette::nearBlack;

        // The text is drawn by the box's label; recolouring the label alone keeps the
        // box from rebuilding it in the middle of a paint.
        for (auto* child : box.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                label->setColour (juce::Label::textColourId, textColour);

        if (open)
        {
            // The radii are held to half the box so they stay valid in a tiny one. Only the top
            // corners are rounded; the bottom ones stay square.
            const auto corner = juce::jmin (w * 0.5f, 2.0f);
            const auto cornerY = juce::jmin (h * 0.5f, 2.0f);
            juce::Path shape;
            shape.addRoundedRectangle (0.0f, 0.0f, w, h, corner, cornerY, true, true, false, false);
            g.setColour (Palette::dusk);
            g.fillPath (shape);
            LookResources::fillIcon (g, arrowUp, iconArea, textColour);
            return;
        }

        // A 2 pixel line is centred on its path, so the 1 pixel inset keeps its outer half inside
        // the box instead of being clipped.
        const auto outline = juce::Rectangle<float> (1.0f, 1.0f, w - 2.0f, h - 2.0f);
        g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
        g.fillRoundedRectangle (outline, 2.0f);
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.drawRoundedRectangle (outline, 2.0f, 2.0f);
        LookResources::fillIcon (g, arrowDown, iconArea, textColour);
    }

    juce::Font KiruneLookAndFeel::getComboBoxFont (juce::ComboBox& box)
    {
        return makeFont ((float) box.getHeight() * textScale);
    }

    // The label's own font height is dropped and the text follows the label's height, so a label
    // 20 high gets 15.4. A font that names its own face keeps that face.
    juce::Font KiruneLookAndFeel::getLabelFont (juce::Label& label)
    {
        return withEmbeddedTypeface (label.getFont()).withHeight ((float) label.getHeight() * textScale);
    }

    void KiruneLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                              float position, float startAngle, float endAngle, juce::Slider& slider)
    {
        // A knob 46 wide and high gets a ring 5 thick with a radius of 23 - 5 = 18, so the
        // stroke's outer edge lies 20.5 from the centre, inside the bounds.
        const auto thickness = (float) width * 5.0f / 46.0f;
        const auto radius = (float) juce::jmin (height / 2, width / 2) - thickness;
        const auto centreX = (float) x + (float) width * 0.5f;
        const auto centreY = (float) y + (float) height * 0.5f;
        const auto angle = startAngle + position * (endAngle - startAngle);

        g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
        g.fillEllipse (centreX - radius, centreY - radius, radius * 2.0f, radius * 2.0f);
        g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
        g.drawEllipse (centreX - radius, centreY - radius, radius * 2.0f, radius * 2.0f, thickness);

        const auto dot = (float) width * 7.0f / 46.0f;
        juce::Path pointer;
        // The dot is built around the origin, straight up, then turned and only then moved to the
        // centre; the other order would swing it round the component's corner. At width 46 it
        // spans 4 to 11 from the centre, clear of the ring's inner edge at 15.5.
        pointer.addEllipse (-dot * 0.5f, dot - radius, dot, dot);
        g.setColour (slider.findColour (juce::Slider::trackColourId));
        g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centreX, centreY));

        // A knob that draws its own arc (the pan knob shows its offset from the centre)
        // says so with a property.
        if (slider.getProperties()[drawsOwnArcProperty] || angle == startAngle)
            return;

        // Reached only past the start angle, so a knob at position 0 shows no arc, not even a
        // round cap. The arc follows the ring's radius and thickness, in the track colour still
        // set from the pointer.
        juce::Path arc;
        arc.addCentredArc (centreX, centreY, radius, radius, 0.0f, startAngle, angle + 0.00001f, true);
        g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}
