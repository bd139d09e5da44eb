/*
 * Renders runs of samples for up to eight voices, either through a vector kernel that advances all
 * of them together or one voice at a time. The path is settled beforehand from what the build
 * contains and the processor reports. A run then sorts its voices: those that suit the slots are
 * copied into one shared state, advanced by the kernel and copied back, and the rest render
 * themselves. During the kernel's run, envelope checkpoints call back into the voices, so a voice
 * must stay in place until its slot is stored.
 */
#include "voice/VoiceBatchRenderer.h"
#include "voice/VoiceBatchState.h"
#include "voice/WaveTables.h"

#include <algorithm>
#include <cmath>

namespace ORB
{
    namespace
    {
#if SABRO_VOICE_SLOTS && (defined(__x86_64__) || defined(__i386__))
        bool cpuHasAvx2() noexcept
        {
            return __builtin_cpu_supports ("avx2");
        }

        bool cpuHasAvx512() noexcept
        {
            // The kernel takes its AVX2 branches in this build too, so AVX2 is asked for beside
            // the three AVX-512 features that avx512Renderer tests.
            return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("avx512f")
                   && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx512dq");
        }
#else
        bool cpuHasAvx2() noexcept
        {
            // Still needed where the slots exist on other processors, since isAvailable calls it
            // there; false leaves the scalar path as the fastest.
            return false;
        }
        bool cpuHasAvx512() noexcept { return false; }
#endif
    }

    VoiceBatchRenderer::VoiceBatchRenderer() noexcept
    {
        setPath (fastestAvailable());
    }

    bool VoiceBatchRenderer::isAvailable (Path p) noexcept
    {
        switch (p)
        {
            case Path::scalar: return true;
#if SABRO_VOICE_SLOTS
            case Path::slots: return true;
            // Both halves are needed: the getter is null if the kernel was built without AVX2, and
            // a kernel that was built may still meet a processor that cannot run it.
            case Path::batchAvx2: return VoiceBatch::avx2Renderer() != nullptr && cpuHasAvx2();
            case Path::batchAvx512: return VoiceBatch::avx512Renderer() != nullptr && cpuHasAvx512();
#else
            case Path::slots:
            case Path::batchAvx2:
            case Path::batchAvx512: return false;
#endif
        }

        return false;
    }

    VoiceBatchRenderer::Path VoiceBatchRenderer::fastestAvailable() noexcept
    {
        // With the baseline instruction set the slots fetch their table entries one
        // by one and carry their doubles in halves; measured, that is no faster
        // than the voices one after the other.
        for (auto p : { Path::batchAvx512, Path::batchAvx2 })
            if (isAvailable (p))
                return p;

        return Path::scalar;
    }

    void VoiceBatchRenderer::setPath (Path newPath) noexcept
    {
        // The stored path is therefore always one that can run, which render relies on when it
        // calls the kernel's pointer without a null test.
        path = isAvailable (newPath) ? newPath : fastestAvailable();
    }

    void VoiceBatchRenderer::renderScalar (FMVoice& voice, int slot, int numSamples, VoiceFrame* left, VoiceFrame* right) noexcept
    {
        // The last argument is the distance between two outputs of one voice, in floats: 32 / 4 =
        // 8. Slot 3 thus fills floats 3, 11, 19 and so on, which are value[3] of successive
        // frames.
        voice.renderRun (numSamples, &left[0].value[slot], &right[0].value[slot], (int) (sizeof (VoiceFrame) / sizeof (float)));
    }

    bool VoiceBatchRenderer::fitsSlots (const FMVoice& voice) noexcept
    {
        // A glide moves the frequency at most a little past its start and end; four
        // times the largest of them keeps every phase sum far inside 32 bits.
        const auto highest = std::max ({ std::abs (voice.frequencyStart), std::abs (voice.frequencyEnd),
                                         std::abs (voice.carrier.frequency) });
        const auto sampleRate = voice.carrier.sampleRate;
        // The rate is tested first, so a rate of 0 never divides. The limit is 2^30, half the
        // range of a signed 32-bit integer, which leaves room for the 16-bit phase added to the
        // increment. For example, 1000 Hz at 44100 gives about 5944 and fits; 5000 Hz at a rate of
        // 1 gives 1310700000 and does not.
        return sampleRate > 0.0f && 4.0 * highest * 65535.0 / sampleRate < 1073741824.0;
    }

#if ! SABRO_VOICE_SLOTS

