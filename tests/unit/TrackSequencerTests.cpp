#include "support/TrackSequencerRig.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <tuple>

using namespace ORB;

using namespace TrackSequencerRigs;

TEST (TrackSequencer, RateTable)
{
    const float expected[] = { 2.0f, 4.0f / 3.0f, 1.0f, 2.0f / 3.0f, 0.5f, 1.0f / 3.0f, 0.25f, 1.0f / 6.0f, 0.125f, 1.0f / 12.0f };
    for (int speed = 1; speed <= 10; ++speed)
        EXPECT_FLOAT_EQ (StepTiming::stepLength (speed), expected[speed - 1]) << speed;
}

TEST (TrackSequencer, SixteenthsAt120BpmFireEvery6000Samples)
{
    ClockRig rig;
    rig.run (6000 * 17, 0.0);

    ASSERT_EQ (rig.voice.triggers.size(), 17u);
    for (size_t n = 0; n < rig.voice.triggers.size(); ++n)
    {
        const auto offset = rig.voice.triggers[n].sample - (juce::int64) n * 6000;
        EXPECT_GE (offset, 0);
        EXPECT_LT (offset, 24);
        EXPECT_EQ (rig.triggeredSteps()[n], (int) n % 16);
    }
}

TEST (TrackSequencer, StepTimeDelaysTheHit)
{
    ClockRig rig;
    rig.setMask (1.0f);
    rig.bank.stepTime (0, 0, 0).setValue (0.5f);
    rig.run (6000, 0.0);

    // 0.5 x 0.25 x 0.99 = 0.12375 quarter note, held in single precision: the first
    // sample at or after it (2970 samples is just short of the float value).
    const auto firstSampleAtOrAfter = [] (double quarterNotes) { return (juce::int64) std::ceil (quarterNotes * 24000.0); };
    ASSERT_EQ (rig.voice.triggers.size(), 1u);
    EXPECT_EQ (rig.voice.triggers[0].sample, firstSampleAtOrAfter ((double) 0.12375f));
    EXPECT_NEAR ((double) rig.voice.triggers[0].sample, 2970.0, 1.0);

    // A delay of 1 still fires inside its own step.
    ClockRig late;
    late.setMask (1.0f);
    late.bank.stepTime (0, 0, 0).setValue (1.0f);
    late.run (6000, 0.0);
    ASSERT_EQ (late.voice.triggers.size(), 1u);
    EXPECT_EQ (late.voice.triggers[0].sample, firstSampleAtOrAfter ((double) 0.2475f));
    EXPECT_NEAR ((double) late.voice.triggers[0].sample, 5940.0, 1.0);
}

TEST (TrackSequencer, SwingDelaysEverySecondStepOfTheTrack)
{
    // Two bars at 120 BPM; every step on, every step with the same delay.
    struct Case
    {
        float swing;
        int speed;
        float delay;
    };
    std::vector<Case> cases;
    for (const auto swing : { 0.5f, 0.54f, 0.62f, 0.66f, 0.75f })
        for (const auto speed : { 7, 5 }) // "x4" swings sixteenths, "x2" eighths
            for (const auto delay : { 0.0f, 0.3f, 0.9f })
                cases.push_back ({ swing, speed, delay });

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("swing " + std::to_string (c.swing) + ", speed " + std::to_string (c.speed) + ", delay " + std::to_string (c.delay));

        ClockRig rig;
        rig.setSpeed ((float) c.speed);
        auto& swing = rig.bank.swing (0);
        swing.setValue (swing.convertTo0to1 (c.swing));
        for (int s = 0; s < 16; ++s)
            rig.bank.stepTime (0, 0, s).setValue (c.delay);

        rig.run (24000 * 8, 0.0);

        // Written out: the delay's window as always, then on odd-numbered steps (the
        // second, fourth, ... of the track) (swing - 0.5) x 2 of a step later, but
        // never past where a delay of 1 opens it.
        const auto stepLength = (double) (4.0f / (c.speed == 7 ? 16.0f : 8.0f));
        const auto delayed = (double) (float) ((double) (c.delay * (float) stepLength) * 0.99);
        const auto latest = (double) (float) ((double) (float) stepLength * 0.99);

        std::vector<juce::int64> expected;
        for (int n = 0; n * stepLength < 8.0; ++n)
        {
            auto start = delayed;
            if (n % 2 == 1 && c.swing > 0.5f)
                start = std::min (delayed + ((double) c.swing - 0.5) * 2.0 * stepLength, latest);

            expected.push_back ((juce::int64) std::ceil ((n * stepLength + start) * 24000.0 - 1.0e-6));
        }

        ASSERT_EQ (rig.voice.triggers.size(), expected.size());
        for (size_t n = 0; n < expected.size(); ++n)
            EXPECT_EQ (rig.voice.triggers[n].sample, expected[n]) << "step " << n;
    }
}

