#include "DefaultSolver.h"

#include "ErrorClass.h"
#include "KsEntryLists.h"
#include "KsInstance.h"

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

void checkModelNumbers(KsInstance& instance) {
    const int n = instance.getVariableNumber();
    const int m = instance.getConstraintNumber();
    const auto check = [](const double* values, int count, const std::string& what, const char* owner) {
        for (int i = 0; values != nullptr && i < count; ++i) {
            if (std::isnan(values[i])) throw ErrorClass(what + " of " + owner + " " + std::to_string(i) + " is not a number");
        }
    };
    if (n > 0) {
        check(instance.getVariableLowerBounds(), n, "the lower bound", "variable");
        check(instance.getVariableUpperBounds(), n, "the upper bound", "variable");
    }
    if (m > 0) {
        check(instance.getConstraintLowerBounds(), m, "the lower bound", "constraint");
        check(instance.getConstraintUpperBounds(), m, "the upper bound", "constraint");
    }
    if (instance.getObjectiveNumber() > 0) {
        double** objectives = n > 0 ? instance.getDenseObjectiveCoefficients() : nullptr;
        if (objectives != nullptr) check(objectives[0], n, "the objective coefficient", "variable");
        const double* constants = instance.getObjectiveConstants();
        if (constants != nullptr && std::isnan(constants[0])) throw ErrorClass("the objective constant is not a number");
    }
    if (n > 0 && m > 0 && instance.getLinearConstraintCoefficientNumber() > 0) {
        const SparseMatrix* matrix = instance.getLinearConstraintCoefficientsInColumnMajor();
        for (int j = 0; matrix != nullptr && j < n; ++j) {
            for (int k = matrix->starts[j]; k < matrix->starts[j + 1]; ++k) {
                if (std::isnan(matrix->values[k])) {
                    throw ErrorClass("a constraint coefficient of variable " + std::to_string(j) + " is not a number");
                }
            }
        }
    }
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
