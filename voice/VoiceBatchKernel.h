#pragma once

/*  The batch renderer's body: the voice's per-sample rule (FMVoiceRun::renderSample)
    for eight voices at once, one per slot.

    Included by exactly three sources, each of which first defines
    SABRO_SLOT_KERNEL_NAMESPACE: one compiled for the baseline instruction set,
    one for AVX2 and one for AVX-512. Everything here lives in that namespace, and
    nothing from the C++ library is called, so no function compiled for a wider
    instruction set can be picked by the linker for code that runs on a machine
    without it.

    Every slot goes through the same operations, in the same order and precision,
    as the scalar voice; where a voice would branch, both sides are computed and
    the slot's side is selected. An envelope the scalar voice would not advance
    keeps its state; an operator that has fallen silent for the rest of its hit
    runs on unheard. So the voices can be stored back and go on rendering
    either way, with the same output.
*/

#include "voice/VoiceBatchState.h"

#include <cstdint>

#if SABRO_VOICE_SLOTS

 #ifndef SABRO_SLOT_KERNEL_NAMESPACE
  #error "define SABRO_SLOT_KERNEL_NAMESPACE before including the slot kernel"
 #endif

 #if defined(__AVX2__)
  #include <immintrin.h>
 #elif defined(__SSE2__)
  #include <emmintrin.h>
 #endif

namespace ORB::SABRO_SLOT_KERNEL_NAMESPACE
{
    using namespace VoiceBatch;

    static inline Float8 select (Int8 mask, Float8 a, Float8 b) noexcept
    {
        return (Float8) (((Int8) a & mask) | ((Int8) b & ~mask));
    }

    static inline Int8 select (Int8 mask, Int8 a, Int8 b) noexcept
    {
        return (a & mask) | (b & ~mask);
    }

    static inline Double8 select (Long8 mask, Double8 a, Double8 b) noexcept
    {
        return (Double8) (((Long8) a & mask) | ((Long8) b & ~mask));
    }

    static inline bool any (Int8 mask) noexcept
    {
 #if defined(__AVX2__)
        return ! _mm256_testz_si256 ((__m256i) mask, (__m256i) mask);
 #elif defined(__SSE2__)
        const auto low = __builtin_shufflevector (mask, mask, 0, 1, 2, 3);
        const auto high = __builtin_shufflevector (mask, mask, 4, 5, 6, 7);
        return _mm_movemask_epi8 ((__m128i) (low | high)) != 0;
 #else
        std::int64_t words[4];
        __builtin_memcpy (words, &mask, sizeof (words));
        return (words[0] | words[1] | words[2] | words[3]) != 0;
 #endif
    }

    /** True if any slot of v is negative (sign bit set). */
    static inline bool anyNegative (Double8 v) noexcept
    {
 #if defined(__AVX2__)
        typedef double Double4 __attribute__ ((vector_size (32)));
        const auto low = __builtin_shufflevector (v, v, 0, 1, 2, 3);
        const auto high = __builtin_shufflevector (v, v, 4, 5, 6, 7);
        return _mm256_movemask_pd ((__m256d) ((Double4) low)) != 0 || _mm256_movemask_pd ((__m256d) ((Double4) high)) != 0;
 #elif defined(__SSE2__)
        const auto a = __builtin_shufflevector (v, v, 0, 1);
        const auto b = __builtin_shufflevector (v, v, 2, 3);
        const auto c = __builtin_shufflevector (v, v, 4, 5);
        const auto d = __builtin_shufflevector (v, v, 6, 7);
        return _mm_movemask_pd (_mm_or_pd (_mm_or_pd ((__m128d) a, (__m128d) b), _mm_or_pd ((__m128d) c, (__m128d) d))) != 0;
 #else
        std::int64_t words[8];
        __builtin_memcpy (words, &v, sizeof (words));
        return (words[0] | words[1] | words[2] | words[3] | words[4] | words[5] | words[6] | words[7]) < 0;
 #endif
    }

    // Comparisons on vectors wider than the hardware's are split into one scalar
    // comparison per slot by GCC; these masks come from plain integer arithmetic.

    /** All bits set where x is 0; x must not be negative. */
    static inline Int8 isZero (Int8 x) noexcept
    {
        return (x - 1) >> 31;
    }

    /** All bits set where v is +0 or -0. */
    static inline Int8 isZero (Float8 v) noexcept
    {
        return isZero ((Int8) v & (Int8 {} + INT32_MAX));
    }

    static inline Int8 splat (std::int32_t v) noexcept { return Int8 {} + v; }

    /** What an envelope adds to its position and multiplies its power by each
    sample: its own step in the slots that move, nothing in the others, so that
    no sample needs a selection. Worked out again whenever that changes. */
    struct EnvelopeSteps
    {
        Double8 increment, factor;

