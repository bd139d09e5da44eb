/*
 * Turns edits of patterns, voices, the chain and the whole state into named undo steps. An edit
 * lists the values it may change and hands them with a closure to the history, which reads them
 * before and after; chain edits pass the chain itself instead. Loads go through recordStateChange,
 * which keeps compressed states along with the program and kit that belong to them. Dragged values
 * need beginGesture, then setDuringGesture, then endGesture. programOfKit is shared by the loads,
 * their undo and followOutsideRestore, which tells by it whether the program was changed
 * elsewhere.
 */
#include "patterns/EditOperations.h"
#include "patterns/EvenHits.h"

namespace ORB
{
    namespace
    {
        juce::String patternName (int pattern)
        {
            return juce::String::charToString ((juce::juce_wchar) ('A' + pattern));
        }

        juce::String trackName (int track)
        {
            return "Track " + juce::String (track + 1);
        }

        // The step fields outside the voice table are named first, since the rest are used
        // straight as an index into that table.
        juce::String fieldName (int field)
        {
            if (field == ModelValue::delayField)
                return "Delay";
            if (field == ModelValue::skipField)
                return "Skip";
            if (field == ModelValue::repeatsField)
                return "Repeats";
            if (field == ModelValue::conditionField)
                return "Condition";
            return VoiceParams::table[(size_t) field].name;
        }

        /** States kept for undo are compressed: they repeat the same names thousands of times. */
        juce::MemoryBlock compress (const juce::MemoryBlock& raw)
        {
            juce::MemoryOutputStream out;
            {
                // The inner scope ends the compressor before the block is read: its destructor
                // writes out what is still buffered, and without that the data would be cut short.
                juce::GZIPCompressorOutputStream zipped (out, 6);
                zipped.write (raw.getData(), raw.getSize());
            }
            return out.getMemoryBlock();
        }

        juce::MemoryBlock expand (const juce::MemoryBlock& packed)
        {
            juce::MemoryInputStream in (packed, false);
            juce::GZIPDecompressorInputStream unzipped (in);
            juce::MemoryBlock raw;
            unzipped.readIntoMemoryBlock (raw);
            return raw;
        }
    }

    EditOperations::EditOperations (PatternModel& m, Clipboards& c, StateStore& s, ProgramList& p, LoadedKit& k, std::uint32_t randomSeed)
        : model (m),
          clipboards (c),
          state (s),
          programs (p),
          loadedKit (k),
          programOfKit (-1),
          history (m),
          random (randomSeed)
    {
    }

    EditOperations::~EditOperations() = default;

    //==============================================================================
    void EditOperations::setPlain (const ModelValue& value, float plainValue)
    {
        // The value's own parameter does the conversion, so callers can pass plain numbers such as
        // a mask or a length while the model is written in 0..1.
        model.write (value, model.objectFor (value).convertTo0to1 (plainValue));
    }

    int EditOperations::readInteger (const ModelValue& value)
    {
        // Rounded because the way through 0..1 can leave 6.9999 for 7, which a cast would turn
        // into 6.
        return juce::roundToInt (model.objectFor (value).convertFrom0to1 (model.read (value)));
    }

    // Lists what an edit of the lane may change: a step lane gives one value for each step, in
    // step order, and any other lane gives the track's single mask.
    std::vector<ModelValue> EditOperations::laneValues (int pattern, int track, Lane lane) const
    {
        if (! Lanes::isStepLane (lane))
            return { ModelValue::trackSetting (pattern, track, ModelValue::TrackValue::mask) };

        std::vector<ModelValue> values;
        for (int s = 0; s < Sequencer::numSteps; ++s)
            values.push_back (ModelValue::stepValue (pattern, track, s, Lanes::fieldOf (lane)));
        return values;
    }

    std::vector<ModelValue> EditOperations::soundValues (int voice) const
    {
        std::vector<ModelValue> values;
        for (auto* parameter : clipboards.soundParameters (voice))
            values.push_back (ModelValue::host (*parameter));
        return values;
    }

    //==============================================================================
    void EditOperations::toggleStep (int track, int step)
    {
        // Tied to the current pattern first, so that the value read here and the one written in
        // the step are the same even if the pattern switches in between.
        const auto value = model.resolve (ModelValue::liveTrackSetting (track, ModelValue::TrackValue::mask));
        const auto& object = model.objectFor (value);
        const auto mask = juce::roundToInt (object.convertFrom0to1 (object.getValue()));

        // Flips one bit: mask 5 with step 1 gives 5 ^ 2 = 7, and a second click gives 5 again. The
        // and with the maximum drops a bit beyond the mask's range.
        history.record ("Step " + juce::String (step + 1) + " of " + trackName (track), { value },
                        [&] { setPlain (value, (float) ((mask ^ (1 << step)) & Sequencer::mask.maximum)); });
    }

