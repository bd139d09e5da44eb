/*
 * Converts between the pattern bank's parameters and a nested tree of patterns, tracks and steps.
 * Writing and reading the whole bank walk its patterns and pass each pattern's node to
 * writePattern or readPattern, which also work alone on a single node. Bank indices count from 0
 * and node names from 1, hence the + 1 in the lookups. Writing reuses the nodes it finds and
 * creates those it lacks; reading leaves the tree as it is and sets a value even where the tree
 * has none. Edits pass a null undo manager, so they leave no undo steps.
 */
#include "patterns/PatternTree.h"
#include "patterns/StateIds.h"

#include <cmath>

namespace ORB
{
    namespace PatternTree
    {
        namespace
        {
            /** Normalised values are stored as the double of the holder's float. */
            juce::var normalised (const juce::AudioProcessorParameter& holder)
            {
                return (double) holder.getValue();
            }

            /** A stored number as a normalised float: anything missing, unreadable or
                non-finite reads as 0, so a damaged tree can never put NaN into the bank. */
            float readNormalised (const juce::ValueTree& node, const juce::Identifier& name)
            {
                // The pointer is also null when the node itself is invalid, so callers can pass
                // the result of a failed child lookup without testing it.
                const auto* property = node.getPropertyPointer (name);
                if (property == nullptr)
                    return 0.0f;

                // Narrowed to float before the check, so that a double too large for a float, such
                // as 1e300, is caught as infinite. The check has to precede the clamp, because NaN
                // fails every comparison and would pass through jlimit; a finite 1.7 becomes 1.
                const auto value = static_cast<float> (static_cast<double> (*property));
                return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
            }

            // The returned tree is a handle to shared data, so properties set on it land in the
            // child held by the parent.
            juce::ValueTree getOrCreateChild (juce::ValueTree& parent, const juce::Identifier& type)
            {
                return parent.getOrCreateChildWithName (type, nullptr);
            }
        }

        juce::ValueTree buildDefault()
        {
            juce::ValueTree miscData { StateIds::miscData };

            for (int p = 1; p <= PatternBank::numPatterns; ++p)
            {
                juce::ValueTree patternNode { StateIds::pattern (p) };
                // These two sit on the pattern node, whereas writePattern and readPattern use the
                // same names on the track nodes. The zeros here are therefore neither overwritten
                // nor read by them.
                patternNode.setProperty (StateIds::trackSpeed, 0, nullptr);
                patternNode.setProperty (StateIds::trackLength, 0, nullptr);

                for (int t = 1; t <= PatternBank::numTracks; ++t)
                {
                    juce::ValueTree trackNode { StateIds::track (t) };
                    trackNode.setProperty (StateIds::mask (t), 0, nullptr);

                    for (int s = 1; s <= PatternBank::numSteps; ++s)
                    {
                        juce::ValueTree stepNode { StateIds::step (s) };
                        // Step values need an explicit 1.0, since readNormalised would turn an
                        // absent one into 0.
                        for (int k = 0; k < VoiceParams::count; ++k)
                            stepNode.setProperty (StateIds::voiceParam (k), 1.0, nullptr);
                        stepNode.setProperty (StateIds::time, 1.0, nullptr);
                        stepNode.setProperty (StateIds::skip, 1.0, nullptr);
                        trackNode.appendChild (stepNode, nullptr);
                    }

                    patternNode.appendChild (trackNode, nullptr);
                }

                miscData.appendChild (patternNode, nullptr);
            }

            return miscData;
        }