        void update (const Envelopes& e, Int8 moving) noexcept
        {
            for (int slot = 0; slot < numSlots; ++slot)
            {
                increment[slot] = moving[slot] != 0 ? e.increment[slot] : 0.0;
                factor[slot] = moving[slot] != 0 ? e.factor[slot] : 1.0;
            }
        }
    };

    /** An envelope's moving parts, kept out of memory while a run renders. */
    struct EnvelopeMotion
    {
        Double8 position, power;
        EnvelopeSteps steps;

        void load (const Envelopes& e, Int8 moving) noexcept
        {
            position = e.position;
            power = e.power;
            steps.update (e, moving);
        }

        void store (Envelopes& e) const noexcept
        {
            e.position = position;
            e.power = power;
        }
    };

    /** VoiceEnvelope::getNextSample for the slots in moving; the others keep their
    state (adding 0 and multiplying by 1 change no value the envelope can hold). */
    static inline Float8 nextEnvelopeSample (const State& state, Envelopes& e, EnvelopeMotion& m,
                                             EnvelopeKind kind, Int8 moving) noexcept
    {
        m.position += m.steps.increment;
        m.power *= m.steps.factor;

        auto output = __builtin_convertvector(e.offset + e.sign * m.power, Float8);

        // position > checkpoint in some slot: checkpoint - position is negative
        // there (exactly so, for every value an envelope holds); each slot is then
        // checked with the comparison itself.
        if (anyNegative (e.checkpoint - m.position))
        {
            for (int slot = 0; slot < numSlots; ++slot)
            {
                if (moving[slot] == 0 || ! (m.position[slot] > e.checkpoint[slot]))
                    continue;

                auto one = slotOf (e, slot);
                one.position = m.position[slot];
                one.power = m.power[slot];
                output[slot] = state.resynchronise (one, kind, state.voices[slot]);

                setSlot (e, slot, one);
                m.position[slot] = one.position;
                m.power[slot] = one.power;
                m.steps.increment[slot] = one.increment;
                m.steps.factor[slot] = one.factor;
            }
        }

        return output;
    }

    /** Moves a phase on: single precision, fraction dropped, wrapped to 16 bits.
    The slots only take increments small enough for a 32-bit conversion. */
    static inline Int8 nextPhase (Int8 phase, Float8 increment) noexcept
    {
        return __builtin_convertvector(__builtin_convertvector(phase, Float8) + increment, Int8) & splat (0xffff);
    }

    /** depth x index, for modulationOffset. Exact: depth has 15 significant bits
    and index (single precision) 24, so the product fits a double's 53. */
    static inline Double8 depthTimesIndex (double depth, Float8 index) noexcept
    {
        return depth * __builtin_convertvector(index, Double8);
    }

    /** trunc (source sample x depth x index), as FMOperator computes it, given
    depth x index. The same value to the bit: source sample x depth is exact (a
    16-bit sample times 65534 or 131068 over 2^15), so both orders round the same
    exact product once; one multiplication fewer stands in the feedback's chain. */
    static inline Int8 modulationOffset (Int8 sourceSample, Double8 depthIndex) noexcept
    {
        return __builtin_convertvector(__builtin_convertvector(sourceSample, Double8) * depthIndex, Int8);
    }

    /** The interpolated table read of FMOperator::read; returns output x 32768. */
    static inline Int8 readTables (const std::int16_t* tables, Int8 tableOffset, Int8 position) noexcept
    {
        position &= splat (0xffff);
        const auto entry = tableOffset + (position >> 6);
        const auto fraction = position & splat (63);

 #if defined(__AVX2__)
        // One 32-bit gather fetches each slot's entry and its right neighbour.
        typedef std::uint32_t UInt8 __attribute__ ((vector_size (32)));
        const auto pairs = (Int8) _mm256_i32gather_epi32 (reinterpret_cast<const int*> (tables), (__m256i) entry, 2);
        const auto left = ((Int8) ((UInt8) pairs << 16)) >> 16;

        // fraction x (right - left) in one multiply-add of the 16-bit halves:
        // left x -fraction + right x fraction (exact in 32 bits), half the latency
        // of a 32-bit multiplication.
        const auto weights = (fraction << 16) | (-fraction & splat (0xffff));
        return left + ((Int8) _mm256_madd_epi16 ((__m256i) pairs, (__m256i) weights) >> 6);
 #else
        Int8 left {}, right {};
        for (int slot = 0; slot < numSlots; ++slot)
        {
            left[slot] = tables[entry[slot]];
            right[slot] = tables[entry[slot] + 1];
        }

        return left + ((fraction * (right - left)) >> 6);
 #endif
    }

