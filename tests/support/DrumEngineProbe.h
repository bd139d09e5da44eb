#pragma once

// What the tests read inside the engine, which its interface keeps to itself.

#include "engine/DrumEngine.h"

namespace ORB
{
    struct DrumEngineProbe
    {
        static const FMVoice& voice (const DrumEngine& engine, int index) { return engine.voices[(size_t) index]; }
        static const TrackSequencer& track (const DrumEngine& engine, int index) { return engine.tracks[(size_t) index]; }

        /** The length of a choke fade in samples at the prepared rate (at least 1). */
        static int chokeFadeSamples (const DrumEngine& engine) { return engine.chokeFadeSamples; }

        static VoiceBatchRenderer::Path renderingPath (const DrumEngine& engine) { return engine.batchRenderer.getPath(); }
    };
}
