#include "support/DrumEngineProbe.h"
#include "support/ProcessorRunner.h"
#include "base/ParameterIds.h"
#include "base/StepTiming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace ORB;

using namespace TestHost;

namespace
{
    // A zero-based program index. Its track 1 starts with step 1 off, which the tuning test relies
    // on when it toggles that step to get a hit.
    constexpr int blankSlate = 3;

    // Channels count from 1 as in MIDI, so channel 3 reaches voice index 2. The sample is an
    // offset from the start of the block. The cast picks JUCE's integer overload; the float one
    // takes a velocity from 0 to 1.
    juce::MidiBuffer noteOn (int channel, int note, int velocity, int sample)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity), sample);
        return midi;
    }

    // A plain sum of squares, not divided by the length, so two results compare fairly only for
    // equally long recordings. Summing in double keeps small squares from being lost against a
    // large running total.
    float energy (const std::vector<float>& data)
    {
        double sum = 0.0;
        for (const auto x : data)
            sum += (double) x * x;
        return (float) sum;
    }
}

TEST (AudioCallback, MidiTriggersAtItsOwnSampleWithTheTunedFrequency)
{
    ORBDrumAudioProcessor p;
    p.setCurrentProgram (blankSlate);
    ProcessorRunner run (p);
    run.playHead.playing = false;

    run.play (1, noteOn (3, 69, 100, 300));

    EXPECT_DOUBLE_EQ (DrumEngineProbe::voice (p.getEngine(), 2).getNoteFrequency(), 440.0);
    const auto aux3 = run.channel (2 * 3);
    EXPECT_EQ (ProcessorRunner::firstSoundingSample (aux3), 300);
    EXPECT_EQ (ProcessorRunner::firstSoundingSample (run.channel (0)), 300);

    // Other voices stay silent.
    EXPECT_EQ (ProcessorRunner::firstSoundingSample (run.channel (2)), -1);
}

TEST (AudioCallback, MessagesThatAreNotNotesOnChannelsOneToSixChangeNothing)
{
    ORBDrumAudioProcessor p;
    p.setCurrentProgram (blankSlate);
    ProcessorRunner run (p);
    run.playHead.playing = false;

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (7, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 1);
    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
    midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, sizeof (sysex)), 2);
    midi.addEvent (juce::MidiMessage::pitchWheel (2, 100), 3);
    run.play (2, midi);

    for (int ch = 0; ch < 14; ++ch)
        EXPECT_EQ (ProcessorRunner::firstSoundingSample (run.channel (ch)), -1) << ch;
    for (int v = 0; v < 6; ++v)
        EXPECT_EQ (DrumEngineProbe::voice (p.getEngine(), v).getNoteFrequency(), -1.0);
}

TEST (AudioCallback, VelocityZeroClearsTheNoteWithoutTriggering)
{
    ORBDrumAudioProcessor p;
    p.setCurrentProgram (blankSlate);
    ProcessorRunner run (p);
    run.playHead.playing = false;

    run.play (1, noteOn (2, 60, 100, 0));
    EXPECT_GT (DrumEngineProbe::voice (p.getEngine(), 1).getNoteFrequency(), 0.0);

    run.channels = {};
    run.play (40); // let the hit die away
    run.channels = {};
    run.play (2, noteOn (2, 60, 0, 0));
    EXPECT_EQ (DrumEngineProbe::voice (p.getEngine(), 1).getNoteFrequency(), -1.0);
    EXPECT_EQ (ProcessorRunner::firstSoundingSample (run.channel (4)), -1);
}

