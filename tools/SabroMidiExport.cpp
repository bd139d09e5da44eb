// sabro-midi: writes one pattern of a factory program or a saved state (a user
// preset file) as a Standard MIDI File, exactly as dragging its letter out of the
// window does. `sabro-host export-midi` runs it.
//
//   sabro-midi [--program N | --program-name NAME | --preset FILE] --pattern A..P
//              [--notes voices|gm] --out FILE.mid
//
// Without a program or preset: the kit a new instance starts with. --notes picks
// the note map ("voices": channels 1..6 at note 60, "gm": General MIDI drums on
// channel 10); without it, the map the state itself chose.

#include "patterns/PatternMidiFile.h"
#include "plugin/PluginProcessor.h"

#include <iostream>
#include <optional>

namespace
{
    enum ExitCode { success = 0, failure = 1, badArguments = 2 };

    struct Command
    {
        std::optional<int> program;
        std::optional<juce::String> programName;
        juce::File preset;
        int pattern = -1;
        std::optional<PatternMidiFile::NoteMap> notes;
        juce::File out;
    };

    juce::File resolve (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    std::optional<Command> parse (const juce::StringArray& args)
    {
        Command command;

        for (int i = 1; i < args.size(); ++i)
        {
            const auto& arg = args[i];
            const auto hasValue = i + 1 < args.size();

            if (arg == "--program" && hasValue && args[i + 1].containsOnly ("0123456789"))
                command.program = args[++i].getIntValue();
            else if (arg == "--program-name" && hasValue)
                command.programName = args[++i];
            else if (arg == "--preset" && hasValue)
                command.preset = resolve (args[++i]);
            else if (arg == "--pattern" && hasValue && args[i + 1].length() == 1)
                command.pattern = (int) args[++i].toUpperCase()[0] - 'A';
            else if (arg == "--notes" && hasValue && (args[i + 1] == "voices" || args[i + 1] == "gm"))
                command.notes = args[++i] == "gm" ? PatternMidiFile::NoteMap::generalMidiDrums : PatternMidiFile::NoteMap::voiceChannels;
            else if (arg == "--out" && hasValue)
                command.out = resolve (args[++i]);
            else
                return std::nullopt;
        }

        if (command.out == juce::File() || ! juce::isPositiveAndBelow (command.pattern, Sequencer::numPatterns))
            return std::nullopt;

        return command;
    }

    void usage()
    {
        std::cerr << "usage: sabro-midi [--program N | --program-name NAME | --preset FILE] --pattern A..P\n"
                     "                  [--notes voices|gm] --out FILE.mid\n";
    }

    int run (const Command& command)
    {
        ORBDrumAudioProcessor processor;

        auto program = command.program;
        if (command.programName.has_value())
            program = processor.getPrograms().indexOf (*command.programName);

        if (program.has_value() && ! processor.getPrograms().contains (*program))
        {
            std::cerr << "No such program.\n";
            return badArguments;
        }

        if (program.has_value())
            processor.setCurrentProgram (*program);

        if (command.preset != juce::File())
        {
            juce::MemoryBlock state;
            if (! command.preset.loadFileAsData (state) || state.isEmpty())
            {
                std::cerr << "Could not read " << command.preset.getFullPathName() << "\n";
                return failure;
            }

            processor.setStateInformation (state.getData(), (int) state.getSize());
            if (! processor.stateRestored.load())
            {
                std::cerr << command.preset.getFullPathName() << " is not a saved state\n";
                return failure;
            }
        }

        const auto notes = command.notes.value_or (processor.getSettings().exportsGeneralMidiDrums() ? PatternMidiFile::NoteMap::generalMidiDrums
                                                                                                  : PatternMidiFile::NoteMap::voiceChannels);
        const auto pattern = PatternMidiFile::read (processor.getPatternModel(), command.pattern);
        const auto data = PatternMidiFile::write (pattern, notes);

        if (! command.out.replaceWithData (data.getData(), data.getSize()))
        {
            std::cerr << "Could not write " << command.out.getFullPathName() << "\n";
            return failure;
        }

        std::cout << command.out.getFullPathName() << " (pattern " << (char) ('A' + command.pattern) << ", "
                  << PatternMidiFile::numBars (pattern) << " bars)\n";
        return success;
    }
}

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 0; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto command = parse (args);
    if (! command.has_value())
    {
        usage();
        return badArguments;
    }

    const juce::ScopedJuceInitialiser_GUI gui;
    return run (*command);
}
