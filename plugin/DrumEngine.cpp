#include "plugin/DrumEngine.h"

#include <cmath>

namespace ORB
{
    DrumEngine::DrumEngine (AudioPatternSource& patternSource, const SequencerSettingValues& settingValues,
                            const MtsClient& tuningClient, WindowFeed& windowFeed)
        : patterns (patternSource),
          settings (settingValues),
          tuning (tuningClient),
          feed (windowFeed)
    {
        for (size_t k = 0; k < (size_t) numVoices; ++k)
            voicePointers[k] = &voices[k];
    }

    void DrumEngine::setVoiceSources (int voice, const FMVoice::ParameterSources& sources) noexcept
    {
        voices[(size_t) voice].setParameterSources (sources);
    }

    void DrumEngine::setTrackSources (int track, const TrackSequencer::Sources& sources) noexcept
    {
        tracks[(size_t) track].setSources (sources);
    }

    void DrumEngine::seedSkipDraws (juce::int64 seed) noexcept
    {
        for (size_t k = 0; k < tracks.size(); ++k)
            tracks[k].setRandomSeed (seed + (juce::int64) k);
    }

    void DrumEngine::prepare (double sampleRate, int maximumBlockSize)
    {
        const auto validRate = std::isfinite (sampleRate) && sampleRate > 0.0;
        secondsPerSample = validRate ? 1.0 / sampleRate : 0.0;

        const auto capacity = (size_t) juce::jmax (1, maximumBlockSize);
        blockPpq.resize (capacity, 0.0);
        for (auto* frames : { &runLeft, &runRight, &runGains })
            frames->resize (capacity, VoiceFrame {});

        const auto pattern = juce::jmax (0, patterns.playingPattern());
        for (size_t k = 0; k < (size_t) numVoices; ++k)
        {
            tracks[k].bind (&voices[k], blockPpq.data());
            tracks[k].bindPattern (patterns.stepValues (pattern, (int) k));
            voices[k].prepare (validRate ? sampleRate : 0.0);
        }
    }

    //==============================================================================
    void DrumEngine::process (const Outputs& outputs, int numSamples, TransportReader::Block block,
                              const juce::MidiBuffer& midi, StandaloneTransport* ownTransport) noexcept
    {
        followPatterns();

        if (ownTransport != nullptr)
            block = ownTransport->beginBlock (numSamples);

        // A MIDI clock moves the own transport from its own sample on; every other
        // message goes to the voices or the pattern changes.
        const auto handle = [&] (const juce::MidiMessageMetadata& event, int sample)
        {
            if (! (ownTransport != nullptr && ownTransport->handleMidi (event.data, event.numBytes, sample, block)))
                handleMidiEvent (event.data, event.numBytes);
        };

        if (outputs.mainLeft == nullptr || ! canPlay())
        {
            for (const auto event : midi)
                handle (event, juce::jlimit (0, numSamples, event.samplePosition));
        }
        else
        {
            planBlock (outputs);

            // Each MIDI event acts at its own sample: render up to it, then handle it.
            int done = 0;
            for (const auto event : midi)
            {
                const auto eventSample = juce::jlimit (done, numSamples, event.samplePosition);
                renderSamples (done, eventSample, block);
                handle (event, eventSample);
                done = eventSample;
            }

            renderSamples (done, numSamples, block);

            for (size_t k = 0; k < (size_t) numVoices; ++k)
                feed.currentSteps[k].store (tracks[k].getCurrentStep());
        }

        if (ownTransport != nullptr)
            ownTransport->endBlock (numSamples);
    }

    void DrumEngine::planBlock (const Outputs& outputs)
    {
        plan.outputs = &outputs;

        plan.soloActive = false;
        for (const auto& track : tracks)
            plan.soloActive = plan.soloActive || track.getSoloValue() != 0.0f;

        // Each voice's own bus carries its mono sum, on the channels that are there.
        plan.numAux = 0;
        for (int k = 0; k < numVoices; ++k)
            for (auto* channel : { outputs.auxLeft[(size_t) k], outputs.auxRight[(size_t) k] })
                if (channel != nullptr)
                {
                    plan.auxChannels[(size_t) plan.numAux] = channel;
                    plan.auxVoices[(size_t) plan.numAux++] = k;
                }

        for (size_t k = 0; k < (size_t) numVoices; ++k)
            renderedVoices[k] = tracks[k].isBound();
    }

