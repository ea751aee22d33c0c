#ifndef KS_BENCH_LINEARMODELCHECKSUM_H
#define KS_BENCH_LINEARMODELCHECKSUM_H

#include "ArrayChecksum.h"
#include "LargeLinearModel.h"

#include <cstdint>

class KsInstance;

namespace ksbench {

// A linear model's arrays as their holder keeps them: column j's entries
// start at starts[j] and number lengths[j], or run up to starts[j + 1] where
// there are no lengths.
struct LinearArrays {
    int columns = 0;
    int rows = 0;
    const int* starts = nullptr;
    const int* lengths = nullptr;
    const int* rowIndexes = nullptr;
    const double* values = nullptr;
    const double* cost = nullptr;
    const double* upper = nullptr;
    const double* rowUpper = nullptr;
};

// Each column's entries, then the costs and the column and row upper bounds.
std::uint64_t linearModelChecksum(const LinearArrays& arrays, ArrayChecksum::Values values);

LinearArrays arraysOf(const LargeLinearModel::Model& model);

// The instance's column-major matrix, first objective and upper bounds;
// ErrorClass when it holds no matrix or no objective to match them.
LinearArrays arraysOf(KsInstance& instance);

}  // namespace ksbench

#endif
