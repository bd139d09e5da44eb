#pragma once

#include <cstdint>

/** The state of up to eight drum voices laid out side by side, one voice per
    vector slot, as the batch renderer (VoiceBatchKernel.h) works on it.

    It holds exactly the fields an FMVoice, its two operators and its three
    envelopes change while rendering, so a run can be loaded from the voices,
    rendered and stored back without either side noticing. Kept free of JUCE so
    that the kernel can be compiled for a wider instruction set on its own.

    The slot types use the vector extensions of GCC and Clang; other compilers
    (MSVC) render the voices one at a time instead.
*/
#if (defined (__GNUC__) || defined (__clang__)) && (defined (__x86_64__) || defined (__i386__) || defined (__aarch64__))
 #define SABRO_VOICE_SLOTS 1
#else
 #define SABRO_VOICE_SLOTS 0
#endif

#if SABRO_VOICE_SLOTS

namespace ORB::VoiceBatch
{
    constexpr int numSlots = 8;

    typedef float        Float8  __attribute__ ((vector_size (32)));
    typedef std::int32_t Int8    __attribute__ ((vector_size (32)));
    typedef double       Double8 __attribute__ ((vector_size (64)));
    typedef std::int64_t Long8   __attribute__ ((vector_size (64)));

    /** One envelope of every slot; see VoiceEnvelope for the meaning of the fields. */
    struct Envelopes
    {
        Double8 position, increment, power, factor, offset, sign, checkpoint;
        Int8 stage;     // VoiceEnvelope::Stage as an integer
    };

    enum EnvelopeKind { amplitudeEnvelope, modulationEnvelope, pitchEnvelope };

    /** One slot's envelope on its own. */
    struct EnvelopeSlot
    {
        double position, increment, power, factor, offset, sign, checkpoint;
        std::int32_t stage;
    };

    // Slot k of an envelope, and back. Internal linkage, like everything the
    // kernel uses: this header is compiled for three instruction sets.
    static inline EnvelopeSlot slotOf (const Envelopes& e, int k) noexcept
    {
        return { e.position[k], e.increment[k], e.power[k], e.factor[k], e.offset[k], e.sign[k], e.checkpoint[k], e.stage[k] };
    }

    static inline void setSlot (Envelopes& e, int k, const EnvelopeSlot& slot) noexcept
    {
        e.position[k] = slot.position;
        e.increment[k] = slot.increment;
        e.power[k] = slot.power;
        e.factor[k] = slot.factor;
        e.offset[k] = slot.offset;
        e.sign[k] = slot.sign;
        e.checkpoint[k] = slot.checkpoint;
        e.stage[k] = slot.stage;
    }

    /** Evaluates one slot's envelope directly (VoiceEnvelope's checkpoint step)
        after its position passed the checkpoint; updates its fields and returns
        the envelope's value for the sample. voice is the slot's voice. */
    using Resynchronise = float (*) (EnvelopeSlot&, EnvelopeKind, void* voice);

    struct State
    {
        Envelopes amplitude, modulation, pitch;

        // The operators: 16-bit phases, last samples (output x 32768), 2 x ratio,
        // and where the slot's wave starts in the joined tables.
        Int8 carrierPhase, modulatorPhase, carrierSample, modulatorSample;
        Int8 carrierRatio2, modulatorRatio2, tableOffset;
        // The operators' modulation indices; both are only ever set from single
        // precision values (the modulation envelope, the feedback knob).
        Float8 carrierIndex, feedbackIndex;

        // Both operators always run at the same frequency.
        Float8 frequency, increment, sampleRate;
        Float8 frequencyStart, frequencyEnd, leftGain, rightGain, outputGain;
        Float8 outputLeft, outputRight;

        // Masks: all bits set for true.
        Int8 glides, parallel, finished, rendered;

        Resynchronise resynchronise = nullptr;
        void* voices[numSlots] {};
    };

    /** The renderer: advances every slot that is rendered and not finished by
        numSamples samples, writing each sample's outputs slot by slot to left
        and right (numSamples entries each). tables points to the eight joined
        wave tables. */
    using Renderer = void (*) (State&, const std::int16_t* tables, int numSamples, Float8* left, Float8* right);

    /** The renderer for the baseline instruction set, and those for AVX2 and
        AVX-512 (null where they were not built); all give the same output bit
        for bit. */
    Renderer baselineRenderer() noexcept;
    Renderer avx2Renderer() noexcept;
    Renderer avx512Renderer() noexcept;
}

#endif
