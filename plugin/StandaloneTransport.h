#pragma once

#include "plugin/TransportReader.h"

#include <atomic>

/** The Standalone app's own transport, for when no host gives a song position:
    play and stop at a tempo of its own (20..300 BPM), or follow a MIDI clock
    (timing clock, start, continue, stop and song position pointer).

    It feeds the step clocks the way a host's play head does: a song position in
    quarter notes per block, moving on by a fixed amount per sample. Play starts at
    bar 1; stop holds the position where it stopped, and the next play starts at
    bar 1 again. Following a MIDI clock, the position is that of the last clock
    (24 to a quarter note) moved on at the tempo the clocks' spacing gives,
    smoothed over the last few; start, continue and stop act at the sample of the
    next clock, as MIDI defines them.

    The controls (play, stop, tempo, clock source) may be used from any thread; the
    audio thread takes them at its next block.
*/
class StandaloneTransport
{
public:
    enum class ClockSource { internal, midiClock };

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
    bool isPlaying() const noexcept                 { return playingNow.load(); }

    void setTempo (double bpm) noexcept;
    double getTempo() const noexcept                { return tempo.load(); }

    void setClockSource (ClockSource) noexcept;
    ClockSource getClockSource() const noexcept     { return clockSource.load(); }

    /** Where the song is, in quarter notes from bar 1, as of the last block. */
    double getDisplayPosition() const noexcept      { return displayPosition.load(); }

    /** The tempo that plays: the own one, or the MIDI clock's. */
    double getCurrentTempo() const noexcept         { return currentTempo.load(); }

    //==============================================================================
    // Audio thread.
    void prepare (double sampleRate) noexcept;

    /** The block's transport from its first sample on. */
    TransportReader::Block beginBlock (int numSamples) noexcept;

    /** A MIDI message at a sample of the block; for a clock message, the transport from
        that sample to the end of the block (valid for the samples after it). Returns
        whether it was a clock message that this transport took. */
    bool handleMidi (const juce::uint8* data, int numBytes, int sampleIndex, TransportReader::Block& block) noexcept;

    void endBlock (int numSamples) noexcept;

private:
    TransportReader::Block blockFrom (int sampleIndex) const noexcept;
    double clockPositionAt (double sample) const noexcept;

    double sampleRate = 0.0;

    // What the controls ask for.
    std::atomic<double> tempo { defaultTempo };
    std::atomic<ClockSource> clockSource { ClockSource::internal };
    std::atomic<int> request { 0 };   // +1 play, -1 stop, 0 nothing

    // What the audio thread last published.
    std::atomic<bool> playingNow { false };
    std::atomic<double> displayPosition { 0.0 }, currentTempo { defaultTempo };

    // The own transport: the position at the block's first sample, and the tempo
    // the block plays at.
    bool playing = false;
    double position = 0.0;
    double blockTempo = defaultTempo;

    // Following a MIDI clock. Samples are counted from prepare().
    double blockStart = 0.0;
    juce::int64 clocks = 0;              // song position in clocks
    double lastClock = -1.0;             // sample of the last clock
    double samplesPerClock = 0.0;        // smoothed spacing of the clocks; 0 until measured
    bool clockRunning = false;
    bool resumeAtNextClock = false;      // start or continue received

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneTransport)
};
