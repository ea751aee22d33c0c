#ifndef KS_TEST_INSTANCEBUILDERS_H
#define KS_TEST_INSTANCEBUILDERS_H

// Instances for tests, filled through the converters' setters.

#include "KsInstance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace instancetest {

// An array the instance takes over (setLinearConstraintCoefficients with begin 0).
template <class T>
T* newArray(const std::vector<T>& values) {
    T* array = new T[values.size()];
    std::copy(values.begin(), values.end(), array);
    return array;
}

inline std::unique_ptr<SparseVector> pairs(const std::vector<std::pair<int, double>>& entries) {
    auto v = std::make_unique<SparseVector>(static_cast<int>(entries.size()));
    for (std::size_t j = 0; j < entries.size(); ++j) {
        v->indexes[j] = entries[j].first;
        v->values[j] = entries[j].second;
    }
    return v;
}

// The matrix of smallInstance, by columns and by rows:
//   row 0: 1 x0        + 2 x2
//   row 1:       3 x1  + 4 x2
struct SmallMatrix {
    std::vector<int> starts;
    std::vector<int> indexes;
    std::vector<double> values;
};

inline SmallMatrix smallMatrix(bool byColumns) {
    if (byColumns) return {{0, 1, 2, 4}, {0, 1, 0, 1}, {1, 3, 2, 4}};
    return {{0, 2, 4}, {0, 2, 1, 2}, {1, 2, 3, 4}};
}

// Three variables (continuous, integer, binary), two objectives and two
// constraints, with the linear matrix stored in the orientation asked for.
inline std::unique_ptr<KsInstance> smallInstance(bool byColumns) {
    auto instance = std::make_unique<KsInstance>();
    instance->setInstanceName("small");
    instance->setVariableNumber(3);
    instance->addVariable(0, "x0", 0, 10, 'C');
    instance->addVariable(1, "x1", -1, DBL_MAX, 'I');
    instance->addVariable(2, "x2", 0, 1, 'B');
    instance->setObjectiveNumber(2);
    instance->addObjective(-1, "cost", "min", 5, 1, pairs({{0, 1}, {2, -1}}).get());
    instance->addObjective(-2, "profit", "max", 0, std::numeric_limits<double>::quiet_NaN(), pairs({{1, 2}}).get());
    instance->setConstraintNumber(2);
    instance->addConstraint(0, "c0", 1, 1, 0);
    instance->addConstraint(1, "c1", -DBL_MAX, 8, 0.5);
    const SmallMatrix a = smallMatrix(byColumns);
    const int nz = static_cast<int>(a.values.size());
    const int last = static_cast<int>(a.starts.size()) - 1;
    instance->setLinearConstraintCoefficients(nz, byColumns, newArray(a.values), 0, nz - 1, newArray(a.indexes), 0,
                                              nz - 1, newArray(a.starts), 0, last);
    return instance;
}

}  // namespace instancetest

#endif
