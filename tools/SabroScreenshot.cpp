// sabro-screenshot: draws the plug-in window off-screen and writes it as a PNG.
//
//   sabro-screenshot [--program N | --program-name NAME] [--size WIDTHxHEIGHT]
//                    [--browser factory|user] [--lane LANE] [--toggle-step TRACK:STEP]
//                    [--crop X,Y,WIDTH,HEIGHT] [--standalone [--play-beats N]] --out FILE.png
//
// Without a program the window shows the kit a new instance starts with. The size
// is taken as given (a host may impose any shape); the default is the window's
// opening size. --standalone draws the window as the Standalone app shows it, with
// its transport strip; --play-beats plays that many beats on the app's own
// transport first, so the strip and the step grid show a song in progress. --browser shows the preset browser open on the given tab; the user
// tab lists the slots of a fresh temporary folder, never the user's own presets.
// --lane shows the step grid in a lane of the lane box, by its text ("Gates",
// "Delay", "Random Skip", "Level", "Release 2" ...); the default is "Gates".
// --toggle-step switches a step (both 1-based) as a click would, so the undo arrow
// is lit; --crop keeps only that rectangle of the window (in pixels).
// Needs a display: run it under xvfb-run -a on a headless machine.

#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <optional>

namespace juce
{
    // The framework's own message dispatch, for handing out what is queued without
    // a running application loop.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    enum ExitCode { success = 0, failure = 1, badArguments = 2 };

    struct Command
    {
        std::optional<int> program;
        std::optional<juce::String> programName;
        int width = 0, height = 0;   // 0: the window's opening size
        bool standalone = false;
        int playBeats = 0;
        juce::String browser;  // empty, "factory" or "user"
        juce::String lane;     // empty or a lane box item's text
        std::optional<std::pair<int, int>> toggledStep;   // 0-based track and step
        juce::Rectangle<int> crop;
        juce::File out;
    };

    void usage()
    {
        std::cerr << "usage: sabro-screenshot [--program N | --program-name NAME] [--size WIDTHxHEIGHT]\n"
                     "                        [--browser factory|user] [--lane LANE] [--toggle-step TRACK:STEP]\n"
                     "                        [--crop X,Y,WIDTH,HEIGHT] [--standalone [--play-beats N]] --out FILE.png\n";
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
            else if (arg == "--size" && hasValue)
            {
                const auto size = args[++i];
                command.width = size.upToFirstOccurrenceOf ("x", false, true).getIntValue();
                command.height = size.fromFirstOccurrenceOf ("x", false, true).getIntValue();
            }
            else if (arg == "--browser" && hasValue && (args[i + 1] == "factory" || args[i + 1] == "user"))
                command.browser = args[++i];
            else if (arg == "--lane" && hasValue)
                command.lane = args[++i];
            else if (arg == "--toggle-step" && hasValue && args[i + 1].containsOnly ("0123456789:"))
            {
                const auto step = args[++i];
                const auto track = step.upToFirstOccurrenceOf (":", false, false).getIntValue();
                const auto index = step.fromFirstOccurrenceOf (":", false, false).getIntValue();
                if (! juce::isPositiveAndNotGreaterThan (track, Sequencer::numTracks) || ! juce::isPositiveAndNotGreaterThan (index, Sequencer::numSteps))
                    return std::nullopt;
                command.toggledStep = std::pair { track - 1, index - 1 };
            }
            else if (arg == "--crop" && hasValue)
            {
                const auto numbers = juce::StringArray::fromTokens (args[++i], ",", {});
                if (numbers.size() != 4)
                    return std::nullopt;
                command.crop = { numbers[0].getIntValue(), numbers[1].getIntValue(), numbers[2].getIntValue(), numbers[3].getIntValue() };
            }
            else if (arg == "--standalone")
                command.standalone = true;
            else if (arg == "--play-beats" && hasValue && args[i + 1].containsOnly ("0123456789"))
                command.playBeats = args[++i].getIntValue();
            else if (arg == "--out" && hasValue)
                command.out = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
            else
                return std::nullopt;
        }

