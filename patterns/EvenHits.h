#pragma once

namespace ORB
{
    /** Hits spread as evenly as they can be over a track's steps: the Euclidean
        rhythm that Bjorklund's grouping builds ("3 of 8" is the tresillo, "5 of 8"
        the cinquillo).

        Masks are read as the sequencer reads them: bit k is step k + 1. Of the
        rotations that spread the hits alike, the one Bjorklund's grouping gives is
        the unrotated rhythm; it always has a hit on step 1 (for one hit or more):
            3 of 8   x..x..x.
            5 of 8   x.xx.xx.
            7 of 16  x..x.x.x..x.x.x.
        A rotation of r moves that rhythm r steps later, wrapping within the length:
        3 of 8 rotated by 1 is .x..x..x.

        Pure functions of their arguments: any thread, no allocation.
    */
    namespace EvenHits
    {
        /** The rhythm's mask over steps 1..length (the bits above are 0). The length is
            clamped to 1..16, the hits to 0..length; the rotation counts modulo the
            length and may be negative (a move earlier). */
        int mask (int hits, int length, int rotation) noexcept;

        /** A track's mask after the rhythm is laid on it: steps 1..length take the
            rhythm, the steps beyond the length keep their gates, which play again when
            the track is made longer. */
        int applyTo (int trackMask, int hits, int length, int rotation) noexcept;
    }
}
