/*
 * Replaces the text of a button with a plus or minus icon, chosen at each paint by comparing that
 * text, so changing the text also changes the icon.
 */
#include "look/PlusMinusLookAndFeel.h"
#include "look/LookResources.h"

namespace ORB
{
    PlusMinusLookAndFeel::PlusMinusLookAndFeel()
        : plus (LookResources::iconOutline (LookResources::Icon::plus)),
          minus (LookResources::iconOutline (LookResources::Icon::minus))
    {
    }

    PlusMinusLookAndFeel::~PlusMinusLookAndFeel() = default;

    void PlusMinusLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
    {
        const auto text = button.getButtonText();
        const auto* icon = text == "+" ? &plus : text == "-" ? &minus
                                                             : nullptr;

        // Other texts draw nothing at all, as the inherited text drawing is not called.
        if (icon != nullptr)
            drawIconButton (g, button, *icon, IconPlacement::centred, IconColour::buttonText, isDown);
    }
}
