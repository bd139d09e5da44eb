// The Standalone app's own transport, without a window: it plays the sequencer
// exactly as a host's transport does, and a MIDI clock drives it.

#include "host/OnsetDetector.h"
#include "support/EngineRig.h"
#include "support/ProcessorRunner.h"
#include "support/StandaloneProcessor.h"
#include "support/TrackSequencerRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

using namespace ORB;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    std::unique_ptr<StandaloneProcessor> makeStandalone() { return StandaloneProcessor::make(); }

    /** The play head the Standalone app's player gives: a clock, no song position. */
    TestPlayHead appPlayer()
    {
        TestPlayHead head;
        head.hasPpq = head.hasTempo = head.playing = false;
        return head;
    }

    using Recording = std::array<std::vector<float>, 14>;

    Recording play (ORBDrumAudioProcessor& p, int numBlocks, const std::function<juce::MidiBuffer (int)>& midiForBlock = {})
    {
        auto player = appPlayer();
        p.setPlayHead (&player);
        p.prepareToPlay (sampleRate, blockSize);

        Recording out;
        juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), blockSize);
        for (int b = 0; b < numBlocks; ++b)
        {
            auto midi = midiForBlock ? midiForBlock (b) : juce::MidiBuffer();
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                out[(size_t) ch].insert (out[(size_t) ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
        }

        p.setPlayHead (nullptr);
        return out;
    }

    std::vector<int> onsetsOfVoice (const Recording& recording, int voice)
    {
        const auto& aux = recording[(size_t) (2 + 2 * voice)];
        juce::AudioBuffer<float> buffer (1, (int) aux.size());
        buffer.copyFrom (0, 0, aux.data(), (int) aux.size());
        return OnsetDetector().detect (buffer, sampleRate);
    }

    int blocksFor (double quarterNotes, double bpm)
    {
        return (int) std::ceil (quarterNotes * 60.0 / bpm * sampleRate / blockSize);
    }
}

TEST (StandaloneTransport, PlaysTheDefaultKitExactlyAsAHostTransportAtTheSameTempo)
{
    for (const auto bpm : { 120.0, 93.5, 174.0 })
    {
        SCOPED_TRACE (bpm);
        const auto blocks = blocksFor (16.0, bpm);

        auto app = makeStandalone();
        app->getStandaloneTransport().setTempo (bpm);
        app->getStandaloneTransport().play();
        const auto own = play (*app, blocks);

        ORBDrumAudioProcessor plugin;
        ProcessorRunner host (plugin, sampleRate, blockSize);
        host.playHead.bpm = bpm;
        host.play (blocks);

        for (size_t ch = 0; ch < own.size(); ++ch)
            EXPECT_TRUE (own[ch] == host.channel ((int) ch)) << "channel " << ch;

        EXPECT_EQ (onsetsOfVoice (own, 0).front(), 0) << "bar 1 starts at the first sample";
    }
}

TEST (StandaloneTransport, TheAppsPlayerMayPassOnlyTheSoundCardsTwoChannels)
{
    // The app's player hands over a buffer with the sound card's outputs only,
    // however many channels the buses add up to.
    auto app = makeStandalone();
    auto player = appPlayer();
    app->setPlayHead (&player);
    app->prepareToPlay (sampleRate, blockSize);
    app->getStandaloneTransport().play();

    juce::AudioBuffer<float> stereo (2, blockSize);
    float peak = 0.0f;
    for (int b = 0; b < 20; ++b)
    {
        juce::MidiBuffer midi;
        app->processBlock (stereo, midi);
        peak = std::max (peak, stereo.getMagnitude (0, blockSize));
    }

    EXPECT_GT (peak, 0.01f) << "the main mix reaches the two channels";
    app->setPlayHead (nullptr);
}

