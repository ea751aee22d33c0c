// The callbacks driven directly, without Ipopt.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "IpoptProblem.h"
#include "IpoptRun.h"
#include "KsNumberText.h"
#include "KsiLReader.h"
#include "KsoLReader.h"
#include "QuillonRun.h"

namespace {

using kstest::firstSolution;
using kstest::valuesOf;

// An instance read from KsiL with the problem over it.
struct Problem {
    // Members are initialised in the order of their declaration, not of this list. The reader has
    // to precede instance, and result and message have to precede problem, which is given their
    // addresses. A copied Problem would still refer to the members of the one it was copied from.
    explicit Problem(const std::string& ksil, KsOption* option = nullptr)
        : instance(reader.readKsiL(ksil)), problem(instance, option, &result, &message) {}
    KsiLReader reader;
    KsInstance* instance;
    KsResult result;
    std::string message;
    // Declared last and so destroyed first, while the reader, the result and the message it was
    // given still exist.
    IpoptProblem problem;
};

// Each string holds the attributes of one var element, and its position is the variable's index.
// At least one is needed, since the objective refers to variable 0. A var without lb starts at 0,
// so a free variable has to spell out lb="-INF".
std::string variablesWithBounds(const std::vector<std::string>& bounds) {
    std::string text = "<ksil><instanceData><variables numberOfVariables=\"" + std::to_string(bounds.size()) + "\">";
    for (const std::string& bound : bounds) text += "<var " + bound + "/>";
    return text +
           "</variables><objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" numberOfObjCoef=\"1\">"
           "<coef idx=\"0\">1</coef></obj></objectives></instanceData></ksil>";
}

// The default start is 1.7171 moved to the nearest bound where it lies outside: (0, 1) gives 1,
// (2, 9) gives 2, above 3 gives 3 and below -1 gives -1, while the free variable and (-5, 5) keep
// 1.7171.
TEST(IpoptProblem, StartingPoints) {
    // Six variables: bounds (0, 1), (2, 9), none, (-5, 5), above 3 only, below -1 only.
    const std::string ksil = variablesWithBounds({"lb=\"0\" ub=\"1\"", "lb=\"2\" ub=\"9\"", "lb=\"-INF\"",
                                                  "lb=\"-5\" ub=\"5\"", "lb=\"3\"", "lb=\"-INF\" ub=\"-1\""});
    // Counting slashes counts the var elements, as each closes with one and the values contain no
    // other.
    const auto initial = [](const std::string& values) {
        // The document admits more variables than the instance has.
        return "<ksol><optimization numberOfVariables=\"10\"><variables><initialVariableValues numberOfVar=\"" +
               std::to_string(std::count(values.begin(), values.end(), '/')) + "\">" + values +
               "</initialVariableValues></variables></optimization></ksol>";
    };
    // Entries are taken in document order up to the first bad one. In the third case variable 2 is
    // free and takes 100, variable 1 refuses 10 because its upper bound is 9 and keeps its default
    // 2, and variable 3 never gets its 4 although that would fit.
    const struct {
        const char* what;
        std::string ksol;
        std::vector<double> x;
        bool errorLine;
    } cases[] = {
        {"the defaults", "", {1, 2, 1.7171, 1.7171, 3, -1}, false},
        {"values for variables 3 and 1, each within its own bounds",
         initial("<var idx=\"3\" value=\"-4\"/><var idx=\"1\" value=\"8\"/>"),
         {1, 8, 1.7171, -4, 3, -1},
         false},
        {"a value outside its bounds ends the list",
         initial("<var idx=\"2\" value=\"100\"/><var idx=\"1\" value=\"10\"/><var idx=\"3\" value=\"4\"/>"),
         {1, 2, 100, 1.7171, 3, -1},
         true},
        {"an index outside the variables ends the list",
         initial("<var idx=\"0\" value=\"0.5\"/><var idx=\"6\" value=\"1\"/><var idx=\"3\" value=\"4\"/>"),
         {0.5, 2, 1.7171, 1.7171, 3, -1},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before p, so the reader outlives the problem that was given its option.
        KsoLReader options;
        Problem p(ksil, c.ksol.empty() ? nullptr : options.readKsoL(c.ksol));
        // NaN equals nothing, not even itself, so an entry the callback leaves unwritten fails the
        // comparison.
        std::vector<double> x(6, NAN);
        testing::internal::CaptureStdout();
        // The result is true even when the list is cut short: a bad initial value is reported on
        // stdout and does not stop the run. The null pointers are allowed because no multipliers
        // are asked for.
        EXPECT_TRUE(p.problem.get_starting_point(6, true, x.data(), false, nullptr, nullptr, 0, false, nullptr));
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(printed,
                  c.errorLine ? "Error in IpoptProblem::get_starting_point (KsIpoptSolver, line 247)\n\n\n" : "");
    }
}

// Every final status code: its words, and whether the point is written.
TEST(IpoptProblem, FinalizeSolutionByStatus) {
    const char* const other = "OTHER[IPOPT]: other unknown solution status from Ipopt solver";
    // The status type does not tell whether a point is written: codes 2 and 3 are both other, yet
    // only 3 comes with its variables. descriptionStart is only the beginning of the expected
    // words.
    const struct {
        int code;
        const char* type;
        const char* descriptionStart;
        bool point;
    } cases[] = {
        {0, "locallyOptimal", "SUCCESS[IPOPT]: Algorithm terminated normally", true},
        {1, "other", "MAXITER_EXCEEDED[IPOPT]: Maximum number of iterations exceeded.", true},
        {2, "other", other, false},
        {3, "other", "STOP_AT_TINY_STEP[IPOPT]: Algorithm proceeds with very little progress.", true},
        {4, "other", "STOP_AT_ACCEPTABLE_POINT[IPOPT]: Algorithm stopped at a point that was converged", true},
        {5, "infeasible", "LOCAL_INFEASIBILITY[IPOPT]: Algorithm converged to a point of local infeasibility.", false},
        {6, "error", "USER_REQUESTED_STOP[IPOPT]: The user call-back function  intermediate_callback", false},
        {7, "other", other, false},
        {8, "unbounded", "DIVERGING_ITERATES[IPOPT]: It seems that the iterates diverge.", false},
        {9, "error", "RESTORATION_FAILURE[IPOPT]: Restoration phase failed", false},
        {10, "error", "ERROR_IN_STEP_COMPUTATION[IPOPT]: An unrecoverable error occurred", false},
        {11, "error", "INVALID_NUMBER_DETECTED[IPOPT]: Algorithm received an invalid number", false},
        {12, "other", other, false},
        {13, "other", other, false},
        {14, "other", other, false},
        {15, "error", "INTERNAL_ERROR[IPOPT]: An unknown internal error occurred.", false},
        {16, "other", other, false},
        {-1, "other", other, false},
    };
    const double x[] = {1, 4.7429996, 3.8211500, 1.3794082};
    const double zL[] = {1.0879, 0, 0, 0};
    // The nonzero entries of zL and zU belong to different variables, so that a swap or a wrong
    // sign shows. The reduced cost is zL - zU, giving 1.0879 for variable 0 and -0.5 for variable
    // 3 when minimising, and the opposite signs when maximising.
    const double zU[] = {0, 0, 0, 0.5};
    const double g[] = {25, 40};
    // For the minimisation the dual values come out with the opposite sign, (-2, 3); for the
    // maximisation they are written as they stand here.
    const double lambda[] = {2, -3};
    for (kstest::Hs071 form : {kstest::Hs071::minimise, kstest::Hs071::maximise}) {
        const bool max = form == kstest::Hs071::maximise;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.code) + (max ? " max" : " min"));
            Problem p(kstest::hs071(form));
            testing::internal::CaptureStdout();
            // The objective value passed in, 99, is deliberately not the one at x: the check below
            // expects about 17.014, so the written value has to come from evaluating the instance.
            p.problem.finalize_solution(c.code, 4, x, zL, zU, 2, g, lambda, 99);
            testing::internal::GetCapturedStdout();
            EXPECT_FALSE(p.problem.m_bResultRefused);
            const OptimizationSolution* solution = firstSolution(&p.result);
            ASSERT_NE(solution, nullptr);
            ASSERT_NE(solution->status, nullptr);
            EXPECT_EQ(solution->status->type, c.type);
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            EXPECT_EQ(solution->status->description.rfind(c.descriptionStart, 0), 0u) << solution->status->description;
            EXPECT_EQ(p.result.general->message, "Ipopt solver finishes to the end.");
            EXPECT_EQ(p.result.general->generalStatus->type, "normal");
            EXPECT_EQ(p.result.general->solverInvoked, "Quillon Ipopt");
            EXPECT_EQ(p.result.general->instanceName, "hs071");
            const bool written = solution->variables != nullptr && solution->variables->values != nullptr;
            EXPECT_EQ(written, c.point);
            // Everything below reads through pointers that are filled only when a point is
            // written.
            if (!c.point) continue;
            EXPECT_EQ(valuesOf(solution->variables->values), std::vector<double>(x, x + 4));
            // The objective at x, with the instance's own sign.
            ASSERT_NE(solution->objectives, nullptr);
            // At x the product term is 1.3794082 * 9.5641496, about 13.1929, and adding x2 =
            // 3.82115 gives 17.0140.
            EXPECT_NEAR(valuesOf(solution->objectives->values)[0], max ? -17.0140172892 : 17.0140172892, 1e-6);
            // One sign convention for every status: the objective's own.
            EXPECT_EQ(valuesOf(solution->constraints->dualValues),
                      max ? std::vector<double>({2, -3}) : std::vector<double>({-2, 3}));
            const std::vector<std::string> reducedCosts = kstest::reducedCostsOf(*solution);
            // Codes 1, 3 and 4 write the point and the dual values too, but reduced costs come
            // with code 0 alone.
            if (c.code == 0) {
                const double sign = max ? -1 : 1;
                // Reduced costs are compared as text, so a zero has to read "0" in both forms; a
                // "-0" left by the change of sign would fail.
                EXPECT_EQ(reducedCosts, std::vector<std::string>(
                                            {doubleToString(sign * 1.0879), "0", "0", doubleToString(sign * -0.5)}));
            } else {
                EXPECT_TRUE(reducedCosts.empty());
            }
        }
    }
}

