/*
 * Answers Ipopt's callbacks for one instance and turns its final point into a result. Ipopt asks
 * for the sizes first, which also prepares the derivatives, then for bounds and a starting point,
 * then for values and derivatives at one trial point after another. Each answer comes from a
 * short-lived InstanceNlp, so whatever one call prepares for the next is kept in the instance. A
 * failure leaves its message in the error text shared with IpoptSolver. At the end
 * finalize_solution() has fillResult() write the result, steered by a table of final statuses.
 */
#include "IpoptProblem.h"

#include "ErrorClass.h"
#include "InstanceNlp.h"
#include "KsrLWriter.h"
#include "KsVersion.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <vector>

namespace {

// What a finished run writes, by Ipopt's final status code (its SolverReturn).
enum class Written { solution, solutionWithReducedCosts, nothing };

// The type and description go to the result unchanged. The third field decides how much of the
// final point is written: nothing, or variable values, duals and objective, with reduced costs
// added for a locally optimal end only.
struct FinalStatus {
    const char* type;
    const char* description;
    Written written;
};

// Stands ahead of the table because the table copies it for codes 2, 7, 12, 13 and 14;
// finalStatus() also returns it for codes outside the table.
const FinalStatus kOtherStatus = {"other", "OTHER[IPOPT]: other unknown solution status from Ipopt solver",
                                  Written::nothing};

// Codes 0 to 15 in order.
const FinalStatus kFinalStatuses[] = {
    {"locallyOptimal",
     "SUCCESS[IPOPT]: Algorithm terminated normally at a locally optimal point, satisfying the convergence "
     "tolerances.",
     Written::solutionWithReducedCosts},
    {"other", "MAXITER_EXCEEDED[IPOPT]: Maximum number of iterations exceeded.", Written::solution},
    kOtherStatus,
    {"other", "STOP_AT_TINY_STEP[IPOPT]: Algorithm proceeds with very little progress.", Written::solution},
    {"other",
     "STOP_AT_ACCEPTABLE_POINT[IPOPT]: Algorithm stopped at a point that was converged, not to _desired_ "
     "tolerances, but to _acceptable_ tolerances",
     Written::solution},
    {"infeasible",
     "LOCAL_INFEASIBILITY[IPOPT]: Algorithm converged to a point of local infeasibility. Problem may be "
     "infeasible.",
     Written::nothing},
    {"error",
     "USER_REQUESTED_STOP[IPOPT]: The user call-back function  intermediate_callback returned false, i.e., the "
     "user code requested a premature termination of the optimization.",
     Written::nothing},
    kOtherStatus,
    {"unbounded", "DIVERGING_ITERATES[IPOPT]: It seems that the iterates diverge.", Written::nothing},
    {"error", "RESTORATION_FAILURE[IPOPT]: Restoration phase failed, algorithm doesn't know how to proceed.",
     Written::nothing},
    {"error",
     "ERROR_IN_STEP_COMPUTATION[IPOPT]: An unrecoverable error occurred while IPOPT tried to compute the search "
     "direction.",
     Written::nothing},
    {"error",
     "INVALID_NUMBER_DETECTED[IPOPT]: Algorithm received an invalid number (such as NaN or Inf) from the NLP; see "
     "also option check_derivatives_for_naninf.",
     Written::nothing},
    kOtherStatus,
    kOtherStatus,
    kOtherStatus,
    {"error",
     "INTERNAL_ERROR[IPOPT]: An unknown internal error occurred. Please contact the IPOPT authors through the "
     "mailing list.",
     Written::nothing},
};

// The code is the index into the table, so an entry's position is its meaning and an insertion
// shifts all codes after it. Code 15 gives the internal error, while 16 or -1 gives kOtherStatus.
const FinalStatus& finalStatus(int code) {
    if (code < 0 || code >= static_cast<int>(std::size(kFinalStatuses))) return kOtherStatus;
    return kFinalStatuses[code];
}

// The instance works on points it does not change, through non-const pointers.
double* point(const double* x) { return const_cast<double*>(x); }

}  // namespace

// Keeps pointers only, so instance, result and error text must outlive the run. The option pointer
// may still change: setSolverOptions() replaces it before the solve, and it is read when Ipopt
// asks for the starting point.
IpoptProblem::IpoptProblem(KsInstance* instance, KsOption* option, KsResult* result, std::string* ipoptErrorMsg)
    : m_instance(instance),
      m_option(option),
      m_result(result),
      m_sIpoptErrorMsg(ipoptErrorMsg),
      m_bResultRefused(false) {}

template <typename Body>
bool IpoptProblem::guarded(Body body) {
    // With KeptError::last a later failure replaces an earlier one, so after the run the text
    // holds the message of the most recent callback that threw.
    return InstanceNlp::guarded(*m_sIpoptErrorMsg, InstanceNlp::KeptError::last, body);
}

