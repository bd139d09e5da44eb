#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "patterns/Clipboards.h"
#include "patterns/EditOperations.h"
#include "patterns/PatternModel.h"
#include "patterns/ProgramList.h"
#include "patterns/SequencerSettings.h"
#include "patterns/StateStore.h"
#include "plugin/PeriodMidi.h"
#include "plugin/StandaloneTransport.h"
#include "plugin/TrackSequencer.h"
#include "plugin/TransportReader.h"
#include "voice/FMVoice.h"
#include "voice/LaneRenderer.h"
#include "voice/MtsClient.h"

#include <array>
#include <atomic>
#include <memory>

/** The Sabro Kirune processor: six FM drum voices, each driven by one track of
    the built-in step sequencer, with a main stereo mix and one stereo bus per voice.

    It holds its collaborators and hands the work to them:
    - parameters: the 97 host parameters (ParameterLayout);
    - model: the pattern bank and the rule that mirrors the selected pattern in the
      live "ACTIVE TRACK" parameters (PatternModel);
    - settings: the sequencer's own settings, saved with the state (SequencerSettings);
    - state: saving and restoring the whole state (StateStore);
    - programs: the factory presets offered to the host (ProgramList);
    - clipboards and edits: the window's edits, each one undoable (EditOperations);
    - voices, tracks and transport: the sound engine and what it reads of the host;
    - standaloneTransport: the Standalone app's own play, stop and tempo, or a MIDI
      clock, used there while no host gives a song position.
*/
class ORBDrumAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int numVoices = Sequencer::numTracks;
    static constexpr int numOutputBuses = 1 + numVoices;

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
        refers to, so it also empties that history. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The stereo output buses every host sees: "Output" and "Aux 1".."Aux 6". */
    static BusesProperties createBusesProperties();

    //==============================================================================
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return parameters; }
    const MtsClient& getMtsClient() const noexcept                  { return *mtsClient; }
    PatternModel& getPatternModel() noexcept                         { return model; }
    const PatternBank& getPatternBank() const noexcept              { return model.getBank(); }
    EditOperations& getEdits() noexcept                              { return edits; }
    const SequencerSettings& getSettings() const noexcept           { return settings; }

    /** The Standalone app's own transport; it drives the sequencer only in the
        Standalone app (see usesOwnTransport). */
    StandaloneTransport& getStandaloneTransport() noexcept          { return standaloneTransport; }
    bool usesOwnTransport() const noexcept                           { return wrapperType == wrapperType_Standalone; }
    const ProgramList& getPrograms() const noexcept                 { return programs; }

    /** Bank accessors (0-based indices, unchecked). */
    juce::AudioParameterInt* getMaskParameter (int pattern, int track) const noexcept;
    juce::AudioParameterInt* getTrackSettingParameter (int pattern, int track, int which) const noexcept;
    juce::AudioParameterFloat* getStepTimeParameter (int pattern, int track, int step) const noexcept;
    juce::AudioParameterFloat* getStepSkipParameter (int pattern, int track, int step) const noexcept;
    juce::AudioParameterFloat* getStepModulationParameter (int pattern, int track, int step, int voiceParam) const noexcept;

    /** The live ACTIVE TRACK parameters of a track (0-based), and "PATTERN". */
    juce::RangedAudioParameter& getActiveMask (int track) const noexcept    { return model.liveParameter (track, ModelValue::TrackValue::mask); }
    juce::RangedAudioParameter& getActiveLength (int track) const noexcept  { return model.liveParameter (track, ModelValue::TrackValue::length); }
    juce::RangedAudioParameter& getActiveSpeed (int track) const noexcept   { return model.liveParameter (track, ModelValue::TrackValue::speed); }
    juce::RangedAudioParameter& getSelectedPatternParameter() const noexcept { return model.getSelectedPatternParameter(); }

    //==============================================================================
    // The pattern model's mirror, as the processor has always offered it.
    int getCurrentPatternIndex()                                    { return model.getMirroredPattern(); }
    void requestPatternReload()                                     { model.requestReload(); }
    void loadActiveTrackSettings (int pattern)                      { model.loadActiveTrackSettings (pattern); }
    void storeActiveTrackSettings (int pattern)                     { model.storeActiveTrackSettings (pattern); }
    void deliverPendingParameterChanges()                           { model.deliverPendingParameterChanges(); }

    // Copy, paste and reset of a voice's sound or a pattern, with a clipboard tree of
    // the caller's. v = voice 0..5, p = pattern 0..15.
    void copyVoiceToClipboard (int voice, juce::ValueTree& clipboard) const     { clipboards.copyVoiceToClipboard (voice, clipboard); }
    void pasteVoiceFromClipboard (int voice, const juce::ValueTree& clipboard)  { clipboards.pasteVoiceFromClipboard (voice, clipboard); }
    void resetVoice (int voice)                                                 { clipboards.resetVoice (voice); }
    void copyPatternToClipboard (int pattern, juce::ValueTree& clipboard)       { model.copyPatternToClipboard (pattern, clipboard); }
    void pastePatternFromClipboard (int pattern, const juce::ValueTree& clipboard) { model.pastePatternFromClipboard (pattern, clipboard); }
    void resetPattern (int pattern)                                             { model.resetPattern (pattern); }

    const FMVoice& getVoice (int index) const noexcept              { return voices[(size_t) index]; }
    const TrackSequencer& getTrack (int index) const noexcept       { return tracks[(size_t) index]; }

    /** How the voices are rendered: one voice per vector lane (with AVX2 where
        the processor has it) or one after the other; every path sounds the same
        bit for bit. Starts on the fastest available; call before playback. */
    void setVoiceRenderingPath (LaneRenderer::Path path) noexcept   { laneRenderer.setPath (path); }
    LaneRenderer::Path getVoiceRenderingPath() const noexcept       { return laneRenderer.getPath(); }

    /** Makes the step clocks' skip draws repeatable (they are seeded at random):
        track k draws from seed + k. */
    void seedSkipDraws (juce::int64 seed) noexcept;

    //==============================================================================
    /** Set by the audio thread after a pattern switch; the editor clears it. */
    std::atomic<bool> patternSwitched { false };

    /** Set when a state or program was loaded; the editor clears it. */
    std::atomic<bool> stateRestored { false };

    /** Per track, the step index last reached (-1: none), published after every block. */
    std::array<std::atomic<int>, numVoices> currentSteps {};

