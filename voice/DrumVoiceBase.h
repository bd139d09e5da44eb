#pragma once

#include "base/StepValues.h"

#include <juce_core/juce_core.h>

namespace ORB
{
    /** The interface the TrackSequencers and the MIDI handling see of a voice.

        Everything runs on the audio thread. A voice's latest stereo sample is in
        outputLeft/outputRight; renderers skip a voice while it is finished. The
        outputs, the finished flag and the note frequency are plain members with inline
        accessors, so reading them costs nothing per sample.
    */
    class DrumVoiceBase
    {
    public:
        virtual ~DrumVoiceBase() = default;

        /** Called before any rendering, whenever the sample rate may have changed. */
        virtual void prepare (double sampleRate) noexcept = 0;

        /** Starts a hit. step points to the first of the eleven modulation amounts
            of the step being played (in VoiceParam order), or is null when the hit
            comes from a MIDI note. */
        virtual void trigger (const StepModulation* step) noexcept = 0;

        float getOutputLeft() const noexcept { return outputLeft; }
        float getOutputRight() const noexcept { return outputRight; }

        /** True while the voice is silent and need not be rendered. */
        bool isFinished() const noexcept { return finished; }

        /** Ends the hit at once, as if it had rung out (a choke whose fade is over);
            the next trigger starts afresh. */
        void silence() noexcept
        {
            finished = true;
            outputLeft = 0.0f;
            outputRight = 0.0f;
        }

        /** The frequency of the MIDI note held on the voice's channel, used by the
            next hits instead of the start frequency; -1 means no note. */
        void setNoteFrequency (double hz) noexcept { noteFrequency = hz; }
        void clearNoteFrequency() noexcept { noteFrequency = noNote; }
        double getNoteFrequency() const noexcept { return noteFrequency; }

        static constexpr double noNote = -1.0;

    protected:
        DrumVoiceBase() = default;

        float outputLeft = 0.0f;
        float outputRight = 0.0f;
        bool finished = true;
        double noteFrequency = noNote;

    private:
        JUCE_DECLARE_NON_COPYABLE (DrumVoiceBase)
    };
}