TEST (StandaloneTransport, OnlyAProcessorItIsHandedToFollowsIt)
{
    // A plug-in has none; the app's processor stops following its transport when the
    // app takes it back.
    ORBDrumAudioProcessor plugin;
    auto app = makeStandalone();
    app->getStandaloneTransport().play();
    app->setOwnSongPosition (nullptr);

    for (auto* processor : { (ORBDrumAudioProcessor*) &plugin, (ORBDrumAudioProcessor*) app.get() })
    {
        const auto silent = play (*processor, 50);
        EXPECT_TRUE (std::all_of (silent[0].begin(), silent[0].end(), [] (float x) { return x == 0.0f; }))
            << "the processor follows its host, which gives no song position here";
        EXPECT_EQ (processor->getWindowFeed().currentSteps[0].load(), -1);
    }
}

TEST (StandaloneTransport, StopHoldsThePositionAndPlayStartsAtBarOneAgain)
{
    auto app = makeStandalone();
    auto& transport = app->getStandaloneTransport();
    auto player = appPlayer();
    app->setPlayHead (&player);
    app->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (app->getTotalNumOutputChannels(), blockSize);
    auto blocks = [&] (int n) { for (int i = 0; i < n; ++i) { juce::MidiBuffer midi; app->processBlock (buffer, midi); } };

    blocks (3);
    EXPECT_FALSE (transport.isPlaying());
    EXPECT_EQ (transport.getDisplayPosition(), 0.0) << "stopped at bar 1 before the first play";

    transport.play();
    blocks (100); // 51200 samples at 120 BPM: 2.1333 quarter notes
    EXPECT_TRUE (transport.isPlaying());
    EXPECT_NEAR (transport.getDisplayPosition(), 100.0 * blockSize / 24000.0, 1.0e-9);

    transport.stop();
    blocks (20);
    EXPECT_FALSE (transport.isPlaying());
    EXPECT_NEAR (transport.getDisplayPosition(), 100.0 * blockSize / 24000.0, 1.0e-9) << "the display holds the stop point";

    transport.togglePlay();
    blocks (1);
    EXPECT_TRUE (transport.isPlaying());
    EXPECT_NEAR (transport.getDisplayPosition(), blockSize / 24000.0, 1.0e-9) << "the next play starts at bar 1 again";
    EXPECT_EQ (app->getWindowFeed().currentSteps[0].load(), 0);

    // Tempo stays within 20..300 BPM.
    transport.setTempo (5.0);
    EXPECT_EQ (transport.getTempo(), 20.0);
    transport.setTempo (999.0);
    EXPECT_EQ (transport.getTempo(), 300.0);
    app->setPlayHead (nullptr);
}

