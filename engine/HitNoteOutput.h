#pragma once

#include "base/HitNotes.h"
#include "engine/SongLeapDetector.h"
#include "engine/StepHitListener.h"
#include "engine/TransportReader.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <limits>

namespace ORB
{
    /** The hits the step clocks play, sent out as MIDI notes at their own samples, by
        the rule of HitNotes (the notes, velocities and lengths the MIDI export writes).

        A hit's note lasts HitNotes::lengthInTicks at the tempo of its hit, at least a
        sample, and ends at the latest where its track hits again (the note-off comes
        first on that sample). Every sounding note ends where the transport stops, where
        the song position jumps (a loop or a relocation: backwards, or forwards by more
        than twice what the time gone by moves it), at the first block after
        endAllNotes is asked for (a state restore, a program change) and at the first
        block after sending is switched off. Hits that are not heard in the main mix (a
        muted track, or one not soloed while another is) send nothing.

        A block holds at most maximumEvents events. Past that, a block's further
        note-ons are dropped (their hits still sound) while room is always kept for
        the note-offs of the notes that sound, so no note is left hanging.

        Threads: prepare runs while audio is stopped; endAllNotes may be called from
        any thread (an atomic request); everything else runs on the audio thread, in
        the order beginBlock, followTransport and stepHit in the order of their samples,
        endBlock, writeTo; none of it allocates or waits.
    */
    class HitNoteOutput
    {
    public:
        static constexpr int maximumEvents = 2048;

        HitNoteOutput();

        /** Reserves the room of a block's events; ends nothing (see endAllNotes). */
        void prepare();

        /** Any thread: every sounding note ends at the start of the next block. */
        void endAllNotes() noexcept { endRequested.store (true, std::memory_order_relaxed); }

        //==============================================================================
        // Audio thread.

        /** A new block: forgets the last block's events. While sending is off, or when
            asked to, ends every sounding note at its first sample. */
        void beginBlock (bool sending, HitNotes::NoteMap) noexcept;

        /** The transport at a sample of the block, told in the order of the samples. */
        void followTransport (const TransportReader::Block&, int sample) noexcept;

        /** A step's hit, at its sample. */
        void stepHit (const StepHit&) noexcept;

        /** The block's end, with its transport as it was at its last sample: the notes
            due in the block end, and the next block's position is held against where
            this one ended. */
        void endBlock (const TransportReader::Block&, int numSamples) noexcept;

        /** Replaces what the buffer holds (the block's incoming MIDI) with the block's
            notes, without allocating: they are written into the output's own reserved
            storage, which the buffer is handed (the two swap) and keeps while the host
            keeps the buffer, as the plug-in formats' wrappers and the Standalone app's
            player do, so later blocks write into it where it is. A caller that hands a
            new buffer to each block gets the events written into that buffer, whose
            room is then its own affair. */
        void writeTo (juce::MidiBuffer&) noexcept;

        /** The block's events so far. */
        int getNumEvents() const noexcept { return numEvents; }

    private:
        struct Event
        {
            int sample = 0;
            juce::uint8 bytes[3] {};
        };

        struct SoundingNote
        {
            bool sounding = false;
            juce::int64 endsAt = 0; // the sample its note-off is due, counted from the first block
            int channel = 1, note = 60;
        };

        void add (int sample, juce::uint8 status, int channel, int note, int velocity) noexcept;
        void endNote (SoundingNote&, juce::int64 at) noexcept;
        void endNotesDueBy (juce::int64 at) noexcept;
        void endAllAt (juce::int64 at) noexcept;
        int numSounding() const noexcept;

        static constexpr size_t bytesPerEvent = sizeof (juce::int32) + sizeof (juce::uint16) + 3; // as a MidiBuffer keeps one

        std::array<Event, (size_t) maximumEvents> events {};
        int numEvents = 0;

        std::array<SoundingNote, Sequencer::numTracks> notes {};
        // No sounding note is due before this sample (the largest value: none sounds).
        // A note that ended early may leave it too soon, never too late: it only
        // spares the search through the notes in the many calls where none is due.
        juce::int64 firstDue = std::numeric_limits<juce::int64>::max();
        HitNotes::NoteMap noteMap = HitNotes::NoteMap::voiceChannels;
        bool sendingNow = false;

        // Samples are counted from the first block, so notes carry over block ends.
        juce::int64 blockStart = 0;

        // The transport last told, where a loop or a relocation ends the notes.
        SongLeapDetector leaps;

        std::atomic<bool> endRequested { false };
        // The room of a block's events, and where it lives (in this buffer or, once
        // handed over, in the host's).
        juce::MidiBuffer reserved;
        const juce::uint8* reservedStorage = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HitNoteOutput)
    };
}
