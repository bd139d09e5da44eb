// sabro-oneshot: writes one hit of a voice of a factory program or a saved state (a
// user preset file) as a 24-bit WAV file, exactly as dragging the voice's number out
// of the window does. `sabro-host render --one-shot` runs it.
//
//   sabro-oneshot [--program N | --program-name NAME | --preset FILE] --voice 1..6
//                 [--sample-rate 48000] [--set ID=VALUE ...] [--waveform FILE.png] --out FILE.wav
//
// Without a program or preset: the kit a new instance starts with. The hit is the
// voice as its knobs program it, from its trigger until it has rung out. --set
// turns a host parameter to a plain value first (a voice's filter, say).
// --waveform also draws the hit's two channels as a picture.
//
// `sabro-host render` puts "--called-as NAME" first, so the messages and the usage
// name the command the user typed.

#include "ChosenState.h"
#include "SiblingToolMain.h"
#include "OptionReader.h"
#include "ParameterSettings.h"
#include "base/WavFile.h"
#include "look/Palette.h"
#include "plugin/OneShot.h"

#include <iostream>

using namespace ORB;

namespace
{
    struct Command
    {
        juce::String name = "sabro-oneshot";
        ProgramOptions programs;
        ParameterSettings parameters;
        int voice = -1;
        double sampleRate = 48000.0;
        juce::File out, waveform;
    };

    void printUsage (const juce::String& name, std::ostream& stream)
    {
        const auto indent = juce::String::repeatedString (" ", name.length());
        stream << "usage: " << name << " [--program N | --program-name NAME | --preset FILE] --voice 1..6\n"
               << "       " << indent << " [--sample-rate 48000] [--set ID=VALUE ...] [--waveform FILE.png] --out FILE.wav\n"
               << "\n"
               << "  --program N          a factory program by number, from 0 (" << ProgramChoice::whereListed << ")\n"
               << "  --program-name NAME  a factory program by name, or the start of one name\n"
               << "  --preset FILE        a saved state, such as a user preset file\n"
               << "  --voice 1..6         the voice whose hit to write\n"
               << "  --sample-rate HZ     the file's sample rate in whole hertz, " << CommandLine::minimumSampleRate << ".."
               << CommandLine::maximumSampleRate << " (48000)\n"
               << "  --set ID=VALUE       sets a host parameter to a plain value first, e.g. \"VOICE1 DRIVE=0.5\"\n"
               << "  --waveform FILE.png  also draws the hit's left and right channels as a picture\n"
               << "  --out FILE.wav       the 24-bit WAV file to write: one hit, until it has rung out\n"
               << "\n"
               << "  --set repeats; every other option is given at most once; --out and --waveform replace a file, never a folder,\n"
               << "  the --preset file or each other.\n";
    }

    /** Fills the command from the arguments, or returns the reason it cannot. */
    juce::String parse (const juce::StringArray& args, int first, Command& command)
    {
        const OptionReader reader (args, first, { "--program", "--program-name", "--preset", "--voice", "--sample-rate", "--waveform", "--out", ParameterSettings::option },
                                   {}, { ParameterSettings::option });

        const auto problem = reader.forEach ([&command] (const OptionReader::Option& option) -> juce::String {
            const auto& value = option.value;

            if (command.programs.take (option) || command.parameters.take (option))
                return {};

            if (option.name == "--voice")
            {
                const auto voice = CommandLine::integer (value, 1, Sequencer::numTracks);
                if (! voice)
                    return "--voice needs a voice 1..6, not \"" + value + "\"";

                command.voice = *voice - 1;
            }
            else if (option.name == "--sample-rate")
            {
                return CommandLine::readSampleRate (value, command.sampleRate);
            }
            else if (option.name == "--out")
            {
                command.out = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            }
            else if (option.name == "--waveform")
            {
                command.waveform = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            }

            return {};
        });

        if (problem.isNotEmpty())
            return problem;

        if (const auto conflict = command.programs.problem(); conflict.isNotEmpty())
            return conflict;

        if (const auto setting = command.parameters.problem(); setting.isNotEmpty())
            return setting;

        if (command.voice < 0)
            return "--voice 1..6 is required";

        if (command.out == juce::File())
            return "--out FILE.wav is required";

        if (const auto out = CommandLine::folderProblem ("--out", command.out); out.isNotEmpty())
            return out;

        if (const auto same = CommandLine::sameFileProblem ("--out", command.out, "--preset", command.programs.preset); same.isNotEmpty())
            return same;

        if (const auto same = CommandLine::sameFileProblem ("--waveform", command.waveform, "--out", command.out); same.isNotEmpty())
            return same;

        return CommandLine::folderProblem ("--waveform", command.waveform);
    }

    /** The two channels one above the other, each column the range its samples cover. */
    juce::Image drawWaveform (const juce::AudioBuffer<float>& hit)
    {
        constexpr int width = 960, laneHeight = 120;
        juce::Image image (juce::Image::RGB, width, 2 * laneHeight, true);
        juce::Graphics g (image);
        g.fillAll (Palette::lavender);

        const auto samplesPerColumn = juce::jmax (1, (hit.getNumSamples() + width - 1) / width);
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto centre = (float) (channel * laneHeight + laneHeight / 2);
            g.setColour (Palette::dusk);
            g.drawHorizontalLine ((int) centre, 0.0f, (float) width);
            g.setColour (Palette::nearBlack);

            for (int x = 0; x * samplesPerColumn < hit.getNumSamples(); ++x)
            {
                const auto range = juce::FloatVectorOperations::findMinAndMax (hit.getReadPointer (channel, x * samplesPerColumn),
                                                                               juce::jmin (samplesPerColumn, hit.getNumSamples() - x * samplesPerColumn));
                const auto scale = (float) laneHeight * 0.48f;
                g.drawVerticalLine (x, centre - range.getEnd() * scale, centre - range.getStart() * scale + 1.0f);
            }
        }

        return image;
    }

    int run (const Command& command)
    {
        ORBDrumAudioProcessor processor;
        if (const auto loaded = loadChosenState (processor, command.programs, command.name); loaded != CommandLine::success)
            return loaded;

        if (const auto problem = command.parameters.apply (processor); problem.isNotEmpty())
            return CommandLine::refuse (command.name, problem);

        const auto hit = OneShot::render (processor, command.voice, command.sampleRate);
        if (const auto written = WavFile::write (hit, command.sampleRate, command.out); written.failed())
            return CommandLine::fail (command.name, written.getErrorMessage());

        if (command.waveform != juce::File())
        {
            command.waveform.deleteFile();
            juce::FileOutputStream stream (command.waveform);
            if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (drawWaveform (hit), stream))
                return CommandLine::fail (command.name, "cannot write " + command.waveform.getFullPathName());
        }

        std::cout << command.out.getFullPathName() << " (voice " << command.voice + 1 << ", " << hit.getNumSamples()
                  << " samples at " << command.sampleRate << " Hz, 24-bit)\n";
        return CommandLine::success;
    }
}

int main (int argc, char** argv)
{
    return runSiblingToolMain<Command> (argc, argv, printUsage, parse, run);
}
