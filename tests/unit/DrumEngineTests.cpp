// The audio path on its own: the engine driven as the processor drives it, but
// without a processor, a parameter tree or the plug-in framework.

#include "host/OnsetDetector.h"
#include "patterns/PatternBank.h"
#include "plugin/DrumEngine.h"

#include <gtest/gtest.h>

using namespace ORB;

namespace
{
    /** A pattern bank that always plays pattern 0, as the model would once it has
        mirrored it. */
    struct FixedPatternSource final : AudioPatternSource
    {
        int followSelection() noexcept override                       { return std::exchange (firstBlock, false) ? 0 : -1; }
        bool selectFromAudioThread (int) noexcept override            { return true; }
        int playingPattern() const noexcept override                  { return 0; }
        TrackStepValues stepValues (int pattern, int track) const noexcept override { return bank.slices (pattern, track); }

        PatternBank bank;
        bool firstBlock = true;
    };

    /** Six voices at their default sounds and six tracks, from plain values. */
    struct EngineRig
    {
        EngineRig()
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

        struct TrackValues
        {
            std::atomic<float> mask { 0.0f }, length { 16.0f }, speed { 7.0f }, toggle { 1.0f }, solo { 0.0f };
        };

        /** Plays numSamples at 120 BPM from the song's start in blocks; returns the
            first sample of each hit on each voice's own bus. */
        std::array<std::vector<int>, Sequencer::numTracks> play (int numSamples, int blockSize)
        {
            engine.prepare (48000.0, blockSize);
            channels.assign (14, std::vector<float> ((size_t) numSamples, 0.0f));
            std::array<std::vector<int>, Sequencer::numTracks> hits;

            for (int start = 0; start < numSamples; start += blockSize)
            {
                const auto n = juce::jmin (blockSize, numSamples - start);

                DrumEngine::Outputs outputs;
                outputs.mainLeft = channels[0].data() + start;
                outputs.mainRight = channels[1].data() + start;
                for (size_t v = 0; v < (size_t) Sequencer::numTracks; ++v)
                {
                    outputs.auxLeft[v] = channels[2 + 2 * v].data() + start;
                    outputs.auxRight[v] = channels[3 + 2 * v].data() + start;
                }

                TransportReader::Block block;
                block.state = TrackSequencer::Transport::running;
                block.quarterNotesPerSample = 120.0 / 60.0 / 48000.0;
                block.startPosition = start * block.quarterNotesPerSample;

                engine.process (outputs, n, block, {}, nullptr);
            }

            for (size_t v = 0; v < (size_t) Sequencer::numTracks; ++v)
            {
                const auto& bus = channels[2 + 2 * v];
                juce::AudioBuffer<float> buffer (1, numSamples);
                buffer.copyFrom (0, 0, bus.data(), numSamples);
                hits[v] = OnsetDetector().detect (buffer, 48000.0);
            }

            return hits;
        }

        FixedPatternSource patterns;
        SequencerSettingValues settings;
        MtsClient tuning { std::shared_ptr<const MtsLibrary>() };
        WindowFeed feed;
        DrumEngine engine { patterns, settings, tuning, feed };

        std::array<std::array<std::atomic<float>, VoiceParams::count>, Sequencer::numTracks> knobs;
        std::array<TrackValues, Sequencer::numTracks> tracks;
        std::vector<std::vector<float>> channels;
    };
}

TEST (DrumEngine, PlaysItsTracksOnTheSongsGridWithoutAProcessor)
{
    // Track 1 on step 1 of 16 (a hit every bar), track 3 on every step at "x2".
    for (const auto blockSize : { 512, 2048, 37 })
    {
        SCOPED_TRACE (blockSize);
        EngineRig rig;
        rig.tracks[0].mask.store (1.0f);
        rig.tracks[2].mask.store (65535.0f);
        rig.tracks[2].speed.store (5.0f);

        const auto hits = rig.play (2 * 96000, blockSize);

        // Each hit within the first samples of its step (the step clock's window).
        const auto onGrid = [] (const std::vector<int>& found, int spacing, size_t count)
        {
            if (found.size() != count)
                return false;

            for (size_t n = 0; n < found.size(); ++n)
                if (found[n] < (int) n * spacing || found[n] > (int) n * spacing + 24)
                    return false;

            return true;
        };

        EXPECT_TRUE (onGrid (hits[0], 96000, 2)) << "a hit a bar: 96000 samples at 120 BPM";
        EXPECT_TRUE (onGrid (hits[2], 12000, 16)) << "eighths for two bars";

        for (const auto v : { 1, 3, 4, 5 })
            EXPECT_TRUE (hits[(size_t) v].empty()) << "voice " << v + 1;

        // The steps the window would mark, and the main mix of the voices.
        EXPECT_EQ (rig.feed.currentSteps[0].load(), 15);
        EXPECT_NE (rig.channels[0][100], 0.0f);
    }
}
