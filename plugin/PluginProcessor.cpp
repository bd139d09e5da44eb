#include "plugin/PluginProcessor.h"
#include "base/ParameterIds.h"
#include "plugin/ParameterLayout.h"
#include "base/PlainValueParameter.h"
#include "patterns/StateIds.h"

#include <cmath>
#include <ctime>

namespace ORB
{
    ORBDrumAudioProcessor::BusesProperties ORBDrumAudioProcessor::createBusesProperties()
    {
        auto buses = BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true);

        for (int n = 1; n <= Sequencer::numTracks; ++n)
            buses = buses.withOutput ("Aux " + juce::String (n), juce::AudioChannelSet::stereo(), true);

        return buses;
    }

    ORBDrumAudioProcessor::ORBDrumAudioProcessor()
        : ORBDrumAudioProcessor (MtsLibrary::standardInstallation())
    {
    }

    ORBDrumAudioProcessor::ORBDrumAudioProcessor (const DrumEngine::Options& engineOptions)
        : ORBDrumAudioProcessor (MtsLibrary::standardInstallation(), engineOptions)
    {
    }

    ORBDrumAudioProcessor::ORBDrumAudioProcessor (std::shared_ptr<const MtsLibrary> tuningLibrary, const DrumEngine::Options& engineOptions)
        : AudioProcessor (createBusesProperties()),
          parameters (*this, nullptr, StateIds::parameters, ParameterLayout::create()),
          mtsClient (std::make_unique<MtsClient> (std::move (tuningLibrary))),
          model (parameters),
          learnt (parameters, model),
          state (parameters, model, settings, learnt, feed.stateRestored),
          clipboards (parameters, model),
          edits (model, clipboards, state, programs, loadedKit, static_cast<std::uint32_t> (std::time (nullptr))),
          engine (model, settings.getValues(), *mtsClient, feed, engineOptions)
    {
        bindParameters();
        mapOutputChannels();
        engine.setControllerInput (&learnt);

        // A VST3 host sends the processor back every parameter value the plug-in
        // reports from its message thread, a pattern the engine chose among them.
        model.setHostHandsChoicesBack (wrapperType == wrapperType_VST3);

        // A new instance starts with the default program, which it reports as current.
        programs.select (programs.getCurrent(), state);
        edits.followOutsideRestore();
    }

    ORBDrumAudioProcessor::~ORBDrumAudioProcessor()
    {
        // Unregister from the tuning library before anything else goes away (the engine,
        // which asks it about notes, plays no more).
        mtsClient.reset();
    }

    void ORBDrumAudioProcessor::bindParameters()
    {
        const auto plain = [this] (const juce::String& identifier) {
            const auto* value = PlainValueSource::of (*parameters.getParameter (identifier));
            jassert (value != nullptr);
            return value;
        };

        for (int n = 1; n <= Sequencer::numTracks; ++n)
        {
            FMVoice::ParameterSources voiceSources {};
            for (int k = 0; k < VoiceParams::count; ++k)
                voiceSources[(size_t) k] = plain (ParameterIds::voice (n, static_cast<VoiceParam> (k)));

            engine.setVoiceSources (n - 1, voiceSources);

            FMVoice::CharacterSources characterSources {};
            for (int k = 0; k < CharacterParams::count; ++k)
            {
                characterSources[(size_t) k] = parameters.getRawParameterValue (ParameterIds::voice (n, static_cast<CharacterParam> (k)));
                jassert (characterSources[(size_t) k] != nullptr);
            }

            engine.setVoiceCharacterSources (n - 1, characterSources);

            using ParameterIds::track, ParameterIds::voice;
            engine.setTrackSources (n - 1, { plain (track (n, Sequencer::mask.idSuffix)),
                                             plain (track (n, Sequencer::length.idSuffix)),
                                             plain (track (n, Sequencer::speed.idSuffix)),
                                             plain (voice (n, Sequencer::toggle.idSuffix)),
                                             plain (voice (n, Sequencer::solo.idSuffix)) });
        }
    }

    //==============================================================================
    const juce::String ORBDrumAudioProcessor::getName() const { return "Sabro Kirune"; }

    void ORBDrumAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
    {
        // A rate that is not a positive finite number leaves the voices silent rather than NaN.
        const auto validRate = std::isfinite (sampleRate) && sampleRate > 0.0;
        transport.prepare (validRate ? 1.0 / sampleRate : 0.0);
        lv2Position.prepare (sampleRate);
        preparedSampleRate = validRate ? sampleRate : 0.0;
        preparedOwnPosition = ownSongPosition.load();
        if (preparedOwnPosition != nullptr)
            preparedOwnPosition->prepare (preparedSampleRate);
        engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
        periodBlockMidi.ensureSize ((size_t) DeviceMidi::mergedCapacity);
    }

    void ORBDrumAudioProcessor::releaseResources() {}

    void ORBDrumAudioProcessor::setOwnSongPosition (SongPosition* position) noexcept
    {
        ownSongPosition.store (position);
    }

    void ORBDrumAudioProcessor::processorLayoutsChanged()
    {
        mapOutputChannels();
    }

    void ORBDrumAudioProcessor::mapOutputChannels() noexcept
    {
        const auto channel = [this] (int bus, int channelInBus) {
            const auto* outputBus = getBus (false, bus);
            if (outputBus == nullptr || channelInBus >= outputBus->getNumberOfChannels())
                return -1;

            return getChannelIndexInProcessBlockBuffer (false, bus, channelInBus);
        };

        for (int bus = 0; bus <= Sequencer::numTracks; ++bus)
            for (int c = 0; c < 2; ++c)
                outputChannels[(size_t) (2 * bus + c)].store (channel (bus, c), std::memory_order_relaxed);
    }

    DrumEngine::Outputs ORBDrumAudioProcessor::findOutputs (juce::AudioBuffer<float>& buffer, juce::uint32& channelMask) const noexcept
    {
        // The buffer may hold fewer channels than the buses add up to: an application's
        // own player passes only its sound card's outputs. Only channels that are
        // there get written.
        DrumEngine::Outputs outputs;

        // In the layout every host ends up with, output c is the buffer's channel c: with
        // all of them there, the channels are taken as they lie, without a check each.
        auto inPlace = buffer.getNumChannels() >= numOutputChannels;
        for (int c = 0; c < numOutputChannels; ++c)
            inPlace = inPlace && outputChannels[(size_t) c].load (std::memory_order_relaxed) == c;

        if (inPlace)
        {
            auto* const* const channels = buffer.getArrayOfWritePointers();
            outputs.mainLeft = channels[0];
            outputs.mainRight = channels[1];
            for (size_t b = 0; b < (size_t) Sequencer::numTracks; ++b)
            {
                outputs.auxLeft[b] = channels[2 + 2 * b];
                outputs.auxRight[b] = channels[3 + 2 * b];
            }

            channelMask = (1u << numOutputChannels) - 1u;
            return outputs;
        }

        const auto numChannels = juce::jmin (buffer.getNumChannels(), numOutputChannels);
        channelMask = 0;

        const auto channel = [&] (int output) -> float* {
            const auto index = outputChannels[(size_t) output].load (std::memory_order_relaxed);
            if (! juce::isPositiveAndBelow (index, numChannels))
                return nullptr;

            channelMask |= 1u << index;
            return buffer.getWritePointer (index);
        };

        outputs.mainRight = channel (1);

        // Without its right channel the main pair is not played, and its left is not written.
        if (outputs.mainRight != nullptr)
            outputs.mainLeft = channel (0);

        for (int b = 0; b < Sequencer::numTracks; ++b)
        {
            outputs.auxLeft[(size_t) b] = channel (2 + 2 * b);
            outputs.auxRight[(size_t) b] = channel (3 + 2 * b);
        }

        return outputs;
    }

    juce::AudioPlayHead* ORBDrumAudioProcessor::readPlayHead (int numSamples) noexcept
    {
        auto* host = getPlayHead();
        if (wrapperType != wrapperType_LV2 || host == nullptr)
            return host;

        lv2Position.follow (host, numSamples);
        return &lv2Position;
    }

    void ORBDrumAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        juce::ScopedNoDenormals noDenormals;
        const auto numSamples = buffer.getNumSamples();
        hostPosition.set (transport.read (readPlayHead (numSamples), numSamples));

        // An audio device with a MIDI port of its own hands over its events with the
        // period, each at its frame; they join the player's.
        auto* period = deviceMidi;
        const auto& events = period != nullptr ? period->takeBlock (numSamples, midi, periodBlockMidi) : midi;

        // A player that gives no song position leaves it to the application's own,
        // told of the cycles the device skipped so that the song keeps the device's time.
        auto* own = ownSongPosition.load();
        if (own != nullptr && own != preparedOwnPosition)
            own->prepare (preparedSampleRate);
        preparedOwnPosition = own;

        const auto ownPlays = own != nullptr && hostPosition.beginBlock (numSamples).state == TrackSequencer::Transport::unknown;
        if (const auto skipped = period != nullptr ? period->takeSkippedFrames() : 0; ownPlays && skipped > 0)
            own->skip (skipped);

        // The engine writes every sample of the channels it is given; any other
        // channel the host passes stays silent.
        juce::uint32 outputChannelMask = 0;
        const auto outputs = findOutputs (buffer, outputChannelMask);
        const auto numChannels = buffer.getNumChannels();
        for (int c = numOutputChannels; c < numChannels; ++c)
            buffer.clear (c, 0, numSamples);

        // With every output there, as in any host, no other channel is left to clear.
        const auto outputsThere = juce::jmin (numChannels, numOutputChannels);
        if (outputChannelMask != (1u << outputsThere) - 1u)
            for (int c = 0; c < outputsThere; ++c)
                if (((outputChannelMask >> c) & 1u) == 0)
                    buffer.clear (c, 0, numSamples);

        engine.process (outputs, numSamples, ownPlays ? *own : static_cast<SongPosition&> (hostPosition), events);

        // The buffer goes back to the host as the plug-in's MIDI out: the hits sent as
        // notes, never the incoming events (which would loop back through a host).
        engine.getHitNotes().writeTo (midi);

        // An audio device with a MIDI port of its own puts them out there too.
        if (period != nullptr)
            period->sendBlock (midi);
    }

    double ORBDrumAudioProcessor::getTailLengthSeconds() const { return 2.0; }
    bool ORBDrumAudioProcessor::acceptsMidi() const { return true; }
    bool ORBDrumAudioProcessor::producesMidi() const { return true; }
    bool ORBDrumAudioProcessor::isMidiEffect() const { return false; }

    bool ORBDrumAudioProcessor::hasEditor() const { return true; }

    //==============================================================================
    int ORBDrumAudioProcessor::getNumPrograms() { return juce::jmax (1, programs.size()); }
    int ORBDrumAudioProcessor::getCurrentProgram() { return programs.getCurrent(); }
    const juce::String ORBDrumAudioProcessor::getProgramName (int index) { return programs.getName (index); }
    void ORBDrumAudioProcessor::changeProgramName (int index, const juce::String& newName) { programs.rename (index, newName); }

    void ORBDrumAudioProcessor::setCurrentProgram (int index)
    {
        if (programs.select (index, state))
        {
            edits.getHistory().invalidate();
            engine.getFillSwitch().requestNoteRelease();
            engine.getHitNotes().endAllNotes();
        }
    }

    void ORBDrumAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
    {
        state.save (destData);
    }

    void ORBDrumAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
    {
        if (state.restore (data, sizeInBytes, StateStore::Values::asStored, StateStore::Controllers::fromState))
        {
            edits.getHistory().invalidate();
            engine.getFillSwitch().requestNoteRelease();
            engine.getHitNotes().endAllNotes();
        }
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

        return stereoAuxBuses == Sequencer::numTracks;
    }

} // namespace ORB
