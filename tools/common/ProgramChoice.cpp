/*
 * Resolves the text of a program choice to an index in a list of names taken at construction. A
 * number goes through the strict integer reading; a name is tried as a whole name first, then as
 * the start of exactly one, and only when both find nothing are similar names gathered for the
 * message. The outcome travels in a Pick, whose index stays -1 when there is a problem or nothing
 * was asked for.
 */
#include "ProgramChoice.h"
#include "CommandLine.h"

#include <algorithm>
#include <vector>

namespace ORB
{
    namespace
    {
        /** Edits (insertions, deletions, substitutions) that turn a into b. */
        int editDistance (const juce::String& a, const juce::String& b)
        {
            // Only two rows of the distance table are kept: before each pass previous[j] is the
            // cost of turning the first i - 1 letters of a into the first j of b. The first row is
            // 0, 1, 2 and so on, as j letters are inserted into nothing. "tako" to "taiko" costs
            // 1, the inserted i.
            std::vector<int> previous ((size_t) b.length() + 1), current (previous.size());
            for (size_t j = 0; j < previous.size(); ++j)
                previous[j] = (int) j;

            for (int i = 1; i <= a.length(); ++i)
            {
                current[0] = i;
                for (int j = 1; j <= b.length(); ++j)
                {
                    const auto substitution = previous[(size_t) j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
                    current[(size_t) j] = std::min ({ previous[(size_t) j] + 1, current[(size_t) j - 1] + 1, substitution });
                }
                // The finished row becomes previous, which is why the result is read from there;
                // with an empty a the loop is skipped and the result is the length of b.
                std::swap (previous, current);
            }

            return previous.back();
        }

        juce::String quoted (const juce::String& text)
        {
            return "\"" + text + "\"";
        }
    }

    ProgramChoice::ProgramChoice (const juce::StringArray& programNames)
        : names (programNames)
    {
    }

    ProgramChoice::ProgramChoice (juce::AudioProcessor& plugin)
        : names (namesOf (plugin))
    {
    }

    juce::StringArray ProgramChoice::namesOf (juce::AudioProcessor& plugin)
    {
        juce::StringArray programNames;
        for (int i = 0; i < plugin.getNumPrograms(); ++i)
            programNames.add (plugin.getProgramName (i));

        return programNames;
    }

    ProgramChoice::Pick ProgramChoice::pick (const std::optional<juce::String>& number, const std::optional<juce::String>& name) const
    {
        if (number.has_value())
            return byNumber (*number);

        if (name.has_value())
            return byName (*name);

        return {};
    }

    ProgramChoice::Pick ProgramChoice::byNumber (const juce::String& text) const
    {
        if (const auto number = CommandLine::integer (text, 0, names.size() - 1))
            return { *number, {} };

        const auto range = "the programs are numbered 0.." + juce::String (names.size() - 1) + " (" + whereListed + ")";
        // Read again without the upper limit only to choose the message: with 20 programs "25" is
        // out of range, while "2x" is no number at all.
        if (CommandLine::integer (text, 0, std::numeric_limits<int>::max()))
            return { -1, "--program " + text.trim() + " is out of range: " + range };

        return { -1, "--program needs a program number, not " + quoted (text) + "; " + range };
    }

    ProgramChoice::Pick ProgramChoice::byName (const juce::String& name) const
    {
        const auto wanted = name.trim();
        // A blank name would be the start of every name, so it goes straight to the message.
        if (wanted.isNotEmpty())
        {
            // A whole name wins before prefixes are looked at, so a name that also begins a longer
            // one can still be chosen.
            if (const auto exact = names.indexOf (wanted, true); exact >= 0)
                return { exact, {} };

            juce::StringArray starting;
            for (const auto& candidate : names)
                if (candidate.startsWithIgnoreCase (wanted))
                    starting.add (candidate);

            if (starting.size() == 1)
                return { names.indexOf (starting[0]), {} };

            if (starting.size() > 1)
                return { -1, "--program-name " + quoted (wanted) + " starts several programs' names: " + starting.joinIntoString (", ") };
        }

        const auto near = nearNames (wanted);
        return { -1, "--program-name " + quoted (wanted) + " names no program"
                         + (near.isEmpty() ? juce::String() : "; near it: " + near.joinIntoString (", "))
                         + " (" + whereListed + ")" };
    }

    juce::StringArray ProgramChoice::nearNames (const juce::String& name) const
    {
        // A third of the name's letters may be wrong, one or two at least.
        const auto wanted = name.toLowerCase();
        // Five letters allow 2 edits, twelve allow 4.
        const auto allowedEdits = std::max (2, wanted.length() / 3);

        juce::StringArray near;
        for (const auto& candidate : names)
        {
            const auto lower = candidate.toLowerCase();
            if ((wanted.isNotEmpty() && lower.contains (wanted)) || editDistance (wanted, lower) <= allowedEdits)
                near.add (candidate);
        }

        return near;
    }

    juce::String ProgramChoice::listing() const
    {
        juce::String lines;
        for (int i = 0; i < names.size(); ++i)
            lines << juce::String (i).paddedLeft (' ', 3) << "  " << names[i] << "\n";

        return lines;
    }
}
