#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace ORB
{
    /** What the command-line tools share: their exit codes, strict reading of the
        numbers they are given, and how they answer --help and a wrong call.

        Every tool says what was wrong with which argument, on the error stream and
        under its own name ("sabro-midi: --pattern needs ..."), and exits with
        badArguments; --help prints the usage on the output stream and succeeds.
    */
    namespace CommandLine
    {
        enum ExitCode
        {
            success = 0,
            failure = 1, // the call was right, the work failed (a file, the module)
            badArguments = 2
        };

        /** A decimal number that is the whole (trimmed) text, and finite; "12O" is none,
            where juce::String::getDoubleValue would read 12, and so are "0x78", "nan"
            and "inf", which std::strtod would read. */
        std::optional<double> number (const juce::String& text);

        /** A number as above, within minimum..maximum. */
        std::optional<double> number (const juce::String& text, double minimum, double maximum);

        /** A number of decimal digits alone, within minimum..maximum. */
        std::optional<int> integer (const juce::String& text, int minimum, int maximum);

        /** The sample rates every tool renders and writes at, in whole hertz (a WAV
            file keeps its rate as an integer): from telephone quality to the highest rate
            audio interfaces run at. One range, so a rate one tool takes no other refuses. */
        constexpr int minimumSampleRate = 8000;
        constexpr int maximumSampleRate = 384000;

        /** Reads --sample-rate's value into rate; returns what is wrong with it, or nothing. */
        juce::String readSampleRate (const juce::String& text, double& rate);

        /** What is wrong with writing the file an option names, or nothing: an existing
            folder would be removed and replaced by the file, so it is refused. */
        juce::String folderProblem (const juce::String& option, const juce::File& file);

        /** What is wrong with two options naming the same file, one of them to write, or
            nothing: the file would be written over what was read from it, or written
            twice. An unnamed other file (a default File) is none. */
        juce::String sameFileProblem (const juce::String& option, const juce::File& file,
                                      const juce::String& otherOption, const juce::File& otherFile);

        /** Whether the arguments ask for the usage: any of them is --help or -h. */
        bool asksForHelp (const juce::StringArray& args);

        /** Prints "tool: problem" and where to find the usage on the error stream, and
            returns badArguments. */
        int refuse (const juce::String& tool, const juce::String& problem);

        /** Prints "tool: problem" on the error stream and returns failure. */
        int fail (const juce::String& tool, const juce::String& problem);
    }
}
