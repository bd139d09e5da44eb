/*
 * Renders a run of samples for several drum voices, each filling its own column of the left and
 * right frames. render decides which voices to compute side by side, copies their state into a
 * VoiceLanes::State, runs the renderer of the chosen path and copies the state back; the others go
 * through FMVoice::renderRun or repeat their last outputs. Between calls the state lives in the
 * voices, so a voice may change from one way to the other at any run.
 */
#include "voice/LaneRenderer.h"
#include "voice/VoiceLaneState.h"
#include "voice/WaveTables.h"

#include <algorithm>
#include <cmath>

namespace
{
   #if SABRO_VOICE_LANES && (defined (__x86_64__) || defined (__i386__))
    bool cpuHasAvx2() noexcept      { return __builtin_cpu_supports ("avx2"); }

    bool cpuHasAvx512() noexcept
    {
        // The wider renderer needs the four features together; AVX-512F alone does not bring the
        // VL and DQ extensions with it.
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("avx512f")
            && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx512dq");
    }
   #else
    bool cpuHasAvx2() noexcept      { return false; }
    bool cpuHasAvx512() noexcept    { return false; }
   #endif
}

LaneRenderer::LaneRenderer() noexcept
{
    setPath (fastestAvailable());
}

bool LaneRenderer::isAvailable (Path p) noexcept
{
    switch (p)
    {
        case Path::scalar:      return true;
       #if SABRO_VOICE_LANES
        case Path::lanes:       return true;
        // The renderer must be built in and the processor able to execute it; without the second,
        // calling it would end in an illegal instruction.
        case Path::lanesAvx2:   return VoiceLanes::avx2Renderer() != nullptr && cpuHasAvx2();
        case Path::lanesAvx512: return VoiceLanes::avx512Renderer() != nullptr && cpuHasAvx512();
       #else
        case Path::lanes:
        case Path::lanesAvx2:
        case Path::lanesAvx512: return false;
       #endif
    }

    return false;
}

LaneRenderer::Path LaneRenderer::fastestAvailable() noexcept
{
    // With the baseline instruction set the lanes fetch their table entries one
    // by one and carry their doubles in halves; measured, that is no faster
    // than the voices one after the other.
    for (auto p : { Path::lanesAvx512, Path::lanesAvx2 })
        if (isAvailable (p))
            return p;

    // Path::lanes is not among the candidates above, so it runs only when setPath asks for it.
    return Path::scalar;
}

void LaneRenderer::setPath (Path newPath) noexcept
{
    // path only takes a value isAvailable has accepted, which lets render call that path's
    // renderer without testing it for null.
    path = isAvailable (newPath) ? newPath : fastestAvailable();
}

void LaneRenderer::renderScalar (FMVoice& voice, int lane, int numSamples, VoiceFrame* left, VoiceFrame* right) noexcept
{
    // The stride is the number of floats in a frame, so the voice writes just its own column: with
    // eight floats to a frame, lane 3 fills floats 3, 11, 19 and so on.
    voice.renderRun (numSamples, &left[0].value[lane], &right[0].value[lane], (int) (sizeof (VoiceFrame) / sizeof (float)));
}

bool LaneRenderer::fitsLanes (const FMVoice& voice) noexcept
{
    // A glide moves the frequency at most a little past its start and end; four
    // times the largest of them keeps every phase sum far inside 32 bits.
    const auto highest = std::max ({ std::abs (voice.frequencyStart), std::abs (voice.frequencyEnd),
                                     std::abs (voice.carrier.frequency) });
    const auto sampleRate = voice.carrier.sampleRate;
    // The limit is 2^30, half the range of a signed 32-bit integer. At 48000 Hz a highest
    // frequency of 10000 gives 4 x 10000 x 65535 / 48000 = 54612.5 and passes; 200 million would
    // be refused. A rate of 0 fails before the division.
    return sampleRate > 0.0f && 4.0 * highest * 65535.0 / sampleRate < 1073741824.0;
}

#if ! SABRO_VOICE_LANES

void LaneRenderer::render (FMVoice* const* voices, const bool* rendered, int numVoices, int numSamples,
                           VoiceFrame* left, VoiceFrame* right) noexcept
{
    for (int k = 0; k < numVoices; ++k)
    {
        auto& voice = *voices[k];

        if (rendered[k])
        {
            renderScalar (voice, k, numSamples, left, right);
        }
        else
        {
            // A voice that is not rendered still has to fill its column, because the frames are
            // not cleared here.
            for (int i = 0; i < numSamples; ++i)
            {
                left[i].value[k] = voice.getOutputLeft();
                right[i].value[k] = voice.getOutputRight();
            }
        }
    }
}

#else

/** The lanes' state, loaded from and stored back to the voices around a run. */
struct LaneRenderer::LaneLoader
{
    static VoiceLanes::EnvelopeLane laneOf (const VoiceEnvelope& e) noexcept
    {
        // The values are given by position, so their order must follow the members of
        // EnvelopeLane.
        return { e.position, e.increment, e.power, e.factor, e.offset, e.sign, e.checkpoint, (std::int32_t) e.stage };
    }

    static void loadEnvelope (VoiceLanes::Envelopes& lanes, int k, const VoiceEnvelope& e) noexcept
    {
        VoiceLanes::setLane (lanes, k, laneOf (e));
    }

    static void storeEnvelope (const VoiceLanes::Envelopes& lanes, int k, VoiceEnvelope& e) noexcept
    {
        // Everything else only changes where a stage changes, which the voice's
        // own envelope does during the run (see resynchronise).
        e.position = lanes.position[k];
        e.power = lanes.power[k];
    }

