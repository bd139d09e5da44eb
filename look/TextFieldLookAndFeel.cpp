/*
 * Paints labels as rounded fields, both at rest and while their text is edited. The label paints
 * the field's fill in both states; an editor on top adds only its outline and text. Both take
 * their geometry from fieldShape, so the outlines coincide when the editor covers the whole label.
 */
#include "look/TextFieldLookAndFeel.h"
#include "look/Palette.h"

namespace ORB
{
    namespace
    {
        // Inset by 2 on each side: 100 by 20 gives 96 by 16 at (2, 2). The outline is centred on
        // this edge and reaches 1 pixel beyond it, so it isn't clipped by the component.
        juce::Rectangle<float> fieldShape (int width, int height)
        {
            return { 2.0f, 2.0f, (float) width - 4.0f, (float) height - 4.0f };
        }

        constexpr float cornerSize = 3.0f;
        constexpr float outlineThickness = 2.0f;
    }

    TextFieldLookAndFeel::TextFieldLookAndFeel()
    {
        using namespace juce;

        setColour (Label::backgroundColourId, Palette::offWhite);
        setColour (Label::outlineColourId, Palette::lavender);
        setColour (Label::backgroundWhenEditingColourId, Palette::dusk);
        setColour (Label::outlineWhenEditingColourId, Palette::lavender);
    }

    TextFieldLookAndFeel::~TextFieldLookAndFeel() = default;

    void TextFieldLookAndFeel::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&)
    {
        // The label underneath an editor being used paints the field already.
    }

    void TextFieldLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
    {
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
        g.drawRoundedRectangle (fieldShape (width, height), cornerSize, outlineThickness);
    }

    void TextFieldLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
    {
        const auto shape = fieldShape (label.getWidth(), label.getHeight());
        g.setColour (label.findColour (juce::Label::backgroundColourId));
        g.fillRoundedRectangle (shape, cornerSize);

        // The editor shows the text now. Its background is left unpainted, so label text drawn
        // here would show through behind it.
        if (label.isBeingEdited())
        {
            g.setColour (label.findColour (juce::Label::outlineWhenEditingColourId));
            g.drawRoundedRectangle (shape, cornerSize, outlineThickness);
            return;
        }

        g.setColour (label.findColour (juce::Label::outlineColourId));
        g.drawRoundedRectangle (shape, cornerSize, outlineThickness);

        const auto font = getLabelFont (label);
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        // Whole lines only: an area 40 high with a font 15 high holds 2. An area lower than the
        // font still gets one line.
        const auto maxLines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));

        g.setColour (label.findColour (juce::Label::textColourId));
        g.setFont (font);
        g.drawFittedText (label.getText(), area, label.getJustificationType(), maxLines, label.getMinimumHorizontalScale());
    }
}
