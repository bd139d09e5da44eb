/*
 * Option text becomes a number only if the whole of it qualifies; otherwise the number readers
 * return an empty optional and leave the wording of the complaint to their caller. readSampleRate
 * and the two path checks return the complaint itself, where an empty string means no problem.
 * Such a text can go to refuse or fail, which print it and hand back an exit code. They don't end
 * the process, so the caller has to return that code.
 */
#include "CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace ORB
{
    namespace CommandLine
    {
        std::optional<double> number (const juce::String& text)
        {
            // Decimal digits, sign, point and exponent only: strtod also reads hexadecimal,
            // "nan" and "inf", which no option means.
            const auto trimmedText = text.trim();
            if (! trimmedText.containsOnly ("0123456789+-.eE"))
                return std::nullopt;

            const auto trimmed = trimmedText.toStdString();
            // Empty text passes containsOnly, and strtod would then stop where it began, which the
            // end check below takes for a complete read of 0.
            if (trimmed.empty())
                return std::nullopt;

            char* end = nullptr;
            // strtod sets errno on a range error but doesn't clear it on success, so a value left
            // by an earlier call would reject a good number.
            errno = 0;
            const auto value = std::strtod (trimmed.c_str(), &end);
            // "12e" is refused because strtod stops after 12, short of the end; "1e999" because it
            // overflows.
            if (errno != 0 || end != trimmed.c_str() + trimmed.size() || ! std::isfinite (value))
                return std::nullopt;

            return value;
        }

        std::optional<double> number (const juce::String& text, double minimum, double maximum)
        {
            const auto value = number (text);
            // Both bounds are inclusive, and the empty case is tested first because it must not be
            // dereferenced.
            if (! value || *value < minimum || *value > maximum)
                return std::nullopt;

            return value;
        }

        std::optional<int> integer (const juce::String& text, int minimum, int maximum)
        {
            const auto trimmed = text.trim();

            // Nine digits at most, so getIntValue cannot overflow; longer is out of any range here.
            if (trimmed.isEmpty() || trimmed.length() > 9 || ! trimmed.containsOnly ("0123456789"))
                return std::nullopt;

            const auto value = trimmed.getIntValue();
            // Leading zeros are accepted: "0048000" reads as 48000.
            if (value < minimum || value > maximum)
                return std::nullopt;

            return value;
        }

        juce::String readSampleRate (const juce::String& text, double& rate)
        {
            const auto hertz = integer (text, minimumSampleRate, maximumSampleRate);
            if (! hertz)
                return "--sample-rate needs a rate of " + juce::String (minimumSampleRate) + ".." + juce::String (maximumSampleRate)
                       + " Hz, not \"" + text + "\"";

            // Written only on success, so a refused text leaves the caller's rate as it was.
            rate = (double) *hertz;
            return {};
        }

        juce::String folderProblem (const juce::String& option, const juce::File& file)
        {
            // A path where nothing exists yet is no folder and passes.
            return file.isDirectory() ? option + " " + file.getFullPathName() + " is a folder, not a file" : juce::String();
        }

        juce::String sameFileProblem (const juce::String& option, const juce::File& file,
                                      const juce::String& otherOption, const juce::File& otherFile)
        {
            return otherFile != juce::File() && file == otherFile
                       ? option + " and " + otherOption + " name the same file, " + file.getFullPathName()
                       : juce::String();
        }

        bool asksForHelp (const juce::StringArray& args)
        {
            return args.contains ("--help") || args.contains ("-h");
        }

        int refuse (const juce::String& tool, const juce::String& problem)
        {
            std::cerr << tool << ": " << problem << "\n"
                      << "(" << tool << " --help shows the usage)\n";
            return badArguments;
        }

        int fail (const juce::String& tool, const juce::String& problem)
        {
            std::cerr << tool << ": " << problem << "\n";
            return failure;
        }
    }
}
