/*
 * Computes one FM drum voice a sample at a time, from eleven knob values to a left and right
 * output. The order is prepare, then trigger for each hit, then render for each sample: prepare
 * alone sets sample rates and attack times, and trigger resolves the knobs into `played`, which
 * render reads. Render steps the envelopes and two table-reading operators, and raises `finished`
 * once the envelopes that shape the output return exactly zero.
 */
#include "ReferenceVoice.h"

#include <algorithm>
#include <cmath>

namespace ORB
{
    namespace
    {
        // Positions in the knob and `played` arrays, so the order must match the caller's; trigger
        // loops over exactly these eleven.
        enum { level, pan, start, end, ratio, speed, wave, feedback, release1, release2, algorithm };

        constexpr double pi = 3.14159265358979323846;

        long long wrap (long long x)
        {
            // C++'s % keeps the sign of its left operand, so the second step brings negatives into
            // range: -1 becomes 65535.
            return ((x % 65536) + 65536) % 65536;
        }

        int sineEntry (int i)
        {
            // The half-step offset keeps the table symmetric with no zero entry: entry 0 is 100
            // and entry 1023 is -100.
            return (int) std::trunc (32767.0 * std::sin (2.0 * pi * (i + 0.5) / 1024.0));
        }

        std::vector<std::vector<int>> makeTables()
        {
            std::vector<std::vector<int>> t (8, std::vector<int> (1025, 0));

            for (int index = 0; index < 1024; ++index)
            {
                const auto i = (size_t) index;
                const int s = sineEntry (index);
                const int s2 = sineEntry ((2 * index) % 1024);

                t[0][i] = s;
                t[1][i] = index < 512 ? s : 0;
                t[2][i] = std::abs (s);
                t[3][i] = (index % 512) < 256 ? std::abs (s) : 0;
                t[4][i] = index < 512 ? s2 : 0;
                t[5][i] = index < 512 ? std::abs (s2) : 0;
                t[6][i] = index < 512 ? -32768 : 32767;

                if (index < 512)
                    t[7][i] = -(36 * (511 - index) + 1);
                else if (index == 512)
                    t[7][i] = 0;
                else
                    t[7][i] = 36 * (index - 513) + 1;
            }

            // Entry 1024 is read only as the right-hand neighbour of entry 1023 during
            // interpolation.
            const int guards[8] = { -100, 0, 100, 0, 0, 0, 32767, 0 };

            for (size_t w = 0; w < 8; ++w)
                t[w][1024] = guards[w];

            return t;
        }
    }

    const std::vector<int>& ReferenceVoice::table (int w)
    {
        static const auto tables = makeTables();
        return tables[(size_t) w];
    }

    float ReferenceVoice::Envelope::next()
    {
        switch (stage)
        {
            case idle:
                return 0.0f;

            case attack:
            {
                // An attack time of 0 divides to infinity, so the attack lasts one sample and
                // returns 1.03. At 0.005 s and 48 kHz it takes about 240 samples.
                position += 1.0 / ((double) attackTime * (double) sampleRate);
                const auto out = (float) (1.03 - std::exp2 (-5.0 * position));

                if (position > 1.0)
                {
                    stage = release;
                    position = 0.0;
                }

                return out;
            }

            case release:
            {
                // The release lasts twice its nominal time: 0.5 s at 48 kHz takes about 48000
                // samples. Subtracting 2^-5 brings the curve to zero at position 1.
                position += 1.0 / (2.0f * sampleRate * releaseTime);
                const auto out = (float) (std::exp2 (-5.0 * position) - std::exp2 (-5.0));

                if (position > 1.0)
                    stage = idle;

                return out;
            }
        }

        return 0.0f;
    }

    void ReferenceVoice::Operator::advance()
    {
        // The fraction of the step is dropped on every sample: 100 Hz at 48 kHz gives 136.5, so
        // the phase moves by 136.
        const float next = std::trunc ((float) phase + frequency * 65535.0f / sampleRate);
        phase = (std::uint16_t) wrap ((long long) next);

        // The factor 2 makes up for the halved frequencies that trigger stores.
        long long position = wrap (2LL * ratio * phase);

        // Self-feedback uses the operator's own previous output, so it must not recurse. Any other
        // source is advanced first, which means advancing the carrier also moves its modulator.
        if (source == this)
        {
            position = wrap (position + (long long) std::trunc (2.0 * 32767.0 * output * index));
        }
        else if (source != nullptr)
        {
            source->advance();
            position = wrap (position + (long long) std::trunc (4.0 * 32767.0 * source->output * index));
        }

        const auto& t = table (wave);
        const long long k = position / 64;
        const long long fraction = position % 64;
        const long long difference = fraction * (t[(size_t) k + 1] - t[(size_t) k]);
        // Floor rounds negative differences downwards, where integer division would round towards
        // zero: -1/64 gives -1, not 0.
        const long long v = t[(size_t) k] + (long long) std::floor ((double) difference / 64.0);

        output = (float) v / 32768.0f;
    }

