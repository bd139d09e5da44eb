#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ORB
{
    /** The embedded Manrope SemiBold, parsed once for every look of the process.

        The looks hold it through a juce::SharedResourcePointer: the first look made
        parses the font data, the others share that typeface, and the last one gone
        frees it, so a host that unloads the plug-in keeps nothing of it. Message
        thread only, like the looks themselves.
    */
    class EmbeddedTypeface
    {
    public:
        EmbeddedTypeface();
        ~EmbeddedTypeface();

        /** The typeface at the given height, for drawing code without a look at hand:
            the window sets its looks on itself, not as the process default, so a font
            that asks for the default face would get the system's. */
        static juce::Font font (float height);

        const juce::Typeface::Ptr typeface;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedTypeface)
    };
}
