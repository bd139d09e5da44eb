#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ORB
{
    /** One of the 32 numbered user preset slots: a file in the preset folder whose
        name is "QK" + n + "preset" + display name + ".bin" and whose content is the
        plug-in's saved state.

        Constructing a slot opens it: it finds the slot's file in the folder, or
        creates "QK<n>presetUser <n>.bin" empty when there is none. A slot that could
        not be opened (no folder, a folder that cannot be created or written) has no
        file and an empty name, and all its operations do nothing.

        Nothing is ever reported to the user: every operation either does its whole
        job or leaves the file, the name and the plug-in state as they were, and says
        which through its return value. Message thread only.
    */
    class UserPresetSlot
    {
    public:
        static constexpr int numSlots = 32;

        /** Opens slot number slotNumber (1..numSlots) in folder, creating the folder
            and an empty slot file when they are missing.
        */
        UserPresetSlot (const juce::File& folder, int slotNumber);

        int getSlotNumber() const noexcept                 { return slotNumber; }

        /** The slot's file, or a default-constructed File when the slot is closed. */
        const juce::File& getFile() const noexcept         { return file; }

        bool isOpen() const noexcept                       { return file != juce::File(); }

        /** The name shown for the slot; empty when it is closed. */
        juce::String getDisplayName() const;

        /** Writes the processor's current state into the slot file. The bytes go to a
            temporary file beside it first, which replaces the slot file only once it
            is completely written, so a failed write leaves the previous preset whole.
        */
        bool save (juce::AudioProcessor& processor) const;

        /** Restores the processor's state from the slot file. An empty (never saved)
            or unreadable file changes nothing.
        */
        bool load (juce::AudioProcessor& processor) const;

        /** The slot file's bytes; false (and nothing read) for an empty (never saved),
            missing or unreadable file. */
        bool read (juce::MemoryBlock& state) const;

        /** Renames the slot file so that the slot shows newName; an empty name (after
            trimming white space) brings back the default "User <n>". Refused, with the
            file and the name unchanged, when the name is not acceptable (see
            isAcceptableName) or when another file already has the target name.
        */
        bool rename (const juce::String& newName);

        //==============================================================================
        /** "User " + n: the name of a slot that was never named. */
        static juce::String defaultName (int slotNumber);

        /** "QK" + n + "preset": the start of every file name of slot n. */
        static juce::String fileNamePrefix (int slotNumber);

        /** The display name for a slot file: its name with every "QK<n>preset" and
            every ".bin" taken out.
        */
        static juce::String displayNameFor (const juce::File& slotFile, int slotNumber);

        /** True if the (already trimmed) text may become part of a slot file name. */
        static bool isAcceptableName (const juce::String& name);

        /** The longest name accepted, in characters and in UTF-8 bytes; with the
            longest prefix and ".bin" the file name stays within 255 bytes.
        */
        static constexpr int maximumNameLength = 64;
        static constexpr int maximumNameBytes = 240;

        /** Where save writes before it replaces the slot file. Hidden, and it does not
            match the slot's file name pattern, so a leftover of an interrupted save is
            never taken for the slot's preset.
        */
        juce::File getSaveTemporaryFile() const;

    private:
        void open (const juce::File& folder);

        const int slotNumber;
        juce::File folder, file;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserPresetSlot)
    };
}
