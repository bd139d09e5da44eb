#pragma once

#include <juce_core/juce_core.h>

namespace ORB
{
    class StateStore;

    /** The factory presets embedded in the module, offered to the host as programs.

        A program is a state stream in the module's resources ("preset" + name + "_bin").
        The list is built once; renaming a program changes only the name it is listed
        under, so a renamed program no longer finds its resource.
    */
    class ProgramList
    {
    public:
        ProgramList();

        /** The program every new instance starts with. */
        static constexpr const char* defaultProgramName = "QK808";

        int size() const noexcept                           { return programNames.size(); }
        bool contains (int index) const noexcept            { return juce::isPositiveAndBelow (index, size()); }

        /** The program loaded last; a new list names the default program. */
        int getCurrent() const noexcept                     { return current; }
        void setCurrent (int index) noexcept                { current = index; }

        /** The name a host shows: the resource name's underscores as blanks. */
        juce::String getName (int index) const;
        void rename (int index, const juce::String& newName);

        /** The embedded state of a program; an empty block when there is none. */
        juce::MemoryBlock getState (int index) const;

        /** Makes a program the current one and restores its state, handing the selected
            pattern over for a reload. A program without a state (one renamed away from
            its resource) only becomes current. Returns whether a state was restored. */
        bool select (int index, StateStore&);

        /** The index of a program by the name a host shows, or -1. */
        int indexOf (const juce::String& name) const;

    private:
        juce::StringArray programNames;   // resource names without "preset" and "_bin"
        int current = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramList)
    };
}
