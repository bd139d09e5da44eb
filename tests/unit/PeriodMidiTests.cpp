// MIDI that an audio device hands over with its period (the Standalone app's JACK
// port) reaches the processor at its frames, also when the app's player splits the
// period; and a host that reports the bar and its transport time but no song
// position (jalv's LV2 transport) is followed through relocations.

#include "support/ProcessorRunner.h"
#include "support/StandaloneProcessor.h"
#include "standalone/PeriodMidi.h"
#include "standalone/SkippedFrames.h"
#include "engine/TransportReader.h"

#include <gtest/gtest.h>

#include <set>

using namespace ORB;

namespace
{
    constexpr double sampleRate = 48000.0;

    std::vector<std::pair<int, int>> positionsAndStatus (const juce::MidiBuffer& buffer)
    {
        std::vector<std::pair<int, int>> result;
        for (const auto metadata : buffer)
            result.emplace_back (metadata.samplePosition, metadata.data[0]);
        return result;
    }

    std::unique_ptr<StandaloneProcessor> makeStandalone() { return StandaloneProcessor::make(); }

    /** The Standalone app's player: a clock, no song position. */
    class ClockOnly : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setTimeInSamples (0);
            return info;
        }
    };

    /** What the LV2 wrapper passes on from jalv: bar, tempo, transport time; no beat. */
    class BarOnly : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! reports)
                return {};

            PositionInfo info;
            info.setBarCount (bar);
            info.setBpm (bpm);
            info.setTimeInSamples (samples);
            info.setTimeSignature (TimeSignature { 4, 4 });
            info.setIsPlaying (true);
            return info;
        }

        bool reports = true;
        juce::int64 bar = 0, samples = 0;
        double bpm = 120.0;
    };
}

TEST (PeriodMidi, EachBlockGetsTheEventsOfItsOwnFrames)
{
    PeriodMidi period;
    period.begin (256);
    const juce::uint8 clock[] = { 0xf8 }, start[] = { 0xfa }, note[] = { 0x90, 60, 100 };
    period.add (0, start, 1);
    period.add (10, clock, 1);
    period.add (100, note, 3);
    period.add (200, clock, 1);

    juce::MidiBuffer fromPlayer, merged;
    fromPlayer.addEvent (juce::MidiMessage::noteOff (2, 60), 50);

    // The player splits the period into 128 + 128 samples.
    const auto& first = period.takeBlock (128, fromPlayer, merged);
    EXPECT_EQ (positionsAndStatus (first), (std::vector<std::pair<int, int>> { { 0, 0xfa }, { 10, 0xf8 }, { 50, 0x81 }, { 100, 0x90 } }));

    juce::MidiBuffer empty;
    const auto& second = period.takeBlock (128, empty, merged);
    EXPECT_EQ (positionsAndStatus (second), (std::vector<std::pair<int, int>> { { 72, 0xf8 } }));

    // A block with no event of the period keeps the player's own buffer.
    period.begin (64);
    EXPECT_EQ (&period.takeBlock (64, fromPlayer, merged), &fromPlayer);
}

TEST (PeriodMidi, DropsWhatExceedsItsRoomAndCountsIt)
{
    PeriodMidi period;
    period.begin (64);
    const juce::uint8 clock[] = { 0xf8 };
    for (int i = 0; i < PeriodMidi::maxEvents + 3; ++i)
        period.add (0, clock, 1);
    EXPECT_EQ (period.getNumEvents(), PeriodMidi::maxEvents);
    EXPECT_EQ (period.getNumDropped(), 3);
}

