/*
 * Draws a button's text as the pips of a die. drawButtonText reads the text as a number,
 * pipCentres turns it into fractions of the button's size, and each fraction is scaled to a filled
 * circle in the button's text colour.
 */
#include "look/RandomizeDiceLookAndFeel.h"

namespace ORB
{
    RandomizeDiceLookAndFeel::RandomizeDiceLookAndFeel() = default;
    RandomizeDiceLookAndFeel::~RandomizeDiceLookAndFeel() = default;

    std::vector<juce::Point<float>> RandomizeDiceLookAndFeel::pipCentres (int face)
    {
        constexpr float left = 0.26f, middle = 0.5f, right = 0.74f;
        constexpr float top = 0.28f, centre = 0.5f, bottom = 0.72f;

        const juce::Point<float> mid { middle, centre };
        const juce::Point<float> topLeft { left, top }, topRight { right, top };
        const juce::Point<float> bottomLeft { left, bottom }, bottomRight { right, bottom };

        switch (face)
        {
            case 1: return { mid };
            case 2: return { topRight, bottomLeft };
            case 3: return { topRight, mid, bottomLeft };
            case 4: return { topLeft, topRight, bottomLeft, bottomRight };
            case 5: return { topLeft, topRight, mid, bottomLeft, bottomRight };
            case 6: return { topLeft, topRight, bottomLeft, bottomRight, { left, centre }, { right, centre } };
            default: return {};
        }
    }

    void RandomizeDiceLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
    {
        const auto w = (float) button.getWidth();
        const auto h = (float) button.getHeight();
        // Cut to whole pixels: a width of 30 gives 6.25 and so 6. The height plays no part, so the
        // pips stay round on a button that isn't square.
        const auto diameter = (float) (int) (w * 5.0f / 24.0f);

        g.setColour (buttonTextColour (button, isDown));

        // Text that doesn't start with a number reads as 0, which has no pips, so nothing is
        // drawn.
        for (const auto centre : pipCentres (button.getButtonText().getIntValue()))
            g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre ({ centre.x * w, centre.y * h }));
    }
}