// With no variables and no constraints all arrays are null, so nothing may be read through them.
// The warning has to appear although code 5 is not a success.
TEST(IpoptProblem, WithoutVariablesAFailedRunCarriesTheWarning) {
    Problem p("<ksil><instanceData><variables numberOfVariables=\"0\"/></instanceData></ksil>");
    p.problem.finalize_solution(5, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0);
    const OptimizationSolution* solution = firstSolution(&p.result);
    ASSERT_NE(solution, nullptr);
    EXPECT_EQ(solution->message, "Warning: this problem has zero decision variables!");
}

// A maximisation reaches Ipopt negated: its objective, gradient and the
// objective's weight in the Hessian; the instance's own values stay as they are.
TEST(IpoptProblem, EvaluationsOfMinimisationAndMaximisation) {
    // The maximising form of the model already states -f, so negating it for Ipopt gives f again.
    // Both problems therefore have to return the same objective, gradient and Hessian.
    Problem min(kstest::hs071(kstest::Hs071::minimise));
    Problem max(kstest::hs071(kstest::Hs071::maximise));
    const double x[] = {1.5, 4, 3.5, 1.25};
    const double lambda[] = {0.5, -0.25};
    struct Evaluation {
        double f = NAN;
        std::vector<double> gradient = std::vector<double>(4, NAN);
        std::vector<double> hessian;
    };
    const auto evaluate = [&](Problem& p) {
        int n = 0, m = 0, nnzJacobian = 0, nnzHessian = 0;
        // This call has to come first: the count of Hessian entries it reports sizes the array
        // that eval_h fills.
        EXPECT_TRUE(p.problem.get_nlp_info(n, m, nnzJacobian, nnzHessian));
        EXPECT_EQ(n, 4);
        EXPECT_EQ(m, 2);
        Evaluation e;
        e.hessian.assign(static_cast<size_t>(nnzHessian), NAN);
        EXPECT_TRUE(p.problem.eval_f(4, x, true, e.f));
        EXPECT_TRUE(p.problem.eval_grad_f(4, x, false, e.gradient.data()));
        // Null index arrays together with a value array ask for the values, not the sparsity
        // pattern. The factor 2.0 weights the objective's part and lambda the two constraints.
        EXPECT_TRUE(
            p.problem.eval_h(4, x, false, 2.0, 2, lambda, true, nnzHessian, nullptr, nullptr, e.hessian.data()));
        return e;
    };
    const Evaluation minimum = evaluate(min);
    const Evaluation maximum = evaluate(max);
    // f = x0 x3 (x0 + x1 + x2) + x2 at x.
    const double f = 1.5 * 1.25 * 9 + 3.5;
    // f is 16.875 + 3.5 = 20.375 here.
    EXPECT_NEAR(minimum.f, f, 1e-12);
    EXPECT_NEAR(maximum.f, f, 1e-12);
    // In numbers (13.125, 1.875, 2.875, 13.5). Variable 0 occurs both as a factor and in the sum,
    // hence its two terms.
    const std::vector<double> gradient = {1.25 * 9 + 1.5 * 1.25, 1.5 * 1.25, 1.5 * 1.25 + 1, 1.5 * 9};
    kstest::expectNear(minimum.gradient, gradient, 1e-12);
    kstest::expectNear(maximum.gradient, gradient, 1e-12);
    // The Hessians are only compared with each other. If the objective's weight were not negated
    // for the maximisation, its part would have the wrong sign and the two would differ.
    kstest::expectNear(maximum.hessian, minimum.hessian, 1e-12);
}

