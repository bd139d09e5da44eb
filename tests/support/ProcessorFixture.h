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

        /** Runs one block with no play head and one controller message at `sample`, and
            nothing of the message thread after it: what a learnt controller moved is
            set, and nobody has heard of it yet. */
        inline void runControllerBlock (ORBDrumAudioProcessor& processor, int channel, int number, int value, int sample = 0)
        {
            juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 64);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), sample);
            processor.processBlock (buffer, midi);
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

        /** The state of a factory program, played with a pattern of its own selected
            (its live values mirror that pattern, as a saved project's would). */
        inline juce::MemoryBlock programState (int program, int pattern)
        {
            ORBDrumAudioProcessor p;
            p.setCurrentProgram (program);
            setPlain (p, "PATTERN", (float) pattern);
            runBlock (p);
            return saveState (p);
        }

        /** Integer value of a bank object. */
        inline int integer (const juce::RangedAudioParameter& holder)
        {
            return juce::roundToInt (holder.convertFrom0to1 (holder.getValue()));
        }
    }
}
