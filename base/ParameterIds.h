#pragma once

#include "base/SequencerParameters.h"
#include "base/VoiceCharacterParameters.h"
#include "base/VoiceParameters.h"

#include <juce_core/juce_core.h>

namespace ORB
{
    /** Identifiers of the host parameters.

        Voices and tracks are numbered 1..6 in identifiers ("VOICE1 LEVEL",
        "ACTIVE TRACK 1 MASK"); these helpers take that 1-based number. The suffixes
        come from the parameter tables (VoiceParams, Sequencer).
    */
    namespace ParameterIds
    {
        constexpr int version = 1;

        inline constexpr const char* pattern = "PATTERN";

        /** "VOICE" + n + suffix, e.g. voice (1, " LEVEL") is "VOICE1 LEVEL". */
        juce::String voice (int number, const char* suffix);

        /** The host parameter of one of a voice's eleven sound parameters. */
        juce::String voice (int number, VoiceParam);

        /** The host parameter of one of a voice's filter and drive parameters. */
        juce::String voice (int number, CharacterParam);

        /** Whether an identifier is one of the voices' filter and drive parameters,
            which came after the first 97. */
        bool isCharacter (const juce::String& identifier);

        /** "ACTIVE TRACK " + n + suffix, e.g. track (1, " MASK"). */
        juce::String track (int number, const char* suffix);
    }
}
