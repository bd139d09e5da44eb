/*
 * Both paint overrides have empty bodies, so a button with this look puts nothing on screen yet
 * still receives clicks.
 */
#include "look/HollowButtonLookAndFeel.h"

namespace ORB
{
    HollowButtonLookAndFeel::HollowButtonLookAndFeel() = default;
    HollowButtonLookAndFeel::~HollowButtonLookAndFeel() = default;

    void HollowButtonLookAndFeel::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
    {
    }

    void HollowButtonLookAndFeel::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
    {
    }
}
