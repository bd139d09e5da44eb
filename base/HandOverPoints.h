#pragma once

namespace ORB
{
    /** The places where a thread other than the audio thread has handed part of a
        change to the audio thread, and an audio block could run before the rest
        follows: inside a state restore, between an edit's reads and writes, between
        the window's reading of a published flag and its acting on it.

        The code passes each place with reached(). Nothing happens there unless an
        observer is attached; the interleaving tests attach one that runs audio blocks
        at each place in turn. Without an observer, passing a place costs one atomic
        load.
    */
    namespace HandOverPoints
    {
        using Observer = void (*) (void* context, const char* place);

        /** Attaches (or, with nullptr, detaches) the one observer of this process. */
        void setObserver (Observer, void* context) noexcept;

        void reached (const char* place) noexcept;
    }
}
