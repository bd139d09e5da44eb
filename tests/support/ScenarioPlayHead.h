#pragma once

#include "support/SequencerScenario.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ORB::Scenario
{
    /** A play head that reports one block of a scenario, as a host would. */
    struct ScenarioPlayHead final : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (block->bpm);
            info.setPpqPosition (block->ppq);
            info.setIsPlaying (block->playing);
            info.setTimeSignature (TimeSignature { block->numerator, block->denominator });
            info.setPpqPositionOfLastBarStart (block->barStart);
            return info;
        }

        const HostBlock* block = nullptr;
    };
}
