// Repeats (rolls) and conditions of steps, as the TrackSequencer plays them: a step's hit
// played several times evenly in what is left of the step after its delay and swing,
// and steps that play only on some passes of their track, on the first pass, or with
// fill on or off.

#include "support/EngineRig.h"
#include "support/TrackSequencerRig.h"

#include <gtest/gtest.h>

#include <random>
#include <map>
#include <set>

using namespace ORB;
using namespace TrackSequencerRigs;

namespace
{
    /** The first sample at or after a position, at 24000 samples per quarter note. */
    juce::int64 firstSampleAtOrAfter (double quarterNotes)
    {
        return (juce::int64) std::ceil (quarterNotes * 24000.0 - 1.0e-6);
    }
}

TEST (StepRepeats, HitsPlayEvenlyInWhatIsLeftOfTheStepAfterItsDelayAndSwing)
{
    struct Case
    {
        int repeats, speed;
        float delay, swing;
    };

    std::vector<Case> cases;
    for (const auto repeats : { 1, 2, 3, 4, 8 })
        for (const auto speed : { 7, 5, 10 }) // sixteenths, eighths, "x12"
            for (const auto delay : { 0.0f, 0.4f, 1.0f })
                for (const auto swing : { 0.5f, 0.66f })
                    cases.push_back ({ repeats, speed, delay, swing });

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("repeats " + std::to_string (c.repeats) + ", speed " + std::to_string (c.speed) + ", delay "
                      + std::to_string (c.delay) + ", swing " + std::to_string (c.swing));

        ClockRig rig;
        rig.setSpeed ((float) c.speed);
        rig.setLength (4.0f);
        rig.bank.swing (0).setValue (rig.bank.swing (0).convertTo0to1 (c.swing));
        for (int s = 0; s < 4; ++s)
        {
            rig.bank.stepTime (0, 0, s).setValue (c.delay);
            setInteger (rig.bank.stepRepeats (0, 0, s), c.repeats);
        }

        rig.run (24000 * 4, 0.0);

        // Written out: the first hit where the step alone would play, the others at
        // equal distances up to the step's end.
        const auto stepLength = (double) StepTiming::stepLength (c.speed);
        std::vector<juce::int64> expected;
        for (int n = 0; n * stepLength < 4.0 - 1.0e-9; ++n)
        {
            const auto first = StepTiming::windowStart (c.delay, stepLength, c.swing, n % 4);
            for (int r = 0; r < c.repeats; ++r)
                expected.push_back (firstSampleAtOrAfter (n * stepLength + first + r * (stepLength - first) / c.repeats));
        }

        ASSERT_EQ (rig.voice.triggers.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_NEAR ((double) rig.voice.triggers[i].sample, (double) expected[i], 1.0) << "hit " << i;
            EXPECT_EQ (rig.triggeredSteps()[i], (int) (i / (size_t) c.repeats) % 4) << "every repeat plays its own step's modulation";
        }
    }
}

TEST (StepRepeats, ASkipDrawSkipsTheWholeRollAndTheMaskTheWholeStep)
{
    ClockRig rig;
    rig.setLength (16.0f);
    rig.setMask (0x7fff); // step 16 off
    for (int s = 0; s < 16; ++s)
    {
        setInteger (rig.bank.stepRepeats (0, 0, s), 3);
        rig.bank.stepSkip (0, 0, s).setValue (0.5f);
    }

    rig.run (6000 * 16 * 8, 0.0);

    // Hits per step occurrence: all three or none; never from step 16.
    std::map<juce::int64, int> hitsPerOccurrence;
    for (const auto& hit : rig.voice.triggers)
        ++hitsPerOccurrence[hit.sample / 6000];

    EXPECT_GT (hitsPerOccurrence.size(), 20u);
    EXPECT_LT (hitsPerOccurrence.size(), 15u * 8u - 20u) << "about half are skipped";
    for (const auto& [occurrence, hits] : hitsPerOccurrence)
    {
        EXPECT_EQ (hits, 3) << "occurrence " << occurrence;
        EXPECT_NE (occurrence % 16, 15);
    }
}

