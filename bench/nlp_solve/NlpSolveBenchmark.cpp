// The Ipopt adapter, solving a large sparse NLP from the instance, against the
// same problem written as a TNLP by hand with analytic derivatives, with the
// same options in the same run. The model is a chained Rosenbrock function in
// n variables under n/2 chained nonlinear constraints
//     x_{2k}^2 + x_{2k+1}^2 + x_{2k+2}^2 <= 2.5,
// started from 1.7171 everywhere (the adapter's default start). Both runs must
// end at the same objective after the same number of Hessian evaluations (one
// per iteration). Prints both times, the time spent in our callbacks and,
// last, RATIO nlp_solve <ours/hand-written>.

#include "ExpressionNodes.h"
#include "IpoptSolver.h"
#include "KsInstance.h"

#include "IpIpoptApplication.hpp"
#include "IpTNLP.hpp"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Only the hand-written side reads this value, since buildInstance sets no start. The two must
// agree, or the runs follow different iterates and the comparison of Hessian counts breaks.
const double kStart = 1.7171;
// Shared by both models, so a change here keeps them the same problem. At the start each row has
// the value 3 * 1.7171^2, about 8.85, so both solvers begin outside the feasible region.
const double kRowBound = 2.5;

// ---- the instance ----

using ksbench::node;
using ksbench::number;
using ksbench::setTrees;
using ksbench::variable;

// sum_i 100 (x_{i+1} - x_i^2)^2 + (1 - x_i)^2
KsnLNode* objectiveTree(int n) {
    std::vector<KsnLNode*> terms;
    for (int i = 0; i + 1 < n; ++i) {
        KsnLNode* valley = node<KsnLNodeMinus>({variable(i + 1), node<KsnLNodeSquare>({variable(i)})});
        terms.push_back(node<KsnLNodeTimes>({number(100.0), node<KsnLNodeSquare>({valley})}));
        terms.push_back(node<KsnLNodeSquare>({node<KsnLNodeMinus>({number(1.0), variable(i)})}));
    }
    // One flat sum over 2(n - 1) terms, so the depth of the tree does not grow with n. For n = 3
    // it has four children, two for each of i = 0 and i = 1.
    return node<KsnLNodeSum>(terms);
}

// Row k shares its last variable, x_{2k+2}, with row k + 1, which is what chains the rows. The
// caller must keep 2k + 2 below n.
KsnLNode* constraintTree(int k) {
    return node<KsnLNodeSum>({node<KsnLNodeSquare>({variable(2 * k)}), node<KsnLNodeSquare>({variable(2 * k + 1)}),
                              node<KsnLNodeSquare>({variable(2 * k + 2)})});
}

std::unique_ptr<KsInstance> buildInstance(int n, int m) {
    auto instance = std::make_unique<KsInstance>();
    instance->setInstanceName("chained Rosenbrock");
    instance->setVariableNumber(n);
    // Plus and minus DBL_MAX stand for no bound. Ipopt treats bounds beyond its infinity
    // threshold, 1e19 by default, as absent, and the hand-written model passes the same values.
    for (int j = 0; j < n; ++j) instance->addVariable(j, "", -DBL_MAX, DBL_MAX, 'C');
    instance->setObjectiveNumber(1);
    // The objective has no linear coefficients; its whole content comes from the tree attached
    // below under index -1.
    SparseVector none(0);
    instance->addObjective(-1, "", "min", 0.0, 1.0, &none);
    instance->setConstraintNumber(m);
    for (int k = 0; k < m; ++k) instance->addConstraint(k, "", -DBL_MAX, kRowBound, 0.0);

    std::vector<std::pair<int, KsnLNode*>> trees;
    // Index -1 carries the objective and 0 to m - 1 the rows, so m + 1 trees are made.
    for (int k = -1; k < m; ++k) trees.emplace_back(k, k < 0 ? objectiveTree(n) : constraintTree(k));
    setTrees(*instance, trees);
    return instance;
}

// ---- the hand-written TNLP ----

using Ipopt::Index;
using Ipopt::Number;

// Ipopt asks for the sizes first, allocates arrays from them and then asks once for the sparsity
// patterns with null values. The later value calls must fill the entries in exactly the order
// those patterns gave.
class HandWritten : public Ipopt::TNLP {
public:
    HandWritten(int n, int m) : m_n(n), m_m(m) {}

