/*
 * Draws a button's text as a centred cross in its text colour, from an outline the constructor
 * fetches once for all repaints.
 */
#include "look/XLookAndFeel.h"
#include "look/LookResources.h"

namespace ORB
{
    XLookAndFeel::XLookAndFeel()
        : cross (LookResources::iconOutline (LookResources::Icon::cross))
    {
    }

    XLookAndFeel::~XLookAndFeel() = default;

    void XLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
    {
        drawIconButton (g, button, cross, IconPlacement::centred, IconColour::buttonText, isDown);
    }
}
