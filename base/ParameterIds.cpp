/*
 * Builds identifiers from a fixed prefix, the number as given and a suffix that brings its own
 * leading space: 2 and " LEVEL" give "VOICE2 LEVEL".
 */
#include "base/ParameterIds.h"

namespace ORB
{
    namespace ParameterIds
    {
        juce::String voice (int number, const char* suffix)
        {
            return "VOICE" + juce::String (number) + suffix;
        }

        juce::String voice (int number, VoiceParam p)
        {
            return voice (number, VoiceParams::info (p).idSuffix);
        }

        juce::String track (int number, const char* suffix)
        {
            return "ACTIVE TRACK " + juce::String (number) + suffix;
        }
    }
}
