// The voices' drive and filter: the filter against its design, its stability, the
// tails it leaves, the drive's level, and a voice that passes them or not.

#include "voice/FMVoice.h"
#include "voice/Saturator.h"
#include "voice/StateVariableFilter.h"
#include "voice/VoiceCharacter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

using namespace ORB;

namespace
{
    constexpr double pi = 3.14159265358979323846;

    using Response = StateVariableFilter::Response;

    /** The design's magnitude: the analogue two-pole prototype at the prewarped
        frequency, which the trapezoidal integrators reproduce exactly, with the low-
        and high-pass scaled down by their resonant peak. */
    double designMagnitude (Response r, double frequency, double cutoff, double k, double rate)
    {
        const auto w = std::tan (pi * frequency / rate) / std::tan (pi * cutoff / rate);
        const std::complex<double> denominator (1.0 - w * w, k * w);
        auto numerator = w * w; // the high-pass

        if (r == Response::lowPass)
            numerator = 1.0;
        else if (r == Response::bandPass)
            numerator = k * w;

        if (r != Response::bandPass && k < std::sqrt (2.0))
            numerator *= k * std::sqrt (1.0 - k * k / 4.0);

        return numerator / std::abs (denominator);
    }

    /** The filter's gain for a sine, from the peak of its settled output. */
    double measuredMagnitude (Response r, double frequency, double cutoff, double k, double rate)
    {
        StateVariableFilter filter;
        filter.setResponse (r);
        filter.setCoefficients (StateVariableFilter::gainFor (cutoff, rate), k);

        // The output's component at the sine's frequency, once the filter has settled:
        // a peak of the samples would miss the top of a high sine between two of them.
        const auto periods = std::ceil (std::max (50.0, 0.25 * frequency));
        const auto settle = (int) rate, measure = (int) std::round (periods * rate / frequency);
        std::complex<double> sum;

        for (int n = 0; n < settle + measure; ++n)
        {
            const auto phase = 2.0 * pi * frequency * n / rate;
            const auto y = filter.process (std::sin (phase));
            if (n >= settle)
                sum += y * std::polar (1.0, -phase);
        }

        return 2.0 * std::abs (sum) / measure;
    }

    struct VoiceRig
    {
        std::array<std::atomic<float>, (size_t) VoiceParams::count> knobs;
        std::array<std::atomic<float>, (size_t) CharacterParams::count> character;
        FMVoice voice;

        explicit VoiceRig (double rate, bool bindCharacter = true)
        {
            FMVoice::ParameterSources sources {};
            for (size_t k = 0; k < knobs.size(); ++k)
            {
                knobs[k] = VoiceParams::table[k].defaultValue;
                sources[k] = &knobs[k];
            }

            FMVoice::CharacterSources characterSources {};
            for (size_t k = 0; k < character.size(); ++k)
            {
                character[k] = CharacterParams::table[k].defaultValue;
                characterSources[k] = &character[k];
            }

            // A long, bright hit: the glide and the FM give the filter something to take away.
            knob (VoiceParam::level) = 1.0f;
            knob (VoiceParam::release2) = 0.4f;
            knob (VoiceParam::release1) = 0.3f;
            knob (VoiceParam::feedback) = 0.6f;
            knob (VoiceParam::frequencyStart) = 900.0f;
            knob (VoiceParam::frequencyEnd) = 60.0f;
            knob (VoiceParam::speed) = 0.4f;

            voice.setParameterSources (sources);
            if (bindCharacter)
                voice.setCharacterSources (characterSources);
            voice.prepare (rate);
        }

        std::atomic<float>& knob (VoiceParam p) { return knobs[(size_t) VoiceParams::index (p)]; }
        std::atomic<float>& shape (CharacterParam p) { return character[(size_t) CharacterParams::index (p)]; }

        void setFilter (CharacterParams::FilterMode mode, float cutoff, float resonance, float envelope = 0.0f)
        {
            shape (CharacterParam::filterMode) = (float) mode;
            shape (CharacterParam::cutoff) = cutoff;
            shape (CharacterParam::resonance) = resonance;
            shape (CharacterParam::envelopeAmount) = envelope;
        }

        /** The left output until the hit is finished (or maxSamples), in runs of blockSize. */
        std::vector<float> play (int maxSamples, int blockSize = 64)
        {
            std::vector<float> out;
            std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);

            while (! voice.isFinished() && (int) out.size() < maxSamples)
            {
                voice.renderRun (blockSize, left.data(), right.data(), 1);
                out.insert (out.end(), left.begin(), left.end());
            }

