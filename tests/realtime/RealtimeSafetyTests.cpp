// processBlock must not allocate or lock once prepareToPlay has run: not for any
// factory program, not with MIDI input, not across pattern switches.

#include "RealtimeGuard.h"
#include "support/ProcessorRunner.h"
#include "support/StandaloneProcessor.h"
#include "standalone/PeriodMidi.h"
#include "base/ParameterIds.h"

#include <gtest/gtest.h>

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
