/*
 * Checks the wave tables, the envelope, the operator, the whole voice and the batch renderer, each
 * against a simpler rule: worked numbers, a formula evaluated at every sample, or ReferenceVoice.
 * A voice reads its knobs and step amounts through pointers to atomics, which VoiceRig owns, and
 * it needs both its sources and a sample rate before a trigger has any effect. After each rendered
 * sample the tests read the outputs and the operators' state from the voice itself. One list of
 * reference cases serves three tests: whole hits against the reference, all batch paths against
 * each other, and long runs against single samples.
 */
#include "voice/FMVoice.h"
#include "voice/FMVoiceRun.h"
#include "voice/VoiceBatchRenderer.h"
#include "voice/FMOperator.h"
#include "voice/VoiceEnvelope.h"
#include "voice/WaveTables.h"
#include "support/ReferenceVoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace ORB;

namespace
{
    /** The voice's next stereo sample, as the renderers compute it (none while it is finished). */
    void renderOne (FMVoice& voice)
    {
        // The two buffers are only there to be written to; callers read the sample from the
        // voice's own getters afterwards.
        float left = 0.0f, right = 0.0f;
        voice.renderRun (1, &left, &right, 1);
    }

    using Values = std::array<float, (size_t) VoiceParams::count>;

    // Gives the place of a parameter in a Values array, the same order in which the rig fills its
    // knobs and step amounts.
    constexpr size_t at (VoiceParam p) { return (size_t) VoiceParams::index (p); }

    /** Knob values of a plain, long sine hit: FM algorithm, ratio (1, 1), no
        feedback, no glide, centred. */
    Values plainKnobs()
    {
        // Everything not set below stays at 0, which selects the sine table, the ratio pair (1,
        // 1), the FM algorithm and no feedback. Equal start and end frequencies leave nothing to
        // glide over.
        Values v {};
        v[at (VoiceParam::level)] = 0.8f;
        v[at (VoiceParam::pan)] = 0.5f;
        v[at (VoiceParam::frequencyStart)] = 150.0f;
        v[at (VoiceParam::frequencyEnd)] = 150.0f;
        v[at (VoiceParam::release1)] = 0.1f;
        v[at (VoiceParam::release2)] = 0.1f;
        return v;
    }

    // The values are taken by copy, so the set passed in stays as it was and calls can be nested.
    // If a parameter is listed twice, the later change wins.
    Values with (Values v, std::initializer_list<std::pair<VoiceParam, float>> changes)
    {
        for (const auto& [p, value] : changes)
            v[at (p)] = value;

        return v;
    }

    /** A voice wired like the processor wires it: eleven atomic knob values and
        a step's eleven atomic modulation amounts. */
    struct VoiceRig
    {
        explicit VoiceRig (double rate = 48000.0)
            : sampleRate (rate)
        {
            // The voice is given the addresses of the rig's own atomics. The rig therefore has to
            // stay where it is, and since atomics can't be copied, neither can the rig.
            FMVoice::ParameterSources sources {};

            for (size_t i = 0; i < knobs.size(); ++i)
            {
                sources[i] = &knobs[i];
            }

            voice.setParameterSources (sources);
            // Both calls are needed before the first trigger: a voice without its sources or
            // without a sample rate stays finished.
            voice.prepare (rate);
        }

        void setKnobs (const Values& v)
        {
            for (size_t i = 0; i < knobs.size(); ++i)
                knobs[i].store (v[i]);
        }

        // Returns a pointer into the rig's single set of amounts, so the next call overwrites what
        // an earlier one returned.
        const StepModulation* step (const Values& amounts)
        {
            for (size_t i = 0; i < stepAmounts.size(); ++i)
                stepAmounts[i].store (amounts[i]);

            return stepAmounts.data();
        }

        /** The amounts as the voice reads them back. */
        Values storedAmounts() const
        {
            // The reference voice is given these instead of the amounts first written, so that
            // both voices work from the very numbers read back from storage.
            Values v {};

            for (size_t i = 0; i < stepAmounts.size(); ++i)
                v[i] = stepAmounts[i].load();

            return v;
        }

        void trigger (const Values& knobValues, std::optional<Values> amounts = std::nullopt)
        {
            setKnobs (knobValues);
            // No amounts means a null pointer, a hit from the knobs alone. Amounts that are all
            // zero still pass a step, which is a different way through the trigger even though it
            // has to sound the same.
            voice.trigger (amounts.has_value() ? step (*amounts) : nullptr);
        }

        /** Renders until the voice finishes; returns the number of samples rendered. */
        int renderUntilFinished (int limit)
        {
            // The limit ends the loop for a voice that goes on sounding; the count returned is
            // then the limit itself.
            int n = 0;

            while (! voice.isFinished() && n < limit)
            {
                renderOne (voice);
                ++n;
            }

            return n;
        }

        void skip (int samples)
        {
            for (int i = 0; i < samples; ++i)
                renderOne (voice);
        }

        /** Frequency of the mono sum from its upward zero crossings over a stretch. */
        double measureFrequency (int samples)
        {
            // Each period has one upward crossing, so the crossings divided by the duration give
            // Hz. Over half a second one crossing is worth 2 Hz: 274 of them in 24000 samples at
            // 48 kHz read as 548 Hz.
            int crossings = 0;
            float previous = 0.0f;

            for (int i = 0; i < samples; ++i)
            {
                renderOne (voice);
                const auto x = voice.getOutputLeft() + voice.getOutputRight();

                // The first sample has no predecessor within the stretch. A sample of exactly 0
                // counts as the end of a crossing, and the next one, coming from 0, does not count
                // again.
                if (i > 0 && previous < 0.0f && x >= 0.0f)
                    ++crossings;

                previous = x;
            }

            return crossings * sampleRate / samples;
        }

        double sampleRate;
        // Declared ahead of the voice, so the atomics are destroyed after it and its pointers stay
        // valid for its whole life.
        std::array<std::atomic<float>, (size_t) VoiceParams::count> knobs {};
        std::array<StepModulation, (size_t) VoiceParams::count> stepAmounts {};
        FMVoice voice;
    };

    // Rounds to the nearest whole sample, so 0.005 s at 48 kHz is 240 even if the product lies
    // slightly to one side of it.
    int seconds (double s, double rate = 48000.0) { return (int) std::lround (s * rate); }

    /** The envelope rule written out directly, powers evaluated every sample. */
    struct ClosedFormEnvelope
    {
        // The position moves before the value is taken, so the first sample is already one step
        // into the curve. The stage changes after the value is taken, so the sample that passes 1
        // still belongs to the old stage.
        float next()
        {
            if (stage == VoiceEnvelope::Stage::attack)
            {
                // An attack time of 0 makes the step infinite. The power then becomes 0, the
                // sample is the full 1.03, and the stage ends at once.
                position += 1.0 / ((double) attackTime * (double) sampleRate);
                const auto out = (float) (1.03 - std::exp2 (-5.0 * position));

                // The comparison is strict: a position of exactly 1 stays in the stage for one
                // more sample.
                if (position > 1.0)
                {
                    stage = VoiceEnvelope::Stage::release;
                    // The release starts from 0, and whatever the attack ran past 1 is dropped
                    // instead of carried over.
                    position = 0.0;
                }

                return out;
            }

            if (stage == VoiceEnvelope::Stage::release)
            {
                // A release lasts twice its time. The divisor is multiplied out in float here,
                // while the attack's is in double, and that rounding can decide on which sample
                // the stage ends. A release time of 0 gives an infinite step, as in the attack.
                position += 1.0 / (2.0f * sampleRate * releaseTime);
                const auto out = (float) (std::exp2 (-5.0 * position) - std::exp2 (-5.0));

                if (position > 1.0)
                    stage = VoiceEnvelope::Stage::idle;

                return out;
            }

            return 0.0f;
        }

        // The tests fill these by position, so the order rate, attack, release has to stay.
        float sampleRate, attackTime, releaseTime;
        VoiceEnvelope::Stage stage = VoiceEnvelope::Stage::attack;
        double position = 0.0;
    };
}