            return out;
        }
    };

    double rms (const std::vector<float>& x, size_t from = 0)
    {
        double sum = 0.0;
        for (size_t n = from; n < x.size(); ++n)
            sum += (double) x[n] * x[n];
        return std::sqrt (sum / (double) std::max<size_t> (1, x.size() - from));
    }

    bool isDenormal (float x) { return x != 0.0f && std::abs (x) < FLT_MIN; }
}

TEST (StateVariableFilter, FollowsItsDesignAtEveryModeAndCutoff)
{
    struct Case
    {
        Response response;
        double cutoff, rate, k;
    };

    const Case cases[] {
        { Response::lowPass, 100.0, 48000.0, 2.0 },
        { Response::lowPass, 1000.0, 48000.0, 0.5 },
        { Response::lowPass, 9000.0, 22050.0, 1.0 },
        { Response::bandPass, 1000.0, 44100.0, 0.2 },
        { Response::bandPass, 60.0, 192000.0, 1.0 },
        { Response::highPass, 2000.0, 96000.0, 1.4 },
        { Response::highPass, 18000.0, 44100.0, 0.1 },
    };

    for (const auto& c : cases)
    {
        for (const auto ratio : { 0.25, 1.0, 4.0 })
        {
            const auto frequency = c.cutoff * ratio;
            if (frequency >= 0.45 * c.rate)
                continue;

            const auto expected = designMagnitude (c.response, frequency, c.cutoff, c.k, c.rate);
            const auto measured = measuredMagnitude (c.response, frequency, c.cutoff, c.k, c.rate);
            EXPECT_NEAR (measured, expected, 0.01 * expected + 1.0e-4)
                << "response " << (int) c.response << ", cutoff " << c.cutoff << ", rate " << c.rate << ", at " << frequency;
        }
    }

    // The shape itself, not just agreement: the low-pass passes the lows and the
    // high-pass the highs, the band-pass peaks at 1 at its centre; and at full
    // resonance no response rises above 1 anywhere.
    EXPECT_NEAR (measuredMagnitude (Response::lowPass, 50.0, 2000.0, 2.0, 48000.0), 1.0, 0.01);
    EXPECT_LT (measuredMagnitude (Response::lowPass, 16000.0, 1000.0, 2.0, 48000.0), 0.005);
    EXPECT_LT (measuredMagnitude (Response::highPass, 60.0, 2000.0, 2.0, 48000.0), 0.005);
    EXPECT_NEAR (measuredMagnitude (Response::bandPass, 1000.0, 1000.0, 0.1, 48000.0), 1.0, 0.01);

    for (const auto response : { Response::lowPass, Response::bandPass, Response::highPass })
    {
        double highest = 0.0;
        for (double f = 500.0; f < 2000.0; f *= 1.005)
            highest = std::max (highest, measuredMagnitude (response, f, 1000.0, VoiceCharacter::smallestDamping, 48000.0));
        EXPECT_NEAR (highest, 1.0, 0.01) << (int) response;
    }
}

TEST (StateVariableFilter, StaysBoundedAtFullResonanceAndEveryRateAndDiesAway)
{
    for (const auto rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        for (const auto response : { Response::lowPass, Response::bandPass, Response::highPass })
        {
            StateVariableFilter filter;
            filter.setResponse (response);
            juce::Random random (42);
            double peak = 0.0;

            // Full-scale noise while the cutoff jumps across the whole range every few
            // samples, the hardest a drum's envelope can move it.
            for (int n = 0; n < (int) rate; ++n)
            {
                if (n % 7 == 0)
                {
                    const auto cutoff = std::min (20.0 * std::pow (1000.0, random.nextDouble()), 0.45 * rate);
                    filter.setCoefficients (StateVariableFilter::gainFor (cutoff, rate), VoiceCharacter::smallestDamping);
                }

                const auto y = filter.process (random.nextDouble() * 2.0 - 1.0);
                ASSERT_TRUE (std::isfinite (y)) << rate;
                peak = std::max (peak, std::abs (y));
            }

            // Its peak gain is 1; a ring built up at one cutoff and carried to the next
            // by the jumps may go a little beyond, never far.
            EXPECT_LT (peak, 4.0) << rate << " " << (int) response;

            // Left alone, its ring falls below the silence threshold.
            filter.setCoefficients (StateVariableFilter::gainFor (20.0, rate), VoiceCharacter::smallestDamping);
            int n = 0;
            for (; n < (int) (20 * rate) && filter.getEnergy() > VoiceCharacter::silentEnergy; ++n)
                filter.process (0.0);
            EXPECT_LE (filter.getEnergy(), VoiceCharacter::silentEnergy) << rate << " " << (int) response;
        }
    }
}