TEST (StepRepeats, ARollEnteredInItsMiddlePlaysItsRemainingHits)
{
    // Playback starts halfway through step 1 of a roll of four: hits 3 and 4 play.
    ClockRig rig;
    rig.setMask (1.0f);
    setInteger (rig.bank.stepRepeats (0, 0, 0), 4);
    rig.run (6000, 0.125);

    ASSERT_EQ (rig.voice.triggers.size(), 2u);
    EXPECT_EQ (rig.voice.triggers[0].sample, 0);
    EXPECT_EQ (rig.voice.triggers[1].sample, 1500);
}

// One test per condition, so that the forty of them run side by side.
class StepConditionOverEightPasses : public ::testing::TestWithParam<int>
{
};

INSTANTIATE_TEST_SUITE_P (EveryCondition, StepConditionOverEightPasses, ::testing::Range (0, StepCondition::count));

TEST_P (StepConditionOverEightPasses, OfEveryLength)
{
    // A track at "x12" (200 samples a step at 120 BPM and 4.8 kHz, so that it runs
    // fast), every step on, step 1 with the condition; the pattern starts at the
    // song's start.
    const auto condition = GetParam();
    for (int length = 1; length <= 16; ++length)
        for (const auto fill : { false, true })
        {
            SCOPED_TRACE (std::string (StepCondition::name (condition)) + ", length " + std::to_string (length) + (fill ? ", fill" : ""));

            ClockRig rig;
            TrackSequencer::Context context;
            context.fill = fill;
            rig.track.setContext (&context);
            rig.setSpeed (10.0f);
            rig.setLength ((float) length);
            setInteger (rig.bank.stepCondition (0, 0, 0), condition);

            const auto stepSamples = 200;
            rig.run ((juce::int64) stepSamples * length * 8, 0.0, true, 1.0 / 2400.0);

            std::set<int> passesPlayed;
            int otherSteps = 0;
            for (size_t i = 0; i < rig.voice.triggers.size(); ++i)
            {
                const auto occurrence = (int) (rig.voice.triggers[i].sample / stepSamples);
                if (rig.triggeredSteps()[i] == 0)
                    passesPlayed.insert (occurrence / length);
                else
                    ++otherSteps;
            }

            EXPECT_EQ (otherSteps, 8 * (length - 1)) << "the other steps play always";

            const auto cycle = StepCondition::cycleOf (condition);
            for (int pass = 0; pass < 8; ++pass)
            {
                bool expected = true;
                if (cycle.b > 0)
                    expected = pass % cycle.b == cycle.a - 1;
                else if (condition == StepCondition::first)
                    expected = pass == 0;
                else if (condition == StepCondition::notFirst)
                    expected = pass != 0;
                else if (condition == StepCondition::fill)
                    expected = fill;
                else if (condition == StepCondition::notFill)
                    expected = ! fill;

                EXPECT_EQ (passesPlayed.count (pass) == 1, expected) << "pass " << pass + 1;
            }
        }
}

