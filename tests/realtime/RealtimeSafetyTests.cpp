// processBlock must not allocate or lock once prepareToPlay has run: not for any
// factory program, not with MIDI input, not across pattern switches.

#include "RealtimeGuard.h"
#include "support/ProcessorRunner.h"
#include "support/StandaloneProcessor.h"
#include "standalone/PeriodMidi.h"
#include "base/ParameterIds.h"

#include <gtest/gtest.h>
#include "engine/HitNoteOutput.h"

using namespace ORB;

namespace
{
    /** Plays numBlocks blocks with the guard armed around each processBlock call only. */
    RealtimeGuard::Counts playGuarded (ORBDrumAudioProcessor& p, TestPlayHead& playHead, int numBlocks,
                                       const std::function<void (int, juce::MidiBuffer&)>& beforeBlock)
    {
        constexpr int blockSize = 256;
        juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        RealtimeGuard::Counts total;
        for (int b = 0; b < numBlocks; ++b)
        {
            midi.clear();
            beforeBlock (b, midi);

            RealtimeGuard::arm();
            p.processBlock (buffer, midi);
            const auto counts = RealtimeGuard::disarm();

            total.allocations += counts.allocations;
            total.locks += counts.locks;
            playHead.advance (blockSize, 48000.0);
        }
        return total;
    }
}

TEST (RealtimeSafety, GuardSeesAllocationsAndLocks)
{
    static int* volatile sink = nullptr;
    RealtimeGuard::arm();
    sink = new int (3);
    delete sink;
    std::mutex m;
    m.lock();
    m.unlock();
    const auto counts = RealtimeGuard::disarm();
    EXPECT_EQ (counts.allocations, 1u);
    EXPECT_EQ (counts.locks, 1u);
}

TEST (RealtimeSafety, GuardSeesTheFrameworksOwnBuffersGrow)
{
    if (! RealtimeGuard::countsCLibraryAllocations())
        GTEST_SKIP() << "the sanitizer's own malloc is not counted";

    // A MIDI buffer grows its storage with realloc, not operator new.
    juce::MidiBuffer midi;
    midi.ensureSize (16);
    const juce::uint8 clock[] = { 0xf8 };

    RealtimeGuard::arm();
    for (int i = 0; i < 64; ++i)
        midi.addEvent (clock, 1, i);
    const auto counts = RealtimeGuard::disarm();
    EXPECT_GT (counts.allocations, 0u);
}

TEST (RealtimeSafety, EveryProgramPlaysWithoutAllocatingOrLocking)
{
    ORBDrumAudioProcessor p;
    TestPlayHead playHead;
    p.setPlayHead (&playHead);
    p.prepareToPlay (48000.0, 256);

    for (int program = 0; program < p.getNumPrograms(); ++program)
    {
        p.setCurrentProgram (program);

        // The first block after a program change reloads the pattern; it runs guarded too.
        const auto counts = playGuarded (p, playHead, 200, [] (int, juce::MidiBuffer&) {});
        EXPECT_EQ (counts.allocations, 0u) << p.getProgramName (program);
        EXPECT_EQ (counts.locks, 0u) << p.getProgramName (program);
    }
    p.setPlayHead (nullptr);
}

TEST (RealtimeSafety, MidiAndPatternSwitchesStayAllocationFree)
{
    ORBDrumAudioProcessor p;
    TestPlayHead playHead;
    p.setPlayHead (&playHead);
    p.prepareToPlay (48000.0, 256);

    auto* pattern = p.getValueTreeState().getParameter (ParameterIds::pattern);
    const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 };

    const auto counts = playGuarded (p, playHead, 400, [&] (int block, juce::MidiBuffer& midi) {
        // Events are added outside the guard: only the plug-in's handling is measured.
        midi.addEvent (juce::MidiMessage::noteOn (1 + block % 6, 40 + block % 40, (juce::uint8) 100), block % 256);
        midi.addEvent (juce::MidiMessage::noteOff (1 + (block + 3) % 6, 40), (block * 7) % 256);
        midi.addEvent (sysex, sizeof (sysex), 17);
        midi.addEvent (juce::MidiMessage::controllerEvent (2, 1, 64), 3);

        if (block % 25 == 0)
            pattern->setValueNotifyingHost (pattern->convertTo0to1 ((float) ((block / 25) % 16)));
    });

    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.locks, 0u);
    p.setPlayHead (nullptr);
}