// Must succeed before any evaluation, since sizes() prepares the derivatives the later callbacks
// use. The refusals come first, so an unsuitable model is turned away before that work. Their
// messages reach the user through solve(), which prefers the stored text to Ipopt's status name.
bool IpoptProblem::get_nlp_info(int& n, int& m, int& nnz_jac_g, int& nnz_h_lag) {
    return guarded([&] {
        KsInstance& instance = *m_instance;
        // The counts are added, so a single binary variable is enough for the refusal.
        if (instance.getNumberOfIntegerVariables() + instance.getNumberOfBinaryVariables() > 0) {
            throw ErrorClass("Ipopt does not solve integer programs -- please try Bonmin or Couenne");
        }
        // Taken as continuous they would give a wrong answer, not a refusal.
        if (instance.getNumberOfSemiContinuousVariables() + instance.getNumberOfSemiIntegerVariables() > 0) {
            throw ErrorClass("Ipopt does not solve problems with semi-continuous or semi-integer variables");
        }
        if (instance.getNumberOfStringVariables() > 0) throw ErrorClass("Ipopt can only handle numeric variables");
        // Values come from the tape the derivatives use: walking the trees
        // at every point costs many times more on a large model.
        InstanceNlp(instance).sizes(n, m, nnz_jac_g, nnz_h_lag, InstanceNlp::FunctionValues::fromTape);
        return true;
    });
}

bool IpoptProblem::get_bounds_info(int n, double* x_l, double* x_u, int m, double* g_l, double* g_u) {
    return guarded([&] {
        InstanceNlp(*m_instance).bounds(n, x_l, x_u, m, g_l, g_u);
        return true;
    });
}

// Ipopt asks for this only when its nlp_scaling_method is user-scaling, which the adapter's
// defaults do not set but an option document or ipopt.opt can. The two scaling vectors are left
// unwritten.
bool IpoptProblem::get_scaling_parameters(double& obj_scaling, bool& use_x_scaling, int, double*,
                                          bool& use_g_scaling, int, double*) {
    InstanceNlp::neutralScaling(obj_scaling, use_x_scaling, use_g_scaling);
    return true;
}

// Fills x whether or not Ipopt flags it as wanted; the multiplier arrays are touched only on
// request, z_L and z_U with one entry per variable and lambda with one per constraint.
bool IpoptProblem::get_starting_point(int n, bool, double* x, bool init_z, double* z_L, double* z_U, int m,
                                      bool init_lambda, double* lambda) {
    return guarded([&] {
        // No multipliers are known; asked for them (a warm start), Ipopt gets
        // zeros rather than whatever its arrays held.
        if (init_z) {
            std::fill(z_L, z_L + n, 0.0);
            std::fill(z_U, z_U + n, 0.0);
        }
        if (init_lambda) std::fill(lambda, lambda + m, 0.0);
        InstanceNlp(*m_instance)
            .startingValues(n, x, m_option, "Error in IpoptProblem::get_starting_point (KsIpoptSolver, line 247)");
        // The value is dropped, but an exception raised while evaluating the objective here is
        // kept as the message and refuses the starting point.
        if (m_instance->getObjectiveNumber() > 0) m_instance->calculateAllObjectiveFunctionValues(x, true);
        return true;
    });
}

bool IpoptProblem::eval_f(int, const double* x, bool new_x, double& obj_value) {
    return guarded([&] {
        InstanceNlp(*m_instance).objective(x, new_x, obj_value);
        return true;
    });
}

bool IpoptProblem::eval_grad_f(int n, const double* x, bool new_x, double* grad_f) {
    return guarded([&] {
        InstanceNlp(*m_instance).objectiveGradient(n, x, new_x, grad_f);
        return true;
    });
}

// False has two sources here: a value that is not a number, which leaves the error text as it was,
// and an exception, which stores its message.
bool IpoptProblem::eval_g(int, const double* x, bool new_x, int m, double* g) {
    // Ipopt treats the false return as an evaluation error.
    return guarded([&] { return InstanceNlp(*m_instance).constraints(x, new_x, m, g); });
}

// Ipopt calls this in two ways: first with values null to learn the row and column of each
// nonzero, later with iRow and jCol null to get the numbers. The k-th number belongs to the k-th
// pair of the pattern, so both calls must use the same order.
bool IpoptProblem::eval_jac_g(int, const double* x, bool new_x, int m, int nele_jac, int* iRow, int* jCol,
                              double* values) {
    return guarded([&] {
        InstanceNlp(*m_instance).constraintJacobian(x, new_x, m, nele_jac, iRow, jCol, values);
        return true;
    });
}

// Serves the pattern and the values in the same two ways as eval_jac_g, for the objective weighted
// by obj_factor plus the constraints weighted by lambda. The factor is passed on as Ipopt gives
// it; the sign of a maximisation is applied in InstanceNlp, and applying it here too would cancel
// it.
bool IpoptProblem::eval_h(int, const double* x, bool new_x, double obj_factor, int, const double* lambda, bool,
                          int nele_hess, int* iRow, int* jCol, double* values) {
    return guarded([&] {
        InstanceNlp(*m_instance).lagrangianHessian(x, new_x, obj_factor, lambda, nele_hess, iRow, jCol, values);
        return true;
    });
}