    void EditOperations::changeLength (int track, int delta)
    {
        const auto value = model.resolve (ModelValue::liveTrackSetting (track, ModelValue::TrackValue::length));
        const auto& object = model.objectFor (value);
        const auto length = juce::roundToInt (object.convertFrom0to1 (object.getValue()));

        // At either end of the range the clamp gives the old length back, so the change leaves no
        // step in the history.
        history.record (trackName (track) + " Length", { value },
                        [&] { setPlain (value, (float) Sequencer::length.clamp (length + delta)); });
    }

    void EditOperations::randomise (int pattern, int track, Lane lane)
    {
        // Rolls and conditions are placed by hand: a random one would change what a
        // pattern is, not vary it.
        if (! Lanes::canRandomise (lane))
            return;

        const auto values = laneValues (pattern, track, lane);

        history.record ("Dice on " + trackName (track) + " " + Lanes::valuesName (lane), values, [&] {
            if (! Lanes::isStepLane (lane))
            {
                setPlain (values.front(), (float) random.nextMask());
                return;
            }

            // One draw per step, from the last step to the first: sessions replayed
            // from a seed depend on that order.
            for (auto it = values.rbegin(); it != values.rend(); ++it)
                model.write (*it, random.nextAmount());
        });
    }

    // Only computes the mask, from the track's present mask and length, and changes nothing;
    // setEvenHits writes the same result.
    int EditOperations::evenHitsMask (int pattern, int track, int hits, int rotation)
    {
        const auto mask = readInteger (ModelValue::trackSetting (pattern, track, ModelValue::TrackValue::mask));
        const auto length = readInteger (ModelValue::trackSetting (pattern, track, ModelValue::TrackValue::length));
        return EvenHits::applyTo (mask, hits, length, rotation);
    }

    void EditOperations::setEvenHits (int pattern, int track, int hits, int rotation)
    {
        const auto value = ModelValue::trackSetting (pattern, track, ModelValue::TrackValue::mask);
        const auto length = Sequencer::length.clamp (readInteger (ModelValue::trackSetting (pattern, track, ModelValue::TrackValue::length)));
        const auto shown = juce::jlimit (0, length, hits);
        // Brings the rotation into 0..length-1, negative ones too: with length 8, -3 % 8 is -3,
        // plus 8 is 5. This and the limited hits serve the step's name alone; evenHitsMask gets
        // the numbers as they came.
        const auto turn = ((rotation % length) + length) % length;
        const auto name = "Even Hits " + juce::String (shown) + " of " + juce::String (length) + (turn != 0 ? " Rotated " + juce::String (turn) : juce::String())
                          + " on " + trackName (track);
        const auto mask = evenHitsMask (pattern, track, hits, rotation);

        history.record (name, { value }, [&] { setPlain (value, (float) mask); });
    }

    void EditOperations::clear (int pattern, int track, Lane lane)
    {
        const auto values = laneValues (pattern, track, lane);

        // One step for the lane, however many values it holds; if they were all 0 already, none is
        // recorded.
        history.record ("Clear " + trackName (track) + " " + Lanes::valuesName (lane), values, [&] {
            for (const auto& value : values)
                model.write (value, 0.0f);
        });
    }

    void EditOperations::selectPattern (int pattern)
    {
        auto& selected = model.getSelectedPatternParameter();
        // The selection is a value like the others, so undo goes back to the earlier pattern, and
        // choosing the selected one again records nothing.
        history.record ("Select Pattern " + patternName (pattern), { ModelValue::host (selected) },
                        [&] { setPlain (ModelValue::host (selected), (float) pattern); });
    }

    //==============================================================================
    void EditOperations::copyVoice (int voice)
    {
        clipboards.copyVoice (voice);
    }

    void EditOperations::pasteVoice (int voice)
    {
        // The list has to cover whatever the paste writes, because record can't undo a value it
        // wasn't given. It comes from the clipboards' own parameter list.
        history.record ("Paste Voice " + juce::String (voice + 1), soundValues (voice), [&] { clipboards.pasteVoice (voice); });
    }

