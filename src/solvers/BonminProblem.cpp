#include "BonminProblem.h"

#include "ErrorClass.h"
#include "KsGeneral.h"

#include <cfloat>
#include <cmath>
#include <iostream>
#include <map>
#include <vector>

namespace {

// Where a variable without an initial value starts, moved into its bounds.
constexpr double kDefaultStart = 1.7171;

double* writable(const double* x) { return const_cast<double*>(x); }

}  // namespace

BonminProblem::BonminProblem(KsInstance* instance, KsOption* option)
    : m_instance(instance), m_option(option), m_status(BonminStatus::minlpError) {}

BonminProblem::~BonminProblem() = default;

template <typename Body>
bool BonminProblem::guarded(Body body) {
    try {
        return body();
    } catch (const ErrorClass& e) {
        if (m_sCallbackError.empty()) m_sCallbackError = e.m_sErrorMessage;
        return false;
    }
}

bool BonminProblem::maximises() {
    if (m_instance->getObjectiveNumber() < 1) return false;
    const std::string* senses = m_instance->getObjectiveMaxOrMins();
    return senses == nullptr || senses[0] != "min";
}

bool BonminProblem::get_nlp_info(int& n, int& m, int& nnz_jac_g, int& nnz_h_lag) {
    return guarded([&] {
        n = m_instance->getVariableNumber();
        m = m_instance->getConstraintNumber();
        m_instance->prepareDerivatives();
        // Plain function values from the trees from here on, not through the tape.
        m_instance->m_bUseExpressionTreeValues = true;
        nnz_jac_g = m_instance->getJacobianSparsityPattern()->valueSize;
        nnz_h_lag = 0;
        if (m_instance->getNumberOfNonlinearExpressions() > 0 || m_instance->getNumberOfQuadraticTerms() > 0) {
            // Null when no variable occurs nonlinearly after all.
            const SparseHessianMatrix* hessian = m_instance->getLagrangianHessianSparsityPattern();
            if (hessian != nullptr) nnz_h_lag = hessian->hessDimension;
        } else {
            std::cout << "This is a linear program" << std::endl;
        }
        return true;
    });
}

bool BonminProblem::get_scaling_parameters(double& obj_scaling, bool& use_x_scaling, int,
                                           double*, bool& use_g_scaling, int, double*) {
    // Neutral values: the sign of a maximisation is already in the objective.
    obj_scaling = 1.0;
    use_x_scaling = false;
    use_g_scaling = false;
    return true;
}

bool BonminProblem::get_variables_types(int, int* var_types) {
    return guarded([&] {
        const char* types = m_instance->getVariableTypes();
        const int n = m_instance->getVariableNumber();
        for (int i = 0; i < n; ++i) {
            switch (types[i]) {
                case 'B': var_types[i] = 1; break;
                case 'I': var_types[i] = 2; break;
                case 'C': var_types[i] = 0; break;
                default: throw ErrorClass("variable type not yet implemented");
            }
        }
        return true;
    });
}

bool BonminProblem::get_variables_linearity(int n, int* var_types) {
    return guarded([&] {
        std::cout << "Initialize Nonlinear Structures" << std::endl;
        m_instance->prepareDerivatives();
        for (int i = 0; i < n; ++i) var_types[i] = 0;
        const std::map<int, int> positions = m_instance->getNonlinearVariablePositions();
        for (const auto& entry : positions) {
            std::cout << "Variable Index = " << entry.first << std::endl;
            if (entry.first >= 0 && entry.first < n) var_types[entry.first] = 1;
        }
        std::cout << "Number of nonlinear variables =  " << positions.size() << std::endl;
        return true;
    });
}

bool BonminProblem::get_constraints_linearity(int m, int* const_types) {
    return guarded([&] {
        for (int i = 0; i < m; ++i) const_types[i] = 0;
        const int count = m_instance->getNumberOfNonlinearExpressionTreeModIndexes();
        const int* rows = m_instance->getNonlinearExpressionTreeModIndexes();
        for (int k = 0; k < count; ++k) {
            const int row = rows[k];
            if (row < 0 || row >= m) continue;
            std::cout << row << std::endl;
            const_types[row] = 1;
        }
        return true;
    });
}

bool BonminProblem::get_bounds_info(int n, double* x_l, double* x_u, int m,
                                    double* g_l, double* g_u) {
    return guarded([&] {
        const double* lower = m_instance->getVariableLowerBounds();
        const double* upper = m_instance->getVariableUpperBounds();
        for (int i = 0; i < n; ++i) {
            x_l[i] = lower[i];
            x_u[i] = upper[i];
        }
        if (m > 0) {
            const double* rowLower = m_instance->getConstraintLowerBounds();
            const double* rowUpper = m_instance->getConstraintUpperBounds();
            for (int i = 0; i < m; ++i) {
                g_l[i] = rowLower[i];
                g_u[i] = rowUpper[i];
            }
        }
        return true;
    });
}

