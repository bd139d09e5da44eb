/*
 * Draws an upward arrow in place of a button's text, whatever that text is, from an outline
 * fetched at construction.
 */
#include "look/LoadLookAndFeel.h"
#include "look/LookResources.h"

namespace ORB
{
    LoadLookAndFeel::LoadLookAndFeel()
        : icon (LookResources::iconOutline (LookResources::Icon::arrowUp))
    {
    }

    LoadLookAndFeel::~LoadLookAndFeel() = default;

    void LoadLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
    {
        drawIcon (g, button, icon, isDown);
    }
}