private:
    /** Where one block's output goes: the main pair (null when the main bus has fewer
        than two channels) and each voice's bus (null channels are skipped). */
    struct OutputChannels
    {
        float* mainLeft = nullptr;
        float* mainRight = nullptr;
        std::array<float*, numVoices> auxLeft {}, auxRight {};
    };

    OutputChannels findOutputChannels (juce::AudioBuffer<float>& buffer);
    void bindParameters();
    void bindTracksToPattern (int pattern) noexcept;
    void handleMidiEvent (const juce::uint8* data, int numBytes) noexcept;
    void requestPatternFromMidi (int pattern) noexcept;
    void changePatternFromMidi (int pattern) noexcept;
    void renderSamples (const OutputChannels& out, int start, int end,
                        const TransportReader::Block&, bool soloActive) noexcept;
    int clockTracks (int sample, int chunkStart, int chunkEnd, const TransportReader::Block&) noexcept;
    void mixRun (const OutputChannels& out, int start, size_t local, int numSamples, bool soloActive) noexcept;

    juce::AudioProcessorValueTreeState parameters;
    std::unique_ptr<MtsClient> mtsClient;
    PatternModel model;
    SequencerSettings settings;
    StateStore state;
    ProgramList programs;
    Clipboards clipboards;
    EditOperations edits;

    std::array<FMVoice, numVoices> voices;
    std::array<TrackSequencer, numVoices> tracks;
    TransportReader transport;
    StandaloneTransport standaloneTransport;

    LaneRenderer laneRenderer;

    // Positions in quarter notes of the samples being rendered, and the voices'
    // outputs and on/off gains of a run of them; sized by prepareToPlay.
    std::vector<double> blockPpq;
    std::vector<VoiceFrame> runLeft, runRight, runGains;
    double secondsPerSample = 0.0;

    // A block's share of the MIDI an audio device delivered with its period (see PeriodMidi).
    juce::MidiBuffer periodBlockMidi;

    // A pattern asked for on the pattern channel, waiting for the next bar line (-1: none).
    int pendingPattern = -1;

    // A pattern change from MIDI that came while a state was being handed over (-1: none).
    int patternAtNextBlock = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORBDrumAudioProcessor)
};
