#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace ORB
{
    /** Reads a tool's arguments one option at a time. A flag stands alone; every
        other option takes the argument after it as its value. An argument that is no
        option the tool knows, an option whose value is missing, and an option given a
        second time (unless it is one meant to repeat) are problems to report, as is
        whatever the tool finds wrong with an option's value. A second value is refused
        rather than taken over the first, as the user cannot have meant both.
    */
    class OptionReader
    {
    public:
        /** Reads args from index first on. */
        OptionReader (const juce::StringArray& args, int first,
                      const juce::StringArray& valueOptions, const juce::StringArray& flags = {},
                      const juce::StringArray& repeatable = {});

        struct Option
        {
            juce::String name;
            juce::String value; // empty for a flag
        };

        /** Hands the options to handle one after the other, which returns what is wrong
            with one (empty when nothing is); returns the first problem, or nothing. */
        juce::String forEach (const std::function<juce::String (const Option&)>& handle) const;

        /** The problem of an option given more than once. */
        static juce::String givenTwice (const juce::String& option);

    private:
        const juce::StringArray& args;
        const juce::StringArray valueOptions, flags, repeatable;
        const int first;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionReader)
    };
}
