#include "plugin/PluginProcessor.h"
#include "plugin/ParameterIds.h"
#include "plugin/ParameterLayout.h"
#include "plugin/PlainValueParameter.h"
#include "patterns/PatternTree.h"
#include "patterns/StateIds.h"
#include "patterns/StateStreamReader.h"
#include "editor/PluginEditor.h"

#include <BinaryData.h>

#include <cmath>
#include <ctime>

namespace
{
    /** The order of the voice clipboard's properties (Wave before Speed, unlike the
        voice's own order); each is named by its identifier suffix without the blank. */
    constexpr auto& voiceClipboardOrder = VoiceParams::hostOrder;

    juce::Identifier clipboardName (VoiceParam p)          { return VoiceParams::info (p).idSuffix + 1; }

    constexpr const char* defaultPresetResource = "presetQK808_bin";

    template <typename ParameterType>
    ParameterType* findParameter (juce::AudioProcessorValueTreeState& state, const juce::String& identifier)
    {
        auto* parameter = dynamic_cast<ParameterType*> (state.getParameter (identifier));
        jassert (parameter != nullptr);
        return parameter;
    }

    /** A stored parameter value that is not a finite number would reach the audio
        thread as NaN; such a "value" is dropped, so the parameter takes its default. */
    void dropNonFiniteParameterValues (juce::ValueTree& root)
    {
        for (auto child : root)
        {
            if (! child.hasType (StateIds::param))
                continue;

            if (const auto* value = child.getPropertyPointer (StateIds::value))
                if (! std::isfinite (static_cast<double> (*value)))
                    child.removeProperty (StateIds::value, nullptr);
        }
    }
}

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
      parameters (*this, nullptr, StateIds::parameters, ParameterLayout::create()),
      mtsClient (std::make_unique<MtsClient> (std::move (tuningLibrary))),
      editRandom (static_cast<std::uint32_t> (std::time (nullptr))),
      patternTree (PatternTree::buildDefault())
{
    buildProgramList();
    bindParameters();

    int size = 0;
    if (const auto* data = BinaryData::getNamedResource (defaultPresetResource, size); data != nullptr && size > 0)
        setStateInformation (data, size);
}

ORBDrumAudioProcessor::~ORBDrumAudioProcessor()
{
    // Unregister from the tuning library before anything else goes away.
    mtsClient.reset();
}

void ORBDrumAudioProcessor::bindParameters()
{
    auto raw = [this] (const juce::String& identifier)
    {
        auto* value = parameters.getRawParameterValue (identifier);
        jassert (value != nullptr);
        return value;
    };

    for (int n = 1; n <= numVoices; ++n)
    {
        FMVoice::ParameterSources voiceSources {};
        for (int k = 0; k < VoiceParams::count; ++k)
            voiceSources[(size_t) k] = raw (ParameterIds::voice (n, static_cast<VoiceParam> (k)));
        voices[(size_t) n - 1].setParameterSources (voiceSources);

        auto plain = [this] (const juce::String& identifier)
        {
            const auto* value = PlainValueSource::of (*parameters.getParameter (identifier));
            jassert (value != nullptr);
            return value;
        };

        using ParameterIds::track, ParameterIds::voice;
        tracks[(size_t) n - 1].setSources ({ plain (track (n, Sequencer::mask.idSuffix)),
                                             plain (track (n, Sequencer::length.idSuffix)),
                                             plain (track (n, Sequencer::speed.idSuffix)),
                                             plain (voice (n, Sequencer::toggle.idSuffix)),
                                             plain (voice (n, Sequencer::solo.idSuffix)) });
    }

    selectedPatternParameter = findParameter<juce::RangedAudioParameter> (parameters, ParameterIds::pattern);
    selectedPattern = parameters.getRawParameterValue (ParameterIds::pattern);

    for (int t = 0; t < numVoices; ++t)
    {
        activeMasks[(size_t) t] = findParameter<juce::RangedAudioParameter> (parameters, ParameterIds::track (t + 1, Sequencer::mask.idSuffix));
        activeLengths[(size_t) t] = findParameter<juce::RangedAudioParameter> (parameters, ParameterIds::track (t + 1, Sequencer::length.idSuffix));
        activeSpeeds[(size_t) t] = findParameter<juce::RangedAudioParameter> (parameters, ParameterIds::track (t + 1, Sequencer::speed.idSuffix));

        maskSlots[(size_t) t] = audioThreadChanges.add (*activeMasks[(size_t) t]);
        lengthSlots[(size_t) t] = audioThreadChanges.add (*activeLengths[(size_t) t]);
        speedSlots[(size_t) t] = audioThreadChanges.add (*activeSpeeds[(size_t) t]);
    }

    audioThreadChanges.start();
}