    static void render (State& slots, const std::int16_t* tables, int numSamples, Float8* left, Float8* right) noexcept
    {
        // Worked on as a local copy that nothing written to the outputs can alias;
        // what changes from sample to sample is held in plain locals, so that the
        // compiler keeps it in registers rather than in the (large) copy.
        auto state = slots;

        constexpr float toOutput = 1.0f / 32768.0f;
        constexpr double feedbackDepth = 2.0 * 32767.0 / 32768.0;
        constexpr double modulationDepth = 4.0 * 32767.0 / 32768.0;

        auto live = state.rendered & ~state.finished;
        auto gliding = state.glides & live;

        EnvelopeMotion amplitude, modulation, pitch;
        amplitude.load (state.amplitude, live);
        modulation.load (state.modulation, live);
        pitch.load (state.pitch, gliding);

        auto modulatorPhase = state.modulatorPhase, modulatorSample = state.modulatorSample;
        auto carrierPhase = state.carrierPhase, carrierSample = state.carrierSample;
        auto frequency = state.frequency, increment = state.increment, carrierIndex = state.carrierIndex;
        auto outputLeft = state.outputLeft, outputRight = state.outputRight;
        const auto serial = ~state.parallel;
        const auto feedbackDepthIndex = depthTimesIndex (feedbackDepth, state.feedbackIndex);

        for (int i = 0; i < numSamples; ++i)
        {
            if (any (live))
            {
                // The glide: a slot whose pitch envelope went idle plays the end
                // frequency from now on, the others follow the envelope.
                if (any (gliding))
                {
                    const auto ending = gliding & isZero (state.pitch.stage);

                    if (any (ending))
                    {
                        frequency = select (ending, state.frequencyEnd, frequency);
                        increment = select (ending, state.frequencyEnd * 65535.0f / state.sampleRate, increment);
                        state.glides &= ~ending;
                        gliding &= ~ending;
                        pitch.steps.update (state.pitch, gliding);
                    }

                    const auto p = nextEnvelopeSample (state, state.pitch, pitch, pitchEnvelope, gliding);
                    const auto hz = p * (state.frequencyStart - state.frequencyEnd) + state.frequencyEnd;
                    frequency = select (gliding, hz, frequency);
                    increment = select (gliding, hz * 65535.0f / state.sampleRate, increment);
                }

                const auto a = nextEnvelopeSample (state, state.amplitude, amplitude, amplitudeEnvelope, live);
                const auto b = nextEnvelopeSample (state, state.modulation, modulation, modulationEnvelope, live);
                const auto aIsZero = isZero (a), bIsZero = isZero (b);
                const auto silentCarrier = aIsZero & isZero (state.amplitude.stage);
                const auto silentModulator = bIsZero & isZero (state.modulation.stage);

                // The operators run in every slot. One whose envelope has gone idle
                // (for the rest of the hit) contributes nothing and is not advanced
                // by the scalar voice; its slot runs on, but its output is never
                // used again before a trigger resets it.

                // The modulator, with self-feedback (an index of 0 adds nothing).
                modulatorPhase = nextPhase (modulatorPhase, increment);
                modulatorSample = readTables (tables, state.tableOffset,
                                              state.modulatorRatio2 * modulatorPhase
                                                  + modulationOffset (modulatorSample, feedbackDepthIndex));
                const auto modulatorOutput = __builtin_convertvector(modulatorSample, Float8) * toOutput;

                // The carrier: modulated in the serial algorithm while the modulation
                // envelope sounds, whose value is then its index.
                const auto modulated = serial & ~silentModulator;
                carrierIndex = select (modulated & live, b, carrierIndex);

                carrierPhase = nextPhase (carrierPhase, increment);
                carrierSample = readTables (tables, state.tableOffset,
                                            state.carrierRatio2 * carrierPhase
                                                + (modulationOffset (modulatorSample, depthTimesIndex (modulationDepth, b)) & modulated));
                const auto carrierOutput = __builtin_convertvector(carrierSample, Float8) * toOutput;

                const Float8 zero {};
                const auto parallelSum = b * select (silentModulator, zero, modulatorOutput) + a * select (silentCarrier, zero, carrierOutput);
                const auto s = select (serial, a * carrierOutput, parallelSum);

                outputLeft = select (live, state.leftGain * s * state.outputGain, outputLeft);
                outputRight = select (live, state.rightGain * s * state.outputGain, outputRight);

                const auto ends = live & aIsZero & (serial | bIsZero);

                if (any (ends))
                {
                    state.finished |= ends;
                    live &= ~ends;
                    gliding &= live;
                    amplitude.steps.update (state.amplitude, live);
                    modulation.steps.update (state.modulation, live);
                    pitch.steps.update (state.pitch, gliding);
                }
            }

            left[i] = outputLeft;
            right[i] = outputRight;
        }

        amplitude.store (state.amplitude);
        modulation.store (state.modulation);
        pitch.store (state.pitch);
        state.modulatorPhase = modulatorPhase;
        state.modulatorSample = modulatorSample;
        state.carrierPhase = carrierPhase;
        state.carrierSample = carrierSample;
        state.frequency = frequency;
        state.increment = increment;
        state.carrierIndex = carrierIndex;
        state.outputLeft = outputLeft;
        state.outputRight = outputRight;
        slots = state;
    }
}

#endif
