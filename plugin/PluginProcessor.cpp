#include "plugin/PluginProcessor.h"
#include "base/ParameterIds.h"
#include "plugin/ParameterLayout.h"
#include "base/PlainValueParameter.h"
#include "patterns/StateIds.h"

#include <cmath>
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
      parameters (*this, nullptr, StateIds::parameters, ParameterLayout::create()),
      mtsClient (std::make_unique<MtsClient> (std::move (tuningLibrary))),
      model (parameters),
      state (parameters, model, settings, stateRestored),
      clipboards (parameters, model),
      edits (model, clipboards, state, programs, static_cast<std::uint32_t> (std::time (nullptr)))
{
    // No step plays until the audio thread has found one.
    for (auto& step : currentSteps)
        step.store (-1);

    bindParameters();

    // A new instance starts with the default program, which it reports as current.
    programs.select (programs.getCurrent(), state);
}

ORBDrumAudioProcessor::~ORBDrumAudioProcessor()
{
    // Unregister from the tuning library before anything else goes away.
    mtsClient.reset();
}

void ORBDrumAudioProcessor::bindParameters()
{
    for (int n = 1; n <= numVoices; ++n)
    {
        FMVoice::ParameterSources voiceSources {};
        for (int k = 0; k < VoiceParams::count; ++k)
        {
            voiceSources[(size_t) k] = parameters.getRawParameterValue (ParameterIds::voice (n, static_cast<VoiceParam> (k)));
            jassert (voiceSources[(size_t) k] != nullptr);
        }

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
}

void ORBDrumAudioProcessor::seedSkipDraws (juce::int64 seed) noexcept
{
    for (size_t k = 0; k < tracks.size(); ++k)
        tracks[k].setRandomSeed (seed + (juce::int64) k);
}

//==============================================================================
const juce::String ORBDrumAudioProcessor::getName() const { return "Sabro Kirune"; }

void ORBDrumAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A rate that is not a positive finite number leaves the voices silent rather than NaN.
    const auto validRate = std::isfinite (sampleRate) && sampleRate > 0.0;
    secondsPerSample = validRate ? 1.0 / sampleRate : 0.0;
    transport.prepare (secondsPerSample);
    standaloneTransport.prepare (validRate ? sampleRate : 0.0);

    const auto capacity = (size_t) juce::jmax (1, maximumExpectedSamplesPerBlock);
    periodBlockMidi.ensureSize (4096);
    blockPpq.resize (capacity, 0.0);
    for (auto* frames : { &runLeft, &runRight, &runGains })
        frames->resize (capacity, VoiceFrame {});

    const auto pattern = juce::jmax (0, model.peekMirroredPattern());
    for (size_t k = 0; k < (size_t) numVoices; ++k)
    {
        tracks[k].bind (&voices[k], blockPpq.data());
        tracks[k].bindPattern (model.getBank().slices (pattern, (int) k));
        voices[k].prepare (validRate ? sampleRate : 0.0);
    }
}

void ORBDrumAudioProcessor::releaseResources() {}

void ORBDrumAudioProcessor::bindTracksToPattern (int pattern) noexcept
{
    for (int k = 0; k < numVoices; ++k)
        tracks[(size_t) k].bindPattern (model.getBank().slices (pattern, k));
}

void ORBDrumAudioProcessor::requestPatternFromMidi (int pattern) noexcept
{
    if (! juce::isPositiveAndBelow (pattern, Sequencer::numPatterns))
        return;

    if (settings.changesAtOnce())
        changePatternFromMidi (pattern);
    else
        pendingPattern = pattern;   // at the next bar line the block reaches
}

void ORBDrumAudioProcessor::changePatternFromMidi (int pattern) noexcept
{
    // While the message thread hands a state over, the change waits for the next block.
    if (! model.selectFromAudioThread (pattern))
    {
        patternAtNextBlock = pattern;
        return;
    }

    bindTracksToPattern (pattern);
    patternSwitched.store (true);
}