//==============================================================================
TEST (WaveTables, SineAnchorsRampEndsAndGuards)
{
    const auto& sine = WaveTables::get (0);
    EXPECT_EQ (sine[0], 100);
    EXPECT_EQ (sine[256], 32766);
    EXPECT_EQ (sine[512], -100);

    // The ramp passes through 0 at entry 512 in steps of 1, and its two ends differ in size,
    // -18397 and 18361, so it can't be mirrored from one half.
    const auto& ramp = WaveTables::get (7);
    EXPECT_EQ (ramp[0], -18397);
    EXPECT_EQ (ramp[511], -1);
    EXPECT_EQ (ramp[512], 0);
    EXPECT_EQ (ramp[513], 1);
    EXPECT_EQ (ramp[1023], 18361);

    // The square changes sign between two neighbouring entries, with no value in between.
    const auto& square = WaveTables::get (6);
    EXPECT_EQ (square[511], -32768);
    EXPECT_EQ (square[512], 32767);

    // Entry 1024 is the right-hand neighbour when a position falls behind entry 1023. It is not a
    // copy of entry 0: the sine starts at 100 but its guard is -100.
    const int guards[] = { -100, 0, 100, 0, 0, 0, 32767, 0 };

    for (int w = 0; w < WaveTables::numWaves; ++w)
        EXPECT_EQ (WaveTables::get (w)[1024], guards[w]) << "wave " << w;
}

TEST (WaveTables, EveryEntryFollowsItsFormula)
{
    for (int w = 0; w < WaveTables::numWaves; ++w)
    {
        const auto& expected = ReferenceVoice::table (w);
        const auto& actual = WaveTables::get (w);
        int mismatches = 0;

        // The counter moves only for entries that differ, because the second condition is not
        // evaluated otherwise. At most five are printed, while the total is still counted for the
        // check after the loop.
        for (size_t i = 0; i < actual.size(); ++i)
            if (actual[i] != expected[i] && mismatches++ < 5)
                ADD_FAILURE() << "wave " << w << " entry " << i << ": " << actual[i] << " != " << expected[i];

        EXPECT_EQ (mismatches, 0) << "wave " << w;
    }
}

TEST (WaveTables, WaveNumbersAreClamped)
{
    // Comparing addresses shows that a number out of range gives the very same table as the
    // nearest valid one.
    EXPECT_EQ (&WaveTables::get (-3), &WaveTables::get (0));
    EXPECT_EQ (&WaveTables::get (8), &WaveTables::get (7));
}

//==============================================================================
TEST (VoiceEnvelope, MatchesTheClosedFormAndChangesStageOnTheSameSample)
{
    struct Case
    {
        float sampleRate, attack, release;
    };

    // The cases include an attack of 0, a release of only about nine samples (2 x 0.0002 s at
    // 22050 Hz) and one where both times are 0.
    for (const auto c : { Case { 48000.0f, 0.005f, 0.1f },
                          Case { 44100.0f, 0.005f, 1.0f },
                          Case { 96000.0f, 0.0f, 0.010894869f },
                          Case { 48000.0f, 0.0f, 0.5f },
                          Case { 22050.0f, 0.005f, 0.0002f },
                          Case { 48000.0f, 0.0f, 0.0f } })
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, attack " << c.attack << ", release " << c.release);

        VoiceEnvelope envelope;
        envelope.prepare (c.sampleRate, c.attack);
        envelope.start (c.release);
        ClosedFormEnvelope expected { c.sampleRate, c.attack, c.release };

        double worst = 0.0;
        int n = 0;

        // The limit is well above the longest case, which has 2 x 1 s of release at 44.1 kHz, or
        // 88200 samples, after a short attack.
        for (; n < 300000 && expected.stage != VoiceEnvelope::Stage::idle; ++n)
        {
            const auto e = expected.next();
            const auto a = envelope.getNextSample();
            worst = std::max (worst, (double) std::abs (a - e));

            // The stage is compared after each sample, so a change that comes even one sample
            // early or late ends the test there.
            ASSERT_EQ (envelope.getStage(), expected.stage) << "sample " << n;
        }

        EXPECT_EQ (envelope.getStage(), VoiceEnvelope::Stage::idle);
        EXPECT_LE (worst, 1.0e-6) << "after " << n << " samples";
        // Once idle, the envelope gives exactly 0 and not a small remainder of its curve.
        EXPECT_EQ (envelope.getNextSample(), 0.0f);
    }
}

TEST (VoiceEnvelope, ZeroTimesLastOneSample)
{
    VoiceEnvelope envelope;
    envelope.prepare (48000.0f, 0.0f);
    envelope.start (0.0f);

    // With infinite steps the powers vanish, which leaves 1.03 from the attack and 0 - 2^-5 =
    // -0.03125 from the release. Each stage still takes one sample.
    EXPECT_FLOAT_EQ (envelope.getNextSample(), 1.03f);
    EXPECT_EQ (envelope.getStage(), VoiceEnvelope::Stage::release);
    EXPECT_FLOAT_EQ (envelope.getNextSample(), -0.03125f);
    EXPECT_EQ (envelope.getStage(), VoiceEnvelope::Stage::idle);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (envelope.getNextSample(), 0.0f);
}

TEST (VoiceEnvelope, ReleaseOfPointOneDecaysOverPointTwoSeconds)
{
    VoiceEnvelope envelope;
    envelope.prepare (48000.0f, 0.0f);
    envelope.start (0.1f);
    envelope.getNextSample(); // the single attack sample

    // 0.1 s into the decay the position is one half: 2^-2.5 - 2^-5.
    for (int i = 1; i < 4800; ++i)
        envelope.getNextSample();

    // The loop made 4799 calls, so this is release sample 4800 of 9600: 0.17678 - 0.03125 =
    // 0.14553.
    EXPECT_NEAR (envelope.getNextSample(), 0.1455, 1.0e-4);

    // 2 x 0.1 s at 48 kHz = 9600 samples of release in all.
    for (int i = 4800; i < 9590; ++i)
        envelope.getNextSample();

    // 9590 release samples have been taken by now, ten short of the end. The next twelve bring the
    // total to 9602, which leaves room for rounding in the summed position.
    EXPECT_EQ (envelope.getStage(), VoiceEnvelope::Stage::release);

    for (int i = 9590; i < 9602; ++i)
        envelope.getNextSample();

    EXPECT_EQ (envelope.getStage(), VoiceEnvelope::Stage::idle);
}

TEST (VoiceEnvelope, AttackRisesOverItsTimeThenReleaseStartsNearItsTop)
{
    VoiceEnvelope envelope;
    envelope.prepare (48000.0f, 0.005f); // 240 samples
    envelope.start (0.5f);

    float last = 0.0f;
    int attackSamples = 0;

    while (envelope.getStage() == VoiceEnvelope::Stage::attack)
    {
        const auto v = envelope.getNextSample();
        // Rising is meant strictly, from the first sample on: 1.03 - 2^(-5/240) is about 0.044 and
        // so already above the starting 0.
        EXPECT_GT (v, last);
        last = v;
        ++attackSamples;
    }

    // 0.005 s x 48000 Hz taken in double precision lies just below 240, so the
    // position passes 1 on the 240th sample, which still gives the attack value.
    EXPECT_EQ (attackSamples, 240);
    // The attack ends at 0.99875 and the release begins near 1 - 2^-5 = 0.96875, so there is a
    // small drop between the stages. The first release step lowers the value by only about 0.00007
    // more, within the tolerance.
    EXPECT_NEAR (last, 1.03 - 0.03125, 1.0e-6);
    EXPECT_NEAR (envelope.getNextSample(), 0.96875, 1.0e-4);
}

TEST (VoiceEnvelope, ReleaseLandingExactlyOnOneGivesExactlyZero)
{
    // 32768 Hz and 0.5 s make the release step 2^-15, so the position reaches
    // 1 exactly, where 2^-5 - 2^-5 is exactly 0.
    VoiceEnvelope envelope;
    envelope.prepare (32768.0f, 0.0f);
    envelope.start (0.5f);
    // Takes the one sample of the zero-length attack, so that the loop below counts release
    // samples only.
    envelope.getNextSample();

    for (int i = 1; i < 32768; ++i)
        ASSERT_NE (envelope.getNextSample(), 0.0f) << "release sample " << i;

    EXPECT_EQ (envelope.getNextSample(), 0.0f);
    // On sample 32768 the position equals 1 without passing it, so the stage is still release. It
    // takes one more sample, just below zero, to make the envelope idle.
    EXPECT_EQ (envelope.getStage(), VoiceEnvelope::Stage::release);
    EXPECT_LT (envelope.getNextSample(), 0.0f);
    EXPECT_EQ (envelope.getStage(), VoiceEnvelope::Stage::idle);
}

//==============================================================================
TEST (FMOperator, PhaseDropsTheFractionEverySample)
{
    // 100 Hz at 48 kHz asks for 136.53125 per sample; only 136 are kept.
    FMOperator op;
    // The sample rate comes first, since the phase increment depends on it as well as on the
    // frequency.
    op.prepare (48000.0f);
    op.setFrequency (100.0f);

    struct Step
    {
        int samples;
        int phase;
    };
    // Carried across the steps, so the numbers in the list are totals since the start and not
    // counts for each step.
    int done = 0;

    // The last step also covers the wrap: 500 x 136 = 68000, less one turn of 65536, leaves 2464.
    // With the fraction kept, the phase would have travelled about 68265.
    for (const auto s : { Step { 1, 136 }, Step { 2, 272 }, Step { 10, 1360 }, Step { 500, 68000 - 65536 } })
    {
        for (; done < s.samples; ++done)
            op.advanceUnmodulated();

        EXPECT_EQ (op.getPhase(), s.phase) << "after " << s.samples;
    }
}

