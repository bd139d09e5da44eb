#pragma once

#include "base/StepValues.h"

#include <juce_core/juce_core.h>

namespace ORB
{
    /** What the engine asks of the patterns, without knowing who keeps them: the
        pattern model provides it (it sits above the engine and hands itself in), and
        a test or a benchmark may give a fixed bank instead.

        Every call is made on the audio thread and returns without waiting.
    */
    class PatternSource
    {
    public:
        virtual ~PatternSource() = default;

        /** First thing in a block: switches the live values to the selected pattern when
            they hold another. Returns the pattern switched to, or -1. */
        virtual int followSelection() noexcept = 0;

        /** Selects a pattern (a pattern change from MIDI) and switches to it at once.
            Returns false, changing nothing, when the change has to wait for a later block. */
        virtual bool selectFromAudioThread (int pattern) noexcept = 0;

        /** The pattern the live values hold, or a negative number while none does. */
        virtual int playingPattern() const noexcept = 0;

        /** The per-step values of one track of a pattern. */
        virtual TrackStepValues stepValues (int pattern, int track) const noexcept = 0;

        /** First thing in a block, after followSelection: takes up the pattern chain as
            last edited or restored (a source without a chain has none). */
        virtual void followChain() noexcept {}

        /** The pattern the chain gives for a bar of the song (bar 0 begins at song
            position 0), or -1 while the chain is off or empty. */
        virtual int chainedPatternAt (juce::int64 bar) const noexcept
        {
            juce::ignoreUnused (bar);
            return -1;
        }
    };
}