//==============================================================================
const juce::String ORBDrumAudioProcessor::getName() const { return "Sabro Kirune"; }

void ORBDrumAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A rate that is not a positive finite number leaves the voices silent rather than NaN.
    const auto validRate = std::isfinite (sampleRate) && sampleRate > 0.0;
    secondsPerSample = validRate ? 1.0 / sampleRate : 0.0;

    blockPpq.resize ((size_t) juce::jmax (1, maximumExpectedSamplesPerBlock), 0.0);

    const auto pattern = juce::jmax (0, currentPatternIndex.load());
    for (size_t k = 0; k < (size_t) numVoices; ++k)
    {
        tracks[k].bind (&voices[k], blockPpq.data());
        tracks[k].bindPattern (bank.slices (pattern, (int) k));
        voices[k].prepare (validRate ? sampleRate : 0.0);
    }
}

void ORBDrumAudioProcessor::releaseResources() {}

void ORBDrumAudioProcessor::bindTracksToPattern (int pattern) noexcept
{
    for (int k = 0; k < numVoices; ++k)
        tracks[(size_t) k].bindPattern (bank.slices (pattern, k));
}

ORBDrumAudioProcessor::Transport ORBDrumAudioProcessor::readTransport (int numSamples)
{
    Transport transport;
    auto* hostPlayHead = getPlayHead();
    transport.hasPlayHead = hostPlayHead != nullptr;

    const auto position = hostPlayHead != nullptr ? hostPlayHead->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    if (position.hasValue())
    {
        if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
            lastQuarterNotesPerSample = *bpm / 60.0 * secondsPerSample;

        transport.running = position->getIsPlaying() || position->getIsRecording();
    }
    else
    {
        // Without a play head nothing plays; a play head that answers nothing this
        // block is taken to be where its last answer left it.
        transport.running = transport.hasPlayHead && lastRunning;
    }

    const auto ppq = position.hasValue() ? position->getPpqPosition() : juce::Optional<double>();

    if (ppq.hasValue() && std::isfinite (*ppq))
    {
        transport.startPosition = *ppq;
        transport.quarterNotesPerSample = lastQuarterNotesPerSample;
    }
    else
    {
        // Some hosts report the song position only when it changes: carry on from the
        // last one, advancing while the host last said it was playing.
        transport.startPosition = nextBlockPosition;
        transport.quarterNotesPerSample = transport.running ? lastQuarterNotesPerSample : 0.0;
    }

    nextBlockPosition = transport.startPosition + numSamples * transport.quarterNotesPerSample;
    lastRunning = transport.running;
    return transport;
}

void ORBDrumAudioProcessor::handleMidiEvent (const juce::uint8* data, int numBytes) noexcept
{
    // Raw bytes, so no message object (and for SysEx no allocation) is made here.
    if (numBytes < 1 || data[0] >= 0xf0)
        return;

    const auto channel = data[0] & 0x0f;
    if (channel >= numVoices || numBytes < 3)
        return;

    const auto kind = data[0] & 0xf0;
    const auto note = data[1] & 0x7f;
    const auto velocity = data[2] & 0x7f;
    auto& voice = voices[(size_t) channel];

    if (kind == 0x90 && velocity > 0)
    {
        if (! mtsClient->shouldFilterNote (note, channel))
            voice.setNoteFrequency (mtsClient->noteFrequency (note, channel));

        voice.trigger (nullptr);
    }
    else if (kind == 0x80 || kind == 0x90)
    {
        voice.clearNoteFrequency();
    }
}