    void VoiceBatchRenderer::render (FMVoice* const* voices, const bool* rendered, int numVoices, int numSamples,
                                     VoiceFrame* left, VoiceFrame* right) noexcept
    {
        for (int k = 0; k < numVoices; ++k)
            if (rendered[k])
                renderScalar (*voices[k], k, numSamples, left, right);
    }

#else

    /** The slots' state, loaded from and stored back to the voices around a run. */
    struct VoiceBatchRenderer::BatchLoader
    {
        static VoiceBatch::EnvelopeSlot slotOf (const VoiceEnvelope& e) noexcept
        {
            // The order must match EnvelopeSlot's fields, as nearly all are doubles and a swap
            // would compile unnoticed.
            return { e.position, e.increment, e.power, e.factor, e.offset, e.sign, e.checkpoint, (std::int32_t) e.stage };
        }

        static void loadEnvelope (VoiceBatch::Envelopes& slots, int k, const VoiceEnvelope& e) noexcept
        {
            VoiceBatch::setSlot (slots, k, slotOf (e));
        }

        static void storeEnvelope (const VoiceBatch::Envelopes& slots, int k, VoiceEnvelope& e) noexcept
        {
            // Everything else only changes where a stage changes, which the voice's
            // own envelope does during the run (see resynchronise).
            e.position = slots.position[k];
            e.power = slots.power[k];
        }

        static void load (VoiceBatch::State& s, int k, const FMVoice& v) noexcept
        {
            loadEnvelope (s.amplitude, k, v.amplitudeEnvelope);
            loadEnvelope (s.modulation, k, v.modulationEnvelope);
            loadEnvelope (s.pitch, k, v.pitchEnvelope);

            s.carrierPhase[k] = v.carrier.phase;
            s.modulatorPhase[k] = v.modulator.phase;
            s.carrierSample[k] = v.carrier.sample;
            s.modulatorSample[k] = v.modulator.sample;
            s.carrierRatio2[k] = 2 * v.carrier.ratio;
            s.modulatorRatio2[k] = 2 * v.modulator.ratio;
            // Counted in table entries from the start of the first table, the pointer that render
            // hands to the kernel.
            s.tableOffset[k] = v.carrier.wave * WaveTables::tableLength;
            s.carrierIndex[k] = (float) v.carrier.modulationIndex;
            // An index of 0 makes the feedback offset 0, so voices with and without feedback go
            // through the same operations.
            s.feedbackIndex[k] = v.hasFeedback ? (float) v.modulator.modulationIndex : 0.0f;

            s.frequency[k] = v.carrier.frequency;
            s.increment[k] = v.carrier.phaseIncrement;
            s.sampleRate[k] = v.carrier.sampleRate;
            s.frequencyStart[k] = v.frequencyStart;
            s.frequencyEnd[k] = v.frequencyEnd;
            s.leftGain[k] = v.leftGain;
            s.rightGain[k] = v.rightGain;
            s.outputGain[k] = v.outputGain;
            s.outputLeft[k] = v.outputLeft;
            s.outputRight[k] = v.outputRight;

            // True must be -1, all 32 bits set, because the kernel selects with bitwise and; a 1
            // would let only the lowest bit through.
            s.glides[k] = v.glides ? -1 : 0;
            s.parallel[k] = v.parallel ? -1 : 0;
            s.finished[k] = v.finished ? -1 : 0;
        }

        static void store (const VoiceBatch::State& s, int k, FMVoice& v) noexcept
        {
            storeEnvelope (s.amplitude, k, v.amplitudeEnvelope);
            storeEnvelope (s.modulation, k, v.modulationEnvelope);
            storeEnvelope (s.pitch, k, v.pitchEnvelope);

            v.carrier.phase = (juce::uint16) s.carrierPhase[k];
            v.modulator.phase = (juce::uint16) s.modulatorPhase[k];
            v.carrier.sample = s.carrierSample[k];
            v.modulator.sample = s.modulatorSample[k];
            v.carrier.modulationIndex = (double) s.carrierIndex[k];
            // The slots keep only the integer sample, so the output is worked out from it again:
            // 16384 becomes 0.5.
            v.carrier.output = (float) s.carrierSample[k] * (1.0f / 32768.0f);
            v.modulator.output = (float) s.modulatorSample[k] * (1.0f / 32768.0f);

            // Only the carrier's frequency and increment were loaded, and the result goes to both
            // operators to keep them equal.
            v.carrier.frequency = v.modulator.frequency = s.frequency[k];
            v.carrier.phaseIncrement = v.modulator.phaseIncrement = s.increment[k];
            v.outputLeft = s.outputLeft[k];
            v.outputRight = s.outputRight[k];
            v.glides = s.glides[k] != 0;
            v.finished = s.finished[k] != 0;
        }

