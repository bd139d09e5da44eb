#pragma once

#include <atomic>

namespace ORB
{
    /** Fill: on while the window's Fill button is held or latched, or while the fill
        note is held on the pattern channel. Steps with the condition "fill" play only
        then, those with "not fill" only otherwise.

        The window sets its two flags on the message thread; the sound engine sets the
        note's own on the audio thread and reads them all once per block (and at the
        note itself). Nothing of it is saved: fill is played, not programmed.

        The note's fill also ends where its note-off may never come: the engine ends
        it at All Notes Off, All Sound Off and the mode messages on the pattern
        channel, at a change of that channel and where the transport stops. A state
        restore or a program change, on whichever thread the host makes it, asks for
        the same with requestNoteRelease; the engine takes the request at its next
        block. The window's own flags are the user's and are left alone.
    */
    class FillSwitch
    {
    public:
        /** The note on the pattern channel that holds fill: E2, right above the notes
            that select patterns A..P (C1..D#2). */
        static constexpr int midiNote = 52;

        void setHeld (bool isHeld) noexcept { held.store (isHeld, std::memory_order_relaxed); }
        void setLatched (bool isLatched) noexcept { latched.store (isLatched, std::memory_order_relaxed); }
        void setFromMidi (bool isOn) noexcept { fromMidi.store (isOn, std::memory_order_relaxed); }

        bool isHeld() const noexcept { return held.load (std::memory_order_relaxed); }
        bool isLatched() const noexcept { return latched.load (std::memory_order_relaxed); }
        bool isOnFromMidi() const noexcept { return fromMidi.load (std::memory_order_relaxed); }

        bool isOn() const noexcept { return isHeld() || isLatched() || isOnFromMidi(); }

        /** Any thread: the note's fill is to end at the audio thread's next block. */
        void requestNoteRelease() noexcept { noteReleaseRequested.store (true, std::memory_order_relaxed); }

        /** Audio thread: whether a release was asked for since the last call. */
        bool takeNoteReleaseRequest() noexcept
        {
            // Read first, so that a block without a request costs no locked instruction.
            return noteReleaseRequested.load (std::memory_order_relaxed) && noteReleaseRequested.exchange (false, std::memory_order_relaxed);
        }

    private:
        std::atomic<bool> held { false }, latched { false }, fromMidi { false };
        std::atomic<bool> noteReleaseRequested { false };
    };
}