ORBDrumAudioProcessor::OutputChannels ORBDrumAudioProcessor::findOutputChannels (juce::AudioBuffer<float>& buffer)
{
    OutputChannels channels;
    const auto numBuses = getBusCount (false);

    if (numBuses > 0)
    {
        auto mainBus = getBusBuffer (buffer, false, 0);
        if (mainBus.getNumChannels() >= 2)
        {
            channels.mainLeft = mainBus.getWritePointer (0);
            channels.mainRight = mainBus.getWritePointer (1);
        }
    }

    // Each voice alone, as its mono sum, on its own bus (one or two channels).
    for (int b = 0; b < juce::jmin (numVoices, numBuses - 1); ++b)
    {
        auto aux = getBusBuffer (buffer, false, b + 1);
        if (aux.getNumChannels() > 0) channels.auxLeft[(size_t) b] = aux.getWritePointer (0);
        if (aux.getNumChannels() > 1) channels.auxRight[(size_t) b] = aux.getWritePointer (1);
    }

    return channels;
}

void ORBDrumAudioProcessor::renderSamples (const OutputChannels& out, int start, int end,
                                           const Transport& transport, bool soloActive) noexcept
{
    auto* mainLeft = out.mainLeft;
    auto* mainRight = out.mainRight;
    const auto& auxLeft = out.auxLeft;
    const auto& auxRight = out.auxRight;

    std::array<float, numVoices> mixGain {};
    const auto capacity = (int) blockPpq.size();

    for (int chunkStart = start; chunkStart < end; chunkStart += capacity)
    {
        const auto chunkEnd = juce::jmin (end, chunkStart + capacity);

        for (int i = chunkStart; i < chunkEnd; ++i)
            blockPpq[(size_t) (i - chunkStart)] = transport.startPosition + i * transport.quarterNotesPerSample;

        for (int i = chunkStart; i < chunkEnd; ++i)
        {
            const auto local = i - chunkStart;
            for (size_t k = 0; k < (size_t) numVoices; ++k)
                tracks[k].processSample (local, ! transport.hasPlayHead ? TrackSequencer::Transport::unknown
                                                 : transport.running ? TrackSequencer::Transport::running
                                                                     : TrackSequencer::Transport::stopped);

            for (size_t k = 0; k < (size_t) numVoices; ++k)
                mixGain[k] = soloActive ? tracks[k].getSoloValue() : tracks[k].getOnOffGain();

            float left = 0.0f, right = 0.0f;
            for (size_t k = 0; k < (size_t) numVoices; ++k)
            {
                const auto voiceLeft = voices[k].getOutputLeft();
                const auto voiceRight = voices[k].getOutputRight();
                left += voiceLeft * mixGain[k];
                right += voiceRight * mixGain[k];

                if (auxLeft[k] != nullptr)  auxLeft[k][i] = voiceLeft + voiceRight;
                if (auxRight[k] != nullptr) auxRight[k][i] = voiceLeft + voiceRight;
            }

            mainLeft[i] = left;
            mainRight[i] = right;
        }
    }
}

void ORBDrumAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();

    // -1 never equals a selected pattern, so a hand-over always reloads.
    const auto selected = selectedPattern->load();
    if (selected != (float) currentPatternIndex.load())
    {
        switchPattern ((int) selected);
        bindTracksToPattern (juce::jmax (0, currentPatternIndex.load()));
        patternSwitched.store (true);
    }

    const auto transport = readTransport (numSamples);

    bool soloActive = false;
    for (const auto& track : tracks)
        soloActive = soloActive || track.getSoloValue() != 0.0f;

    buffer.clear();

    const auto out = findOutputChannels (buffer);
    const auto canRender = out.mainLeft != nullptr && secondsPerSample > 0.0 && ! blockPpq.empty();

    if (! canRender)
    {
        for (const auto metadata : midi)
            handleMidiEvent (metadata.data, metadata.numBytes);
        return;
    }

    // Each MIDI event acts at its own sample: render up to it, then handle it.
    int rendered = 0;
    for (const auto metadata : midi)
    {
        const auto eventSample = juce::jlimit (rendered, numSamples, metadata.samplePosition);
        renderSamples (out, rendered, eventSample, transport, soloActive);
        handleMidiEvent (metadata.data, metadata.numBytes);
        rendered = eventSample;
    }

    renderSamples (out, rendered, numSamples, transport, soloActive);

    for (size_t k = 0; k < (size_t) numVoices; ++k)
        currentSteps[k].store (tracks[k].getCurrentStep());
}

double ORBDrumAudioProcessor::getTailLengthSeconds() const { return 2.0; }
bool ORBDrumAudioProcessor::acceptsMidi() const { return true; }
bool ORBDrumAudioProcessor::producesMidi() const { return false; }
bool ORBDrumAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* ORBDrumAudioProcessor::createEditor() { return new ORBDrumAudioProcessorEditor (*this); }
bool ORBDrumAudioProcessor::hasEditor() const { return true; }

//==============================================================================
juce::AudioParameterInt* ORBDrumAudioProcessor::getMaskParameter (int pattern, int track) const noexcept
{
    return static_cast<juce::AudioParameterInt*> (&bank.mask (pattern, track));
}

juce::AudioParameterInt* ORBDrumAudioProcessor::getTrackSettingParameter (int pattern, int track, int which) const noexcept
{
    return static_cast<juce::AudioParameterInt*> (&bank.trackSetting (pattern, track, which));
}

juce::AudioParameterFloat* ORBDrumAudioProcessor::getStepTimeParameter (int pattern, int track, int step) const noexcept
{
    return static_cast<juce::AudioParameterFloat*> (&bank.stepTime (pattern, track, step));
}

juce::AudioParameterFloat* ORBDrumAudioProcessor::getStepSkipParameter (int pattern, int track, int step) const noexcept
{
    return static_cast<juce::AudioParameterFloat*> (&bank.stepSkip (pattern, track, step));
}

juce::AudioParameterFloat* ORBDrumAudioProcessor::getStepModulationParameter (int pattern, int track, int step, int voiceParam) const noexcept
{
    return static_cast<juce::AudioParameterFloat*> (&bank.modulation (pattern, track, step, voiceParam));
}

//==============================================================================
static bool isPatternIndex (int pattern) noexcept
{
    return pattern >= 0 && pattern < PatternBank::numPatterns;
}

void ORBDrumAudioProcessor::loadActiveTrackSettings (int pattern)
{
    if (! isPatternIndex (pattern))
        return;

    for (int t = 0; t < numVoices; ++t)
    {
        activeSpeeds[(size_t) t]->setValueNotifyingHost (bank.speed (pattern, t).getValue());
        activeLengths[(size_t) t]->setValueNotifyingHost (bank.length (pattern, t).getValue());
    }
}

void ORBDrumAudioProcessor::storeActiveTrackSettings (int pattern)
{
    if (! isPatternIndex (pattern))
        return;

    for (int t = 0; t < numVoices; ++t)
    {
        bank.speed (pattern, t).setValueNotifyingHost (activeSpeeds[(size_t) t]->getValue());
        bank.length (pattern, t).setValueNotifyingHost (activeLengths[(size_t) t]->getValue());
    }
}

