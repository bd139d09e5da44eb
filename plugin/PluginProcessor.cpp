#include "plugin/PluginProcessor.h"
#include "plugin/ParameterLayout.h"
#include "editor/PluginEditor.h"

#include <cstdlib>
#include <ctime>

ORBDrumAudioProcessor::BusesProperties ORBDrumAudioProcessor::createBusesProperties()
{
    auto buses = BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    for (int n = 1; n <= numVoices; ++n)
        buses = buses.withOutput ("Aux " + juce::String (n), juce::AudioChannelSet::stereo(), true);

    return buses;
}

ORBDrumAudioProcessor::ORBDrumAudioProcessor()
    : ORBDrumAudioProcessor (MtsLibrary::standardInstallation())
{
}

ORBDrumAudioProcessor::ORBDrumAudioProcessor (std::shared_ptr<const MtsLibrary> tuningLibrary)
    : AudioProcessor (createBusesProperties()),
      parameters (*this, nullptr, "Parameters", ParameterLayout::create()),
      mtsClient (std::make_unique<MtsClient> (std::move (tuningLibrary)))
{
    // The randomisers of the editing operations draw from the C library generator.
    std::srand (static_cast<unsigned int> (std::time (nullptr)));
}

ORBDrumAudioProcessor::~ORBDrumAudioProcessor()
{
    // Unregister from the tuning library before anything else goes away.
    mtsClient.reset();
}

//==============================================================================
const juce::String ORBDrumAudioProcessor::getName() const { return "Sabro Kirune"; }

void ORBDrumAudioProcessor::prepareToPlay (double, int) {}

void ORBDrumAudioProcessor::releaseResources() {}

void ORBDrumAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

double ORBDrumAudioProcessor::getTailLengthSeconds() const { return 2.0; }
bool ORBDrumAudioProcessor::acceptsMidi() const { return true; }
bool ORBDrumAudioProcessor::producesMidi() const { return false; }
bool ORBDrumAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* ORBDrumAudioProcessor::createEditor() { return new ORBDrumAudioProcessorEditor (*this); }
bool ORBDrumAudioProcessor::hasEditor() const { return true; }

//==============================================================================
int ORBDrumAudioProcessor::getNumPrograms() { return 1; }
int ORBDrumAudioProcessor::getCurrentProgram() { return 0; }
void ORBDrumAudioProcessor::setCurrentProgram (int) {}
const juce::String ORBDrumAudioProcessor::getProgramName (int) { return {}; }
void ORBDrumAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void ORBDrumAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::MemoryOutputStream stream (destData, false);
    parameters.copyState().writeToStream (stream);
}

void ORBDrumAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto tree = juce::ValueTree::readFromData (data, (size_t) juce::jmax (0, sizeInBytes));
    if (tree.isValid())
        parameters.replaceState (tree);
}

//==============================================================================
bool ORBDrumAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (! layouts.getMainInputChannelSet().isDisabled())
        return false;

    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    int stereoAuxBuses = 0;
    for (int bus = 1; bus < layouts.outputBuses.size(); ++bus)
        if (layouts.outputBuses.getReference (bus) == juce::AudioChannelSet::stereo())
            ++stereoAuxBuses;

    return stereoAuxBuses == numVoices;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ORBDrumAudioProcessor();
}
