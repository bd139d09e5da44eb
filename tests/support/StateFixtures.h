#pragma once

#include <juce_core/juce_core.h>

namespace ORB
{
    /** Saved states kept in the repository (tests/fixtures/states, gzip-compressed), so
        that a change which alters what the plug-in saves is caught byte for byte.

        With SABRO_UPDATE_FIXTURES=1 in the environment the tests write the fixtures
        instead of comparing against them; review the difference before committing it.
    */
    namespace StateFixtures
    {
        inline juce::File file (const juce::String& name)
        {
            return juce::File (SABRO_FIXTURE_DIR).getChildFile ("states").getChildFile (name + ".state.gz");
        }

        inline bool updating()
        {
            return juce::SystemStats::getEnvironmentVariable ("SABRO_UPDATE_FIXTURES", {}) == "1";
        }

        inline juce::MemoryBlock read (const juce::String& name)
        {
            juce::MemoryBlock block;
            juce::FileInputStream compressed (file (name));
            if (compressed.openedOk())
            {
                juce::GZIPDecompressorInputStream stream (&compressed, false, juce::GZIPDecompressorInputStream::gzipFormat);
                stream.readIntoMemoryBlock (block);
            }
            return block;
        }

        inline bool write (const juce::String& name, const juce::MemoryBlock& state)
        {
            const auto target = file (name);
            target.getParentDirectory().createDirectory();
            target.deleteFile();

            juce::FileOutputStream out (target);
            if (! out.openedOk())
                return false;

            {
                juce::GZIPCompressorOutputStream stream (out, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
                stream.write (state.getData(), state.getSize());
            }
            out.flush();
            return out.getStatus().wasOk();
        }

        /** Empty when the state equals the fixture (or the fixture was just written);
            otherwise what differs. */
        inline std::string compare (const juce::String& name, const juce::MemoryBlock& state)
        {
            if (updating())
                return write (name, state) ? std::string() : "could not write " + file (name).getFullPathName().toStdString();

            const auto expected = read (name);
            if (expected.isEmpty())
                return "no fixture " + file (name).getFullPathName().toStdString();

            if (expected == state)
                return {};

            const auto size = juce::jmin (expected.getSize(), state.getSize());
            size_t first = 0;
            while (first < size && expected[first] == state[first])
                ++first;

            return "differs from fixture " + name.toStdString() + " at byte " + std::to_string (first)
                 + " (" + std::to_string (state.getSize()) + " bytes, fixture " + std::to_string (expected.getSize()) + ")";
        }
    }
}