TEST (AudioCallback, SoloRuleAndAuxBuses)
{
    ORBDrumAudioProcessor p;
    p.setCurrentProgram (blankSlate);
    setPlain (p, "VOICE1 TOGGLE", 0.0f);
    setPlain (p, "VOICE1 SOLO", 1.0f);
    setPlain (p, "VOICE1 PAN", 0.2f);
    ProcessorRunner run (p);
    run.playHead.playing = false;

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 100), 0);
    run.play (8, midi);

    // Both voices sound on their own buses, as their mono sum, on both channels.
    EXPECT_GT (energy (run.channel (2)), 0.0f);
    // Voice 2 is not soloed, yet its own bus still plays: solo decides what enters the main mix,
    // not what the separate buses carry.
    EXPECT_GT (energy (run.channel (4)), 0.0f);
    EXPECT_EQ (run.channel (2), run.channel (3));

    // The main mix holds exactly the soloed voice, at full level although it is switched off.
    for (size_t i = 0; i < run.channel (0).size(); ++i)
        ASSERT_NEAR (run.channel (0)[i] + run.channel (1)[i], run.channel (2)[i], 1.0e-6f) << i;

    // Its pan shows in the main mix only.
    EXPECT_GT (energy (run.channel (0)), 10.0f * energy (run.channel (1)));
}

// At 120 BPM and 48 kHz a quarter note is 24000 samples and a sixteenth-note step 6000. The 400
// blocks of 480 samples make 192000 samples, or 32 steps.
TEST (AudioCallback, PlaysTheDefaultKitOnTheGrid)
{
    ORBDrumAudioProcessor p;
    ProcessorRunner run (p, 48000.0, 480);
    run.play (400); // two bars at 120 BPM

    // Voice 1 (mask 4369: steps 1, 5, 9, 13) sounds from the very first sample.
    const auto& kick = run.channel (2);
    // In a mask bit 0 is step 1: 4369 is 1 + 16 + 256 + 4096, bits 0, 4, 8 and 12. 512 is bit 9,
    // hence step 10, which begins after nine whole steps.
    EXPECT_EQ (ProcessorRunner::firstSoundingSample (kick), 0);
    // Voice 6 (mask 512: step 10) starts at 9 x 6000 samples.
    EXPECT_EQ (ProcessorRunner::firstSoundingSample (run.channel (12)), 54000);
    // The last sample, 191999, lies in step 31 counted from 0, and 31 modulo 16 is 15.
    EXPECT_EQ (p.getWindowFeed().currentSteps[0].load(), 15);
    EXPECT_TRUE (ProcessorRunner::allFinite (run.channel (0)));
    EXPECT_GT (energy (run.channel (0)), 1.0f);
}

TEST (AudioCallback, PatternSwitchMidBarKeepsThePosition)
{
    ORBDrumAudioProcessor p;
    ProcessorRunner run (p, 48000.0, 500);
    run.play (30); // 15000 samples: mid step 2

    // 15000 samples divided by 6000 is 2.5, so the clock is halfway through zero-based step 2 when
    // the pattern changes.
    const auto stepBefore = p.getWindowFeed().currentSteps[0].load();
    // Bank values are normalised, so 1.0 is the full mask, 65535 in plain terms. Finding that
    // number in the host parameter afterwards proves that the new pattern's values were mirrored
    // there.
    p.getPatternModel().getBank().mask (7, 0).setValue (1.0f);
    setPlain (p, ParameterIds::pattern, 7);
    run.play (1);

    EXPECT_EQ (p.getPatternModel().getMirroredPattern(), 7);
    EXPECT_TRUE (p.getWindowFeed().patternSwitched.load());
    EXPECT_EQ ((int) plain (p, ParameterIds::track (1, " MASK")), 65535);
    // One more block only reaches sample 15500, still in step 2. A sequencer that restarted with
    // the new pattern would report a lower step.
    EXPECT_GE (p.getWindowFeed().currentSteps[0].load(), stepBefore); // not reset to 0
}

