/*
 * Keeps undoable steps in a juce::UndoManager, one transaction per step. record and
 * recordChainChange read the old side, run the change, read the new side and store a step only if
 * the two differ. A gesture does the same spread over beginGesture and endGesture, with its start
 * value kept in between. An invalidation from another thread only raises a flag, which
 * dropIfInvalidated acts on at the start of a later call.
 */
#include "patterns/EditHistory.h"

namespace ORB
{
    /** Values of the model before and after one step. The step has happened when it
        is recorded, so its first perform does nothing. */
    class EditHistory::ValueChangeStep final : public juce::UndoableAction
    {
    public:
        struct Change
        {
            ModelValue value;
            float before, after;
        };

        ValueChangeStep (PatternModel& m, std::vector<Change> c)
            : model (m),
              changes (std::move (c))
        {
        }

        bool perform() override
        {
            // The manager calls perform as it stores the step, when the values already stand;
            // later calls are redos. True has to come back, since UndoManager doesn't keep an
            // action whose perform fails.
            if (std::exchange (firstPerform, false))
                return true;

            for (const auto& change : changes)
                model.write (change.value, change.after);

            return true;
        }

        bool undo() override
        {
            for (auto it = changes.rbegin(); it != changes.rend(); ++it)
                model.write (it->value, it->before);

            // UndoManager empties its whole history when an undo returns false, so this reports
            // success once the values are written back.
            return true;
        }

        int getSizeInUnits() override
        {
            return unitsFor (sizeof (*this) + changes.size() * sizeof (Change));
        }

    private:
        // Held by reference, so the model has to outlive the history's steps.
        PatternModel& model;
        std::vector<Change> changes;
        bool firstPerform = true;
    };

    /** A replacement of the whole state; undo and redo know how to make each side again. */
    class EditHistory::StateChangeStep final : public juce::UndoableAction
    {
    public:
        StateChangeStep (std::function<void()> undoFunction, std::function<void()> redoFunction, size_t bytes)
            : undoState (std::move (undoFunction)),
              redoState (std::move (redoFunction)),
              size (bytes)
        {
        }

        bool perform() override
        {
            if (! std::exchange (firstPerform, false))
                redoState();

            return true;
        }

        bool undo() override
        {
            undoState();
            return true;
        }

        int getSizeInUnits() override { return unitsFor (sizeof (*this) + size); }

    private:
        std::function<void()> undoState, redoState;
        size_t size;
        bool firstPerform = true;
    };

    /** The pattern chain before and after one step; the step has happened when it is
        recorded, so its first perform does nothing. */
    class EditHistory::ChainChangeStep final : public juce::UndoableAction
    {
    public:
        struct Side
        {
            std::vector<PatternChain::Entry> entries;
            bool on = false;
        };

        ChainChangeStep (PatternChain& c, Side b, Side a)
            : chain (c),
              before (std::move (b)),
              after (std::move (a))
        {
        }

        bool perform() override
        {
            if (! std::exchange (firstPerform, false))
                chain.set (after.entries, after.on);

            return true;
        }

        bool undo() override
        {
            chain.set (before.entries, before.on);
            return true;
        }

        int getSizeInUnits() override
        {
            // Both sides are whole copies of the chain, so a step costs memory for all entries
            // before and after even if one bar count changed.
            return unitsFor (sizeof (*this) + (before.entries.size() + after.entries.size()) * sizeof (PatternChain::Entry));
        }

    private:
        PatternChain& chain;
        Side before, after;
        bool firstPerform = true;
    };

    //==============================================================================
    EditHistory::EditHistory (PatternModel& m)
        : model (m),
          manager (maximumBytes, 1)
    {
    }

    EditHistory::~EditHistory() = default;

    // The budget over 200 steps is 20971 bytes, the least a step counts for: a 100-byte step
    // counts as 20971, and 200 of them fit while 201 don't. A step above the budget counts as the
    // whole budget, which also keeps the result within int.
    int EditHistory::unitsFor (size_t bytes) noexcept
    {
        // Every step counts for at least its share of the memory budget, so the budget
        // also limits the number of steps.
        return (int) juce::jlimit ((size_t) (maximumBytes / maximumSteps), (size_t) maximumBytes, bytes);
    }

    void EditHistory::dropIfInvalidated()
    {
        // Reading and lowering the flag in one operation means an invalidate that arrives during
        // clear raises it again and isn't lost.
        if (invalidated.exchange (false))
            clear();
    }

    void EditHistory::perform (std::unique_ptr<juce::UndoableAction> step, const juce::String& name)
    {
        // A new transaction for each step keeps one undo from taking back its neighbours too. The
        // manager owns the released step from here on, and storing it drops the steps that could
        // have been redone.
        manager.beginNewTransaction (name);
        manager.perform (step.release());
    }

