#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ORB
{
    /** The embedded typeface and vector icons the looks draw with. */
    namespace LookResources
    {
        /** A typeface made from the embedded Manrope SemiBold data. */
        juce::Typeface::Ptr createTypeface();

        enum class Icon { arrowDown, arrowUp, checkMark, cross, minus, plus, pencil };

        /** The icon's filled outline, in the icon's own coordinates. */
        juce::Path iconOutline (Icon);

        /** Fills an outline scaled to fit the area, centred, keeping its proportions. */
        void fillIcon (juce::Graphics&, const juce::Path& outline, juce::Rectangle<float> area, juce::Colour);

        /** The ORB logo with its black replaced by the given colour. */
        std::unique_ptr<juce::Drawable> createLogo (juce::Colour);
    }
}
