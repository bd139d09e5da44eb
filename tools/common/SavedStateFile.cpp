/*
 * Loads a file into memory and lets it pass only when the state reader finds a valid state in it.
 */
#include "SavedStateFile.h"
#include "patterns/StateStreamReader.h"

namespace ORB
{
    namespace SavedStateFile
    {
        juce::Result read (const juce::File& file, juce::MemoryBlock& bytes)
        {
            const auto path = file.getFullPathName();
            bytes.reset();

            if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
                return juce::Result::fail ("cannot read " + path);

            if (bytes.isEmpty())
                return juce::Result::fail (path + " is empty, not a saved state");

            // Callers must go by the Result, not by whether bytes is filled: it still holds the
            // file's content when this check fails.
            if (! StateStreamReader::readState (bytes.getData(), bytes.getSize()).isValid())
                return juce::Result::fail (path + " holds no whole saved state of Sabro Kirune");

            return juce::Result::ok();
        }
    }
}