TEST (StepConditions, PassesCountFromTheSongPositionAndTheFirstPassFromWherePlaybackStarts)
{
    // Length 4 at "x4": a pass is one beat. Step 1 on "1:3", step 2 on "first".
    const auto hitsFrom = [] (double start, double patternStart) {
        ClockRig rig;
        TrackSequencer::Context context;
        context.patternStart = patternStart;
        rig.track.setContext (&context);
        rig.setLength (4.0f);
        rig.setMask (3.0f);
        setInteger (rig.bank.stepCondition (0, 0, 0), StepCondition::cycle (1, 3));
        setInteger (rig.bank.stepCondition (0, 0, 1), StepCondition::first);
        rig.run (24000 * 6, start);

        // Each hit as the beat (pass) and the step it played.
        std::vector<std::pair<int, int>> hits;
        for (size_t i = 0; i < rig.voice.triggers.size(); ++i)
            hits.emplace_back ((int) std::floor (start + (double) rig.voice.triggers[i].sample / 24000.0), rig.triggeredSteps()[i]);
        return hits;
    };

    // From the song's start: step 1 on beats 0, 3, 6 ...; step 2 on beat 0 alone.
    const std::vector<std::pair<int, int>> fromStart { { 0, 0 }, { 0, 1 }, { 3, 0 } };
    EXPECT_EQ (hitsFrom (0.0, 0.0), fromStart);

    // Started at beat 5: step 1 still on the beats the song gives it (6), and the first
    // pass is the one playback starts in.
    const std::vector<std::pair<int, int>> fromBeat5 { { 5, 1 }, { 6, 0 }, { 9, 0 } };
    EXPECT_EQ (hitsFrom (5.0, 5.0), fromBeat5);

    // A pattern started in the middle of a pass: its first pass is the four steps
    // from there on, so step 2 plays in the next beat.
    const std::vector<std::pair<int, int>> startedMidPass { { 3, 0 }, { 4, 1 }, { 6, 0 } };
    EXPECT_EQ (hitsFrom (3.0, 3.5), startedMidPass);
}

TEST (StepRepeatsAndConditions, ClockedInRunsPlayAsClockedSampleBySample)
{
    // Random repeats, conditions, delays, swing, speeds and lengths, with jumps: the
    // runs the engine renders between events must not skip a repeat's window.
    std::mt19937 random (23);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    constexpr int blockSize = 512;

    for (int run = 0; run < 16; ++run)
    {
        SCOPED_TRACE (run);
        ClockRig bySample, inRuns;
        TrackSequencer::Context context;
        context.fill = run % 2 == 0;
        std::vector<double> positions ((size_t) blockSize);
        inRuns.track.bind (&inRuns.voice, positions.data());

        const auto speed = 7 + (int) (random() % 4); // sixteenths and faster, so every run hears many steps
        const auto length = 1 + (int) (random() % 16);
        const auto mask = (int) (random() & 0xffff) | 0x5555;
        const auto swing = (float) (0.5 + 0.25 * unit (random));
        for (auto* rig : { &bySample, &inRuns })
        {
            rig->track.setContext (&context);
            rig->setSpeed ((float) speed);
            rig->setLength ((float) length);
            rig->setMask ((float) mask);
            rig->bank.swing (0).setValue (rig->bank.swing (0).convertTo0to1 (swing));
        }

        for (int s = 0; s < 16; ++s)
        {
            const auto delay = (float) unit (random);
            const auto repeats = 1 + (int) (random() % 8);
            const auto condition = (int) (random() % StepCondition::count);
            for (auto* rig : { &bySample, &inRuns })
            {
                rig->bank.stepTime (0, 0, s).setValue (delay);
                setInteger (rig->bank.stepRepeats (0, 0, s), repeats);
                setInteger (rig->bank.stepCondition (0, 0, s), condition);
            }
        }

        const double quarterNotesPerSample = (60.0 + 140.0 * unit (random)) / 60.0 / 48000.0;
        double position = 4.0 * unit (random);

        for (int segment = 0; segment < 4; ++segment)
        {
            for (int b = 0; b < 200; ++b)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    positions[(size_t) i] = position + (double) i * quarterNotesPerSample;
                    bySample.positions[0] = positions[(size_t) i];
                    bySample.voice.now = bySample.sample++;
                    bySample.clockOneSample (TrackSequencer::Transport::running);
                }

                for (int i = 0; i < blockSize;)
                {
                    inRuns.voice.now = inRuns.sample + i;
                    i += inRuns.track.clockSample (i, blockSize, TrackSequencer::Transport::running, quarterNotesPerSample);
                }

                inRuns.sample += blockSize;
                position += blockSize * quarterNotesPerSample;
            }

            position += segment % 2 == 0 ? -1.5 * unit (random) : 5.0 * unit (random);
        }

        SCOPED_TRACE ("speed " + std::to_string (speed) + " length " + std::to_string (length) + " mask " + std::to_string (mask));
        ASSERT_EQ (inRuns.voice.triggers.size(), bySample.voice.triggers.size());
        EXPECT_GT (bySample.voice.triggers.size(), 0u);
        for (size_t n = 0; n < bySample.voice.triggers.size(); ++n)
            EXPECT_EQ (inRuns.voice.triggers[n].sample, bySample.voice.triggers[n].sample) << n;
    }
}