TEST (TrackSequencer, SwingCountsFromTheTracksOwnFirstStep)
{
    // Length 3: the track's steps go 1 2 3 1 2 3 ..., and step 2 is always the late one.
    ClockRig rig;
    rig.setLength (3.0f);
    auto& swing = rig.bank.swing (0);
    swing.setValue (swing.convertTo0to1 (0.75f));
    rig.run (6000 * 9, 0.0);

    ASSERT_EQ (rig.voice.triggers.size(), 9u);
    for (size_t n = 0; n < 9; ++n)
    {
        const auto late = n % 3 == 1;
        EXPECT_EQ (rig.voice.triggers[n].sample, (juce::int64) n * 6000 + (late ? 3000 : 0)) << "hit " << n;
    }
}

TEST (TrackSequencer, TracksOfDifferentLengthsRealign)
{
    ClockRig three, sixteen;
    three.setLength (3.0f);

    const int samplesToTwelve = 12 * 24000;
    three.run (samplesToTwelve + 10, 0.0);
    sixteen.run (samplesToTwelve + 10, 0.0);

    // Length 3 repeats every 0.75 quarter note: 48 passes in 12 quarter notes.
    const auto steps = three.triggeredSteps();
    ASSERT_EQ (steps.size(), 49u);
    for (size_t n = 0; n < steps.size(); ++n)
        EXPECT_EQ (steps[n], (int) n % 3);

    EXPECT_EQ (three.triggeredSteps().back(), 0);
    EXPECT_EQ (sixteen.triggeredSteps().back(), 0);
    EXPECT_EQ (three.voice.triggers.back().sample, sixteen.voice.triggers.back().sample);
}

TEST (TrackSequencer, MaskAndSkipDecideWhatSounds)
{
    struct Case
    {
        float mask, length, skip;
        int expectedHits;
    };
    for (const auto c : { Case { 1.0f, 1.0f, 0.0f, 16 },     // only step 1, length 1: every step length
                          Case { 32768.0f, 16.0f, 0.0f, 1 }, // only step 16
                          Case { 65535.0f, 16.0f, 1.0f, 0 }, // skip 1 never sounds
                          Case { 0.0f, 16.0f, 0.0f, 0 } })
    {
        ClockRig rig;
        rig.setMask (c.mask);
        rig.setLength (c.length);
        for (int s = 0; s < 16; ++s)
            rig.bank.stepSkip (0, 0, s).setValue (c.skip);

        rig.run (6000 * 16, 0.0);
        EXPECT_EQ ((int) rig.voice.triggers.size(), c.expectedHits) << c.mask << " / " << c.skip;
    }

    // Skip 0.25 fires about three times in four.
    ClockRig rig;
    for (int s = 0; s < 16; ++s)
        rig.bank.stepSkip (0, 0, s).setValue (0.25f);
    rig.run (6000 * 1600, 0.0);
    EXPECT_NEAR ((double) rig.voice.triggers.size() / 1600.0, 0.75, 0.04);
}

