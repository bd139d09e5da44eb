// The whole plug-in as a host calls it: the built VST3 loaded through the host
// library, its processBlock called with a playing transport, timed in turns with
// the straightforward rendering of the same pattern (ReferenceKit) in this program.
// The module renders as it ships, on the fastest path the processor has. A block
// that plays nothing is timed alone: beside the same benchmark calling processBlock
// directly, it shows what the host library and the plug-in wrapper cost per call.
//
// Where the build makes them, modules built for the benchmarks alone render on a
// path fixed when they are built (see FixedPathPluginFactory.cpp): BM_HostedPath*
// times each of them in turns with the shipped module, block by block in the same
// run, so "x reference" is how many times faster that path is through a loaded
// module than the path the module ships with.

#include "BenchmarkScene.h"

#include "HostedPlugin.h"
#include "support/TestPlayHead.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

using namespace ORB;

namespace
{
    constexpr double sampleRate = 48000.0;

    /** The shipped module (or the one SABRO_TEST_VST3 names). */
    juce::File shippedModule()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("SABRO_TEST_VST3", SABRO_VST3_PATH));
    }

    /** A loaded module playing a scene at 48 kHz, its pattern loaded, ready for its
        next block; null where the module does not load (error says why). */
    class HostedScene
    {
    public:
        static std::unique_ptr<HostedScene> load (const juce::File& module, BenchmarkScene scene, int blockSize, juce::String& error)
        {
            auto plugin = HostedPlugin::load (module, sampleRate, blockSize, error);
            return plugin != nullptr ? std::unique_ptr<HostedScene> (new HostedScene (std::move (plugin), scene, blockSize)) : nullptr;
        }

        ~HostedScene()
        {
            plugin->releaseResources();
            plugin->setPlayHead (nullptr);
        }

        void playBlock()
        {
            // A stopped host holds its song position.
            plugin->processBlock (buffer, midi);
            if (head.playing)
                head.advance (blockSize, sampleRate);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        juce::AudioPluginInstance& getPlugin() noexcept { return *plugin; }

    private:
        HostedScene (std::unique_ptr<juce::AudioPluginInstance> loaded, BenchmarkScene scene, int size)
            : plugin (std::move (loaded)),
              blockSize (size)
        {
            auto layout = plugin->getBusesLayout();
            for (auto& bus : layout.outputBuses)
                bus = juce::AudioChannelSet::stereo();
            plugin->setBusesLayout (layout);

            head.playing = scene != BenchmarkScene::stopped; // 120 BPM, and playing unless the scene is stopped
            plugin->setPlayHead (&head);
            plugin->prepareToPlay (sampleRate, blockSize);

            buffer.setSize (plugin->getTotalNumOutputChannels(), blockSize);
            plugin->processBlock (buffer, midi); // loads the selected pattern

            if (scene == BenchmarkScene::allVoicesBusy)
                for (auto* parameter : plugin->getParameters())
                    for (int t = 1; t <= 6; ++t)
                        if (parameter->getName (64) == "Track " + juce::String (t))
                            parameter->setValueNotifyingHost (1.0f);

            plugin->processBlock (buffer, midi);
        }

        std::unique_ptr<juce::AudioPluginInstance> plugin;
        const int blockSize;
        TestPlayHead head;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
    };

    /** Argument: block size. */
    void hostedBlock (benchmark::State& state, BenchmarkScene scene)
    {
        const auto blockSize = (int) state.range (0);
        const juce::ScopedJuceInitialiser_GUI juce;

        juce::String error;
        auto hosted = HostedScene::load (shippedModule(), scene, blockSize, error);

        if (hosted == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }

        ReferenceKit reference (HostedPlugin::componentState (hosted->getPlugin()), sampleRate);
        measureScene (state, scene, blockSize, sampleRate, reference, [&] { hosted->playBlock(); });
    }

    /** Argument: block size. The module fixed to a path against the shipped one
        (registered only where the fixed-path modules are built). */
    [[maybe_unused]] void hostedPathBlock (benchmark::State& state, BenchmarkScene scene, const juce::File& fixedPathModule)
    {
        const auto blockSize = (int) state.range (0);
        const juce::ScopedJuceInitialiser_GUI juce;

        juce::String error;
        auto fixed = HostedScene::load (fixedPathModule, scene, blockSize, error);
        auto shipped = fixed != nullptr ? HostedScene::load (shippedModule(), scene, blockSize, error) : nullptr;

        if (shipped == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }

        measureSideBySide (
            state, blockSize, sampleRate, [&] { fixed->playBlock(); }, [&] { shipped->playBlock(); });
    }

    void BM_HostedDefaultKit (benchmark::State& state) { hostedBlock (state, BenchmarkScene::defaultKit); }
    void BM_HostedAllVoicesBusy (benchmark::State& state) { hostedBlock (state, BenchmarkScene::allVoicesBusy); }
    void BM_HostedStopped (benchmark::State& state) { hostedBlock (state, BenchmarkScene::stopped); }

    void blocks (benchmark::internal::Benchmark* b)
    {
        b->ArgNames ({ "block" })->UseManualTime();
        for (const auto block : { 512, 32, 2048 })
            b->Args ({ block });
    }
}

BENCHMARK (BM_HostedDefaultKit)->Apply (blocks);
BENCHMARK (BM_HostedAllVoicesBusy)->Apply (blocks);
BENCHMARK (BM_HostedStopped)->ArgNames ({ "block" })->UseManualTime()->Args ({ 32 })->Args ({ 512 });

#ifdef SABRO_FIXED_PATH_VST3_DIR
namespace
{
    /** The playing scenes through each fixed-path module: the default kit in blocks
        of 512, all voices busy (where the paths part most) in blocks of 512 and 32;
        a stopped block renders no voice, on any path. Registered at start-up, one
        benchmark per module and scene, named after the path. */
    [[maybe_unused]] const bool fixedPathBenchmarks = [] {
        for (const auto& path : juce::StringArray::fromTokens (SABRO_FIXED_PATH_VST3_NAMES, ",", ""))
        {
            const auto module = juce::File (SABRO_FIXED_PATH_VST3_DIR).getChildFile (path).getChildFile ("Sabro Kirune.vst3");

            const auto add = [&] (const char* label, BenchmarkScene scene) {
                const auto name = "BM_HostedPath" + juce::String (label) + "/" + path;
                return benchmark::RegisterBenchmark (name.toRawUTF8(), [module, scene] (benchmark::State& state) {
                           hostedPathBlock (state, scene, module);
                       })
                    ->ArgNames ({ "block" })
                    ->UseManualTime()
                    ->Args ({ 512 });
            };

            add ("DefaultKit", BenchmarkScene::defaultKit);
            add ("AllVoicesBusy", BenchmarkScene::allVoicesBusy)->Args ({ 32 });
        }

        return true;
    }();
}
#endif