    bool get_nlp_info(Index& n, Index& m, Index& nnz_jac_g, Index& nnz_h_lag, IndexStyleEnum& style) override {
        n = m_n;
        m = m_m;
        nnz_jac_g = 3 * m_m;
        // Lower triangle: (i, i) and (i + 1, i) from the objective; the rows add to the diagonal only.
        nnz_h_lag = m_n + (m_n - 1);
        // Zero-based indices, as eval_jac_g and eval_h write them.
        style = C_STYLE;
        return true;
    }
    bool get_bounds_info(Index n, Number* x_l, Number* x_u, Index m, Number* g_l, Number* g_u) override {
        std::fill(x_l, x_l + n, -DBL_MAX);
        std::fill(x_u, x_u + n, DBL_MAX);
        std::fill(g_l, g_l + m, -DBL_MAX);
        std::fill(g_u, g_u + m, kRowBound);
        return true;
    }
    // Fills x alone. Ipopt asks for starting multipliers only in a warm start, which the options
    // in runHandWritten do not turn on.
    bool get_starting_point(Index n, bool, Number* x, bool, Number*, Number*, Index, bool, Number*) override {
        std::fill(x, x + n, kStart);
        return true;
    }
    bool eval_f(Index n, const Number* x, bool, Number& f) override {
        f = 0.0;
        for (Index i = 0; i + 1 < n; ++i) {
            const double valley = x[i + 1] - x[i] * x[i];
            f += 100.0 * valley * valley + (1.0 - x[i]) * (1.0 - x[i]);
        }
        return true;
    }
    bool eval_grad_f(Index n, const Number* x, bool, Number* grad) override {
        // Cleared first because the loop accumulates: an inner x_i gets one share from its own
        // term and one from the term before it.
        std::fill(grad, grad + n, 0.0);
        for (Index i = 0; i + 1 < n; ++i) {
            const double valley = x[i + 1] - x[i] * x[i];
            // Chain rule on 100 * valley^2, where valley has the derivative -2 x_i in x_i and 1 in
            // x_{i+1}. With x_i = 1 and x_{i+1} = 2, valley is 1, so grad[i] gets -400 and grad[i
            // + 1] gets 200.
            grad[i] += -400.0 * valley * x[i] - 2.0 * (1.0 - x[i]);
            grad[i + 1] += 200.0 * valley;
        }
        return true;
    }
    bool eval_g(Index, const Number* x, bool, Index m, Number* g) override {
        for (Index k = 0; k < m; ++k) {
            g[k] = x[2 * k] * x[2 * k] + x[2 * k + 1] * x[2 * k + 1] + x[2 * k + 2] * x[2 * k + 2];
        }
        return true;
    }
    bool eval_jac_g(Index, const Number* x, bool, Index m, Index, Index* iRow, Index* jCol, Number* values) override {
        for (Index k = 0; k < m; ++k) {
            // Null values mean that Ipopt wants the pattern; x must not be read in that call.
            if (values == nullptr) {
                for (Index j = 0; j < 3; ++j) {
                    // Row k owns the slots 3k to 3k + 2. For k = 2 these are slots 6 to 8, holding
                    // columns 4 to 6.
                    iRow[3 * k + j] = k;
                    jCol[3 * k + j] = 2 * k + j;
                }
            } else {
                for (Index j = 0; j < 3; ++j) values[3 * k + j] = 2.0 * x[2 * k + j];
            }
        }
        return true;
    }
    bool eval_h(Index n, const Number* x, bool, Number sigma, Index m, const Number* lambda, bool, Index,
                Index* iRow, Index* jCol, Number* values) override {
        // Entries: the diagonal 0..n-1, then (i + 1, i).
        if (values == nullptr) {
            Index e = 0;
            for (Index i = 0; i < n; ++i, ++e) iRow[e] = jCol[e] = i;
            // The counter e runs on from n, so the entry (i + 1, i) lands in slot n + i. For n =
            // 4, slots 0 to 3 are the diagonal and 4 to 6 hold (1, 0), (2, 1) and (3, 2).
            for (Index i = 0; i + 1 < n; ++i, ++e) {
                iRow[e] = i + 1;
                jCol[e] = i;
            }
            return true;
        }
        // Counted after the return for the pattern call, so that the figure compares with the one
        // TimedProblem keeps.
        ++hessianEvaluations;
        Number* diagonal = values;
        Number* below = values + n;
        std::fill(values, values + n + (n - 1), 0.0);
        for (Index i = 0; i + 1 < n; ++i) {
            // Second derivative of both objective terms in x_i: 1200 x_i^2 - 400 x_{i+1} from the
            // valley and 2 from (1 - x_i)^2. At x_i = x_{i+1} = 1 this is 802, before scaling by
            // sigma, the objective's factor in the Lagrangian.
            diagonal[i] += sigma * (1200.0 * x[i] * x[i] - 400.0 * x[i + 1] + 2.0);
            diagonal[i + 1] += sigma * 200.0;
            // Plain assignment is enough here, as a single term couples x_i with x_{i+1}.
            below[i] = sigma * -400.0 * x[i];
        }
        for (Index k = 0; k < m; ++k) {
            // Each square has the second derivative 2, weighted by the row's multiplier. This must
            // add, since x_{2k+2} also belongs to row k + 1 and the diagonal already holds the
            // objective's part.
            for (Index j = 0; j < 3; ++j) diagonal[2 * k + j] += 2.0 * lambda[k];
        }
        return true;
    }
    void finalize_solution(Ipopt::SolverReturn status, Index, const Number*, const Number*, const Number*, Index,
                           const Number*, const Number*, Number obj_value, const Ipopt::IpoptData*,
                           Ipopt::IpoptCalculatedQuantities*) override {
        finalStatus = static_cast<int>(status);
        objective = obj_value;
    }