TEST (StandaloneTransport, AMidiClockDrivesTheSameHitsWithinOneClock)
{
    for (const auto bpm : { 96.0, 120.0, 174.0 })
    {
        SCOPED_TRACE (bpm);
        const auto samplesPerClock = sampleRate * 60.0 / (bpm * 24.0);
        const auto blocks = blocksFor (8.0, bpm) + 4;
        constexpr int startAt = 300; // start, and the first clock (the downbeat) at this sample

        // A master that sends start and then its clocks, each at its own sample.
        auto clockStream = [&] (int block) {
            juce::MidiBuffer midi;
            const auto from = block * blockSize, to = from + blockSize;
            if (juce::isPositiveAndBelow (startAt - from, blockSize))
                midi.addEvent (juce::MidiMessage::midiStart(), startAt - from);
            for (int k = (int) std::floor ((from - startAt) / samplesPerClock) - 1;; ++k)
            {
                const auto at = startAt + (int) std::lround (std::max (0, k) * samplesPerClock);
                if (at >= to)
                    break;
                if (k >= 0 && at >= from)
                    midi.addEvent (juce::MidiMessage::midiClock(), at - from);
            }
            return midi;
        };

        auto followed = makeStandalone();
        followed->getStandaloneTransport().setClockSource (StandaloneTransport::ClockSource::midiClock);
        const auto clocked = play (*followed, blocks, clockStream);
        EXPECT_NEAR (followed->getStandaloneTransport().getCurrentTempo(), bpm, bpm * 1.0e-3);

        auto own = makeStandalone();
        own->getStandaloneTransport().setTempo (bpm);
        own->getStandaloneTransport().play();
        const auto internal = play (*own, blocks);

        // Both runs hear the hits up to where the clocked one has played (a clock's
        // spacing short of its end, so a hit on the edge counts in neither).
        const auto heardUntil = blocks * blockSize - startAt - (int) samplesPerClock;
        auto hitsUntilEnd = [&] (const Recording& recording, int voice, int shift) {
            std::vector<int> hits;
            for (const auto sample : onsetsOfVoice (recording, voice))
                if (sample - shift < heardUntil)
                    hits.push_back (sample - shift);
            return hits;
        };

        size_t total = 0;
        for (int voice = 0; voice < 6; ++voice)
        {
            const auto expected = hitsUntilEnd (internal, voice, 0);
            const auto heard = hitsUntilEnd (clocked, voice, startAt);

            ASSERT_EQ (heard.size(), expected.size()) << "voice " << voice + 1;
            for (size_t n = 0; n < heard.size(); ++n)
                EXPECT_NEAR (heard[n], expected[n], samplesPerClock) << "voice " << voice + 1 << " hit " << n;
            total += heard.size();
        }

        EXPECT_GE (total, 16u) << "two bars of the default kit";
    }
}

TEST (StandaloneTransport, StartContinueStopAndSongPositionAsMidiHasThem)
{
    StandaloneTransport transport;
    transport.setClockSource (StandaloneTransport::ClockSource::midiClock);
    transport.prepare (sampleRate);

    constexpr int spacing = 1000; // 120 BPM at 48 kHz
    TransportReader::Block block;
    auto send = [&] (std::initializer_list<juce::uint8> bytes, int at = 0) {
        const std::vector<juce::uint8> data (bytes);
        EXPECT_TRUE (transport.handleMidi (data.data(), (int) data.size(), at, block));
    };
    auto clocks = [&] (int n) {
        for (int i = 0; i < n; ++i)
        {
            block = transport.beginBlock (spacing);
            send ({ 0xf8 });
            transport.endBlock (spacing);
        }
    };

    // Clocks alone measure the tempo but move nothing.
    clocks (4);
    EXPECT_FALSE (transport.isPlaying());
    EXPECT_DOUBLE_EQ (transport.getDisplayPosition(), 0.0);
    EXPECT_NEAR (transport.getCurrentTempo(), 120.0, 1.0e-9);

    // Song position pointer 16 (sixteenths): bar 2, still stopped.
    block = transport.beginBlock (spacing);
    send ({ 0xf2, 16, 0 });
    transport.endBlock (spacing);
    EXPECT_DOUBLE_EQ (transport.getDisplayPosition(), 4.0);

    // Continue: the next clock is that position, and the song runs from there.
    block = transport.beginBlock (spacing);
    send ({ 0xfb });
    EXPECT_EQ (block.state, TrackSequencer::Transport::stopped) << "continue waits for the next clock";
    transport.endBlock (spacing);
    clocks (1);
    EXPECT_TRUE (transport.isPlaying());
    clocks (24);
    EXPECT_NEAR (transport.getDisplayPosition(), 5.0 + 1.0 / 24.0, 1.0e-9) << "a quarter note further, and a clock's spacing on";

    // Stop holds the song where it got to: at the position the next clock would
    // have marked. Clocks while stopped move nothing.
    block = transport.beginBlock (spacing);
    send ({ 0xfc });
    transport.endBlock (spacing);
    clocks (10);
    EXPECT_FALSE (transport.isPlaying());
    EXPECT_NEAR (transport.getDisplayPosition(), 5.0 + 1.0 / 24.0, 1.0e-9);

    // A song position pointer while running is ignored; start goes back to the top.
    block = transport.beginBlock (spacing);
    send ({ 0xfa });
    transport.endBlock (spacing);
    clocks (1);
    EXPECT_TRUE (transport.isPlaying());
    block = transport.beginBlock (spacing);
    send ({ 0xf2, 64, 0 });
    transport.endBlock (spacing);
    EXPECT_NEAR (transport.getDisplayPosition(), 1.0 / 24.0, 1.0e-9);

    // Other messages are not the transport's; with the own clock, nothing is.
    const juce::uint8 note[] { 0x90, 60, 100 };
    EXPECT_FALSE (transport.handleMidi (note, 3, 0, block));
    transport.setClockSource (StandaloneTransport::ClockSource::internal);
    const juce::uint8 clock[] { 0xf8 };
    EXPECT_FALSE (transport.handleMidi (clock, 1, 0, block));
}

