/*
 * Answers a nonlinear solver's questions about an instance: sizes, bounds, starting point,
 * function values and derivatives. The sizes come first, since they prepare the instance's
 * derivatives and fix the entry counts that the Jacobian and Hessian calls receive back. Those two
 * calls work in two modes: with a null values array they give the positions of the entries,
 * otherwise the numbers in the same order. Objective value, gradient and the objective's share of
 * the Hessian all take their sign from objectiveSign, so a maximisation is consistently seen as a
 * minimisation. The new_x flag is passed through to the instance with each evaluation.
 */
#include "InstanceNlp.h"

#include "DefaultSolver.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

namespace {

// The start for a variable without a given value, if its bounds allow it.
const double kDefaultStart = 1.7171;

// The instance works on points it does not change, through non-const pointers.
double* point(const double* x) { return const_cast<double*>(x); }

}  // namespace

void InstanceNlp::sizes(int& n, int& m, int& nnz_jac_g, int& nnz_h_lag, FunctionValues values) {
    n = m_instance.getVariableNumber();
    m = m_instance.getConstraintNumber();
    // Done before the sparsity patterns below are asked for.
    m_instance.prepareDerivatives();
    m_instance.m_bUseExpressionTreeValues = values == FunctionValues::fromTrees;
    const SparseJacobianMatrix* jacobian = m_instance.getJacobianSparsityPattern();
    // No pattern means no entries, and constraintJacobian then leaves the index arrays alone.
    nnz_jac_g = jacobian != nullptr ? jacobian->valueSize : 0;
    nnz_h_lag = 0;
    // Leaves the Hessian count at 0, which makes lagrangianHessian return at once.
    if (isLinear()) return;
    // Null when no variable occurs nonlinearly after all.
    const SparseHessianMatrix* hessian = m_instance.getLagrangianHessianSparsityPattern();
    if (hessian != nullptr) nnz_h_lag = hessian->hessDimension;
}

// Quadratic terms are counted apart from nonlinear expressions, so both must be absent.
bool InstanceNlp::isLinear() {
    return m_instance.getNumberOfNonlinearExpressions() == 0 && m_instance.getNumberOfQuadraticTerms() == 0;
}

void InstanceNlp::bounds(int n, double* x_l, double* x_u, int m, double* g_l, double* g_u) {
    const double* lower = m_instance.getVariableLowerBounds();
    const double* upper = m_instance.getVariableUpperBounds();
    std::copy(lower, lower + n, x_l);
    std::copy(upper, upper + n, x_u);
    // Without constraints the row arrays are neither fetched nor written.
    if (m < 1) return;
    const double* rowLower = m_instance.getConstraintLowerBounds();
    const double* rowUpper = m_instance.getConstraintUpperBounds();
    std::copy(rowLower, rowLower + m, g_l);
    std::copy(rowUpper, rowUpper + m, g_u);
}

void InstanceNlp::neutralScaling(double& obj_scaling, bool& use_x_scaling, bool& use_g_scaling) {
    obj_scaling = 1.0;
    use_x_scaling = false;
    use_g_scaling = false;
}

// Takes the option document's values first and fills the gaps with the default, moved to the
// nearer bound if it lies outside. Without a given value, bounds [0, 10] start at 1.7171, [5, 10]
// at 5 and [0, 1] at 1.
void InstanceNlp::startingValues(int n, double* x, KsOption* option, const char* errorLine) {
    const double* lower = m_instance.getVariableLowerBounds();
    const double* upper = m_instance.getVariableUpperBounds();
    // Marks the variables that have a value, so that the second loop does not overwrite them.
    std::vector<bool> given(static_cast<std::size_t>(n), false);
    const int count = option != nullptr ? option->getNumberOfInitialVariableValues() : 0;
    IndexValue** values = count > 0 ? option->getInitialVariableValues() : nullptr;
    try {
        for (int k = 0; k < count; ++k) {
            const IndexValue* entry = values[k];
            if (entry == nullptr) continue;
            checkInitialValue(*entry, n, lower, upper);
            x[entry->idx] = entry->value;
            given[static_cast<std::size_t>(entry->idx)] = true;
        }
    } catch (const ErrorClass&) {
        // The first bad entry ends the reading but not the run: values taken before it stay, and
        // variables named in later entries get the default.
        std::cout << errorLine << "\n\n" << std::endl;
    }
    for (int i = 0; i < n; ++i) {
        if (given[static_cast<std::size_t>(i)]) continue;
        // Tested this way round a bound that is not a number is passed over.
        if (lower[i] > kDefaultStart) {
            x[i] = lower[i];
        } else if (upper[i] < kDefaultStart) {
            x[i] = upper[i];
        } else {
            x[i] = kDefaultStart;
        }
    }
}

// The factor that turns the objective into one to minimise. Any sense other than "min", a missing
// one included, counts as a maximisation and gives -1.
double InstanceNlp::objectiveSign() {
    if (m_instance.getObjectiveNumber() < 1) return 1.0;
    const std::string* senses = m_instance.getObjectiveMaxOrMins();
    return senses != nullptr && senses[0] == "min" ? 1.0 : -1.0;
}

