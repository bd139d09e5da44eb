#pragma once

#include <juce_core/juce_core.h>

/** Identifiers of the host parameters.

    Voices and tracks are numbered 1..6 in identifiers ("VOICE1 LEVEL",
    "ACTIVE TRACK 1 MASK"); these helpers take that 1-based number.
*/
namespace ParameterIds
{
    constexpr int numVoices = 6;
    constexpr int version = 1;

    inline constexpr const char* pattern = "PATTERN";

    namespace Suffix
    {
        inline constexpr const char* toggle = " TOGGLE";
        inline constexpr const char* solo = " SOLO";
        inline constexpr const char* mask = " MASK";
        inline constexpr const char* length = " LENGTH";
        inline constexpr const char* speed = " SPEED";
    }

    /** "VOICE" + n + suffix, e.g. voice (1, " LEVEL") is "VOICE1 LEVEL". */
    juce::String voice (int number, const char* suffix);

    /** "ACTIVE TRACK " + n + suffix, e.g. track (1, " MASK"). */
    juce::String track (int number, const char* suffix);
}