void ORBDrumAudioProcessor::syncBankWithActiveTrack (int pattern)
{
    if (! isPatternIndex (pattern))
        return;

    for (int t = 0; t < numVoices; ++t)
        bank.mask (pattern, t).setValue (activeMasks[(size_t) t]->getValue());

    storeActiveTrackSettings (pattern);
}

void ORBDrumAudioProcessor::switchPattern (int newPattern)
{
    // Runs on the audio thread: every value is set without notification here, and
    // the ACTIVE TRACK parameters' listeners are told from the message thread.
    // Nothing listens to the bank's speed and length objects.
    if (const auto old = currentPatternIndex.load(); isPatternIndex (old))
    {
        for (int t = 0; t < numVoices; ++t)
        {
            bank.mask (old, t).setValue (activeMasks[(size_t) t]->getValue());
            bank.speed (old, t).setValue (activeSpeeds[(size_t) t]->getValue());
            bank.length (old, t).setValue (activeLengths[(size_t) t]->getValue());
        }
    }

    currentPatternIndex.store (newPattern);

    if (! isPatternIndex (newPattern))
        return;

    for (int t = 0; t < numVoices; ++t)
    {
        audioThreadChanges.setValue (maskSlots[(size_t) t], bank.mask (newPattern, t).getValue());
        audioThreadChanges.setValue (speedSlots[(size_t) t], bank.speed (newPattern, t).getValue());
        audioThreadChanges.setValue (lengthSlots[(size_t) t], bank.length (newPattern, t).getValue());
    }
}

//==============================================================================
void ORBDrumAudioProcessor::copyVoiceToClipboard (int voice, juce::ValueTree& clipboard) const
{
    for (const auto p : voiceClipboardOrder)
    {
        const auto* parameter = parameters.getParameter (ParameterIds::voice (voice + 1, p));
        clipboard.setProperty (clipboardName (p), (double) parameter->getValue(), nullptr);
    }
}

void ORBDrumAudioProcessor::pasteVoiceFromClipboard (int voice, const juce::ValueTree& clipboard)
{
    for (const auto p : voiceClipboardOrder)
    {
        auto* parameter = parameters.getParameter (ParameterIds::voice (voice + 1, p));
        const auto value = (float) static_cast<double> (clipboard.getProperty (clipboardName (p), 0.0));
        parameter->setValue (value);
        parameter->sendValueChangedMessageToListeners (value);
    }
}

void ORBDrumAudioProcessor::resetVoice (int voice)
{
    for (const auto& info : VoiceParams::table)
    {
        auto* parameter = parameters.getParameter (ParameterIds::voice (voice + 1, info.parameter));
        const auto value = parameter->getDefaultValue();
        parameter->setValue (value);
        parameter->sendValueChangedMessageToListeners (value);
    }
}

void ORBDrumAudioProcessor::copyPatternToClipboard (int pattern, juce::ValueTree& clipboard)
{
    if (pattern == currentPatternIndex.load())
        syncBankWithActiveTrack (pattern);

    PatternTree::writePattern (bank, pattern, clipboard);
}

void ORBDrumAudioProcessor::pastePatternFromClipboard (int pattern, const juce::ValueTree& clipboard)
{
    PatternTree::readPattern (clipboard, bank, pattern);
}

void ORBDrumAudioProcessor::resetPattern (int pattern)
{
    for (int t = 0; t < PatternBank::numTracks; ++t)
    {
        for (auto* holder : { &bank.mask (pattern, t), &bank.speed (pattern, t), &bank.length (pattern, t) })
            holder->setValueNotifyingHost (holder->getDefaultValue());

        for (int s = 0; s < PatternBank::numSteps; ++s)
            for (int k = 0; k < VoiceParams::count; ++k)
                bank.modulation (pattern, t, s, k).setValue (0.0f);
    }
}

void ORBDrumAudioProcessor::copyVoice (int voice)
{
    voiceClipboard = juce::ValueTree (StateIds::clipboard);
    copyVoiceToClipboard (voice, voiceClipboard);
}

