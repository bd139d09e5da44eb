#pragma once

#include <juce_core/juce_core.h>

namespace ORB
{
    /** A fresh folder under the system's temporary folder, deleted with everything in
        it when the object goes away; stands in for the user's Documents folder so no
        test touches the real one.
    */
    class ScopedTemporaryFolder
    {
    public:
        // A name no other test process picks: the suites run side by side, and two
        // of them asking for "the next free name" at once could be given the same.
        ScopedTemporaryFolder()
            : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile ("SabroPresetTest-" + juce::Uuid().toString(), {}, false))
        {
            root.createDirectory();
        }

        ~ScopedTemporaryFolder()
        {
            root.deleteRecursively (false);
        }

        const juce::File& getRoot() const noexcept { return root; }

        /** Where the preset folder goes inside the temporary Documents folder. */
        juce::File presetFolder() const { return root.getChildFile ("Sabro Kirune Presets"); }

        /** Every file and folder below the root, as sorted relative paths with '/'
            between folders on every platform. */
        juce::StringArray listing() const
        {
            juce::StringArray names;
            for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*",
                                                                    juce::File::findFilesAndDirectories))
                names.add (entry.getFile().getRelativePathFrom (root).replaceCharacter ('\\', '/'));
            names.sort (false);
            return names;
        }

    private:
        const juce::File root;

        JUCE_DECLARE_NON_COPYABLE (ScopedTemporaryFolder)
    };
}
