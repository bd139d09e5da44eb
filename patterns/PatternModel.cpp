/*
 * Moves the masks, speeds and lengths of one pattern between the bank and the live parameters, and
 * sends each read or write to the copy that counts at that moment. The audio thread enters through
 * followSelection or selectFromAudioThread, which take the mirror, move the values and publish the
 * new pattern; if the mirror is held they give up and leave it for later. Other threads enter
 * through read, write and the menu actions, which hold a claim, turn a live value into a value of
 * a concrete pattern, then pick its object. A mirrored pattern of -1 means the bank is ahead of
 * the live values, so nothing may be stored back from them.
 */
#include "patterns/PatternModel.h"
#include "patterns/PatternTree.h"
#include "base/ParameterIds.h"
#include "base/PlainValueParameter.h"

namespace ORB
{
    namespace
    {
        // The loops that copy or list whole track settings run over this array, and its entries
        // also index the inner arrays of live and slots.
        constexpr std::array<ModelValue::TrackValue, 3> trackValues { ModelValue::TrackValue::mask,
                                                                      ModelValue::TrackValue::speed,
                                                                      ModelValue::TrackValue::length };

        // Mask is returned after the switch rather than inside it, so that every path returns a
        // setting.
        const Sequencer::TrackSetting& settingOf (ModelValue::TrackValue which) noexcept
        {
            switch (which)
            {
                case ModelValue::TrackValue::speed: return Sequencer::speed;
                case ModelValue::TrackValue::length: return Sequencer::length;
                case ModelValue::TrackValue::mask: break;
            }

            return Sequencer::mask;
        }

        /** Host parameters hear of an edit inside a change gesture; the bank's objects,
            which no host sees, are simply set. */
        bool isHostParameter (const juce::RangedAudioParameter& object) noexcept
        {
            return object.getParameterIndex() >= 0;
        }