TEST(IpoptProblem, CallbacksThatCannotServe) {
    // Without objective the objective and its gradient are zero, whatever the arrays held.
    Problem feasibility(kstest::hs071(kstest::Hs071::noObjective));
    const double x[] = {1, 2, 3, 4};
    int n = 0, m = 0, nnzJacobian = 0, nnzHessian = 0;
    ASSERT_TRUE(feasibility.problem.get_nlp_info(n, m, nnzJacobian, nnzHessian));
    double f = 7;
    std::vector<double> gradient(4, 7);
    EXPECT_TRUE(feasibility.problem.eval_f(4, x, true, f));
    EXPECT_TRUE(feasibility.problem.eval_grad_f(4, x, false, gradient.data()));
    EXPECT_EQ(f, 0);
    EXPECT_EQ(gradient, std::vector<double>(4, 0.0));

    // Integer variables are refused with the message kept for the failure.
    Problem integer(kstest::kKnapsack);
    // The refusal already comes from the first callback, before any evaluation.
    EXPECT_FALSE(integer.problem.get_nlp_info(n, m, nnzJacobian, nnzHessian));
    EXPECT_EQ(integer.message, "Ipopt does not solve integer programs -- please try Bonmin or Couenne");

    // An evaluation that throws keeps its message and returns false.
    Problem untaped(
        "<ksil><instanceData><variables numberOfVariables=\"1\"><var/></variables><objectives numberOfObjectives=\"1\">"
        "<obj maxOrMin=\"min\" numberOfObjCoef=\"0\"/></objectives><nonlinearExpressions "
        "numberOfNonlinearExpressions=\"1\">"
        "<nl idx=\"-1\"><max><variable idx=\"0\"/><number value=\"1\"/></max></nl></nonlinearExpressions>"
        "</instanceData></ksil>");
    const bool described = untaped.problem.get_nlp_info(n, m, nnzJacobian, nnzHessian);
    double value = 0;
    std::vector<double> slope(1);
    // The max operator may be refused by any of the three calls. The chain stops at the first that
    // returns false, so the test fixes the message but not the callback it comes from.
    EXPECT_FALSE(described && untaped.problem.eval_f(1, x, true, value) &&
                 untaped.problem.eval_grad_f(1, x, false, slope.data()));
    EXPECT_EQ(untaped.message, "Max operator not supported by current Algorithmic Differentiation implementation");

    // A constraint value that is not a number.
    Problem logarithm(
        "<ksil><instanceData><variables numberOfVariables=\"1\"><var lb=\"-INF\"/></variables>"
        "<constraints numberOfConstraints=\"1\"><con ub=\"1\"/></constraints>"
        "<nonlinearExpressions numberOfNonlinearExpressions=\"1\"><nl idx=\"0\"><ln><variable idx=\"0\"/></ln></nl>"
        "</nonlinearExpressions></instanceData></ksil>");
    ASSERT_TRUE(logarithm.problem.get_nlp_info(n, m, nnzJacobian, nnzHessian));
    const double negative[] = {-2};
    const double positive[] = {2};
    double g = 0;
    // ln(-2) is NaN, which makes the callback return false. The same problem then accepts x = 2,
    // so one failed evaluation does not spoil the next.
    EXPECT_FALSE(logarithm.problem.eval_g(1, negative, true, 1, &g));
    EXPECT_TRUE(logarithm.problem.eval_g(1, positive, true, 1, &g));
    EXPECT_NEAR(g, std::log(2.0), 1e-15);
    // Unlike an evaluation that throws, a value that is not a number leaves no message behind.
    EXPECT_EQ(logarithm.message, "");
}

}  // namespace