namespace
{
    /** A MIDI clock master as a sound card delivers it: start, then clocks at a
        tempo that changes along the way, each clock late or early by up to
        `jitterMs` at random; stop and continue part-way through. */
    struct JitteredClock
    {
        struct Event
        {
            juce::int64 sample;
            juce::uint8 status;
        };

        JitteredClock (double jitterMs, double minutes, unsigned seed)
        {
            std::mt19937 random (seed);
            std::uniform_real_distribution<double> jitter (-jitterMs * 1.0e-3 * sampleRate, jitterMs * 1.0e-3 * sampleRate);
            const auto length = minutes * 60.0 * sampleRate;

            // 120 BPM, a glide up to 150, a drop to 96, then back to 120.
            const auto tempoAt = [length] (double sample) {
                const auto part = sample / length;
                if (part < 0.25)
                    return 120.0;
                if (part < 0.5)
                    return 120.0 + 30.0 * (part - 0.25) / 0.25;
                if (part < 0.75)
                    return 96.0;
                return 120.0;
            };

            events.push_back ({ 1000, 0xfa });
            double at = 1000.0, lastTempo = 120.0;
            int sinceStart = 0;
            bool stopped = false;

            while (at < length)
            {
                // A stop a third of the way in, and a continue two seconds later.
                if (! stopped && at > length / 3.0 && sinceStart % 6 == 3)
                {
                    events.push_back ({ (juce::int64) at + 10, 0xfc });
                    at += 2.0 * sampleRate;
                    events.push_back ({ (juce::int64) at - 10, 0xfb });
                    stopped = true;
                }

                const auto heard = juce::jmax ((double) (events.back().sample + 1), at + jitter (random));
                events.push_back ({ (juce::int64) heard, 0xf8 });
                nominal.push_back (at);

                const auto tempo = tempoAt (at);
                abruptChange.push_back (std::abs (tempo - lastTempo) > 5.0);
                lastTempo = tempo;
                at += sampleRate * 60.0 / (tempo * StandaloneTransport::clocksPerQuarterNote);
                ++sinceStart;
            }
        }

        /** Whether the tempo jumped within the quarter note before clock n: the clocks'
            spacing must be learnt anew, and until it is, a hit may come up to a
            clock early or late. */
        bool justAfterATempoJump (size_t n) const
        {
            for (size_t k = n > 24 ? n - 24 : 0; k <= n; ++k)
                if (abruptChange[k])
                    return true;
            return false;
        }

        std::vector<Event> events;
        std::vector<double> nominal; // where each clock was sent, before the jitter
        std::vector<bool> abruptChange;
    };
}

