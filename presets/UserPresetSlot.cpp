#include "presets/UserPresetSlot.h"

#include <limits>

namespace ORB
{
    namespace
    {
        const juce::String fileExtension (".bin");

        bool isControlCharacter (juce::juce_wchar c) noexcept
        {
            return c < 0x20 || (c >= 0x7f && c <= 0x9f);
        }
    }

    UserPresetSlot::UserPresetSlot (const juce::File& folderToUse, int slot)
        : slotNumber (slot)
    {
        open (folderToUse);
    }

    void UserPresetSlot::open (const juce::File& folderToUse)
    {
        if (folderToUse == juce::File() || slotNumber < 1 || slotNumber > numSlots)
            return;

        if (! folderToUse.isDirectory() && ! folderToUse.createDirectory().wasOk())
            return;

        if (! folderToUse.isDirectory() || ! folderToUse.hasWriteAccess())
            return;

        // Files only, and not hidden ones: an interrupted save's temporary file must
        // never be taken for the preset. Sorted, so that a folder holding two files of
        // one slot always opens the same one.
        auto matches = folderToUse.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles,
                                                   false, fileNamePrefix (slotNumber) + "*");
        matches.sort();

        if (! matches.isEmpty())
        {
            folder = folderToUse;
            file = matches.getFirst();
            return;
        }

        const auto fresh = folderToUse.getChildFile (fileNamePrefix (slotNumber) + defaultName (slotNumber) + fileExtension);

        if (fresh.create().wasOk() && fresh.existsAsFile())
        {
            folder = folderToUse;
            file = fresh;
        }
    }

    juce::String UserPresetSlot::getDisplayName() const
    {
        return isOpen() ? displayNameFor (file, slotNumber) : juce::String();
    }

    juce::File UserPresetSlot::getSaveTemporaryFile() const
    {
        if (! isOpen())
            return {};

        return folder.getChildFile ("." + fileNamePrefix (slotNumber) + ".saving");
    }

    bool UserPresetSlot::save (juce::AudioProcessor& processor) const
    {
        if (! isOpen() || ! file.existsAsFile())
            return false;

        juce::MemoryBlock state;
        processor.getStateInformation (state);

        // Something that is not a plain file in the way (a folder, say) is left alone.
        const auto temporary = getSaveTemporaryFile();

        if (temporary.isDirectory() || ! temporary.deleteFile())
            return false;

        const auto written = [&]
        {
            juce::FileOutputStream stream (temporary);

            if (! stream.openedOk() || ! stream.write (state.getData(), state.getSize()))
                return false;

            stream.flush();
            return stream.getStatus().wasOk();
        }();

        // Renaming within one folder replaces the slot file in one step: a reader
        // sees either the old preset or the new one, never a part of either.
        if (written && temporary.replaceFileIn (file))
            return true;

        temporary.deleteFile();
        return false;
    }

    bool UserPresetSlot::read (juce::MemoryBlock& state) const
    {
        if (! isOpen() || ! file.existsAsFile())
            return false;

        juce::MemoryBlock data;

        if (! file.loadFileAsData (data) || data.isEmpty()
            || data.getSize() > (size_t) std::numeric_limits<int>::max())
            return false;

        state = std::move (data);
        return true;
    }

    bool UserPresetSlot::load (juce::AudioProcessor& processor) const
    {
        juce::MemoryBlock data;
        if (! read (data))
            return false;

        processor.setStateInformation (data.getData(), (int) data.getSize());
        return true;
    }

    bool UserPresetSlot::rename (const juce::String& newName)
    {
        if (! isOpen() || ! file.existsAsFile())
            return false;

        auto name = newName.trim();

        if (name.isEmpty())
            name = defaultName (slotNumber);

        if (! isAcceptableName (name))
            return false;

        const auto target = folder.getChildFile (fileNamePrefix (slotNumber) + name + fileExtension);

        // The name rules already keep the target beside the slot file; this makes sure
        // of it whatever the name rules become.
        if (target.getParentDirectory() != folder)
            return false;

        if (target.getFullPathName() == file.getFullPathName())
            return true;

        // Moving onto another file would delete it. Where file names ignore case the
        // target may be the slot file itself under a different spelling, which is a
        // plain rename.
        if (target.exists() && target != file)
            return false;

        if (! file.moveFileTo (target))
            return false;

        file = target;
        return true;
    }

    //==============================================================================
    juce::String UserPresetSlot::defaultName (int slot)
    {
        return "User " + juce::String (slot);
    }

    juce::String UserPresetSlot::fileNamePrefix (int slot)
    {
        return "QK" + juce::String (slot) + "preset";
    }

    juce::String UserPresetSlot::displayNameFor (const juce::File& slotFile, int slot)
    {
        return slotFile.getFileName().replace (fileNamePrefix (slot), {}).replace (fileExtension, {});
    }

    bool UserPresetSlot::isAcceptableName (const juce::String& name)
    {
        // The name becomes part of a file name, so it must not be able to say anything
        // but a name:
        // - separators would put the file into another folder, and the path builder
        //   resolves ".." steps, so "x/../../y" would leave the preset folder;
        // - <>:"|?* and control characters are refused by Windows file systems; a
        //   preset folder may be copied between systems, so they are refused everywhere;
        // - ".." and dots at either end mean nothing between the fixed prefix and
        //   ".bin", but they are what path steps are made of and Windows drops trailing
        //   dots silently, so they are refused rather than depended upon;
        // - the length limits keep the whole file name under the common 255-byte
        //   limit however many bytes each character takes.
        // Reserved device names (CON, NUL, COM1...) are harmless here and are accepted:
        // they are reserved only as a whole file name, and the file name always starts
        // with "QK<n>preset".
        if (name.isEmpty() || name != name.trim())
            return false;

        if (name.length() > maximumNameLength || name.getNumBytesAsUTF8() > (size_t) maximumNameBytes)
            return false;

        if (name.containsAnyOf ("<>:\"/\\|?*") || name.contains ("..")
            || name.startsWithChar ('.') || name.endsWithChar ('.'))
            return false;

        for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
            if (isControlCharacter (*p))
                return false;

        return true;
    }
}