namespace
{
    /** Track 1 on every sixteenth with short hits, each step's condition from a function;
        renders 16 steps and returns the steps whose hits sounded. */
    template <typename Prepare>
    std::vector<int> stepsHeard (Prepare&& prepare, const std::vector<EngineTest::EngineRig::TimedMessage>& midi = {})
    {
        EngineTest::EngineRig rig;
        rig.setKnob (0, VoiceParam::release1, 0.005f);
        rig.setKnob (0, VoiceParam::release2, 0.005f);
        rig.tracks[0].mask.store (65535.0f);
        prepare (rig);
        rig.render (6000 * 16, 480, midi);

        std::vector<int> heard;
        const auto& bus = rig.voiceBus (0);
        for (int step = 0; step < 16; ++step)
        {
            float peak = 0.0f;
            for (int i = step * 6000; i < step * 6000 + 600; ++i)
                peak = std::max (peak, std::abs (bus[(size_t) i]));
            if (peak > 0.0f)
                heard.push_back (step);
        }
        return heard;
    }

    void fillOnEvenSteps (EngineTest::EngineRig& rig)
    {
        for (int s = 0; s < 16; ++s)
            setInteger (rig.patterns.bank.stepCondition (0, 0, s), s % 2 == 0 ? StepCondition::fill : StepCondition::notFill);
    }
}

TEST (StepConditions, FillComesFromTheWindowOrFromTheFillNoteOnThePatternChannel)
{
    const std::vector<int> fillOff { 1, 3, 5, 7, 9, 11, 13, 15 }, fillOn { 0, 2, 4, 6, 8, 10, 12, 14 };

    EXPECT_EQ (stepsHeard (fillOnEvenSteps), fillOff);

    // Held (or latched) in the window for the whole rendering.
    EXPECT_EQ (stepsHeard ([] (auto& rig) { fillOnEvenSteps (rig); rig.engine.getFillSwitch().setHeld (true); }), fillOn);
    EXPECT_EQ (stepsHeard ([] (auto& rig) { fillOnEvenSteps (rig); rig.engine.getFillSwitch().setLatched (true); }), fillOn);

    // E2 held on the pattern channel (7 here) from step 5 to step 9; other channels' E2
    // is a note for a voice or nothing.
    const auto channelSeven = [] (auto& rig) { fillOnEvenSteps (rig); rig.settings.patternChannelChoice.store (1.0f); };
    const std::vector<EngineTest::EngineRig::TimedMessage> held {
        { 6000 * 4 - 100, juce::MidiMessage::noteOn (7, FillSwitch::midiNote, (juce::uint8) 100) },
        { 6000 * 8 - 100, juce::MidiMessage::noteOff (7, FillSwitch::midiNote) }
    };
    EXPECT_EQ (stepsHeard (channelSeven, held), (std::vector<int> { 1, 3, 4, 6, 9, 11, 13, 15 }));
    EXPECT_EQ (stepsHeard (fillOnEvenSteps, held), fillOff) << "without a pattern channel the note is ignored";

    // A note-on with velocity 0 ends it as a note-off does.
    const std::vector<EngineTest::EngineRig::TimedMessage> zeroVelocity {
        { 6000 * 4 - 100, juce::MidiMessage::noteOn (7, FillSwitch::midiNote, (juce::uint8) 100) },
        { 6000 * 6 - 100, juce::MidiMessage::noteOn (7, FillSwitch::midiNote, (juce::uint8) 0) }
    };
    EXPECT_EQ (stepsHeard (channelSeven, zeroVelocity), (std::vector<int> { 1, 3, 4, 7, 9, 11, 13, 15 }));
}