TEST (StandaloneTransport, AJitteredMidiClockNeitherDoublesNorDropsAHit)
{
    // Every sixteenth of track 1 on: each must sound once, near the clock that
    // starts it, however late or early the clocks come, for minutes on end.
    for (const auto& [jitterMs, block] : { std::pair { 2.0, 256 }, std::pair { 2.0, 64 }, std::pair { 0.0, 512 }, std::pair { 0.0, 256 } })
    {
        SCOPED_TRACE ("jitter " + std::to_string (jitterMs) + " ms, blocks of " + std::to_string (block));
        const JitteredClock clock (jitterMs, 3.0, 7);

        StandaloneTransport transport;
        transport.setClockSource (StandaloneTransport::ClockSource::midiClock);
        transport.prepare (sampleRate);

        TrackSequencerRigs::ClockRig rig;
        double lastPosition = 0.0;
        bool wentBack = false;

        size_t next = 0;
        const auto end = clock.events.back().sample + block;
        for (juce::int64 start = 0; start < end; start += block)
        {
            auto now = transport.beginBlock (block);

            for (int i = 0; i < block; ++i)
            {
                for (; next < clock.events.size() && clock.events[next].sample == start + i; ++next)
                    transport.handleMidi (&clock.events[next].status, 1, i, now);

                const auto position = now.positionAt (i);
                if (now.state == TrackSequencer::Transport::running)
                {
                    wentBack = wentBack || position < lastPosition;
                    lastPosition = position;
                }

                rig.positions[0] = position;
                rig.voice.now = start + i;
                rig.clockOneSample (now.state);
            }

            transport.endBlock (block);
        }

        EXPECT_FALSE (wentBack) << "the song position never moves backwards";

        // Step n starts on clock 6n (a sixteenth is six clocks).
        const auto steps = rig.triggeredSteps();
        const auto expectedHits = (clock.nominal.size() - 1) / 6 + 1;
        ASSERT_NEAR ((double) steps.size(), (double) expectedHits, 1.0);

        for (size_t n = 0; n < steps.size(); ++n)
        {
            ASSERT_EQ (steps[n], (int) (n % 16)) << "hit " << n << ": each step once, in order";
            const auto late = (double) rig.voice.triggers[n].sample - clock.nominal[6 * n];
            // A steady clock puts each hit on its own sample, give or take the rounding
            // of the clocks' spacing to whole samples.
            const auto tolerance = clock.justAfterATempoJump (6 * n) ? sampleRate * 60.0 / (96.0 * 24.0)
                                   : jitterMs == 0.0                 ? 2.0
                                                                     : 0.004 * sampleRate;
            EXPECT_LT (std::abs (late), tolerance) << "hit " << n << " is " << late << " samples from its clock";
        }
    }
}