void ORBDrumAudioProcessor::handleMidiEvent (const juce::uint8* data, int numBytes) noexcept
{
    // Raw bytes, so no message object (and for SysEx no allocation) is made here.
    if (numBytes < 1 || data[0] >= 0xf0)
        return;

    const auto channel = data[0] & 0x0f;
    if (numBytes < 3)
        return;

    const auto kind = data[0] & 0xf0;
    const auto note = data[1] & 0x7f;
    const auto velocity = data[2] & 0x7f;

    if (channel + 1 == settings.getPatternChannel())
    {
        if (kind == 0x90 && velocity > 0)
            requestPatternFromMidi (note - SequencerSettings::firstPatternNote);

        return;
    }

    if (channel >= numVoices)
        return;

    auto& voice = voices[(size_t) channel];

    if (kind == 0x90 && velocity > 0)
    {
        // A note either tunes its voice or, when the notes only say when to hit (a
        // pattern exported as MIDI and played back), leaves it at its own tuning.
        if (settings.notesKeepOwnTuning())
            voice.clearNoteFrequency();
        else if (! mtsClient->shouldFilterNote (note, channel))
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
    // The buffer may hold fewer channels than the buses add up to: the Standalone
    // app's player passes only its sound card's outputs. Only channels that are
    // there get written.
    const auto channel = [this, &buffer] (int bus, int channelInBus) -> float*
    {
        const auto* outputBus = getBus (false, bus);
        if (outputBus == nullptr || channelInBus >= outputBus->getNumberOfChannels())
            return nullptr;

        const auto index = getChannelIndexInProcessBlockBuffer (false, bus, channelInBus);
        return juce::isPositiveAndBelow (index, buffer.getNumChannels()) ? buffer.getWritePointer (index) : nullptr;
    };

    OutputChannels channels;
    channels.mainLeft = channel (0, 0);
    channels.mainRight = channel (0, 1);

    if (channels.mainRight == nullptr)
        channels.mainLeft = nullptr;

    // Each voice alone, as its mono sum, on its own bus (one or two channels).
    for (int b = 0; b < numVoices; ++b)
    {
        channels.auxLeft[(size_t) b] = channel (b + 1, 0);
        channels.auxRight[(size_t) b] = channel (b + 1, 1);
    }

    return channels;
}

void ORBDrumAudioProcessor::renderSamples (const OutputChannels& out, int start, int end,
                                           const TransportReader::Block& block, bool soloActive) noexcept
{
    const auto capacity = (int) blockPpq.size();

    std::array<FMVoice*, numVoices> voicePointers {};
    std::array<bool, numVoices> rendered {};

    for (size_t k = 0; k < (size_t) numVoices; ++k)
    {
        voicePointers[k] = &voices[k];
        rendered[k] = tracks[k].isBound();
    }

    for (int chunkStart = start; chunkStart < end; chunkStart += capacity)
    {
        const auto chunkEnd = juce::jmin (end, chunkStart + capacity);

        for (int i = chunkStart; i < chunkEnd; ++i)
            blockPpq[(size_t) (i - chunkStart)] = block.positionAt (i);

        // The step clocks work out the next sample at which any of them acts; the
        // voices render up to it in one run.
        for (int i = chunkStart; i < chunkEnd;)
        {
            const auto run = clockTracks (i, chunkStart, chunkEnd, block);
            const auto local = (size_t) (i - chunkStart);

            laneRenderer.render (voicePointers.data(), rendered.data(), numVoices, run,
                                 runLeft.data() + local, runRight.data() + local);
            mixRun (out, i, local, run, soloActive);
            i += run;
        }
    }
}

int ORBDrumAudioProcessor::clockTracks (int sample, int chunkStart, int chunkEnd, const TransportReader::Block& block) noexcept
{
    if (pendingPattern >= 0 && block.startsBar (sample))
        changePatternFromMidi (std::exchange (pendingPattern, -1));

    const auto local = sample - chunkStart;
    auto run = chunkEnd - sample;

    for (auto& track : tracks)
        run = juce::jmin (run, track.clockSample (local, chunkEnd - chunkStart, block.state, block.quarterNotesPerSample));

    // A pattern waiting for the next bar line changes on that bar's first sample.
    if (pendingPattern >= 0)
        for (int i = sample + 1; i < sample + run; ++i)
            if (block.startsBar (i))
                return i - sample;

    return run;
}

void ORBDrumAudioProcessor::mixRun (const OutputChannels& out, int start, size_t local, int numSamples, bool soloActive) noexcept
{
    const auto* left = runLeft.data() + local;
    const auto* right = runRight.data() + local;
    auto* gains = runGains.data() + local;

    // The fades move on whether or not a solo overrides them.
    for (size_t k = 0; k < (size_t) numVoices; ++k)
    {
        tracks[k].fadeRun (numSamples, &gains[0].value[k], (int) (sizeof (VoiceFrame) / sizeof (float)));

        if (soloActive)
        {
            const auto solo = tracks[k].getSoloValue();
            for (int i = 0; i < numSamples; ++i)
                gains[i].value[k] = solo;
        }
    }

    // Each voice's own bus carries its mono sum, without the fade.
    std::array<float*, 2 * numVoices> aux {};
    int numAux = 0;
    std::array<int, 2 * numVoices> auxVoice {};

    for (int k = 0; k < numVoices; ++k)
        for (auto* channel : { out.auxLeft[(size_t) k], out.auxRight[(size_t) k] })
            if (channel != nullptr)
            {
                aux[(size_t) numAux] = channel + start;
                auxVoice[(size_t) numAux++] = k;
            }

    auto* const mainLeft = out.mainLeft + start;
    auto* const mainRight = out.mainRight + start;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto& l = left[i].value;
        const auto& r = right[i].value;
        const auto& g = gains[i].value;

        // Voice by voice, always in the same order.
        float sumLeft = 0.0f, sumRight = 0.0f;
        for (size_t k = 0; k < (size_t) numVoices; ++k)
        {
            sumLeft += l[k] * g[k];
            sumRight += r[k] * g[k];
        }

        mainLeft[i] = sumLeft;
        mainRight[i] = sumRight;

        for (int a = 0; a < numAux; ++a)
        {
            const auto k = auxVoice[(size_t) a];
            aux[(size_t) a][i] = l[k] + r[k];
        }
    }
}

void ORBDrumAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const auto numSamples = buffer.getNumSamples();

    if (const auto waiting = std::exchange (patternAtNextBlock, -1); waiting >= 0)
        changePatternFromMidi (waiting);

    if (const auto switched = model.followSelection(); switched >= 0)
    {
        bindTracksToPattern (switched);
        patternSwitched.store (true);
    }

    auto block = transport.read (getPlayHead(), numSamples);

    // In the Standalone app an audio device with a MIDI port of its own (JACK) hands
    // over its events with the period, each at its frame; they join the player's.
    const auto& events = [&]() -> const juce::MidiBuffer&
    {
        if (auto* period = usesOwnTransport() ? PeriodMidi::current() : nullptr)
            return period->takeBlock (numSamples, midi, periodBlockMidi);
        return midi;
    }();

    // The Standalone app's player gives no song position: its own transport does.
    const auto ownTransport = usesOwnTransport() && block.state == TrackSequencer::Transport::unknown;
    if (ownTransport)
        block = standaloneTransport.beginBlock (numSamples);

    bool soloActive = false;
    for (const auto& track : tracks)
        soloActive = soloActive || track.getSoloValue() != 0.0f;

    buffer.clear();

    const auto out = findOutputChannels (buffer);
    const auto canRender = out.mainLeft != nullptr && secondsPerSample > 0.0 && ! blockPpq.empty();

    if (! canRender)
    {
        for (const auto metadata : events)
            if (! (ownTransport && standaloneTransport.handleMidi (metadata.data, metadata.numBytes, metadata.samplePosition, block)))
                handleMidiEvent (metadata.data, metadata.numBytes);

        if (ownTransport)
            standaloneTransport.endBlock (numSamples);

        return;
    }

    // Each MIDI event acts at its own sample: render up to it, then handle it.
    int rendered = 0;
    for (const auto metadata : events)
    {
        const auto eventSample = juce::jlimit (rendered, numSamples, metadata.samplePosition);
        renderSamples (out, rendered, eventSample, block, soloActive);

        // A MIDI clock moves the own transport from its own sample on.
        if (! (ownTransport && standaloneTransport.handleMidi (metadata.data, metadata.numBytes, eventSample, block)))
            handleMidiEvent (metadata.data, metadata.numBytes);

        rendered = eventSample;
    }

    renderSamples (out, rendered, numSamples, block, soloActive);

    if (ownTransport)
        standaloneTransport.endBlock (numSamples);

    for (size_t k = 0; k < (size_t) numVoices; ++k)
        currentSteps[k].store (tracks[k].getCurrentStep());
}

double ORBDrumAudioProcessor::getTailLengthSeconds() const { return 2.0; }
bool ORBDrumAudioProcessor::acceptsMidi() const { return true; }
bool ORBDrumAudioProcessor::producesMidi() const { return false; }
bool ORBDrumAudioProcessor::isMidiEffect() const { return false; }

bool ORBDrumAudioProcessor::hasEditor() const { return true; }

//==============================================================================
juce::AudioParameterInt* ORBDrumAudioProcessor::getMaskParameter (int pattern, int track) const noexcept
{
    return static_cast<juce::AudioParameterInt*> (&model.getBank().mask (pattern, track));
}

juce::AudioParameterInt* ORBDrumAudioProcessor::getTrackSettingParameter (int pattern, int track, int which) const noexcept
{
    return static_cast<juce::AudioParameterInt*> (&model.getBank().trackSetting (pattern, track, which));
}

juce::AudioParameterFloat* ORBDrumAudioProcessor::getStepTimeParameter (int pattern, int track, int step) const noexcept
{
    return static_cast<juce::AudioParameterFloat*> (&model.getBank().stepTime (pattern, track, step));
}

juce::AudioParameterFloat* ORBDrumAudioProcessor::getStepSkipParameter (int pattern, int track, int step) const noexcept
{
    return static_cast<juce::AudioParameterFloat*> (&model.getBank().stepSkip (pattern, track, step));
}

juce::AudioParameterFloat* ORBDrumAudioProcessor::getStepModulationParameter (int pattern, int track, int step, int voiceParam) const noexcept
{
    return static_cast<juce::AudioParameterFloat*> (&model.getBank().modulation (pattern, track, step, voiceParam));
}

//==============================================================================
int ORBDrumAudioProcessor::getNumPrograms()                  { return juce::jmax (1, programs.size()); }
int ORBDrumAudioProcessor::getCurrentProgram()               { return programs.getCurrent(); }
const juce::String ORBDrumAudioProcessor::getProgramName (int index) { return programs.getName (index); }
void ORBDrumAudioProcessor::changeProgramName (int index, const juce::String& newName) { programs.rename (index, newName); }

void ORBDrumAudioProcessor::setCurrentProgram (int index)
{
    if (programs.select (index, state))
        edits.getHistory().invalidate();
}

void ORBDrumAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    state.save (destData);
}

void ORBDrumAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (state.restore (data, sizeInBytes))
        edits.getHistory().invalidate();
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