TEST (PeriodMidi, AMergedBlockHoldsAWholePeriodAndNeverOutgrowsItsRoom)
{
    // A period full to both limits: short notes, then one SysEx with the bytes left.
    const juce::uint8 note[] = { 0x92, 64, 90 };
    std::vector<juce::uint8> sysex ((size_t) (PeriodMidi::maxBytes - 3 * (PeriodMidi::maxEvents - 1)), 0x22);
    sysex.front() = 0xf0;
    sysex.back() = 0xf7;

    const auto fill = [&] (PeriodMidi& period) {
        period.begin (256);
        for (int i = 0; i < PeriodMidi::maxEvents - 1; ++i)
            period.add (i / 4, note, 3);
        period.add (255, sysex.data(), (int) sysex.size());
        ASSERT_EQ (period.getNumEvents(), PeriodMidi::maxEvents);
        ASSERT_EQ (period.getNumDropped(), 0);
    };

    juce::MidiBuffer merged;
    merged.ensureSize ((size_t) PeriodMidi::mergedCapacity);

    // Alone, every event of the full period gets through, the SysEx last and whole.
    PeriodMidi period;
    fill (period);
    const juce::MidiBuffer none;
    const auto& whole = period.takeBlock (256, none, merged);
    EXPECT_EQ (whole.getNumEvents(), PeriodMidi::maxEvents);
    EXPECT_EQ (whole.getLastEventTime(), 255);
    EXPECT_EQ (period.getNumDropped(), 0);

    // Beside more of the player's own events than the room left takes, the events
    // past the room are dropped and counted; the buffer stays within its room.
    juce::MidiBuffer fromPlayer;
    for (int i = 0; i < 2000; ++i)
        fromPlayer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i % 256);

    fill (period);
    const auto& crowded = period.takeBlock (256, fromPlayer, merged);
    EXPECT_LE (merged.data.size(), PeriodMidi::mergedCapacity);
    EXPECT_GT (period.getNumDropped(), 0);
    EXPECT_EQ (crowded.getNumEvents() + period.getNumDropped(), 2000 + PeriodMidi::maxEvents);

    int previous = 0;
    for (const auto metadata : crowded)
    {
        EXPECT_GE (metadata.samplePosition, previous);
        previous = metadata.samplePosition;
    }
}

TEST (PeriodMidi, TheProcessorTakesTheHandedPeriodsEventsAtTheirFrames)
{
    auto processor = makeStandalone();
    ClockOnly player;
    processor->setPlayHead (&player);
    processor->prepareToPlay (sampleRate, 256);

    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 256);
    juce::MidiBuffer none;

    // A note on channel 1 at frame 100 of the second half of a split period.
    PeriodMidi period;
    period.begin (512);
    const juce::uint8 note[] = { 0x90, 60, 100 };
    period.add (356, note, 3);

    processor->setDeviceMidi (&period);
    processor->processBlock (buffer, none);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f) << "nothing before the note's frame";
    processor->processBlock (buffer, none);
    processor->setDeviceMidi (nullptr);

    EXPECT_EQ (buffer.getMagnitude (0, 100), 0.0f);
    EXPECT_GT (buffer.getMagnitude (0, 100, 156), 0.0f) << "the hit starts at the note's frame";
    processor->setPlayHead (nullptr);
}

TEST (PeriodMidi, APeriodTakenBackReachesTheProcessorNoMore)
{
    // The device takes its period back after its callback: events it still holds
    // (and a later period's) do not leak into a block the device did not hand it to.
    auto processor = makeStandalone();
    ClockOnly player;
    processor->setPlayHead (&player);
    processor->prepareToPlay (sampleRate, 256);

    PeriodMidi period;
    period.begin (512);
    const juce::uint8 note[] = { 0x90, 60, 100 };
    period.add (300, note, 3);

    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 256);
    juce::MidiBuffer none;
    processor->setDeviceMidi (&period);
    processor->processBlock (buffer, none);
    processor->setDeviceMidi (nullptr);
    processor->processBlock (buffer, none);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    processor->setPlayHead (nullptr);
}

TEST (PeriodMidi, WhatTheProcessorSendsKeepsItsFramesOfThePeriodUpToItsRoom)
{
    PeriodMidi period;
    period.begin (512);
    juce::MidiBuffer none, merged, sent;

    // The player splits the period; each block's events come back at their frames.
    period.takeBlock (256, none, merged);
    sent.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    sent.addEvent (juce::MidiMessage::noteOff (1, 60), 200);
    period.sendBlock (sent);
    period.takeBlock (256, none, merged);
    sent.clear();
    sent.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 127), 5);
    period.sendBlock (sent);

    std::vector<std::pair<int, int>> frames;
    period.forEachSent ([&] (int frame, const juce::uint8* data, int numBytes) {
        EXPECT_EQ (numBytes, 3);
        frames.emplace_back (frame, data[0]);
    });
    EXPECT_EQ (frames, (std::vector<std::pair<int, int>> { { 10, 0x90 }, { 200, 0x80 }, { 261, 0x99 } }));

    // Past its room the period drops and counts; the next period starts empty.
    sent.clear();
    for (int i = 0; i < PeriodMidi::maxEvents; ++i)
        sent.addEvent (juce::MidiMessage::noteOff (2, 60), 100);
    period.sendBlock (sent);
    EXPECT_EQ (period.getNumSent(), PeriodMidi::maxEvents);
    EXPECT_EQ (period.getNumSentDropped(), 3);
    period.begin (512);
    EXPECT_EQ (period.getNumSent(), 0);
}

