// sabro-host: loads the built VST3 module as a host would and reports on it.
//
//   sabro-host info [path/to/Sabro Kirune.vst3]

#include "HostedPlugin.h"

#include <iostream>

namespace
{
    int info (const juce::File& module)
    {
        juce::String error;
        auto instance = HostedPlugin::load (module, 48000.0, 512, error);
        if (instance == nullptr)
        {
            std::cerr << "Could not load " << module.getFullPathName() << ": " << error << "\n";
            return 1;
        }

        const auto types = HostedPlugin::scan (module);
        std::cout << "Module:      " << module.getFullPathName() << "\n"
                  << HostedPlugin::describe (*types.getFirst(), *instance);
        return 0;
    }

    void printUsage()
    {
        std::cerr << "usage: sabro-host info [module.vst3]\n";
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
        return 2;
    }

    const auto command = args[0];
    const juce::File module (args.size() > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (args[1])
                                             : juce::File (SABRO_DEFAULT_VST3));

    if (command == "info")
        return info (module);

    printUsage();
    return 2;
}
