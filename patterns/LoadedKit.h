#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace ORB
{
    /** Which kit the window shows as loaded: a factory program or a user preset, by
        name, and whether it has been edited since.

        "Edited" means that saving now would store other bytes than the kit had when it
        was loaded or saved: the state right after the load (or save) is kept, and each
        later comparison with the current state sets or clears the mark. So any undoable
        edit sets it, and undoing back to the loaded kit clears it again.

        None of this is saved. A state the host restores says nothing of where it came
        from, so after a restore that is not the loaded kit the kit is unknown (no name).

        Message thread only (a processor made on another thread sets its first kit
        there, before anyone listens); listeners are told, synchronously, of every
        change of what is shown.
    */
    class LoadedKit
    {
    public:
        struct Listener
        {
            virtual ~Listener() = default;
            virtual void loadedKitChanged() = 0;
        };

        void addListener (Listener*);
        void removeListener (Listener*);

        enum class Source
        {
            unknown, // a state the host restored
            factory, // number: the program's index
            user     // number: the slot, 1..32
        };

        struct Identity
        {
            Source source = Source::unknown;
            int number = -1;
            juce::String name;
            juce::MemoryBlock stateWhenLoaded;
        };

        LoadedKit() = default;

        /** A load or a save: the kit as it is now. */
        void set (Identity);

        /** Sets or clears the edited mark by the state as it is now. */
        void compareWith (const juce::MemoryBlock& currentState);

        /** A renamed user slot renames the kit when it is the loaded one. */
        void renameSlot (int slot, const juce::String& newName);

        const Identity& getIdentity() const noexcept { return identity; }
        bool isEdited() const noexcept { return edited; }
        bool isFactoryProgram (int index) const noexcept { return identity.source == Source::factory && identity.number == index; }
        bool isUserSlot (int slot) const noexcept { return identity.source == Source::user && identity.number == slot; }

        /** What the window shows: the name, "*" after it once edited; "—" when unknown. */
        juce::String getDisplayText() const;

        /** The longer form for a tooltip or a screen reader. */
        juce::String getDescription() const;

        static constexpr const char* editedMark = " *";
        static constexpr const char* unknownName = "\xe2\x80\x94"; // an em dash

    private:
        void setEdited (bool);
        void tellListeners();

        std::vector<Listener*> listeners;
        Identity identity;
        bool edited = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadedKit)
    };
}
