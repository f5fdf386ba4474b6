#pragma once

namespace zelvo::test
{
/** Counts the heap allocations (malloc, calloc, realloc, aligned and
    operator new alike) that the calling thread makes while it is alive. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    long count() const noexcept;

private:
    bool wasCounting;
    long startCount;
};
} // namespace zelvo::test
