#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;

inline void note() noexcept
{
    if (counting)
        ++allocations;
}
} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// A sanitizer owns the malloc family and would lose track of the heap behind
// replacements; it calls a hook on every allocation instead.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, size_t),
                                                          void (*freeHook) (const volatile void*));

namespace
{
void onAllocation (const volatile void*, size_t) { note(); }
void onFree (const volatile void*) {}

[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onFree);
} // namespace

#else

// The test program supplies its own malloc family, forwarding to glibc's, so
// that allocations made on the render path can be counted. Everything else
// (operator new included) ends up here.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

extern "C"
{
void* malloc (size_t size)
{
    note();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    note();
    return __libc_calloc (count, size);
}

void* realloc (void* block, size_t size)
{
    note();
    return __libc_realloc (block, size);
}

void* memalign (size_t alignment, size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    note();
    void* block = __libc_memalign (alignment, size);
    if (block == nullptr)
        return ENOMEM;
    *result = block;
    return 0;
}

void free (void* block)
{
    __libc_free (block);
}
}

#endif

namespace zelvo::test
{
ScopedAllocationCounter::ScopedAllocationCounter()
    : wasCounting (counting), startCount (allocations)
{
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    counting = wasCounting;
}

long ScopedAllocationCounter::count() const noexcept
{
    return allocations - startCount;
}
} // namespace zelvo::test
