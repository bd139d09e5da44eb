#pragma once

#include "plugin/PluginProcessor.h"

namespace ORB
{
    /** Small helpers for driving a processor the way a host does. */
    namespace TestHost
    {
        /** Runs one block of silence with no play head, so pending pattern hand-overs
            happen, then delivers the notifications the message thread's timer would send. */
        inline void runBlock (ORBDrumAudioProcessor& processor, int numSamples = 64)
        {
            juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), numSamples);
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
            processor.getPatternModel().deliverPendingParameterChanges();
        }

        inline juce::MemoryBlock saveState (ORBDrumAudioProcessor& processor)
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            return block;
        }

        inline void restoreState (ORBDrumAudioProcessor& processor, const juce::MemoryBlock& block)
        {
            processor.setStateInformation (block.getData(), (int) block.getSize());
        }

        inline float plain (ORBDrumAudioProcessor& processor, const juce::String& identifier)
        {
            return processor.getValueTreeState().getRawParameterValue (identifier)->load();
        }

        inline void setPlain (ORBDrumAudioProcessor& processor, const juce::String& identifier, float value)
        {
            auto* parameter = processor.getValueTreeState().getParameter (identifier);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        /** Integer value of a bank object. */
        inline int integer (const juce::RangedAudioParameter& holder)
        {
            return juce::roundToInt (holder.convertFrom0to1 (holder.getValue()));
        }
    }
}
