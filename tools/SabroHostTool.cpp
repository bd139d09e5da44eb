// sabro-host: loads the built VST3 module as a host would and reports on it.
//
//   sabro-host info [path/to/Sabro Kirune.vst3]
//   sabro-host programs [path/to/Sabro Kirune.vst3]
//   sabro-host render [--module PATH.vst3] [--program N | --program-name NAME | --preset FILE]
//                     [--bpm 120] [--bars 4] [--start-ppq 0] [--sample-rate 48000] [--block 512]
//                     [--note CH:NOTE:VEL:PPQ[:LENGTH] ...] [--stems] --out FILE.wav
//   sabro-host render --chain --preset FILE [--bpm 120] ... --out FILE.wav
//   sabro-host render --one-shot --voice 1..6 [--program N | --program-name NAME | --preset FILE]
//                     [--sample-rate 48000] [--waveform FILE.png] --out FILE.wav
//   sabro-host export-midi [--program N | --program-name NAME | --preset FILE] --pattern A..P
//                          [--notes voices|gm] --out FILE.mid
//   sabro-host export-midi [--program N | --program-name NAME | --preset FILE] --chain
//                          [--notes voices|gm] --out FILE.mid
//   sabro-host --help
//
// export-midi writes a pattern as a Standard MIDI File and render --one-shot one hit
// of a voice as a WAV file; both need the plug-in's own code rather than a host, so
// they run sabro-midi and sabro-oneshot, which are built beside this tool.

#include "CommandLine.h"
#include "HostedPlugin.h"
#include "OfflineRender.h"
#include "OptionReader.h"
#include "ProgramChoice.h"
#include "ProgramOptions.h"
#include "SavedStateFile.h"
#include "patterns/PatternChain.h"
#include "patterns/StateIds.h"
#include "patterns/StateStreamReader.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>

using namespace ORB;

namespace
{
    /** Exit code of a render whose output holds NaN or infinite samples. */
    constexpr int nonFiniteOutput = 3;

    // Heads the name each command reports its messages under, such as "sabro-host render", and is
    // part of the name passed to a sibling tool after --called-as.
    const juce::String toolName ("sabro-host");

    /** The tempi a render plays at: the Standalone app's own transport's range. Up to
        480 BPM a sample at the lowest rate is no longer than the 0.001 quarter note a
        step's trigger window lasts, so every step fires; far beyond, the bars pass in a
        few samples and nothing plays at all. */
    constexpr double minimumTempo = 20.0, maximumTempo = 300.0;

    /** The bars a render plays: from one sixteenth note (fractions of a bar render one
        pass of a shorter loop) to as many as fit in a render at every tempo and rate. */
    constexpr double minimumBars = 0.0625, maximumBars = 200.0;

