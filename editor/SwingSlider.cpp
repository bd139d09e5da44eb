/*
 * Shows and edits one pattern's swing as a horizontal bar with the text painted over it. Binding
 * goes through BoundSlider, and the text and tooltip are worked out from the current value and
 * bound pattern when asked for.
 */
#include "editor/SwingSlider.h"
#include "look/EmbeddedTypeface.h"
#include "look/Palette.h"

namespace ORB
{
    SwingSlider::SwingSlider()
    {
        setSliderStyle (juce::Slider::LinearBar);
        setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        setPopupDisplayEnabled (false, false, nullptr, 2000);
        setTitle ("Swing");
    }

    SwingSlider::~SwingSlider() = default;

    void SwingSlider::bind (EditOperations& edits, int pattern)
    {
        BoundSlider::bind (edits, ModelValue::swing (pattern));
    }

    int SwingSlider::getPattern() const noexcept
    {
        const auto* value = getBoundValue();
        return value != nullptr ? value->pattern : -1;
    }

    juce::String SwingSlider::getText() const
    {
        // The slider holds a fraction: 0.62 gives "Swing 62 %".
        return "Swing " + juce::String (juce::roundToInt (getValue() * 100.0)) + " %";
    }

    void SwingSlider::paint (juce::Graphics& g)
    {
        // The bar comes first, as it would otherwise cover the text.
        juce::Slider::paint (g);

        g.setColour (Palette::nearBlack);
        g.setFont (EmbeddedTypeface::font ((float) getHeight() * 0.6f));
        g.drawText (getText(), getLocalBounds().reduced (4, 0), juce::Justification::centred, false);
    }

    juce::String SwingSlider::getTooltip()
    {
        // Pattern 2 gives "C"; before the first binding the -1 is raised to 0, which gives "A".
        const auto letter = juce::String::charToString ((juce::juce_wchar) ('A' + juce::jmax (0, getPattern())));
        return "Swing of pattern " + letter + ": every second step later, from 50 % (straight) to 75 %";
    }
}