    static void load (VoiceLanes::State& s, int k, const FMVoice& v) noexcept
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
        // One offset serves the whole voice, taken from the carrier's wave. The tables are
        // addressed as one block from WaveTables::all[0], so wave 2 begins 2 x tableLength entries
        // in.
        s.tableOffset[k] = v.carrier.wave * WaveTables::tableLength;
        s.carrierIndex[k] = (float) v.carrier.modulationIndex;
        // An index of 0 stands for no feedback, so no flag goes along. store leaves the
        // modulator's index alone, so this 0 does not reach the voice.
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

        // Flags become -1, all bits set, so that they can serve as bit masks; a 1 would select a
        // single bit.
        s.glides[k] = v.glides ? -1 : 0;
        s.parallel[k] = v.parallel ? -1 : 0;
        s.finished[k] = v.finished ? -1 : 0;
    }

    static void store (const VoiceLanes::State& s, int k, FMVoice& v) noexcept
    {
        storeEnvelope (s.amplitude, k, v.amplitudeEnvelope);
        storeEnvelope (s.modulation, k, v.modulationEnvelope);
        storeEnvelope (s.pitch, k, v.pitchEnvelope);

        v.carrier.phase = (juce::uint16) s.carrierPhase[k];
        v.modulator.phase = (juce::uint16) s.modulatorPhase[k];
        v.carrier.sample = s.carrierSample[k];
        v.modulator.sample = s.modulatorSample[k];
        v.carrier.modulationIndex = (double) s.carrierIndex[k];
        v.carrier.output = (float) s.carrierSample[k] * (1.0f / 32768.0f);
        v.modulator.output = (float) s.modulatorSample[k] * (1.0f / 32768.0f);

        v.carrier.frequency = v.modulator.frequency = s.frequency[k];
        v.carrier.phaseIncrement = v.modulator.phaseIncrement = s.increment[k];
        v.outputLeft = s.outputLeft[k];
        v.outputRight = s.outputRight[k];
        v.glides = s.glides[k] != 0;
        v.finished = s.finished[k] != 0;
    }

    /** The envelope's own checkpoint step, on the voice's envelope. */
    static float resynchronise (VoiceLanes::EnvelopeLane& lane, VoiceLanes::EnvelopeKind kind, void* voiceInLane) noexcept
    {
        auto& voice = *static_cast<FMVoice*> (voiceInLane);
        auto& e = kind == VoiceLanes::amplitudeEnvelope ? voice.amplitudeEnvelope
                : kind == VoiceLanes::modulationEnvelope ? voice.modulationEnvelope : voice.pitchEnvelope;

        // The voice's envelope has not moved since the load or its last checkpoint, so the lane's
        // position and power go in first. Afterwards the whole lane is read back, since the step
        // may have changed its stage, increment, factor and checkpoint.
        e.position = lane.position;
        e.power = lane.power;
        const auto output = e.resynchronise();
        lane = laneOf (e);
        return output;
    }
};

void LaneRenderer::render (FMVoice* const* voices, const bool* rendered, int numVoices, int numSamples,
                           VoiceFrame* left, VoiceFrame* right) noexcept
{
    jassert (numVoices <= maxVoices);

    bool inLane[maxVoices] {};
    bool anyInLane = false;

    // Loading and storing cost the same however few samples follow, so short runs stay out of the
    // lanes.
    if (path != Path::scalar && numSamples >= shortestLaneRun)
    {
        int sounding = 0;

        for (int k = 0; k < numVoices; ++k)
        {
            inLane[k] = rendered[k] && ! voices[k]->isFinished() && fitsLanes (*voices[k]);
            sounding += inLane[k] ? 1 : 0;
        }

        // A lane costs the same whether its voice sounds or not: a few voices
        // alone are quicker one by one.
        anyInLane = sounding >= fewestVoicesForLanes;

        // Without this, the last loop would skip the marked voices and nothing would write their
        // columns.
        if (! anyInLane)
            std::fill (std::begin (inLane), std::end (inLane), false);
    }

    if (anyInLane)
    {
        VoiceLanes::State state {};
        state.resynchronise = &LaneLoader::resynchronise;

        for (int k = 0; k < numVoices; ++k)
        {
            // Voices outside the lanes are loaded too: the renderer writes whole frames, and a
            // lane that is not rendered repeats the outputs loaded here.
            LaneLoader::load (state, k, *voices[k]);
            state.voices[k] = voices[k];
            // The mask comes from inLane, not from rendered. Otherwise a voice refused by
            // fitsLanes would run in the lanes too, and its checkpoint steps would change the
            // voice's own envelopes before renderScalar plays it.
            state.rendered[k] = inLane[k] ? -1 : 0;
        }

        const auto renderer = path == Path::lanesAvx512 ? VoiceLanes::avx512Renderer()
                            : path == Path::lanesAvx2   ? VoiceLanes::avx2Renderer()
                                                        : VoiceLanes::baselineRenderer();
        renderer (state, WaveTables::all[0].data(), numSamples,
                  reinterpret_cast<VoiceLanes::Float8*> (left), reinterpret_cast<VoiceLanes::Float8*> (right));

        for (int k = 0; k < numVoices; ++k)
            if (inLane[k])
                LaneLoader::store (state, k, *voices[k]);
    }

    // The voices outside the lanes: rendered one by one, or holding their outputs.
    for (int k = 0; k < numVoices; ++k)
    {
        if (inLane[k])
            continue;

        if (rendered[k])
        {
            // This has to come after the lanes, whose renderer has already put held outputs in
            // this column; the voice's real samples replace them.
            renderScalar (*voices[k], k, numSamples, left, right);
        }
        else if (! anyInLane)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                left[i].value[k] = voices[k]->getOutputLeft();
                right[i].value[k] = voices[k]->getOutputRight();
            }
        }
    }
}

#endif