    int hessianEvaluations = 0;
    // Stays -1 if Ipopt never reaches finalize_solution, which then counts as not solved, since
    // success is status 0.
    int finalStatus = -1;
    double objective = NAN;

private:
    int m_n;
    int m_m;
};

// ---- our adapter, with its callbacks timed ----

class TimedProblem : public IpoptProblem {
public:
    using IpoptProblem::IpoptProblem;

    // By callback: get_nlp_info, eval_f, eval_grad_f, eval_g, eval_jac_g, eval_h, finalize_solution.
    enum Callback { nlpInfo, value, gradient, rows, jacobian, hessian, finalize, callbacks };
    // Runs one callback of the base class and books its time both in the total and under its own
    // kind, passing the result through unchanged.
    template <typename Call>
    bool timed(Callback which, Call call) {
        const Clock::time_point start = Clock::now();
        const bool ok = call();
        const double seconds = secondsSince(start);
        callbackSeconds += seconds;
        secondsBy[which] += seconds;
        return ok;
    }
    bool eval_f(int n, const double* x, bool new_x, double& f) override {
        return timed(value, [&] { return IpoptProblem::eval_f(n, x, new_x, f); });
    }
    bool eval_grad_f(int n, const double* x, bool new_x, double* grad) override {
        return timed(gradient, [&] { return IpoptProblem::eval_grad_f(n, x, new_x, grad); });
    }
    bool eval_g(int n, const double* x, bool new_x, int m, double* g) override {
        return timed(rows, [&] { return IpoptProblem::eval_g(n, x, new_x, m, g); });
    }
    bool eval_jac_g(int n, const double* x, bool new_x, int m, int nele, int* iRow, int* jCol,
                    double* values) override {
        return timed(jacobian, [&] { return IpoptProblem::eval_jac_g(n, x, new_x, m, nele, iRow, jCol, values); });
    }
    bool eval_h(int n, const double* x, bool new_x, double sigma, int m, const double* lambda, bool new_lambda,
                int nele, int* iRow, int* jCol, double* values) override {
        // Pattern calls are timed but not counted.
        if (values != nullptr) ++hessianEvaluations;
        return timed(hessian, [&] {
            return IpoptProblem::eval_h(n, x, new_x, sigma, m, lambda, new_lambda, nele, iRow, jCol, values);
        });
    }
    bool get_nlp_info(int& n, int& m, int& nnz_jac_g, int& nnz_h_lag) override {
        return timed(nlpInfo, [&] { return IpoptProblem::get_nlp_info(n, m, nnz_jac_g, nnz_h_lag); });
    }

    void finalize_solution(int status, int n, const double* x, const double* z_L, const double* z_U, int m,
                           const double* g, const double* lambda, double obj_value) override {
        // The base method returns nothing, so the lambda supplies the bool that timed expects.
        timed(finalize, [&] {
            IpoptProblem::finalize_solution(status, n, x, z_L, z_U, m, g, lambda, obj_value);
            return true;
        });
    }

    double callbackSeconds = 0.0;
    // The last enumerator, callbacks, serves as the array size, so new kinds must go before it.
    double secondsBy[callbacks] = {};
    int hessianEvaluations = 0;
};

struct Outcome {
    double seconds;
    // Of ours only: by callback, and the time after Ipopt returned (the result written).
    std::vector<double> callbackSecondsBy;
    double callbackSeconds;
    int hessianEvaluations;
    double objective;
    bool solved;
};

