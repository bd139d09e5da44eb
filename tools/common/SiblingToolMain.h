#pragma once

#include "CommandLine.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace ORB
{
    /** The main function of a tool that sabro-host also runs for one of its commands
        (sabro-midi for export-midi, sabro-oneshot for render --one-shot): sabro-host puts
        "--called-as NAME" first, so the messages and the usage name the command the user
        typed. Command has a name (the tool's own by default); parse fills it from the
        arguments from a given index on, or returns what is wrong; run does the work. */
    template <typename Command, typename PrintUsage, typename Parse, typename Run>
    int runSiblingToolMain (int argc, char** argv, PrintUsage&& printUsage, Parse&& parse, Run&& run)
    {
        juce::StringArray args;
        for (int i = 0; i < argc; ++i)
            args.add (juce::String::fromUTF8 (argv[i]));

        Command command;
        int first = 1;
        if (args[1] == "--called-as" && args.size() > 2)
        {
            command.name = args[2];
            first = 3;
        }

        if (CommandLine::asksForHelp (args))
        {
            printUsage (command.name, std::cout);
            return CommandLine::success;
        }

        if (const auto problem = parse (args, first, command); problem.isNotEmpty())
            return CommandLine::refuse (command.name, problem);

        const juce::ScopedJuceInitialiser_GUI gui;
        return run (command);
    }
}