        if (command.out == juce::File() || command.width < 0 || command.height < 0 || (command.width == 0) != (command.height == 0)
            || (command.playBeats > 0 && ! command.standalone))
            return std::nullopt;

        return command;
    }

    std::optional<int> findProgram (ORBDrumAudioProcessor& processor, const juce::String& name)
    {
        for (int i = 0; i < processor.getNumPrograms(); ++i)
            if (processor.getProgramName (i).equalsIgnoreCase (name))
                return i;

        return std::nullopt;
    }

    void dispatchQueuedMessages()
    {
        // Bounded: a repainting timer could keep the queue from ever running dry.
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    /** A preset folder of the tool's own, deleted with everything in it at the end. */
    class TemporaryPresetFolder
    {
    public:
        TemporaryPresetFolder()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("sabro-screenshot-presets", {}, false))
        {
        }

        ~TemporaryPresetFolder()
        {
            folder.deleteRecursively (false);
        }

        const juce::File folder;

        JUCE_DECLARE_NON_COPYABLE (TemporaryPresetFolder)
    };

    std::unique_ptr<ORBDrumAudioProcessor> makeProcessor (bool standalone)
    {
        if (standalone)
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);

        auto processor = std::make_unique<ORBDrumAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return processor;
    }

    int run (const Command& command)
    {
        const auto made = makeProcessor (command.standalone);
        auto& processor = *made;
        const TemporaryPresetFolder presets;

        auto program = command.program;
        if (command.programName.has_value())
            program = findProgram (processor, *command.programName);

        if ((command.programName.has_value() && ! program.has_value())
            || (program.has_value() && ! juce::isPositiveAndBelow (*program, processor.getNumPrograms())))
        {
            std::cerr << "No such program.\n";
            return badArguments;
        }

        if (program.has_value())
            processor.setCurrentProgram (*program);

        // One block loads the selected pattern into the track settings, as a host's
        // first block would; the app's own transport may play on for a while.
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;
        processor.prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;

        if (command.playBeats > 0)
            processor.getStandaloneTransport().play();

        const auto secondsToPlay = command.playBeats * 60.0 / processor.getStandaloneTransport().getTempo();
        const auto blocks = 1 + (int) (secondsToPlay * sampleRate / blockSize);
        for (int b = 0; b < blocks; ++b)
            processor.processBlock (buffer, midi);

        processor.deliverPendingParameterChanges();

        auto editor = std::make_unique<ORBDrumAudioProcessorEditor> (processor, presets.folder);
        if (command.width > 0)
            editor->setSize (command.width, command.height);
        if (command.standalone)
            editor->timerCallback();   // the strip shows where the transport is

        if (command.browser.isNotEmpty())
        {
            auto& browser = editor->getPresetManager();
            browser.show();

            if (command.browser == "user")
                browser.getUserButton().triggerClick();
        }

        dispatchQueuedMessages();

        if (command.lane.isNotEmpty())
        {
            auto& lanes = editor->getLaneSelector();
            int laneId = 0;

            for (int i = 0; i < lanes.getNumItems(); ++i)
                if (lanes.getItemText (i).equalsIgnoreCase (command.lane))
                    laneId = lanes.getItemId (i);

            if (laneId == 0)
            {
                std::cerr << "No such lane.\n";
                return badArguments;
            }

            lanes.setSelectedId (laneId, juce::sendNotificationSync);
        }

        if (command.toggledStep.has_value())
        {
            processor.getEdits().toggleStep (command.toggledStep->first, command.toggledStep->second);
            dispatchQueuedMessages();
        }

        const auto area = command.crop.isEmpty() ? editor->getLocalBounds() : command.crop.getIntersection (editor->getLocalBounds());
        const auto image = editor->createComponentSnapshot (area, true, 1.0f);
        editor.reset();

        command.out.deleteFile();
        juce::FileOutputStream stream (command.out);
        juce::PNGImageFormat png;

        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        {
            std::cerr << "Could not write " << command.out.getFullPathName() << "\n";
            return failure;
        }

        std::cout << command.out.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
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
