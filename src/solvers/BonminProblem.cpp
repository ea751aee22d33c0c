/*
 * Answers the callbacks through which Bonmin asks for the size, bounds, variable types, starting
 * point, function values and derivatives of a problem, all drawn from one KsInstance. The numeric
 * work goes to an InstanceNlp made anew in each callback, so whatever lasts between callbacks lies
 * in the instance. Added here are the rounding of integer bounds, the type and linearity codes,
 * and the final status. Callbacks that use the instance run inside a shared guard, which is given
 * m_sCallbackError for an error.
 */
#include "BonminProblem.h"

#include "ErrorClass.h"
#include "InstanceNlp.h"
#include "KsGeneral.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

namespace {

// A bound a rounding error away from an integer is that integer.
void integralBounds(char type, double& lower, double& upper) {
    if (type != 'I' && type != 'B') return;
    // Lower bound 2.0000000001 becomes 2, where a plain ceil would give 3, and 4.9999999999 as
    // upper bound becomes 5. Bounds that are truly fractional move inward, 2.3 to 3. A range
    // without an integer comes out crossed: 0.2 to 0.8 gives 1 and 0.
    const double tolerance = 1e-9;
    lower = std::ceil(lower - tolerance);
    upper = std::floor(upper + tolerance);
    // A binary variable is held to 0 and 1 even when the instance states wider bounds; tighter
    // ones stay.
    if (type == 'B') {
        lower = std::max(lower, 0.0);
        upper = std::min(upper, 1.0);
    }
}

}  // namespace

// The status starts as an error, so a run that never reaches finalize_solution does not look like
// a success.
BonminProblem::BonminProblem(KsInstance* instance, KsOption* option)
    : m_instance(instance), m_option(option), m_status(BonminStatus::minlpError) {}

BonminProblem::~BonminProblem() = default;

template <typename Body>
bool BonminProblem::guarded(Body body) {
    // The value of body becomes the callback's answer to the solver, where false means failure. Of
    // several errors the first is asked for, since later ones may only follow from it.
    return InstanceNlp::guarded(m_sCallbackError, InstanceNlp::KeptError::first, body);
}

bool BonminProblem::get_nlp_info(int& n, int& m, int& nnz_jac_g, int& nnz_h_lag) {
    return guarded([&] {
        InstanceNlp nlp(*m_instance);
        // The solver sizes the arrays of the later callbacks by these counts, so eval_jac_g and
        // eval_h have to fill exactly as many entries.
        nlp.sizes(n, m, nnz_jac_g, nnz_h_lag, InstanceNlp::FunctionValues::fromTrees);
        if (nlp.isLinear()) std::cout << "This is a linear program" << std::endl;
        return true;
    });
}

bool BonminProblem::get_scaling_parameters(double& obj_scaling, bool& use_x_scaling, int,
                                           double*, bool& use_g_scaling, int, double*) {
    // The scaling arrays stay unnamed and unwritten; only the factor and the two switches are set.
    // No guard is needed for the instance, which is not touched.
    InstanceNlp::neutralScaling(obj_scaling, use_x_scaling, use_g_scaling);
    return true;
}

bool BonminProblem::get_variables_types(int, int* var_types) {
    return guarded([&] {
        const char* types = m_instance->getVariableTypes();
        // The count comes from the instance, not from the argument, so var_types must have room
        // for that many entries. The codes are Bonmin's: 0 continuous, 1 binary, 2 integer.
        // Another letter throws, so it is not quietly taken as continuous.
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
        // Done before the nonlinear positions are asked for below.
        m_instance->prepareDerivatives();
        // Every variable counts as linear (0) until the map names it. Only the keys are used, as
        // variable indexes; those outside 0 to n-1 are skipped so that nothing is written past the
        // array.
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
            // const_types has room for constraints only, so other indexes are passed over. With m
            // = 3 and rows -1, 0 and 2 the result is 1, 0, 1.
            if (row < 0 || row >= m) continue;
            std::cout << row << std::endl;
            const_types[row] = 1;
        }
        return true;
    });
}

// Gives the bounds of a single variable with the same rounding as get_bounds_info. j is used as an
// index unchecked, so it must be a valid variable index.
void bonminBounds(KsInstance& instance, int j, double& lower, double& upper) {
    lower = instance.getVariableLowerBounds()[j];
    upper = instance.getVariableUpperBounds()[j];
    integralBounds(instance.getVariableTypes()[j], lower, upper);
}

bool BonminProblem::get_bounds_info(int n, double* x_l, double* x_u, int m,
                                    double* g_l, double* g_u) {
    return guarded([&] {
        InstanceNlp(*m_instance).bounds(n, x_l, x_u, m, g_l, g_u);
        const char* types = m_instance->getVariableTypes();
        // Runs after the plain bounds are in place and adjusts them there; constraint bounds are
        // left as they are.
        for (int j = 0; j < n; ++j) integralBounds(types[j], x_l[j], x_u[j]);
        return true;
    });
}

bool BonminProblem::get_starting_point(int n, double* x) {
    return guarded([&] {
        // The values must be written before the evaluation that follows, because it reads x.
        InstanceNlp(*m_instance)
            .startingValues(n, x, m_option, "Error in BonminProblem::get_starting_point (KsBonminSolver)");
        // Prepares the instance's evaluation state for the point.
        m_instance->calculateAllObjectiveFunctionValues(x, nullptr, nullptr, true, 0);
        return true;
    });
}

bool BonminProblem::eval_f(int, const double* x, bool new_x, double& obj_value) {
    return guarded([&] {
        InstanceNlp(*m_instance).objective(x, new_x, obj_value);
        // A NaN objective is reported as a failed evaluation, so the solver does not go on with
        // it. An infinite value passes this test.
        return !std::isnan(obj_value);
    });
}

bool BonminProblem::eval_grad_f(int n, const double* x, bool new_x, double* grad_f) {
    return guarded([&] {
        InstanceNlp(*m_instance).objectiveGradient(n, x, new_x, grad_f);
        return true;
    });
}

bool BonminProblem::eval_g(int, const double* x, bool new_x, int m, double* g) {
    // Here the verdict of constraints itself is the answer, unlike the gradient and the derivative
    // callbacks, which report success unless something throws.
    return guarded([&] { return InstanceNlp(*m_instance).constraints(x, new_x, m, g); });
}

bool BonminProblem::eval_jac_g(int, const double* x, bool new_x, int m,
                               int nele_jac, int* iRow, int* jCol,
                               double* values) {
    return guarded([&] {
        // By the solver's convention one callback serves two purposes: with null values it asks
        // for the row and column of each entry, later for the numbers in that same order.
        InstanceNlp(*m_instance).constraintJacobian(x, new_x, m, nele_jac, iRow, jCol, values);
        return true;
    });
}

bool BonminProblem::eval_h(int, const double* x, bool new_x, double obj_factor,
                           int, const double* lambda, bool, int nele_hess,
                           int* iRow, int* jCol, double* values) {
    return guarded([&] {
        // The matrix is that of obj_factor times the objective plus the constraints weighted by
        // lambda. The flag for a new lambda is left unnamed, so nothing here may rely on
        // multipliers from an earlier call.
        InstanceNlp(*m_instance).lagrangianHessian(x, new_x, obj_factor, lambda, nele_hess, iRow, jCol, values);
        return true;
    });
}

// Only the status is recorded; no point or objective value arrives through this call.
void BonminProblem::finalize_solution(BonminStatus status) { m_status = status; }
