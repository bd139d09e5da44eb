/*
 * Draws a button as nothing but an icon at its right-hand end. drawButtonText passes the stored
 * arrow to drawIcon, which subclasses can call with an outline of their own.
 */
#include "look/SaveLookAndFeel.h"
#include "look/IconSquare.h"
#include "look/LookResources.h"

namespace ORB
{
    SaveLookAndFeel::SaveLookAndFeel()
        : arrow (LookResources::iconOutline (LookResources::Icon::arrowDown))
    {
    }

    SaveLookAndFeel::~SaveLookAndFeel() = default;

    // Deliberately empty: the inherited version would paint a button body behind the icon.
    void SaveLookAndFeel::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
    {
    }

    // The highlighted and down flags are ignored, so the icon looks the same while pressed.
    void SaveLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
    {
        drawIcon (g, button, arrow);
    }

    void SaveLookAndFeel::drawIcon (juce::Graphics& g, juce::TextButton& button, const juce::Path& icon)
    {
        // These sit beside combo-box-like fields, so they take the field's text colour.
        LookResources::fillIcon (g, icon, IconSquare::atRightOf (button, getTextButtonFont (button, button.getHeight())),
                                 button.findColour (juce::ComboBox::textColourId));
    }
}
