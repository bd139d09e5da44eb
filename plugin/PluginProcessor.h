#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "patterns/EditRandom.h"
#include "patterns/PatternBank.h"
#include "plugin/DeferredParameterNotifier.h"
#include "plugin/TrackSequencer.h"
#include "voice/FMVoice.h"
#include "voice/MtsClient.h"

#include <array>
#include <atomic>
#include <memory>

/** The Sabro Kirune processor: six FM drum voices, each driven by one track of
    the built-in step sequencer, with a main stereo mix and one stereo bus per voice.

    The selected pattern's track masks, lengths and speeds live twice: in the bank
    and in the host-visible "ACTIVE TRACK" parameters, which are the live copy the
    step clocks play and the editor edits. The two meet at pattern switches, saves,
    copies of the selected pattern and when the editor closes; writing -1 into the
    mirrored pattern index makes the next audio block reload the selected pattern
    from the bank (the one hand-over between the message and the audio thread).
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

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return parameters; }
    const MtsClient& getMtsClient() const noexcept { return *mtsClient; }
    const PatternBank& getPatternBank() const noexcept { return bank; }

    /** Bank accessors (0-based indices, unchecked). */
    juce::AudioParameterInt* getMaskParameter (int pattern, int track) const noexcept;
    juce::AudioParameterInt* getTrackSettingParameter (int pattern, int track, int which) const noexcept;
    juce::AudioParameterFloat* getStepTimeParameter (int pattern, int track, int step) const noexcept;
    juce::AudioParameterFloat* getStepSkipParameter (int pattern, int track, int step) const noexcept;
    juce::AudioParameterFloat* getStepModulationParameter (int pattern, int track, int step, int voiceParam) const noexcept;

    /** The ACTIVE TRACK parameters of a track (0-based). */
    juce::RangedAudioParameter& getActiveMask (int track) const noexcept    { return *activeMasks[(size_t) track]; }
    juce::RangedAudioParameter& getActiveLength (int track) const noexcept  { return *activeLengths[(size_t) track]; }
    juce::RangedAudioParameter& getActiveSpeed (int track) const noexcept   { return *activeSpeeds[(size_t) track]; }
    juce::RangedAudioParameter& getSelectedPatternParameter() const noexcept { return *selectedPatternParameter; }

    //==============================================================================
    /** The pattern whose track settings the ACTIVE TRACK parameters mirror, or -1. */
    int getCurrentPatternIndex() const noexcept { return currentPatternIndex.load(); }

    /** Makes the next audio block reload the selected pattern from the bank. */
    void requestPatternReload() noexcept { currentPatternIndex.store (-1); }

    /** ACTIVE TRACK speeds and lengths <- bank (pattern 0..15, else nothing). */
    void loadActiveTrackSettings (int pattern);

    /** Bank speeds and lengths <- ACTIVE TRACK parameters (pattern 0..15, else nothing). */
    void storeActiveTrackSettings (int pattern);

    /** Called by the audio callback when "PATTERN" differs from the mirrored pattern.
        The ACTIVE TRACK parameters change at once; their listeners and the host hear
        of it from the message thread shortly after (see DeferredParameterNotifier). */
    void switchPattern (int newPattern);

    /** Sends the change notifications a pattern switch left pending (message thread). */
    void deliverPendingParameterChanges() { audioThreadChanges.deliverPending(); }

    //==============================================================================
    // Editing operations (message thread). v = voice 0..5, p = pattern 0..15.
    void copyVoiceToClipboard (int voice, juce::ValueTree& clipboard) const;
    void pasteVoiceFromClipboard (int voice, const juce::ValueTree& clipboard);
    void resetVoice (int voice);
    void copyPatternToClipboard (int pattern, juce::ValueTree& clipboard);
    void pastePatternFromClipboard (int pattern, const juce::ValueTree& clipboard);
    void resetPattern (int pattern);

    /** What the voice and pattern menus do: copy into a fresh clipboard, paste from
        it, or reset; pasting into or resetting the mirrored pattern hands it to the
        audio thread for a reload. */
    void copyVoice (int voice);
    void pasteVoice (int voice);
    void copyPattern (int pattern);
    void pastePattern (int pattern);
    void clearPattern (int pattern);
    bool hasVoiceClipboard() const noexcept   { return voiceClipboard.isValid(); }
    bool hasPatternClipboard() const noexcept { return patternClipboard.isValid(); }

    const FMVoice& getVoice (int index) const noexcept              { return voices[(size_t) index]; }
    const TrackSequencer& getTrack (int index) const noexcept       { return tracks[(size_t) index]; }

    /** The randomise buttons' generator. */
    EditRandom& getEditRandom() noexcept { return editRandom; }

    /** Makes the step clocks' skip draws repeatable (they are seeded at random):
        track k draws from seed + k. */
    void seedSkipDraws (juce::int64 seed) noexcept
    {
        for (size_t k = 0; k < tracks.size(); ++k)
            tracks[k].setRandomSeed (seed + (juce::int64) k);
    }

    //==============================================================================
    /** Set by the audio thread after a pattern switch; the editor clears it. */
    std::atomic<bool> patternSwitched { false };

    /** Set when a state or program was loaded; the editor clears it. */
    std::atomic<bool> stateRestored { false };

    /** Per track, the step index last reached, published after every block. */
    std::array<std::atomic<int>, numVoices> currentSteps {};

    /** The stereo output buses every host sees: "Output" and "Aux 1".."Aux 6". */
    static BusesProperties createBusesProperties();

