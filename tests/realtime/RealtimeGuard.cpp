/*
 * Counts heap allocations and mutex lock calls by replacing the global operator new and delete and
 * wrapping two pthread functions. Each form of new ends in allocate or allocateAligned, which add
 * to the count if the thread is armed; the mutex wrappers count the same way, then forward. Flag
 * and counters are thread_local, so arm and disarm must run on the thread being measured, and
 * other threads leave its numbers alone.
 */
#include "RealtimeGuard.h"

#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace
{
    thread_local bool armed = false;
    thread_local RealtimeGuard::Counts counts;

    void* allocate (std::size_t size)
    {
        if (armed)
            ++counts.allocations;

        // malloc may return null for zero bytes, which would pass for a failure here, so an empty
        // request asks for one byte.
        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::size_t alignment)
    {
        if (armed)
            ++counts.allocations;

        void* p = nullptr;
        // posix_memalign rejects alignments below pointer size: with 8-byte pointers, a request
        // for 4 becomes 8.
        if (posix_memalign (&p, alignment < sizeof (void*) ? sizeof (void*) : alignment, size == 0 ? 1 : size) != 0)
            throw std::bad_alloc();
        return p;
    }
}

namespace RealtimeGuard
{
    void arm() noexcept
    {
        counts = {};
        armed = true;
    }

    Counts disarm() noexcept
    {
        armed = false;
        return counts;
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, (std::size_t) alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, (std::size_t) alignment); }
// The sized and aligned forms are declared by <new> only when the compiler offers
// them; they replace the library's all the same.
#if defined(__clang__)
 #pragma clang diagnostic push
 #pragma clang diagnostic ignored "-Wmissing-prototypes"
#endif
void operator delete (void* p) noexcept
{
    // free takes memory from both malloc and posix_memalign, so the aligned forms can share it.
    std::free (p);
}
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
#if defined(__clang__)
 #pragma clang diagnostic pop
#endif

// Interposed mutex calls: counted, then forwarded to the C library.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    // RTLD_NEXT finds the definition after this one; a call by name would recurse. The static
    // limits the lookup to the first call.
    static const auto next = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    if (armed)
        ++counts.locks;
    return next (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    static const auto next = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_trylock"));
    // An attempt counts even if the mutex turns out to be taken.
    if (armed)
        ++counts.locks;
    return next (mutex);
}
