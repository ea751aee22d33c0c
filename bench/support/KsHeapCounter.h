#ifndef KS_BENCH_KSHEAPCOUNTER_H
#define KS_BENCH_KSHEAPCOUNTER_H

#include <cstddef>

// Counts every operator new and delete of the program that links it.
namespace ksbench {

// Bytes allocated and not yet released.
std::size_t liveHeapBytes();
// The most bytes live at once since the last reset.
std::size_t peakHeapBytes();
// Starts a new peak from what is live now.
void resetPeakHeap();

}  // namespace ksbench

#endif
