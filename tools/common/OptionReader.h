#pragma once

#include <juce_core/juce_core.h>

/** Walks a tool's arguments one option at a time. A flag stands alone; every other
    option takes the argument after it as its value. An argument that is no option
    the tool knows, or an option whose value is missing, comes back as a problem
    to report.
*/
class OptionReader
{
public:
    /** Reads args from index first on. */
    OptionReader (const juce::StringArray& args, int first,
                  const juce::StringArray& valueOptions, const juce::StringArray& flags = {});

    struct Option
    {
        juce::String name;
        juce::String value;     // empty for a flag
        juce::String problem;   // set when the argument cannot be read as an option
    };

    bool atEnd() const noexcept;
    Option next();

private:
    const juce::StringArray& args;
    const juce::StringArray valueOptions, flags;
    int position;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionReader)
};
