#pragma once

#include "base/VoiceParameters.h"

#include <array>

namespace ORB
{
    /** A hit that a step of the sequencer played: which track, on which sample of the
        block, which step and which hit of its roll, with the modulation it played.

        Everything is copied, so the hit can be kept, queued or turned into a MIDI note
        at its sample after the step's values have moved on.
    */
    struct StepHit
    {
        int track = 0;                                       // 0-based, the voice it hit
        int sample = 0;                                      // within the block
        int step = 0;                                        // 0-based
        int repeat = 0;                                      // within the step's roll, 0 for its first hit
        std::array<float, VoiceParams::count> modulation {}; // normalised, in VoiceParam order
        double stepLength = 1.0;                             // quarter notes
        double firstOpens = 0.0;                             // where the step's first window opens, from its start
        int repeats = 1;                                     // the hits of the step's roll
        bool audible = true;                                 // heard in the main mix: its track on, or soloed while any is
    };

    /** Hears the hits the step clocks play, as the engine plays them (not the hits of
        MIDI notes).

        Called on the audio thread, in the order of the hits within a block; an
        implementation must neither allocate nor wait.
    */
    class StepHitListener
    {
    public:
        virtual ~StepHitListener() = default;

        virtual void stepHit (const StepHit&) noexcept = 0;
    };
}