TEST (PeriodMidi, TheAppsHitsSentAsMidiGoOutWithThePeriodAtTheirFrames)
{
    auto processor = makeStandalone();
    processor->getEdits().setValue (ModelValue::host (processor->getSettings().getSendHitsSetting()), 1.0f);
    ClockOnly player;
    processor->setPlayHead (&player);
    processor->prepareToPlay (sampleRate, 256);
    processor->getStandaloneTransport().play();

    // Periods of 1024 frames, each played in four blocks; the notes the processor
    // hands back to the player are the ones the period puts out, frame for frame.
    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 256);
    PeriodMidi period;
    std::vector<std::pair<int, int>> returned, putOut;
    for (int p = 0; p < 40; ++p)
    {
        period.begin (1024);
        processor->setDeviceMidi (&period);
        for (int b = 0; b < 4; ++b)
        {
            juce::MidiBuffer midi;
            processor->processBlock (buffer, midi);
            for (const auto event : midi)
                returned.emplace_back (p * 1024 + b * 256 + event.samplePosition, event.data[0]);
        }
        processor->setDeviceMidi (nullptr);
        period.forEachSent ([&] (int frame, const juce::uint8* data, int) { putOut.emplace_back (p * 1024 + frame, data[0]); });
    }

    EXPECT_GT (returned.size(), 10u);
    EXPECT_EQ (putOut, returned);
    processor->setPlayHead (nullptr);
}

TEST (TransportReader, AHostReportingTheBarAndItsTimeButNoBeatIsFollowedThroughRelocations)
{
    TransportReader reader;
    reader.prepare (1.0 / sampleRate);
    BarOnly host;

    // Rolling from the start.
    auto block = reader.read (&host, 256);
    EXPECT_EQ (block.state, TrackSequencer::Transport::running);
    EXPECT_DOUBLE_EQ (block.startPosition, 0.0);
    EXPECT_DOUBLE_EQ (block.quarterNotesPerSample, 2.0 / sampleRate);

    // Blocks without a report carry on.
    host.reports = false;
    block = reader.read (&host, 256);
    EXPECT_DOUBLE_EQ (block.startPosition, 256 * 2.0 / sampleRate);

    // Relocated to 30 s at 120 BPM: 60 quarter notes, bar 15 (counted from 0).
    host.reports = true;
    host.samples = 30 * 48000;
    host.bar = 15;
    block = reader.read (&host, 256);
    EXPECT_DOUBLE_EQ (block.startPosition, 60.0);

    // A tempo change in JACK's simplest tempo map moves the song to time x tempo.
    host.bpm = 100.0;
    host.bar = 12;
    block = reader.read (&host, 256);
    EXPECT_DOUBLE_EQ (block.startPosition, 50.0);
    EXPECT_DOUBLE_EQ (block.quarterNotesPerSample, 100.0 / 60.0 / sampleRate);

    // Time and tempo that do not fall in the reported bar (another tempo map): the
    // bar's start, unless the song is already in that bar.
    host.samples = 0;
    host.bar = 20;
    block = reader.read (&host, 256);
    EXPECT_DOUBLE_EQ (block.startPosition, 80.0);
    block = reader.read (&host, 256);
    EXPECT_DOUBLE_EQ (block.startPosition, 80.0 + 256 * 100.0 / 60.0 / sampleRate);
}

