/*
 * Joins a fixed prefix, the 1-based number and a suffix that brings its own leading space.
 */
#include "plugin/ParameterIds.h"

namespace ParameterIds
{
    juce::String voice (int number, const char* suffix)
    {
        return "VOICE" + juce::String (number) + suffix;
    }

    juce::String track (int number, const char* suffix)
    {
        return "ACTIVE TRACK " + juce::String (number) + suffix;
    }
}
