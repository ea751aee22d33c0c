/*
 * Runs small optimisation models through the Bonmin adapter and checks the result, error text and
 * status it leaves behind. A test builds a model and, where needed, an option document as text,
 * passes them to kstest::runBonmin, and reads the run's error and its solver's m_result.
 * expectSolution holds the checks shared by the models that are solved; the failing ones are
 * compared with exact messages. One test drives BonminSolver by hand, and there the order matters:
 * the two texts are assigned, then buildSolverInstance, then setSolverOptions.
 */
#include "BonminRun.h"
#include "QuillonRun.h"
#include "TextCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using kstest::BonminTest;
using kstest::firstSolution;
using kstest::valuesOf;

// The name is passed on unchecked, which the failure test relies on: B-Nope has to get as far as
// Bonmin to be refused.
std::string algorithmOptions(const std::string& algorithm) {
    return kstest::optionDocument({kstest::solverOption("bonmin", "algorithm", algorithm, "string")}, "", 2);
}

// x is matched by position with the solution's values. The objective carries the instance's own
// sign, so the maximised distance problem expects -0.49 where the minimised one expects 0.49.
struct Expected {
    const char* type;
    std::vector<double> x;
    double objective;
};

// The ASSERT_ macros leave only this helper, which therefore has to return void; the calling test
// goes on with its next model.
void expectSolution(const kstest::BonminRun& run, const Expected& expected) {
    EXPECT_EQ(run.error, "");
    const OptimizationSolution* solution = firstSolution(run.solver->m_result);
    ASSERT_NE(solution, nullptr);
    ASSERT_NE(solution->status, nullptr);
    EXPECT_EQ(solution->status->type, expected.type);
    ASSERT_NE(solution->variables, nullptr);
    const std::vector<double> x = valuesOf(solution->variables->values);
    // Equal sizes are required before the loop, which indexes expected.x by positions of x.
    ASSERT_EQ(x.size(), expected.x.size());
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], expected.x[i], 1e-6) << "x" << i;
    ASSERT_NE(solution->objectives, nullptr);
    const std::vector<double> objective = valuesOf(solution->objectives->values);
    // Exactly one value is required, which also guards objective[0] below.
    ASSERT_EQ(objective.size(), 1u);
    EXPECT_NEAR(objective[0], expected.objective, 1e-6);
    EXPECT_EQ(run.solver->m_result->general->generalStatus->type, "normal");
}

// Each of Bonmin's algorithms, chosen through the option document over the
// adapter's default, reaches both optima.
TEST_F(BonminTest, EveryAlgorithmChosenThroughKsoLSolvesBothModels) {
    for (const char* algorithm : {"B-BB", "B-OA", "B-QG", "B-Hyb", "B-iFP", "B-Ecp"}) {
        SCOPED_TRACE(algorithm);
        const std::string options = algorithmOptions(algorithm);
        // The pointer runBonmin returns is a temporary that lives to the end of the full
        // expression, so the run is still there for every check inside expectSolution.
        expectSolution(*kstest::runBonmin(kstest::distanceProblem(false), options),
                       {"locallyOptimal", {1.3, 2.0}, 0.49});
        expectSolution(*kstest::runBonmin(kstest::distanceProblem(true), options),
                       {"locallyOptimal", {0.70710678, 3.0}, 0.441522});
    }
    // Without an option document the adapter's default algorithm runs. The run is kept in a
    // variable here because several texts are read from it.
    const auto run = kstest::runBonmin(kstest::distanceProblem(false));
    EXPECT_EQ(run->solver->m_result->general->message, "Bonmin solver finishes to the end.");
    EXPECT_EQ(run->solver->m_result->general->solverInvoked, "Quillon Bonmin");
    EXPECT_EQ(firstSolution(run->solver->m_result)->status->description,
              "SUCCESS[BONMIN]: Algorithm terminated normally at a locally optimal point, satisfying the "
              "convergence tolerances.");
}