TEST (PeriodMidi, ASteadyMidiClockPlacesEveryHitOnItsClock)
{
    // The app on JACK: a clock every 1000 frames (120 BPM at 48 kHz) through the port,
    // in periods of 256 frames, each clock at its frame; in the second run the server
    // skips some periods (xruns) between clocks, and the device tells
    // the processor how many frames went by.
    constexpr int period = 256, spacing = 1000, firstClock = 1100, numPeriods = 48000 * 5 / period;
    for (const auto& skipped : { std::set<int> {}, std::set<int> { 150, 231, 400, 401 } })
    {
        SCOPED_TRACE (skipped.size());
        auto processor = makeStandalone();
        processor->getStandaloneTransport().setClockSource (StandaloneTransport::ClockSource::midiClock);
        ClockOnly player;
        processor->setPlayHead (&player);
        processor->prepareToPlay (sampleRate, period);

        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), period);
        std::vector<float> snare; // voice 2's own bus, frame by frame
        juce::MidiBuffer none;
        PeriodMidi midi;
        const juce::uint8 start[] = { 0xfa }, clock[] = { 0xf8 };
        int framesSkipped = 0;

        for (int p = 0; p < numPeriods; ++p)
        {
            if (skipped.count (p) > 0)
            {
                framesSkipped += period;
                snare.insert (snare.end(), (size_t) period, 0.0f);
                continue;
            }

            midi.begin (period, std::exchange (framesSkipped, 0));
            for (int frame = p * period; frame < (p + 1) * period; ++frame)
            {
                if (frame == firstClock - 500)
                    midi.add (frame - p * period, start, 1);
                if (frame >= firstClock && (frame - firstClock) % spacing == 0)
                    midi.add (frame - p * period, clock, 1);
            }

            processor->setDeviceMidi (&midi);
            processor->processBlock (buffer, none);
            processor->setDeviceMidi (nullptr);
            snare.insert (snare.end(), buffer.getReadPointer (4), buffer.getReadPointer (4) + period);
        }
        processor->setPlayHead (nullptr);

        // The default kit's snare plays steps 5 and 13: beats 2 and 4, clocks 24 and 72 of
        // each bar. Its first sample at the trigger is silent, so the hit shows one later.
        std::vector<int> hits;
        for (int i = 1; i < (int) snare.size(); ++i)
            if (snare[(size_t) i] != 0.0f && (hits.empty() ? snare[(size_t) i - 1] == 0.0f : i - hits.back() > 20000))
                hits.push_back (i - 1);

        // The song position glides from clock to clock and reaches each clock's position
        // when that clock is due, wherever the periods begin, and after skipped ones.
        ASSERT_GE (hits.size(), 4u);
        for (size_t h = 0; h < hits.size(); ++h)
        {
            const auto due = firstClock + (24 + 48 * (int) h) * spacing;
            EXPECT_GE (hits[h], due - 1) << "hit " << h + 1 << " of the snare comes before its clock";
            EXPECT_LE (hits[h], due + 2) << "hit " << h + 1 << " of the snare";
        }
    }
}

TEST (SkippedFrames, CountsCyclesTheServerSkippedNotOnesThatCameLate)
{
    // Periods of 64 frames: the frame each period starts at, as JACK labels it, and
    // the frames to count as gone by before each.
    struct Case
    {
        const char* what;
        std::vector<std::uint32_t> frames;
        std::vector<int> skipped;
    };
    const std::vector<Case> cases {
        { "steady", { 0, 64, 128, 192 }, { 0, 0, 0, 0 } },
        { "two cycles skipped, counted once the next period confirms them", { 0, 64, 256, 320, 384 }, { 0, 0, 0, 128, 0 } },
        { "a late period: the next cycle's frame, then the same again", { 0, 64, 192, 192, 256, 320 }, { 0, 0, 0, 0, 0, 0 } },
        { "a frame seen twice first, then a jump: they cancel", { 0, 64, 64, 192, 256, 320 }, { 0, 0, 0, 0, 0, 0 } },
        { "a late period inside a skip", { 0, 64, 256, 256, 320, 384 }, { 0, 0, 0, 64, 0, 0 } },
        { "across the wrap of the frame time", { 0xffffff80u, 0xffffffc0u, 0x40u, 0x80u }, { 0, 0, 0, 64 } },
        { "a server that stood for minutes", { 0, 64, 64 + 48000u * 600, 128 + 48000u * 600 }, { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SkippedFrames skipped;
        std::vector<int> counted;
        for (const auto frame : c.frames)
            counted.push_back (skipped.next (frame, 64));
        EXPECT_EQ (counted, c.skipped);
    }

    SkippedFrames restarted;
    restarted.next (0, 64);
    restarted.reset();
    EXPECT_EQ (restarted.next (100000, 64), 0) << "a device started anew has skipped nothing";
    EXPECT_EQ (restarted.next (100064, 64), 0);
}
