#pragma once

/** Counts the heap allocations the current thread makes while a Scope is alive. */
struct AllocationCounter
{
    struct Scope
    {
        Scope();
        ~Scope();
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
        long count() const;
    };
};