void InstanceNlp::objective(const double* x, bool new_x, double& obj_value) {
    obj_value = 0.0;
    if (m_instance.getObjectiveNumber() < 1) return;
    // A maximisation worth 10 is reported as -10; whoever shows the result must go back to the
    // instance's own value.
    obj_value =
        objectiveSign() * m_instance.calculateAllObjectiveFunctionValues(point(x), nullptr, nullptr, new_x, 0)[0];
}

void InstanceNlp::objectiveGradient(int n, const double* x, bool new_x, double* grad_f) {
    if (m_instance.getObjectiveNumber() < 1) {
        // Without an objective the function is the constant 0, so its gradient is written as zeros
        // rather than left unset.
        std::fill(grad_f, grad_f + n, 0.0);
        return;
    }
    const double sign = objectiveSign();
    const double* gradient = m_instance.calculateObjectiveFunctionGradient(point(x), nullptr, nullptr, -1, new_x, 1);
    // Must use the same sign as the value: maximising 3x gives -3 here, otherwise the search would
    // be led the wrong way.
    for (int j = 0; j < n; ++j) grad_f[j] = sign * gradient[j];
}

bool InstanceNlp::constraints(const double* x, bool new_x, int m, double* g) {
    if (m < 1) return true;
    const double* values = m_instance.calculateAllConstraintFunctionValues(point(x), nullptr, nullptr, new_x, 0);
    for (int i = 0; i < m; ++i) {
        // False tells the caller that the point cannot be evaluated. Rows before the NaN have
        // already been written to g by then.
        if (std::isnan(values[i])) return false;
        g[i] = values[i];
    }
    return true;
}

void InstanceNlp::constraintJacobian(const double* x, bool new_x, int m, int nele_jac, int* iRow, int* jCol,
                                     double* values) {
    if (values == nullptr) {
        const SparseJacobianMatrix* pattern = m_instance.getJacobianSparsityPattern();
        if (pattern == nullptr) return;
        int entry = 0;
        for (int i = 0; i < m; ++i) {
            // Expands the row starts into pairs: starts 0, 2, 3 with indexes 0, 2, 1 become (0,0),
            // (0,2) and (1,1). The limit on entry keeps the writes within the caller's arrays.
            for (int k = pattern->starts[i]; k < pattern->starts[i + 1] && entry < nele_jac; ++k, ++entry) {
                iRow[entry] = i;
                jCol[entry] = pattern->indexes[k];
            }
        }
        return;
    }
    if (nele_jac < 1) return;
    const SparseJacobianMatrix* jacobian =
        m_instance.calculateAllConstraintFunctionGradients(point(x), nullptr, nullptr, new_x, 1);
    // Copied without any reordering, so the values must lie in the order of the positions given
    // out earlier.
    std::copy(jacobian->values, jacobian->values + nele_jac, values);
}

void InstanceNlp::lagrangianHessian(const double* x, bool new_x, double obj_factor, const double* lambda,
                                    int nele_hess, int* iRow, int* jCol, double* values) {
    // A linear program has no entries, and the instance then no Hessian.
    if (nele_hess < 1) return;
    if (values == nullptr) {
        const SparseHessianMatrix* pattern = m_instance.getLagrangianHessianSparsityPattern();
        if (pattern == nullptr) throw ErrorClass("the Hessian of the Lagrangian has no sparsity pattern");
        // The instance keeps the upper triangle, the libraries want the lower one.
        for (int k = 0; k < nele_hess; ++k) {
            // Row and column are swapped on purpose: an entry kept at row 0, column 2 is handed
            // over as row 2, column 0. The Hessian is symmetric, so its value stays the same.
            iRow[k] = pattern->hessColIdx[k];
            jCol[k] = pattern->hessRowIdx[k];
        }
        return;
    }
    // The sign applies to the objective alone, as the constraints are handed over unchanged. A
    // maximisation with obj_factor 0.5 gets the weight -0.5.
    double objectiveWeight = objectiveSign() * obj_factor;
    // The instance wants a multiplier array even without constraints, and
    // reads one entry for each row it has.
    double noRows = 0.0;
    // Declared out here because rowWeights may point into it until the Hessian has been
    // calculated.
    std::vector<double> zeroRows;
    const double* rowWeights = lambda;
    // Missing multipliers count as zero, which leaves the objective's part alone. With three rows
    // the instance gets three zeros, with none the address of a single zero.
    if (rowWeights == nullptr) {
        const int m = m_instance.getConstraintNumber();
        if (m > 0) zeroRows.assign(static_cast<std::size_t>(m), 0.0);
        rowWeights = m > 0 ? zeroRows.data() : &noRows;
    }
    const SparseHessianMatrix* hessian =
        m_instance.calculateLagrangianHessian(point(x), &objectiveWeight, point(rowWeights), new_x, 2);
    std::copy(hessian->hessValues, hessian->hessValues + nele_hess, values);
}
