/*
 * Replaces the global operator new and delete with versions that keep a live and a peak byte
 * total, and adds a wall clock and a way to mute standard output around a callback. To measure
 * some work, call restartPeak, run the work, then read peakBytes.
 */
#include "BenchSupport.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
std::size_t g_liveBytes = 0;
std::size_t g_peakBytes = 0;

void* allocate(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    // Counts the block's usable size, not the size asked for, because release has just the pointer
    // and must subtract the same amount.
    g_liveBytes += malloc_usable_size(p);
    g_peakBytes = std::max(g_peakBytes, g_liveBytes);
    return p;
}

void release(void* p) {
    if (p == nullptr) return;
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

namespace benchsupport {

std::size_t liveBytes() { return g_liveBytes; }
std::size_t peakBytes() { return g_peakBytes; }
void restartPeak() { g_peakBytes = g_liveBytes; }

double seconds(const std::function<void()>& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void quietly(const std::function<void()>& body) {
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    body();
    // Body's buffered text must go out while descriptor 1 still points to /dev/null, or it would
    // appear after the switch back.
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
}

}  // namespace benchsupport