    void EditOperations::clearVoice (int voice)
    {
        history.record ("Clear Voice " + juce::String (voice + 1), soundValues (voice), [&] { clipboards.resetVoice (voice); });
    }

    void EditOperations::copyPattern (int pattern)
    {
        clipboards.copyPattern (pattern);
    }

    void EditOperations::pastePattern (int pattern)
    {
        history.record ("Paste Pattern " + patternName (pattern), model.valuesOfPattern (pattern),
                        [&] { clipboards.pastePattern (pattern); });
    }

    void EditOperations::clearPattern (int pattern)
    {
        history.record ("Clear Pattern " + patternName (pattern), model.valuesOfPattern (pattern),
                        [&] { model.clearPattern (pattern); });
    }

    //==============================================================================
    juce::MemoryBlock EditOperations::currentState()
    {
        juce::MemoryBlock bytes;
        state.save (bytes);
        return bytes;
    }

    //==============================================================================
    bool EditOperations::setChainOn (bool on)
    {
        // Like the chain edits below, this goes through recordChainChange, which copies the chain
        // around the change and returns false, without a step, when it comes out the same, as when
        // the switch already stood that way.
        return history.recordChainChange (on ? "Chain On" : "Chain Off", getChain(), [&] { getChain().setOn (on); });
    }

    bool EditOperations::insertChainEntry (int index, PatternChain::Entry entry)
    {
        return history.recordChainChange ("Add " + patternName (entry.pattern) + " to the Chain", getChain(),
                                          [&] { getChain().insert (index, entry); });
    }

    bool EditOperations::removeChainEntry (int index)
    {
        return history.recordChainChange ("Remove Chain Entry " + juce::String (index + 1), getChain(), [&] { getChain().remove (index); });
    }

    bool EditOperations::moveChainEntry (int from, int to)
    {
        return history.recordChainChange ("Move Chain Entry " + juce::String (from + 1), getChain(), [&] { getChain().move (from, to); });
    }

    bool EditOperations::setChainEntryBars (int index, int bars)
    {
        return history.recordChainChange ("Chain Entry " + juce::String (index + 1) + " Bars", getChain(),
                                          [&] { getChain().setBars (index, bars); });
    }

    bool EditOperations::setChainEntryPattern (int index, int pattern)
    {
        return history.recordChainChange ("Chain Entry " + juce::String (index + 1) + " Pattern", getChain(),
                                          [&] { getChain().setPattern (index, pattern); });
    }

    // Runs a change that replaces the whole state, with the state, program and kit taken down
    // before it since they can't be read afterwards. kitAfter gets the state the change produced,
    // from which the callers make the identity that later edits are compared with.
    void EditOperations::recordStateChange (const juce::String& name, const std::function<bool()>& change,
                                            const std::function<LoadedKit::Identity (const juce::MemoryBlock& after)>& kitAfter)
    {
        const auto before = currentState();
        const auto programBefore = programs.getCurrent();
        const auto kitBefore = loadedKit.getIdentity();

        // A failed change leaves no step, and the kit and program on record stay as they were.
        if (! change())
            return;

        const auto after = currentState();
        const auto programAfter = programs.getCurrent();
        const auto kitLoaded = kitAfter (after);
        loadedKit.set (kitLoaded);
        programOfKit = programAfter;

        // Undo and redo bring back the kit that was loaded with the state, and compare
        // with it: an undone load shows the kit before it, edited as it was then.
        auto restore = [this] (const juce::MemoryBlock& packed, int program, const LoadedKit::Identity& kit) {
            // The closure owns copies of the packed state and the kit, so it can run long after
            // this call has returned. It also uses this object, whose history member holds the
            // steps.
            return [this, packed, program, kit] {
                programs.setCurrent (program);
                const auto raw = expand (packed);
                state.restore (raw.getData(), (int) raw.getSize());
                loadedKit.set (kit);
                programOfKit = program;
                compareWithLoadedKit();
            };
        };

        const auto packedBefore = compress (before);
        const auto packedAfter = compress (after);
        // The size covers what the closures hold: both packed states, and the uncompressed state
        // each kit carries, which for the new kit is the one in after.
        history.recordStateChange (name, restore (packedBefore, programBefore, kitBefore), restore (packedAfter, programAfter, kitLoaded),
                                   packedBefore.getSize() + packedAfter.getSize() + kitBefore.stateWhenLoaded.getSize() + after.getSize());
    }