    //==============================================================================
    void DrumEngine::followPatterns() noexcept
    {
        if (const auto waiting = std::exchange (patternAtNextBlock, -1); waiting >= 0)
            changePatternFromMidi (waiting);

        if (const auto switched = patterns.followSelection(); switched >= 0)
        {
            bindTracksToPattern (switched);
            feed.patternSwitched.store (true);
        }
    }

    void DrumEngine::bindTracksToPattern (int pattern) noexcept
    {
        for (int k = 0; k < numVoices; ++k)
            tracks[(size_t) k].bindPattern (patterns.stepValues (pattern, k));
    }

    void DrumEngine::requestPatternFromMidi (int pattern) noexcept
    {
        if (! juce::isPositiveAndBelow (pattern, Sequencer::numPatterns))
            return;

        if (settings.changesAtOnce())
            changePatternFromMidi (pattern);
        else
            pendingPattern = pattern;   // at the next bar line the block reaches
    }

    void DrumEngine::changePatternFromMidi (int pattern) noexcept
    {
        // While another thread hands a state over, the change waits for the next block.
        if (! patterns.selectFromAudioThread (pattern))
        {
            patternAtNextBlock = pattern;
            return;
        }

        bindTracksToPattern (pattern);
        feed.patternSwitched.store (true);
    }

    void DrumEngine::handleMidiEvent (const juce::uint8* data, int numBytes) noexcept
    {
        // Raw bytes, so no message object (and for SysEx no allocation) is made here.
        if (numBytes < 3 || data[0] >= 0xf0)
            return;

        const auto channel = data[0] & 0x0f;
        const auto kind = data[0] & 0xf0;
        const auto note = data[1] & 0x7f;
        const auto velocity = data[2] & 0x7f;

        if (channel + 1 == settings.patternChannel())
        {
            if (kind == 0x90 && velocity > 0)
                requestPatternFromMidi (note - SequencerSettingValues::firstPatternNote);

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
            else if (! tuning.shouldFilterNote (note, channel))
                voice.setNoteFrequency (tuning.noteFrequency (note, channel));

            voice.trigger (nullptr);
        }
        else if (kind == 0x80 || kind == 0x90)
        {
            voice.clearNoteFrequency();
        }
    }

    //==============================================================================
    void DrumEngine::renderSamples (int start, int end, const TransportReader::Block& block) noexcept
    {
        const auto capacity = (int) blockPpq.size();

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

                batchRenderer.render (voicePointers.data(), renderedVoices.data(), numVoices, run,
                                     runLeft.data() + local, runRight.data() + local);
                mixRun (i, local, run);
                i += run;
            }
        }
    }

    int DrumEngine::clockTracks (int sample, int chunkStart, int chunkEnd, const TransportReader::Block& block) noexcept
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

    void DrumEngine::mixRun (int start, size_t local, int numSamples) noexcept
    {
        const auto* left = runLeft.data() + local;
        const auto* right = runRight.data() + local;
        auto* gains = runGains.data() + local;

        // The fades move on whether or not a solo overrides them.
        for (size_t k = 0; k < (size_t) numVoices; ++k)
        {
            tracks[k].fadeRun (numSamples, &gains[0].value[k], (int) (sizeof (VoiceFrame) / sizeof (float)));

            if (plan.soloActive)
            {
                const auto solo = tracks[k].getSoloValue();
                for (int i = 0; i < numSamples; ++i)
                    gains[i].value[k] = solo;
            }
        }

        auto* const mainLeft = plan.outputs->mainLeft + start;
        auto* const mainRight = plan.outputs->mainRight + start;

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
        }

        // Each voice's own bus: its mono sum, without the fade.
        for (int a = 0; a < plan.numAux; ++a)
        {
            const auto k = (size_t) plan.auxVoices[(size_t) a];
            auto* const aux = plan.auxChannels[(size_t) a] + start;

            for (int i = 0; i < numSamples; ++i)
                aux[i] = left[i].value[k] + right[i].value[k];
        }
    }
}
