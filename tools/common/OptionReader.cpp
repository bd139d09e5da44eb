#include "OptionReader.h"

OptionReader::OptionReader (const juce::StringArray& argsToRead, int first,
                            const juce::StringArray& optionsWithValues, const juce::StringArray& flagOptions)
    : args (argsToRead),
      valueOptions (optionsWithValues),
      flags (flagOptions),
      position (first)
{
}

bool OptionReader::atEnd() const noexcept
{
    return position >= args.size();
}

OptionReader::Option OptionReader::next()
{
    Option option;
    option.name = args[position++];

    if (flags.contains (option.name))
        return option;

    if (! valueOptions.contains (option.name))
        option.problem = option.name.startsWith ("-") ? "unknown option " + option.name
                                                      : "unexpected argument \"" + option.name + "\"";
    else if (atEnd())
        option.problem = option.name + " needs a value";
    else
        option.value = args[position++];

    return option;
}
