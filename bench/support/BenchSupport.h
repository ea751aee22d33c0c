#ifndef KS_BENCH_BENCHSUPPORT_H
#define KS_BENCH_BENCHSUPPORT_H

#include <cstddef>
#include <functional>

// What the reading and writing benchmarks share. A program linking
// BenchSupport.cpp sends every operator new through its heap accounting.
namespace benchsupport {

// Heap in use, and the most in use since the last restartPeak.
std::size_t liveBytes();
std::size_t peakBytes();
void restartPeak();

// The wall-clock seconds body takes.
double seconds(const std::function<void()>& body);

// Runs body with standard output sent to /dev/null: the KsiL reader echoes a
// Base64 value block value by value.
void quietly(const std::function<void()>& body);

inline double megabytes(std::size_t bytes) { return bytes / 1048576.0; }

}  // namespace benchsupport

#endif
