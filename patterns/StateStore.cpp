#include "patterns/StateStore.h"
#include "base/HandOverPoints.h"
#include "base/ParameterIds.h"
#include "patterns/PatternTree.h"
#include "patterns/StateIds.h"
#include "patterns/StateStreamReader.h"

#include <cmath>

namespace ORB
{
    namespace
    {
        /** The node the framework takes a parameter's value from. It reads every
            child whose "id" names the parameter, whatever the child's type, one
            after the other, so the last of them decides. */
        juce::ValueTree nodeOf (const juce::ValueTree& root, const juce::String& identifier)
        {
            for (int i = root.getNumChildren(); --i >= 0;)
                if (const auto child = root.getChild (i); child.getProperty (StateIds::id).toString() == identifier)
                    return child;

            return {};
        }

        /** A stored parameter value that is not a finite number would reach the audio
            thread as NaN; such a "value" is dropped from every node the framework reads
            for a parameter, so the parameter takes its default. */
        void dropNonFiniteParameterValues (juce::ValueTree& root, const juce::AudioProcessorValueTreeState& parameters)
        {
            for (auto child : root)
            {
                if (parameters.getParameter (child.getProperty (StateIds::id).toString()) == nullptr)
                    continue;

                if (const auto* value = child.getPropertyPointer (StateIds::value))
                    if (! std::isfinite (static_cast<double> (*value)))
                        child.removeProperty (StateIds::value, nullptr);
            }
        }
    }

    StateStore::StateStore (juce::AudioProcessorValueTreeState& p, PatternModel& m, SequencerSettings& s, MidiLearn& l,
                            std::atomic<bool>& restoredFlag)
        : parameters (p),
          model (m),
          settings (s),
          learnt (l),
          restored (restoredFlag),
          patternTree (PatternTree::buildDefault())
    {
    }

    void StateStore::save (juce::MemoryBlock& destination)
    {
        // The audio thread switches nothing while the live values and the bank are
        // written out together.
        const auto hold = model.holdMirror();
        const juce::ScopedLock scope (lock);

        // What the audio thread changed (a pattern switch, a pattern chosen by MIDI) is
        // told first, so the parameter nodes below hold it even before the message
        // thread's timer has passed it on; so is what a learnt controller moved, and a
        // controller just learnt is saved with the others.
        learnt.followAudioThread();
        model.deliverPendingParameterChanges();
        model.syncBank();
        model.writePatternTree (patternTree);
        settings.write (patternTree);
        learnt.write (patternTree);

        // A copy brings the parameter nodes up to date; the pattern tree is attached to
        // it only while it is written, so it never sits in the live parameter tree.
        auto root = parameters.copyState();
        if (auto stale = root.getChildWithName (StateIds::miscData); stale.isValid())
            root.removeChild (stale, nullptr);

        keepStoredValues (root);
        dropCharacterDefaults (root);
        root.appendChild (patternTree, nullptr);
        root.setProperty (StateIds::version, StateIds::currentVersion, nullptr);

        destination.reset();
        {
            juce::MemoryOutputStream stream (destination, false);
            root.writeToStream (stream);
        }

        root.removeChild (patternTree, nullptr);
    }

    void StateStore::keepStoredValues (juce::ValueTree& root) const
    {
        for (auto child : root)
        {
            if (! child.hasType (StateIds::param))
                continue;

            const auto identifier = child[StateIds::id].toString();
            const auto found = restoredValues.find (identifier);
            if (found == restoredValues.end())
                continue;

            if (const auto* parameter = parameters.getParameter (identifier); parameter != nullptr && parameter->getValue() == found->second.normalised)
                child.setProperty (StateIds::value, found->second.stored, nullptr);
        }
    }

    void StateStore::dropCharacterDefaults (juce::ValueTree& root) const
    {
        for (int i = root.getNumChildren(); --i >= 0;)
        {
            const auto child = root.getChild (i);
            if (! child.hasType (StateIds::param))
                continue;

            const auto identifier = child[StateIds::id].toString();
            if (! ParameterIds::isCharacter (identifier))
                continue;

            if (const auto* parameter = parameters.getParameter (identifier); parameter != nullptr && parameter->getValue() == parameter->getDefaultValue())
                root.removeChild (i, nullptr);
        }
    }

    bool StateStore::restore (const void* data, int sizeInBytes, Values values, Controllers controllers)
    {
        // Anything that is not a whole state tree changes nothing at all: neither the
        // parameters nor the patterns the user has edited since the last save.
        auto tree = StateStreamReader::readState (data, (size_t) juce::jmax (0, sizeInBytes));
        if (! tree.isValid())
            return false;

        {
            // One hand-over: the audio thread neither stores the live values into the
            // bank nor loads them from it until the whole state is in, and then reloads
            // the selected pattern from the new bank.
            const auto hold = model.holdMirror();
            const MidiLearn::Pause quiet (learnt);
            const juce::ScopedLock scope (lock);
            HandOverPoints::reached ("state restore: started");

            // The parameter tree compares what it restores with what it last heard;
            // a pattern the audio thread chose from MIDI, or a value a learnt controller
            // moved, must have been heard of.
            learnt.followAudioThread();
            model.deliverPendingParameterChanges();
            replace (tree, values, controllers);
            hold.handOverForReload();
        }

        HandOverPoints::reached ("state restore: handed over");
        restored.store (true);
        return true;
    }

    void StateStore::replace (juce::ValueTree tree, Values values, Controllers controllers)
    {
        // The first pattern node is the bank's; none stays in the parameter tree, so a
        // stale copy can never be written back beside the current one.
        juce::ValueTree restoredPatterns;
        for (int i = tree.getNumChildren(); --i >= 0;)
        {
            if (tree.getChild (i).hasType (StateIds::miscData))
            {
                restoredPatterns = tree.getChild (i);
                tree.removeChild (i, nullptr);
            }
        }

        // The controllers first, so they are the new state's when the pause ends.
        if (controllers == Controllers::fromState)
            learnt.read (restoredPatterns);

        dropNonFiniteParameterValues (tree, parameters);

        std::map<juce::String, juce::var> stored;
        if (values == Values::asStored)
            for (auto* parameter : parameters.processor.getParameters())
                if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
                    if (const auto node = nodeOf (tree, ranged->paramID); node.hasProperty (StateIds::value))
                        stored[ranged->paramID] = node[StateIds::value];

        parameters.replaceState (tree);
        HandOverPoints::reached ("state restore: parameters replaced");

        restoredValues.clear();
        for (const auto& [identifier, value] : stored)
            if (const auto* parameter = parameters.getParameter (identifier))
                restoredValues[identifier] = { value, parameter->getValue() };

        if (restoredPatterns.isValid())
        {
            patternTree = restoredPatterns;
            model.readPatternTree (patternTree);
            HandOverPoints::reached ("state restore: patterns read");
            settings.read (patternTree);
        }
    }
}
