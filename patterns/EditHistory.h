#pragma once

#include "patterns/PatternModel.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <vector>

namespace ORB
{
    /** The undo history of a person's edits: one step per click, per drag or turn, per
        menu command and per preset load, each with a name ("Paste Pattern C").

        Steps record values of the model (see ModelValue) rather than the objects that
        hold them, so undoing an edit of pattern A after a switch to pattern C changes
        pattern A. Preset loads record the whole state before them.

        The history belongs to the processor, so it outlives the window. It keeps at
        most maximumSteps steps and about maximumBytes of memory, dropping the oldest
        first, and is never saved. A state restored by the host (a project loaded, the
        host's own undo) replaces everything the steps refer to, so it empties the
        history.

        Message thread only, except invalidate().
    */
    class EditHistory
    {
    public:
        explicit EditHistory (PatternModel&);
        ~EditHistory();

        static constexpr int maximumSteps = 200;
        static constexpr int maximumBytes = 4 * 1024 * 1024;

        /** Runs a change and records, as one step, what it changed among the given
            values. Nothing is recorded when nothing changed. Returns whether it was. */
        bool record (const juce::String& name, const std::vector<ModelValue>& values, const std::function<void()>& change);

        /** A drag or turn of one value: what it was at the start is kept until the end,
            and the gesture becomes one step if the value changed. A live track value is
            tied to its pattern at the start, and a host parameter hears of the gesture
            on the object it began on. */
        void beginGesture (const ModelValue&);
        void endGesture (const ModelValue&, const juce::String& name);
        bool isInGesture() const noexcept { return ! gestures.empty(); }

        /** The value a gesture on the given one edits (tied to its pattern at the start). */
        ModelValue gestureValue (const ModelValue&) const noexcept;

        /** Runs a change of the pattern chain and records it as one step: the chain's
            entries and switch before and after. Nothing is recorded when nothing
            changed. Returns whether it was. */
        bool recordChainChange (const juce::String& name, PatternChain&, const std::function<void()>& change);

        /** A change of the whole state that has just been made: undo and redo replace
            the state; sizeInBytes is what they keep. */
        void recordStateChange (const juce::String& name, std::function<void()> undo, std::function<void()> redo, size_t sizeInBytes);

        bool canUndo();
        bool canRedo();
        juce::String getUndoName();
        juce::String getRedoName();

        /** Nothing happens while a gesture is going on. */
        bool undo();
        bool redo();

        void clear();

        /** Any thread: the state was replaced from outside; the history is emptied at the
            next call on the message thread. */
        void invalidate() noexcept { invalidated.store (true); }

        /** Whether a replacement from outside is still to be taken into account. */
        bool isInvalidated() const noexcept { return invalidated.load(); }

        /** Told (asynchronously) whenever the history changes. */
        void addChangeListener (juce::ChangeListener*);
        void removeChangeListener (juce::ChangeListener*);

        /** Steps kept now, to undo and to redo. */
        int getNumSteps();

        /** What the kept steps take up, in bytes (each counts for at least its share of
            maximumBytes, which is how the number of steps is bounded). */
        int getMemoryUse() const noexcept { return manager.getNumberOfUnitsTakenUpByStoredCommands(); }

    private:
        class ValueChangeStep;
        class StateChangeStep;
        class ChainChangeStep;

        struct Gesture
        {
            ModelValue asked, value;
            float start;
            juce::RangedAudioParameter* hostObject; // told of the gesture, or nullptr
        };

        std::vector<Gesture>::iterator findGesture (const ModelValue& asked);

        void perform (std::unique_ptr<juce::UndoableAction>, const juce::String& name);
        void dropIfInvalidated();

        static int unitsFor (size_t bytes) noexcept;

        PatternModel& model;
        juce::UndoManager manager;
        std::vector<Gesture> gestures;
        std::atomic<bool> invalidated { false };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditHistory)
    };
}
