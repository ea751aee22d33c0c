/*
 * Holds what the solver adapters share: obtaining the instance, checking its numbers and option
 * values, and reporting a failure. The checks throw ErrorClass with a plain message; an adapter
 * catches it and calls throwErrorResult, which writes the message into a full result and throws
 * again with that text. Model numbers should be checked before bounds are compared, since
 * comparisons with NaN are false and hide the fault.
 */
#include "DefaultSolver.h"

#include "ErrorClass.h"
#include "KsEntryLists.h"
#include "KsInstance.h"
#include "KsiLReader.h"
#include "KsNumberText.h"

#include <cerrno>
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

// Pure virtual in the class, yet it needs a body, because the destructor of every derived adapter
// calls it.
DefaultSolver::~DefaultSolver() = default;

void DefaultSolver::throwErrorResult(KsrLWriter& writer, const std::string& message, ErrorNotice notice,
                                     ErrorResult which) {
    if (notice == ErrorNotice::printed) std::cout << "THERE IS AN ERROR" << std::endl;
    // A null result is replaced even when the current one was asked for, so the lines below have
    // an object to write to. With the current one, whatever was already set in it stays in the
    // error result.
    if (which == ErrorResult::fresh || m_result == nullptr) {
        delete m_result;
        m_result = new KsResult();
    }
    m_result->setGeneralMessage(message);
    m_result->setGeneralStatusType("error");
    m_sKsrl = writer.writeKsrL(m_result);
    throw ErrorClass(m_sKsrl);
}

namespace {

// What is wrong with one number of the model, or nothing. Bounds may be
// infinite on their own side only; coefficients and constants must be finite.
enum class NumberKind { lowerBound, upperBound, coefficient };

// Returns the end of a message, or null for an acceptable number. The largest double counts as
// infinite: a lower bound of DBL_MAX is a fault, whereas -DBL_MAX or -INF just means there is no
// lower bound.
const char* numberFault(double value, NumberKind kind) {
    // Tested first, because every comparison below is false for NaN and would let it pass.
    if (std::isnan(value)) return "is not a number";
    if (kind == NumberKind::lowerBound) return value >= DBL_MAX ? "is INF" : nullptr;
    if (kind == NumberKind::upperBound) return value <= -DBL_MAX ? "is -INF" : nullptr;
    return std::fabs(value) >= DBL_MAX ? "is infinite" : nullptr;
}

// Stops at the first fault with a message such as "the lower bound of variable 3 is INF". A null
// array is passed over.
void checkNumbers(const double* values, int count, NumberKind kind, const std::string& what, const char* owner) {
    for (int i = 0; values != nullptr && i < count; ++i) {
        const char* fault = numberFault(values[i], kind);
        if (fault != nullptr) throw ErrorClass(what + " of " + owner + " " + std::to_string(i) + " " + fault);
    }
}

}  // namespace

// Takes the pointer by reference, so the new reader is stored in the adapter, which deletes it
// later. An instance already set wins over the text in m_sKsil.
KsInstance& DefaultSolver::instanceToSolve(KsiLReader*& reader) {
    if (m_instance == nullptr) {
        if (m_sKsil.empty()) throw ErrorClass("there is no instance");
        delete reader;
        reader = new KsiLReader();
        m_instance = reader->readKsiL(m_sKsil);
    }
    return *m_instance;
}

void checkModelNumbers(KsInstance& instance) {
    const int n = instance.getVariableNumber();
    const int m = instance.getConstraintNumber();
    if (n > 0) {
        checkNumbers(instance.getVariableLowerBounds(), n, NumberKind::lowerBound, "the lower bound", "variable");
        checkNumbers(instance.getVariableUpperBounds(), n, NumberKind::upperBound, "the upper bound", "variable");
    }
    if (m > 0) {
        checkNumbers(instance.getConstraintLowerBounds(), m, NumberKind::lowerBound, "the lower bound", "constraint");
        checkNumbers(instance.getConstraintUpperBounds(), m, NumberKind::upperBound, "the upper bound", "constraint");
    }
    if (instance.getObjectiveNumber() > 0) {
        double** objectives = n > 0 ? instance.getDenseObjectiveCoefficients() : nullptr;
        if (objectives != nullptr) {
            // Row 0 alone is checked, the first objective, as is the first constant below.
            checkNumbers(objectives[0], n, NumberKind::coefficient, "the objective coefficient", "variable");
        }
        const double* constants = instance.getObjectiveConstants();
        const char* fault = constants != nullptr ? numberFault(constants[0], NumberKind::coefficient) : nullptr;
        if (fault != nullptr) throw ErrorClass(std::string("the objective constant ") + fault);
    }
    if (n > 0 && m > 0 && instance.getLinearConstraintCoefficientNumber() > 0) {
        const SparseMatrix* matrix = instance.getLinearConstraintCoefficientsInColumnMajor();
        for (int j = 0; matrix != nullptr && j < n; ++j) {
            // In column-major order the entries from starts[j] up to starts[j + 1] belong to
            // variable j, which lets the message name it.
            for (int k = matrix->starts[j]; k < matrix->starts[j + 1]; ++k) {
                const char* fault = numberFault(matrix->values[k], NumberKind::coefficient);
                if (fault != nullptr) {
                    throw ErrorClass("a constraint coefficient of variable " + std::to_string(j) + " " + fault);
                }
            }
        }
    }
}

void checkVariableBoundsMeet(KsInstance& instance) {
    const int n = instance.getVariableNumber();
    if (n < 1) return;
    const double* lower = instance.getVariableLowerBounds();
    const double* upper = instance.getVariableUpperBounds();
    for (int j = 0; j < n; ++j) {
        // Equal bounds pass and fix the variable.
        if (lower[j] > upper[j]) {
            throw ErrorClass("the lower bound of variable " + std::to_string(j) + " is above its upper bound");
        }
    }
}

// Does not throw: text without a leading number gives 0, "12abc" gives 12, and 99999999999 is held
// to INT_MAX.
int optionIntegerValue(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double checkedNumericOptionValue(const SolverOption& option, const std::string& solver) {
    char* end = nullptr;
    const double value = correctlyRoundedStringToDouble(option.value.c_str(), &end);
    // strtol-style end pointer: unmoved, it means that no number was read. Text after a number is
    // accepted, so "0.5x" gives 0.5.
    if (end == option.value.c_str()) {
        throw ErrorClass("the value of the " + solver + " option " + option.name + " is not a number: " + option.value);
    }
    return value;
}

int checkedIntegerOptionValue(const SolverOption& option, const std::string& solver) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good value.
    errno = 0;
    const long value = std::strtol(option.value.c_str(), &end, 10);
    // ERANGE is needed besides the range test: where long is as wide as int, an overflow yields
    // LONG_MAX, which equals INT_MAX. "12.7" passes as 12.
    if (end == option.value.c_str() || errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        throw ErrorClass("the value of the " + solver + " option " + option.name + " is not an integer: " +
                         option.value);
    }
    return static_cast<int>(value);
}

void checkInitialValue(const IndexValue& entry, int n, const double* lower, const double* upper) {
    // Has to come before the bounds are read, as the index goes straight into both arrays.
    if (entry.idx < 0 || entry.idx >= n) throw ErrorClass("Illegal index value in variable initialization");
    const double lb = lower[entry.idx];
    const double ub = upper[entry.idx];
    // A NaN lies within no bounds.
    if (std::isnan(entry.value) || (lb > -DBL_MAX && entry.value < lb) || (ub < DBL_MAX && entry.value > ub)) {
        throw ErrorClass("Initial value outside of bounds");
    }
}
