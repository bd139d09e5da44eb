#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

namespace ORB
{
    /** Which pattern the live "ACTIVE TRACK" parameters mirror, and the one hand-over
        through which the threads change that.

        Threads and what they own:
        - The audio thread switches the mirror to the selected pattern at the start of a
          block: it takes the mirror with tryTake, moves the values and publishes the
          new pattern with release. It never waits: while another thread holds the
          mirror, the switch is left to a later block.
        - Every other thread (the message thread's edits and menus, a host's state
          thread) holds the mirror through a Claim while it reads or writes the
          mirrored pattern's values, the bank's track settings or "PATTERN" as a unit.
          A claim waits only for a switch already under way (a few dozen stores);
          claims of two such threads are served one after the other, and claims nest
          on one thread.
        While a claim is held, the audio thread neither stores into the bank nor loads
        from it; the live values go on playing as they are. A claim may end by handing
        the selected pattern over for a reload: the next block then loads it from the
        bank without storing anything back.
    */
    class PatternMirror
    {
    public:
        /** No pattern mirrored: the next audio block loads the selected one. */
        static constexpr int reloadPending = -1;

        PatternMirror() = default;

        //==============================================================================
        /** Audio thread: the mirrored pattern as last published (a value below
            reloadPending while a claim holds it). */
        int peek() const noexcept                       { return state.load (std::memory_order_acquire); }

        /** Audio thread: takes the mirror unless another thread holds it; `mirrored` is
            then the pattern mirrored until now (or reloadPending), and release must
            follow. */
        bool tryTake (int& mirrored) noexcept;

        /** Audio thread: publishes the pattern the live values now hold. */
        void release (int pattern) noexcept;

        //==============================================================================
        /** Holds the mirror for a thread other than the audio thread. */
        class Claim
        {
        public:
            explicit Claim (PatternMirror&);
            ~Claim();

            /** The pattern the live values hold, or reloadPending. */
            int pattern() const noexcept                { return mirror.claimedPattern; }

            /** From now on the bank holds the truth: when the outermost claim ends, the
                next audio block reloads the selected pattern from it. */
            void handOverForReload() const noexcept     { mirror.claimedPattern = reloadPending; }

        private:
            PatternMirror& mirror;

            JUCE_DECLARE_NON_COPYABLE (Claim)
        };

    private:
        // Taken by one side while it works: the other side leaves the mirror alone.
        static constexpr int heldByAudioThread = -2;
        static constexpr int heldByOtherThread = -3;

        std::atomic<int> state { reloadPending };

        // Owned by the thread that holds the claim lock.
        std::recursive_mutex claimLock;
        int claimDepth = 0;
        int claimedPattern = reloadPending;

        JUCE_DECLARE_NON_COPYABLE (PatternMirror)
    };
}
