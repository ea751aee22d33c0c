#include "DefaultSolver.h"

#include "ErrorClass.h"
#include "KsEntryLists.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>

DefaultSolver::DefaultSolver()
    : m_instance(nullptr),
      m_result(nullptr),
      m_option(nullptr),
      m_bSolverInstanceBuilt(false),
      m_bSolverOptionsSet(false) {}

DefaultSolver::~DefaultSolver() = default;

void DefaultSolver::throwErrorResult(KsrLWriter& writer, const std::string& message, ErrorNotice notice,
                                     ErrorResult which) {
    if (notice == ErrorNotice::printed) std::cout << "THERE IS AN ERROR" << std::endl;
    if (which == ErrorResult::fresh || m_result == nullptr) {
        delete m_result;
        m_result = new KsResult();
    }
    m_result->setGeneralMessage(message);
    m_result->setGeneralStatusType("error");
    m_sKsrl = writer.writeKsrL(m_result);
    throw ErrorClass(m_sKsrl);
}

int optionIntegerValue(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void checkInitialValue(const IndexValue& entry, int n, const double* lower, const double* upper) {
    if (entry.idx < 0 || entry.idx >= n) throw ErrorClass("Illegal index value in variable initialization");
    const double lb = lower[entry.idx];
    const double ub = upper[entry.idx];
    // A NaN lies within no bounds.
    if (std::isnan(entry.value) || (lb > -DBL_MAX && entry.value < lb) || (ub < DBL_MAX && entry.value > ub)) {
        throw ErrorClass("Initial value outside of bounds");
    }
}