        /** The envelope's own checkpoint step, on the voice's envelope. */
        static float resynchronise (VoiceBatch::EnvelopeSlot& slot, VoiceBatch::EnvelopeKind kind, void* voiceInSlot) noexcept
        {
            auto& voice = *static_cast<FMVoice*> (voiceInSlot);
            auto& e = kind == VoiceBatch::amplitudeEnvelope ? voice.amplitudeEnvelope
                      : kind == VoiceBatch::modulationEnvelope ? voice.modulationEnvelope
                                                               : voice.pitchEnvelope;

            // The kernel has moved these two on since loading, so the voice's envelope must catch
            // up before it takes its step.
            e.position = slot.position;
            e.power = slot.power;
            const auto output = e.resynchronise();
            // The step may change any field, so the whole slot is refreshed; the kernel then takes
            // its new increment and factor from it.
            slot = slotOf (e);
            return output;
        }
    };

    void VoiceBatchRenderer::render (FMVoice* const* voices, const bool* rendered, int numVoices, int numSamples,
                                     VoiceFrame* left, VoiceFrame* right) noexcept
    {
        jassert (numVoices <= maxVoices);

        bool inSlot[maxVoices] {};
        bool anyInSlot = false;

        if (path != Path::scalar && numSamples >= shortestSlotRun)
        {
            int sounding = 0;

            for (int k = 0; k < numVoices; ++k)
            {
                // A hit through its drive or filter renders on the scalar path whatever
                // the path: that stage has one implementation, so every path gives the
                // same bits, and the slots stay as fast as they were for the others.
                inSlot[k] = rendered[k] && ! voices[k]->isFinished() && ! voices[k]->hasCharacterStage() && fitsSlots (*voices[k]);
                sounding += inSlot[k] ? 1 : 0;
            }

            // A slot costs the same whether its voice sounds or not: a few voices
            // alone are quicker one by one.
            anyInSlot = sounding >= fewestVoicesForSlots;

            // Without this the last loop would skip these voices, and nothing would render them.
            // With five suitable voices, all five go back to the scalar path.
            if (! anyInSlot)
                std::fill (std::begin (inSlot), std::end (inSlot), false);
        }

        if (anyInSlot)
        {
            // Zeroed, so slots beyond numVoices count as not rendered and their results are masked
            // out.
            VoiceBatch::State state {};
            state.resynchronise = &BatchLoader::resynchronise;

            for (int k = 0; k < numVoices; ++k)
            {
                // Voices outside the slots are loaded as well, so every pointer below numVoices
                // must be valid here; their frames receive their last outputs.
                BatchLoader::load (state, k, *voices[k]);
                state.voices[k] = voices[k];
                state.rendered[k] = inSlot[k] ? -1 : 0;
            }

            const auto renderer = path == Path::batchAvx512 ? VoiceBatch::avx512Renderer()
                                  : path == Path::batchAvx2 ? VoiceBatch::avx2Renderer()
                                                            : VoiceBatch::baselineRenderer();
            // A VoiceFrame has the size and alignment of a Float8, with value[k] as slot k. The
            // kernel writes whole frames, so the scalar voices must come after it or their samples
            // would be overwritten.
            renderer (state, WaveTables::all[0].data(), numSamples,
                      reinterpret_cast<VoiceBatch::Float8*> (left), reinterpret_cast<VoiceBatch::Float8*> (right));

            // The kernel runs the operators in every slot, even those not rendered, so storing the
            // others would move phases that should have stood still.
            for (int k = 0; k < numVoices; ++k)
                if (inSlot[k])
                    BatchLoader::store (state, k, *voices[k]);
        }

        // The voices outside the slots, one by one.
        for (int k = 0; k < numVoices; ++k)
            if (rendered[k] && ! inSlot[k])
                renderScalar (*voices[k], k, numSamples, left, right);
    }

#endif
}