// The normalised mask 1/65535 is plain mask 1, which leaves step 1 alone switched on. Its delay
// tells the two patterns apart: an onset near sample 0 would mean that pattern 1's steps were
// still bound.
TEST (AudioCallback, PrepareBindsTheCurrentPatternsSteps)
{
    ORBDrumAudioProcessor p;
    p.setCurrentProgram (blankSlate);

    // Pattern 6 delays its only step by half a step; pattern 1 plays it on time.
    p.getPatternModel().getBank().mask (5, 0).setValue (1.0f / 65535.0f);
    p.getPatternModel().getBank().stepTime (5, 0, 0).setValue (0.5f);
    setPlain (p, ParameterIds::pattern, 5);
    // The block lets the processor take up the new pattern before it is prepared again. Without
    // it, the later preparation would not start with pattern 6 already current, which is the
    // situation under test.
    TestHost::runBlock (p);
    ASSERT_EQ (p.getPatternModel().getMirroredPattern(), 5);

    ProcessorRunner run (p); // prepareToPlay again, pattern 6 current
    run.play (12);
    const auto onset = ProcessorRunner::firstSoundingSample (run.channel (2));
    EXPECT_NEAR (onset, 2971, 2);
}

TEST (AudioCallback, HostileTransportsNeverProduceNonFiniteOutput)
{
    struct Case
    {
        const char* what;
        double rate;
        // The first is the block size given when preparing, the second the length of the blocks
        // then played. They differ in the case where a host exceeds its announcement.
        int announced, actual;
        double bpm, ppq;
        bool hasTempo, hasPpq, hasPlayHead;
    };
    const Case cases[] = {
        { "nan tempo", 48000.0, 512, 512, std::nan (""), 0.0, true, true, true },
        { "infinite tempo", 48000.0, 512, 512, INFINITY, 0.0, true, true, true },
        { "zero tempo", 48000.0, 512, 512, 0.0, 0.0, true, true, true },
        { "negative tempo", 48000.0, 512, 512, -120.0, 0.0, true, true, true },
        { "nan position", 48000.0, 512, 512, 120.0, std::nan (""), true, true, true },
        { "count-in", 48000.0, 512, 512, 120.0, -7.3, true, true, true },
        { "no ppq", 48000.0, 512, 512, 120.0, 0.0, true, false, true },
        { "no tempo", 48000.0, 512, 512, 120.0, 0.0, false, true, true },
        { "no play head", 48000.0, 512, 512, 120.0, 0.0, true, true, false },
        { "block longer than announced", 48000.0, 64, 3000, 120.0, 0.0, true, true, true },
        { "zero sample rate", 0.0, 512, 512, 120.0, 0.0, true, true, true },
        { "nan sample rate", std::nan (""), 512, 512, 120.0, 0.0, true, true, true },
        { "negative sample rate", -44100.0, 512, 512, 120.0, 0.0, true, true, true },
        { "single samples", 96000.0, 1, 1, 180.0, 0.0, true, true, true },
    };

    for (const auto& c : cases)
    {
        ORBDrumAudioProcessor p;
        ProcessorRunner run (p, c.rate, c.announced);
        run.playHead.bpm = c.bpm;
        run.playHead.ppq = c.ppq;
        run.playHead.hasTempo = c.hasTempo;
        run.playHead.hasPpq = c.hasPpq;
        if (! c.hasPlayHead)
            p.setPlayHead (nullptr);

        // The note makes a voice sound even where the transport yields no steps, so the finite
        // check covers more than silence. Single-sample blocks need many more calls: 4000 of them
        // last about 42 ms at 96 kHz.
        run.play (c.actual == 1 ? 4000 : 40, noteOn (4, 50, 90, 0), c.actual);

        for (int ch = 0; ch < 14; ++ch)
            ASSERT_TRUE (ProcessorRunner::allFinite (run.channel (ch))) << c.what << " channel " << ch;
        for (int k = 0; k < 6; ++k)
        {
            // -1 stands for no current step; otherwise the index must stay within the 16 steps, 0
            // to 15, however odd the position.
            EXPECT_GE (p.getWindowFeed().currentSteps[(size_t) k].load(), -1) << c.what;
            EXPECT_LT (p.getWindowFeed().currentSteps[(size_t) k].load(), 16) << c.what;
        }
    }
}

