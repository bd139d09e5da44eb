#pragma once

#include <juce_core/juce_core.h>

namespace ORB
{
    /** Where the user preset slots live: "Sabro Kirune Presets" in the user's
        Documents folder.
    */
    namespace UserPresetFolder
    {
        /** The folder's name inside the Documents folder. */
        inline constexpr const char* folderName = "Sabro Kirune Presets";

        /** The preset folder, which may not exist yet; a default-constructed File when
            the Documents folder cannot be determined (the slots then stay closed rather
            than fall back to some other place on the disk).
        */
        juce::File location();
    }
}
