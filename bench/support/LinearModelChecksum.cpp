/*
 * Reduces a linear model to one hash, so that a model read back can be compared with the generated
 * one. The arraysOf overloads give a generated model and a parsed instance the same shape, and
 * linearModelChecksum walks it in a fixed order. LinearArrays holds pointers, not copies, so its
 * source must stay alive and unchanged until the hash is taken.
 */
#include "LinearModelChecksum.h"

#include "ErrorClass.h"
#include "KsInstance.h"

#include <string>

namespace ksbench {

std::uint64_t linearModelChecksum(const LinearArrays& arrays, ArrayChecksum::Values values) {
    ArrayChecksum sum(values);
    for (int j = 0; j < arrays.columns; ++j) {
        const int start = arrays.starts[j];
        // Without lengths, starts 0, 13, 20 give column 1 a count of 20 - 13 = 7.
        const int count = arrays.lengths != nullptr ? arrays.lengths[j] : arrays.starts[j + 1] - start;
        // The hash depends on order, so equal columns match if their entries are stored in the
        // same row order.
        sum.addColumn(j, arrays.rowIndexes + start, arrays.values + start, count);
    }
    sum.addArray(arrays.cost, arrays.columns);
    sum.addArray(arrays.upper, arrays.columns);
    sum.addArray(arrays.rowUpper, arrays.rows);
    return sum.value();
}

LinearArrays arraysOf(const LargeLinearModel::Model& model) {
    LinearArrays a;
    a.columns = static_cast<int>(model.cost.size());
    a.rows = static_cast<int>(model.rowUpper.size());
    a.starts = model.starts.data();
    a.rowIndexes = model.rows.data();
    a.values = model.values.data();
    a.cost = model.cost.data();
    a.upper = model.upper.data();
    a.rowUpper = model.rowUpper.data();
    return a;
}

LinearArrays arraysOf(KsInstance& instance) {
    LinearArrays a;
    a.columns = instance.getVariableNumber();
    a.rows = instance.getConstraintNumber();
    const SparseMatrix* matrix = instance.getLinearConstraintCoefficientsInColumnMajor();
    // lengths stays null here, so the checksum reads starts[j + 1] even for the last column and
    // needs columns + 1 starts.
    if (matrix == nullptr || matrix->startSize != a.columns + 1) {
        throw ErrorClass("the instance holds no matrix of its " + std::to_string(a.columns) + " columns");
    }
    if (instance.getObjectiveNumber() < 1) throw ErrorClass("the instance holds no objective");
    a.starts = matrix->starts;
    a.rowIndexes = matrix->indexes;
    a.values = matrix->values;
    a.cost = instance.getDenseObjectiveCoefficients()[0];
    a.upper = instance.getVariableUpperBounds();
    a.rowUpper = instance.getConstraintUpperBounds();
    return a;
}

}  // namespace ksbench