TEST (AudioCallback, PositionlessBlocksContinueFromTheLastReportedPosition)
{
    // A host that reports its song position only on the first block.
    ORBDrumAudioProcessor reference, continued;
    ProcessorRunner everyBlock (reference, 48000.0, 480), firstOnly (continued, 48000.0, 480);

    // This block gives the processor a position and tempo to continue from. The play head still
    // reports that it is playing during the other 199 blocks, but nothing about where or how fast.
    firstOnly.play (1);
    firstOnly.playHead.hasPpq = false;
    firstOnly.playHead.hasTempo = false;
    firstOnly.play (199);
    everyBlock.play (200);

    // The comparison is exact, so the position the processor carries forward must give the same
    // samples as the reported one over 96000 samples, a full bar.
    EXPECT_EQ (firstOnly.channel (0), everyBlock.channel (0));
    EXPECT_EQ (continued.getWindowFeed().currentSteps[0].load(), reference.getWindowFeed().currentSteps[0].load());
}

TEST (AudioCallback, WithoutASongPositionNoStepPlaysButMidiStillSounds)
{
    enum class Kind
    {
        none,
        noPosition,
        clockOnly
    };
    for (const auto kind : { Kind::none, Kind::noPosition, Kind::clockOnly })
    {
        SCOPED_TRACE (kind == Kind::none ? "no play head" : kind == Kind::noPosition ? "a play head that reports no position"
                                                                                     : "a clock but no song position (the Standalone app's player)");

        ORBDrumAudioProcessor p;
        for (int t = 0; t < 6; ++t)
            EXPECT_EQ (p.getWindowFeed().currentSteps[(size_t) t].load(), -1) << "a new instance plays no step";

        TestPlayHead silent;
        silent.hasPosition = kind == Kind::clockOnly;
        silent.hasPpq = silent.hasTempo = silent.playing = false;
        p.setPlayHead (kind == Kind::none ? nullptr : &silent);
        p.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), 512);
        auto midi = noteOn (1, 60, 100, 0);
        p.processBlock (buffer, midi);

        EXPECT_GT (buffer.getMagnitude (0, 0, 512), 0.0f) << "the note sounds";
        for (int t = 0; t < 6; ++t)
        {
            EXPECT_EQ (p.getWindowFeed().currentSteps[(size_t) t].load(), -1) << "track " << t + 1;
            EXPECT_EQ (DrumEngineProbe::track (p.getEngine(), t).getCurrentStep(), -1) << "track " << t + 1;
        }

        p.setPlayHead (nullptr);
    }
}

TEST (AudioCallback, MidiNotesCanLeaveTheVoiceAtItsOwnTuning)
{
    // A hit of track 1's first step, from the sequencer, and one from a MIDI note
    // at the same sample: with the voices keeping their own tuning the note sounds
    // exactly like the step (which has no modulation); tuned to the note, it does not.
    auto render = [] (bool fromNote, bool ownTuning) {
        ORBDrumAudioProcessor p;
        p.setCurrentProgram (blankSlate);
        runBlock (p);
        if (ownTuning)
            p.getEdits().setValue (ModelValue::host (p.getSettings().getOwnTuningSetting()), 1.0f);

        if (! fromNote)
            p.getEdits().toggleStep (0, 0);

        ProcessorRunner run (p);
        run.playHead.playing = ! fromNote;
        run.play (8, fromNote ? noteOn (1, 60, 100, 0) : juce::MidiBuffer());

        EXPECT_EQ (DrumEngineProbe::voice (p.getEngine(), 0).getNoteFrequency() > 0.0, fromNote && ! ownTuning);
        return run.channel (2);
    };

    const auto step = render (false, false);
    ASSERT_EQ (ProcessorRunner::firstSoundingSample (step), 0);
    EXPECT_EQ (render (true, true), step);
    EXPECT_NE (render (true, false), step);

    // The setting is saved only when it is on.
    ORBDrumAudioProcessor p;
    const auto plainState = saveState (p);
    p.getEdits().setValue (ModelValue::host (p.getSettings().getOwnTuningSetting()), 1.0f);
    ORBDrumAudioProcessor restored;
    restoreState (restored, saveState (p));
    EXPECT_TRUE (restored.getSettings().notesKeepOwnTuning());
    p.getEdits().undo();
    EXPECT_EQ (saveState (p), plainState);
}

