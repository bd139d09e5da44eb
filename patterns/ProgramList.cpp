/*
 * Builds the list of programs from the names of the embedded resources and loads a chosen one
 * through the StateStore. Names are kept in their resource form, because getState rebuilds the
 * resource name from them; getName converts them for display, and indexOf searches that displayed
 * form.
 */
#include "patterns/ProgramList.h"
#include "patterns/StateStore.h"

#include <BinaryData.h>

namespace ORB
{
    ProgramList::ProgramList()
    {
        // Every embedded state whose resource name starts with "preset", in table order;
        // the two hidden presets start with "XX" and are left out.
        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        {
            const juce::String name (BinaryData::namedResourceList[i]);
            // "presetQK808_bin" has 15 characters, so characters 6 to 10 are kept: "QK808".
            if (name.startsWith ("preset") && name.endsWith ("_bin"))
                programNames.add (name.substring (6, name.length() - 4));
        }

        // Must follow the loop, as it searches the finished list. A default that is not found
        // gives -1, which becomes the first program.
        current = juce::jmax (0, indexOf (defaultProgramName));
    }

    juce::String ProgramList::getName (int index) const
    {
        if (! contains (index))
            return {};

        return programNames[index].replaceCharacter ('_', ' ');
    }

    void ProgramList::rename (int index, const juce::String& newName)
    {
        if (contains (index))
            programNames.set (index, newName);
    }

    juce::MemoryBlock ProgramList::getState (int index) const
    {
        if (! contains (index))
            return {};

        const auto resourceName = "preset" + programNames[index] + "_bin";
        int size = 0;
        const auto* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size);
        return data != nullptr && size > 0 ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
    }

    bool ProgramList::select (int index, StateStore& state)
    {
        if (! contains (index))
            return false;

        current = index;
        const auto data = getState (index);
        // With asLoaded the store keeps none of the state's raw parameter values for later saves.
        return ! data.isEmpty() && state.restore (data.getData(), (int) data.getSize(), StateStore::Values::asLoaded);
    }

    int ProgramList::indexOf (const juce::String& name) const
    {
        // A name with underscores never matches, and of equal names the first wins.
        for (int i = 0; i < size(); ++i)
            if (getName (i) == name)
                return i;

        return -1;
    }
}
