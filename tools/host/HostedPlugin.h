#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ORB
{
    /** Loads a built plug-in module the way a host does, through JUCE's VST3 hosting. */
    namespace HostedPlugin
    {
        /** The descriptions of every plug-in class the module offers. */
        juce::OwnedArray<juce::PluginDescription> scan (const juce::File& module);

        /** Instantiates the first plug-in class of the module, or returns null with the reason in error. */
        std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& module, double sampleRate,
                                                         int blockSize, juce::String& error);

        /** The plug-in's own state bytes, out of the XML wrapper a VST3 host keeps
            them in (empty when there is none). */
        juce::MemoryBlock componentState (juce::AudioPluginInstance&);

        /** Hands the plug-in its own state bytes, wrapped as a VST3 host keeps them. */
        void setComponentState (juce::AudioPluginInstance&, const juce::MemoryBlock& componentState);

        /** A human-readable report of identity, buses and parameters, as a host sees them. */
        juce::String describe (const juce::PluginDescription& description, juce::AudioPluginInstance& instance);
    }
}