TEST (AudioCallback, EveryChannelOfTheBufferIsWrittenWhateverItHeld)
{
    // Hosts hand over buffers holding anything; what comes out must not depend on it.
    // Each case plays the default kit twice side by side, into a buffer of garbage and
    // into a cleared one: every channel must come out the same to the bit, and the
    // channels beyond the buses and everything a processor that cannot play gives
    // must be silence.
    struct Case
    {
        const char* what;
        double sampleRate;
        int numChannels;
    };

    const Case cases[] {
        { "every bus", 48000.0, 14 },
        { "two channels more than the buses", 48000.0, 16 },
        { "a stereo sound card only", 48000.0, 2 },
        { "a rate it cannot play at", 0.0, 14 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ORBDrumAudioProcessor dirty, clean;
        TestPlayHead head;
        constexpr int blockSize = 256;

        // Both processors share one play head, which moves on only after both have played the
        // block, so they see identical positions.
        for (auto* p : { &dirty, &clean })
        {
            p->setPlayHead (&head);
            p->prepareToPlay (c.sampleRate, blockSize);
        }

        juce::AudioBuffer<float> dirtyBuffer (c.numChannels, blockSize), cleanBuffer (c.numChannels, blockSize);
        bool anySound = false;

        for (int block = 0; block < 40; ++block)
        {
            for (int ch = 0; ch < c.numChannels; ++ch)
                juce::FloatVectorOperations::fill (dirtyBuffer.getWritePointer (ch), 12345.0f, blockSize);
            cleanBuffer.clear();

            juce::MidiBuffer dirtyMidi, cleanMidi;
            dirty.processBlock (dirtyBuffer, dirtyMidi);
            clean.processBlock (cleanBuffer, cleanMidi);
            // The rate is fixed rather than taken from the case: dividing by a rate of 0 would
            // make the position infinite and mix a second fault into that case.
            head.advance (blockSize, 48000.0);

            for (int ch = 0; ch < c.numChannels; ++ch)
            {
                // Comparing bytes is stricter than comparing floats: it tells 0.0 from -0.0, and
                // identical NaNs count as equal.
                ASSERT_EQ (std::memcmp (dirtyBuffer.getReadPointer (ch), cleanBuffer.getReadPointer (ch), sizeof (float) * blockSize), 0)
                    << "block " << block << ", channel " << ch;

                const auto silent = ProcessorRunner::firstSoundingSample ({ cleanBuffer.getReadPointer (ch), cleanBuffer.getReadPointer (ch) + blockSize }, 0, 0.0f) < 0;
                if (ch >= 14 || c.sampleRate <= 0.0)
                {
                    ASSERT_TRUE (silent) << "block " << block << ", channel " << ch;
                }

                anySound = anySound || ! silent;
            }
        }

        // Guards against a pass by silence: where the rate is playable, some channel must have
        // sounded in the 10240 samples.
        EXPECT_EQ (anySound, c.sampleRate > 0.0);

        for (auto* p : { &dirty, &clean })
            p->setPlayHead (nullptr);
    }
}

TEST (AudioCallback, AnyBlockSizeGivesTheSameBitsOnEveryChannel)
{
    // A kit played through a fade out and back in, hit by a note while it plays,
    // stopped, then hit by a note that rings out into silence while the transport
    // stands still: in blocks of one sample, of a few, of the usual sizes, every
    // channel must carry the same bits. Runs start and end at block boundaries, so
    // a run written at the wrong place, a clock reading another sample's position or
    // a quiet run that writes other values than a rendered one shows as a
    // difference. The default kit sounds almost throughout; the blank slate plays
    // only the notes, so that between them its runs are silent, and the step
    // edges split them inside the blocks. At 65536 Hz and 120 BPM each block's song
    // position is exact whatever the blocks before it, so every block size sees the
    // same positions.
    constexpr double sampleRate = 65536.0;
    constexpr int length = 960 * 280; // about four seconds, whole blocks of every size below
    // Where the host acts: on a boundary of every block size below.
    constexpr int fadeOut = 960 * 32, fadeIn = 960 * 64, stop = 960 * 137;
    // The notes, inside the blocks of most sizes.
    constexpr int notes[] { 20001, 140001 };

    struct Case
    {
        const char* what;
        int program; // -1: the default kit
    };

    const Case cases[] { { "the default kit", -1 }, { "the blank slate", blankSlate } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        const auto render = [&] (int blockSize) {
            ORBDrumAudioProcessor p;
            if (c.program >= 0)
                p.setCurrentProgram (c.program);

            TestPlayHead head;
            p.setPlayHead (&head);
            p.prepareToPlay (sampleRate, blockSize);

            const auto numChannels = p.getTotalNumOutputChannels();
            std::vector<std::vector<float>> channels ((size_t) numChannels);
            juce::AudioBuffer<float> buffer (numChannels, blockSize);

            for (int start = 0; start < length; start += blockSize)
            {
                if (start == fadeOut || start == fadeIn)
                    setPlain (p, "VOICE3 TOGGLE", start == fadeOut ? 0.0f : 1.0f);
                if (start == stop)
                    head.playing = false;

                juce::MidiBuffer midi;
                for (const auto note : notes)
                    if (note >= start && note < start + blockSize)
                        midi.addEvent (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100), note - start);

                p.processBlock (buffer, midi);
                if (head.playing)
                    head.advance (blockSize, sampleRate);

                for (int ch = 0; ch < numChannels; ++ch)
                    channels[(size_t) ch].insert (channels[(size_t) ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
            }

            p.setPlayHead (nullptr);
            return channels;
        };

        const auto expected = render (480);
        ASSERT_EQ (expected.size(), 14u);

        // The scene goes through sound and through silence: each note rings on voice
        // 3's bus, and the end is exactly silent.
        const auto& bus3 = expected[6];
        for (const auto note : notes)
            EXPECT_GT (energy (std::vector<float> (bus3.begin() + note, bus3.begin() + note + 4096)), 0.0f);
        for (const auto& channel : expected)
            EXPECT_TRUE (std::all_of (channel.end() - 4096, channel.end(), [] (float x) { return x == 0.0f; }));

        for (const auto blockSize : { 1, 5, 64, 960 })
        {
            SCOPED_TRACE ("blocks of " + std::to_string (blockSize));
            const auto played = render (blockSize);

            for (size_t ch = 0; ch < expected.size(); ++ch)
            {
                ASSERT_EQ (played[ch].size(), expected[ch].size());
                const auto difference = std::mismatch (expected[ch].begin(), expected[ch].end(), played[ch].begin(), [] (float a, float b) {
                    return std::memcmp (&a, &b, sizeof (float)) == 0;
                });
                EXPECT_EQ (difference.first, expected[ch].end()) << "channel " << ch << " differs from sample " << (difference.first - expected[ch].begin());
            }
        }
    }
}

TEST (AudioCallback, AStoppedTransportShowsTheStepOfWhereverTheHostMovesIt)
{
    // While the transport stands still, a block with nothing to play changes nothing
    // but the steps shown: each track shows the step the host's position lies in, by
    // its own speed and length, from the next block after the host moves, a speed or
    // a length changes, a note has rung out or the host takes its play head away or
    // gives it back (no step is shown without one). Each move comes after blocks that stood still.
    ORBDrumAudioProcessor p;
    ProcessorRunner run (p, 48000.0, 64);
    run.playHead.playing = false;
    run.play (4);

    const auto shownStep = [&] (int track) { return p.getWindowFeed().currentSteps[(size_t) track].load(); };
    const auto plain = [&] (const juce::String& identifier) {
        const auto* parameter = p.getValueTreeState().getParameter (identifier);
        return (int) parameter->convertFrom0to1 (parameter->getValue());
    };
    const auto expectedStep = [&] (int track) {
        const auto speed = plain (ParameterIds::track (track + 1, Sequencer::speed.idSuffix));
        const auto length = plain (ParameterIds::track (track + 1, Sequencer::length.idSuffix));
        // A step lasts the single-precision length the clocks use: on a step's edge
        // that decides which side the position falls.
        const auto stepLength = (double) StepTiming::stepLength (speed);
        return (int) std::fmod (std::floor (run.playHead.ppq / stepLength), (double) length);
    };

    struct Move
    {
        const char* what;
        double ppq;               // where the host puts the song
        int track, speed, length; // a track given a speed and a length (0: as it is)
        bool note;                // a note on voice 1 first, rung out before the check
        bool known = true;        // whether the host gives a play head at all
    };

    const Move moves[] {
        { "the song's start", 0.0, 0, 0, 0, false },
        { "a relocation into step 6", 1.3, 0, 0, 0, false },
        { "a slower track", 1.3, 1, 3, 0, false },
        { "a shorter track", 7.9, 2, 0, 5, false },
        { "a relocation after still blocks", 2.7, 0, 0, 0, false },
        { "a relocation after a note", 3.55, 0, 0, 0, true },
        { "back to the start", 0.0, 3, 10, 16, false },
        { "the play head taken away", 2.2, 0, 0, 0, false, false },
        { "a faster track without a play head", 2.2, 4, 1, 0, false, false },
        { "the play head back", 2.2, 0, 0, 0, false },
        { "taken away again after a note", 5.1, 0, 0, 0, true, false },
        { "back at a shorter track", 5.1, 5, 0, 3, false },
        // Held on a step's edge (where a song stopped at its start stands), a speed or
        // a length changed while the host stays where it is.
        { "a step's edge", 1.0, 0, 0, 0, false },
        { "the same edge, a slower track", 1.0, 0, 3, 0, false },
        { "the same edge, a shorter track", 1.0, 0, 0, 2, false },
        { "the start", 0.0, 1, 0, 0, false },
        { "the start, a faster track", 0.0, 1, 7, 0, false },
        { "the start, a shorter track", 0.0, 1, 0, 4, false },
    };

    for (const auto& m : moves)
    {
        SCOPED_TRACE (m.what);
        run.playHead.ppq = m.ppq;
        p.setPlayHead (m.known ? &run.playHead : nullptr);
        if (m.speed > 0)
            setPlain (p, ParameterIds::track (m.track + 1, Sequencer::speed.idSuffix), (float) m.speed);
        if (m.length > 0)
            setPlain (p, ParameterIds::track (m.track + 1, Sequencer::length.idSuffix), (float) m.length);

        run.play (m.note ? 2000 : 1, m.note ? noteOn (1, 60, 100, 3) : juce::MidiBuffer()); // a note rings for well under two seconds

        // The blocks after it stand still, showing the same, and the next move comes
        // after them.
        for (int still = 0; still < 3; ++still, run.play (1))
            for (int t = 0; t < Sequencer::numTracks; ++t)
                EXPECT_EQ (shownStep (t), m.known ? expectedStep (t) : -1) << "track " << t + 1 << ", block " << still;
    }

    // Nothing triggered while stopped but the note, which rang out into silence.
    EXPECT_TRUE (std::all_of (run.channel (0).end() - 64, run.channel (0).end(), [] (float x) { return x == 0.0f; }));
}
