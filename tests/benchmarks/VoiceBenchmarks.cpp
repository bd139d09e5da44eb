// The voices on their own, against ReferenceVoice (the straightforward rendering)
// timed in turns with them; see SideBySide.h for the counters.

#include "SideBySide.h"
#include "support/ReferenceVoice.h"
#include "voice/FMVoice.h"
#include "voice/VoiceBatchRenderer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <memory>

using namespace ORB;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int samplesPerIteration = 48000;

    // A sixteenth note at 120 BPM: how often a busy pattern retriggers a voice.
    constexpr int samplesPerStep = 6000;

    using Values = std::array<float, (size_t) VoiceParams::count>;

    //                                     level  pan   start    end     ratio  speed  wave   fdbk   rel1    rel2    algo
    constexpr Values kick { 0.8f, 0.5f, 180.0f, 45.0f, 0.0f, 0.9f, 0.0f, 0.3f, 0.05f, 0.3f, 0.0f };
    constexpr Values hiHat { 0.5f, 0.6f, 3001.0f, 2800.0f, 0.58f, 0.0f, 0.86f, 1.0f, 0.02f, 0.04f, 0.0f };
    constexpr Values snare { 0.6f, 0.4f, 400.0f, 180.0f, 0.37f, 0.8f, 0.3f, 0.8f, 0.15f, 0.12f, 1.0f };
    constexpr Values tom { 0.7f, 0.3f, 220.0f, 110.0f, 0.12f, 0.6f, 0.15f, 0.1f, 0.2f, 0.4f, 0.0f };
    constexpr Values clap { 0.5f, 0.7f, 1200.0f, 900.0f, 0.7f, 0.5f, 0.6f, 0.9f, 0.05f, 0.08f, 1.0f };
    constexpr Values bass { 0.9f, 0.5f, 55.0f, 55.0f, 0.05f, 0.0f, 0.45f, 0.2f, 0.6f, 1.0f, 0.0f };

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

    /** Renders like a TrackSequencer does: every voice retriggers on every step and
        the voices render in runs between the steps, on the path given as the
        benchmark's argument; the reference renders sample by sample. */
    template <size_t N>
    void renderPattern (benchmark::State& state, const std::array<const Values*, N>& sounds)
    {
        std::array<std::unique_ptr<BenchVoice>, N> voices;
        std::array<ReferenceVoice, N> references;
        std::array<FMVoice*, N> pointers {};
        std::array<bool, N> rendered {};

        for (size_t v = 0; v < N; ++v)
        {
            voices[v] = std::make_unique<BenchVoice> (*sounds[v]);
            pointers[v] = &voices[v]->voice;
            rendered[v] = true;
            references[v].prepare (sampleRate);
        }

        VoiceBatchRenderer renderer;
        renderer.setPath ((VoiceBatchRenderer::Path) state.range (0));
        std::vector<VoiceFrame> left ((size_t) samplesPerStep), right ((size_t) samplesPerStep);

        measureSideBySide (
            state, samplesPerIteration, sampleRate,
            [&] {
                float sum = 0.0f;

                for (int step = 0; step < samplesPerIteration / samplesPerStep; ++step)
                {
                    for (auto* v : pointers)
                        v->trigger (nullptr);

                    renderer.render (pointers.data(), rendered.data(), (int) N, samplesPerStep, left.data(), right.data());
                    sum += left.back().value[0];
                }

                benchmark::DoNotOptimize (sum);
            },
            [&] {
                float sum = 0.0f;

                for (int i = 0; i < samplesPerIteration; ++i)
                {
                    for (size_t v = 0; v < N; ++v)
                    {
                        if (i % samplesPerStep == 0)
                            references[v].trigger (*sounds[v], nullptr);

                        if (! references[v].finished)
                        {
                            references[v].render();
                            sum += references[v].left + references[v].right;
                        }
                    }
                }

                benchmark::DoNotOptimize (sum);
            });
    }

    /** A voice that never finishes within the measurement: the worst case per sample. */
    void renderSustained (benchmark::State& state, const Values& sound)
    {
        BenchVoice v (sound);
        v.knobs[(size_t) VoiceParams::index (VoiceParam::release1)].store (1.0f);
        v.knobs[(size_t) VoiceParams::index (VoiceParam::release2)].store (1.0f);

        constexpr int runLength = 480; // divides samplesPerIteration
        std::array<float, runLength> run {}, runRight {};

        for (auto _ : state)
        {
            float sum = 0.0f;
            v.voice.trigger (nullptr);

            // In runs of a typical block, as the processor renders between events.
            for (int i = 0; i < samplesPerIteration; i += runLength)
            {
                v.voice.renderRun (runLength, run.data(), runRight.data(), 1);
                sum += run[0];
            }

            benchmark::DoNotOptimize (sum);
        }

        const auto samples = (double) state.iterations() * samplesPerIteration;
        state.SetItemsProcessed ((int64_t) samples);
        state.counters["ns_per_sample"] = benchmark::Counter (samples * 1.0e-9,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

static void VoiceKick (benchmark::State& state) { renderPattern<1> (state, { &kick }); }
static void VoiceHiHat (benchmark::State& state) { renderPattern<1> (state, { &hiHat }); }
static void VoiceKickSustained (benchmark::State& state) { renderSustained (state, kick); }
static void VoiceHiHatSustained (benchmark::State& state) { renderSustained (state, hiHat); }
// The default kit mostly sounds two or three voices at once; the hi-hat ends inside each run.
static void TwoVoices (benchmark::State& state) { renderPattern<2> (state, { &kick, &hiHat }); }
static void ThreeVoices (benchmark::State& state) { renderPattern<3> (state, { &kick, &hiHat, &snare }); }
static void SixVoices (benchmark::State& state) { renderPattern<6> (state, { &kick, &hiHat, &snare, &tom, &clap, &bass }); }

/** Every path the build and the processor have. */
static void forEachPath (benchmark::internal::Benchmark* b)
{
    b->ArgName ("path");
    for (auto path : VoiceBatchRenderer::allPaths)
        if (VoiceBatchRenderer::isAvailable (path))
            b->Arg ((int) path);
}

BENCHMARK (VoiceKick)->Unit (benchmark::kMillisecond)->UseManualTime()->Apply (forEachPath);
BENCHMARK (VoiceHiHat)->Unit (benchmark::kMillisecond)->UseManualTime()->Apply (forEachPath);
BENCHMARK (VoiceKickSustained)->Unit (benchmark::kMillisecond);
BENCHMARK (VoiceHiHatSustained)->Unit (benchmark::kMillisecond);
BENCHMARK (TwoVoices)->Unit (benchmark::kMillisecond)->UseManualTime()->Apply (forEachPath);
BENCHMARK (ThreeVoices)->Unit (benchmark::kMillisecond)->UseManualTime()->Apply (forEachPath);
BENCHMARK (SixVoices)->Unit (benchmark::kMillisecond)->UseManualTime()->Apply (forEachPath);