TEST (TrackSequencer, StoppedTransportFollowsThePositionWithoutFiring)
{
    ClockRig rig;
    rig.run (1, 2.0, false);
    EXPECT_TRUE (rig.voice.triggers.empty());
    EXPECT_EQ (rig.track.getCurrentStep(), 8);

    rig.run (1, 3.3, false);
    EXPECT_EQ (rig.track.getCurrentStep(), 13);

    // Starting exactly on a step boundary fires on the first sample.
    rig.run (1, 3.25, true);
    ASSERT_EQ (rig.voice.triggers.size(), 1u);
    EXPECT_EQ (rig.triggeredSteps()[0], 13);
}

TEST (TrackSequencer, JumpsAreFollowedAtOnce)
{
    ClockRig rig;
    rig.run (6000 * 4 + 100, 0.0); // steps 0..4
    ASSERT_EQ (rig.voice.triggers.size(), 5u);

    // Jump back half a bar, landing inside step 2's window.
    rig.run (30, 0.5 + 0.0002);
    ASSERT_EQ (rig.voice.triggers.size(), 6u);
    EXPECT_EQ (rig.triggeredSteps().back(), 2);
    EXPECT_EQ (rig.track.getCurrentStep(), 2);
}

TEST (TrackSequencer, EachTriggerWindowFiresOnceHoweverThePositionReachesIt)
{
    // Every step on, at 1/24000 quarter note a sample: a window is 24 samples wide. The
    // position plays in stretches; each stretch starts where it says (a jump, a loop,
    // a stop or a start there) and moves on sample by sample while it plays.
    struct Stretch
    {
        double from;
        int samples;
        bool playing = true;
    };

    struct Case
    {
        const char* what;
        int speed;
        float firstStepDelay;
        int repeats;
        std::vector<Stretch> stretches;
        std::vector<int> steps;
    };

    const std::vector<Case> cases {
        { "a relocation from inside step 5's window to step 1's start", 7, 0.0f, 1, { { 1.0, 5 }, { 0.0, 30 } }, { 4, 0 } },
        { "a stop inside step 5's window, then play from bar 1", 7, 0.0f, 1, { { 1.0, 5 }, { 1.0002, 100, false }, { 0.0, 30 } }, { 4, 0 } },
        { "a relocation from a roll's second hit to another step's second hit", 7, 0.0f, 2, { { 0.1251, 5 }, { 0.3751, 30 } }, { 0, 1 } },
        { "x12: step 1's late window runs past the step's end into step 2's", 10, 1.0f, 1, { { 0.08, 300 } }, { 0, 1 } },
        { "a stop and a continue inside the same window", 7, 0.0f, 1, { { 1.0, 5 }, { 1.0002, 100, false }, { 1.0002, 30 } }, { 4 } },
        { "a loop back into a window after leaving it", 7, 0.0f, 1, { { 1.0, 30 }, { 1.0, 30 } }, { 4, 4 } },
        { "a loop back from inside a window into the same window", 7, 0.0f, 1, { { 1.0, 10 }, { 1.0, 30 } }, { 4 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ClockRig rig;
        rig.setSpeed ((float) c.speed);
        rig.bank.stepTime (0, 0, 0).setValue (c.firstStepDelay);
        for (int s = 0; s < 16; ++s)
            setInteger (rig.bank.stepRepeats (0, 0, s), c.repeats);

        for (const auto& stretch : c.stretches)
            rig.run (stretch.samples, stretch.from, stretch.playing, stretch.playing ? 1.0 / 24000.0 : 0.0);

        EXPECT_EQ (rig.triggeredSteps(), c.steps);
    }
}

TEST (TrackSequencer, NegativePositionsStayInsideTheTrack)
{
    ClockRig rig;
    rig.setLength (5.0f);
    rig.run (24000 * 3, -2.0); // a two-beat count-in, then on

    for (const auto step : rig.triggeredSteps())
    {
        EXPECT_GE (step, 0);
        EXPECT_LT (step, 5);
    }
    // Position -2.0 is step -8, which wraps to 2 with a non-negative remainder.
    EXPECT_EQ (rig.triggeredSteps().front(), 2);
    EXPECT_EQ ((int) rig.voice.triggers.size(), 12);
}

TEST (TrackSequencer, SpeedAndLengthChangesTakeEffectAtTheNextSample)
{
    ClockRig rig;
    rig.run (1, 3.0, false);
    EXPECT_EQ (rig.track.getCurrentStep(), 12);

    rig.setSpeed (5.0f); // eighths: 3.0 qn is step 6
    rig.run (1, 3.0, false);
    EXPECT_EQ (rig.track.getCurrentStep(), 6);

    rig.setLength (4.0f); // 6 wraps to 2
    rig.run (1, 3.0, false);
    EXPECT_EQ (rig.track.getCurrentStep(), 2);
}

TEST (TrackSequencer, ToggleFadesTheGainButKeepsPlaying)
{
    ClockRig rig;
    rig.setToggle (false);
    rig.run (262, 0.0);
    EXPECT_LT (rig.track.getOnOffGain(), 0.0011f); // -60 dB in about 262 samples
    rig.run (3, 262.0 / 24000.0);
    EXPECT_LT (rig.track.getOnOffGain(), 0.001f);
    EXPECT_GT (rig.track.getOnOffGain(), 0.0f);
    EXPECT_EQ (rig.voice.triggers.size(), 1u); // still triggered...
    EXPECT_GT (rig.voice.rendered, 0);         // ...and rendered

    rig.setToggle (true);
    rig.run (2000, 0.1);
    EXPECT_NEAR (rig.track.getOnOffGain(), 1.0f, 1.0e-5f);
}

TEST (TrackSequencer, UnboundClockDoesNothing)
{
    std::atomic<float> value { 1.0f }, on { 1.0f };
    TrackSequencer track;
    track.setSources ({ &value, &value, &value, &on, &on });
    track.clockSample (0, 1, TrackSequencer::Transport::running, 0.0); // no voice, no positions: must simply return
    EXPECT_EQ (track.getCurrentStep(), -1);
}

namespace
{
    /** The step clock's formulas taken literally: two remainders per sample. */
    struct ReferenceClock
    {
        struct Event
        {
            juce::int64 sample;
            int step;
        };

        void process (juce::int64 sample, double p, bool running, int speed, int length, int mask,
                      const PatternBank& bank)
        {
            const float rates[] = { 2, 3, 4, 6, 8, 12, 16, 24, 32, 48 };
            const auto stepLength = 4.0f / rates[speed - 1];
            auto x = std::fmod (p / stepLength, (double) length);
            if (x < 0.0)
                x += length;
            const auto idx = juce::jmin (length - 1, (int) x);
            const auto t = bank.stepTime (0, 0, idx).getValue();
            const auto w = (float) ((double) (t * stepLength) * 0.99);

            if (! running)
            {
                current = idx;
                return;
            }

            auto phase = std::fmod (p, (double) stepLength);
            if (phase < 0.0)
                phase += stepLength;

            if (w <= phase && phase <= w + 0.001)
            {
                if (! latch)
                {
                    current = idx;
                    latch = true;
                    if ((mask >> idx) & 1)
                        events.push_back ({ sample, idx });
                }
            }
            else
            {
                latch = false;
            }
        }

        std::vector<Event> events;
        int current = -1;
        bool latch = false;
    };
}

namespace
{
    /** Random speed, length, mask and step delays (all 0 when straight); returns speed, length and mask. */
    std::tuple<int, int, int> randomTrack (ClockRig& rig, std::mt19937& random, bool straight)
    {
        std::uniform_real_distribution<double> unit (0.0, 1.0);
        const auto speed = 1 + (int) (random() % 10);
        const auto length = 1 + (int) (random() % 16);
        const auto mask = (int) (random() & 0xffff);
        rig.setSpeed ((float) speed);
        rig.setLength ((float) length);
        rig.setMask ((float) mask);
        for (int s = 0; s < 16; ++s)
            rig.bank.stepTime (0, 0, s).setValue (straight ? 0.0f : (float) unit (random));
        return { speed, length, mask };
    }

    void expectSameTriggers (const ClockRig& rig, const ReferenceClock& reference, int run)
    {
        const auto steps = rig.triggeredSteps();
        ASSERT_EQ (rig.voice.triggers.size(), reference.events.size()) << "run " << run;
        for (size_t n = 0; n < reference.events.size(); ++n)
        {
            EXPECT_EQ (rig.voice.triggers[n].sample, reference.events[n].sample) << "run " << run;
            EXPECT_EQ (steps[n], reference.events[n].step) << "run " << run;
        }
    }
}

TEST (TrackSequencer, MatchesTheLiteralFormulasSampleForSample)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<double> unit (0.0, 1.0);

    for (int run = 0; run < 24; ++run)
    {
        ClockRig rig;
        ReferenceClock reference;

        const auto [speed, length, mask] = randomTrack (rig, random, run % 3 == 0);

        // A few tempos and sample rates, with jumps (loops, locates) and count-ins.
        const double quarterNotesPerSample = (60.0 + 140.0 * unit (random)) / 60.0 / (run % 2 == 0 ? 44100.0 : 96000.0);
        double position = -2.0 + 4.0 * unit (random);

        for (int segment = 0; segment < 6; ++segment)
        {
            const auto samples = 2000 + (juce::int64) (random() % 20000);
            const auto playing = segment != 3;
            for (juce::int64 i = 0; i < samples; ++i)
            {
                const auto p = position + (double) i * quarterNotesPerSample;
                reference.process (rig.sample, p, playing, speed, length, mask, rig.bank);
                rig.positions[0] = p;
                rig.voice.now = rig.sample++;
                rig.clockOneSample (ClockRig::transport (playing));
                ASSERT_EQ (rig.track.getCurrentStep(), reference.current) << "run " << run << " sample " << rig.sample;
            }
            position = (segment % 2 == 0) ? position - 1.5 * unit (random) : position + 7.0 * unit (random);
        }

        expectSameTriggers (rig, reference, run);
    }
}

TEST (TrackSequencer, ClockedInRunsMatchesTheLiteralFormulas)
{
    // The processor asks the clock how many samples it may skip; the triggers
    // and the current step must come out as if every sample had been clocked.
    std::mt19937 random (11);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    constexpr int blockSize = 512;

    for (int run = 0; run < 24; ++run)
    {
        ClockRig rig;
        ReferenceClock reference;
        std::vector<double> positions ((size_t) blockSize);
        rig.track.bind (&rig.voice, positions.data());

        const auto [speed, length, mask] = randomTrack (rig, random, run % 3 == 0);

        const double quarterNotesPerSample = (60.0 + 140.0 * unit (random)) / 60.0 / (run % 2 == 0 ? 44100.0 : 96000.0);
        double position = -2.0 + 4.0 * unit (random);
        juce::int64 clockCalls = 0;

        for (int segment = 0; segment < 6; ++segment)
        {
            const auto blocks = 4 + (int) (random() % 40);
            const auto playing = segment != 3;

            for (int b = 0; b < blocks; ++b)
            {
                for (int i = 0; i < blockSize; ++i)
                    positions[(size_t) i] = position + (double) i * quarterNotesPerSample;

                for (int i = 0; i < blockSize;)
                {
                    rig.voice.now = rig.sample + i;
                    const auto quiet = rig.track.clockSample (i, blockSize, ClockRig::transport (playing), quarterNotesPerSample);
                    ASSERT_GE (quiet, 1);
                    ASSERT_LE (i + quiet, blockSize);

                    for (int j = i; j < i + quiet; ++j)
                        reference.process (rig.sample + j, positions[(size_t) j], playing, speed, length, mask, rig.bank);

                    ASSERT_EQ (rig.track.getCurrentStep(), reference.current) << "run " << run << " sample " << rig.sample + i;
                    i += quiet;
                    ++clockCalls;
                }

                rig.sample += blockSize;
                position += blockSize * quarterNotesPerSample;
            }

            position = (segment % 2 == 0) ? position - 1.5 * unit (random) : position + 7.0 * unit (random);
        }

        expectSameTriggers (rig, reference, run);

        // The point of it: far fewer clock calls than samples.
        EXPECT_LT (clockCalls * 4, rig.sample) << "run " << run;
    }
}

TEST (StepClock, PositionsFarOutPlayOrStaySilentButNeverLeaveTheTrack)
{
    // Garbage a host or a bridge might report: positions no song reaches, at which a
    // double holds only every second (or 2^900th) step count, the largest and the
    // smallest numbers there are, and positions that are no number at all.
    const auto largest = std::numeric_limits<double>::max();
    const auto tiniest = std::numeric_limits<double>::denorm_min();
    const auto infinity = std::numeric_limits<double>::infinity();
    const double positions[] = { 1.0e300, -1.0e300, 7.0e16, -7.0e16, 7.3e16 + 8.0, 9.0e18, 3.0 * 0x1p62, largest, -largest,
                                 tiniest, -tiniest, infinity, -infinity, std::numeric_limits<double>::quiet_NaN() };

    for (const auto position : positions)
        for (const auto length : { 13, 7, 16, 1 })
            for (const auto speed : { 1, 2, 6, 7, 10 })
            {
                SCOPED_TRACE (testing::Message() << "position " << position << ", length " << length << ", speed " << speed);
                ClockRig rig;
                rig.setLength ((float) length);
                rig.setSpeed ((float) speed);
                for (int s = 0; s < 16; ++s)
                {
                    // Every kind of condition and a roll, so passes and repeats are worked out too.
                    setInteger (rig.bank.stepCondition (0, 0, s), (s * 7) % StepCondition::count);
                    setInteger (rig.bank.stepRepeats (0, 0, s), 1 + s % 4);
                }

                rig.run (200, position);
                rig.run (50, position, false);

                const auto current = rig.track.getCurrentStep();
                EXPECT_TRUE (current >= -1 && current < length) << current;
                for (const auto step : rig.triggeredSteps())
                    EXPECT_TRUE (step >= 0 && step < length) << step;

                // The position moves by less than a step (far out, not at all): at
                // most one roll of four plays, and a position that is no number counts
                // as stopped.
                EXPECT_LE (rig.voice.triggers.size(), 4u);
                EXPECT_TRUE (std::isfinite (position) || rig.voice.triggers.empty());

                // Back on ordinary positions the track plays on: step 1 at the song's start.
                rig.run (1, 0.125);
                rig.voice.triggers.clear();
                rig.run (10, 0.0);
                EXPECT_EQ (rig.triggeredSteps(), std::vector<int> { 0 });
            }
}

TEST (StepClock, PassesFarOutKeepEveryCycleOfTheConditions)
{
    // Length 4 at "x4": a pass is one quarter note, so the song position counts the
    // passes. Step 1 plays on one pass of every two or three; far out, beyond what a
    // 64-bit count holds, the pass still decides by its remainder.
    struct Case
    {
        double position;
        int passModTwo, passModThree;
    };

    const Case cases[] = {
        { 0x1p52 + 5.0, 1, 0 },          // 2^52 = 1 (mod 3): 6 = 0
        { 3.0 * 0x1p62, 0, 0 },          // beyond a long long's range once the pass is counted
        { 0x1p70, 0, 1 },                // 2^70 = 1 (mod 3)
        { 1.0e300, 0, 0 },               // the whole number the double 1e300 holds = 120 (mod 840)
        { -3.0 * 0x1p62 - 0x1p12, 0, 2 } // -(3 * 2^62 + 2^12): 2^12 = 1 (mod 3), so -1 = 2
    };

    for (const auto& c : cases)
        for (int b = 2; b <= 3; ++b)
            for (int a = 1; a <= b; ++a)
            {
                SCOPED_TRACE (testing::Message() << "position " << c.position << ", condition " << a << ":" << b);
                ClockRig rig;
                rig.setLength (4.0f);
                rig.setMask (1.0f);
                setInteger (rig.bank.stepCondition (0, 0, 0), StepCondition::cycle (a, b));
                rig.run (10, c.position);

                const auto pass = b == 2 ? c.passModTwo : c.passModThree;
                EXPECT_EQ (rig.voice.triggers.size(), pass == a - 1 ? 1u : 0u);
            }
}
