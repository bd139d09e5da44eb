#pragma once

#include "patterns/PatternModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ORB
{
    /** The two clipboards, one for a voice's sound and one for a pattern, and the
        copy, paste and reset operations on them.

        A clipboard is a value tree of type "clipboard" with normalised values: a
        voice's eleven sound parameters as properties named by their identifier
        suffixes ("LEVEL" .. "ALGO"), or a pattern's "track1".."track6" nodes. Both
        start empty (invalid) and live with the processor, so they outlast the window;
        they are never saved. A copy always starts a fresh tree; a paste reads missing
        values as 0.
    */
    class Clipboards
    {
    public:
        Clipboards (juce::AudioProcessorValueTreeState&, PatternModel&);

        //==============================================================================
        /** Voice v's eleven sound parameters into (or from) a tree; v is 0-based. A paste
            or reset notifies the host and the window without a change gesture. */
        void copyVoiceToClipboard (int voice, juce::ValueTree& clipboard) const;
        void pasteVoiceFromClipboard (int voice, const juce::ValueTree& clipboard);
        void resetVoice (int voice);

        /** The host parameters a voice's sound consists of, in clipboard order. */
        std::vector<juce::RangedAudioParameter*> soundParameters (int voice) const;

        //==============================================================================
        /** The menus' commands: copy into a fresh clipboard, paste from it. Patterns are
            pasted through the model, which hands the mirrored one over for a reload. */
        void copyVoice (int voice);
        void pasteVoice (int voice);
        void copyPattern (int pattern);
        void pastePattern (int pattern);

        bool hasVoice() const noexcept      { return voiceClipboard.isValid(); }
        bool hasPattern() const noexcept    { return patternClipboard.isValid(); }

    private:
        juce::AudioProcessorValueTreeState& parameters;
        PatternModel& model;
        juce::ValueTree voiceClipboard, patternClipboard;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Clipboards)
    };
}