void ORBDrumAudioProcessor::pasteVoice (int voice)
{
    pasteVoiceFromClipboard (voice, voiceClipboard);
}

void ORBDrumAudioProcessor::copyPattern (int pattern)
{
    patternClipboard = juce::ValueTree (StateIds::clipboard);
    copyPatternToClipboard (pattern, patternClipboard);
}

void ORBDrumAudioProcessor::pastePattern (int pattern)
{
    pastePatternFromClipboard (pattern, patternClipboard);
    if (pattern == currentPatternIndex.load())
        requestPatternReload();
}

void ORBDrumAudioProcessor::clearPattern (int pattern)
{
    resetPattern (pattern);
    if (pattern == currentPatternIndex.load())
        requestPatternReload();
}

//==============================================================================
void ORBDrumAudioProcessor::buildProgramList()
{
    programNames.clear();
    numPrograms = 0;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String name (BinaryData::namedResourceList[i]);
        if (name.startsWith ("preset") && name.endsWith ("_bin"))
        {
            programNames.add (name.substring (6, name.length() - 4));
            ++numPrograms;
        }
    }
}

int ORBDrumAudioProcessor::getNumPrograms() { return juce::jmax (1, numPrograms); }
int ORBDrumAudioProcessor::getCurrentProgram() { return currentProgram; }

void ORBDrumAudioProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, numPrograms))
        return;

    currentProgram = index;

    const auto resourceName = "preset" + programNames[index] + "_bin";
    int size = 0;
    if (const auto* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size); data != nullptr && size > 0)
    {
        requestPatternReload();
        setStateInformation (data, size);
    }
}

const juce::String ORBDrumAudioProcessor::getProgramName (int index)
{
    if (! juce::isPositiveAndBelow (index, numPrograms))
        return {};

    return programNames[index].replaceCharacter ('_', ' ');
}

void ORBDrumAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if (juce::isPositiveAndBelow (index, numPrograms))
        programNames.set (index, newName);
}

//==============================================================================
void ORBDrumAudioProcessor::writePatternTree()
{
    PatternTree::write (bank, patternTree);
}

void ORBDrumAudioProcessor::readPatternTree()
{
    PatternTree::read (patternTree, bank);
}

void ORBDrumAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);

    syncBankWithActiveTrack (currentPatternIndex.load());
    writePatternTree();

    // A copy brings the parameter nodes up to date; the pattern tree is attached to
    // it only while it is written, so it never sits in the live parameter tree.
    auto root = parameters.copyState();
    if (auto stale = root.getChildWithName (StateIds::miscData); stale.isValid())
        root.removeChild (stale, nullptr);

    root.appendChild (patternTree, nullptr);
    root.setProperty (StateIds::version, StateIds::currentVersion, nullptr);

    destData.reset();
    {
        juce::MemoryOutputStream stream (destData, false);
        root.writeToStream (stream);
    }

    root.removeChild (patternTree, nullptr);
}

void ORBDrumAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Anything that is not a whole state tree changes nothing at all: neither the
    // parameters nor the patterns the user has edited since the last save.
    auto tree = StateStreamReader::read (data, (size_t) juce::jmax (0, sizeInBytes));
    if (! tree.isValid() || ! tree.hasType (StateIds::parameters))
        return;

    const juce::ScopedLock lock (stateLock);

    // The first pattern node is the bank's; none stays in the parameter tree, so a
    // stale copy can never be written back beside the current one.
    juce::ValueTree restoredPatterns;
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        if (tree.getChild (i).hasType (StateIds::miscData))
        {
            restoredPatterns = tree.getChild (i);
            tree.removeChild (i, nullptr);
        }
    }

    dropNonFiniteParameterValues (tree);
    parameters.replaceState (tree);

    if (restoredPatterns.isValid())
    {
        patternTree = restoredPatterns;
        readPatternTree();
    }

    requestPatternReload();
    stateRestored.store (true);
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
