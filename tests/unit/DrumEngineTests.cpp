// The audio path on its own: the engine driven as the processor drives it, but
// without a processor, a parameter tree or the plug-in framework.

#include "support/EngineRig.h"

#include <gtest/gtest.h>

using namespace ORB;
using ORB::EngineTest::EngineRig;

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

        // Each hit within the first samples of its step (the TrackSequencer's window).
        const auto onGrid = [] (const std::vector<int>& found, int spacing, size_t count) {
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

namespace
{
    struct RecordedHits final : StepHitListener
    {
        void stepHit (const StepHit& hit) noexcept override { hits.push_back (hit); }

        std::vector<StepHit> hits;
    };
}

TEST (DrumEngine, TellsItsListenerEachStepHitWithItsSampleStepRollAndModulation)
{
    // Track 2, two steps long, plays its step 1 as a roll of two (a hit every 3000
    // samples at "x4", 120 BPM, 48 kHz), with a modulation of its own; a MIDI note on
    // voice 5 is no step's hit.
    EngineRig rig;
    rig.tracks[1].mask.store (1.0f);
    rig.tracks[1].length.store (2.0f);
    auto& bank = rig.patterns.bank;
    bank.stepRepeats (0, 1, 0).setValue (bank.stepRepeats (0, 1, 0).convertTo0to1 (2.0f));
    bank.modulation (0, 1, 0, 4).setValue (0.75f);

    RecordedHits recorded;
    recorded.hits.reserve (16);
    rig.engine.setStepHitListener (&recorded);
    rig.render (24000, 24000, { { 100, juce::MidiMessage::noteOn (5, 60, 1.0f) } });

    struct Expected
    {
        int sample, step, repeat;
    };

    const std::vector<Expected> expected { { 0, 0, 0 }, { 3000, 0, 1 }, { 12000, 0, 0 }, { 15000, 0, 1 } };
    ASSERT_EQ (recorded.hits.size(), expected.size());

    for (size_t n = 0; n < expected.size(); ++n)
    {
        const auto& hit = recorded.hits[n];
        SCOPED_TRACE (n);
        EXPECT_EQ (hit.track, 1);
        EXPECT_NEAR (hit.sample, expected[n].sample, 1);
        EXPECT_EQ (hit.step, expected[n].step);
        EXPECT_EQ (hit.repeat, expected[n].repeat);

        for (int k = 0; k < VoiceParams::count; ++k)
            EXPECT_EQ (hit.modulation[(size_t) k], bank.modulation (0, 1, 0, k).getValue()) << "amount " << k;
    }

    EXPECT_EQ (recorded.hits[0].modulation[4], 0.75f);
}
