#include "voice/FMVoice.h"

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <memory>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int samplesPerIteration = 48000;

    // A sixteenth note at 120 BPM: how often a busy pattern retriggers a voice.
    constexpr int samplesPerStep = 6000;

    using Values = std::array<float, (size_t) VoiceParams::count>;

    //                                     level  pan   start    end     ratio  speed  wave   fdbk   rel1    rel2    algo
    constexpr Values kick             { 0.8f, 0.5f, 180.0f,  45.0f,  0.0f,  0.9f,  0.0f,  0.3f,  0.05f,  0.3f,   0.0f };
    constexpr Values hiHat            { 0.5f, 0.6f, 3001.0f, 2800.0f, 0.58f, 0.0f, 0.86f, 1.0f,  0.02f,  0.04f,  0.0f };
    constexpr Values snare            { 0.6f, 0.4f, 400.0f,  180.0f, 0.37f, 0.8f,  0.3f,  0.8f,  0.15f,  0.12f,  1.0f };
    constexpr Values tom              { 0.7f, 0.3f, 220.0f,  110.0f, 0.12f, 0.6f,  0.15f, 0.1f,  0.2f,   0.4f,   0.0f };
    constexpr Values clap             { 0.5f, 0.7f, 1200.0f, 900.0f, 0.7f,  0.5f,  0.6f,  0.9f,  0.05f,  0.08f,  1.0f };
    constexpr Values bass             { 0.9f, 0.5f, 55.0f,   55.0f,  0.05f, 0.0f,  0.45f, 0.2f,  0.6f,   1.0f,   0.0f };

    /** A voice with its own knob values, wired as the processor wires it. */
    struct BenchVoice
    {
        explicit BenchVoice (const Values& values)
        {
            FMVoice::ParameterSources sources {};

            for (size_t i = 0; i < knobs.size(); ++i)
            {
                knobs[i].store (values[i]);
                sources[i] = &knobs[i];
            }

            voice.setParameterSources (sources);
            voice.prepare (sampleRate);
        }

        std::array<std::atomic<float>, (size_t) VoiceParams::count> knobs {};
        FMVoice voice;
    };

    /** Renders like a step clock does: retrigger on every step, skip finished voices. */
    template <size_t N>
    void renderPattern (benchmark::State& state, const std::array<const Values*, N>& sounds)
    {
        std::array<std::unique_ptr<BenchVoice>, N> voices;

        for (size_t v = 0; v < N; ++v)
            voices[v] = std::make_unique<BenchVoice> (*sounds[v]);

        for (auto _ : state)
        {
            float sum = 0.0f;

            for (int i = 0; i < samplesPerIteration; ++i)
            {
                for (auto& v : voices)
                {
                    if (i % samplesPerStep == 0)
                        v->voice.trigger (nullptr);

                    if (! v->voice.isFinished())
                    {
                        v->voice.renderSample (1.0f);
                        sum += v->voice.getOutputLeft() + v->voice.getOutputRight();
                    }
                }
            }

            benchmark::DoNotOptimize (sum);
        }

        const auto samples = (double) state.iterations() * samplesPerIteration;
        state.SetItemsProcessed ((int64_t) samples);
        state.counters["ns_per_sample"] = benchmark::Counter (samples * 1.0e-9,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["x_realtime"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
    }

    /** A voice that never finishes within the measurement: the worst case per sample. */
    void renderSustained (benchmark::State& state, const Values& sound)
    {
        BenchVoice v (sound);
        v.knobs[(size_t) VoiceParams::index (VoiceParam::release1)].store (1.0f);
        v.knobs[(size_t) VoiceParams::index (VoiceParam::release2)].store (1.0f);

        for (auto _ : state)
        {
            float sum = 0.0f;
            v.voice.trigger (nullptr);

            for (int i = 0; i < samplesPerIteration; ++i)
            {
                v.voice.renderSample (1.0f);
                sum += v.voice.getOutputLeft();
            }

            benchmark::DoNotOptimize (sum);
        }

        const auto samples = (double) state.iterations() * samplesPerIteration;
        state.SetItemsProcessed ((int64_t) samples);
        state.counters["ns_per_sample"] = benchmark::Counter (samples * 1.0e-9,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

static void VoiceKick (benchmark::State& state)             { renderPattern<1> (state, { &kick }); }
static void VoiceHiHat (benchmark::State& state)            { renderPattern<1> (state, { &hiHat }); }
static void VoiceKickSustained (benchmark::State& state)    { renderSustained (state, kick); }
static void VoiceHiHatSustained (benchmark::State& state)   { renderSustained (state, hiHat); }
static void SixVoices (benchmark::State& state)             { renderPattern<6> (state, { &kick, &hiHat, &snare, &tom, &clap, &bass }); }

BENCHMARK (VoiceKick)->Unit (benchmark::kMillisecond);
BENCHMARK (VoiceHiHat)->Unit (benchmark::kMillisecond);
BENCHMARK (VoiceKickSustained)->Unit (benchmark::kMillisecond);
BENCHMARK (VoiceHiHatSustained)->Unit (benchmark::kMillisecond);
BENCHMARK (SixVoices)->Unit (benchmark::kMillisecond);