TEST (Saturator, KeepsAFullScaleHitAtItsLevelAndLeavesDriveZeroUntouched)
{
    for (const auto drive : { 0.0f, 0.1f, 0.5f, 0.9f, 1.0f })
    {
        Saturator s;
        s.setDrive (drive);

        // A full-scale peak comes out at exactly its level; nothing within +-1 goes beyond it.
        EXPECT_FLOAT_EQ (s.process (1.0f), 1.0f) << drive;
        EXPECT_FLOAT_EQ (s.process (-1.0f), -1.0f) << drive;
        for (float x = -1.0f; x <= 1.0f; x += 1.0f / 256.0f)
            EXPECT_LE (std::abs (s.process (x)), 1.0f) << drive << " " << x;

        // A full-scale sine is made denser, not simply louder: within the +3 dB a square wave would add.
        double driven = 0.0, dry = 0.0;
        for (int n = 0; n < 4800; ++n)
        {
            const auto x = (float) std::sin (2.0 * pi * 100.0 * n / 48000.0);
            driven += (double) s.process (x) * s.process (x);
            dry += (double) x * x;
        }
        const auto gainDb = 10.0 * std::log10 (driven / dry);
        EXPECT_GE (gainDb, -0.01) << drive;
        EXPECT_LE (gainDb, 3.02) << drive;
    }

    // Without its compensation the full drive would lift a full-scale input by its whole gain's worth of clipping.
    EXPECT_GT (Saturator::shape (Saturator::maxGain * 0.25f) / 0.25f, 3.9f);

    Saturator off;
    off.setDrive (0.0f);
    for (const auto x : { 0.0f, 1.0e-7f, 0.3f, -0.77f, 1.0f })
        EXPECT_EQ (off.process (x), x);

    // The curve is smooth where it meets its limit.
    EXPECT_FLOAT_EQ (Saturator::shape (3.0f), 1.0f);
    EXPECT_NEAR (Saturator::shape (2.999f), 1.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (Saturator::shape (5.0f), 1.0f);
}

TEST (VoiceCharacter, OffAndUndrivenTheVoiceIsBitIdenticalToOneWithout)
{
    for (const auto rate : { 44100.0, 48000.0 })
    {
        VoiceRig with (rate), without (rate, false);
        with.voice.trigger (nullptr);
        without.voice.trigger (nullptr);
        EXPECT_FALSE (with.voice.hasCharacterStage());

        const auto a = with.play ((int) rate * 2), b = without.play ((int) rate * 2);
        ASSERT_EQ (a.size(), b.size());
        EXPECT_EQ (std::memcmp (a.data(), b.data(), a.size() * sizeof (float)), 0);
    }
}

TEST (VoiceCharacter, FilteredHitsRingOutToExactSilenceWithoutDenormals)
{
    using Mode = CharacterParams::FilterMode;

    struct Case
    {
        Mode mode;
        float cutoff, resonance, drive;
        double rate;
    };

    const Case cases[] {
        { Mode::lowPass, 20.0f, 1.0f, 0.0f, 192000.0 },
        { Mode::lowPass, 20000.0f, 1.0f, 1.0f, 22050.0 },
        { Mode::bandPass, 80.0f, 1.0f, 0.5f, 44100.0 },
        { Mode::highPass, 5000.0f, 1.0f, 0.0f, 96000.0 },
        { Mode::off, 2000.0f, 0.0f, 1.0f, 48000.0 },
    };

    for (const auto& c : cases)
    {
        VoiceRig rig (c.rate);
        rig.setFilter (c.mode, c.cutoff, c.resonance, 0.5f);
        rig.shape (CharacterParam::drive) = c.drive;
        rig.voice.trigger (nullptr);
        ASSERT_TRUE (rig.voice.hasCharacterStage());

        const auto out = rig.play ((int) (c.rate * 30.0), 100);
        const auto where = "mode " + std::to_string ((int) c.mode) + ", rate " + std::to_string (c.rate);

        EXPECT_TRUE (rig.voice.isFinished()) << where;
        EXPECT_EQ (rig.voice.getOutputLeft(), 0.0f) << where;
        EXPECT_EQ (out.back(), 0.0f) << where;
        EXPECT_GT (rms (out), 1.0e-4) << where;
        EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float x) { return std::isfinite (x) && ! isDenormal (x); })) << where;
    }
}

