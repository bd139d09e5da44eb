#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The value changes behind the step grid's buttons: each click is one complete
    change gesture on the parameter or bank object it acts on. */
namespace TrackEdits
{
    /** Snaps and normalises a plain value by the object's range; when that differs
        from the current value, sets it inside one change gesture. Returns whether
        anything changed. */
    bool applyAsCompleteGesture (juce::RangedAudioParameter& target, float plainValue);

    /** The mask with step (0-based) switched. */
    int toggledStep (int mask, int step) noexcept;

    /** Whether two normalised values are the same for the purpose of a change. */
    bool sameNormalisedValue (float a, float b) noexcept;
}
