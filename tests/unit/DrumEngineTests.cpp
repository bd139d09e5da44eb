// The audio path on its own: the engine driven as the processor drives it, but
// without a processor, a parameter tree or the plug-in framework.

#include "support/EngineRig.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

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

TEST (DrumEngine, APatternWaitingForTheNextBarChangesAtTheFirstBarLineTheTransportPlays)
{
    // Pattern B plays track 1 on every step at "x4" (a step every 6000 samples at 120
    // BPM, 48 kHz); pattern A is silent. Pattern B is asked for on the pattern channel
    // at sample 1000; the bar line after it is at sample 96000, the next at 192000.
    struct Case
    {
        const char* what;
        int runningFrom, withoutMainOutputsFrom, withoutMainOutputsUntil;
        int firstHitOfB;
    };

    const Case cases[] {
        // The positions of a stopped block move on at the tempo, across the bar line:
        // no bar is played there, so the change waits for the next one played.
        { "stopped across the first bar line, playing from sample 120000", 120000, 0, 0, 192000 },
        // Nothing is played in blocks without main outputs, but the song goes on: B
        // starts at the bar line there, and its step 2 is the first to sound.
        { "blocks without main outputs across the first bar line", 0, 95744, 96256, 102000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EngineRig rig;
        rig.settings.patternChannelChoice.store ((float) (9 - SequencerSettingValues::firstPatternChannel + 1));
        rig.settings.changeAtOnce.store (0.0f);
        rig.patterns.onSelect = [&rig] (int pattern) { rig.tracks[0].mask.store (pattern == 1 ? 65535.0f : 0.0f); };
        rig.runningFrom = c.runningFrom;
        rig.withoutMainOutputsFrom = c.withoutMainOutputsFrom;
        rig.withoutMainOutputsUntil = c.withoutMainOutputsUntil;

        rig.render (200000, 512, { { 1000, juce::MidiMessage::noteOn (9, 37, 1.0f) } });

        const auto& bus = rig.voiceBus (0);
        const auto firstHit = std::find_if (bus.begin(), bus.end(), [] (float v) { return v != 0.0f; });
        ASSERT_NE (firstHit, bus.end());
        EXPECT_EQ (firstHit - bus.begin(), c.firstHitOfB);
        EXPECT_EQ (rig.patterns.playing, 1);
    }
}

TEST (TransportReader, AStoppedHostStaysPutAndABlockWithoutAPositionCarriesOnFromThere)
{
    // A host stopped at 3.99 quarter notes (120 BPM, 48 kHz, blocks of 512), then
    // playing with a song position that is missing or no number: the block starts
    // where the host stopped, not where the stopped blocks' tempo would have taken it.
    const auto infinity = std::numeric_limits<double>::infinity();
    for (const auto reported : { std::optional<double>(), std::optional (std::numeric_limits<double>::quiet_NaN()),
                                 std::optional (infinity), std::optional (-infinity) })
    {
        SCOPED_TRACE (reported.has_value() ? std::to_string (*reported) : "missing");
        TransportReader reader;
        reader.prepare (1.0 / 48000.0);
        TestPlayHead host;
        host.playing = false;
        host.ppq = 3.99;

        for (int b = 0; b < 3; ++b)
        {
            const auto stopped = reader.read (&host, 512);
            EXPECT_EQ (stopped.state, TrackSequencer::Transport::stopped);
            EXPECT_EQ (stopped.positionAt (511), 3.99);
            EXPECT_FALSE (stopped.startsBar (511));
        }

        host.playing = true;
        host.hasPpq = reported.has_value();
        host.ppq = reported.value_or (0.0);
        const auto playing = reader.read (&host, 512);
        EXPECT_EQ (playing.state, TrackSequencer::Transport::running);
        EXPECT_EQ (playing.startPosition, 3.99);
        EXPECT_EQ (playing.quarterNotesPerSample, 2.0 / 48000.0);
        EXPECT_TRUE (playing.startsBar (240)) << "3.99 + 240 x 1/24000 is the bar line at 4";
    }
}
