#pragma once

#include <juce_core/juce_core.h>

namespace ORB
{
    /** A saved state of the plug-in in a file, as the command-line tools take it with
        --preset: a user preset ("QK<n>preset<name>.bin") or the bytes a host saved.

        The plug-in ignores bytes that are no saved state of it and keeps what it had,
        and a host learns nothing of that; so the tools check the bytes first with the
        reader the plug-in itself restores with, and report a file it would ignore.
    */
    namespace SavedStateFile
    {
        /** Reads the file into bytes; fails, naming the file and the reason, when it
            cannot be read, is empty or holds no saved state. */
        juce::Result read (const juce::File& file, juce::MemoryBlock& bytes);
    }
}