TEST (RealtimeSafety, TheLv2FollowingItsHostsPositionsStaysAllocationFree)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    ORBDrumAudioProcessor p;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    TestPlayHead playHead;
    p.setPlayHead (&playHead);
    p.prepareToPlay (48000.0, 256);

    // A message now and then, with and without a beat, as LV2 hosts send them.
    const auto counts = playGuarded (p, playHead, 400, [&] (int block, juce::MidiBuffer&) {
        playHead.hasPosition = block % 7 == 0;
        playHead.hasPpq = block % 14 == 0;
    });

    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.locks, 0u);
    p.setPlayHead (nullptr);
}

TEST (RealtimeSafety, ShapedVoicesAndNoteVelocityStayAllocationFree)
{
    ORBDrumAudioProcessor p;
    TestPlayHead playHead;
    p.setPlayHead (&playHead);
    p.prepareToPlay (48000.0, 256);
    p.getSettings().getVelocitySetting().setValueNotifyingHost (1.0f);

    auto& state = p.getValueTreeState();
    const auto set = [&] (int voice, CharacterParam c, float plain) {
        auto* parameter = state.getParameter (ParameterIds::voice (voice, c));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    };

    for (int v = 1; v <= 6; ++v)
    {
        set (v, CharacterParam::filterMode, (float) (v % 4));
        set (v, CharacterParam::resonance, 1.0f);
        set (v, CharacterParam::envelopeAmount, v % 2 == 0 ? 1.0f : -1.0f);
        set (v, CharacterParam::drive, v % 3 == 0 ? 0.0f : 0.8f);
    }

    const auto counts = playGuarded (p, playHead, 400, [&] (int block, juce::MidiBuffer& midi) {
        // The knobs move while the hits ring (outside the guard, like the host's automation).
        midi.addEvent (juce::MidiMessage::noteOn (1 + block % 6, 60, (juce::uint8) (1 + block % 127)), block % 256);
        set (1 + block % 6, CharacterParam::cutoff, 20.0f * std::pow (1000.0f, (float) (block % 17) / 16.0f));
    });

    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.locks, 0u);
    p.setPlayHead (nullptr);
}

