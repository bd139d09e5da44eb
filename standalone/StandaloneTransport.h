#pragma once

#include "engine/SongPosition.h"

#include <atomic>
#include <limits>

namespace ORB
{
    /** The Standalone app's own transport, for when no host gives a song position:
        play and stop at a tempo of its own (20..300 BPM), or follow a MIDI clock
        (timing clock, start, continue, stop and song position pointer).

        It feeds the step clocks the way a host's play head does: a song position in
        quarter notes per block, moving on by a fixed amount per sample. Play starts at
        bar 1; stop holds the position where it stopped, and the next play starts at
        bar 1 again.

        Following a MIDI clock (24 clocks to a quarter note), each clock marks a song
        position, but clocks come late or early by a millisecond or two (USB, the
        sender's own timer). The song position therefore never jumps to a clock: it
        glides towards where the clocks say it should be, at no less than standstill
        and no more than twice the clocks' tempo, so it never moves backwards (which
        would fire a step twice) and never leaps over a step's trigger window (which
        would drop it). It waits at the next clock's position when that clock is late.
        Start and a song position pointer move the song (at the next clock); continue
        resumes from where it stopped; stop holds it, as MIDI defines them.

        The controls (play, stop, tempo, clock source) may be used from any thread; the
        audio thread takes them at its next block. The app owns it and hands it to the
        processor as its own song position (setOwnSongPosition); everything below
        "Audio thread" is then called by the processor and the engine on that thread.
    */
    class StandaloneTransport final : public SongPosition
    {
    public:
        enum class ClockSource
        {
            internal,
            midiClock
        };

        static constexpr double minimumTempo = 20.0;
        static constexpr double maximumTempo = 300.0;
        static constexpr double defaultTempo = 120.0;
        static constexpr int clocksPerQuarterNote = 24;

        StandaloneTransport() = default;

        //==============================================================================
        void play() noexcept;
        void stop() noexcept;
        void togglePlay() noexcept;

        /** Whether the song is playing (in MIDI clock mode: whether the clock runs). */
        bool isPlaying() const noexcept { return playingNow.load(); }

        void setTempo (double bpm) noexcept;
        double getTempo() const noexcept { return tempo.load(); }

        void setClockSource (ClockSource) noexcept;
        ClockSource getClockSource() const noexcept { return clockSource.load(); }

        /** Where the song is, in quarter notes from bar 1, as of the last block. */
        double getDisplayPosition() const noexcept { return displayPosition.load(); }

        /** The tempo that plays: the own one, or the MIDI clock's. */
        double getCurrentTempo() const noexcept { return currentTempo.load(); }

        //==============================================================================
        // Audio thread.
        void prepare (double sampleRate) noexcept override;

        /** The block's transport from its first sample on. */
        TransportReader::Block beginBlock (int numSamples) noexcept override;

        /** A MIDI message at a sample of the block; for a clock message, the transport from
            that sample to the end of the block (valid for the samples after it). Returns
            whether it was a clock message that this transport took. */
        bool handleMidi (const juce::uint8* data, int numBytes, int sampleIndex, TransportReader::Block& block) noexcept override;

        void endBlock (int numSamples) noexcept override;

        /** Samples that went by without a block: cycles the audio device skipped (a
            JACK xrun), told before the next block. They count as time gone by, so the
            song keeps the device's time as a drum machine with its own quartz would:
            the own transport moves on by them (a hit due in them is lost with their
            sound, and every later one stays in time with the other clients of the
            server); following a MIDI clock, whose clocks are timed in the same time,
            the spacing measured across them stays true and the song glides on through
            them. A clock lost with them is not guessed at: the song then follows a
            clock behind until the master sends a song position (at its next start or
            continue). */
        void skip (int numSamples) noexcept override;

    private:
        /** The transport from the last change on (the block's start, or the last clock message). */
        TransportReader::Block currentBlock() const noexcept;
        void timingClock (juce::int64 now) noexcept;

        /** The clock-driven song position at an absolute sample, on the current glide. */
        double glidePositionAt (juce::int64 sample) const noexcept;

        /** Starts a new glide at `now`, aimed at the next clock's position. */
        void aimAtNextClock (juce::int64 now) noexcept;

        /** Stops the song where the glide has brought it. */
        void holdAt (juce::int64 now) noexcept;

        /** Samples gone by, played or skipped: the own transport's position (at its own
            tempo) and the sample count move on. */
        void moveOn (int numSamples, bool ownTempo) noexcept;

        double sampleRate = 0.0;

        // What the controls ask for.
        std::atomic<double> tempo { defaultTempo };
        std::atomic<ClockSource> clockSource { ClockSource::internal };
        std::atomic<int> request { 0 }; // +1 play, -1 stop, 0 nothing

        // What the audio thread last published.
        std::atomic<bool> playingNow { false };
        std::atomic<double> displayPosition { 0.0 }, currentTempo { defaultTempo };

        // The own transport: the position at the block's first sample, and the tempo
        // the block plays at.
        bool playing = false;
        double position = 0.0;
        double blockTempo = defaultTempo;

        // Following a MIDI clock. Samples are counted from prepare().
        juce::int64 blockStart = 0;
        juce::int64 nextClock = 0;        // the song position, in clocks, the next clock marks
        juce::int64 lastClock = -1;       // sample of the last clock, for the tempo
        juce::int64 lastMarkedClock = -1; // sample of the last clock that marked a position
        double samplesPerClock = 0.0;     // smoothed spacing of the clocks; 0 until measured
        bool clockRunning = false;
        bool resumeAtNextClock = false;   // start or continue received
        bool relocateAtNextClock = false; // start or a song position pointer: the song moves
        bool tempoUnknown = false;        // the next spacing replaces the smoothed one

        // The song position glides: glidePosition at glideStart, moving glideRate
        // quarter notes per sample until the next clock or block aims it anew.
        juce::int64 glideStart = 0;
        double glidePosition = 0.0;
        double glideRate = 0.0;

        // The glide stops at the position the next clock marks, until that clock comes.
        double glideLimit = std::numeric_limits<double>::infinity();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneTransport)
    };
}