TEST (FMOperator, InterpolatesWithAFlooringShift)
{
    // At a sample rate of 65535 Hz, 16 Hz moves the phase by exactly 16 per
    // sample, so with ratio 1 the table position after n samples is 32 n.
    struct Case
    {
        int wave;
        int samples;
        int expected;
    };

    // The table position counts 64ths of an entry. After 1025 samples it is 32800, or entry 512.5,
    // so the result lies halfway between two entries. A shift that rounded towards zero would give
    // -200 there and not -201.
    for (const auto c : { Case { 0, 1025, -201 },   // between S[512] = -100 and S[513] = -301: -100 + floor (-100.5)
                          Case { 0, 2047, -100 },   // entry 1023 and the sine's guard, both -100
                          Case { 2, 2047, 100 },    // rectified: 100 and its guard 100
                          Case { 7, 2047, 9180 },   // 18361 + floor (-18361 / 2)
                          Case { 6, 1023, -1 },     // halfway up the square's step: -32768 + floor (65535 / 2)
                          Case { 0, 512, 32766 } }) // S[256], no fraction
    {
        FMOperator op;
        op.prepare (65535.0f);
        op.setWave (c.wave);
        op.setFrequency (16.0f);

        for (int i = 0; i < c.samples; ++i)
            op.advanceUnmodulated();

        // Dividing a whole number of this size by 32768 is exact in float, so the outputs can be
        // compared without a tolerance.
        EXPECT_EQ (op.getOutput(), (float) c.expected / 32768.0f) << "wave " << c.wave << ", " << c.samples << " samples";
    }
}

TEST (FMOperator, SoundsAtTwiceRatioTimesItsFrequency)
{
    for (const int ratio : { 1, 3, 10 })
    {
        FMOperator op;
        op.prepare (48000.0f);
        op.setRatio (ratio);
        op.setFrequency (50.0f);

        int crossings = 0;
        float previous = 0.0f;

        // At 48 kHz these samples are one second, so the number of crossings is the frequency in
        // Hz.
        for (int i = 0; i < 48000; ++i)
        {
            const auto x = op.advanceUnmodulated();
            crossings += (i > 0 && previous < 0.0f && x >= 0.0f) ? 1 : 0;
            previous = x;
        }

        // The 1 % allows for the fraction dropped from the phase increment. 50 Hz asks for 68.27
        // and gets 68, which sounds about 0.4 % flat.
        EXPECT_NEAR (crossings, 2 * ratio * 50, 2 * ratio * 50 * 0.01) << "ratio " << ratio;
    }
}

TEST (FMOperator, GenericAdvanceFollowsTheModulationSource)
{
    // Sets up one carrier and modulator so that two identical pairs can be advanced in different
    // ways. The modulator is its own source, which is feedback, and the carrier has either the
    // modulator or nothing as its source.
    auto makePair = [] (FMOperator& carrier, FMOperator& modulator, bool connected) {
        for (auto* op : { &carrier, &modulator })
        {
            op->prepare (44100.0f);
            op->setWave (2);
            op->setFrequency (220.0f);
        }

        modulator.setRatio (3);
        modulator.setModulationIndex (0.7);
        modulator.setModulationSource (&modulator);
        carrier.setModulationIndex (0.9);
        carrier.setModulationSource (connected ? &modulator : nullptr);
    };

    for (const bool connected : { true, false })
    {
        FMOperator c1, m1, c2, m2;
        makePair (c1, m1, connected);
        makePair (c2, m2, connected);

        // Becomes true once modulator and carrier have given different outputs. It guards against
        // both pairs agreeing only because all four operators do the same.
        bool differsFromPlainSine = false;

        for (int i = 0; i < 2000; ++i)
        {
            // The generic call on a connected carrier advances its modulator too. An unconnected
            // one has no way to reach it, so the modulator is then advanced by hand to keep both
            // pairs in step.
            const auto generic = c1.advance();

            if (! connected)
                m1.advance();

            // In the explicit form the caller keeps the order: the modulator moves first, so that
            // the carrier is modulated by this sample's output.
            m2.advanceWithFeedback();
            const auto explicitOutput = connected ? c2.advanceModulatedBy (m2) : c2.advanceUnmodulated();

            ASSERT_EQ (generic, explicitOutput) << "sample " << i;
            ASSERT_EQ (m1.getOutput(), m2.getOutput()) << "sample " << i;
            differsFromPlainSine = differsFromPlainSine || m1.getOutput() != c1.getOutput();
        }

        EXPECT_TRUE (differsFromPlainSine);
    }
}

TEST (FMOperator, FeedbackUsesThePreviousOutput)
{
    FMOperator plain, fed;

    for (auto* op : { &plain, &fed })
    {
        op->prepare (48000.0f);
        op->setFrequency (300.0f);
    }

    // An index of 0 switches the feedback off, so this operator gives the unpushed sine to compare
    // with.
    plain.setModulationIndex (0.0);
    fed.setModulationIndex (1.0);

    // 300 Hz at 48 kHz: 409.59375 per sample, 409 kept; the table runs at twice the phase.
    const auto& sine = ReferenceVoice::table (0);
    // Reads the sine at a position in 64ths of an entry, flooring the interpolated part as the
    // operator does. Position 818 is entry 12 with a remainder of 50, so it gives S[12] + floor
    // (50 x (S[13] - S[12]) / 64).
    auto entry = [&sine] (int position) {
        const auto k = (size_t) (position / 64);
        return sine[k] + (int) std::floor ((position % 64) * (sine[k + 1] - sine[k]) / 64.0);
    };

    // The first output is 0, so the first sample carries no feedback yet.
    const auto first = entry (2 * 409);
    EXPECT_EQ (fed.advanceWithFeedback(), (float) first / 32768.0f);
    EXPECT_EQ (plain.advanceWithFeedback(), (float) first / 32768.0f);

    // The second is pushed along the table by trunc (2 x 32767 x previous output).
    const auto pushed = (2 * 818 + (int) (2.0 * 32767.0 * first / 32768.0)) % 65536;
    // The push has to be longer than one table entry, or the two operators would be too close for
    // the following checks to tell them apart.
    ASSERT_GT (pushed - 2 * 818, 64);
    EXPECT_EQ (fed.advanceWithFeedback(), (float) entry (pushed) / 32768.0f);
    EXPECT_EQ (plain.advanceWithFeedback(), (float) entry (2 * 818) / 32768.0f);
}

//==============================================================================
TEST (FMVoice, StartsSilentAndIgnoresTriggersUntilWired)
{
    FMVoice unwired;
    EXPECT_TRUE (unwired.isFinished());
    EXPECT_EQ (unwired.getOutputLeft(), 0.0f);
    EXPECT_EQ (unwired.getOutputRight(), 0.0f);
    // -1 means that no note is held and the frequency knobs decide.
    EXPECT_EQ (unwired.getNoteFrequency(), -1.0);

    unwired.prepare (48000.0);
    // This voice has a sample rate but no sources, so the trigger must do nothing. The next two
    // voices cover the other gaps: sources without a sample rate, and one null pointer among
    // otherwise complete sources.
    unwired.trigger (nullptr);
    EXPECT_TRUE (unwired.isFinished());

    std::array<std::atomic<float>, (size_t) VoiceParams::count> knobs {};
    FMVoice::ParameterSources sources {};

    for (size_t i = 0; i < knobs.size(); ++i)
        sources[i] = &knobs[i];

    FMVoice unprepared;
    unprepared.setParameterSources (sources);
    unprepared.trigger (nullptr);
    EXPECT_TRUE (unprepared.isFinished());

    sources[3] = nullptr;
    FMVoice incomplete;
    incomplete.setParameterSources (sources);
    incomplete.prepare (48000.0);
    incomplete.trigger (nullptr);
    EXPECT_TRUE (incomplete.isFinished());
}

TEST (FMVoice, NoteFrequencyIsKeptUntilCleared)
{
    FMVoice voice;
    voice.setNoteFrequency (261.5);
    EXPECT_EQ (voice.getNoteFrequency(), 261.5);
    voice.clearNoteFrequency();
    EXPECT_EQ (voice.getNoteFrequency(), -1.0);
}