TEST (StepConditions, TheFirstPassBeginsWherePlaybackStarts)
{
    // Length 4, step 1 on "first", the rest on "not first"; the transport starts at
    // the song's seventh sixteenth (0-based 6), in the track's second pass.
    const auto heard = stepsHeard ([] (auto& rig) {
        rig.tracks[0].length.store (4.0f);
        for (int s = 0; s < 4; ++s)
            setInteger (rig.patterns.bank.stepCondition (0, 0, s), s == 0 ? StepCondition::first : StepCondition::notFirst);
        rig.runningFrom = 6000 * 6;
    });

    // Sixteenths 6..9 are the first pass: of them only 8, the track's step 1, plays;
    // after it only the not-first steps do.
    EXPECT_EQ (heard, (std::vector<int> { 8, 10, 11, 13, 14, 15 }));
}

namespace
{
    /** One track at 2400 samples a quarter note with every step on the same condition;
        playback from playStart, the pattern started at patternStart. Returns the hits
        as the steps (counted from the song's start) they played in, and where. */
    struct FirstPassScene
    {
        FirstPassScene (int speedToPlay, int lengthToPlay, float delay, float swing) : speed (speedToPlay),
                                                                                       length (lengthToPlay)
        {
            rig.track.setContext (&context);
            rig.setSpeed ((float) speed);
            rig.setLength ((float) length);
            rig.bank.swing (0).setValue (rig.bank.swing (0).convertTo0to1 (swing));
            for (int s = 0; s < 16; ++s)
                rig.bank.stepTime (0, 0, s).setValue (delay);
        }

        struct Hit
        {
            long long step;
            double position;

            bool operator== (const Hit& other) const { return step == other.step && position == other.position; }
            friend void PrintTo (const Hit& hit, std::ostream* stream) { *stream << "step " << hit.step << " at " << hit.position; }
        };

        std::vector<Hit> hits (int condition, double playStart, double patternStart, double until)
        {
            for (int s = 0; s < 16; ++s)
                setInteger (rig.bank.stepCondition (0, 0, s), condition);
            context.patternStart = patternStart;

            // A sample between all windows first, so that nothing of the last run is latched.
            rig.run (1, 0.3 * stepLength());
            rig.voice.triggers.clear();
            rig.sample = 0;

            constexpr double quarterNotesPerSample = 1.0 / 2400.0;
            rig.run ((juce::int64) std::ceil ((until - playStart) / quarterNotesPerSample), playStart, true, quarterNotesPerSample);

            std::vector<Hit> found;
            for (const auto& hit : rig.voice.triggers)
            {
                const auto position = playStart + (double) hit.sample * quarterNotesPerSample;
                found.push_back ({ (long long) std::floor (position / stepLength() + 1.0e-6), position });
            }
            return found;
        }

        const int speed, length;
        ClockRig rig;
        TrackSequencer::Context context;

        double stepLength() const { return (double) StepTiming::stepLength (speed); }
    };
}

