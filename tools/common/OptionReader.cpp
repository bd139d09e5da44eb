/*
 * One pass from left to right checks each argument against the lists of flags, value options and
 * repeatable options, then hands it to the callback. The first problem, found here or returned by
 * the callback, ends the pass and becomes the result; options before it have already been handled
 * by then.
 */
#include "OptionReader.h"

namespace ORB
{
    OptionReader::OptionReader (const juce::StringArray& argsToRead, int firstToRead,
                                const juce::StringArray& optionsWithValues, const juce::StringArray& flagOptions,
                                const juce::StringArray& repeatableOptions)
        : args (argsToRead),
          valueOptions (optionsWithValues),
          flags (flagOptions),
          repeatable (repeatableOptions),
          first (firstToRead)
    {
    }

    juce::String OptionReader::forEach (const std::function<juce::String (const Option&)>& handle) const
    {
        juce::StringArray given;
        for (int i = first; i < args.size(); ++i)
        {
            Option option { args[i], {} };

            if (! flags.contains (option.name))
            {
                if (! valueOptions.contains (option.name))
                    return option.name.startsWith ("-") ? "unknown option " + option.name
                                                        : "unexpected argument \"" + option.name + "\"";

                if (i + 1 >= args.size())
                    return option.name + " needs a value";

                // Advancing i here keeps the loop from reading the value as an option. The value
                // is taken as it stands, even if it starts with a dash.
                option.value = args[++i];
            }

            // Checked before handle runs, so a forbidden repeat can't overwrite what the first one
            // set.
            if (given.contains (option.name) && ! repeatable.contains (option.name))
                return givenTwice (option.name);

            given.add (option.name);

            if (const auto problem = handle (option); problem.isNotEmpty())
                return problem;
        }

        return {};
    }

    juce::String OptionReader::givenTwice (const juce::String& option)
    {
        return option + " is given more than once";
    }
}
