/*
 * Keeps the identity of the loaded kit and derives its edited mark by comparing whole states byte
 * for byte rather than by following single edits. A load or save replaces the identity together
 * with its reference state; later comparisons pass through one setter that stays silent unless the
 * mark flips. Each change ends in a synchronous round of the listeners, who can then read the new
 * text back from here.
 */
#include "patterns/LoadedKit.h"

#include <algorithm>

namespace ORB
{
    void LoadedKit::set (Identity newIdentity)
    {
        identity = std::move (newIdentity);
        // Cleared directly: setEdited would stay silent if the mark was already clear, and would
        // tell the listeners a second time if it was set.
        edited = false;
        tellListeners();
    }

    void LoadedKit::compareWith (const juce::MemoryBlock& currentState)
    {
        // An unknown kit has nothing to be compared with: it shows no mark.
        setEdited (identity.source != Source::unknown && currentState != identity.stateWhenLoaded);
    }

    void LoadedKit::renameSlot (int slot, const juce::String& newName)
    {
        if (! isUserSlot (slot) || identity.name == newName)
            return;

        // Only the name changes; the reference state and the mark stay as they were.
        identity.name = newName;
        tellListeners();
    }

    void LoadedKit::setEdited (bool isNowEdited)
    {
        if (edited == isNowEdited)
            return;

        edited = isNowEdited;
        tellListeners();
    }

    void LoadedKit::addListener (Listener* listener)
    {
        if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
            listeners.push_back (listener);
    }

    void LoadedKit::removeListener (Listener* listener)
    {
        listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
    }

    void LoadedKit::tellListeners()
    {
        // A listener may stop listening (a window closing) while another is told: each
        // is told only while it still listens.
        const auto toTell = listeners;
        // Walking the copy also keeps the loop valid when a callback adds or removes listeners;
        // one added meanwhile first hears of the next change.
        for (auto* listener : toTell)
            if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
                listener->loadedKitChanged();
    }

    juce::String LoadedKit::getDisplayText() const
    {
        if (identity.source == Source::unknown)
            return juce::CharPointer_UTF8 (unknownName);

        return identity.name + (edited ? editedMark : "");
    }

    juce::String LoadedKit::getDescription() const
    {
        switch (identity.source)
        {
            case Source::factory:
                return "Factory kit \"" + identity.name + "\"" + (edited ? ", edited since it was loaded" : "");
            case Source::user:
                return "User preset " + juce::String (identity.number) + " \"" + identity.name + "\""
                       + (edited ? ", edited since it was loaded or saved" : "");
            case Source::unknown:
                break;
        }

        return "A state the host restored (a project, its undo): where it came from is not saved with it";
    }
}
