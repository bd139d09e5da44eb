/*
 * Draws a cross in the middle of a button whatever its text says. The outline is fetched once at
 * construction; the pressed state only switches between the two text colours.
 */
#include "look/XLookAndFeel.h"
#include "look/IconSquare.h"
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
        LookResources::fillIcon (g, cross, IconSquare::centredIn (button, getTextButtonFont (button, button.getHeight())),
                                 button.findColour (isDown ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    }
}