TEST (FMVoice, KnobOnlyHitEqualsAHitWithAllAmountsZero)
{
    // Glide, feedback and a ratio are all in use, so a difference in how either trigger sets the
    // voice up would reach the output.
    const auto knobs = with (plainKnobs(), { { VoiceParam::frequencyEnd, 60.0f }, { VoiceParam::speed, 0.6f }, { VoiceParam::feedback, 0.4f }, { VoiceParam::ratio, 0.3f } });
    VoiceRig a, b;
    a.trigger (knobs);
    b.trigger (knobs, Values {});

    // The played frequencies are half the knobs' 150 and 60 Hz, because an operator reads its
    // table at twice its phase and so sounds an octave higher.
    EXPECT_EQ (a.voice.getPlayedValue (VoiceParam::frequencyStart), 75.0f);
    EXPECT_EQ (a.voice.getPlayedValue (VoiceParam::frequencyEnd), 30.0f);

    int n = 0;

    for (; ! a.voice.isFinished() && n < 48000; ++n)
    {
        renderOne (a.voice);
        renderOne (b.voice);
        ASSERT_EQ (a.voice.getOutputLeft(), b.voice.getOutputLeft()) << "sample " << n;
        ASSERT_EQ (a.voice.getOutputRight(), b.voice.getOutputRight()) << "sample " << n;
    }

    EXPECT_TRUE (b.voice.isFinished());
    // Shows that a real hit was compared, and that the loop did not end after a few samples.
    EXPECT_GT (n, 1000);
}

TEST (FMVoice, StepModulationMovesFrequenciesTowards3000HzThenHalvesThem)
{
    struct Case
    {
        float base, amount, expected;
    };

    // The rule is base x (3000 / base)^amount, then halved. 150 Hz at full amount gives 3000 / 2 =
    // 1500, and 100 Hz at 0.5 gives 547.7 / 2 = 273.9. A base above 3000 is not pulled down, so
    // 3001 gives 1500.5 with any amount.
    for (const auto c : { Case { 150.0f, 0.0f, 75.0f },
                          Case { 150.0f, 1.0f, 1500.0f },
                          Case { 100.0f, 0.5f, (float) (0.5 * 100.0 * std::sqrt (30.0)) }, // 273.9
                          Case { 20.0f, 0.25f, (float) (0.5 * 20.0 * std::pow (150.0, 0.25)) },
                          Case { 3001.0f, 1.0f, 1500.5f },
                          Case { 3001.0f, 0.3f, 1500.5f } })
    {
        VoiceRig rig;
        const auto knobs = with (plainKnobs(), { { VoiceParam::frequencyStart, c.base }, { VoiceParam::frequencyEnd, c.base } });
        rig.trigger (knobs, with (Values {}, { { VoiceParam::frequencyStart, c.amount } }));

        EXPECT_NEAR (rig.voice.getPlayedValue (VoiceParam::frequencyStart), c.expected, c.expected * 1.0e-6)
            << c.base << " Hz, amount " << c.amount;
        // Only the start frequency has an amount here, so the end frequency is just the knob's
        // value halved.
        EXPECT_EQ (rig.voice.getPlayedValue (VoiceParam::frequencyEnd), c.base * 0.5f);
    }
}

TEST (FMVoice, StepModulationMovesOtherValuesTowardsOne)
{
    struct Case
    {
        VoiceParam param;
        float base, amount, expected;
    };

    // The rule is base + amount x (1 - base): a level of 0.4 moved by 0.5 gives 0.4 + 0.5 x 0.6 =
    // 0.7. A value already at 1 has no way left to go.
    for (const auto c : { Case { VoiceParam::level, 0.4f, 0.5f, 0.7f },
                          Case { VoiceParam::pan, 0.0f, 1.0f, 1.0f },
                          Case { VoiceParam::ratio, 0.2f, 0.0f, 0.2f },
                          Case { VoiceParam::release2, 0.1f, 0.5f, 0.55f },
                          Case { VoiceParam::speed, 0.5f, 0.5f, 0.75f },
                          Case { VoiceParam::feedback, 1.0f, 0.3f, 1.0f } })
    {
        VoiceRig rig;
        rig.trigger (with (plainKnobs(), { { c.param, c.base } }), with (Values {}, { { c.param, c.amount } }));
        EXPECT_FLOAT_EQ (rig.voice.getPlayedValue (c.param), c.expected) << VoiceParams::info (c.param).name;
    }
}

TEST (FMVoice, AlgorithmAmountOfOneHalfOrMoreSwitchesToParallel)
{
    struct Case
    {
        float base, amount;
        bool parallel;
    };

    // With the knob at 0 the moved value is the amount itself, so 0.49 and 0.5 lie on either side
    // of the switch.
    for (const auto c : { Case { 0.0f, 0.0f, false },
                          Case { 0.0f, 0.49f, false },
                          Case { 0.0f, 0.5f, true },
                          Case { 1.0f, 0.0f, true } })
    {
        VoiceRig rig;
        rig.trigger (with (plainKnobs(), { { VoiceParam::algorithm, c.base } }),
                     with (Values {}, { { VoiceParam::algorithm, c.amount } }));

        // In parallel the carrier has no modulation source, while in FM it has the modulator. The
        // modulator is its own source in both, since its feedback does not depend on the
        // algorithm.
        const auto* expectedSource = c.parallel ? nullptr : &rig.voice.getModulator();
        EXPECT_EQ (rig.voice.getCarrier().getModulationSource(), expectedSource) << c.base << " + " << c.amount;
        EXPECT_EQ (rig.voice.getModulator().getModulationSource(), &rig.voice.getModulator());
    }
}

TEST (FMVoice, RatioKnobSelectsModulatorAndCarrierPairs)
{
    struct Case
    {
        float ratio;
        int modulator, carrier;
    };

    // The pairs are not unique: 0 and 0.1 both give (1, 1). The upper end gives (10, 1), the only
    // pair in this list with a modulator ratio of 10.
    for (const auto c : { Case { 0.0f, 1, 1 }, Case { 0.05f, 1, 5 }, Case { 0.1f, 1, 1 }, Case { 0.12f, 2, 2 },
                          Case { 0.58f, 6, 8 }, Case { 0.99f, 9, 9 }, Case { 1.0f, 10, 1 } })
    {
        VoiceRig rig;
        rig.trigger (with (plainKnobs(), { { VoiceParam::ratio, c.ratio } }));
        EXPECT_EQ (rig.voice.getModulator().getRatio(), c.modulator) << "ratio " << c.ratio;
        EXPECT_EQ (rig.voice.getCarrier().getRatio(), c.carrier) << "ratio " << c.ratio;
    }
}

TEST (FMVoice, WaveKnobSelectsTheTableOfBothOperators)
{
    struct Case
    {
        float wave;
        int table;
    };

    // The table is 7 x wave with the fraction dropped. 0.14 gives 0.98 and so table 0, 0.15 gives
    // 1.05 and so table 1, and only the very top of the knob reaches table 7.
    for (const auto c : { Case { 0.0f, 0 }, Case { 0.14f, 0 }, Case { 0.15f, 1 }, Case { 0.5f, 3 },
                          Case { 0.99f, 6 }, Case { 1.0f, 7 } })
    {
        VoiceRig rig;
        rig.trigger (with (plainKnobs(), { { VoiceParam::wave, c.wave } }));
        EXPECT_EQ (rig.voice.getCarrier().getWave(), c.table) << "wave " << c.wave;
        EXPECT_EQ (rig.voice.getModulator().getWave(), c.table) << "wave " << c.wave;
    }
}

TEST (FMVoice, SpeedZeroHoldsTheStartFrequency)
{
    VoiceRig rig;
    rig.trigger (with (plainKnobs(), { { VoiceParam::frequencyStart, 400.0f }, { VoiceParam::frequencyEnd, 40.0f }, { VoiceParam::speed, 0.0f } }));

    // 0.15 s lies within the hit, which lasts about 0.205 s with a release of 0.1, so the voice is
    // still sounding at each check.
    for (int i = 0; i < seconds (0.15); ++i)
    {
        renderOne (rig.voice);
        ASSERT_EQ (rig.voice.getCarrier().getFrequency(), 200.0f) << "sample " << i;
        ASSERT_EQ (rig.voice.getModulator().getFrequency(), 200.0f) << "sample " << i;
    }
}