TEST (RealtimeSafety, AFullPeriodOfDeviceMidiStaysAllocationFree)
{
    // The Standalone app on JACK: a period's MIDI comes with the period, up to what
    // the period holds; whatever is past that is dropped, and nothing grows.
    constexpr int periodLength = 256;

    const juce::uint8 note[] = { 0x91, 60, 100 }, clock[] = { 0xf8 }, allNotesOff[] = { 0xb9, 123, 0 };
    const auto sysexOf = [] (int numBytes) {
        std::vector<juce::uint8> sysex ((size_t) numBytes, 0x11);
        sysex.front() = 0xf0;
        sysex.back() = 0xf7;
        return sysex;
    };
    const auto largestSysex = sysexOf (PeriodMidi::maxBytes);

    // Short events spread over the period: notes, clocks and controllers in turn.
    const auto shortEvents = [&] (PeriodMidi& period, int count) {
        for (int i = 0; i < count; ++i)
        {
            const auto* event = i % 3 == 0 ? note : (i % 3 == 1 ? clock : allNotesOff);
            period.add (i * periodLength / count, event, i % 3 == 1 ? 1 : 3);
        }
    };

    // As many events and as many bytes as a period holds: short events, then one
    // SysEx with the bytes left.
    const auto fullPeriod = [&] (PeriodMidi& period) {
        int used = 0;
        for (int i = 0; i < PeriodMidi::maxEvents - 1; ++i, used += 3)
            period.add (i * (periodLength - 1) / PeriodMidi::maxEvents, note, 3);
        const auto rest = sysexOf (PeriodMidi::maxBytes - used);
        period.add (periodLength - 1, rest.data(), (int) rest.size());
    };

    juce::MidiBuffer playerEvents;
    for (int i = 0; i < 1000; ++i)
        playerEvents.addEvent (juce::MidiMessage::noteOn (1 + i % 6, 40 + i % 40, (juce::uint8) 90), i % periodLength);

    struct Case
    {
        const char* what;
        std::function<void (PeriodMidi&)> fill;
        const juce::MidiBuffer* fromPlayer;
    };

    const juce::MidiBuffer none;
    const Case cases[] {
        { "1,000 short events", [&] (PeriodMidi& period) { shortEvents (period, 1000); }, &none },
        { "one SysEx of 16 KB", [&] (PeriodMidi& period) { period.add (17, largestSysex.data(), (int) largestSysex.size()); }, &none },
        { "more events than a period holds", [&] (PeriodMidi& period) { shortEvents (period, PeriodMidi::maxEvents + 500); }, &none },
        { "a period full to both of its limits", fullPeriod, &none },
        { "a full period beside 1,000 events of the player's own", fullPeriod, &playerEvents },
    };

    PeriodMidi period;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // A new app for each case: what one case grew would hide another's growth.
        auto p = StandaloneProcessor::make();
        p->prepareToPlay (48000.0, periodLength);
        juce::AudioBuffer<float> buffer (p->getTotalNumOutputChannels(), periodLength);

        // Repeated, so that a buffer grown by one period would show in the next too.
        for (int repeat = 0; repeat < 3; ++repeat)
        {
            period.begin (periodLength);
            c.fill (period);
            auto fromPlayer = *c.fromPlayer;

            p->setDeviceMidi (&period);
            RealtimeGuard::arm();
            p->processBlock (buffer, fromPlayer);
            const auto counts = RealtimeGuard::disarm();
            p->setDeviceMidi (nullptr);

            EXPECT_EQ (counts.allocations, 0u);
            EXPECT_EQ (counts.locks, 0u);
        }
    }
}

TEST (RealtimeSafety, TheAppsOwnTransportAndItsDevicesMidiStayAllocationFree)
{
    // The Standalone app on JACK: a player with a clock and no song position, the
    // app's transport following a MIDI clock, and the device's period MIDI (clocks,
    // notes) merged into each block.
    auto p = StandaloneProcessor::make();
    p->getStandaloneTransport().setClockSource (StandaloneTransport::ClockSource::midiClock);
    TestPlayHead player;
    player.hasPpq = player.hasTempo = player.playing = false;
    p->setPlayHead (&player);
    p->prepareToPlay (48000.0, 256);

    PeriodMidi period;
    const juce::uint8 start[] = { 0xfa }, clock[] = { 0xf8 };
    const auto counts = playGuarded (*p, player, 400, [&] (int block, juce::MidiBuffer& midi) {
        period.begin (256, block % 50 == 49 ? 256 : 0);
        if (block == 0)
            period.add (0, start, 1);
        for (int frame = 10 * (block % 2); frame < 256; frame += 250)
            period.add (frame, clock, 1);
        const juce::uint8 note[] = { (juce::uint8) (0x90 + block % 6), (juce::uint8) (40 + block % 40), 100 };
        period.add (block % 256, note, 3);
        midi.addEvent (juce::MidiMessage::noteOn (1 + (block + 2) % 6, 50, (juce::uint8) 90), (block * 5) % 256);
        p->setDeviceMidi (&period);
    });
    p->setDeviceMidi (nullptr);

    EXPECT_TRUE (p->getStandaloneTransport().isPlaying()) << "the clock drove the app's transport";
    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.locks, 0u);
    p->setPlayHead (nullptr);
}