        /** The normalised value the object would hold after being set to it. */
        float snapped (const juce::RangedAudioParameter& object, float normalisedValue)
        {
            // Going to the plain value and back rounds to a step the parameter can hold. With a
            // range of 0 to 15 in whole steps, 0.5 gives 7.5, is rounded to 8 and comes back as
            // 8/15, about 0.533.
            return object.convertTo0to1 (object.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalisedValue)));
        }

        // The identifier must name an existing parameter, since the result is a reference and
        // cannot report a miss.
        juce::RangedAudioParameter& findParameter (juce::AudioProcessorValueTreeState& parameters, const juce::String& identifier)
        {
            auto* parameter = parameters.getParameter (identifier);
            jassert (parameter != nullptr);
            return *parameter;
        }
    }

    PatternModel::PatternModel (juce::AudioProcessorValueTreeState& parameters)
        : selectedPattern (findParameter (parameters, ParameterIds::pattern))
    {
        // The plain value is kept as an atomic so the audio thread can read the selection without
        // a lock.
        selectedPlain = PlainValueSource::of (selectedPattern);
        jassert (selectedPlain != nullptr);

        for (int t = 0; t < Sequencer::numTracks; ++t)
        {
            for (const auto which : trackValues)
            {
                // Identifiers count tracks from 1, the arrays from 0: live[0] belongs to track 1.
                auto& parameter = findParameter (parameters, ParameterIds::track (t + 1, settingOf (which).idSuffix));
                live[(size_t) t][(size_t) which] = &parameter;
                // The slot number is kept at the same indices as the parameter, so switchPattern
                // can set a live value through the notifier without searching for it.
                slots[(size_t) t][(size_t) which] = audioThreadChanges.add (parameter);
            }
        }

        selectedPatternSlot = audioThreadChanges.add (selectedPattern);
        audioThreadChanges.start();
    }

    PatternModel::~PatternModel() = default;

    bool PatternModel::isPatternIndex (int pattern) noexcept
    {
        return pattern >= 0 && pattern < Sequencer::numPatterns;
    }

    int PatternModel::getSelectedPattern() const noexcept
    {
        // The cast drops any fraction and the clamp keeps the result usable as a bank index.
        return juce::jlimit (0, Sequencer::numPatterns - 1, (int) selectedPlain->load (std::memory_order_relaxed));
    }

    int PatternModel::livePatternFor (int mirroredPattern) const noexcept
    {
        // With a mirrored pattern of 4 the answer is 4 whatever is selected; with -1 it is the
        // selected pattern, because that is the one the reload will bring in.
        return isPatternIndex (mirroredPattern) ? mirroredPattern : getSelectedPattern();
    }

    int PatternModel::getMirroredPattern()
    {
        // The claim ends on return, so the answer stays true afterwards only if the caller holds
        // an outer claim.
        const auto hold = holdMirror();
        return hold.pattern();
    }

    int PatternModel::getLivePattern()
    {
        const auto hold = holdMirror();
        return livePatternFor (hold.pattern());
    }

    juce::RangedAudioParameter& PatternModel::liveParameter (int track, TrackValue which) const noexcept
    {
        // There is no range check: track must lie between 0 and numTracks - 1.
        return *live[(size_t) track][(size_t) which];
    }

    void PatternModel::requestReload()
    {
        // Live values not yet copied to the bank are given up here, because the next switch starts
        // from -1 and skips its store. Call syncBank first where they matter.
        const auto hold = holdMirror();
        hold.handOverForReload();
    }

    //==============================================================================
    int PatternModel::followSelection() noexcept
    {
        // reloadPending never equals a selected pattern, so a hand-over always reloads.
        const auto selected = selectedPlain->load (std::memory_order_relaxed);
        // In the usual block nothing has changed, and one atomic load settles it without taking
        // the mirror.
        if (selected == (float) mirror.peek())
            return -1;

        int previous = PatternMirror::reloadPending;
        // Nothing is remembered on failure: the selection still differs from the mirror, so a
        // later block tries again.
        if (! mirror.tryTake (previous))
            return -1;

        // The peek may have seen a claim that ended before the mirror was taken. If the pattern it
        // gave back is the selected one, there is nothing to move, but the mirror must still be
        // released.
        if (selected == (float) previous)
        {
            mirror.release (previous);
            return -1;
        }

        const auto pattern = (int) selected;

        // A stale echo of the audio thread's own choice leaves the pattern playing,
        // and the host hears again which one that is.
        if (const auto now = juce::Time::getMillisecondCounter();
            hostHandsChoicesBack && isPatternIndex (previous) && hostEchoes.isEcho (pattern, now))
        {
            // If 5 is playing and a late 3 arrives, "PATTERN" is set back to 5 and the 5 is noted
            // as a fresh choice, since the host may hand that back too. While a reload is pending
            // no pattern is playing to return to, so the test above lets the load go ahead.
            audioThreadChanges.setValue (selectedPatternSlot, selectedPattern.convertTo0to1 ((float) previous));
            hostEchoes.chose (previous, now);
            mirror.release (previous);
            return -1;
        }

        // The values move before release, so a thread that claims the mirror next finds a complete
        // pattern.
        switchPattern (previous, pattern);
        mirror.release (pattern);
        return pattern;
    }

    bool PatternModel::selectFromAudioThread (int pattern) noexcept
    {
        // True means there is nothing to retry; false would make the caller keep trying an index
        // that can never be selected.
        if (! isPatternIndex (pattern))
            return true;

        int previous = PatternMirror::reloadPending;
        if (! mirror.tryTake (previous))
            return false;

        audioThreadChanges.setValue (selectedPatternSlot, selectedPattern.convertTo0to1 ((float) pattern));
        // Only a host that hands values back needs to know what was chosen when.
        if (hostHandsChoicesBack)
            hostEchoes.chose (pattern, juce::Time::getMillisecondCounter());

        // "PATTERN" is set even when the mirror already holds this pattern, because the selection
        // may have moved on without being followed yet. Only the copying is skipped.
        if (previous != pattern)
            switchPattern (previous, pattern);

        mirror.release (pattern);
        return true;
    }

    // The old pattern must be stored before the new one is loaded, as both go through the same
    // live parameters. From 2 to 5, the live values go to bank pattern 2, then bank pattern 5 goes
    // to the live values. With -1 as the old pattern only the load runs.
    void PatternModel::switchPattern (int oldPattern, int newPattern) noexcept
    {
        // Runs on the audio thread, holding the mirror: every value is set without
        // notification here, and the live parameters' listeners are told from the
        // message thread. Nothing listens to the bank's track settings.
        if (isPatternIndex (oldPattern))
            for (int t = 0; t < Sequencer::numTracks; ++t)
                for (const auto which : trackValues)
                    bankObject (ModelValue::trackSetting (oldPattern, t, which)).setValue (liveParameter (t, which).getValue());

        if (! isPatternIndex (newPattern))
            return;

        for (int t = 0; t < Sequencer::numTracks; ++t)
            for (const auto which : trackValues)
                audioThreadChanges.setValue (slots[(size_t) t][(size_t) which],
                                             bankObject (ModelValue::trackSetting (newPattern, t, which)).getValue());
    }

    void PatternModel::switchForWindow (int mirroredPattern)
    {
        // Called holding the mirror, with "PATTERN" already naming the new pattern.
        // The live values go back into the pattern they mirror (when a reload is
        // pending the bank holds the truth already) and come from the selected one,
        // then the selected pattern is handed to the audio thread for a reload, which
        // binds the step clocks to it. Until then an edit of a live value goes to the
        // bank and the live parameter alike (Home::bankShownLive), so it lands in the
        // pattern the window shows whether or not audio runs.
        const auto hold = holdMirror();
        const auto pattern = getSelectedPattern();
        // Choosing the pattern already mirrored needs no copy and no reload.
        if (pattern == mirroredPattern)
            return;

        // Say 2 is mirrored and 5 is clicked, then 7 before any audio block. The first click
        // stores into 2 and leaves the mirror at -1; the second skips this store, and loses
        // nothing, because edits made to 5 in between went to the bank as well.
        if (isPatternIndex (mirroredPattern))
            for (int t = 0; t < Sequencer::numTracks; ++t)
                for (const auto which : trackValues)
                    bankObject (ModelValue::trackSetting (mirroredPattern, t, which)).setValue (liveParameter (t, which).getValue());

        for (int t = 0; t < Sequencer::numTracks; ++t)
        {
            for (const auto which : trackValues)
            {
                auto& destination = liveParameter (t, which);
                const auto value = bankObject (ModelValue::trackSetting (pattern, t, which)).getValue();
                // Values that stay the same are not set again, which spares the host a needless
                // notification.
                if (destination.getValue() != value)
                    destination.setValueNotifyingHost (value);
            }
        }

        hold.handOverForReload();
    }

    // Masks are not touched here or in storeActiveTrackSettings; syncBank copies them itself.
    void PatternModel::loadActiveTrackSettings (int pattern)
    {
        if (! isPatternIndex (pattern))
            return;

        for (int t = 0; t < Sequencer::numTracks; ++t)
        {
            liveParameter (t, TrackValue::speed).setValueNotifyingHost (bank.speed (pattern, t).getValue());
            liveParameter (t, TrackValue::length).setValueNotifyingHost (bank.length (pattern, t).getValue());
        }
    }

    // Takes no claim of its own; syncBank calls it while holding the mirror, so the pattern cannot
    // change halfway through.
    void PatternModel::storeActiveTrackSettings (int pattern)
    {
        if (! isPatternIndex (pattern))
            return;

        for (int t = 0; t < Sequencer::numTracks; ++t)
        {
            bank.speed (pattern, t).setValueNotifyingHost (liveParameter (t, TrackValue::speed).getValue());
            bank.length (pattern, t).setValueNotifyingHost (liveParameter (t, TrackValue::length).getValue());
        }
    }

    void PatternModel::syncBank()
    {
        const auto hold = holdMirror();
        const auto pattern = hold.pattern();
        // While a reload is pending the live values may be out of date, and copying them would
        // overwrite what a restore or paste has just put into the bank.
        if (! isPatternIndex (pattern))
            return;

        for (int t = 0; t < Sequencer::numTracks; ++t)
            bank.mask (pattern, t).setValue (liveParameter (t, TrackValue::mask).getValue());

        storeActiveTrackSettings (pattern);
    }

    //==============================================================================
    ModelValue PatternModel::resolve (const ModelValue& value)
    {
        if (value.kind != ModelValue::Kind::liveTrackValue)
            return value;

        // The pattern is fixed at this moment. The result stays right only while a claim is held,
        // which is why read and write claim first and resolve afterwards.
        return ModelValue::trackSetting (getLivePattern(), value.track, value.trackValue);
    }

    // With 4 mirrored, a track value of 4 is live and one of 6 is in the bank. With -1 mirrored
    // and 4 selected, a track value of 4 is bankShownLive. Swing and step values have no live
    // copy, so they come out as bank.
    PatternModel::Home PatternModel::homeOf (const ModelValue& resolved, int mirroredPattern) const noexcept
    {
        if (resolved.kind != ModelValue::Kind::trackValue)
            return Home::bank;

        if (resolved.pattern == mirroredPattern)
            return Home::live;

        // The reload will copy the bank into the live values; the live parameter
        // shows the value meanwhile.
        if (mirroredPattern == PatternMirror::reloadPending && resolved.pattern == getSelectedPattern())
            return Home::bankShownLive;

        return Home::bank;
    }

    // Expects a value that belongs to a concrete pattern. A host parameter or an unresolved live
    // value must be dealt with before, as objectFor and resolve do, or it would be treated as a
    // step value.
    juce::RangedAudioParameter& PatternModel::bankObject (const ModelValue& value) const noexcept
    {
        if (value.kind == ModelValue::Kind::trackValue)
        {
            switch (value.trackValue)
            {
                case TrackValue::speed: return bank.speed (value.pattern, value.track);
                case TrackValue::length: return bank.length (value.pattern, value.track);
                case TrackValue::mask: break;
            }

            return bank.mask (value.pattern, value.track);
        }

        if (value.kind == ModelValue::Kind::patternSwing)
            return bank.swing (value.pattern);

        if (value.field == ModelValue::delayField)
            return bank.stepTime (value.pattern, value.track, value.step);

        if (value.field == ModelValue::skipField)
            return bank.stepSkip (value.pattern, value.track, value.step);

        if (value.field == ModelValue::repeatsField)
            return bank.stepRepeats (value.pattern, value.track, value.step);

        if (value.field == ModelValue::conditionField)
            return bank.stepCondition (value.pattern, value.track, value.step);

        // A field that matches none of the named ones is itself the modulation index.
        return bank.modulation (value.pattern, value.track, value.step, value.field);
    }

    juce::RangedAudioParameter& PatternModel::objectFor (const ModelValue& value)
    {
        if (value.kind == ModelValue::Kind::hostParameter)
            return *value.parameter;

        if (value.kind == ModelValue::Kind::liveTrackValue)
            return liveParameter (value.track, value.trackValue);

        const auto hold = holdMirror();
        // A pattern waiting for its reload is not Home::live, so its bank object is returned and
        // the live parameter is left out.
        if (homeOf (value, hold.pattern()) == Home::live)
            return liveParameter (value.track, value.trackValue);

        return bankObject (value);
    }

    float PatternModel::read (const ModelValue& value)
    {
        // One claim spans resolving, choosing the object and reading it, so no switch can come
        // between them; the claim inside objectFor nests in it.
        const auto hold = holdMirror();
        return objectFor (resolve (value)).getValue();
    }

    void PatternModel::write (const ModelValue& value, float normalisedValue)
    {
        const auto hold = holdMirror();
        // The mirrored pattern is passed on as it was before the edit, which switchForWindow needs
        // to know where the live values belong.
        writeResolved (resolve (value), normalisedValue, true, hold.pattern());
    }

    void PatternModel::writeDuringGesture (const ModelValue& value, float normalisedValue)
    {
        const auto hold = holdMirror();
        writeResolved (resolve (value), normalisedValue, false, hold.pattern());
    }

    void PatternModel::writeResolved (const ModelValue& resolved, float normalisedValue, bool asGesture, int mirroredPattern)
    {
        auto& object = objectFor (resolved);
        // Snapping first lets the equality test below compare with what would really be held.
        // Without it, a value between two steps would count as a change every time.
        const auto target = snapped (object, normalisedValue);

        const auto set = [asGesture, target] (juce::RangedAudioParameter& destination) {
            if (destination.getValue() == target)
                return;

            // Host parameters hear of an edit inside a change gesture (unless the
            // caller has one going); the bank's objects, which no host sees, are simply set.
            const auto gesture = asGesture && isHostParameter (destination);

            if (gesture)
                destination.beginChangeGesture();

            destination.setValueNotifyingHost (target);

            if (gesture)
                destination.endChangeGesture();
        };

        // The pattern chosen in the window (a click on a letter, its undo or redo) is
        // switched to here, without waiting for an audio block.
        if (&object == &selectedPattern)
        {
            // "PATTERN" must be set before the switch, which reads the new pattern from it. The
            // switch runs even if the value was equal already, since the mirror may still be on
            // another pattern that no audio block has left yet.
            set (object);
            switchForWindow (mirroredPattern);
            return;
        }

        set (object);

        // The other copy of a track value the live parameters show stays in step.
        switch (homeOf (resolved, mirroredPattern))
        {
            // Here object was the live parameter and the bank is the second copy; in the next case
            // it is the other way round, so the live parameter is set with the same gesture rule.
            case Home::live: bankObject (resolved).setValue (target); break;
            case Home::bankShownLive: set (liveParameter (resolved.track, resolved.trackValue)); break;
            case Home::bank: break;
        }
    }

    std::vector<ModelValue> PatternModel::valuesOfPattern (int pattern)
    {
        std::vector<ModelValue> values;
        // One swing, then for each track three settings and one value per field of each step: the
        // exact number pushed below.
        values.reserve ((size_t) (1 + Sequencer::numTracks * (3 + Sequencer::numSteps * ModelValue::numStepFields)));
        values.push_back (ModelValue::swing (pattern));

        for (int t = 0; t < Sequencer::numTracks; ++t)
        {
            for (const auto which : trackValues)
                values.push_back (ModelValue::trackSetting (pattern, t, which));

            for (int s = 0; s < Sequencer::numSteps; ++s)
                for (int field = 0; field < ModelValue::numStepFields; ++field)
                    values.push_back (ModelValue::stepValue (pattern, t, s, field));
        }

        return values;
    }

    //==============================================================================
    void PatternModel::copyPatternToClipboard (int pattern, juce::ValueTree& clipboard)
    {
        const auto hold = holdMirror();
        // Only the mirrored pattern can have newer values in the live parameters. While a reload
        // is pending this test fails and the bank is copied as it stands.
        if (pattern == hold.pattern())
            syncBank();

        PatternTree::writePattern (bank, pattern, clipboard);
    }

    void PatternModel::pastePatternFromClipboard (int pattern, const juce::ValueTree& clipboard)
    {
        PatternTree::readPattern (clipboard, bank, pattern);
    }

    void PatternModel::resetPattern (int pattern)
    {
        bank.swing (pattern).setValueNotifyingHost (bank.swing (pattern).getDefaultValue());

        for (int t = 0; t < Sequencer::numTracks; ++t)
        {
            for (const auto which : trackValues)
            {
                // This is the bank's copy even for the mirrored pattern, so the live values keep
                // the old settings until a reload; clearPattern asks for one.
                auto& object = bankObject (ModelValue::trackSetting (pattern, t, which));
                object.setValueNotifyingHost (object.getDefaultValue());
            }

            for (int s = 0; s < Sequencer::numSteps; ++s)
            {
                for (int k = 0; k < VoiceParams::count; ++k)
                    bank.modulation (pattern, t, s, k).setValue (0.0f);

                bank.stepRepeats (pattern, t, s).setValue (0.0f);
                bank.stepCondition (pattern, t, s).setValue (0.0f);
            }
        }
    }

    void PatternModel::pastePattern (int pattern, const juce::ValueTree& clipboard)
    {
        const auto hold = holdMirror();
        pastePatternFromClipboard (pattern, clipboard);

        // Without the hand-over, the next switch away would store the old live values over the
        // paste. livePatternFor also covers a selected pattern that is still waiting for its
        // reload.
        if (pattern == livePatternFor (hold.pattern()))
            hold.handOverForReload();
    }

    void PatternModel::clearPattern (int pattern)
    {
        const auto hold = holdMirror();
        resetPattern (pattern);

        // As with a paste, the old live values would otherwise be stored back over the cleared
        // pattern at the next switch.
        if (pattern == livePatternFor (hold.pattern()))
            hold.handOverForReload();
    }

    // Writes the bank as it stands. Live edits of the mirrored pattern are sure to be included
    // only if syncBank has run before.
    void PatternModel::writePatternTree (juce::ValueTree& miscData) const
    {
        PatternTree::write (bank, miscData);
        chain.write (miscData);
    }

    // Only the bank and the chain change here; the live parameters keep their values until
    // requestReload makes a block load them.
    void PatternModel::readPatternTree (const juce::ValueTree& miscData)
    {
        PatternTree::read (miscData, bank);
        chain.read (miscData);
    }
}