TEST (FMVoice, SpeedOnePlaysTheEndFrequencyFromTheThirdSample)
{
    VoiceRig rig;
    rig.trigger (with (plainKnobs(), { { VoiceParam::frequencyStart, 400.0f }, { VoiceParam::frequencyEnd, 40.0f }, { VoiceParam::speed, 1.0f } }));

    // First the attack's 1.03 overshoot, then the release's -2^-5 undershoot.
    renderOne (rig.voice);
    // The played frequency is end + envelope x (start - end) with the halved values 200 and 20.
    // The first sample is 205.4 Hz, the second 14.375 Hz, and from then on the idle envelope adds
    // nothing.
    EXPECT_FLOAT_EQ (rig.voice.getCarrier().getFrequency(), 20.0f + 1.03f * 180.0f);
    renderOne (rig.voice);
    EXPECT_FLOAT_EQ (rig.voice.getCarrier().getFrequency(), 20.0f - 0.03125f * 180.0f);

    for (int i = 2; i < 1000; ++i)
    {
        renderOne (rig.voice);
        ASSERT_EQ (rig.voice.getCarrier().getFrequency(), 20.0f) << "sample " << i;
    }
}

TEST (FMVoice, GlideLastsTwiceOneMinusSpeed)
{
    struct Case
    {
        float speed;
        double glideSeconds;
    };

    for (const auto c : { Case { 0.75f, 0.5 }, Case { 0.5f, 1.0 }, Case { 0.9f, 0.2 } })
    {
        VoiceRig rig;
        // A release 2 of 1.0 makes the hit last about 2 s, longer than the slowest glide here, so
        // the glide's end is reached while the voice still sounds.
        rig.trigger (with (plainKnobs(), { { VoiceParam::frequencyStart, 400.0f }, { VoiceParam::frequencyEnd, 40.0f }, { VoiceParam::speed, c.speed }, { VoiceParam::release2, 1.0f } }));

        // One attack sample, the glide, then one undershooting sample.
        const auto glideEnd = 1 + seconds (c.glideSeconds) + 1;
        // The two checks stand on either side of the expected end. For a speed of 0.75 that is
        // sample 24002: after 23997 samples the voice must still glide, and after 24004 it must
        // have arrived.
        rig.skip (glideEnd - 5);
        EXPECT_NE (rig.voice.getCarrier().getFrequency(), 20.0f) << "speed " << c.speed;
        rig.skip (7);
        EXPECT_EQ (rig.voice.getCarrier().getFrequency(), 20.0f) << "speed " << c.speed;
    }
}

TEST (FMVoice, SoundsAtRatioTimesTheStepModulatedFrequency)
{
    // 100 Hz with half the step amount: 100 x 30^0.5 = 547.7 Hz. The phase
    // increment's dropped fraction makes it sound up to 0.3 % flat.
    VoiceRig rig;
    // The parallel algorithm keeps the modulator from bending the carrier's wave, which could add
    // crossings. Speed is 0, so the unmodulated end frequency plays no part.
    const auto knobs = with (plainKnobs(), { { VoiceParam::frequencyStart, 100.0f }, { VoiceParam::frequencyEnd, 100.0f }, { VoiceParam::algorithm, 1.0f }, { VoiceParam::release1, 1.0f }, { VoiceParam::release2, 1.0f } });
    rig.trigger (knobs, with (Values {}, { { VoiceParam::frequencyStart, 0.5f } }));

    rig.skip (seconds (0.01));
    EXPECT_NEAR (rig.measureFrequency (seconds (0.5)), 547.7, 547.7 * 0.01);
}

TEST (FMVoice, KnobHitSoundsAtRatioTimesTheKnobFrequency)
{
    struct Case
    {
        float ratio;
        double hz;
    };

    for (const auto c : { Case { 0.0f, 150.0 }, Case { 0.12f, 300.0 }, Case { 0.03f, 450.0 } })
    {
        VoiceRig rig;
        // The short release 1 silences the modulator after about 22 ms. The 50 ms skipped next
        // leave only the carrier, whose ratio the frequency is then measured by.
        rig.trigger (with (plainKnobs(), { { VoiceParam::ratio, c.ratio }, { VoiceParam::algorithm, 1.0f }, { VoiceParam::release1, 0.0109f }, { VoiceParam::release2, 1.0f } }));
        rig.skip (seconds (0.05));
        EXPECT_NEAR (rig.measureFrequency (seconds (0.5)), c.hz, c.hz * 0.01) << "ratio " << c.ratio;
    }
}

TEST (FMVoice, MidiNoteSoundsAtRatioTimesTheNoteFrequency)
{
    struct Case
    {
        float ratio;
        double note, hz;
        bool stepped;
    };

    // The knob stays at 150 Hz in every case, so the expected pitches can only come from the note.
    // The stepped cases pass amounts of 0, which must not move it.
    for (const auto c : { Case { 0.0f, 440.0, 440.0, false },
                          Case { 0.0f, 440.0, 440.0, true },
                          Case { 0.12f, 261.63, 523.26, false },
                          Case { 0.0f, 1000.0, 1000.0, true } })
    {
        VoiceRig rig;
        // The note has to be set before the trigger, which works out the played frequencies from
        // it.
        rig.voice.setNoteFrequency (c.note);
        const auto knobs = with (plainKnobs(), { { VoiceParam::ratio, c.ratio }, { VoiceParam::algorithm, 1.0f }, { VoiceParam::release1, 0.0109f }, { VoiceParam::release2, 1.0f } });
        rig.trigger (knobs, c.stepped ? std::optional<Values> (Values {}) : std::nullopt);
        rig.skip (seconds (0.05));
        EXPECT_NEAR (rig.measureFrequency (seconds (0.5)), c.hz, c.hz * 0.01) << c.note << " Hz, ratio " << c.ratio;
    }
}

TEST (FMVoice, HeldNoteKeepsTheGlideIntervalWithinTheEndLimits)
{
    struct Case
    {
        double note;
        float start, end;
        float playedStart, playedEnd;
    };

    // The start becomes the note, and the end becomes note x end / start, limited to 20..3000;
    // both are then halved. For the first case that is 440 x 50 / 100 = 220, played as 110. The
    // third would end at 2.9 Hz and is raised to 20, played as 10.
    for (const auto c : { Case { 440.0, 100.0f, 50.0f, 220.0f, 110.0f },
                          Case { 440.0, 100.0f, 3001.0f, 220.0f, 1500.0f },    // end limited to 3000
                          Case { 440.0, 3000.0f, 20.0f, 220.0f, 10.0f },       // end limited to 20
                          Case { 5000.0, 150.0f, 150.0f, 2500.0f, 1500.0f } }) // the start is not limited
    {
        VoiceRig rig;
        rig.voice.setNoteFrequency (c.note);
        rig.trigger (with (plainKnobs(), { { VoiceParam::frequencyStart, c.start }, { VoiceParam::frequencyEnd, c.end } }));

        EXPECT_FLOAT_EQ (rig.voice.getPlayedValue (VoiceParam::frequencyStart), c.playedStart) << c.start << " -> " << c.end;
        EXPECT_FLOAT_EQ (rig.voice.getPlayedValue (VoiceParam::frequencyEnd), c.playedEnd) << c.start << " -> " << c.end;
    }
}

TEST (FMVoice, HeldNoteOf440HzGlidesFromA440ToA220)
{
    const auto knobs = with (plainKnobs(), { { VoiceParam::frequencyStart, 100.0f }, { VoiceParam::frequencyEnd, 50.0f }, { VoiceParam::algorithm, 1.0f }, { VoiceParam::release1, 0.0109f }, { VoiceParam::release2, 1.0f }, { VoiceParam::speed, 0.9f } });
    VoiceRig rig;
    rig.voice.setNoteFrequency (440.0);
    rig.trigger (knobs);

    // With ratio 1 the voice sounds at twice the operators' frequency. The
    // glide's curve starts at 0.96875 of the interval after its one-sample
    // overshoot, then falls steadily to the end in 2 x (1 - 0.9) s.
    rig.skip (2);
    auto previous = rig.voice.getCarrier().getFrequency();
    // After the overshoot the operators run near 110 + 0.96875 x 110 = 216.6 Hz, which sounds at
    // about 433 Hz and so within 2 % of the note.
    EXPECT_NEAR (2.0 * previous, 440.0, 440.0 * 0.02);

    // Two samples have been rendered already, so the count starts there and can be compared with
    // the whole glide of 9600 samples.
    int n = 2;

    for (; rig.voice.getCarrier().getFrequency() != 110.0f && n < seconds (1.0); ++n)
    {
        renderOne (rig.voice);
        // The glide may hold its frequency from one sample to the next but must not rise, and the
        // loop ends only when exactly 110 Hz is reached.
        ASSERT_LE (rig.voice.getCarrier().getFrequency(), previous) << "sample " << n;
        previous = rig.voice.getCarrier().getFrequency();
    }

    EXPECT_NEAR (n, seconds (0.2), 3);
    EXPECT_NEAR (rig.measureFrequency (seconds (0.5)), 220.0, 220.0 * 0.01);
}

