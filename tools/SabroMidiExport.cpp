// sabro-midi: writes one pattern of a factory program or a saved state (a user
// preset file) as a Standard MIDI File, exactly as dragging its letter out of the
// window does. `sabro-host export-midi` runs it.
//
//   sabro-midi [--program N | --program-name NAME | --preset FILE] --pattern A..P
//              [--notes voices|gm] [--bars N] --out FILE.mid
//   sabro-midi [--program N | --program-name NAME | --preset FILE] --chain
//              [--notes voices|gm] --out FILE.mid
//
// Without a program or preset: the kit a new instance starts with. --notes picks
// the note map ("voices": channels 1..6 at note 60, "gm": General MIDI drums on
// channel 10); without it, the map the state itself chose. --bars writes the passes
// of that many bars from the pattern's start (what the sequencer plays there, and
// sends when it sends its hits as MIDI) in place of the pattern's own length.
// --chain writes the state's pattern chain once through, from bar 0 to its last bar,
// each entry's pattern as the sequencer plays it there.
//
// `sabro-host export-midi` puts "--called-as NAME" first, so the messages and the
// usage name the command the user typed.

#include "ChosenState.h"
#include "SiblingToolMain.h"
#include "OptionReader.h"
#include "patterns/PatternMidiFile.h"

#include <iostream>
#include <optional>

using namespace ORB;

namespace
{
    // As many as a render plays.
    constexpr int maximumBars = 200;

    struct Command
    {
        juce::String name = "sabro-midi";
        ProgramOptions programs;
        int pattern = -1;
        bool chain = false;
        std::optional<PatternMidiFile::NoteMap> notes;
        std::optional<int> bars;
        juce::File out;
    };

    juce::File resolve (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    void printUsage (const juce::String& name, std::ostream& stream)
    {
        const auto indent = juce::String::repeatedString (" ", name.length());
        stream << "usage: " << name << " [--program N | --program-name NAME | --preset FILE] --pattern A..P\n"
               << "       " << indent << " [--notes voices|gm] [--bars N] --out FILE.mid\n"
               << "       " << name << " [--program N | --program-name NAME | --preset FILE] --chain\n"
               << "       " << indent << " [--notes voices|gm] --out FILE.mid\n"
               << "\n"
               << "  --program N          a factory program by number, from 0 (" << ProgramChoice::whereListed << ")\n"
               << "  --program-name NAME  a factory program by name, or the start of one name\n"
               << "  --preset FILE        a saved state, such as a user preset file\n"
               << "                       (Documents/Sabro Kirune Presets/QK1presetUser 1.bin)\n"
               << "  --pattern A..P       the pattern to export\n"
               << "  --chain              the state's pattern chain once through, from bar 0 (in place of --pattern)\n"
               << "  --notes voices|gm    channels 1-6 at note 60, or General MIDI drums on channel 10\n"
               << "                       (without it, the state's own choice)\n"
               << "  --bars N             the passes of N bars (1.." << maximumBars << ") from the pattern's start\n"
               << "                       (without it, as many bars as the pattern needs to come round)\n"
               << "  --out FILE.mid       the Standard MIDI File to write (over a file, never a folder or the --preset)\n"
               << "\n"
               << "  Each option is given at most once.\n";
    }

    /** Fills the command from the arguments, or returns the reason it cannot. */
    juce::String parse (const juce::StringArray& args, int first, Command& command)
    {
        const OptionReader reader (args, first, { "--program", "--program-name", "--preset", "--pattern", "--notes", "--bars", "--out" },
                                   { "--chain" });

        const auto problem = reader.forEach ([&command] (const OptionReader::Option& option) -> juce::String {
            const auto& value = option.value;

            if (command.programs.take (option))
                return {};

            if (option.name == "--chain")
            {
                command.chain = true;
            }
            else if (option.name == "--pattern")
            {
                const auto letter = value.trim().toUpperCase();
                if (letter.length() != 1 || ! juce::isPositiveAndBelow (letter[0] - 'A', Sequencer::numPatterns))
                    return "--pattern needs a pattern letter A..P, not \"" + value + "\"";

                command.pattern = (int) (letter[0] - 'A');
            }
            else if (option.name == "--notes")
            {
                if (value != "voices" && value != "gm")
                    return "--notes needs \"voices\" or \"gm\", not \"" + value + "\"";

                command.notes = value == "gm" ? PatternMidiFile::NoteMap::generalMidiDrums : PatternMidiFile::NoteMap::voiceChannels;
            }
            else if (option.name == "--bars")
            {
                const auto bars = value.trim().getIntValue();
                if (! value.trim().containsOnly ("0123456789") || ! juce::isPositiveAndNotGreaterThan (bars, maximumBars) || bars == 0)
                    return "--bars needs a whole number of bars 1.." + juce::String (maximumBars) + ", not \"" + value + "\"";

                command.bars = bars;
            }
            else if (option.name == "--out")
            {
                command.out = resolve (value);
            }

            return {};
        });

        if (problem.isNotEmpty())
            return problem;

        if (const auto conflict = command.programs.problem(); conflict.isNotEmpty())
            return conflict;

        if (command.chain && command.pattern >= 0)
            return "--chain and --pattern contradict each other: the chain chooses the patterns";

        if (command.chain && command.bars.has_value())
            return "--chain and --bars contradict each other: the chain is written once through";

        if (command.pattern < 0 && ! command.chain)
            return "--pattern A..P is required (or --chain for the pattern chain)";

        if (command.out == juce::File())
            return "--out FILE.mid is required";

        if (const auto same = CommandLine::sameFileProblem ("--out", command.out, "--preset", command.programs.preset); same.isNotEmpty())
            return same;

        return CommandLine::folderProblem ("--out", command.out);
    }

    int run (const Command& command)
    {
        ORBDrumAudioProcessor processor;
        if (const auto loaded = loadChosenState (processor, command.programs, command.name); loaded != CommandLine::success)
            return loaded;

        const auto notes = command.notes.value_or (processor.getSettings().exportsGeneralMidiDrums() ? PatternMidiFile::NoteMap::generalMidiDrums
                                                                                                     : PatternMidiFile::NoteMap::voiceChannels);
        if (command.chain)
        {
            const auto& chain = processor.getPatternModel().getChain();
            if (chain.getNumEntries() == 0)
                return CommandLine::refuse (command.name, "--chain: the chosen state has no pattern chain");

            const auto data = PatternMidiFile::write (PatternMidiFile::chainStretches (processor.getPatternModel()), notes);
            if (! command.out.replaceWithData (data.getData(), data.getSize()))
                return CommandLine::fail (command.name, "cannot write " + command.out.getFullPathName());

            std::cout << command.out.getFullPathName() << " (the chain, " << chain.getNumEntries() << " entries, " << chain.totalBars()
                      << " bars)\n";
            return CommandLine::success;
        }

        const auto pattern = PatternMidiFile::read (processor.getPatternModel(), command.pattern);
        const auto bars = command.bars.value_or (PatternMidiFile::numBars (pattern));
        const auto data = PatternMidiFile::write (pattern, notes, bars);

        if (! command.out.replaceWithData (data.getData(), data.getSize()))
            return CommandLine::fail (command.name, "cannot write " + command.out.getFullPathName());

        std::cout << command.out.getFullPathName() << " (pattern " << (char) ('A' + command.pattern) << ", "
                  << bars << " bars)\n";
        return CommandLine::success;
    }
}

int main (int argc, char** argv)
{
    return runSiblingToolMain<Command> (argc, argv, printUsage, parse, run);
}
