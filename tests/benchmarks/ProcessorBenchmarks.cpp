// The whole audio callback, against the straightforward rendering of the same
// pattern (ReferenceKit) timed in turns with it; see SideBySide.h for the counters.
// Arguments: sample rate, block size and the voices' rendering path.

#include "ReferenceKit.h"
#include "SideBySide.h"

#include "base/ParameterIds.h"
#include "plugin/PluginProcessor.h"
#include "support/TestPlayHead.h"

#include <benchmark/benchmark.h>

using namespace ORB;

namespace
{
    /** The default kit; with busy set, every track plays every step, so all six voices sound. */
    void processBlock (benchmark::State& state, bool busy)
    {
        const auto sampleRate = (double) state.range (0);
        const auto blockSize = (int) state.range (1);
        const auto quarterNotesPerSample = 2.0 / sampleRate; // 120 BPM, as the play head

        const juce::ScopedJuceInitialiser_GUI juce;
        ORBDrumAudioProcessor processor;
        processor.getEngine().setRenderingPath ((VoiceBatchRenderer::Path) state.range (2));

        TestPlayHead head; // plays on at 120 BPM
        processor.setPlayHead (&head);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
        juce::AudioBuffer<float> referenceBuffer (2, blockSize);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi); // loads the selected pattern

        if (busy)
            for (int t = 0; t < 6; ++t)
                processor.getPatternModel().liveParameter (t, ModelValue::TrackValue::mask).setValueNotifyingHost (1.0f);

        juce::MemoryBlock kit;
        processor.getStateInformation (kit);
        ReferenceKit reference (kit, sampleRate);

        measureSideBySide (
            state, blockSize, sampleRate,
            [&] {
                processor.processBlock (buffer, midi);
                head.advance (blockSize, sampleRate);
                benchmark::DoNotOptimize (buffer.getReadPointer (0));
            },
            [&] {
                reference.renderNext (referenceBuffer.getWritePointer (0), referenceBuffer.getWritePointer (1), blockSize,
                                      quarterNotesPerSample);
                benchmark::DoNotOptimize (referenceBuffer.getReadPointer (0));
            });

        processor.setPlayHead (nullptr);
    }

    void BM_ProcessBlockDefaultKit (benchmark::State& state) { processBlock (state, false); }
    void BM_ProcessBlockAllVoicesBusy (benchmark::State& state) { processBlock (state, true); }

    /** Every path the build and the processor have, fastest last. */
    void forEachPath (benchmark::internal::Benchmark* b, std::vector<std::pair<int, int>> ratesAndBlocks)
    {
        b->ArgNames ({ "rate", "block", "path" });

        for (const auto& [rate, block] : ratesAndBlocks)
            for (auto path : VoiceBatchRenderer::allPaths)
                if (VoiceBatchRenderer::isAvailable (path))
                    b->Args ({ rate, block, (int) path });
    }
}

BENCHMARK (BM_ProcessBlockDefaultKit)->UseManualTime()->Apply ([] (auto* b) {
    forEachPath (b, { { 48000, 512 }, { 44100, 512 }, { 96000, 512 }, { 192000, 512 }, { 48000, 32 }, { 48000, 2048 } });
});

BENCHMARK (BM_ProcessBlockAllVoicesBusy)->UseManualTime()->Apply ([] (auto* b) {
    forEachPath (b, { { 48000, 512 } });
});
