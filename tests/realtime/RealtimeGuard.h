#pragma once

#include <atomic>
#include <cstddef>

/** Counts heap allocations and mutex locks made by the calling thread while a guard is armed.

    The test executable replaces the global allocation functions (operator new and,
    outside AddressSanitizer builds, the C library's malloc family) and interposes the
    pthread mutex calls, so everything a processBlock call does is seen, including
    what the framework does on its behalf.
*/
namespace RealtimeGuard
{
    struct Counts
    {
        std::size_t allocations = 0;
        std::size_t locks = 0;
    };

    /** Starts counting on this thread. */
    void arm() noexcept;

    /** Stops counting and returns what was seen since arm(). */
    Counts disarm() noexcept;

    /** Whether the C library's malloc family is counted (not under AddressSanitizer). */
    bool countsCLibraryAllocations() noexcept;
}
