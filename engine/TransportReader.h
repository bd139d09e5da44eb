#pragma once

#include "engine/TrackSequencer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <limits>

namespace ORB
{
    /** Reads the host's transport once per block: where the block starts in quarter
        notes, how far each sample moves, and whether the host plays.

        Hosts do not all report everything every block. A block without a song
        position (or with one that is no finite number) carries on from where the last
        one ended, moving on while the host last said it was playing; a stopped host's
        position stays where it is. A block without a tempo keeps the last tempo. Until
        some block has reported a song position, or a tempo while playing, the position
        is unknown (always without a play head, and with a play head that reports only
        a clock, as an application's own audio player does): no step is current and
        nothing triggers.

        LV2 hosts on a JACK server such as jalv report the bar and the beat within it
        but no beat count from the song's start, and the framework's LV2 wrapper passes
        on only the bar. For a block that reports a bar, a transport time and a tempo
        but no song position, the position is the transport time at that tempo (the
        tempo map of JACK's own timebase masters, such as jack_transport) when that
        lies within a bar of the reported one (jack_transport's bar falls behind its
        time by a little between relocations); otherwise the start of the reported bar,
        unless the song is in that bar already.
    */
    class TransportReader
    {
    public:
        struct Block
        {
            TrackSequencer::Transport state = TrackSequencer::Transport::unknown;
            // The position is startPosition at sample originSample and moves on by
            // quarterNotesPerSample per sample, up to stopPosition. A transport that
            // changes speed within a block moves the origin there; a MIDI clock's
            // song position stops at the next tick until that tick comes.
            double startPosition = 0.0;
            double quarterNotesPerSample = 0.0;
            int originSample = 0;
            double stopPosition = std::numeric_limits<double>::infinity();

            /** The song position of sample i of the block. */
            double positionAt (int sampleIndex) const noexcept
            {
                return std::min (startPosition + (sampleIndex - originSample) * quarterNotesPerSample, stopPosition);
            }

            // The bars: a bar line the host reported (or 0) and the bar's length in
            // quarter notes from its time signature (4/4 when it gives none).
            double barOrigin = 0.0;
            double barLength = 4.0;

            /** Whether sample i of the block is the first at or after a bar line while
                the transport runs (a stopped block reaches none). */
            bool startsBar (int sampleIndex) const noexcept;

            /** The first sample of from..end-1 that startsBar, or end: worked out from
                the bar line ahead, then tested sample by sample around it, so a long
                stretch costs what a few samples do. */
            int firstBarStart (int from, int end) const noexcept;

            /** The bar sample i lies in, counted from song position 0: the bar lines
                fall every barLength from barOrigin, as startsBar finds them, and the
                origin's bar is the whole number of bars of the present length nearest
                to it (so a song in one time signature counts bar 0 from position 0,
                and after a change of time signature the bars before it count at the
                new length). A position on a line, or a hair below it, is in the bar
                the line begins. 0 without bars. */
            juce::int64 barAt (int sampleIndex) const noexcept;
        };

        /** Call from prepareToPlay; secondsPerSample is 0 for an invalid rate. */
        void prepare (double secondsPerSample) noexcept { sampleDuration = secondsPerSample; }

        /** Audio thread, once per block. */
        Block read (juce::AudioPlayHead*, int numSamples) noexcept;

    private:
        juce::Optional<double> positionFromBar (const juce::AudioPlayHead::PositionInfo&) const noexcept;

        double sampleDuration = 0.0;

        // What the previous blocks said.
        double lastQuarterNotesPerSample = 0.0;
        double lastBarOrigin = 0.0, lastBarLength = 4.0;
        double nextBlockPosition = 0.0;
        bool lastRunning = false;
        bool positionKnown = false;
    };
}
