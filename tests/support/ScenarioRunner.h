#pragma once

// Plays a scenario through the engine, as a host's play head and MIDI would, and
// through the model, sample by sample, and sets their hits side by side.

#include "support/SequencerScenario.h"
#include "voice/VoiceBatchRenderer.h"

#include <optional>
#include <string>
#include <vector>

namespace ORB::Scenario
{
    struct Outcome
    {
        std::vector<Hit> engineHits, modelHits;
        std::vector<Decision> decisions;
        std::vector<std::vector<float>> audio; // the 14 channels, when asked for
    };

    /** The engine on a rendering path (its fastest without one), and the model. */
    Outcome playScenario (const SongScenario&, std::optional<VoiceBatchRenderer::Path> = {}, bool keepAudio = false);

    /** Empty when the hits agree; otherwise the first hit that differs, with what the
        model weighed around it and the block it fell in. */
    std::string firstDifference (const SongScenario&, const Outcome&);
}
