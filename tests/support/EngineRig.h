#pragma once

// The audio path on its own: the engine driven as the processor drives it, but
// without a processor, a parameter tree or the plug-in framework.

#include "host/OnsetDetector.h"
#include "patterns/ChainHandOver.h"
#include "patterns/PatternBank.h"
#include "engine/BlockSongPosition.h"
#include "engine/DrumEngine.h"
#include "standalone/StandaloneTransport.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ORB::EngineTest
{
    /** A pattern bank that plays pattern 0, as the model would once it has mirrored it,
        until a pattern change from MIDI selects another; onSelect then loads that
        pattern's live track values, as the model's mirror does. */
    struct FixedPatternSource final : PatternSource
    {
        explicit FixedPatternSource (PatternBank& bankToPlay) : bank (bankToPlay) {}

        int followSelection() noexcept override { return std::exchange (firstBlock, false) ? playing : -1; }

        bool selectFromAudioThread (int pattern) noexcept override
        {
            playing = pattern;
            if (onSelect)
                onSelect (pattern);
            return true;
        }

        int playingPattern() const noexcept override { return playing; }
        TrackStepValues stepValues (int pattern, int track) const noexcept override { return bank.slices (pattern, track); }

        // The chain as the model hands it over (publish it before playing).
        void followChain() noexcept override { chain.follow(); }
        int chainedPatternAt (juce::int64 bar) const noexcept override { return chain.patternAtBar (bar); }

        PatternBank& bank;
        ChainHandOver chain;
        bool firstBlock = true;
        int playing = 0;
        std::function<void (int)> onSelect;
    };

    /** Six voices at their default sounds and six tracks, from plain values. */
    struct EngineRig
    {
        explicit EngineRig (const DrumEngine::Options& options = {})
            : ownBank (std::make_unique<PatternBank>()),
              patterns (*ownBank),
              engine (patterns, settings, tuning, feed, options)
        {
            connect();
        }

        /** Plays a bank that outlives the rig: building a bank's twenty thousand value
            objects costs far more than a short rendering. */
        explicit EngineRig (PatternBank& sharedBank, const DrumEngine::Options& options = {})
            : patterns (sharedBank),
              engine (patterns, settings, tuning, feed, options)
        {
            connect();
        }

    private:
        void connect()
        {
            for (int v = 0; v < Sequencer::numTracks; ++v)
            {
                FMVoice::ParameterSources sources {};
                for (int k = 0; k < VoiceParams::count; ++k)
                {
                    knobs[(size_t) v][(size_t) k].store (VoiceParams::table[(size_t) k].defaultValue);
                    sources[(size_t) k] = &knobs[(size_t) v][(size_t) k];
                }

                engine.setVoiceSources (v, sources);

                auto& t = tracks[(size_t) v];
                engine.setTrackSources (v, { &t.mask, &t.length, &t.speed, &t.toggle, &t.solo });
            }
        }

        std::unique_ptr<PatternBank> ownBank;

    public:
        struct TrackValues
        {
            std::atomic<float> mask { 0.0f }, length { 16.0f }, speed { 7.0f }, toggle { 1.0f }, solo { 0.0f };
        };

        /** A MIDI message at a sample of the whole rendering. */
        struct TimedMessage
        {
            int sample;
            juce::MidiMessage message;
        };

        void setKnob (int voice, VoiceParam p, float value) { knobs[(size_t) voice][(size_t) VoiceParams::index (p)].store (value); }

        /** Plays numSamples at 120 BPM from the song's start in blocks, with the MIDI
            messages at their samples; the main pair is channels[0..1], voice v's own bus
            channels[2 + 2v] (its mono sum; the right channel holds the same). */
        void render (int numSamples, int blockSize, const std::vector<TimedMessage>& midi = {}, double sampleRate = 48000.0)
        {
            engine.prepare (sampleRate, blockSize);
            if (ownTransport != nullptr)
                ownTransport->prepare (sampleRate);
            channels.assign (14, std::vector<float> ((size_t) numSamples, 0.0f));

            for (int start = 0; start < numSamples; start += blockSize)
            {
                const auto n = juce::jmin (blockSize, numSamples - start);

                DrumEngine::Outputs outputs;
                if (start < withoutMainOutputsFrom || start >= withoutMainOutputsUntil)
                {
                    outputs.mainLeft = channels[0].data() + start;
                    outputs.mainRight = channels[1].data() + start;
                }
                for (size_t v = 0; v < (size_t) Sequencer::numTracks; ++v)
                {
                    outputs.auxLeft[v] = channels[2 + 2 * v].data() + start;
                    outputs.auxRight[v] = channels[3 + 2 * v].data() + start;
                }

                TransportReader::Block block;
                block.state = start >= runningFrom ? TrackSequencer::Transport::running : TrackSequencer::Transport::stopped;
                block.quarterNotesPerSample = 120.0 / 60.0 / sampleRate;
                block.startPosition = start * block.quarterNotesPerSample;

                juce::MidiBuffer events;
                for (const auto& timed : midi)
                    if (timed.sample >= start && timed.sample < start + n)
                        events.addEvent (timed.message, timed.sample - start);

                // The app's own transport, when one is given, makes the song position.
                position.set (block);
                engine.process (outputs, n, ownTransport != nullptr ? static_cast<SongPosition&> (*ownTransport) : position, events);
            }
        }

        /** Voice v's own bus (0-based v). */
        const std::vector<float>& voiceBus (int v) const { return channels[2 + 2 * (size_t) v]; }

        /** Like render; returns the first sample of each hit on each voice's own bus. */
        std::array<std::vector<int>, Sequencer::numTracks> play (int numSamples, int blockSize)
        {
            render (numSamples, blockSize);

            std::array<std::vector<int>, Sequencer::numTracks> hits;
            for (size_t v = 0; v < (size_t) Sequencer::numTracks; ++v)
            {
                const auto& bus = voiceBus ((int) v);
                juce::AudioBuffer<float> buffer (1, numSamples);
                buffer.copyFrom (0, 0, bus.data(), numSamples);
                hits[v] = OnsetDetector().detect (buffer, 48000.0);
            }

            return hits;
        }

        /** Blocks that start before this sample are played with the transport stopped. */
        int runningFrom = 0;

        /** Blocks that start in [from, until) have no main outputs (nothing is played). */
        int withoutMainOutputsFrom = 0, withoutMainOutputsUntil = 0;

        /** The Standalone app's own transport, which then moves the engine in place of
            the steady one (its MIDI clock messages come with the MIDI). */
        StandaloneTransport* ownTransport = nullptr;

        FixedPatternSource patterns;
        SequencerSettingValues settings;
        MtsClient tuning { std::shared_ptr<const MtsLibrary>() };
        WindowFeed feed;
        DrumEngine engine;
        BlockSongPosition position;

        std::array<std::array<std::atomic<float>, VoiceParams::count>, Sequencer::numTracks> knobs;
        std::array<TrackValues, Sequencer::numTracks> tracks;
        std::vector<std::vector<float>> channels;
    };
}