TEST (VoiceCharacter, LowPassTakesTheTopOffAndTheEnvelopeOpensIt)
{
    const auto brightness = [] (const std::vector<float>& x) {
        // The first difference weighs the highs: its level over the signal's.
        double diff = 0.0, level = 0.0;
        for (size_t n = 1; n < x.size(); ++n)
        {
            diff += std::pow ((double) x[n] - x[n - 1], 2.0);
            level += (double) x[n] * x[n];
        }
        return std::sqrt (diff / level);
    };

    const auto play = [] (CharacterParams::FilterMode mode, float cutoff, float envelope) {
        VoiceRig rig (48000.0);
        rig.setFilter (mode, cutoff, 0.0f, envelope);
        rig.voice.trigger (nullptr);
        auto out = rig.play (9600);
        out.resize (9600);
        return out;
    };

    const auto open = brightness (play (CharacterParams::FilterMode::off, 2000.0f, 0.0f));
    const auto closed = brightness (play (CharacterParams::FilterMode::lowPass, 200.0f, 0.0f));
    const auto swept = brightness (play (CharacterParams::FilterMode::lowPass, 200.0f, 1.0f));
    const auto highPassed = brightness (play (CharacterParams::FilterMode::highPass, 3000.0f, 0.0f));

    EXPECT_LT (closed, 0.5 * open);
    EXPECT_GT (swept, 1.5 * closed);
    EXPECT_GT (highPassed, open);
}

TEST (VoiceCharacter, ACutoffTurnedDuringAHitGlidesThere)
{
    VoiceRig rig (48000.0);
    rig.setFilter (CharacterParams::FilterMode::lowPass, 200.0f, 0.5f);
    rig.voice.trigger (nullptr);
    rig.play (480, 480);
    EXPECT_NEAR (rig.voice.getCharacter().getCutoff(), 200.0, 0.01);

    rig.shape (CharacterParam::cutoff) = 12800.0f; // six octaves up

    // One sample on, the cutoff has moved a little; 5 ms on, most of the way; 100 ms on, all of it.
    std::vector<double> cutoffs;
    for (int n = 0; n < 4800; ++n)
    {
        rig.play (1, 1);
        cutoffs.push_back (rig.voice.getCharacter().getCutoff());
    }

    EXPECT_GT (cutoffs[0], 200.0);
    EXPECT_LT (cutoffs[0], 220.0);
    EXPECT_GT (cutoffs[239], 200.0 * std::pow (2.0, 3.0));
    EXPECT_NEAR (cutoffs.back(), 12800.0, 0.01);
    EXPECT_TRUE (std::is_sorted (cutoffs.begin(), cutoffs.end()));
}

TEST (VoiceCharacter, TheCutoffStaysBelowNyquistAtTheLowestRate)
{
    VoiceRig rig (22050.0);
    rig.setFilter (CharacterParams::FilterMode::lowPass, 20000.0f, 1.0f, 1.0f);
    rig.voice.trigger (nullptr);
    const auto out = rig.play (22050);
    EXPECT_LE (rig.voice.getCharacter().getCutoff(), 0.45 * 22050.0);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float x) { return std::isfinite (x); }));
}

TEST (VoiceVelocity, FollowsASquareLawFromFullLevelAt127)
{
    struct Case
    {
        int velocity;
        float gain;
    };

    const Case cases[] { { 127, 1.0f }, { 64, 0.25395f }, { 32, 0.06349f }, { 1, 6.2e-5f }, { 0, 0.0f }, { 200, 1.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (FMVoice::velocityGain (c.velocity), c.gain, 1.0e-5f) << c.velocity;

    for (int v = 1; v < 127; ++v)
        EXPECT_LT (FMVoice::velocityGain (v), FMVoice::velocityGain (v + 1)) << v;

    // A note at 127 is the hit a step or the knobs give, bit for bit; a softer one is that hit, quieter.
    VoiceRig full (48000.0), soft (48000.0), knobs (48000.0);
    full.voice.triggerNote (127);
    soft.voice.triggerNote (64);
    knobs.voice.trigger (nullptr);
    const auto a = full.play (48000), b = soft.play (48000), c = knobs.play (48000);
    ASSERT_EQ (a.size(), c.size());
    EXPECT_EQ (std::memcmp (a.data(), c.data(), a.size() * sizeof (float)), 0);
    EXPECT_NEAR (rms (b) / rms (a), FMVoice::velocityGain (64), 1.0e-4);
}