TEST (StepConditions, EachStepsFirstPassIsTheFirstTimeItsWindowComesAfterThePatternStarted)
{
    // Whatever the speed, length, delay and swing, and wherever in a step the pattern
    // starts (by playback starting there, or by a switch while playing): with every
    // step on "First pass", each step plays once, on the first of its hits that
    // "Always" plays from the pattern's start on; on "Not the first pass" the others.
    for (const auto speed : { 2, 4, 6, 7, 10 }) // "/1.5", "x1.5", "x3", "x4", "x12"
        for (const auto length : { 4, 13 })
            for (const auto delay : { 0.0f, 0.6f })
                for (const auto swing : { 0.5f, 0.7f })
                {
                    // The slowest speed at one length, so that the test stays quick.
                    if (speed == 2 && length != 4)
                        continue;

                    FirstPassScene scene (speed, length, delay, swing);

                    for (const auto startStep : { 8, -5 })
                        for (const auto intoStep : { 0.0, 0.1, 0.8 }) // on the step's start, before a delayed window, after every window
                            for (const auto switched : { false, true })
                            {
                                if (switched && intoStep == 0.0)
                                    continue;

                                const auto patternStart = (startStep + intoStep) * scene.stepLength();
                                const auto playStart = switched ? patternStart - 1.3 * scene.stepLength() : patternStart;
                                const auto until = patternStart + (2 * length + 1) * scene.stepLength();
                                SCOPED_TRACE (testing::Message() << "speed " << speed << ", length " << length << ", delay " << delay << ", swing "
                                                                 << swing << ", pattern from " << patternStart << (switched ? " while playing" : ""));

                                std::vector<FirstPassScene::Hit> expectedFirst, expectedOthers;
                                std::set<long long> stepsSeen;
                                for (const auto& hit : scene.hits (StepCondition::always, playStart, patternStart, until))
                                {
                                    const auto index = ((hit.step % length) + length) % length;
                                    if (hit.position >= patternStart && stepsSeen.insert (index).second)
                                        expectedFirst.push_back (hit);
                                    else
                                        expectedOthers.push_back (hit);
                                }

                                EXPECT_EQ (expectedFirst.size(), (size_t) length) << "every step plays within two passes";
                                EXPECT_EQ (scene.hits (StepCondition::first, playStart, patternStart, until), expectedFirst);
                                EXPECT_EQ (scene.hits (StepCondition::notFirst, playStart, patternStart, until), expectedOthers);
                            }
                }
}