// The objective written is the instance's own, not the negated one Bonmin minimised.
TEST_F(BonminTest, MaximisationsAndLinearModelsReportTheInstancesOwnObjective) {
    // The optimal point is that of the minimisation and only the objective's sign differs. Writing
    // Bonmin's minimised value instead would give 0.49 and miss -0.49 by 0.98.
    expectSolution(*kstest::runBonmin(kstest::distanceProblem(false, true)), {"locallyOptimal", {1.3, 2.0}, -0.49});
    expectSolution(*kstest::runBonmin(kstest::distanceProblem(true, true)),
                   {"locallyOptimal", {0.70710678, 3.0}, -0.441522});
    // No variable occurs nonlinearly: no Hessian at all.
    expectSolution(*kstest::runBonmin(kstest::kKnapsack), {"locallyOptimal", {0, 1, 1, 1}, 21});
}

// A model without an answer is not a failed run: the error text stays empty and the general status
// is normal, while the solution's own status is error and its description says why.
TEST_F(BonminTest, InfeasibleAndUnboundedModelsGetTheShortResult) {
    const struct {
        std::string ksil;
        const char* description;
    } cases[] = {
        {kstest::kInfeasibleMip, "The problem is infeasible"},
        {kstest::unboundedProblem("C"), "The problem is unbounded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const auto run = kstest::runBonmin(c.ksil);
        EXPECT_EQ(run->error, "");
        const KsResult& result = *run->solver->m_result;
        EXPECT_EQ(result.general->generalStatus->type, "normal");
        EXPECT_EQ(result.general->message, "Success");
        EXPECT_EQ(result.general->serviceName, "Bonin solver service");
        const OptimizationSolution* solution = firstSolution(&result);
        ASSERT_NE(solution, nullptr);
        EXPECT_EQ(solution->status->type, "error");
        EXPECT_EQ(solution->status->description, c.description);
        // Both pointers are null rather than pointing to empty lists, so code reading such a
        // result has to test them first.
        EXPECT_EQ(solution->variables, nullptr);
        EXPECT_EQ(solution->objectives, nullptr);
    }
    // With integer variables an unbounded relaxation is Bonmin's own status.
    const auto run = kstest::runBonmin(kstest::unboundedProblem("I"));
    EXPECT_EQ(run->error, "");
    const OptimizationSolution* solution = firstSolution(run->solver->m_result);
    ASSERT_NE(solution, nullptr);
    EXPECT_EQ(solution->status->type, "error");
    EXPECT_EQ(solution->status->description,
              "CONTINUOUS_UNBOUNDED [BONMIN]: The continuous relaxation is unbounded, the MINLP may or may not be "
              "unbounded.");
}

// A callback's ErrorClass, a run that stops before Bonmin reports a status, and
// an option Bonmin refuses all end in error results.
TEST_F(BonminTest, FailedRunsEndInErrorResults) {
    // sqrt(x0 - 5) on [0, 3] has no value anywhere.
    const std::string noValue =
        "<ksil><instanceData><variables numberOfVariables=\"2\"><var ub=\"3\"/><var type=\"I\" ub=\"3\"/></variables>"
        "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" numberOfObjCoef=\"0\"/></objectives>"
        "<nonlinearExpressions numberOfNonlinearExpressions=\"1\"><nl idx=\"-1\"><squareRoot><minus>"
        "<variable idx=\"0\"/><number value=\"5\"/></minus></squareRoot></nl></nonlinearExpressions>"
        "</instanceData></ksil>";
    // The messages are compared whole. In noValue x0 - 5 is at most 3 - 5 = -2, so the root is
    // undefined at every allowed point. The value 10 is refused for time_limit because it is
    // declared as integer, while the option is a real number to Bonmin.
    const struct {
        std::string ksil;
        std::string ksol;
        std::string message;
    } cases[] = {
        {kstest::oneVariableProblem("D"), "", "variable type not yet implemented"},
        {noValue, "",
         "MINLP_ERROR [BONMIN]: Algorithm stopped with unspecified error. Ipopt has failed to solve a problem"},
        {kstest::distanceProblem(false), algorithmOptions("B-Nope"),
         "Bonmin does not accept the option bonmin.algorithm with the value B-Nope"},
        {kstest::distanceProblem(false),
         kstest::optionDocument({kstest::solverOption("bonmin", "time_limit", "10", "integer")}, "", 2),
         "Bonmin does not accept the option bonmin.time_limit with the value 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto run = kstest::runBonmin(c.ksil, c.ksol);
        // Checked first, because two empty strings would pass the comparison that follows.
        ASSERT_FALSE(run->error.empty());
        // The error is the whole result text held in m_sKsrl; the plain message is found in
        // m_result.
        EXPECT_EQ(run->error, run->solver->m_sKsrl);
        EXPECT_EQ(run->solver->m_result->general->generalStatus->type, "error");
        EXPECT_EQ(run->solver->m_result->general->message, c.message);
    }
}

// These values fail while being converted to the declared type: "soon" is no number and an empty
// text no integer. No solve is called here.
TEST_F(BonminTest, OptionStepsRefuseWhatTheyCannotHandOn) {
    const struct {
        std::string ksol;
        std::string message;
    } cases[] = {
        {kstest::optionDocument({kstest::solverOption("bonmin", "time_limit", "soon", "numeric")}, "", 2),
         "the value of the Bonmin option time_limit is not a number: soon"},
        {kstest::optionDocument({kstest::solverOption("bonmin", "node_limit", "", "integer")}, "", 2),
         "the value of the Bonmin option node_limit is not an integer: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        BonminSolver solver;
        solver.m_sKsil = kstest::distanceProblem(false);
        solver.m_sKsol = c.ksol;
        solver.buildSolverInstance();
        // Capturing starts after buildSolverInstance, so the line found below was printed by
        // setSolverOptions.
        testing::internal::CaptureStdout();
        const std::string error = kstest::errorMessageOf([&] { solver.setSolverOptions(); });
        // Fetching the text also ends the capture, which has to happen in each pass because
        // googletest allows one stdout capture at a time.
        EXPECT_NE(testing::internal::GetCapturedStdout().find("THERE IS AN ERROR\n"), std::string::npos);
        EXPECT_EQ(error, solver.m_sKsrl);
        EXPECT_EQ(solver.m_result->general->message, c.message);
    }
}

// Only the option document sets options: files of the working folder are not read.
TEST_F(BonminTest, TheOptionDocumentAloneSetsOptions) {
    const Expected optimum = {"locallyOptimal", {1.3, 2.0}, 0.49};
    {
        // Each temporary stream is closed at the end of its statement, so both files are complete
        // before Bonmin runs. Either limit of 0, if it were read, would keep the run from ending
        // normally at the optimum.
        std::ofstream("bonmin.opt") << "bonmin.node_limit 0\n";
        std::ofstream("ipopt.opt") << "max_iter 0\n";
    }
    expectSolution(*kstest::runBonmin(kstest::distanceProblem(false)), optimum);

    const std::string noNodes =
        kstest::optionDocument({kstest::solverOption("bonmin", "node_limit", "0", "integer")}, "", 2);
    // The counterpart to the files above: the same node limit of 0, given in the option document,
    // does take effect and changes the status to other.
    const auto run = kstest::runBonmin(kstest::distanceProblem(false), noNodes);
    const OptimizationSolution* solution = firstSolution(run->solver->m_result);
    ASSERT_NE(solution, nullptr);
    EXPECT_EQ(solution->status->type, "other");
    EXPECT_EQ(solution->status->description,
              "LIMIT_EXCEEDED[BONMIN]: A resource limit was exceeded, we provide the current solution.");

    // Options of another solver are not Bonmin's.
    const std::string ipoptOnly =
        kstest::optionDocument({kstest::solverOption("ipopt", "node_limit", "0", "integer")}, "", 2);
    // The option has a name Bonmin knows and a value that would stop it, so reaching the optimum
    // shows that the solver attribute decides who gets it.
    expectSolution(*kstest::runBonmin(kstest::distanceProblem(false), ipoptOnly), optimum);
}

TEST_F(BonminTest, AProblemWithoutVariablesIsAnsweredWithoutBonmin) {
    const auto run = kstest::runBonmin("<ksil><instanceData><variables numberOfVariables=\"0\"/></instanceData></ksil>");
    EXPECT_EQ(run->error, "");
    const OptimizationSolution* solution = firstSolution(run->solver->m_result);
    ASSERT_NE(solution, nullptr);
    // The warning stands in the solution's message, not in the general one, and the run still
    // counts as normal.
    EXPECT_EQ(solution->message, "Warning: this problem has zero decision variables!");
    EXPECT_EQ(run->solver->m_result->general->generalStatus->type, "normal");
}

}  // namespace