// Ipopt's own objective value, the last argument, is ignored because it belongs to the
// minimisation: a maximum of 12 would arrive as -12. fillResult() evaluates the instance's
// objective instead.
void IpoptProblem::finalize_solution(int status, int, const double* x, const double* z_L, const double* z_U, int,
                                     const double*, const double* lambda, double) {
    try {
        fillResult(status, x, z_L, z_U, lambda);
    } catch (const ErrorClass& e) {
        // The result keeps the message as an error; the adapter reports it after Ipopt returns.
        *m_sIpoptErrorMsg = e.m_sErrorMessage;
        // This callback returns nothing, so the flag is how solve() learns of the refusal even
        // when Ipopt's status reports success.
        m_bResultRefused = true;
        m_result->setGeneralMessage(e.m_sErrorMessage);
        m_result->setGeneralStatusType("error");
    }
}

void IpoptProblem::fillResult(int status, const double* x, const double* z_L, const double* z_U,
                              const double* lambda) {
    KsInstance& instance = *m_instance;
    const int n = instance.getVariableNumber();
    const int m = instance.getConstraintNumber();
    const bool hasObjective = instance.getObjectiveNumber() > 0;
    double objectiveValue = 0.0;
    // Without variables x may be null although the objective still has a constant value, so a
    // dummy address is passed in its place. With variables but no point there is nothing to
    // evaluate.
    if (hasObjective && (x != nullptr || n == 0)) {
        double none = 0.0;
        objectiveValue = instance.calculateAllObjectiveFunctionValues(x != nullptr ? point(x) : &none, true)[0];
        std::printf("\nObjective value f(x*) = %e\n", objectiveValue);
    }

    // Pairs a setter with the message thrown if it answers false. The lambdas capture locals by
    // reference, so they may only run inside this call.
    struct HeaderSetter {
        std::function<bool()> set;
        const char* refusal;
    };
    const HeaderSetter setters[] = {
        {[&] { return m_result->setSolverInvoked("Quillon Ipopt"); }, "KsResult error: setSolverInvoked"},
        {[&] { return m_result->setServiceName(getVersionBanner()); }, "KsResult error: setServiceName"},
        {[&] { return m_result->setInstanceName(instance.getInstanceName()); }, "KsResult error: setInstanceName"},
        {[&] { return m_result->setVariableNumber(n); }, "KsResult error: setVariableNumer"},
        {[&] { return m_result->setObjectiveNumber(1); }, "KsResult error: setObjectiveNumber"},
        {[&] { return m_result->setConstraintNumber(m); }, "KsResult error: setConstraintNumber"},
        {[&] { return m_result->setSolutionNumber(1); }, "KsResult error: setSolutionNumer"},
        {[&] { return m_result->setGeneralMessage("Ipopt solver finishes to the end."); },
         "KsResult error: setGeneralMessage"},
    };
    // Stops at the first refusal; the entries before it stay in the result, and
    // finalize_solution() turns the exception into the error status.
    for (const HeaderSetter& setter : setters) {
        if (!setter.set()) throw ErrorClass(setter.refusal);
    }

    const FinalStatus& final = finalStatus(status);
    m_result->setSolutionStatus(0, final.type, final.description);
    if (final.written == Written::nothing) {
        if (n == 0) m_result->setSolutionMessage(0, "Warning: this problem has zero decision variables!");
    } else {
        // Duals and reduced costs with the signs of the instance's own
        // objective, as the linear solvers report them: Ipopt's multipliers
        // belong to the minimisation it solved. (+ 0.0 turns a -0 into 0.)
        const double sign = InstanceNlp(instance).objectiveSign();
        if (n > 0 && x != nullptr) m_result->setVariableValues(0, x);
        if (m > 0 && lambda != nullptr) {
            std::vector<double> y(static_cast<size_t>(m));
            // Ipopt adds lambda times the constraints to the objective, hence the minus. With
            // lambda 2 a minimisation reports -2 and a maximisation, whose sign is -1, reports 2.
            for (int i = 0; i < m; ++i) y[i] = -sign * lambda[i] + 0.0;
            m_result->setDualValues(0, y.data());
        }
        if (hasObjective && (x != nullptr || n == 0)) m_result->setObjectiveValues(0, &objectiveValue);
        if (final.written == Written::solutionWithReducedCosts && n > 0 && z_L != nullptr && z_U != nullptr) {
            std::vector<int> indexes(static_cast<size_t>(n));
            std::vector<double> reducedCosts(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                indexes[i] = i;
                // At most one of the two bound multipliers is normally far from zero. With z_L 4
                // and z_U 0 a minimisation reports 4, a maximisation -4.
                reducedCosts[i] = sign * (z_L[i] - z_U[i]) + 0.0;
            }
            // The count of additional results is set to one before entry 0 is filled.
            m_result->setNumberOfOtherVariableResults(0, 1);
            m_result->setOtherVariableResult(0, 0, "reduced costs", "", "the variable reduced costs",
                                             indexes.data(), reducedCosts.data(), n);
        }
    }
    // Reached for an infeasible or failed run as well: the general status says the result was
    // filled, while the solution status carries Ipopt's outcome.
    m_result->setGeneralStatusType("normal");
}