TEST (RealtimeSafety, LearntControllersMoveTheirControlsWithoutAllocatingOrLocking)
{
    ORBDrumAudioProcessor p;
    TestPlayHead playHead;
    p.setPlayHead (&playHead);
    p.prepareToPlay (48000.0, 256);

    // A knob on a logarithmic range, the swing and a speed learnt; the last one waits
    // to learn while the controllers arrive.
    auto& learn = p.getMidiLearn();
    const int learnt[] { MidiLearn::knobControl (0, VoiceParam::frequencyStart), MidiLearn::swingControl, MidiLearn::speedControl (2) };
    for (int i = 0; i < 3; ++i)
    {
        learn.learn (learnt[i]);
        juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), 256);
        juce::MidiBuffer cc;
        cc.addEvent (juce::MidiMessage::controllerEvent (1 + i, 20 + i, 64), 0);
        p.processBlock (buffer, cc);
        learn.followAudioThread();
        ASSERT_TRUE (learn.controllerOf (learnt[i]).has_value());
    }
    learn.learn (MidiLearn::knobControl (5, VoiceParam::level));

    const auto counts = playGuarded (p, playHead, 400, [&] (int block, juce::MidiBuffer& midi) {
        for (int i = 0; i < 3; ++i)
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + i, 20 + i, (block * 13 + i) % 128), (block * 31 + i * 50) % 256);
        midi.addEvent (juce::MidiMessage::controllerEvent (9, 7, block % 128), 100);
    });

    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.locks, 0u);
    const auto& swing = p.getPatternModel().getBank().swing (p.getPatternModel().getSelectedPattern());
    EXPECT_EQ (swing.getValue(), (float) ((399 * 13 + 1) % 128) / 127.0f) << "the swing follows its controller to the last block";
    p.setPlayHead (nullptr);
}

TEST (RealtimeSafety, HitsSentAsMidiStayAllocationFreeUpToTheirBoundAndPastIt)
{
    // Every step of every track a roll of eight at "x12" and 300 BPM: a hit every 100
    // samples on each track. Blocks of 256 samples send a few dozen notes; blocks of
    // 32768 more than a block may hold, whose note-ons past the bound are dropped.
    // The host's buffer starts without room: it is handed the output's own.
    struct Case
    {
        int blockSize, numBlocks;
    };
    for (const auto c : { Case { 256, 400 }, Case { 32768, 12 } })
    {
        SCOPED_TRACE (c.blockSize);
        ORBDrumAudioProcessor p;
        TestHost::runBlock (p); // the kit's pattern is loaded into the live values
        p.getEdits().setValue (ModelValue::host (p.getSettings().getSendHitsSetting()), 1.0f);
        auto& bank = p.getPatternModel().getBank();
        const auto pattern = (int) TestHost::plain (p, ParameterIds::pattern);
        for (int t = 0; t < Sequencer::numTracks; ++t)
        {
            TestHost::setPlain (p, ParameterIds::track (t + 1, Sequencer::mask.idSuffix), (float) Sequencer::mask.maximum);
            TestHost::setPlain (p, ParameterIds::track (t + 1, Sequencer::speed.idSuffix), (float) Sequencer::speed.maximum);
            for (int s = 0; s < Sequencer::numSteps; ++s)
            {
                auto& repeats = bank.stepRepeats (pattern, t, s);
                repeats.setValueNotifyingHost (repeats.convertTo0to1 (8.0f));
                bank.stepSkip (pattern, t, s).setValueNotifyingHost (0.0f);
            }
        }

        TestPlayHead playHead;
        playHead.bpm = 300.0;
        p.setPlayHead (&playHead);
        p.prepareToPlay (48000.0, c.blockSize);

        juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), c.blockSize);
        juce::MidiBuffer midi;
        RealtimeGuard::Counts total;
        int most = 0;
        for (int b = 0; b < c.numBlocks; ++b)
        {
            // The host's own incoming MIDI, added outside the guard.
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (2, 50, (juce::uint8) 90), 5);

            RealtimeGuard::arm();
            p.processBlock (buffer, midi);
            const auto counts = RealtimeGuard::disarm();

            total.allocations += counts.allocations;
            total.locks += counts.locks;
            most = std::max (most, midi.getNumEvents());
            playHead.advance (c.blockSize, 48000.0);
        }

        EXPECT_EQ (total.allocations, 0u);
        EXPECT_EQ (total.locks, 0u);
        EXPECT_GT (most, 20);
        EXPECT_LE (most, HitNoteOutput::maximumEvents);
        if (c.blockSize > 8192)
        {
            EXPECT_GT (most, HitNoteOutput::maximumEvents - 20) << "the bound was reached";
        }
        p.setPlayHead (nullptr);
    }
}
