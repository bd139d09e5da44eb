#include "RealtimeGuard.h"

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <malloc.h>
#include <new>
#include <pthread.h>

// The framework's own containers (arrays, MIDI buffers, strings) allocate with the C
// library's malloc and realloc rather than operator new, so those are counted too:
// replaced here and forwarded to the C library's own entry points. AddressSanitizer
// brings its own malloc, which must stay in place: under it only operator new is
// counted, and the plain build counts the rest.
#if defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define SABRO_GUARD_KEEPS_MALLOC 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__)
 #define SABRO_GUARD_KEEPS_MALLOC 1
#endif

#if ! defined(SABRO_GUARD_KEEPS_MALLOC)
extern "C" {
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
}
#endif

namespace
{
    thread_local bool armed = false;
    thread_local RealtimeGuard::Counts counts;

    void count() noexcept
    {
        if (armed)
            ++counts.allocations;
    }

#if defined(SABRO_GUARD_KEEPS_MALLOC)
    void* uncountedMalloc (std::size_t size) noexcept
    {
        return std::malloc (size);
    }
    void* uncountedMemalign (std::size_t alignment, std::size_t size) noexcept
    {
        void* p = nullptr;
        return posix_memalign (&p, alignment, size) == 0 ? p : nullptr;
    }
#else
    void* uncountedMalloc (std::size_t size) noexcept
    {
        return __libc_malloc (size);
    }
    void* uncountedMemalign (std::size_t alignment, std::size_t size) noexcept { return __libc_memalign (alignment, size); }
#endif

    void* allocate (std::size_t size)
    {
        count();

        if (auto* p = uncountedMalloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::size_t alignment)
    {
        count();

        if (auto* p = uncountedMemalign (alignment < sizeof (void*) ? sizeof (void*) : alignment, size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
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

    bool countsCLibraryAllocations() noexcept
    {
#if defined(SABRO_GUARD_KEEPS_MALLOC)
        return false;
#else
        return true;
#endif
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
    if (armed)
        ++counts.locks;
    return next (mutex);
}

#if ! defined(SABRO_GUARD_KEEPS_MALLOC)
// The C library's allocation functions, counted, then served by the C library.
extern "C" void* malloc (std::size_t size) noexcept
{
    count();
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t numElements, std::size_t size) noexcept
{
    count();
    return __libc_calloc (numElements, size);
}

extern "C" void* realloc (void* p, std::size_t size) noexcept
{
    count();
    return __libc_realloc (p, size);
}

extern "C" void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    count();
    return __libc_memalign (alignment, size);
}

extern "C" void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    count();
    return __libc_memalign (alignment, size);
}

extern "C" int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    count();
    auto* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;

    *result = p;
    return 0;
}
#endif
