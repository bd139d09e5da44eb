/*
 * Stores the option that picks a program or a saved state and counts how many were given, so that
 * a conflict can be reported once the options are read.
 */
#include "ProgramOptions.h"

namespace ORB
{
    // A relative preset path is resolved against the working directory; an absolute one is kept as
    // it is.
    bool ProgramOptions::take (const OptionReader::Option& option)
    {
        if (option.name == "--program")
            number = option.value;
        else if (option.name == "--program-name")
            name = option.value;
        else if (option.name == "--preset")
            preset = juce::File::getCurrentWorkingDirectory().getChildFile (option.value);
        else
            return false;

        ++given;
        return true;
    }

    juce::String ProgramOptions::problem() const
    {
        return given > 1 ? "--program, --program-name and --preset exclude each other" : juce::String();
    }
}