TEST (StepConditions, ARollEnteredInItsMiddleIsNotTheStepsFirstPass)
{
    // Length 4 at "x4" (a pass is a beat), step 1 a roll of four, playback started
    // halfway through it: the roll's first window went by before the start, so its
    // remaining hits are not the first pass, and the step's first pass is its whole
    // roll a beat later.
    struct Case
    {
        int condition;
        std::vector<int> beatsOfHits;
    };

    const Case cases[] = {
        { StepCondition::always, { 0, 0, 1, 1, 1, 1, 2, 2, 2, 2 } },
        { StepCondition::first, { 1, 1, 1, 1 } },
        { StepCondition::notFirst, { 0, 0, 2, 2, 2, 2 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (StepCondition::name (c.condition));
        ClockRig rig;
        TrackSequencer::Context context;
        context.patternStart = 0.125;
        rig.track.setContext (&context);
        rig.setLength (4.0f);
        rig.setMask (1.0f);
        setInteger (rig.bank.stepRepeats (0, 0, 0), 4);
        setInteger (rig.bank.stepCondition (0, 0, 0), c.condition);
        rig.run (24000 * 3 - 3000, 0.125);

        std::vector<int> beats;
        for (const auto& hit : rig.voice.triggers)
            beats.push_back ((int) std::floor (0.125 + (double) hit.sample / 24000.0));
        EXPECT_EQ (beats, c.beatsOfHits);
    }
}

TEST (StepRepeats, APatternSwitchedToInTheMiddleOfARollDecidesItsRemainingHitsAfresh)
{
    // Step 1 a roll of four in both patterns, hits every 1500 samples; the switch
    // comes after the second. Whether the rest plays is the new pattern's to say.
    struct Case
    {
        const char* name;
        float oldSkip, newSkip;
        int newCondition;
        size_t hitsBefore, hitsAfter;
    };

    const Case cases[] = {
        { "both play", 0.0f, 0.0f, StepCondition::always, 2, 2 },
        { "the new step is skipped", 0.0f, 1.0f, StepCondition::always, 2, 0 },
        { "the new step waits for fill", 0.0f, 0.0f, StepCondition::fill, 2, 0 },
        { "the old roll was skipped, the new step plays", 1.0f, 0.0f, StepCondition::always, 0, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ClockRig rig;
        rig.setMask (1.0f);
        for (const auto pattern : { 0, 1 })
            setInteger (rig.bank.stepRepeats (pattern, 0, 0), 4);
        rig.bank.stepSkip (0, 0, 0).setValue (c.oldSkip);
        rig.bank.stepSkip (1, 0, 0).setValue (c.newSkip);
        setInteger (rig.bank.stepCondition (1, 0, 0), c.newCondition);

        rig.run (2400, 0.0);
        EXPECT_EQ (rig.voice.triggers.size(), c.hitsBefore);

        rig.track.bindPattern (rig.bank.slices (1, 0));
        rig.run (6000 - 2400, 0.1);
        EXPECT_EQ (rig.voice.triggers.size(), c.hitsBefore + c.hitsAfter);
    }
}

TEST (StepConditions, APatternStartedInsideAStepLeavesThatStepsFirstPassForItsNextTimeRound)
{
    // Length 4, step 1 on "first", the rest on "not first", in pattern B as well; the
    // pattern starts 0.1 quarter note into sixteenth 8 (0-based), after its window:
    // by the transport starting there, or by pattern B chosen on the pattern channel
    // at once while pattern A plays every step.
    const auto firstThenOthers = [] (EngineTest::EngineRig& rig, int pattern) {
        rig.tracks[0].length.store (4.0f);
        for (int s = 0; s < 4; ++s)
            setInteger (rig.patterns.bank.stepCondition (pattern, 0, s), s == 0 ? StepCondition::first : StepCondition::notFirst);
    };

    constexpr int startSample = 6000 * 8 + 2400;
    const auto started = stepsHeard ([&] (auto& rig) {
        firstThenOthers (rig, 0);
        rig.runningFrom = startSample;
    });
    EXPECT_EQ (started, (std::vector<int> { 12, 13, 14, 15 })) << "sixteenth 8's first pass is sixteenth 12";

    const auto switched = stepsHeard (
        [&] (auto& rig) {
            firstThenOthers (rig, 1);
            rig.settings.patternChannelChoice.store (1.0f); // channel 7
            rig.settings.changeAtOnce.store (1.0f);
        },
        { { startSample + 50, juce::MidiMessage::noteOn (7, SequencerSettingValues::firstPatternNote + 1, (juce::uint8) 100) } });
    EXPECT_EQ (switched, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 15 }));
}

TEST (StepRepeats, ARollCutByAPatternChangeFromMidiPlaysOnlyWhatTheNewPatternSays)
{
    // Track 1 at "/2" (a step lasts two quarter notes), step 1 a roll of four: hits
    // every 12000 samples. Pattern B's step 1 is skipped; it is chosen on the pattern
    // channel at once after the second hit, so the last two are pattern B's and do
    // not play.
    EngineTest::EngineRig rig;
    rig.setKnob (0, VoiceParam::release1, 0.005f);
    rig.setKnob (0, VoiceParam::release2, 0.005f);
    rig.tracks[0].mask.store (1.0f);
    rig.tracks[0].speed.store (1.0f);
    for (const auto pattern : { 0, 1 })
        setInteger (rig.patterns.bank.stepRepeats (pattern, 0, 0), 4);
    rig.patterns.bank.stepSkip (1, 0, 0).setValue (1.0f);
    rig.settings.patternChannelChoice.store (1.0f); // channel 7
    rig.settings.changeAtOnce.store (1.0f);

    const std::vector<EngineTest::EngineRig::TimedMessage> change {
        { 18000, juce::MidiMessage::noteOn (7, SequencerSettingValues::firstPatternNote + 1, (juce::uint8) 100) }
    };
    rig.render (48000, 480, change);

    juce::AudioBuffer<float> bus (1, 48000);
    bus.copyFrom (0, 0, rig.voiceBus (0).data(), bus.getNumSamples());
    const auto hits = OnsetDetector().detect (bus, 48000.0);
    ASSERT_EQ (hits.size(), 2u);
    EXPECT_LT (hits[0], 24);
    EXPECT_NEAR (hits[1], 12000, 24);
}
