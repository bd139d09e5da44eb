#include "editor/DrumTrackButton.h"
#include "look/Palette.h"

namespace ORB
{
    DrumTrackButton::DrumTrackButton() = default;
    DrumTrackButton::~DrumTrackButton() = default;

    bool DrumTrackButton::setBeyondLength (bool isBeyond) noexcept
    {
        if (beyondLength == isBeyond)
            return false;

        beyondLength = isBeyond;
        return true;
    }

    void DrumTrackButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
    {
        // A step the track never reaches stays dim whatever happens to it; a
        // reachable one goes dim only while it is held down.
        auto colour = Palette::dusk;
        if (! beyondLength)
            colour = shouldDrawButtonAsDown ? Palette::dusk : Palette::nearBlack;

        const auto bounds = getLocalBounds();
        const auto thickness = outlineThickness (getWidth());

        g.setColour (colour);
        if (getToggleState())
            g.fillRect (bounds);

        g.drawRect (bounds, thickness);

        if (playing)
        {
            g.setColour (Palette::offWhite);
            g.drawRect (bounds, thickness);
        }
    }
}