TEST (FMVoice, ReleaseTwoSetsTheLengthOfAnFmHit)
{
    for (const auto release2 : { 0.1f, 0.5f, 1.0f, 0.0109f })
    {
        VoiceRig rig;
        // Release 1 is set to its longest to show that the modulator's decay does not lengthen an
        // FM hit.
        rig.trigger (with (plainKnobs(), { { VoiceParam::release2, release2 }, { VoiceParam::release1, 1.0f } }));

        // 5 ms of attack, 2 x Release 2 of decay, and the first silent sample.
        const auto expected = seconds (0.005) + seconds (2.0 * release2) + 1;
        // For a release 2 of 0.1 this is 240 + 9600 + 1 = 9841 samples. Two samples of room cover
        // the rounding of the stage ends.
        EXPECT_NEAR (rig.renderUntilFinished (seconds (5.0)), expected, 2) << "release 2 = " << release2;
        EXPECT_EQ (rig.voice.getOutputLeft(), 0.0f);
        EXPECT_EQ (rig.voice.getOutputRight(), 0.0f);
    }
}

TEST (FMVoice, ParallelHitSoundsUntilBothDecaysHaveEnded)
{
    struct Case
    {
        float release1, release2;
        int expected;
    };

    // The modulator's attack is a single sample and the carrier's takes 5 ms. The hit therefore
    // ends after 48002 samples when release 1 is the longer one, and after 48241 when release 2
    // is.
    for (const auto c : { Case { 0.5f, 0.02f, 1 + seconds (1.0) + 1 },
                          Case { 0.02f, 0.5f, seconds (0.005) + seconds (1.0) + 1 } })
    {
        VoiceRig rig;
        rig.trigger (with (plainKnobs(), { { VoiceParam::algorithm, 1.0f }, { VoiceParam::release1, c.release1 }, { VoiceParam::release2, c.release2 } }));

        // Well after the shorter decay one operator is still heard.
        rig.skip (seconds (0.2));
        float peak = 0.0f;

        for (int i = 0; i < seconds (0.01); ++i)
        {
            renderOne (rig.voice);
            // The voice is panned to the centre, so one channel is enough to show that it is
            // heard.
            peak = std::max (peak, std::abs (rig.voice.getOutputLeft()));
        }

        EXPECT_GT (peak, 0.01f);
        // The samples already skipped and measured, 0.2 s and 0.01 s, are added to the rest to
        // give the length of the whole hit.
        EXPECT_NEAR (seconds (0.21) + rig.renderUntilFinished (seconds (5.0)), c.expected, 2)
            << "release 1 = " << c.release1 << ", release 2 = " << c.release2;
    }
}

TEST (FMVoice, TriggerRestartsASoundingHitFromScratch)
{
    const auto knobs = with (plainKnobs(), { { VoiceParam::feedback, 0.7f }, { VoiceParam::speed, 0.5f }, { VoiceParam::frequencyEnd, 50.0f }, { VoiceParam::release2, 0.3f } });
    VoiceRig sounding, fresh;
    sounding.trigger (knobs);
    sounding.skip (seconds (0.1));
    // The second trigger has to fall into a hit that still sounds, otherwise there would be no old
    // state to get rid of.
    ASSERT_FALSE (sounding.voice.isFinished());

    sounding.trigger (knobs);
    fresh.trigger (knobs);

    int n = 0;

    for (; ! fresh.voice.isFinished(); ++n)
    {
        renderOne (sounding.voice);
        renderOne (fresh.voice);
        // Exact equality means that phases, envelopes and the output used for feedback all start
        // anew. Anything left over from the first hit would show within the feedback or the glide.
        ASSERT_EQ (sounding.voice.getOutputLeft(), fresh.voice.getOutputLeft()) << "sample " << n;
    }

    EXPECT_TRUE (sounding.voice.isFinished());
    EXPECT_GT (n, seconds (0.5));
}

TEST (FMVoice, LevelHalvedAndPannedLinearly)
{
    struct Case
    {
        float level, pan;
    };

    for (const auto c : { Case { 1.0f, 0.0f }, Case { 0.5f, 0.25f }, Case { 0.8f, 1.0f } })
    {
        // The second voice plays the same sound at full level and fully left. It supplies the bare
        // signal from which the expected channels are worked out.
        VoiceRig rig, unit;
        const auto knobs = with (plainKnobs(), { { VoiceParam::feedback, 0.3f } });
        rig.trigger (with (knobs, { { VoiceParam::level, c.level }, { VoiceParam::pan, c.pan } }));
        unit.trigger (with (knobs, { { VoiceParam::level, 1.0f }, { VoiceParam::pan, 0.0f } }));

        for (int i = 0; i < 2000; ++i)
        {
            renderOne (rig.voice);
            renderOne (unit.voice);

            // unit's left channel is s x 0.5
            const auto s = unit.voice.getOutputLeft() * 2.0f;
            // With a level of 0.5 and a pan of 0.25 the channels are 0.75 x 0.25 s and 0.25 x 0.25
            // s, or 0.1875 s and 0.0625 s. The two gains add up to half the level at any pan.
            ASSERT_NEAR (rig.voice.getOutputLeft(), (1.0f - c.pan) * s * c.level * 0.5f, 1.0e-6f) << "sample " << i;
            ASSERT_NEAR (rig.voice.getOutputRight(), c.pan * s * c.level * 0.5f, 1.0e-6f) << "sample " << i;
        }
    }
}

//==============================================================================
namespace
{
    struct ReferenceCase
    {
        // Left at their defaults, the last three arguments give a hit from the knobs alone,
        // without a held note, at 48 kHz. A note of -1 is skipped by the tests and not passed to
        // the voice.
        ReferenceCase (std::string caseName, const Values& knobValues, std::optional<Values> stepAmounts = std::nullopt,
                       double note = -1.0, double rate = 48000.0)
            : name (std::move (caseName)),
              knobs (knobValues),
              amounts (stepAmounts),
              noteFrequency (note),
              sampleRate (rate)
        {
        }

        std::string name;
        Values knobs;
        std::optional<Values> amounts;
        double noteFrequency;
        double sampleRate;
    };

