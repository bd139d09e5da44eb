#pragma once

// Plays a scenario through the engine, as a host's play head and MIDI would, and
// through the model, sample by sample, and sets their hits side by side.

#include "patterns/PatternBank.h"
#include "standalone/StandaloneTransport.h"
#include "engine/StepHitListener.h"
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

    /** Keeps the hits the engine tells, counted from the scenario's first sample. */
    struct HitRecorder final : StepHitListener
    {
        void stepHit (const StepHit& hit) noexcept override
        {
            hits.push_back ({ blockStart + hit.sample, hit.track, hit.step, hit.repeat, hit.modulation });
        }

        juce::int64 blockStart = 0;
        std::vector<Hit> hits;
    };

    /** A track's step values as the engine reads them. */
    void readStepValues (const TrackStepValues&, TrackPattern&);

    /** Writes the patterns' step values into the bank (and, with withTrackSettings, the
        masks, lengths and speeds) and returns them as the engine reads them back (the
        holders keep their own plain floats). */
    std::vector<PatternValues> loadPatterns (const PatternBank&, const std::vector<PatternValues>&, bool withTrackSettings = false);

    /** What a MIDI message tells the model, as the README gives the pattern channel. */
    void tellModel (SequencerModel&, const SongScenario&, const TimedMidi&);

    /** The model's share of one block: the block's song positions sample by sample
        (a host's, or with twin those of the Standalone app's transport, fed the same
        clock messages as the engine's), with the MIDI at its samples. A host block whose
        position is no number reports none: it carries on from hostBlockEnd, where the
        host's last block ended (moving on while the host plays), which each host block
        moves on. */
    void playBlockOnModel (SequencerModel&, const SongScenario&, const HostBlock&, juce::int64 start, StandaloneTransport* twin,
                           double& hostBlockEnd);

    /** The engine on a rendering path (its fastest without one), and the model. */
    Outcome playScenario (const SongScenario&, std::optional<VoiceBatchRenderer::Path> = {}, bool keepAudio = false);

    /** Empty when the hits agree; otherwise the first hit that differs, with what the
        model weighed around it and the block it fell in. */
    std::string firstDifference (const SongScenario&, const Outcome&);
}
