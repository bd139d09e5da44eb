/*
 * Draws a button as an icon alone: the arrow outline is fetched once in the constructor, and each
 * repaint of the text fills it through drawIcon.
 */
#include "look/SaveLookAndFeel.h"
#include "look/LookResources.h"

namespace ORB
{
    SaveLookAndFeel::SaveLookAndFeel()
        : arrow (LookResources::iconOutline (LookResources::Icon::arrowDown))
    {
    }

    SaveLookAndFeel::~SaveLookAndFeel() = default;

    // Overridden with an empty body so that the base class's background isn't painted behind the
    // icon.
    void SaveLookAndFeel::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
    {
    }

    void SaveLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
    {
        drawIcon (g, button, arrow, isDown);
    }

    void SaveLookAndFeel::drawIcon (juce::Graphics& g, juce::TextButton& button, const juce::Path& icon, bool isDown)
    {
        // These sit beside combo-box-like fields, so they take the field's text colour.
        drawIconButton (g, button, icon, IconPlacement::atRightEnd, IconColour::boxText, isDown);
    }
}
