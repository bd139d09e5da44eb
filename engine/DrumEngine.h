#pragma once

#include "engine/ControllerInput.h"
#include "engine/EngineOptions.h"
#include "engine/HitNoteOutput.h"
#include "engine/PatternSource.h"
#include "base/FillSwitch.h"
#include "base/SequencerSettingValues.h"
#include "base/WindowFeed.h"
#include "engine/SongLeapDetector.h"
#include "engine/SongPosition.h"
#include "engine/StepHitListener.h"
#include "engine/TrackSequencer.h"
#include "engine/TransportReader.h"
#include "voice/FMVoice.h"
#include "voice/VoiceBatchRenderer.h"
#include "voice/MtsClient.h"

#include <array>
#include <vector>

namespace ORB
{
    /** The audio path, without the plug-in framework: six voices and the step clocks
        that play them, rendered in runs between step events, mixed into the main bus
        (with the on/off fades or the solo rule) and each on a bus of its own, and the
        MIDI that triggers and tunes the voices or changes patterns.

        The processor reads the host's parameters and hands each block here with the
        block's song position (SongPosition: the host's transport, or an application's
        own); a test or a benchmark may drive it the same way without a processor.

        Threads: the constructor, prepare and the set-up calls run while audio is
        stopped (the host's prepareToPlay); process runs on the audio thread and
        neither allocates nor waits. What the window reads goes through the WindowFeed;
        what the engine reads of the patterns and settings goes through PatternSource
        and SequencerSettingValues, both made for the audio thread; the song position
        is called on the audio thread alone, and so are a StepHitListener, set while
        audio is stopped, which hears each step's hit, a ControllerInput, which hears
        each controller message, and the HitNoteOutput, which turns the hits into MIDI
        notes.
    */
    class DrumEngine
    {
    public:
        static constexpr int numVoices = Sequencer::numTracks;

        /** How long a choked voice takes to fall silent: a linear fade, short enough
            to cut an open hi-hat as a closed one would, long enough not to click. */
        static constexpr double chokeFadeSeconds = 0.005;

        /** Where a block's output goes: the main pair (null when the main bus has fewer
            than two channels, and then nothing is played) and each voice's bus (null
            channels are left alone). */
        struct Outputs
        {
            float* mainLeft = nullptr;
            float* mainRight = nullptr;
            std::array<float*, numVoices> auxLeft {}, auxRight {};
        };

        /** What the code that makes the engine chooses for it (see EngineOptions). */
        using Options = EngineOptions;

        DrumEngine (PatternSource&, const SequencerSettingValues&, const MtsClient&, WindowFeed&, const Options& = {});

        //=======================================================================
        // Set-up, while audio is stopped.

        /** The plain values each voice and track reads (see PlainValueSource). */
        void setVoiceSources (int voice, const FMVoice::ParameterSources&) noexcept;
        void setVoiceCharacterSources (int voice, const FMVoice::CharacterSources&) noexcept;
        void setTrackSources (int track, const TrackSequencer::Sources&) noexcept;

        /** A rate that is not a positive finite number leaves the voices silent. */
        void prepare (double sampleRate, int maximumBlockSize);

        /** Who hears the hits the step clocks play, on the audio thread (null: no one).
            Set while audio is stopped; the listener must outlive its use here. */
        void setStepHitListener (StepHitListener* listenerToUse) noexcept { hitListener = listenerToUse; }

        /** Who hears the controller messages, on the audio thread (null: no one). Set
            while audio is stopped; it must outlive its use here. */
        void setControllerInput (ControllerInput* inputToUse) noexcept { controllerInput = inputToUse; }

        //=======================================================================
        /** Audio thread: one block, written to every sample of every channel of the
            outputs (silence where nothing plays). The song position gives the block's
            transport and sees each MIDI message first (a MIDI clock moves it). */
        void process (const Outputs&, int numSamples, SongPosition&, const juce::MidiBuffer&) noexcept;

        bool canPlay() const noexcept { return secondsPerSample > 0.0 && ! blockPpq.empty(); }

        /** The hits sent out as MIDI notes while the settings ask for it: filled by each
            block, written out after it on the audio thread (HitNoteOutput::writeTo). */
        HitNoteOutput& getHitNotes() noexcept { return hitNotes; }

        /** Fill, which the window and the pattern channel's fill note turn on. */
        FillSwitch& getFillSwitch() noexcept { return fill; }
        const FillSwitch& getFillSwitch() const noexcept { return fill; }

    private:
        // Tests look inside through a probe of their own.
        friend struct DrumEngineProbe;

        /** What a block's runs share, worked out once per block. */
        struct BlockPlan
        {
            const Outputs* outputs = nullptr;
            bool soloActive = false;
            // Each voice's own bus, the channels that are there: the first carries the
            // voice's mono sum, the second (null with fewer than two) a copy of it.
            std::array<float*, numVoices> busFirst {}, busSecond {};
        };

        void planBlock (const Outputs&);
        static void silence (const Outputs&, int numSamples) noexcept;
        void followPatterns() noexcept;
        void bindTracksToPattern (int pattern) noexcept;
        void handleMidiEvent (const juce::uint8* data, int numBytes) noexcept;
        void handlePatternChannelEvent (int kind, int number, int value) noexcept;
        void endFillNoteWhereItCannotLast() noexcept;

