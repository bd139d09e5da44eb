// sabro-host: loads the built VST3 module as a host would and reports on it.
//
//   sabro-host info [path/to/Sabro Kirune.vst3]
//   sabro-host render [--module PATH.vst3] [--program N | --program-name NAME | --preset FILE]
//                     [--bpm 120] [--bars 4] [--start-ppq 0] [--sample-rate 48000] [--block 512]
//                     [--note CH:NOTE:VEL:PPQ[:LENGTH] ...] [--stems] --out FILE.wav
//   sabro-host export-midi [--program N | --program-name NAME | --preset FILE] --pattern A..P
//                          [--notes voices|gm] --out FILE.mid
//
// export-midi writes a pattern as a Standard MIDI File; it needs the plug-in's own
// code rather than a host, so it runs sabro-midi, which is built beside this tool.

#include "HostedPlugin.h"
#include "OfflineRender.h"

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <optional>

namespace
{
    enum ExitCode
    {
        success = 0,
        failure = 1,
        badArguments = 2,
        nonFiniteOutput = 3
    };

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
        if (const auto installed = bin.getSiblingFile ("lib").getChildFile ("vst3").getChildFile ("Sabro Kirune.vst3"); installed.exists())
            return installed;

        if (const juce::File built (SABRO_DEFAULT_VST3); built.exists())
            return built;

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3").getChildFile ("Sabro Kirune.vst3");
    }

    int info (const juce::File& module)
    {
        juce::String error;
        auto instance = HostedPlugin::load (module, 48000.0, 512, error);
        if (instance == nullptr)
        {
            std::cerr << "Could not load " << module.getFullPathName() << ": " << error << "\n";
            return failure;
        }

        const auto types = HostedPlugin::scan (module);
        std::cout << "Module:      " << module.getFullPathName() << "\n"
                  << HostedPlugin::describe (*types.getFirst(), *instance);
        return success;
    }

    //==============================================================================
    struct RenderCommand
    {
        juce::File module = defaultModule();
        juce::File out;
        std::optional<juce::String> programName;
        bool stems = false;
        OfflineRender::Settings settings;
    };

    std::optional<double> numberArgument (const juce::String& text)
    {
        const auto trimmed = text.trim().toStdString();
        if (trimmed.empty())
            return std::nullopt;

        // Stricter than juce::String::getDoubleValue, which reads "12O" as 12.
        char* end = nullptr;
        const auto value = std::strtod (trimmed.c_str(), &end);
        if (end != trimmed.c_str() + trimmed.size() || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }

    std::optional<int> integerArgument (const juce::String& text)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty() || trimmed.length() > 9 || ! trimmed.containsOnly ("0123456789"))
            return std::nullopt;

        return trimmed.getIntValue();
    }

    /** Fills the command from the arguments after "render", or returns the reason it cannot. */
    juce::String parseRender (const juce::StringArray& args, RenderCommand& command)
    {
        int selections = 0;

        for (int i = 1; i < args.size(); ++i)
        {
            const auto option = args[i];

            if (option == "--stems")
            {
                command.stems = true;
                continue;
            }

            if (i + 1 >= args.size())
                return option.startsWith ("--") ? option + " needs a value" : "unexpected argument " + option;

            const auto value = args[++i];

            const auto positive = [&value] (double& target)
            {
                const auto number = numberArgument (value);
                if (! number || *number <= 0.0)
                    return false;

                target = *number;
                return true;
            };

            if (option == "--module")
            {
                command.module = resolve (value);
            }
            else if (option == "--out")
            {
                command.out = resolve (value);
            }
            else if (option == "--program")
            {
                const auto program = integerArgument (value);
                if (! program)
                    return "--program needs a program number, not \"" + value + "\"";

                command.settings.program = *program;
                ++selections;
            }
            else if (option == "--program-name")
            {
                command.programName = value;
                ++selections;
            }
            else if (option == "--preset")
            {
                command.settings.preset = resolve (value);
                ++selections;
            }
            else if (option == "--bpm")
            {
                if (! positive (command.settings.bpm))
                    return "--bpm needs a positive tempo, not \"" + value + "\"";
            }
            else if (option == "--bars")
            {
                if (! positive (command.settings.bars))
                    return "--bars needs a positive number of bars, not \"" + value + "\"";
            }
            else if (option == "--sample-rate")
            {
                if (! positive (command.settings.sampleRate))
                    return "--sample-rate needs a positive rate, not \"" + value + "\"";
            }
            else if (option == "--start-ppq")
            {
                const auto number = numberArgument (value);
                if (! number)
                    return "--start-ppq needs a position in quarter notes, not \"" + value + "\"";

                command.settings.startPpq = *number;
            }
            else if (option == "--block")
            {
                const auto size = integerArgument (value);
                if (! size || *size < 1 || *size > 65536)
                    return "--block needs a block size of 1..65536 samples, not \"" + value + "\"";

                command.settings.blockSize = *size;
            }
            else if (option == "--note")
            {
                const auto note = OfflineRender::parseNote (value);
                if (! note)
                    return "--note needs CH:NOTE:VEL:PPQ[:LENGTH] (channel 1..16, note 0..127, velocity 1..127), not \""
                           + value + "\"";

                command.settings.notes.push_back (*note);
            }
            else
            {
                return "unknown option " + option;
            }
        }

        if (selections > 1)
            return "--program, --program-name and --preset exclude each other";

        if (command.out == juce::File())
            return "--out FILE.wav is required";

        return {};
    }

    juce::File stemFile (const juce::File& out, int aux)
    {
        return out.getSiblingFile (out.getFileNameWithoutExtension() + "-aux" + juce::String (aux) + ".wav");
    }

    juce::String formatDecibels (double db)
    {
        return std::isinf (db) ? juce::String ("-inf") : juce::String (db, 2);
    }

    int render (const juce::StringArray& args)
    {
        RenderCommand command;
        if (const auto problem = parseRender (args, command); problem.isNotEmpty())
        {
            std::cerr << "sabro-host render: " << problem << "\n";
            return badArguments;
        }

        auto& settings = command.settings;

        juce::String error;
        auto instance = HostedPlugin::load (command.module, settings.sampleRate, settings.blockSize, error);
        if (instance == nullptr)
        {
            std::cerr << "Could not load " << command.module.getFullPathName() << ": " << error << "\n";
            return failure;
        }

        if (command.programName)
        {
            settings.program = OfflineRender::findProgram (*instance, *command.programName);
            if (settings.program < 0)
            {
                std::cerr << "The module has no program named \"" << *command.programName << "\"\n";
                return failure;
            }
        }

        const auto result = OfflineRender::render (*instance, settings);
        if (result.status.failed())
        {
            std::cerr << "Rendering failed: " << result.status.getErrorMessage() << "\n";
            return failure;
        }

        struct Output
        {
            juce::String name;
            const juce::AudioBuffer<float>& buffer;
            juce::File file;
        };

        std::vector<Output> outputs { { "Output", result.main, command.out } };
        for (int aux = 1; aux <= 6; ++aux)
            outputs.push_back ({ "Aux " + juce::String (aux), result.aux[(size_t) aux - 1],
                                 command.stems ? stemFile (command.out, aux) : juce::File() });

        for (const auto& output : outputs)
        {
            if (output.file == juce::File())
                continue;

            if (const auto written = OfflineRender::writeWav (output.buffer, settings.sampleRate, output.file); written.failed())
            {
                std::cerr << written.getErrorMessage() << "\n";
                return failure;
            }
        }

        const auto program = result.programName.isNotEmpty() ? result.programName
                                                             : juce::String ("(the instance's initial state)");
        std::cout << "Module:      " << command.module.getFullPathName() << "\n"
                  << "Program:     " << program << "\n"
                  << "Transport:   " << settings.bpm << " BPM, " << settings.bars << " bars of 4/4 from PPQ "
                  << settings.startPpq << ", then " << settings.tailSeconds << " s stopped\n"
                  << "Samples:     " << result.numSamples << " (" << result.playedSamples << " playing + "
                  << result.numSamples - result.playedSamples << " tail) at " << settings.sampleRate
                  << " Hz in blocks of " << settings.blockSize << "\n"
                  << "Notes:       " << settings.notes.size() << "\n\n"
                  << std::left << std::setw (8) << "Bus" << std::right << std::setw (12) << "peak dBFS"
                  << std::setw (12) << "RMS dBFS" << std::setw (12) << "non-finite" << "  file\n";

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

        if (nonFinite > 0)
        {
            std::cerr << nonFinite << " non-finite samples in the output\n";
            return nonFiniteOutput;
        }

        return success;
    }

    /** Runs sabro-midi from this tool's folder with the arguments after "export-midi". */
    int exportMidi (const juce::StringArray& args)
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
        auto exporter = folder.getChildFile ("sabro-midi");
        if (! exporter.existsAsFile())
            exporter = folder.getChildFile ("sabro-midi.exe");

        juce::StringArray commandLine { exporter.getFullPathName() };
        for (int i = 1; i < args.size(); ++i)
            commandLine.add (args[i]);

        juce::ChildProcess process;
        if (! exporter.existsAsFile() || ! process.start (commandLine))
        {
            std::cerr << "Could not run " << exporter.getFullPathName() << "\n";
            return failure;
        }

        std::cout << process.readAllProcessOutput();
        process.waitForProcessToFinish (-1);
        return (int) process.getExitCode();
    }

    void printUsage()
    {
        std::cerr << "usage: sabro-host info [module.vst3]\n"
                     "       sabro-host render [--module PATH.vst3] [--program N | --program-name NAME | --preset FILE]\n"
                     "                         [--bpm 120] [--bars 4] [--start-ppq 0] [--sample-rate 48000] [--block 512]\n"
                     "                         [--note CH:NOTE:VEL:PPQ[:LENGTH] ...] [--stems] --out FILE.wav\n"
                     "       sabro-host export-midi [--program N | --program-name NAME | --preset FILE] --pattern A..P\n"
                     "                              [--notes voices|gm] --out FILE.mid\n";
    }
}

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.isEmpty())
    {
        printUsage();
        return badArguments;
    }

    const auto command = args[0];

    if (command == "info")
        return info (args.size() > 1 ? resolve (args[1]) : defaultModule());

    if (command == "render")
        return render (args);

    if (command == "export-midi")
        return exportMidi (args);

    printUsage();
    return badArguments;
}