    std::vector<ReferenceCase> referenceCases()
    {
        std::vector<ReferenceCase> cases;
        // The base of most cases below: it falls from 180 to 45 Hz with feedback and an uneven
        // pan, so glide, modulation and both channels are exercised even where a case changes only
        // one knob.
        const auto kick = with (plainKnobs(), { { VoiceParam::frequencyStart, 180.0f }, { VoiceParam::frequencyEnd, 45.0f }, { VoiceParam::speed, 0.9f }, { VoiceParam::feedback, 0.5f }, { VoiceParam::release1, 0.05f }, { VoiceParam::release2, 0.3f }, { VoiceParam::pan, 0.3f } });

        for (int w = 0; w < 8; ++w)
        {
            // Picks the middle of the knob's range for each table, away from rounding at its
            // edges: table 3 gets 3.5 / 7 = 0.5. Table 7 has no range, only the value 1.
            const auto wave = w == 7 ? 1.0f : ((float) w + 0.5f) / 7.0f;
            cases.push_back (ReferenceCase { "FM wave " + std::to_string (w), with (kick, { { VoiceParam::wave, wave } }) });
            cases.push_back (ReferenceCase { "parallel wave " + std::to_string (w),
                                             with (kick, { { VoiceParam::wave, wave }, { VoiceParam::algorithm, 1.0f }, { VoiceParam::ratio, 0.37f }, { VoiceParam::release1, 0.2f } }) });
        }

        for (const auto ratio : { 0.05f, 0.12f, 0.58f, 1.0f })
            for (const auto algorithm : { 0.0f, 1.0f })
                cases.push_back (ReferenceCase { "ratio " + std::to_string (ratio) + " algorithm " + std::to_string (algorithm),
                                                 with (kick, { { VoiceParam::ratio, ratio }, { VoiceParam::algorithm, algorithm } }) });

        // A wave of 0.99 selects table 6, the square, whose jump makes any difference in the
        // feedback large.
        for (const auto feedback : { 0.0f, 0.5f, 1.0f })
            cases.push_back (ReferenceCase { "feedback " + std::to_string (feedback),
                                             with (kick, { { VoiceParam::feedback, feedback }, { VoiceParam::wave, 0.99f }, { VoiceParam::release1, 0.5f } }) });

        for (const auto speed : { 0.0f, 0.5f, 0.99f, 1.0f })
            cases.push_back (ReferenceCase { "speed " + std::to_string (speed),
                                             with (kick, { { VoiceParam::speed, speed }, { VoiceParam::frequencyStart, 2500.0f }, { VoiceParam::release2, 0.6f } }) });

        cases.push_back (ReferenceCase { "shortest releases", with (kick, { { VoiceParam::release1, 0.010894869f },
                                                                            { VoiceParam::release2, 0.010894869f } }) });
        cases.push_back (ReferenceCase { "longest releases", with (kick, { { VoiceParam::release1, 1.0f }, { VoiceParam::release2, 1.0f }, { VoiceParam::speed, 0.3f } }) });
        cases.push_back (ReferenceCase { "hi-hat", with (plainKnobs(), { { VoiceParam::frequencyStart, 3001.0f }, { VoiceParam::frequencyEnd, 2800.0f }, { VoiceParam::ratio, 0.58f }, { VoiceParam::wave, 0.86f }, { VoiceParam::feedback, 1.0f }, { VoiceParam::release2, 0.03f }, { VoiceParam::release1, 0.02f } }) });

        // The algorithm's amount is left at 0, so this step stays with FM. The second case that
        // uses these amounts sets it to 0.75, above the switch at 0.5.
        Values amounts {};
        amounts[at (VoiceParam::level)] = 0.2f;
        amounts[at (VoiceParam::pan)] = 0.6f;
        amounts[at (VoiceParam::frequencyStart)] = 0.35f;
        amounts[at (VoiceParam::frequencyEnd)] = 0.1f;
        amounts[at (VoiceParam::ratio)] = 0.15f;
        amounts[at (VoiceParam::speed)] = 0.4f;
        amounts[at (VoiceParam::wave)] = 0.3f;
        amounts[at (VoiceParam::feedback)] = 0.25f;
        amounts[at (VoiceParam::release1)] = 0.05f;
        amounts[at (VoiceParam::release2)] = 0.2f;

        cases.push_back (ReferenceCase { "step modulation", kick, amounts });
        cases.push_back (ReferenceCase { "step modulation to parallel", kick, with (amounts, { { VoiceParam::algorithm, 0.75f } }) });
        // Differs from a hit by the knobs alone in passing a step at all, so this takes the
        // modulated way through the trigger with nothing to modulate.
        cases.push_back (ReferenceCase { "step with all amounts 0", kick, Values {} });
        cases.push_back (ReferenceCase { "step with all amounts 1", kick, with (Values {}, { { VoiceParam::level, 1.0f }, { VoiceParam::frequencyStart, 1.0f }, { VoiceParam::frequencyEnd, 1.0f }, { VoiceParam::release2, 1.0f } }) });
        cases.push_back (ReferenceCase { "note 440", kick, std::nullopt, 440.0 });
        cases.push_back (ReferenceCase { "note 440 with step", kick, amounts, 440.0 });
        cases.push_back (ReferenceCase { "note 55 parallel", with (kick, { { VoiceParam::algorithm, 1.0f } }), std::nullopt, 55.0 });
        cases.push_back (ReferenceCase { "44.1 kHz", kick, amounts, -1.0, 44100.0 });
        cases.push_back (ReferenceCase { "96 kHz", with (kick, { { VoiceParam::algorithm, 1.0f }, { VoiceParam::ratio, 0.9f } }), std::nullopt, -1.0, 96000.0 });

        return cases;
    }
}

TEST (FMVoiceReference, MatchesTheLiteralRenderingForWholeHits)
{
    for (const auto& c : referenceCases())
    {
        SCOPED_TRACE (c.name);

        VoiceRig rig (c.sampleRate);
        ReferenceVoice reference;
        reference.prepare (c.sampleRate);

        if (c.noteFrequency > 0.0)
        {
            rig.voice.setNoteFrequency (c.noteFrequency);
            reference.setNoteFrequency (c.noteFrequency);
        }

        rig.trigger (c.knobs, c.amounts);
        // Has to come after the trigger, since it is the trigger that writes this case's amounts
        // into the rig.
        const auto stored = rig.storedAmounts();
        reference.trigger (c.knobs, c.amounts.has_value() ? &stored : nullptr);

        // The played values are compared exactly and before any sample, which separates a
        // difference in the trigger from one in the rendering.
        for (size_t i = 0; i < reference.played.size(); ++i)
            EXPECT_EQ (rig.voice.getPlayedValue ((VoiceParam) i), reference.played[i]) << VoiceParams::table[i].name;

        // Five seconds are more than the longest hit, whose release is at most 2 x 1 s, so
        // reaching the limit means that a voice did not finish.
        const auto limit = (int) (5.0 * c.sampleRate);
        double worst = 0.0;
        float peak = 0.0f;
        int n = 0;

        for (; n < limit && ! (rig.voice.isFinished() && reference.finished); ++n)
        {
            // Both have to finish on the same sample. Without this check, one of them could run on
            // in silence and still pass the comparison of outputs.
            ASSERT_EQ (rig.voice.isFinished(), reference.finished) << "sample " << n;

            renderOne (rig.voice);
            reference.render();

            worst = std::max ({ worst,
                                (double) std::abs (rig.voice.getOutputLeft() - reference.left),
                                (double) std::abs (rig.voice.getOutputRight() - reference.right) });
            peak = std::max (peak, std::abs (reference.left) + std::abs (reference.right));
        }

        EXPECT_TRUE (rig.voice.isFinished());
        EXPECT_TRUE (reference.finished);
        EXPECT_LE (worst, 1.0e-5) << "over " << n << " samples";
        // Keeps a case from passing because both voices were silent.
        EXPECT_GT (peak, 0.01f);
    }
}

TEST (FMVoiceReference, RetriggerMidHitMatches)
{
    const auto knobs = with (plainKnobs(), { { VoiceParam::frequencyEnd, 60.0f }, { VoiceParam::speed, 0.8f }, { VoiceParam::feedback, 0.6f }, { VoiceParam::release2, 0.4f } });
    Values amounts {};
    amounts[at (VoiceParam::frequencyStart)] = 0.4f;
    // Moves the wave from 0 to 0.5, which is table 3, so the second hit differs from the first in
    // its table as well as in its start frequency.
    amounts[at (VoiceParam::wave)] = 0.5f;

    VoiceRig rig;
    ReferenceVoice reference;
    reference.prepare (48000.0);

    rig.trigger (knobs);
    reference.trigger (knobs, nullptr);

    double worst = 0.0;

    // One second holds both parts: the retrigger after 0.1 s and the second hit of about 0.805 s.
    // Its end is therefore inside the loop and compared too.
    for (int n = 0; n < seconds (1.0); ++n)
    {
        // The trigger comes before this sample is rendered, in both voices, so the new hit starts
        // on the same sample.
        if (n == seconds (0.1))
        {
            rig.trigger (knobs, amounts);
            const auto stored = rig.storedAmounts();
            reference.trigger (knobs, &stored);
        }

        if (! reference.finished)
        {
            renderOne (rig.voice);
            reference.render();
        }

        ASSERT_EQ (rig.voice.isFinished(), reference.finished) << "sample " << n;
        worst = std::max (worst, (double) std::abs (rig.voice.getOutputLeft() - reference.left));
    }

    EXPECT_LE (worst, 1.0e-5);
}

//==============================================================================
namespace
{
    /** Six voices of one path: the reference cases, six at a time. */
    struct BatchGroup
    {
        // Takes six cases from the given place on and wraps at the end of the list, so the last
        // group is filled up with cases from the beginning. The voices are wired but silent until
        // trigger() is called for each.
        BatchGroup (const std::vector<ReferenceCase>& cases, size_t first, VoiceBatchRenderer::Path path)
        {
            renderer.setPath (path);

            for (size_t k = 0; k < 6; ++k)
            {
                const auto& c = cases[(first + k) % cases.size()];
                // Held by pointer because a rig can neither be copied nor moved, and because the
                // renderer is given the address of the voice inside it.
                rigs[k] = std::make_unique<VoiceRig> (c.sampleRate);
                if (c.noteFrequency > 0.0)
                    rigs[k]->voice.setNoteFrequency (c.noteFrequency);

                pointers[k] = &rigs[k]->voice;
                // All six voices are marked for rendering, the finished ones among them, so voices
                // of different lengths share each call.
                rendered[k] = true;
            }
        }

        void trigger (const ReferenceCase& c, size_t k) { rigs[k]->trigger (c.knobs, c.amounts); }

        // Both buffers need room for numSamples frames. One frame holds a sample of each voice,
        // with voice k in value[k].
        void render (int numSamples, VoiceFrame* left, VoiceFrame* right)
        {
            renderer.render (pointers.data(), rendered.data(), 6, numSamples, left, right);
        }

        VoiceBatchRenderer renderer;
        std::array<std::unique_ptr<VoiceRig>, 6> rigs;
        std::array<FMVoice*, 6> pointers {};
        std::array<bool, 6> rendered {};
    };
}

