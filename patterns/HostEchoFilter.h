#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace ORB
{
    /** Tells a host's echo of a pattern the audio thread chose from a choice of the
        host's own.

        A pattern the audio thread selects (a pattern change from MIDI, the pattern
        chain at a bar line) reaches the host from the message thread a little later,
        and a VST3 host hands that value back to the processor as a parameter change
        in a later block. Played in real time the value comes back long before the
        next change. In a render much faster than real time the audio thread may have
        chosen again meanwhile: the value coming back is then a stale one, and taken as
        the host's choice it would play the pattern just left for a bar.

        So the last few patterns the audio thread chose are kept with the time they
        were chosen at; a "PATTERN" that arrives naming one of them, other than the
        one playing, within a second of its choice is taken for that choice's echo (a
        host may hand a value back more than once, so an echo is not used up). Any
        other pattern, or one of them later, is the host's own choice and followed as
        always. A host's own choice of a pattern the audio thread left less than a
        second before is mistaken for an echo; the host then hears again which
        pattern plays.

        Audio thread only (the processor's block calls, one at a time).
    */
    class HostEchoFilter
    {
    public:
        /** How long after a choice its echo may come, in milliseconds of wall time. */
        static constexpr juce::uint32 echoWindowMs = 1000;

        /** The audio thread selected a pattern at a time of the millisecond counter. */
        void chose (int pattern, juce::uint32 nowMs) noexcept;

        /** Whether a "PATTERN" arriving from the host may be the echo of a choice. */
        bool isEcho (int pattern, juce::uint32 nowMs) const noexcept;

    private:
        struct Choice
        {
            int pattern = -1;
            juce::uint32 atMs = 0;
        };

        // Newest first.
        std::array<Choice, 8> recent {};
        int count = 0;
    };
}