    // Only the listed values are compared, so whatever else the change touches stays as it is on
    // undo; callers have to list everything it can write.
    bool EditHistory::record (const juce::String& name, const std::vector<ModelValue>& values, const std::function<void()>& change)
    {
        dropIfInvalidated();

        // No pattern switch between the values before, the change and the values after.
        const auto hold = model.holdMirror();

        // A live track value is tied to the pattern it belongs to now.
        std::vector<ValueChangeStep::Change> changes;
        std::vector<ModelValue> resolved;
        resolved.reserve (values.size());
        for (const auto& value : values)
            resolved.push_back (model.resolve (value));

        std::vector<float> start;
        start.reserve (resolved.size());
        for (const auto& value : resolved)
            start.push_back (model.read (value));

        change();

        // Values that ended where they began are left out, so undo and redo write no more than was
        // changed: 16 listed values of which 3 moved make a step of 3.
        for (size_t i = 0; i < resolved.size(); ++i)
            if (const auto now = model.read (resolved[i]); now != start[i])
                changes.push_back ({ resolved[i], start[i], now });

        if (changes.empty())
            return false;

        perform (std::make_unique<ValueChangeStep> (model, std::move (changes)), name);
        return true;
    }

    std::vector<EditHistory::Gesture>::iterator EditHistory::findGesture (const ModelValue& asked)
    {
        return std::find_if (gestures.begin(), gestures.end(), [&] (const Gesture& g) { return g.asked == asked; });
    }

    // Outside a gesture the value is resolved now; during one the answer stays the one fixed at
    // its start, even after a pattern switch.
    ModelValue EditHistory::gestureValue (const ModelValue& asked) const noexcept
    {
        for (const auto& g : gestures)
            if (g.asked == asked)
                return g.value;

        return model.resolve (asked);
    }

    void EditHistory::beginGesture (const ModelValue& value)
    {
        dropIfInvalidated();
        const auto hold = model.holdMirror();

        // A second begin for the same value is ignored: the first start stands, and the host isn't
        // told of two beginnings for one end.
        if (findGesture (value) != gestures.end())
            return;

        const auto resolved = model.resolve (value);
        auto& object = model.objectFor (resolved);
        // A parameter that belongs to no processor has index -1, and there is no host to tell.
        auto* hostObject = object.getParameterIndex() >= 0 ? &object : nullptr;

        gestures.push_back ({ value, resolved, model.read (resolved), hostObject });

        if (hostObject != nullptr)
            hostObject->beginChangeGesture();
    }

    void EditHistory::endGesture (const ModelValue& value, const juce::String& name)
    {
        const auto found = findGesture (value);
        if (found == gestures.end())
            return;

        // Copied, because erase invalidates the iterator.
        const auto gesture = *found;
        gestures.erase (found);
        const auto hold = model.holdMirror();

        if (gesture.hostObject != nullptr)
            gesture.hostObject->endChangeGesture();

        // A drag that returns to its start leaves no step: from 0.5 to 0.8 and back to 0.5,
        // nothing is recorded.
        if (const auto now = model.read (gesture.value); now != gesture.start)
            perform (std::make_unique<ValueChangeStep> (model, std::vector<ValueChangeStep::Change> { { gesture.value, gesture.start, now } }), name);
    }

    bool EditHistory::recordChainChange (const juce::String& name, PatternChain& chain, const std::function<void()>& change)
    {
        dropIfInvalidated();

        ChainChangeStep::Side before { chain.getEntries(), chain.isOn() };
        change();
        ChainChangeStep::Side after { chain.getEntries(), chain.isOn() };

        if (after.entries == before.entries && after.on == before.on)
            return false;

        perform (std::make_unique<ChainChangeStep> (chain, std::move (before), std::move (after)), name);
        return true;
    }

    void EditHistory::recordStateChange (const juce::String& name, std::function<void()> undo, std::function<void()> redo, size_t sizeInBytes)
    {
        dropIfInvalidated();
        perform (std::make_unique<StateChangeStep> (std::move (undo), std::move (redo), sizeInBytes), name);
    }

    //==============================================================================
    bool EditHistory::canUndo()
    {
        dropIfInvalidated();
        return manager.canUndo();
    }

    bool EditHistory::canRedo()
    {
        dropIfInvalidated();
        return manager.canRedo();
    }

    juce::String EditHistory::getUndoName()
    {
        dropIfInvalidated();
        return manager.getUndoDescription();
    }

    juce::String EditHistory::getRedoName()
    {
        dropIfInvalidated();
        return manager.getRedoDescription();
    }

    bool EditHistory::undo()
    {
        dropIfInvalidated();
        const auto hold = model.holdMirror();
        // During a gesture the manager isn't asked at all, as a step undone beneath it could move
        // the value being dragged. The answer is also false when no step is left.
        return ! isInGesture() && manager.undo();
    }

    bool EditHistory::redo()
    {
        dropIfInvalidated();
        const auto hold = model.holdMirror();
        return ! isInGesture() && manager.redo();
    }

    void EditHistory::clear()
    {
        // Open gestures are closed with the host before they are forgotten, or endGesture would no
        // longer find them and the host would be left without an end.
        for (const auto& gesture : gestures)
            if (gesture.hostObject != nullptr)
                gesture.hostObject->endChangeGesture();

        gestures.clear();
        manager.clearUndoHistory();
    }

    int EditHistory::getNumSteps()
    {
        dropIfInvalidated();
        // Each transaction holds one step and has one name, so counting names counts steps.
        return manager.getUndoDescriptions().size() + manager.getRedoDescriptions().size();
    }

    void EditHistory::addChangeListener (juce::ChangeListener* listener) { manager.addChangeListener (listener); }
    void EditHistory::removeChangeListener (juce::ChangeListener* listener) { manager.removeChangeListener (listener); }
}