        /** Notes where the transport starts (the pattern's first pass begins there),
            where a pending pattern start falls, and where the transport stops (a fill
            the note holds ends). Called at a block's start, after each MIDI event and
            at each run, so a clock's start or stop counts from its own sample. */
        void followTransport (const TransportReader::Block&, int sample) noexcept;

        /** At a bar line the transport plays through: the chain's pattern for the new
            bar where the chain moves on to another, then a pattern asked for on the
            pattern channel, which comes at the same line as a choice of its own. */
        void followBarLine (const TransportReader::Block&, int sample) noexcept;

        /** The chain's pattern for a bar: when it is not the one the chain gave where it
            was last followed, it is changed to as a pattern change from MIDI is, unless
            it plays already (the same pattern in two entries plays on). */
        void followChain (juce::int64 bar) noexcept;
        void releaseFillNote() noexcept;
        void requestPatternFromMidi (int pattern) noexcept;
        void changePatternFromMidi (int pattern) noexcept;
        /** For samples that are not rendered: a pattern waiting for the next bar line,
            or the chain's, changes on the first sample of start..end that begins a bar. */
        void changePatternAtBarLine (int start, int end, const TransportReader::Block&) noexcept;
        /** Whether rendering the block would only move the fades on and write a silent
            run: the clocks stand still, changing nothing, and no voice is in the mix. */
        bool standsStill (const TransportReader::Block&, int numSamples) noexcept;
        void renderSamples (int start, int end, const TransportReader::Block&) noexcept;
        int clockTracks (int sample, int chunkStart, int chunkEnd, const TransportReader::Block&) noexcept;
        void chooseVoicesToMix() noexcept;
        void holdQuietVoices (size_t local, int numSamples) noexcept;
        void mixRun (int start, size_t local, int numSamples) noexcept;
        void writeSilentRun (int start, size_t local, int numSamples) noexcept;
        void chokeOthers (unsigned int voicesHit) noexcept;
        void reportHit (int track, int sample) noexcept;
        void fadeChokedVoices (size_t local, int numSamples) noexcept;

        PatternSource& patterns;
        const SequencerSettingValues& settings;
        const MtsClient& tuning;
        WindowFeed& feed;

        std::array<FMVoice, numVoices> voices;
        std::array<TrackSequencer, numVoices> tracks;
        VoiceBatchRenderer batchRenderer;

        // Positions in quarter notes of the samples the clocks work out (written as
        // they do), and the voices' outputs and on/off gains of a run; sized by prepare.
        std::vector<double> blockPpq;
        std::vector<VoiceFrame> runLeft, runRight, runGains;
        double secondsPerSample = 0.0;

        BlockPlan plan;
        std::array<FMVoice*, numVoices> voicePointers {};
        std::array<bool, numVoices> renderedVoices {}; // the voices whose tracks are bound

        // Per run: the voices that sound (rendered), the ones that add to the mix (in
        // voice order, and as flags), and each voice's held mono sum for its own bus.
        std::array<bool, numVoices> soundingVoices {}, inMix {};
        std::array<int, numVoices> mixedVoices {};
        int numMixed = 0;
        std::array<float, numVoices> heldSums {};

        // What the steps' conditions read, and the switch that sets its fill.
        FillSwitch fill;
        int fillNoteChannel = 0; // the pattern channel (1..16) on which the fill note came
        TrackSequencer::Context playContext;
        // The transport of the last sample the clocks worked out (or of a clock message that stopped it).
        TrackSequencer::Transport lastTransport = TrackSequencer::Transport::unknown;
        bool patternStartPending = true; // the next running sample is where the pattern starts
        int followedSample = -1;         // the sample of the block the transport was last followed at (-1: none yet)

        StepHitListener* hitListener = nullptr;
        ControllerInput* controllerInput = nullptr;
        HitNoteOutput hitNotes;

        // Per voice, the samples left of the choke fade it is in (0: none).
        std::array<int, numVoices> chokeSamplesLeft {};
        unsigned int notesHit = 0; // voices MIDI notes hit since the last sample the clocks worked out
        int chokeFadeSamples = 1;

        // A pattern asked for on the pattern channel, waiting for the next bar line (-1: none).
        int pendingPattern = -1;

        // A pattern change from MIDI that came while a state was being handed over (-1: none).
        int patternAtNextBlock = -1;

        // The pattern chain, while it leads (on and not empty, as of the block's start):
        // the pattern it gave where the engine last followed it (-1: none), and where
        // the song leaps, so that a loop or a relocation takes the bar's pattern there.
        bool chainLeads = false;
        int chainPattern = -1;
        SongLeapDetector songLeaps;
        juce::int64 blockStartSample = 0; // samples before this block, for the leaps

        // Whether the last block stood still, with no block rendered since, and its
        // transport. A block whose transport is in the same state finds the clocks and
        // the voices as that block left them (only a rendered block or MIDI moves
        // them): the mix it chose is still empty, and each clock only has to be asked
        // about its new position and what the host may change between blocks, its
        // speed and length. Audio thread only; reset by prepare, the set-up calls and
        // a pattern switch.
        struct StillBlock
        {
            bool valid = false;
            TrackSequencer::Transport transport = TrackSequencer::Transport::unknown;
        };

        StillBlock lastStill;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumEngine)
    };
}
