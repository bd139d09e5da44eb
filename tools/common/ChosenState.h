#pragma once

#include "CommandLine.h"
#include "ProgramChoice.h"
#include "ProgramOptions.h"
#include "SavedStateFile.h"
#include "plugin/PluginProcessor.h"

namespace ORB
{
    /** For the tools built on the plug-in's own code: puts into a processor the factory
        program or the saved state the options chose (nothing for neither). Returns
        CommandLine::success, or the exit code of what went wrong after saying so
        under the tool's name. */
    inline int loadChosenState (ORBDrumAudioProcessor& processor, const ProgramOptions& programs, const juce::String& toolName)
    {
        const auto pick = ProgramChoice (processor).pick (programs.number, programs.name);
        if (pick.problem.isNotEmpty())
            return CommandLine::refuse (toolName, pick.problem);

        if (pick.found())
            processor.setCurrentProgram (pick.index);

        if (programs.preset != juce::File())
        {
            juce::MemoryBlock state;
            if (const auto read = SavedStateFile::read (programs.preset, state); read.failed())
                return CommandLine::fail (toolName, read.getErrorMessage());

            processor.setStateInformation (state.getData(), (int) state.getSize());
        }

        return CommandLine::success;
    }
}