private:
    /** What the host's transport says for one block, read once. */
    struct Transport
    {
        bool hasPlayHead = false;
        bool running = false;
        double startPosition = 0.0;      // quarter notes at the block's first sample
        double quarterNotesPerSample = 0.0;
    };

    /** Where one block's output goes: the main pair (null when the main bus has fewer
        than two channels) and each voice's bus (null channels are skipped). */
    struct OutputChannels
    {
        float* mainLeft = nullptr;
        float* mainRight = nullptr;
        std::array<float*, numVoices> auxLeft {}, auxRight {};
    };

    Transport readTransport (int numSamples);
    OutputChannels findOutputChannels (juce::AudioBuffer<float>& buffer);
    void bindTracksToPattern (int pattern) noexcept;
    void handleMidiEvent (const juce::uint8* data, int numBytes) noexcept;
    void renderSamples (const OutputChannels& out, int start, int end,
                        const Transport& transport, bool soloActive) noexcept;
    void buildProgramList();
    void bindParameters();
    void syncBankWithActiveTrack (int pattern);
    void writePatternTree();
    void readPatternTree();

    juce::AudioProcessorValueTreeState parameters;
    std::unique_ptr<MtsClient> mtsClient;
    EditRandom editRandom;

    PatternBank bank;
    juce::ValueTree patternTree;
    juce::ValueTree voiceClipboard, patternClipboard;
    std::atomic<int> currentPatternIndex { -1 };

    juce::StringArray programNames;
    int numPrograms = 0;
    int currentProgram = 0;

    std::array<FMVoice, numVoices> voices;
    std::array<TrackSequencer, numVoices> tracks;

    // Positions in quarter notes of the samples being rendered; sized by prepareToPlay.
    std::vector<double> blockPpq;
    double secondsPerSample = 0.0;

    // The transport of the previous block: blocks without a position continue from it.
    double lastQuarterNotesPerSample = 0.0;
    double nextBlockPosition = 0.0;
    bool lastRunning = false;

    // Looked up once, so nothing on the audio thread searches by identifier.
    juce::RangedAudioParameter* selectedPatternParameter = nullptr;
    std::atomic<float>* selectedPattern = nullptr;
    std::array<juce::RangedAudioParameter*, numVoices> activeMasks {}, activeLengths {}, activeSpeeds {};

    // Slots of the ACTIVE TRACK parameters in the notifier, per track.
    DeferredParameterNotifier audioThreadChanges;
    std::array<int, numVoices> maskSlots {}, lengthSlots {}, speedSlots {};

    // Save and restore may come from any thread, but never run at the same time.
    juce::CriticalSection stateLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORBDrumAudioProcessor)
};