        void writePattern (const PatternBank& bank, int pattern, juce::ValueTree& patternNode)
        {
            // Straight patterns carry no swing at all, so they are written as they always were.
            const auto& swing = bank.swing (pattern);
            // Swing is stored in its own range rather than normalised, because the default it is
            // compared with is in that range. The property has to be removed for a straight
            // pattern: the node may be left from an earlier write, and its old swing would
            // otherwise come back on the next read.
            if (const auto value = swing.convertFrom0to1 (swing.getValue()); value != Sequencer::swing.defaultValue)
                patternNode.setProperty (StateIds::swing, (double) value, nullptr);
            else
                patternNode.removeProperty (StateIds::swing, nullptr);

            for (int t = 0; t < PatternBank::numTracks; ++t)
            {
                auto trackNode = getOrCreateChild (patternNode, StateIds::track (t + 1));
                // The track number is part of the mask's property name as well as the node's: the
                // third track has t = 2 and keeps "mask3" inside "track3".
                trackNode.setProperty (StateIds::mask (t + 1), normalised (bank.mask (pattern, t)), nullptr);
                trackNode.setProperty (StateIds::trackSpeed, normalised (bank.speed (pattern, t)), nullptr);
                trackNode.setProperty (StateIds::trackLength, normalised (bank.length (pattern, t)), nullptr);

                for (int s = 0; s < PatternBank::numSteps; ++s)
                {
                    auto stepNode = getOrCreateChild (trackNode, StateIds::step (s + 1));
                    for (int k = 0; k < VoiceParams::count; ++k)
                        stepNode.setProperty (StateIds::voiceParam (k), normalised (bank.modulation (pattern, t, s, k)), nullptr);

                    stepNode.setProperty (StateIds::time, normalised (bank.stepTime (pattern, t, s)), nullptr);
                    stepNode.setProperty (StateIds::skip, normalised (bank.stepSkip (pattern, t, s)), nullptr);
                }
            }
        }

        void readPattern (const juce::ValueTree& patternNode, const PatternBank& bank, int pattern)
        {
            // Unlike every other value, a missing swing means straight, not 0.
            auto& swing = bank.swing (pattern);
            const auto* stored = patternNode.getPropertyPointer (StateIds::swing);
            const auto value = stored != nullptr ? static_cast<float> (static_cast<double> (*stored)) : Sequencer::swing.defaultValue;
            // convertTo0to1 snaps the number to the parameter's legal range first, so an
            // out-of-range swing needs no clamp of its own; only a non-finite one has to be
            // replaced beforehand.
            swing.setValue (swing.convertTo0to1 (std::isfinite (value) ? value : Sequencer::swing.defaultValue));

            for (int t = 0; t < PatternBank::numTracks; ++t)
            {
                // A missing track gives an invalid node, whose child lookups give invalid steps in
                // turn, so the whole track is set to 0 without a special case.
                const auto trackNode = patternNode.getChildWithName (StateIds::track (t + 1));
                bank.mask (pattern, t).setValue (readNormalised (trackNode, StateIds::mask (t + 1)));
                bank.speed (pattern, t).setValue (readNormalised (trackNode, StateIds::trackSpeed));
                bank.length (pattern, t).setValue (readNormalised (trackNode, StateIds::trackLength));

                for (int s = 0; s < PatternBank::numSteps; ++s)
                {
                    const auto stepNode = trackNode.getChildWithName (StateIds::step (s + 1));
                    for (int k = 0; k < VoiceParams::count; ++k)
                        bank.modulation (pattern, t, s, k).setValue (readNormalised (stepNode, StateIds::voiceParam (k)));

                    bank.stepTime (pattern, t, s).setValue (readNormalised (stepNode, StateIds::time));
                    bank.stepSkip (pattern, t, s).setValue (readNormalised (stepNode, StateIds::skip));
                }
            }
        }

        void write (const PatternBank& bank, juce::ValueTree& miscData)
        {
            for (int p = 0; p < PatternBank::numPatterns; ++p)
            {
                auto patternNode = getOrCreateChild (miscData, StateIds::pattern (p + 1));
                writePattern (bank, p, patternNode);
            }
        }

        void read (const juce::ValueTree& miscData, const PatternBank& bank)
        {
            // A pattern without a node is read all the same: its tracks go to 0 and its swing to
            // the default, so nothing of the bank's previous content survives.
            for (int p = 0; p < PatternBank::numPatterns; ++p)
                readPattern (miscData.getChildWithName (StateIds::pattern (p + 1)), bank, p);
        }
    }
}
