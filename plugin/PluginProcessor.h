#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "base/WindowFeed.h"
#include "patterns/Clipboards.h"
#include "patterns/EditOperations.h"
#include "patterns/PatternModel.h"
#include "patterns/ProgramList.h"
#include "patterns/SequencerSettings.h"
#include "patterns/StateStore.h"
#include "plugin/DrumEngine.h"
#include "plugin/PeriodMidi.h"
#include "plugin/StandaloneTransport.h"
#include "plugin/TransportReader.h"
#include "voice/MtsClient.h"

#include <array>
#include <atomic>
#include <memory>

namespace ORB
{
    /** The Sabro Kirune processor: six FM drum voices, each driven by one track of
        the built-in step sequencer, with a main stereo mix and one stereo bus per voice.

        It holds its collaborators and hands the work to them:
        - parameters: the host parameters (ParameterLayout): the first 97, then the voices' filters and drives;
        - model: the pattern bank and the rule that mirrors the selected pattern in the
          live "ACTIVE TRACK" parameters (PatternModel);
        - settings: the sequencer's own settings, saved with the state (SequencerSettings);
        - state: saving and restoring the whole state (StateStore);
        - programs: the factory presets offered to the host (ProgramList);
        - clipboards and edits: the window's edits, each one undoable (EditOperations);
        - engine: the audio path, voices, TrackSequencers and mix (DrumEngine); the
          processor reads the host's transport and hands each block to it;
        - standaloneTransport: the Standalone app's own play, stop and tempo, or a MIDI
          clock, used there while no host gives a song position;
        - feed: what the window follows (WindowFeed).
    */
    class ORBDrumAudioProcessor : public juce::AudioProcessor
    {
    public:
        static constexpr int numOutputBuses = 1 + Sequencer::numTracks;

        /** Uses the microtuning library of the standard installation, if any. */
        ORBDrumAudioProcessor();

        /** Uses the given microtuning library; lets tests stand in for the real one. */
        explicit ORBDrumAudioProcessor (std::shared_ptr<const MtsLibrary> tuningLibrary);

        ~ORBDrumAudioProcessor() override;

        //==============================================================================
        const juce::String getName() const override;

        void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
        void releaseResources() override;
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
        using AudioProcessor::processBlock;

        double getTailLengthSeconds() const override;
        bool acceptsMidi() const override;
        bool producesMidi() const override;
        bool isMidiEffect() const override;

        juce::AudioProcessorEditor* createEditor() override;
        bool hasEditor() const override;

        int getNumPrograms() override;
        int getCurrentProgram() override;
        void setCurrentProgram (int index) override;
        const juce::String getProgramName (int index) override;
        void changeProgramName (int index, const juce::String& newName) override;

        /** The host's state calls. A restore by the host replaces what the edit history
            refers to, so it also empties that history; it also ends a fill the fill
            note holds (see FillSwitch), as does a program change. */
        void getStateInformation (juce::MemoryBlock& destData) override;
        void setStateInformation (const void* data, int sizeInBytes) override;

        bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

        /** The stereo output buses every host sees: "Output" and "Aux 1".."Aux 6". */
        static BusesProperties createBusesProperties();

        //==============================================================================
        juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return parameters; }
        PatternModel& getPatternModel() noexcept { return model; }
        EditOperations& getEdits() noexcept { return edits; }
        const SequencerSettings& getSettings() const noexcept { return settings; }
        DrumEngine& getEngine() noexcept { return engine; }
        WindowFeed& getWindowFeed() noexcept { return feed; }

        /** The Standalone app's own transport; it drives the sequencer only in the
            Standalone app (see usesOwnTransport). */
        StandaloneTransport& getStandaloneTransport() noexcept { return standaloneTransport; }
        bool usesOwnTransport() const noexcept { return wrapperType == wrapperType_Standalone; }

    private:
        void bindParameters();
        void processorLayoutsChanged() override;
        void mapOutputChannels() noexcept;
        /** The block's outputs in the buffer; channelMask gets bit c set for each
            buffer channel c among them. */
        DrumEngine::Outputs findOutputs (juce::AudioBuffer<float>&, juce::uint32& channelMask) const noexcept;

        juce::AudioProcessorValueTreeState parameters;
        std::unique_ptr<MtsClient> mtsClient;
        WindowFeed feed;
        PatternModel model;
        SequencerSettings settings;
        StateStore state;
        ProgramList programs;
        Clipboards clipboards;
        EditOperations edits;
        DrumEngine engine;

        TransportReader transport;
        StandaloneTransport standaloneTransport;

        // A block's share of the MIDI an audio device delivered with its period (see PeriodMidi).
        juce::MidiBuffer periodBlockMidi;

        // The buffer channel of each output (main left and right, then each voice's bus,
        // left and right), -1 where the layout has none. Written on the message thread
        // whenever the framework reports a layout change (the formats change layouts
        // only while audio is stopped, and the one layout accepted always gives the
        // same map), read by each block on the audio thread. Each entry is atomic, and
        // a block bounds-checks every index and clears each channel it does not
        // write, so even a block that met a change halfway leaves no channel unwritten.
        static constexpr int numOutputChannels = 2 + 2 * Sequencer::numTracks;
        static_assert (numOutputChannels <= 32, "the output channels are told apart by a 32-bit mask");
        std::array<std::atomic<int>, numOutputChannels> outputChannels {};

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORBDrumAudioProcessor)
    };
}
