// sabro-screenshot: draws the plug-in window off-screen and writes it as a PNG.
//
//   sabro-screenshot [--program N | --program-name NAME] [--size WIDTHxHEIGHT] --out FILE.png
//
// Without a program the window shows the kit a new instance starts with. The size
// is taken as given (a host may impose any shape); the default is the window's
// opening size. Needs a display: run it under xvfb-run -a on a headless machine.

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
        int width = ORBDrumAudioProcessorEditor::initialWidth;
        int height = ORBDrumAudioProcessorEditor::initialHeight;
        juce::File out;
    };

    void usage()
    {
        std::cerr << "usage: sabro-screenshot [--program N | --program-name NAME] [--size WIDTHxHEIGHT] --out FILE.png\n";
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
            else if (arg == "--out" && hasValue)
                command.out = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
            else
                return std::nullopt;
        }

        if (command.out == juce::File() || command.width <= 0 || command.height <= 0)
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

    int run (const Command& command)
    {
        ORBDrumAudioProcessor processor;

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
        // first block would.
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 512);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        processor.deliverPendingParameterChanges();

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        if (editor == nullptr)
            return failure;

        editor->setSize (command.width, command.height);
        dispatchQueuedMessages();

        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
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