TEST (VoiceBatchRenderer, EveryPathRendersEveryCaseBitForBitAndLikeTheReference)
{
    // Six cases at a time (glides, both algorithms, every wave, ratios, feedback,
    // step modulation, MIDI notes, sample rates), each voice retriggered in the
    // middle of its hit at its own sample, rendered in runs of many lengths.
    const auto cases = referenceCases();
    // The lengths lie on and around 8, and go up to 4096, so runs end at many different places
    // within a renderer's larger steps.
    const std::vector<int> runLengths { 1, 7, 8, 9, 64, 333, 1000, 4096 };
    constexpr int totalSamples = 60000;

    // The comparison further down takes the first entry as the scalar path, so the scalar one has
    // to come first in allPaths and be available on any machine.
    std::vector<VoiceBatchRenderer::Path> paths;
    for (auto p : VoiceBatchRenderer::allPaths)
        if (VoiceBatchRenderer::isAvailable (p))
            paths.push_back (p);

    for (size_t first = 0; first < cases.size(); first += 6)
    {
        SCOPED_TRACE ("cases from " + cases[first].name);

        std::vector<std::vector<VoiceFrame>> lefts, rights;
        std::array<ReferenceVoice, 6> references;
        std::array<int, 6> retriggerAt {};

        for (size_t k = 0; k < 6; ++k)
        {
            const auto& c = cases[(first + k) % cases.size()];
            references[k].prepare (c.sampleRate);
            if (c.noteFrequency > 0.0)
                references[k].setNoteFrequency (c.noteFrequency);

            // The voices restart at samples 2000, 5217, 8434, 11651, 14868 and 18085, each at a
            // time when the other five carry on.
            retriggerAt[k] = 2000 + 3217 * (int) k;
        }

        for (auto path : paths)
        {
            // Every path gets new rigs and a new renderer, so no state passes from one path to the
            // next.
            BatchGroup group (cases, first, path);
            std::vector<VoiceFrame> left ((size_t) totalSamples), right ((size_t) totalSamples);

            for (size_t k = 0; k < 6; ++k)
                group.trigger (cases[(first + k) % cases.size()], k);

            for (int done = 0, r = 0; done < totalSamples; ++r)
            {
                // Takes the next length from the list but stays within the buffer. The retriggers
                // can shorten it further, yet only those still ahead count, so a run is at least
                // one sample long and the loop moves on.
                auto run = std::min (runLengths[(size_t) r % runLengths.size()], totalSamples - done);

                // A run ends where a voice is retriggered.
                for (size_t k = 0; k < 6; ++k)
                    if (retriggerAt[k] > done)
                        run = std::min (run, retriggerAt[k] - done);

                group.render (run, left.data() + done, right.data() + done);
                done += run;

                // Because the runs were cut at these samples, the count meets each one exactly,
                // and the trigger acts before the following sample is rendered.
                for (size_t k = 0; k < 6; ++k)
                    if (retriggerAt[k] == done)
                        group.trigger (cases[(first + k) % cases.size()], k);
            }

            lefts.push_back (std::move (left));
            rights.push_back (std::move (right));
        }

        // Every path against the scalar one, bit for bit.
        for (size_t p = 1; p < paths.size(); ++p)
        {
            SCOPED_TRACE ("path " + std::to_string ((int) paths[p]));
            // Comparing bytes is stricter than comparing floats: 0 and -0 count as different, and
            // equal NaNs as equal.
            EXPECT_EQ (std::memcmp (lefts[p].data(), lefts[0].data(), lefts[0].size() * sizeof (VoiceFrame)), 0);
            EXPECT_EQ (std::memcmp (rights[p].data(), rights[0].data(), rights[0].size() * sizeof (VoiceFrame)), 0);
        }

        // The scalar path against the literal rendering, within float rounding.
        for (size_t k = 0; k < 6; ++k)
        {
            const auto& c = cases[(first + k) % cases.size()];
            // This rig renders nothing. It only stores the case's amounts and reads them back, so
            // its sample rate does not matter.
            VoiceRig amountsRig;
            amountsRig.trigger (c.knobs, c.amounts);
            const auto stored = amountsRig.storedAmounts();

            double worst = 0.0;
            for (int i = 0; i < totalSamples; ++i)
            {
                // Repeats for the reference what the paths were given: a trigger before sample 0
                // and another before the voice's own retrigger sample.
                if (i == 0 || i == retriggerAt[k])
                    references[k].trigger (c.knobs, c.amounts.has_value() ? &stored : nullptr);

                // A finished reference is left as it is, and its last outputs are compared with
                // the rest of the buffer. The batch has to hold that voice still as well.
                if (! references[k].finished)
                    references[k].render();

                worst = std::max ({ worst, (double) std::abs (lefts[0][(size_t) i].value[k] - references[k].left),
                                    (double) std::abs (rights[0][(size_t) i].value[k] - references[k].right) });
            }

            EXPECT_LE (worst, 1.0e-5) << c.name;
        }
    }
}

TEST (FMVoice, RunsOfAnyLengthGiveTheSamplesAndTheStateOfTheRuleSampleBySample)
{
    // A run renders each stretch between the envelopes' checkpoints in a loop made
    // for the hit's shape; where a run starts or ends inside, on or right after a
    // checkpoint or a stage change (the glide's end, an envelope going idle), the
    // samples and everything the voice shows must be those of the per-sample rule
    // itself, applied one sample at a time.
    const auto renderByTheRule = [] (FMVoice& voice, float* left, float* right) {
        // A finished voice is not run at all; its outputs are passed on as they stand.
        if (voice.isFinished())
        {
            *left = voice.getOutputLeft();
            *right = voice.getOutputRight();
            return;
        }

        // The run object lives for a single sample, so everything the next sample needs has to be
        // back in the voice by then.
        FMVoiceRun run (voice);
        run.renderSample();
        *left = run.getLeft();
        *right = run.getRight();
    };

    // One pass through the list is 827 samples, 59 more than a multiple of 64. Each pass therefore
    // starts its runs at other offsets from the 64-sample grid.
    const std::vector<int> runLengths { 1, 2, 3, 63, 64, 65, 127, 500, 2 };
    constexpr int totalSamples = 40000, retriggerAt = 9000;

    for (const auto& c : referenceCases())
    {
        SCOPED_TRACE (c.name);
        VoiceRig single (c.sampleRate), runs (c.sampleRate);

        for (auto* rig : { &single, &runs })
        {
            if (c.noteFrequency > 0.0)
                rig->voice.setNoteFrequency (c.noteFrequency);

            rig->trigger (c.knobs, c.amounts);
        }

        std::vector<float> singleLeft ((size_t) totalSamples), singleRight ((size_t) totalSamples);
        std::vector<float> runLeft ((size_t) totalSamples), runRight ((size_t) totalSamples);

        for (int done = 0, r = 0; done < totalSamples; ++r)
        {
            // Before the retrigger a run may not pass it. Afterwards the last term is simply too
            // large to have an effect.
            const auto run = std::min ({ runLengths[(size_t) r % runLengths.size()], totalSamples - done,
                                         done < retriggerAt ? retriggerAt - done : totalSamples });

            runs.voice.renderRun (run, runLeft.data() + done, runRight.data() + done, 1);

            // The other voice catches up one sample at a time, so both stand at the same sample
            // when their states are compared.
            for (int i = done; i < done + run; ++i)
                renderByTheRule (single.voice, singleLeft.data() + i, singleRight.data() + i);

            done += run;
            ASSERT_EQ (std::memcmp (runLeft.data(), singleLeft.data(), (size_t) done * sizeof (float)), 0) << "by sample " << done;
            ASSERT_EQ (std::memcmp (runRight.data(), singleRight.data(), (size_t) done * sizeof (float)), 0) << "by sample " << done;
            ASSERT_EQ (runs.voice.isFinished(), single.voice.isFinished()) << "after sample " << done;
            ASSERT_EQ (runs.voice.getCarrier().getFrequency(), single.voice.getCarrier().getFrequency()) << "after sample " << done;
            // The state is compared along with the samples, because a phase or an index that is
            // off may not be heard until later, for instance while the envelope is close to zero.
            ASSERT_EQ (runs.voice.getCarrier().getPhase(), single.voice.getCarrier().getPhase()) << "after sample " << done;
            ASSERT_EQ (runs.voice.getModulator().getPhase(), single.voice.getModulator().getPhase()) << "after sample " << done;
            ASSERT_EQ (runs.voice.getCarrier().getModulationIndex(), single.voice.getCarrier().getModulationIndex()) << "after sample " << done;

            // Both voices restart at the same sample, where a run has just ended, so the second
            // hit also begins from a state left by runs of different lengths.
            if (done == retriggerAt)
                for (auto* rig : { &single, &runs })
                    rig->trigger (c.knobs, c.amounts);
        }
    }
}
