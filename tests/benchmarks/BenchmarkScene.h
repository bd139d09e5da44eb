#pragma once

#include "ReferenceKit.h"
#include "SideBySide.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ORB
{
    /** What a processor benchmark plays. */
    enum class BenchmarkScene
    {
        defaultKit,    // the default kit, the transport playing at 120 BPM
        allVoicesBusy, // every step of every track switched on: all six voices sound
        allShaped,     // the default kit with all six voices filtered (resonant low-pass swept by its envelope) and driven
        stopped        // the transport stands still at the song's start and nothing sounds: what any block costs
    };

    /** Times playBlock, one block per iteration: in turns with the straightforward
        rendering of the same pattern (at 120 BPM, as the play head), or alone where
        nothing plays (see SideBySide.h). */
    template <typename PlayBlock>
    void measureScene (benchmark::State& state, BenchmarkScene scene, int blockSize, double sampleRate,
                       ReferenceKit& reference, PlayBlock&& playBlock)
    {
        if (scene == BenchmarkScene::stopped)
        {
            measureAlone (state, blockSize, sampleRate, playBlock);
            return;
        }

        juce::AudioBuffer<float> referenceBuffer (2, blockSize);
        const auto quarterNotesPerSample = 2.0 / sampleRate;

        measureSideBySide (state, blockSize, sampleRate, playBlock, [&] {
            reference.renderNext (referenceBuffer.getWritePointer (0), referenceBuffer.getWritePointer (1), blockSize,
                                  quarterNotesPerSample);
            benchmark::DoNotOptimize (referenceBuffer.getReadPointer (0));
        });
    }
}
