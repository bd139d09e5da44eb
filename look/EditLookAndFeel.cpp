/*
 * Draws a text button as a pencil icon in place of its text, reusing one outline fetched at
 * construction.
 */
#include "look/EditLookAndFeel.h"
#include "look/LookResources.h"

namespace ORB
{
    EditLookAndFeel::EditLookAndFeel()
        : icon (LookResources::iconOutline (LookResources::Icon::pencil))
    {
    }

    EditLookAndFeel::~EditLookAndFeel() = default;

    void EditLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
    {
        drawIcon (g, button, icon, isDown);
    }
}