    void ReferenceVoice::prepare (double sampleRate)
    {
        for (auto* op : { &carrier, &modulator })
        {
            op->phase = 0;
            op->output = 0.0f;
            op->wave = 0;
            op->ratio = 1;
            op->index = 0.5;
            op->sampleRate = (float) sampleRate;
        }

        modulator.source = &modulator;
        carrier.source = &modulator;

        for (auto* env : { &amplitude, &modulation, &pitch })
        {
            env->stage = Envelope::attack;
            env->position = 0.0;
            env->sampleRate = (float) sampleRate;
            env->releaseTime = 0.5f;
        }

        amplitude.attackTime = 0.005f;
        modulation.attackTime = 0.0f;
        pitch.attackTime = 0.0f;
    }

    void ReferenceVoice::trigger (const Values& knobs, const Values* amounts)
    {
        finished = false;

        for (int i = 0; i < 11; ++i)
        {
            const float base = knobs[(size_t) i];

            if (amounts == nullptr)
            {
                played[(size_t) i] = base;
            }
            else if (i == start || i == end)
            {
                const double m = std::clamp ((double) (*amounts)[(size_t) i], 0.0, 1.0);
                // Interpolates on a logarithmic scale up to 3000, so the base must be positive:
                // base 100 with amount 0.5 gives about 548, stored as 274. A base above 3000 stays
                // as it is.
                double value = std::exp (std::log ((double) base) + m * (std::log (3000.0) - std::log ((double) base)));
                value = std::min (value, 3000.0);
                value = std::max (value, (double) base);
                played[(size_t) i] = (float) (value * 0.5);
            }
            else
            {
                const double m = (*amounts)[(size_t) i];
                // The amount covers that share of the distance to 1: base 0.25 with amount 0.5
                // gives 0.625.
                played[(size_t) i] = (float) (base + m * (1.0 - base));
            }
        }

        // Knob-only hits halve the frequencies like step hits do.
        if (amounts == nullptr)
        {
            played[start] = knobs[start] * 0.5f;
            played[end] = knobs[end] * 0.5f;
        }

        for (auto* env : { &amplitude, &modulation, &pitch })
        {
            env->stage = Envelope::attack;
            env->position = 0.0;
        }

        amplitude.releaseTime = played[release2];
        modulation.releaseTime = played[release1];
        pitch.releaseTime = 1.0f - played[speed];

        carrier.phase = modulator.phase = 0;
        carrier.output = modulator.output = 0.0f;
        modulator.source = &modulator;
        carrier.source = played[algorithm] < 0.5f ? &modulator : nullptr;

        // -1 means no note. Otherwise the note replaces the start and the knobs' end/start ratio
        // is kept: 440 with ratio 0.5 stores 220 and 110. Only the end is limited to 20..3000
        // before halving.
        if (noteFrequency != -1.0)
        {
            const float r = played[end] / played[start];
            played[start] = (float) (noteFrequency * 0.5);
            played[end] = (float) (std::max (std::min ((double) r * noteFrequency, 3000.0), 20.0) * 0.5);
        }

        carrier.wave = modulator.wave = (int) std::trunc (7.0f * played[wave]);
        modulator.index = played[feedback];
        // The carrier ratio runs through 1 to 9 repeatedly while the modulator's climbs once: a
        // knob at 0.25 gives 5 and 3.
        carrier.ratio = ((int) std::trunc (90.0f * played[ratio])) % 9 + 1;
        modulator.ratio = 1 + (int) std::trunc (9.0f * played[ratio]);
    }

    void ReferenceVoice::render()
    {
        float f;

        // At speed 0 the pitch holds at the start value and its envelope never steps.
        if (1.0f - played[speed] == 1.0f)
            f = played[start];
        else
            f = pitch.next() * (played[start] - played[end]) + played[end];

        carrier.frequency = f;
        modulator.frequency = f;

        float s;

        if (played[algorithm] < 0.5f)
        {
            // The index must be set before the carrier advances, because advance applies it to the
            // modulator's output.
            carrier.index = modulation.next();
            carrier.advance();
            const float a = amplitude.next();
            s = a * carrier.output;

            if (a == 0.0f)
                finished = true;
        }
        else
        {
            // The carrier has no source here, so the modulator needs its own advance, and the hit
            // lasts until both envelopes are idle.
            carrier.advance();
            modulator.advance();
            const float a = amplitude.next();
            const float b = modulation.next();
            s = b * modulator.output + a * carrier.output;

            if (a == 0.0f && b == 0.0f)
                finished = true;
        }

        const float g = played[level] * 0.5f;
        // Panning is linear: full level at centre gives each side a gain of 0.25.
        left = (1.0f - played[pan]) * s * g;
        right = played[pan] * s * g;
    }
}
