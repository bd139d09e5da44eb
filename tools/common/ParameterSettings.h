#pragma once

#include "OptionReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace ORB
{
    /** Host parameters set from the command line, each by --set ID=VALUE with its plain
        value ("--set 'VOICE1 FILTER CUTOFF=800'"), after the program or preset has been
        loaded: a kit as the program has it with a knob or two turned. The option may
        be given once per parameter.
    */
    class ParameterSettings
    {
    public:
        ParameterSettings() = default;

        static constexpr const char* option = "--set";

        /** Takes the option when it is --set; returns whether it was. */
        bool take (const OptionReader::Option&);

        /** What is wrong with a value taken (not ID=NUMBER), or nothing. */
        juce::String problem() const { return syntaxProblem; }

        /** Sets each parameter on the processor, or returns the first that it does not
            have or whose value lies outside its range (and then sets none). */
        juce::String apply (juce::AudioProcessor&) const;

    private:
        struct Setting
        {
            juce::String identifier;
            float value;
        };

        std::vector<Setting> settings;
        juce::String syntaxProblem;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSettings)
    };
}
