#pragma once

#include "patterns/Clipboards.h"
#include "patterns/EditHistory.h"
#include "patterns/EditRandom.h"
#include "patterns/Lane.h"
#include "patterns/LoadedKit.h"
#include "patterns/PatternModel.h"
#include "patterns/ProgramList.h"
#include "patterns/StateStore.h"

namespace ORB
{
    /** Every edit a person makes in the window, each as one undoable step.

        The window's controls call these instead of setting values themselves: the
        model decides where a value lives (see PatternModel), the history records the
        step (see EditHistory). Host automation and the host's own pattern changes and
        restores do not come through here and are not recorded.

        A lane is a Lane: the gates, the steps' delays, skips, repeats or conditions, or
        the modulation of a voice parameter.
        Message thread only.
    */
    class EditOperations
    {
    public:
        EditOperations (PatternModel&, Clipboards&, StateStore&, ProgramList&, LoadedKit&, std::uint32_t randomSeed);
        ~EditOperations();

        //==============================================================================
        // The step grid

        /** Switches step (0-based) of a track's live mask. */
        void toggleStep (int track, int step);

        /** Makes a track's live length longer or shorter; it stays within 1..16. */
        void changeLength (int track, int delta);

        /** The dice: a random mask (gates lane) or sixteen random step values of a
            pattern's track; nothing in the repeats and conditions lanes. */
        void randomise (int pattern, int track, Lane);

        /** "Even hits": steps 1..length of a pattern's track take hits spread as evenly
            as they can be (see EvenHits), one undoable step; the steps beyond the
            track's length keep their gates and every step value stays. */
        void setEvenHits (int pattern, int track, int hits, int rotation);

        /** The mask setEvenHits would give the track now: what a preview shows. */
        int evenHitsMask (int pattern, int track, int hits, int rotation);

        /** The clear button: the mask or the sixteen step values to 0 (one hit,
            always, in the repeats and conditions lanes). */
        void clear (int pattern, int track, Lane);

        /** The pattern buttons. */
        void selectPattern (int pattern);

        //==============================================================================
        // The menus (v = voice 0..5, p = pattern 0..15). Copies change no state and are
        // no steps.
        void copyVoice (int voice);
        void pasteVoice (int voice);
        void clearVoice (int voice);
        void copyPattern (int pattern);
        void pastePattern (int pattern);
        void clearPattern (int pattern);

        bool hasVoiceClipboard() const noexcept { return clipboards.hasVoice(); }
        bool hasPatternClipboard() const noexcept { return clipboards.hasPattern(); }

        //==============================================================================
        // The pattern chain: each call that changes it is one step. Indices are 0-based
        // entries, patterns 0..15; what the chain refuses (see PatternChain) is no step.

        bool setChainOn (bool);
        bool insertChainEntry (int index, PatternChain::Entry);
        bool removeChainEntry (int index);
        bool moveChainEntry (int from, int to);
        bool setChainEntryBars (int index, int bars);
        bool setChainEntryPattern (int index, int pattern);

        PatternChain& getChain() noexcept { return model.getChain(); }

        //==============================================================================
        // The preset browser

        /** Loads a factory program, as the host's program menu does; it becomes the
            loaded kit. */
        void loadProgram (int index);

        /** Loads a saved state (a user preset, from userSlot 1..32, or 0 for none);
            returns false, changing nothing, for bytes that are not a state. The preset
            becomes the loaded kit. */
        bool loadState (const juce::MemoryBlock& state, const juce::String& presetName, int userSlot = 0);

        /** The current state has just been saved into a user slot under a name: it is
            the loaded kit from now on, not edited. */
        void savedAs (int userSlot, const juce::String& presetName);

        /** Marks the loaded kit edited or not, by the state as it is now; the window
            asks after every change of the history. */
        void compareWithLoadedKit();

        /** After a restore that may not have come through here, and when the window
            opens: a program the host chose is the loaded kit, a state the host restored
            that is not the loaded kit's is an unknown kit, and otherwise the kit is
            compared with the state. Call it before anything else asks the history, which
            forgets a replacement from outside once asked. */
        void followOutsideRestore();

        const LoadedKit& getLoadedKit() const noexcept { return loadedKit; }
        LoadedKit& getLoadedKit() noexcept { return loadedKit; }

        //==============================================================================
        // Controls bound to one value (knobs, bars, switches, boxes); values normalised.

        /** A drag or turn: one step from its beginning to its end. */
        void beginGesture (const ModelValue&);
        void setDuringGesture (const ModelValue&, float normalisedValue);
        void endGesture (const ModelValue&);

        /** A click or a choice: one step. */
        void setValue (const ModelValue&, float normalisedValue);

        /** What a step that edits a value is called ("Voice 2 Level", "Track 1 Step 5 Delay"). */
        juce::String describe (const ModelValue&) const;

        //==============================================================================
        EditHistory& getHistory() noexcept { return history; }
        PatternModel& getModel() noexcept { return model; }
        EditRandom& getRandom() noexcept { return random; }

        bool undo() { return history.undo(); }
        bool redo() { return history.redo(); }

    private:
        std::vector<ModelValue> laneValues (int pattern, int track, Lane) const;
        std::vector<ModelValue> soundValues (int voice) const;
        void setPlain (const ModelValue&, float plainValue);
        int readInteger (const ModelValue&);
        void recordStateChange (const juce::String& name, const std::function<bool()>& change,
                                const std::function<LoadedKit::Identity (const juce::MemoryBlock& after)>& kitAfter);
        juce::MemoryBlock currentState();

        PatternModel& model;
        Clipboards& clipboards;
        StateStore& state;
        ProgramList& programs;
        LoadedKit& loadedKit;
        int programOfKit; // the program current when the loaded kit was last set; none at first
        EditHistory history;
        EditRandom random;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditOperations)
    };
}
