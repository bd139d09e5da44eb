#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ORB
{
    /** Where the icon buttons put their icon. */
    namespace IconSquare
    {
        /** A centred square of 0.77 x the font height (the cross, plus and minus). */
        inline juce::Rectangle<float> centredIn (const juce::Component& button, const juce::Font& font)
        {
            const auto size = 0.77f * font.getHeight();
            const auto h = (float) button.getHeight();
            return { (h - size) * 0.5f, (h - size) * 0.5f, size, size };
        }

        /** A square of the font height at the right-hand end (arrows and pencil). */
        inline juce::Rectangle<float> atRightOf (const juce::Component& button, const juce::Font& font)
        {
            const auto size = font.getHeight();
            const auto w = (float) button.getWidth();
            const auto h = (float) button.getHeight();
            return { w - size - (h - size) * 0.5f, (h - size) * 0.5f, size, size };
        }
    }
}
