#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "base/WindowFeed.h"
#include "patterns/Clipboards.h"
#include "patterns/EditOperations.h"
#include "patterns/MidiLearn.h"
#include "patterns/PatternModel.h"
#include "patterns/ProgramList.h"
#include "patterns/SequencerSettings.h"
#include "patterns/StateStore.h"
#include "engine/BlockSongPosition.h"
#include "engine/DrumEngine.h"
#include "engine/Lv2PositionFollower.h"
#include "engine/TransportReader.h"
#include "plugin/DeviceMidi.h"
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
        - MIDI learn: the controllers that move the window's controls (MidiLearn), which
          the engine tells of each controller message;
        - state: saving and restoring the whole state (StateStore);
        - programs: the factory presets offered to the host (ProgramList);
        - clipboards and edits: the window's edits, each one undoable (EditOperations);
        - loadedKit: which kit the window shows as loaded, and whether it was edited
          since (LoadedKit; message thread, never saved);
        - engine: the audio path, voices, TrackSequencers and mix (DrumEngine); the
          processor reads the host's transport and hands each block to it, and hands
          the host back the block's MIDI out, the hits sent as notes (HitNoteOutput);
        - feed: what the window follows (WindowFeed).

        An application that plays the processor itself (with a player that gives no
        song position) may hand in a song position of its own and, from its audio
        device, MIDI at the frames of the device's periods; a plug-in in a host has
        neither. Threads: the own song position is set from the message thread at any
        time (an atomic pointer that the audio thread loads once per block, and
        prepares at the processor's rate when it first meets it); the device MIDI is
        set and read on the audio thread alone.
    */
    class ORBDrumAudioProcessor : public juce::AudioProcessor
    {
    public:
        static constexpr int numOutputBuses = 1 + Sequencer::numTracks;

        /** Uses the microtuning library of the standard installation, if any. */
        ORBDrumAudioProcessor();

        /** Uses the given microtuning library, and plays with the given engine options:
            lets tests stand in for the real library, and tests and benchmarks choose the
            rendering path and seed the skip draws. */
        explicit ORBDrumAudioProcessor (std::shared_ptr<const MtsLibrary> tuningLibrary, const DrumEngine::Options& = {});

        /** Uses the microtuning library of the standard installation, with the given engine options. */
        explicit ORBDrumAudioProcessor (const DrumEngine::Options&);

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
            note holds (see FillSwitch) and the notes of hits sent out as MIDI (see
            HitNoteOutput), as does a program change. It brings the state's learnt MIDI
            controllers, which a program change keeps. */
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
        MidiLearn& getMidiLearn() noexcept { return learnt; }
        DrumEngine& getEngine() noexcept { return engine; }
        WindowFeed& getWindowFeed() noexcept { return feed; }

        /** A song position for the blocks in which the host's transport gives none (an
            application's own transport); nullptr for none. Message thread; it must stay
            alive until the processor is released or another is set and a block has
            passed, which an application guarantees by outliving its audio device. */
        void setOwnSongPosition (SongPosition*) noexcept;

        /** Audio thread: the audio device's MIDI for the blocks of its current period,
            set before it calls the audio callback and reset to nullptr after it. */
        void setDeviceMidi (DeviceMidi* periodMidi) noexcept { deviceMidi = periodMidi; }

    private:
        void bindParameters();
        void processorLayoutsChanged() override;
        void mapOutputChannels() noexcept;
        /** The block's outputs in the buffer; channelMask gets bit c set for each
            buffer channel c among them. */
        DrumEngine::Outputs findOutputs (juce::AudioBuffer<float>&, juce::uint32& channelMask) const noexcept;
        /** Audio thread: the play head the block's transport is read from; for the LV2 the
            follower of its host's messages. */
        juce::AudioPlayHead* readPlayHead (int numSamples) noexcept;

        juce::AudioProcessorValueTreeState parameters;
        std::unique_ptr<MtsClient> mtsClient;
        WindowFeed feed;
        PatternModel model;
        SequencerSettings settings;
        MidiLearn learnt;
        StateStore state;
        ProgramList programs;
        LoadedKit loadedKit;
        Clipboards clipboards;
        EditOperations edits;
        DrumEngine engine;

        TransportReader transport;
        // The LV2's host sends its position only now and then: followed between messages.
        Lv2PositionFollower lv2Position;
        BlockSongPosition hostPosition;

        // The application's own song position: set by the message thread, loaded by
        // each block; the one last prepared at the processor's rate, and that rate.
        std::atomic<SongPosition*> ownSongPosition { nullptr };
        SongPosition* preparedOwnPosition = nullptr;
        double preparedSampleRate = 0.0;

        // The audio device's MIDI of the current period, and a block's share of it.
        DeviceMidi* deviceMidi = nullptr;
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