void BonminProblem::setStartingValues(int n, double* x) {
    const int count = m_option != nullptr ? m_option->getNumberOfInitialVariableValues() : 0;
    const double* lower = m_instance->getVariableLowerBounds();
    const double* upper = m_instance->getVariableUpperBounds();
    std::vector<bool> given(static_cast<std::size_t>(n), false);
    if (count > 0) {
        try {
            IndexValue** values = m_option->getInitialVariableValues();
            for (int k = 0; k < count; ++k) {
                const int i = values[k]->idx;
                const double v = values[k]->value;
                if (i < 0 || i >= n) throw ErrorClass("Illegal index value in variable initialization");
                const bool hasLower = lower[i] != -DBL_MAX;
                const bool hasUpper = upper[i] != DBL_MAX;
                if ((hasLower && v < lower[i]) || (hasUpper && v > upper[i])) {
                    throw ErrorClass("Initial value outside of bounds");
                }
                x[i] = v;
                given[static_cast<std::size_t>(i)] = true;
            }
        } catch (const ErrorClass&) {
            // The values taken so far stay; the rest start at the default.
            std::cout << "Error in BonminProblem::get_starting_point (KsBonminSolver)" << std::endl
                      << std::endl
                      << std::endl;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (given[static_cast<std::size_t>(i)]) continue;
        if (lower[i] <= kDefaultStart && kDefaultStart <= upper[i]) {
            x[i] = kDefaultStart;
        } else if (lower[i] > kDefaultStart) {
            x[i] = lower[i];
        } else {
            x[i] = upper[i];
        }
    }
}

bool BonminProblem::get_starting_point(int n, double* x) {
    return guarded([&] {
        setStartingValues(n, x);
        // Prepares the instance's evaluation state for the point.
        m_instance->calculateAllObjectiveFunctionValues(x, nullptr, nullptr, true, 0);
        return true;
    });
}

bool BonminProblem::eval_f(int, const double* x, bool new_x, double& obj_value) {
    return guarded([&] {
        obj_value = 0.0;
        if (m_instance->getObjectiveNumber() > 0) {
            const double* values =
                m_instance->calculateAllObjectiveFunctionValues(writable(x), nullptr, nullptr, new_x, 0);
            obj_value = objectiveSign() * values[0];
        }
        return !std::isnan(obj_value);
    });
}

bool BonminProblem::eval_grad_f(int n, const double* x, bool new_x, double* grad_f) {
    return guarded([&] {
        if (m_instance->getObjectiveNumber() < 1) {
            for (int i = 0; i < n; ++i) grad_f[i] = 0.0;
            return true;
        }
        const double* gradient =
            m_instance->calculateObjectiveFunctionGradient(writable(x), nullptr, nullptr, -1, new_x, 1);
        const double sign = objectiveSign();
        for (int i = 0; i < n; ++i) grad_f[i] = sign * gradient[i];
        return true;
    });
}

bool BonminProblem::eval_g(int, const double* x, bool new_x, int m, double* g) {
    return guarded([&] {
        if (m < 1) return true;
        const double* values =
            m_instance->calculateAllConstraintFunctionValues(writable(x), nullptr, nullptr, new_x, 0);
        for (int i = 0; i < m; ++i) {
            if (std::isnan(values[i])) return false;
            g[i] = values[i];
        }
        return true;
    });
}

bool BonminProblem::eval_jac_g(int, const double* x, bool new_x, int m,
                               int nele_jac, int* iRow, int* jCol,
                               double* values) {
    return guarded([&] {
        if (values != nullptr) {
            const SparseJacobianMatrix* jacobian =
                m_instance->calculateAllConstraintFunctionGradients(writable(x), nullptr, nullptr, new_x, 1);
            for (int k = 0; k < nele_jac; ++k) values[k] = jacobian->values[k];
            return true;
        }
        const SparseJacobianMatrix* pattern = m_instance->getJacobianSparsityPattern();
        int next = 0;
        for (int row = 0; row < m; ++row) {
            for (int k = pattern->starts[row]; k < pattern->starts[row + 1] && next < nele_jac; ++k, ++next) {
                iRow[next] = row;
                jCol[next] = pattern->indexes[k];
            }
        }
        return true;
    });
}

bool BonminProblem::eval_h(int, const double* x, bool new_x, double obj_factor,
                           int, const double* lambda, bool, int nele_hess,
                           int* iRow, int* jCol, double* values) {
    return guarded([&] {
        // A linear problem has no Hessian entries, and no pattern to take them from.
        if (nele_hess < 1) return true;
        if (values != nullptr) {
            // f went to the library negated for a maximisation; its curvature goes the same way.
            double objectiveWeight = objectiveSign() * obj_factor;
            const SparseHessianMatrix* hessian =
                m_instance->calculateLagrangianHessian(writable(x), &objectiveWeight, writable(lambda), new_x, 2);
            for (int k = 0; k < nele_hess; ++k) values[k] = hessian->hessValues[k];
            return true;
        }
        const SparseHessianMatrix* pattern = m_instance->getLagrangianHessianSparsityPattern();
        if (pattern == nullptr) throw ErrorClass("the Hessian of the Lagrangian has no sparsity pattern");
        // The instance keeps the upper triangle, the library wants the lower one.
        for (int k = 0; k < nele_hess; ++k) {
            iRow[k] = pattern->hessColIdx[k];
            jCol[k] = pattern->hessRowIdx[k];
        }
        return true;
    });
}

void BonminProblem::finalize_solution(BonminStatus status) { m_status = status; }
