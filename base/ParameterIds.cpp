/*
 * Builds host parameter identifiers from a fixed prefix, a number and a suffix; the enum overloads
 * look their suffix up in a table and pass it to the text overload, so voice identifiers share one
 * format.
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

        juce::String voice (int number, CharacterParam p)
        {
            return voice (number, CharacterParams::info (p).idSuffix);
        }

        bool isCharacter (const juce::String& identifier)
        {
            // Compares whole identifiers, so only voices 1..6 with an exact table suffix match.
            for (int n = 1; n <= Sequencer::numTracks; ++n)
                for (const auto& info : CharacterParams::table)
                    if (identifier == voice (n, info.idSuffix))
                        return true;

            return false;
        }

        juce::String track (int number, const char* suffix)
        {
            return "ACTIVE TRACK " + juce::String (number) + suffix;
        }
    }
}