    // The caller picks the stream: standard output when help was asked for, standard error when
    // the tool was started without arguments.
    void printUsage (std::ostream& stream)
    {
        stream << "usage: sabro-host info [module.vst3]\n"
                  "       sabro-host programs [module.vst3]\n"
                  "       sabro-host render [--module PATH.vst3] [--program N | --program-name NAME | --preset FILE]\n"
                  "                         [--bpm 120] [--bars 4] [--start-ppq 0] [--sample-rate 48000] [--block 512]\n"
                  "                         [--note CH:NOTE:VEL:PPQ[:LENGTH] ...] [--stems] --out FILE.wav\n"
                  "       sabro-host render --chain [--module PATH.vst3] --preset FILE [--bpm 120] [--sample-rate 48000]\n"
                  "                         [--block 512] [--note ...] [--stems] --out FILE.wav\n"
                  "       sabro-host render --one-shot --voice 1..6 [--program N | --program-name NAME | --preset FILE]\n"
                  "                         [--sample-rate 48000] [--waveform FILE.png] --out FILE.wav\n"
                  "       sabro-host export-midi [--program N | --program-name NAME | --preset FILE] --pattern A..P\n"
                  "                              [--notes voices|gm] --out FILE.mid\n"
                  "       sabro-host export-midi [--program N | --program-name NAME | --preset FILE] --chain\n"
                  "                              [--notes voices|gm] --out FILE.mid\n"
                  "\n"
                  "  info         the module's identity, buses and parameter count\n"
                  "  programs     the factory programs, by number (from 0) and name\n"
                  "  render       plays the module offline and writes the main mix (--stems: and each voice's bus);\n"
                  "               with --one-shot, one hit of a voice as a WAV file for a sampler; with --chain,\n"
                  "               the state's pattern chain once through from bar 0 (in place of --bars and --start-ppq)\n"
                  "  export-midi  writes a pattern, or with --chain the pattern chain, as a Standard MIDI File\n"
                  "               (sabro-host export-midi --help)\n"
                  "\n"
                  "  --program N picks a factory program by number, --program-name NAME by its name or the\n"
                  "  start of one, --preset FILE a saved state such as a user preset file\n"
                  "  (Documents/Sabro Kirune Presets/QK1presetUser 1.bin).\n"
                  "\n";

        // The tempo, bar and sample rate limits are printed from the constants the parser checks
        // against, so they follow a change there. The block range and the length of the tail are
        // plain text: a new limit for --block in parseRender has to be repeated here.
        stream << "  render's numbers: --bpm " << minimumTempo << ".." << maximumTempo << ", --bars " << minimumBars << ".."
               << maximumBars << " (a sixteenth note to " << maximumBars << " bars, fractions too),\n"
               << "  --sample-rate " << CommandLine::minimumSampleRate << ".." << CommandLine::maximumSampleRate
               << " Hz (whole hertz), --block 1..65536 samples; each --note lies inside the render\n"
               << "  (the bars, then 1 s of tail). Only --note may be given more than once. --out, and with\n"
               << "  --stems each FILE-auxN.wav beside it, replaces a file but never a folder or the --preset file.\n";
    }

