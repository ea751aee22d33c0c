/*
 * Replaces the global operator new and delete with malloc and free plus a countdown that makes one
 * chosen allocation throw std::bad_alloc. The countdown is an unguarded global, so other threads
 * must not allocate while it is armed.
 */
#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {

long g_allocationsUntilFailure = -1;

void* allocate(std::size_t size) {
    // Armed with 2, the first call leaves 1 and passes; the second reaches 0 and throws.
    if (g_allocationsUntilFailure > 0 && --g_allocationsUntilFailure == 0) {
        g_allocationsUntilFailure = -1;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like exhausted memory below.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

namespace kstest {

void failAllocationAfter(long n) { g_allocationsUntilFailure = n > 0 ? n : -1; }

bool allocationFailurePending() { return g_allocationsUntilFailure > 0; }

}  // namespace kstest

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
