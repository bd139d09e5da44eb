#pragma once

#include "OptionReader.h"

#include <optional>

namespace ORB
{
    /** The options that tell a tool what to play or draw: a factory program by
        --program N or --program-name NAME, or a saved state by --preset FILE (for the
        tools that take one), at most one of them. Without any, the tool uses the kit
        a new instance starts with.
    */
    class ProgramOptions
    {
    public:
        ProgramOptions() = default;

        /** Takes the option when it is one of these; returns whether it was. */
        bool take (const OptionReader::Option&);

        /** What is wrong with the options taken, or nothing. */
        juce::String problem() const;

        std::optional<juce::String> number, name;
        juce::File preset;   // a default File when none was given

    private:
        int given = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramOptions)
    };
}
