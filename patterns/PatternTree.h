#pragma once

#include "patterns/PatternBank.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ORB
{
    /** The serialised form of the pattern bank: a "miscData" node with "pattern1".."pattern16",
        each with "track1".."track6", each with "step1".."step16". All values are
        normalised (0..1), written as the double of a 32-bit float.

        The pattern clipboard uses the layout of one pattern node, so the same two
        functions move one pattern between the bank and either tree.
    */
    namespace PatternTree
    {
        /** The full structure with placeholder values: pattern nodes with integer 0 for
            "trackspeed"/"tracklength", track masks integer 0, step values 1.0. */
        juce::ValueTree buildDefault();

        /** Writes every pattern of the bank into a "miscData" node, creating missing nodes. */
        void write (const PatternBank& bank, juce::ValueTree& miscData);

        /** Sets every pattern of the bank from a "miscData" node without notifying anyone;
            anything missing reads as 0. */
        void read (const juce::ValueTree& miscData, const PatternBank& bank);

        /** One pattern's tracks and steps into (or from) a node that holds "track1".."track6";
            the pattern's swing is the node's "swing" property, written only when the pattern
            is not straight (0.5). */
        void writePattern (const PatternBank& bank, int pattern, juce::ValueTree& patternNode);
        void readPattern (const juce::ValueTree& patternNode, const PatternBank& bank, int pattern);
    }
}
