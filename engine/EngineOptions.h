#pragma once

#include "voice/VoiceBatchRenderer.h"

#include <optional>

namespace ORB
{
    /** What the code that makes a DrumEngine chooses for it: how the voices are
        rendered, six side by side in vector slots (with AVX2 or AVX-512 where the
        processor has them) or one after the other, every path sounding the same bit
        for bit (one not available falls back to the fastest that is); and a seed
        that makes the step clocks' skip draws repeatable (track k draws from
        seed + k; without one each track draws as it likes). */
    struct EngineOptions
    {
        VoiceBatchRenderer::Path renderingPath = VoiceBatchRenderer::fastestAvailable();
        std::optional<juce::int64> skipDrawSeed;
    };
}