Outcome runOurs(int n, int m) {
    std::unique_ptr<KsInstance> instance = buildInstance(n, m);
    IpoptSolver solver;
    solver.m_instance = instance.get();
    // The clock starts after the instance is built but before the solver is set up from it, so the
    // adapter's own preparation counts as its time.
    const Clock::time_point start = Clock::now();
    solver.buildSolverInstance();
    auto* problem = new TimedProblem(instance.get(), nullptr, solver.m_result, solver.m_sIpoptErrorMsg);
    // Puts the timed problem in place of the one buildSolverInstance made. This has to happen
    // before solve, or the callbacks would go to the untimed object. The local pointer is read
    // again after solve for the figures.
    delete solver.m_ipoptProblem;
    solver.m_ipoptProblem = problem;
    solver.setSolverOptions();
    solver.solve();
    // Members of a braced list are evaluated left to right, so the clock is read before the vector
    // is copied. NAN and false remain if no solution was written.
    Outcome outcome{secondsSince(start),
                    std::vector<double>(problem->secondsBy, problem->secondsBy + TimedProblem::callbacks),
                    problem->callbackSeconds, problem->hessianEvaluations, NAN, false};
    const OptimizationResult* result = solver.m_result->optimization;
    if (result != nullptr && result->numberOfSolutions > 0) {
        const OptimizationSolution* solution = result->solution[0];
        outcome.solved = solution->status != nullptr && solution->status->type == "locallyOptimal";
        if (solution->objectives != nullptr && solution->objectives->values != nullptr &&
            solution->objectives->values->numberOfEntries > 0) {
            outcome.objective = solution->objectives->values->entries[0]->value;
        }
    }
    return outcome;
}

Outcome runHandWritten(int n, int m) {
    const Clock::time_point start = Clock::now();
    Ipopt::SmartPtr<Ipopt::IpoptApplication> application = new Ipopt::IpoptApplication(true, false);
    Ipopt::SmartPtr<Ipopt::OptionsList> options = application->Options();
    // The adapter's settings.
    options->SetIntegerValue("print_level", 0, true, false);
    // These options steer the iteration itself, so a setting that differs from the adapter's can
    // change the number of Hessian evaluations and make the check fail.
    options->SetIntegerValue("max_iter", 20000, true, false);
    options->SetNumericValue("bound_relax_factor", 0.0, true, true);
    options->SetStringValue("mu_strategy", "adaptive", true, true);
    options->SetStringValue("check_derivatives_for_naninf", "yes", true, false);
    application->Initialize("");
    HandWritten* tnlp = new HandWritten(n, m);
    // The smart pointer keeps the problem alive after Ipopt drops its own reference, so the raw
    // pointer can still be read for the return value.
    Ipopt::SmartPtr<Ipopt::TNLP> handle = tnlp;
    application->OptimizeTNLP(handle);
    return {secondsSince(start), {}, 0.0, tnlp->hessianEvaluations, tnlp->objective, tnlp->finalStatus == 0};
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    // Keeps the last index used by a row, 2m, within range: n = 10 gives m = 4, and row 3 reads
    // x_6, x_7 and x_8.
    const int m = n / 2 - 1;
    const int repeats = 3;
    Outcome ours{};
    Outcome reference{};
    for (int r = 0; r < repeats; ++r) {
        const Outcome o = runOurs(n, m);
        const Outcome h = runHandWritten(n, m);
        // The first round is taken as it is, because the zero time in the empty outcome could
        // never be beaten. The whole outcome is copied, so the callback times belong to the
        // fastest run.
        if (r == 0 || o.seconds < ours.seconds) ours = o;
        if (r == 0 || h.seconds < reference.seconds) reference = h;
    }
    std::printf("model: chained Rosenbrock, %d variables, %d nonlinear constraints\n", n, m);
    std::printf("ours        %8.3f s  (callbacks %.3f s)  Hessian evaluations %d  objective %.10g  %s\n", ours.seconds,
                ours.callbackSeconds, ours.hessianEvaluations, ours.objective, ours.solved ? "solved" : "NOT SOLVED");
    // Same order as TimedProblem::Callback, whose values index the times.
    const char* const names[] = {"get_nlp_info", "eval_f", "eval_grad_f", "eval_g", "eval_jac_g", "eval_h", "finalize"};
    for (size_t k = 0; k < ours.callbackSecondsBy.size(); ++k) {
        std::printf("  ours in %-12s %8.3f s\n", names[k], ours.callbackSecondsBy[k]);
    }
    std::printf("hand-written %7.3f s  Hessian evaluations %d  objective %.10g  %s\n", reference.seconds,
                reference.hessianEvaluations, reference.objective, reference.solved ? "solved" : "NOT SOLVED");
    // The tolerance is relative above an objective of 1 and absolute below it: at 50000 a
    // difference of 0.05 passes. A NAN objective fails the comparison and so gives a mismatch.
    const bool same = ours.hessianEvaluations == reference.hessianEvaluations &&
                      std::fabs(ours.objective - reference.objective) <= 1e-6 * std::max(1.0, std::fabs(reference.objective));
    std::printf("check same iterations and objective: %s\n", same ? "ok" : "MISMATCH");
    std::printf("RATIO nlp_solve %.3f\n", ours.seconds / reference.seconds);
    // A figure of two runs that did not solve the same problem alike means nothing.
    return same && ours.solved && reference.solved ? 0 : 1;
}