TEST (StandaloneTransport, AFollowedClockKeepsItsTimeThroughSkippedCycles)
{
    // A steady clock at 120 BPM; the device skips a cycle now and then (a JACK
    // xrun): the transport hears none of that cycle's samples, only how many went
    // by. Told so, it keeps measuring the clocks' spacing true: every hit outside
    // the skipped cycles lands on its own clock's sample, none doubled, to the end
    // (untold, the spacing measured across a skip is short, and the hits after it
    // drift off their clocks for a while).
    constexpr int block = 256;
    constexpr double spacing = 1000.0; // 120 BPM
    constexpr juce::int64 firstClock = 1000;
    constexpr int numClocks = 24 * 4 * 12; // twelve bars

    // (first skipped block, how many), none with a clock in it.
    const std::vector<std::pair<int, int>> skips { { 60, 1 }, { 131, 1 }, { 251, 2 }, { 377, 1 }, { 504, 3 }, { 641, 1 } };
    const auto skipped = [&] (int b) {
        for (const auto& [first, count] : skips)
            if (b >= first && b < first + count)
                return true;
        return false;
    };

    StandaloneTransport transport;
    transport.setClockSource (StandaloneTransport::ClockSource::midiClock);
    transport.prepare (sampleRate);

    TrackSequencerRigs::ClockRig rig;
    const juce::uint8 start[] { 0xfa }, clock[] { 0xf8 };
    int lostClocks = 0, pendingSkip = 0;
    const auto end = firstClock + (juce::int64) (numClocks * spacing);

    const auto clockAt = [&] (juce::int64 sample) {
        const auto k = (double) (sample - firstClock) / spacing;
        return sample >= firstClock && k == std::floor (k);
    };

    for (int b = 0; (juce::int64) b * block < end; ++b)
    {
        const auto from = (juce::int64) b * block;

        if (skipped (b))
        {
            for (auto s = from; s < from + block; ++s)
                lostClocks += clockAt (s) ? 1 : 0;
            pendingSkip += block;
            continue;
        }

        transport.skip (std::exchange (pendingSkip, 0));
        auto now = transport.beginBlock (block);
        for (int i = 0; i < block; ++i)
        {
            if (from + i == firstClock)
                transport.handleMidi (start, 1, i, now);
            if (clockAt (from + i))
                transport.handleMidi (clock, 1, i, now);

            rig.positions[0] = now.positionAt (i);
            rig.voice.now = from + i;
            rig.clockOneSample (now.state);
        }
        transport.endBlock (block);
    }

    ASSERT_EQ (lostClocks, 0) << "the skips are meant to fall between clocks";

    // Step n is due on clock 6n. In a skipped cycle a hit is lost with its sound;
    // everywhere else each is on its sample, each step once, in order.
    const auto disturbed = [&] (double sample) {
        for (const auto& [first, count] : skips)
            if (sample >= first * block && sample < (first + count) * block)
                return true;
        return false;
    };

    const auto steps = rig.triggeredSteps();
    size_t hit = 0;
    int exact = 0;
    for (int n = 0; (double) firstClock + 6.0 * n * spacing <= (double) end; ++n)
    {
        const auto due = (double) firstClock + 6.0 * n * spacing;
        while (hit < steps.size() && (double) rig.voice.triggers[hit].sample < due - spacing)
        {
            ADD_FAILURE() << "a hit at sample " << rig.voice.triggers[hit].sample << " where none is due";
            ++hit;
        }

        const auto found = hit < steps.size() && std::abs ((double) rig.voice.triggers[hit].sample - due) < 3.0 * spacing;
        if (disturbed (due) || due > (double) end - spacing) // the last may not have come yet
        {
            hit += found ? 1 : 0;
            continue;
        }

        ASSERT_TRUE (found) << "step " << n % 16 + 1 << " due at sample " << due << " is missing";
        EXPECT_EQ (steps[hit], n % 16);
        EXPECT_NEAR ((double) rig.voice.triggers[hit].sample, due, 2.0) << "step " << n % 16 + 1 << " due at sample " << due;
        ++hit;
        ++exact;
    }

    EXPECT_EQ (hit, steps.size()) << "hits after the last one due";
    EXPECT_GT (exact, 150);
}

TEST (StandaloneTransport, TheOwnTransportKeepsTheDevicesTimeThroughSkippedCycles)
{
    // At 120 BPM a sixteenth is 6000 samples: after cycles the device skipped, every
    // hit still falls on its own sample of the device's time (one due in a skipped
    // cycle is lost with its sound).
    constexpr int block = 256;
    const std::set<int> skipped { 30, 31, 77, 140, 141, 142, 300 };

    StandaloneTransport transport;
    transport.prepare (sampleRate);
    transport.play();

    TrackSequencerRigs::ClockRig rig;
    int pendingSkip = 0;
    for (int b = 0; b < 400; ++b)
    {
        if (skipped.count (b) > 0)
        {
            pendingSkip += block;
            continue;
        }

        transport.skip (std::exchange (pendingSkip, 0));
        const auto now = transport.beginBlock (block);
        for (int i = 0; i < block; ++i)
        {
            rig.positions[0] = now.positionAt (i);
            rig.voice.now = (juce::int64) b * block + i;
            rig.clockOneSample (now.state);
        }
        transport.endBlock (block);
    }

    // Each due sixteenth that lies outside the skipped cycles, on its sample (the
    // song position's rounding may open a window one sample late).
    std::vector<int> dueSteps;
    for (int n = 0; n * 6000 < 400 * block; ++n)
        if (skipped.count (n * 6000 / block) == 0)
            dueSteps.push_back (n);
    ASSERT_LT (dueSteps.size(), 18u) << "a sixteenth falls into a skipped cycle";

    const auto steps = rig.triggeredSteps();
    ASSERT_EQ (steps.size(), dueSteps.size());
    for (size_t h = 0; h < steps.size(); ++h)
    {
        EXPECT_EQ (steps[h], dueSteps[h] % 16);
        EXPECT_NEAR ((double) rig.voice.triggers[h].sample, dueSteps[h] * 6000.0, 1.0) << "step " << dueSteps[h] % 16 + 1;
    }
}