    // Takes a path as typed, relative to the current folder or absolute. From /home/u, "out/a.wav"
    // becomes /home/u/out/a.wav, while "/tmp/a.wav" stays as it is, because getChildFile returns
    // an absolute path unchanged. A juce::File made directly from a relative path would trip an
    // assertion.
    juce::File resolve (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    /** The module the tool uses unless told otherwise: installed, the one installed
        with it (bin/ beside lib/vst3/); in the build, the one the build made; else the
        user's. */
    juce::File defaultModule()
    {
        const auto bin = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
        // Tests exists() rather than existsAsFile(), because a VST3 module can be a bundle, which
        // is a folder.
        if (const auto installed = bin.getSiblingFile ("lib").getChildFile ("vst3").getChildFile ("Sabro Kirune.vst3"); installed.exists())
            return installed;

        // The path is a macro set when the tool is compiled, so it only leads to a module on a
        // machine that still has that build folder.
        if (const juce::File built (SABRO_DEFAULT_VST3); built.exists())
            return built;

        // The last choice is returned without a test. If nothing is there, loadModule fails and
        // its message names this path.
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3").getChildFile ("Sabro Kirune.vst3");
    }

    // Returns null when the module cannot be loaded, with the message already reported under the
    // command's name, so callers only have to return the failure code. The caller owns the
    // instance.
    std::unique_ptr<juce::AudioPluginInstance> loadModule (const juce::String& command, const juce::File& module,
                                                           double sampleRate, int blockSize)
    {
        juce::String error;
        auto instance = HostedPlugin::load (module, sampleRate, blockSize, error);
        if (instance == nullptr)
            CommandLine::fail (command, "cannot load " + module.getFullPathName() + ": " + error);

        return instance;
    }

    /** Runs a command that takes the module's path, or none for the default module,
        and reports on an instance of it. */
    int reportOnModule (const juce::StringArray& args, const juce::String& command,
                        const std::function<void (const juce::File&, juce::AudioPluginInstance&)>& report)
    {
        // args[0] is the command itself, so two entries are a command and a path, and args[2] is
        // the first one too many.
        if (args.size() > 2)
            return CommandLine::refuse (command, "unexpected argument \"" + args[2] + "\"");

        // Without this test a mistyped option would be taken for the module's path. A module whose
        // name starts with a dash can still be given as ./-name.
        if (args.size() == 2 && args[1].startsWith ("-"))
            return CommandLine::refuse (command, "unknown option " + args[1]);

        const auto module = args.size() == 2 ? resolve (args[1]) : defaultModule();
        // These commands have no options for the rate or the block size, so the instance is set up
        // with fixed values, the same ones the usage text shows for render.
        const auto instance = loadModule (command, module, 48000.0, 512);
        if (instance == nullptr)
            return CommandLine::failure;

        report (module, *instance);
        return CommandLine::success;
    }

    int info (const juce::StringArray& args)
    {
        return reportOnModule (args, toolName + " info", [] (const juce::File& module, juce::AudioPluginInstance& instance) {
            // Runs only once the module has loaded. Only the first type found is described, so a
            // module that holds several is reported by its first. The last program's number is one
            // less than the count: 16 programs are numbered 0..15.
            const auto types = HostedPlugin::scan (module);
            std::cout << "Module:      " << module.getFullPathName() << "\n"
                      << HostedPlugin::describe (*types.getFirst(), instance)
                      << "\nThe programs are numbered from 0 (0.." << instance.getNumPrograms() - 1
                      << "); sabro-host programs lists them.\n";
        });
    }

    int programs (const juce::StringArray& args)
    {
        // ProgramChoice also resolves --program and --program-name in render, so the numbers and
        // names listed here come from the same class that looks them up there.
        return reportOnModule (args, toolName + " programs", [] (const juce::File&, juce::AudioPluginInstance& instance) {
            std::cout << "Factory programs (--program N or --program-name NAME):\n"
                      << ProgramChoice (instance).listing();
        });
    }

    //==============================================================================
    struct RenderCommand
    {
        // Worked out when the command is created, before the options are read; --module then
        // replaces it.
        juce::File module = defaultModule();
        // An empty file means --out has not been given, which parseRender refuses.
        juce::File out;
        // Gathers --program, --program-name and --preset. The preset is later copied to the
        // settings, while the number and name wait until the module is loaded.
        ProgramOptions programs;
        bool stems = false;
        bool chain = false;
        // The settings hold a value whether or not the user gave one, so these flags are what lets
        // --chain tell a given --bars or --start-ppq from a default.
        bool barsGiven = false, startGiven = false;
        OfflineRender::Settings settings;
        // Kept in step with settings.notes: entry i is the text that note i was parsed from.
        juce::StringArray noteTexts; // each --note as given, for the messages
    };

    // Writes a number as a stream does by default, with up to six significant digits and no
    // trailing zeros: 20.0 gives "20" and 0.0625 gives "0.0625".
    juce::String formatNumber (double value)
    {
        std::ostringstream text;
        text << value;
        return text.str();
    }

    /** What is wrong with the files the render would write, or nothing. */
    juce::String outputProblem (const RenderCommand& command);

    /** The first note that lies outside the render, or nothing. */
    juce::String noteProblem (const RenderCommand& command);

    /** For --chain: sets the bars to the chain's once through from bar 0, or returns
        why it cannot. Factory programs (and a new instance) have no chain, so only a
        saved state can hold one. */
    juce::String chainProblem (RenderCommand& command)
    {
        // Goes by whether the options were given, not by their values, so even --start-ppq 0,
        // which is what the chain uses anyway, is refused.
        if (command.barsGiven || command.startGiven)
            return "--chain renders the chain from bar 0 to its end; it contradicts --bars and --start-ppq";

        if (command.programs.preset == juce::File())
            return "--chain needs --preset FILE, a saved state with a pattern chain: factory programs have none";

        // The chain is read from the file itself, before a module is loaded, since its length has
        // to be known for the checks on the notes that follow in parseRender.
        juce::MemoryBlock bytes;
        if (const auto read = SavedStateFile::read (command.programs.preset, bytes); read.failed())
            return read.getErrorMessage();

        PatternChain chain;
        chain.read (StateStreamReader::readState (bytes.getData(), bytes.getSize()).getChildWithName (StateIds::miscData));

        const auto path = command.programs.preset.getFullPathName();
        // Tested before the switch, so that a state without entries is reported as having no chain
        // rather than as having one switched off.
        if (chain.getNumEntries() == 0)
            return "--chain: " + path + " has no pattern chain";

        if (! chain.isOn())
            return "--chain: the pattern chain of " + path + " is switched off, so it would not play";

        // A chain has to fit the same limit as --bars: 200 bars pass, 201 are refused with both
        // numbers in the message.
        const auto bars = (double) chain.totalBars();
        if (bars > maximumBars)
            return "--chain: the pattern chain of " + path + " lasts " + formatNumber (bars) + " bars, more than the "
                   + formatNumber (maximumBars) + " a render holds";

        // The settings change only after the last check, so a refused chain leaves them as they
        // were.
        command.settings.bars = bars;
        command.settings.startPpq = 0.0;
        return {};
    }

    /** Fills the command from the arguments after "render", or returns the reason it cannot. */
    juce::String parseRender (const juce::StringArray& args, RenderCommand& command)
    {
        // Reading starts at index 1, after "render" itself. The lists are the options that take a
        // value, the flags that take none, and the options that may be repeated. A new option
        // needs an entry here as well as a branch below.
        const OptionReader reader (args, 1,
                                   { "--module", "--out", "--program", "--program-name", "--preset", "--bpm", "--bars",
                                     "--sample-rate", "--start-ppq", "--block", "--note" },
                                   { "--stems", "--chain" }, { "--note" });

        // The callback answers for one option at a time: an empty string accepts it, other text is
        // the reason to refuse it. Checks that involve several options wait until the loop is
        // done, because options may come in any order.
        const auto problem = reader.forEach ([&command] (const OptionReader::Option& option) -> juce::String {
            const auto& value = option.value;

            // Stores the number only if it is valid and within the limits, and tells whether it
            // did; otherwise the target keeps its value.
            const auto within = [&value] (double& target, double minimum, double maximum) {
                const auto number = CommandLine::number (value, minimum, maximum);
                if (number)
                    target = *number;

                return number.has_value();
            };

            // The options that choose a program are claimed here, so they have no branch below.
            if (command.programs.take (option))
                return {};

            if (option.name == "--stems")
            {
                command.stems = true;
            }
            else if (option.name == "--chain")
            {
                // Only noted for now: the --preset that holds the chain may come later on the
                // command line.
                command.chain = true;
            }
            else if (option.name == "--module")
            {
                command.module = resolve (value);
            }
            else if (option.name == "--out")
            {
                command.out = resolve (value);
            }
            else if (option.name == "--bpm")
            {
                if (! within (command.settings.bpm, minimumTempo, maximumTempo))
                    return "--bpm needs a tempo of " + formatNumber (minimumTempo) + ".." + formatNumber (maximumTempo)
                           + " BPM, not \"" + value + "\"";
            }
            else if (option.name == "--bars")
            {
                command.barsGiven = true;
                if (! within (command.settings.bars, minimumBars, maximumBars))
                    return "--bars needs a number of bars from " + formatNumber (minimumBars) + " (a sixteenth note) to "
                           + formatNumber (maximumBars) + ", not \"" + value + "\"";
            }
            else if (option.name == "--sample-rate")
            {
                // readSampleRate words its own refusal, so its result is returned as it is, empty
                // when the rate was accepted.
                return CommandLine::readSampleRate (value, command.settings.sampleRate);
            }
            else if (option.name == "--start-ppq")
            {
                // Called without limits, unlike the tempo and the bars. What the start does
                // restrict is the notes, which noteProblem checks against it.
                const auto number = CommandLine::number (value);
                if (! number)
                    return "--start-ppq needs a position in quarter notes, not \"" + value + "\"";

                command.settings.startPpq = *number;
                command.startGiven = true;
            }
            else if (option.name == "--block")
            {
                const auto size = CommandLine::integer (value, 1, 65536);
                if (! size)
                    return "--block needs a block size of 1..65536 samples, not \"" + value + "\"";

                command.settings.blockSize = *size;
            }
            else if (option.name == "--note")
            {
                const auto note = OfflineRender::parseNote (value);
                if (! note)
                    return "--note needs CH:NOTE:VEL:PPQ[:LENGTH] (channel 1..16, note 0..127, velocity 1..127), not \""
                           + value + "\"";

                // The note and its text must be added together, or the message in noteProblem
                // would quote the wrong --note.
                command.settings.notes.push_back (*note);
                command.noteTexts.add (value);
            }

            return {};
        });

        if (problem.isNotEmpty())
            return problem;

        // Judges the program options together, which is possible only now that they have been
        // read.
        if (const auto conflict = command.programs.problem(); conflict.isNotEmpty())
            return conflict;

        command.settings.preset = command.programs.preset;

        // Must come before noteProblem: the chain sets the bars and the start, and these decide
        // which notes lie inside the render.
        if (command.chain)
            if (const auto chain = chainProblem (command); chain.isNotEmpty())
                return chain;

        // Must come before outputProblem, which works on the output's path and derives the stems'
        // names from it.
        if (command.out == juce::File())
            return "--out FILE.wav is required";

        if (const auto files = outputProblem (command); files.isNotEmpty())
            return files;

        return noteProblem (command);
    }

    // The file a voice's bus is written to, beside the main mix: mix.wav and aux 2 give
    // mix-aux2.wav. The check in outputProblem and the writing in render both take the name from
    // here, so they agree on it.
    juce::File stemFile (const juce::File& out, int aux)
    {
        return out.getSiblingFile (out.getFileNameWithoutExtension() + "-aux" + juce::String (aux) + ".wav");
    }

    juce::String outputProblem (const RenderCommand& command)
    {
        if (const auto out = CommandLine::folderProblem ("--out", command.out); out.isNotEmpty())
            return out;

        if (const auto same = CommandLine::sameFileProblem ("--out", command.out, "--preset", command.programs.preset); same.isNotEmpty())
            return same;

        // The flag is part of the loop's condition, so without --stems no stem path is looked at.
        // An existing file passes and will be replaced; only a folder is refused.
        for (int aux = 1; command.stems && aux <= 6; ++aux)
            if (const auto stem = stemFile (command.out, aux); stem.isDirectory())
                return "--stems would write " + stem.getFullPathName() + ", which is a folder";

        return {};
    }

    // Needs the final tempo, rate, start and bars, so parseRender calls it last. The message gives
    // the render's span in PPQ, the unit the note was typed in.
    juce::String noteProblem (const RenderCommand& command)
    {
        const auto& settings = command.settings;
        const OfflineRender::TransportPlayHead playHead (settings.bpm, settings.sampleRate, settings.startPpq);
        // The total counts the tail too, so a note may start after the last bar, while the
        // transport is stopped.
        const auto total = OfflineRender::lengthOf (settings).total;

        for (size_t i = 0; i < settings.notes.size(); ++i)
        {
            // At 120 BPM and 48000 Hz a quarter note is 24000 samples. Four bars from PPQ 0 are
            // 384000 samples, and 1 s of tail makes 432000, so a note at PPQ 17.5 (sample 420000)
            // is accepted and one at PPQ 18 (sample 432000) is not. With --start-ppq 8, a note at
            // PPQ 7 falls on sample -24000 and is refused as well.
            const auto sample = playHead.sampleAt (settings.notes[i].ppq);
            if (sample < 0 || sample >= total)
                return "--note " + command.noteTexts[(int) i] + " lies outside the render (PPQ " + formatNumber (settings.startPpq)
                       + " to " + formatNumber (playHead.ppqAt (total)) + ")";
        }

        return {};
    }

    // Two decimals for a finite level, so -6.0206 is shown as -6.02; an infinite one is spelled
    // out as text.
    juce::String formatDecibels (double db)
    {
        return std::isinf (db) ? juce::String ("-inf") : juce::String (db, 2);
    }

    int render (const juce::StringArray& args)
    {
        const auto commandName = toolName + " render";
        RenderCommand command;
        // Bad arguments are refused before the module is loaded, so they cost no waiting and write
        // no file.
        if (const auto problem = parseRender (args, command); problem.isNotEmpty())
            return CommandLine::refuse (commandName, problem);

        auto& settings = command.settings;

        const auto instance = loadModule (commandName, command.module, settings.sampleRate, settings.blockSize);
        if (instance == nullptr)
            return CommandLine::failure;

        // The program is looked up only now because the names and numbers belong to the loaded
        // module. An unknown one is still refused as a bad argument, not reported as a failed
        // render.
        const auto pick = ProgramChoice (*instance).pick (command.programs.number, command.programs.name);
        if (pick.problem.isNotEmpty())
            return CommandLine::refuse (commandName, pick.problem);

        // Without a pick the program setting stays as it was, which leaves the choice to the
        // preset or to the instance's initial state.
        if (pick.found())
            settings.program = pick.index;

        // The whole render is held in memory and the files are written afterwards, so a failure
        // here leaves existing files untouched.
        const auto result = OfflineRender::render (*instance, settings);
        if (result.status.failed())
            return CommandLine::fail (commandName, result.status.getErrorMessage() + "; nothing was written");

        // One row of the table printed below, and the file to write for it, if there is one.
        struct Output
        {
            juce::String name;
            // Refers to a buffer inside result, so result has to outlive the list of outputs.
            const juce::AudioBuffer<float>& buffer;
            juce::File file;
        };

        std::vector<Output> outputs { { "Output", result.main, command.out } };
        // The buses are numbered from 1 but stored from 0, so Aux 1 is result.aux[0]. They are
        // listed without --stems too, with an empty file, so that the table shows their levels in
        // either case.
        for (int aux = 1; aux <= 6; ++aux)
            outputs.push_back ({ "Aux " + juce::String (aux), result.aux[(size_t) aux - 1],
                                 command.stems ? stemFile (command.out, aux) : juce::File() });

        for (const auto& output : outputs)
        {
            if (output.file == juce::File())
                continue;

            // The first file that cannot be written ends the command. Files written before it stay
            // on disk, and no table is printed.
            if (const auto written = OfflineRender::writeWav (output.buffer, settings.sampleRate, output.file); written.failed())
                return CommandLine::fail (commandName, written.getErrorMessage());
        }

        const auto program = result.programName.isNotEmpty() ? result.programName
                                                             : juce::String ("(the instance's initial state)");
        // The tail is shown as the samples left after the playing ones: 432000 in total with
        // 384000 playing gives a tail of 48000.
        std::cout << "Module:      " << command.module.getFullPathName() << "\n"
                  << "Program:     " << program << "\n"
                  << "Transport:   " << settings.bpm << " BPM, " << settings.bars << " bars of 4/4 from PPQ "
                  << settings.startPpq << ", then " << settings.tailSeconds << " s stopped\n"
                  << "Samples:     " << result.numSamples << " (" << result.playedSamples << " playing + "
                  << result.numSamples - result.playedSamples << " tail) at " << settings.sampleRate
                  << " Hz in blocks of " << settings.blockSize << "\n"
                  << "Notes:       " << settings.notes.size() << "\n\n"
                  << std::left << std::setw (8) << "Bus" << std::right << std::setw (12) << "peak dBFS"
                  << std::setw (12) << "RMS dBFS" << std::setw (12) << "non-finite"
                  << "  file\n";

        // Adds up the bad samples of the main mix and the six aux buses, including buses that were
        // not written to a file, so a fault in one voice's bus shows in the exit code without
        // --stems.
        int nonFinite = 0;
        for (const auto& output : outputs)
        {
            const auto levels = OfflineRender::measure (output.buffer);
            nonFinite += levels.nonFiniteSamples;

            std::cout << std::left << std::setw (8) << output.name << std::right
                      << std::setw (12) << formatDecibels (levels.peakDb)
                      << std::setw (12) << formatDecibels (levels.rmsDb)
                      << std::setw (12) << levels.nonFiniteSamples
                      << "  " << (output.file == juce::File() ? juce::String ("-") : output.file.getFullPathName()) << "\n";
        }

        // Comes after the files and the table, so the output can still be examined. The code
        // returned by fail is dropped in favour of the special one, which lets a script tell this
        // case from a render that did not work.
        if (nonFinite > 0)
        {
            CommandLine::fail (commandName, juce::String (nonFinite) + " non-finite samples in the output");
            return nonFiniteOutput;
        }

        return CommandLine::success;
    }

    /** Runs a tool from this tool's folder (sabro-midi, sabro-oneshot) with the given
        arguments, under this command's name. What it prints goes to the output stream
        when it succeeds and to the error stream when it does not. */
    int runSiblingTool (const juce::String& tool, const juce::String& commandName, const juce::StringArray& toolArgs)
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
        auto executable = folder.getChildFile (tool);
        // Falls back to the name with .exe, as programs are called on Windows. If neither exists,
        // the message below names this second path.
        if (! executable.existsAsFile())
            executable = folder.getChildFile (tool + ".exe");

        // Passed as a list rather than as one string, so a path with spaces stays a single
        // argument. --called-as and the name come before the user's own arguments.
        juce::StringArray commandLine { executable.getFullPathName(), "--called-as", commandName };
        commandLine.addArray (toolArgs);

        juce::ChildProcess process;
        // The process is started only if the file exists; both cases end in the same message.
        if (! executable.existsAsFile() || ! process.start (commandLine))
            return CommandLine::fail (commandName, "cannot run " + executable.getFullPathName());

        // Reads until the tool closes its output, and must come before the wait: a tool that
        // filled the pipe with nobody reading would never finish. By default ChildProcess captures
        // both the output and the error stream, so the two arrive here as one text.
        const auto output = process.readAllProcessOutput();
        // -1 waits without a time limit. The exit code can be relied on only once the process has
        // ended.
        process.waitForProcessToFinish (-1);
        const auto exitCode = (int) process.getExitCode();
        (exitCode == CommandLine::success ? std::cout : std::cerr) << output;
        // The tool's own exit code is passed on, so a script sees the same result as if it had run
        // the tool directly.
        return exitCode;
    }

