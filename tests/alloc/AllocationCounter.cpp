/*
 * Replaces the global operator new and delete with versions built on malloc and free, which tally
 * allocations per thread. A Scope zeroes its thread's tally and switches counting on, and its
 * destructor switches counting off.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// Every heap allocation of the binary passes through here; only those made on a thread that is
// inside an AllocationCounter::Scope are counted.

namespace
{
thread_local bool counting = false;
thread_local long counted = 0;

void* allocate (std::size_t size)
{
    // Counted before the memory is requested, so a failed attempt counts too.
    if (counting)
        ++counted;
    // malloc (0) may return null, which would be mistaken for exhaustion here.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++counted;
    const auto a = static_cast<std::size_t> (alignment);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at 64
    // become 163 / 64 * 64 = 128.
    if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

AllocationCounter::Scope::Scope()
{
    // Scopes on one thread must not nest: an inner one wipes the outer's tally and ends its
    // counting.
    counted = 0;
    counting = true;
}

AllocationCounter::Scope::~Scope()
{
    counting = false;
}

long AllocationCounter::Scope::count() const
{
    return counted;
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }

// free releases malloc and aligned_alloc memory alike, so each form of delete can share it.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
