#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "voice/MtsClient.h"

#include <array>
#include <atomic>
#include <memory>

/** The Sabro Kirune processor: six FM drum voices, each driven by one track of
    the built-in step sequencer, with a main stereo mix and one stereo bus per voice.
*/
class ORBDrumAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int numVoices = 6;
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

    /** The stereo output buses every host sees: "Output" and "Aux 1".."Aux 6". */
    static BusesProperties createBusesProperties();

private:
    juce::AudioProcessorValueTreeState parameters;
    std::unique_ptr<MtsClient> mtsClient;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORBDrumAudioProcessor)
};
