/*
 * Replaces the global operator new and delete with versions over malloc and free that keep the
 * live bytes and their highest value. resetPeakHeap drops the peak to the live total, so a later
 * peakHeapBytes covers what ran since.
 */
#include "KsHeapCounter.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {
std::size_t g_liveBytes = 0;
std::size_t g_peakBytes = 0;

void* allocate(std::size_t size) {
    // malloc(0) may return null, which would be taken for exhausted memory below.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    g_liveBytes += malloc_usable_size(p);
    g_peakBytes = std::max(g_peakBytes, g_liveBytes);
    return p;
}

void release(void* p) {
    if (p == nullptr) return;
    // The size has to be read before free, while the block is still valid.
    g_liveBytes -= malloc_usable_size(p);
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace ksbench {

std::size_t liveHeapBytes() { return g_liveBytes; }
std::size_t peakHeapBytes() { return g_peakBytes; }
void resetPeakHeap() { g_peakBytes = g_liveBytes; }

}  // namespace ksbench
