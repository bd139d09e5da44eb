/*
 * Opens a plug-in module through JUCE's VST3 format, reports what it offers, and moves the
 * plug-in's own state bytes in and out of the wrapper the hosting code uses. Loading scans the
 * module first and instantiates the first class found, so a caller needs no description of its
 * own. componentState and setComponentState mirror each other: both go through JUCE's binary XML
 * with the bytes as Base64 text under IComponent, so the two must change together.
 */
#include "HostedPlugin.h"

namespace ORB
{
    namespace HostedPlugin
    {
        /*  On Windows the framework's VST3 hosting opens the binary itself, which its
            folder search finds inside the bundle; given the bundle, look there too.
            Elsewhere it takes the bundle. */
        static juce::File loadableModule (const juce::File& module)
        {
#if JUCE_WINDOWS
            // A bundle folder Kit.vst3 gives Kit.vst3/Contents/x86_64-win/Kit.vst3; a plain file
            // is passed on as it is.
            if (module.isDirectory())
                return module.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (module.getFileName());
#endif
            return module;
        }

        juce::OwnedArray<juce::PluginDescription> scan (const juce::File& module)
        {
            juce::OwnedArray<juce::PluginDescription> types;
            juce::VST3PluginFormat format;
            format.findAllTypesForFile (types, loadableModule (module).getFullPathName());
            return types;
        }

        std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& module, double sampleRate,
                                                         int blockSize, juce::String& error)
        {
            // The array owns the descriptions, so it has to live until the instance has been
            // created from the first one.
            const auto types = scan (module);
            if (types.isEmpty())
            {
                error = "no plug-in found in " + module.getFullPathName();
                return nullptr;
            }

            juce::VST3PluginFormat format;
            return format.createInstanceFromDescription (*types.getFirst(), sampleRate, blockSize, error);
        }

        static juce::String describeBuses (juce::AudioPluginInstance& instance, bool isInput)
        {
            juce::StringArray buses;
            for (int i = 0; i < instance.getBusCount (isInput); ++i)
                if (auto* bus = instance.getBus (isInput, i))
                    buses.add ("\"" + bus->getName() + "\" " + bus->getCurrentLayout().getDescription());

            return buses.isEmpty() ? juce::String ("none") : buses.joinIntoString (", ");
        }

        juce::String describe (const juce::PluginDescription& description, juce::AudioPluginInstance& instance)
        {
            juce::String report;
            report << "Name:        " << description.name << "\n"
                   << "Vendor:      " << description.manufacturerName << "\n"
                   << "Version:     " << description.version << "\n"
                   << "Format:      " << description.pluginFormatName << "\n"
                   << "Category:    " << description.category << (description.isInstrument ? " (instrument)" : "") << "\n"
                   << "Inputs:      " << describeBuses (instance, true) << "\n"
                   << "Outputs:     " << describeBuses (instance, false) << "\n"
                   << "MIDI in/out: " << (instance.acceptsMidi() ? "yes" : "no") << " / " << (instance.producesMidi() ? "yes" : "no") << "\n"
                   << "Tail:        " << instance.getTailLengthSeconds() << " s\n"
                   << "Programs:    " << instance.getNumPrograms() << "\n"
                   << "Parameters:  " << instance.getParameters().size() << "\n";
            return report;
        }

        juce::MemoryBlock componentState (juce::AudioPluginInstance& instance)
        {
            juce::MemoryBlock wrapped;
            instance.getStateInformation (wrapped);
            // getXmlFromBinary gives null for bytes that are not XML in JUCE's binary form, and
            // the wrapper may lack the IComponent element; both give an empty block, which a
            // caller cannot tell from an empty state.
            const auto xml = juce::AudioProcessor::getXmlFromBinary (wrapped.getData(), (int) wrapped.getSize());
            if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
                return {};

            juce::MemoryBlock component;
            // MemoryBlock's Base64 is JUCE's own variant with the size in front, not the standard
            // one, so the text has to come from toBase64Encoding.
            component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
            return component;
        }

        void setComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& componentState)
        {
            // Only the component's part is written; the wrapper carries no separate controller
            // state.
            juce::XmlElement xml ("VST3PluginState");
            xml.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());

            juce::MemoryBlock wrapped;
            juce::AudioProcessor::copyXmlToBinary (xml, wrapped);
            instance.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
        }
    }
}
