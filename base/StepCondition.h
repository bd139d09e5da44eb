#pragma once

namespace ORB
{
    /** When a step plays, besides its gate and its skip draw: always (the default), on
        the A-th of every B passes of its track ("A:B", B 2..8), on the first pass after
        the pattern started or not, or while fill is on or not.

        A condition is kept as an index 0..39: 0 always, then the A:B pairs by B and then
        A (1:2, 2:2, 1:3 .. 8:8), then first, not first, fill, not fill. The step clock,
        the MIDI export and the window all read it through this one table.
    */
    namespace StepCondition
    {
        constexpr int always = 0;
        constexpr int minimumCycle = 2, maximumCycle = 8;
        constexpr int numCycleConditions = (maximumCycle * (maximumCycle + 1)) / 2 - 1; // 35
        constexpr int first = 1 + numCycleConditions;
        constexpr int notFirst = first + 1;
        constexpr int fill = first + 2;
        constexpr int notFill = first + 3;
        constexpr int count = notFill + 1; // 40

        /** The index of "A:B" (1 <= A <= B, B 2..8). */
        constexpr int cycle (int a, int b) noexcept
        {
            return ((b - 1) * b) / 2 + a - 1;
        }

        /** The pass (1-based) and the cycle of an A:B condition; 0:0 for the others. */
        struct Cycle
        {
            int a = 0, b = 0;
        };

        constexpr Cycle cycleOf (int condition) noexcept
        {
            for (int b = minimumCycle; b <= maximumCycle; ++b)
                for (int a = 1; a <= b; ++a)
                    if (cycle (a, b) == condition)
                        return { a, b };

            return {};
        }

        /** What a step's condition needs to know about the moment it comes round. */
        struct Pass
        {
            long long number = 0; // passes of the track since the song's start (may be negative)
            bool first = false;   // the first pass since the pattern started playing
            bool fill = false;    // fill is on
        };

        /** Whether a step with this condition plays on this pass; an index out of range
            plays as always. */
        constexpr bool plays (int condition, const Pass& pass) noexcept
        {
            switch (condition)
            {
                case first: return pass.first;
                case notFirst: return ! pass.first;
                case fill: return pass.fill;
                case notFill: return ! pass.fill;
                default: break;
            }

            const auto c = cycleOf (condition);
            if (c.b == 0)
                return true;

            const auto position = ((pass.number % c.b) + c.b) % c.b;
            return position == c.a - 1;
        }

        /** How it reads in the window and in the saved state: "always", "1:2", "first",
            "not first", "fill", "not fill". */
        const char* name (int condition) noexcept;

        /** The index of a name as name() gives it, or always for any other text. */
        int fromName (const char* text) noexcept;
    }

    /** How often a step's hit is played, evenly within the step. */
    namespace StepRepeats
    {
        constexpr int minimum = 1, maximum = 8;
    }
}
