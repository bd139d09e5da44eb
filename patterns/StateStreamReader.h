#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ORB
{
    /** Reads a value tree from the binary form that ValueTree::writeToStream produces,
        refusing anything that is not such a stream.

        The framework's own reader trusts its input: it pre-allocates whatever child
        count a stream claims, recurses as deep as the stream nests and returns a
        partial tree for a truncated stream. State comes from hosts and preset files,
        so this reader checks every count against the bytes that are left, limits the
        nesting depth, and returns an invalid tree unless the whole tree was read.
    */
    namespace StateStreamReader
    {
        /** Deepest nesting of nodes (and of array values) that is accepted. */
        constexpr int maximumDepth = 32;

        juce::ValueTree read (const void* data, size_t numBytes);

        /** The plug-in's saved state in these bytes: a whole tree whose root is
            "Parameters"; an invalid tree for anything else. */
        juce::ValueTree readState (const void* data, size_t numBytes);
    }
}