TEST (StandaloneTransport, EveryStartOfAFollowedClockStartsTheFirstPassWhereItsFirstClockComes)
{
    // Track 1 on step 1 alone (a bar long), on "First pass": a song position pointer
    // to bar 3 and continue, clocks, stop; then start from bar 1, or continue from
    // where the song stopped. Each run begins a first pass, so each plays the first
    // step 1 it comes to (and the first run no other), inside the block of its first
    // clock: on start, on that clock; on continue, stopped a fiftieth of a quarter
    // note before bar 5, a third of a clock's spacing after it (the song glides to
    // the next clock's position).
    struct Case
    {
        const char* name;
        int clocksOfFirstRun;
        juce::MidiMessage resume;
        int stop, resumeAt, firstClock, secondHit;
    };

    const Case cases[] = {
        { "a stop, and a start a while later", 48, juce::MidiMessage::midiStart(), 47800, 60250, 60350, 60350 },
        { "stop, start and its first clock on one sample", 48, juce::MidiMessage::midiStart(), 47800, 47800, 47800, 47800 },
        { "a stop, and a continue a while later", 192, juce::MidiMessage::midiContinue(), 191800, 200180, 200200, 200200 + 334 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StandaloneTransport transport;
        transport.setClockSource (StandaloneTransport::ClockSource::midiClock);

        EngineTest::EngineRig rig;
        rig.ownTransport = &transport;
        rig.setKnob (0, VoiceParam::release1, 0.005f);
        rig.setKnob (0, VoiceParam::release2, 0.005f);
        rig.tracks[0].mask.store (1.0f);
        TrackSequencerRigs::setInteger (rig.patterns.bank.stepCondition (0, 0, 0), StepCondition::first);

        std::vector<EngineTest::EngineRig::TimedMessage> midi {
            { 100, juce::MidiMessage::songPositionPointer (32) },
            { 200, juce::MidiMessage::midiContinue() },
        };
        for (int k = 0; k < c.clocksOfFirstRun; ++k)
            midi.push_back ({ 300 + 1000 * k, juce::MidiMessage::midiClock() });
        midi.push_back ({ c.stop, juce::MidiMessage::midiStop() });
        midi.push_back ({ c.resumeAt, c.resume });

        const auto numSamples = c.secondHit + 6000;
        for (int at = c.firstClock; at < numSamples; at += 1000)
            midi.push_back ({ at, juce::MidiMessage::midiClock() });

        rig.render (numSamples, 480, midi);

        juce::AudioBuffer<float> bus (1, numSamples);
        bus.copyFrom (0, 0, rig.voiceBus (0).data(), numSamples);
        const auto hits = OnsetDetector().detect (bus, sampleRate);
        EXPECT_EQ (hits.size(), 2u);
        if (hits.size() == 2)
        {
            EXPECT_NEAR (hits[0], 300, 24) << "bar 3, on the first clock after continue";
            EXPECT_NEAR (hits[1], c.secondHit, 24) << "the first step 1 of the second run";
        }
    }
}
