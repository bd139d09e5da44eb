#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ORB
{
    /** Names of the saved-state tree. Numbered names are 1-based ("pattern1", "track3", "mask3"). */
    namespace StateIds
    {
        inline const juce::Identifier parameters { "Parameters" };
        inline const juce::Identifier param { "PARAM" };
        inline const juce::Identifier id { "id" };
        inline const juce::Identifier value { "value" };
        inline const juce::Identifier version { "version" };
        inline const juce::Identifier miscData { "miscData" };
        inline const juce::Identifier clipboard { "clipboard" };
        inline const juce::Identifier trackSpeed { "trackspeed" };
        inline const juce::Identifier trackLength { "tracklength" };
        inline const juce::Identifier time { "Time" };
        inline const juce::Identifier skip { "Skip" };
        inline const juce::Identifier swing { "swing" };   // of a pattern node; absent = straight

        /** The version every save writes. */
        inline constexpr const char* currentVersion = "1.2.0";

        const juce::Identifier& pattern (int number);   // "pattern" + 1..16
        const juce::Identifier& track (int number);     // "track" + 1..6
        const juce::Identifier& step (int number);      // "step" + 1..16
        const juce::Identifier& mask (int number);      // "mask" + 1..6
        const juce::Identifier& voiceParam (int index); // "Level" .. "Algorithm", 0-based
    }
}