    /** The arguments after the command, less the given flag. */
    juce::StringArray argumentsAfterCommand (const juce::StringArray& args, const juce::String& flagToDrop = {})
    {
        // Starts at 1 to leave out the command. An empty flagToDrop keeps the rest as it is;
        // otherwise each argument equal to the flag is dropped, wherever it stands.
        juce::StringArray rest;
        for (int i = 1; i < args.size(); ++i)
            if (flagToDrop.isEmpty() || args[i] != flagToDrop)
                rest.add (args[i]);
        return rest;
    }
}

int main (int argc, char* argv[])
{
    // Sets up JUCE's message manager, which hosting a plug-in relies on. It is created first and
    // lives until main returns, so the instances, which are local to the commands, are gone before
    // it shuts down.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray args;
    // Converted as UTF-8, so that paths and program names with accented letters arrive intact.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // With no arguments this is an empty string, since a StringArray returns one for an index out
    // of range. It matches no command, and the empty case is handled further down.
    const auto command = args[0];

    // export-midi's and one-shot's own usage come from the tools that do the work.
    if (command == "export-midi")
        return runSiblingTool ("sabro-midi", toolName + " export-midi", argumentsAfterCommand (args));

    if (command == "render" && args.contains ("--one-shot"))
    {
        // Checked here because argumentsAfterCommand drops each occurrence of the flag, so
        // sabro-oneshot could not notice that it was given twice.
        if (std::count (args.begin(), args.end(), "--one-shot") > 1)
            return CommandLine::refuse (toolName + " render", OptionReader::givenTwice ("--one-shot"));

        return runSiblingTool ("sabro-oneshot", toolName + " render --one-shot", argumentsAfterCommand (args, "--one-shot"));
    }

    // Has to stay below the two hand-overs: "export-midi --help" must reach sabro-midi and not
    // print this tool's usage.
    if (CommandLine::asksForHelp (args) || command == "help")
    {
        printUsage (std::cout);
        return CommandLine::success;
    }

    // Running the tool with nothing to do counts as a mistake: the usage goes to the error stream
    // and the exit code is that of bad arguments, unlike a request for help.
    if (args.isEmpty())
    {
        printUsage (std::cerr);
        return CommandLine::badArguments;
    }

    if (command == "info")
        return info (args);

    if (command == "programs")
        return programs (args);

    if (command == "render")
        return render (args);

    return CommandLine::refuse (toolName, "unknown command \"" + command + "\"; the commands are info, programs, render and export-midi");
}