    void EditOperations::loadProgram (int index)
    {
        if (programs.contains (index))
            recordStateChange (
                "Load " + programs.getName (index), [&] { return programs.select (index, state); },
                [&] (const juce::MemoryBlock& after) {
                    return LoadedKit::Identity { LoadedKit::Source::factory, index, programs.getName (index), after };
                });
    }

    bool EditOperations::loadState (const juce::MemoryBlock& newState, const juce::String& presetName, int userSlot)
    {
        bool loaded = false;
        recordStateChange (
            "Load " + presetName, [&] { return loaded = state.restore (newState.getData(), (int) newState.getSize()); },
            [&] (const juce::MemoryBlock& after) {
                // Slots above 0 name a user preset; with 0 or less the source is unknown, though
                // the name is kept.
                return LoadedKit::Identity { userSlot > 0 ? LoadedKit::Source::user : LoadedKit::Source::unknown,
                                             userSlot, presetName, after };
            });
        return loaded;
    }

    void EditOperations::savedAs (int userSlot, const juce::String& presetName)
    {
        // Makes no undo step; the present state becomes the one later edits are compared with.
        loadedKit.set ({ LoadedKit::Source::user, userSlot, presetName, currentState() });
    }

    void EditOperations::compareWithLoadedKit()
    {
        loadedKit.compareWith (currentState());
    }

    // Decides which kit the present state belongs to after a change made elsewhere. The first
    // match wins: a state equal to the loaded one keeps its kit even if the program moved or the
    // history was invalidated. It has to run before a history call such as canUndo, which lowers
    // the invalidated flag and could send a host's restore to the last branch.
    void EditOperations::followOutsideRestore()
    {
        const auto now = currentState();
        const auto program = programs.getCurrent();

        if (now == loadedKit.getIdentity().stateWhenLoaded)
        {
            // The kit as it was loaded: the window's own load, its undo, or the host
            // choosing or restoring the same kit again.
            loadedKit.compareWith (now);
        }
        else if (program != programOfKit && programs.contains (program))
        {
            // Only the host's program menu changes the program without telling the edits.
            loadedKit.set ({ LoadedKit::Source::factory, program, programs.getName (program), now });
        }
        else if (history.isInvalidated())
        {
            // The host replaced the state (a project, its own undo): no name comes with it.
            loadedKit.set ({});
        }
        else
        {
            // Host automation, or edits while the window was closed.
            loadedKit.compareWith (now);
        }

        // Noted in every case, so one program change is acted on once and the next call compares
        // with the new number.
        programOfKit = program;
    }

    //==============================================================================
    void EditOperations::beginGesture (const ModelValue& value)
    {
        history.beginGesture (value);
    }

    void EditOperations::setDuringGesture (const ModelValue& value, float normalisedValue)
    {
        // Writes to the pattern the gesture began on: a drag started on A keeps changing A after a
        // switch to C. No step is made here; endGesture makes one for the whole drag.
        model.writeDuringGesture (history.gestureValue (value), normalisedValue);
    }

    void EditOperations::endGesture (const ModelValue& value)
    {
        // The name is worked out before endGesture runs, while the gesture is still listed, so it
        // describes the value that was edited.
        history.endGesture (value, describe (history.gestureValue (value)));
    }

    void EditOperations::setValue (const ModelValue& value, float normalisedValue)
    {
        const auto resolved = model.resolve (value);
        history.record (describe (resolved), { resolved }, [&] { model.write (resolved, normalisedValue); });
    }

    juce::String EditOperations::describe (const ModelValue& value) const
    {
        const auto resolved = model.resolve (value);

        switch (resolved.kind)
        {
            case ModelValue::Kind::hostParameter:
                return resolved.parameter->getName (64);

            case ModelValue::Kind::trackValue:
            case ModelValue::Kind::liveTrackValue:
                switch (resolved.trackValue)
                {
                    case ModelValue::TrackValue::speed: return trackName (resolved.track) + " Speed";
                    case ModelValue::TrackValue::length: return trackName (resolved.track) + " Length";
                    case ModelValue::TrackValue::mask: break;
                }
                return trackName (resolved.track) + " Gates";

            case ModelValue::Kind::patternSwing:
                return "Pattern " + patternName (resolved.pattern) + " Swing";

            case ModelValue::Kind::stepValue:
                break;
        }

        // Reached by step values alone, and counted from 1: track 1, step 4 in the delay field
        // reads "Track 2 Step 5 Delay".
        return trackName (resolved.track) + " Step " + juce::String (resolved.step + 1) + " " + fieldName (resolved.field);
    }
}
