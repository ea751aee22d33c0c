/*
 * Solves small and sample models through the Clp, Cbc and SYMPHONY back-ends and compares the
 * result objects with answers known beforehand. Cases sit in tables: a model text, a solver name
 * and perhaps an option document go into runQuillon, which builds, sets options and solves, and
 * the checks then read m_result and m_sKsrl. An error text is ruled out first, then the solution
 * status, and values come last, since later checks follow pointers that exist after a normal end.
 * Two tests drive QuillonSolver by hand, one to set the matrix orientation of the instance, the
 * other to exchange the back-end between setSolverOptions and solve. In the tables NAN or an empty
 * vector of values means "not compared".
 */
#include "KsNumberText.h"
#include "KsVersion.h"
#include "KsiLReader.h"
#include "QuillonRun.h"
#include "QuillonSolver.h"
#include "TextCheck.h"

#include "CoinError.hpp"
#include "CoinMpsIO.hpp"
#include "OsiClpSolverInterface.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

namespace {

using kstest::BasisLists;
using kstest::basisListsOf;
using kstest::errorResultMessage;
using kstest::expectNear;
using kstest::expectObjective;
using kstest::objectiveOf;
using kstest::reducedCostsOf;
using kstest::solutionWithStatus;
using kstest::firstSolution;
using kstest::optionDocument;
using kstest::runQuillon;
using kstest::solverOption;
using kstest::valuesOf;

// Covers the parts of a result that do not depend on the answer: service and instance names, the
// solver named, the timing entry and the problem's dimensions. kMinLp is used because it carries
// an instance name to be copied.
TEST(QuillonSolve, GeneralPartOfAResult) {
    auto run = runQuillon("clp", kstest::kMinLp);
    ASSERT_EQ(run->error, "");
    const KsResult& result = *run->solver->m_result;
    ASSERT_NE(result.general, nullptr);
    EXPECT_EQ(result.general->generalStatus->type, "normal");
    // Compared with the banner function, not a literal, so a new version number does not break the
    // test.
    EXPECT_EQ(result.general->serviceName, getVersionBanner());
    EXPECT_EQ(result.general->instanceName, "threeColumns");
    EXPECT_EQ(result.general->solverInvoked, "Quillon clp");
    ASSERT_NE(result.job, nullptr);
    ASSERT_NE(result.job->timingInformation, nullptr);
    ASSERT_EQ(result.job->timingInformation->numberOfTimes, 1);
    const TimeMeasurement& time = *result.job->timingInformation->times[0];
    EXPECT_EQ(time.type, "elapsedTime");
    EXPECT_EQ(time.category, "total");
    EXPECT_EQ(time.unit, "second");
    EXPECT_EQ(time.description, "");
    // Exact equality is meant: the timing entry has to hold the very number kept in m_dCpuTime,
    // not a second measurement.
    EXPECT_EQ(time.value, run->solver->m_dCpuTime);
    EXPECT_GE(time.value, 0.0);
    // A loose ceiling for a problem of three columns, so a slow machine does not fail the test.
    EXPECT_LT(time.value, 60.0);
    ASSERT_NE(result.optimization, nullptr);
    EXPECT_EQ(result.optimization->numberOfSolutions, 1);
    EXPECT_EQ(result.optimization->numberOfVariables, 3);
    EXPECT_EQ(result.optimization->numberOfObjectives, 1);
    EXPECT_EQ(result.optimization->numberOfConstraints, 2);
    // Writing the result again must give the stored text, so the document has to reflect the final
    // state of m_result. A field changed after the document was written would show up here.
    EXPECT_EQ(run->solver->m_sKsrl, run->solver->m_ksrlWriter->writeKsrL(&result));
}

// Continuous problems through the Osi writer: Clp reports duals, reduced costs
// and basis lists, SYMPHONY only values.
TEST(QuillonSolve, LinearPrograms) {
    // Basis lists are compared in each case, so an empty BasisLists there demands that no index is
    // listed. An empty x or y, in contrast, skips its comparison, and an empty y skips the reduced
    // costs too.
    struct Case {
        const char* what;
        std::string name;
        std::string ksil;
        std::string status;
        std::string description;
        double objective;
        std::vector<double> x;
        // Clp writes duals and reduced costs whatever the status; they are compared where given.
        bool dualsWritten;
        std::vector<double> y;
        std::vector<std::string> reducedCosts;
        BasisLists variableBasis;
        BasisLists constraintBasis;
    };
    const BasisLists none;
    // At x = (3, 1, 0) the variable x1 lies between its bounds and is basic, x2 sits at its lower
    // bound 0 and x0 at its upper bound 3.
    const BasisLists optimalColumns{{1}, {2}, {0}, {}};
    // Row c1 has activity 3 + 3 * 1 = 6 against its limit 7, so it is basic. Row c0 is expected
    // under atLower although its activity 3 + 1 + 0 = 4 equals its upper limit, so do not infer
    // the list from the side on which a row binds.
    const BasisLists optimalRows{{1}, {0}, {}, {}};
    // The reduced costs are the objective coefficients less the row duals times the column. With
    // duals (-2, 0) the minimisation gives -3 + 2 = -1, -2 + 2 = 0 and 1 + 2 = 3. The maximisation
    // is reported in its own sense, so both signs turn: duals (2, 0) give 3 - 2 = 1, 2 - 2 = 0 and
    // -1 - 2 = -3. Its objective is 9 + 2 - 0 + 5 = 16.
    const std::vector<Case> cases = {
        {"optimal", "clp", kstest::kMinLp, "optimal", "", -11, {3, 1, 0}, true, {-2, 0}, {"-1", "0", "3"},
         optimalColumns, optimalRows},
        {"optimal, by the default name", "", kstest::kMinLp, "optimal", "", -11, {3, 1, 0}, true, {-2, 0},
         {"-1", "0", "3"}, optimalColumns, optimalRows},
        {"optimal through SYMPHONY", "symphony", kstest::kMinLp, "optimal", "", -11, {3, 1, 0}, false, {}, {}, none,
         none},
        // The objective in the instance's own sense, constant included.
        {"maximisation with a constant", "clp", kstest::kMaxLpWithConstant, "optimal", "", 16, {3, 1, 0}, true,
         {2, 0}, {"1", "0", "-3"}, optimalColumns, optimalRows},
        {"maximisation with a constant through SYMPHONY", "symphony", kstest::kMaxLpWithConstant, "optimal", "", 16,
         {3, 1, 0}, false, {}, {}, none, none},
        {"infeasible", "clp", kstest::kInfeasibleLp, "infeasible", "the problem is primal infeasible", NAN, {}, true,
         {}, {}, none, none},
        {"infeasible through SYMPHONY", "symphony", kstest::kInfeasibleLp, "infeasible",
         "the problem is primal infeasible", NAN, {}, false, {}, {}, none, none},
        {"unbounded", "clp", kstest::unboundedProblem("C"), "unbounded", "the problem is unbounded", NAN, {}, true, {},
         {}, none, none},
        {"unbounded through SYMPHONY", "symphony", kstest::unboundedProblem("C"), "unbounded",
         "the problem is unbounded", NAN, {}, false, {}, {}, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = runQuillon(c.name, c.ksil);
        ASSERT_EQ(run->error, "");
        const OptimizationSolution* solution = solutionWithStatus(run->solver->m_result, c.status, c.description);
        ASSERT_NE(solution, nullptr);
        expectObjective(*solution, c.objective, 1e-9);
        if (!c.x.empty()) {
            ASSERT_NE(solution->variables, nullptr);
            expectNear(valuesOf(solution->variables->values), c.x);
        }
        const VariableSolution* columns = solution->variables;
        const ConstraintSolution* rows = solution->constraints;
        // Either part may be absent when there is no optimal point, so a missing part counts as
        // having empty lists.
        EXPECT_EQ(basisListsOf(columns != nullptr ? columns->basisStatus : nullptr), c.variableBasis);
        EXPECT_EQ(basisListsOf(rows != nullptr ? rows->basisStatus : nullptr), c.constraintBasis);
        // basisListsOf turns a null status into empty lists, so the comparison above cannot tell a
        // missing status from an empty one. This check requires that it is missing.
        if (columns != nullptr && c.variableBasis == none) {
            EXPECT_EQ(columns->basisStatus, nullptr);
        }
        // Equality works in both directions: Clp has to write the duals, and SYMPHONY must not.
        EXPECT_EQ(rows != nullptr && rows->dualValues != nullptr, c.dualsWritten);
        EXPECT_EQ(columns != nullptr && columns->numberOfOtherVariableResults == 1, c.dualsWritten);
        // A case that gives y must also set dualsWritten, because rows is followed here without
        // another null check.
        if (!c.y.empty()) {
            expectNear(valuesOf(rows->dualValues), c.y);
            EXPECT_EQ(reducedCostsOf(*solution), c.reducedCosts);
        }
    }
}

// Calls solve alone on an instance that was read beforehand, so solve has to build the back-end
// itself. The models have no coefficient section, which leaves the matrix without entries, and in
// two cases without columns as well.
TEST(QuillonSolve, ProblemsWithoutVariablesOrCoefficients) {
    // With no columns both row activities are 0, which satisfies 0 <= 1 and 0 >= -1. The model is
    // therefore feasible and its objective is the constant, 2.
    const std::string noVariables =
        "<ksil><instanceData><variables numberOfVariables=\"0\"/>"
        "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" constant=\"2\" numberOfObjCoef=\"0\"/>"
        "</objectives><constraints numberOfConstraints=\"2\"><con ub=\"1\"/><con lb=\"-1\"/></constraints>"
        "</instanceData></ksil>";
    // Maximises x0 - x1 under bounds alone: x0 goes to 4 and x1 to -2, giving 4 + 2 = 6.
    const std::string boundsOnly =
        "<ksil><instanceData><variables numberOfVariables=\"2\"><var lb=\"1\" ub=\"4\"/><var lb=\"-2\" ub=\"5\"/>"
        "</variables><objectives numberOfObjectives=\"1\"><obj maxOrMin=\"max\" numberOfObjCoef=\"2\">"
        "<coef idx=\"0\">1</coef><coef idx=\"1\">-1</coef></obj></objectives></instanceData></ksil>";
    struct Case {
        std::string ksil;
        bool forceRowMajor;
        double objective;
        std::vector<double> x;
    };
    const std::vector<Case> cases = {
        {noVariables, false, 2, {}},
        {noVariables, true, 2, {}},
        {boundsOnly, false, 6, {4, -2}},
    };
    for (const Case& c : cases) {
        // Declared before the solver, so it is destroyed after the solver that holds the instance
        // pointer it returned.
        KsiLReader reader;
        QuillonSolver solver;
        solver.m_instance = reader.readKsiL(c.ksil);
        // Set in both directions, whatever orientation the reader chose for a model without
        // coefficients, so that the empty matrix is built by columns and by rows.
        solver.m_instance->m_bColumnMajor = !c.forceRowMajor;
        solver.m_sSolverName = "clp";
        solver.solve();
        EXPECT_WELL_FORMED_XML(solver.m_sKsrl);
        const OptimizationSolution* solution = solutionWithStatus(solver.m_result, "optimal", "");
        ASSERT_NE(solution, nullptr);
        expectObjective(*solution, c.objective, 1e-9);
        if (!c.x.empty()) expectNear(valuesOf(solution->variables->values), c.x);
    }
}

// Integer programs: Cbc's front end, or SYMPHONY's branch and bound through the
// Osi writer; either way no duals, reduced costs or basis lists.
TEST(QuillonSolve, IntegerPrograms) {
    struct Case {
        const char* what;
        std::string name;
        std::string ksil;
        std::string ksol;
        std::string status;
        std::string description;
        double objective;
        std::vector<double> x;
        std::string solverInvoked;
    };
    // These options change how Cbc searches and what it prints, not the model, so the cases using
    // them expect the same optimum as those without.
    const std::string cbcOptions =
        optionDocument({solverOption("cbc", "log", "0"), solverOption("cbc", "cuts", "off")});
    // The knapsack point (0, 1, 1, 1) fills the capacity exactly, 7 + 4 + 3 = 14, and is worth 11
    // + 6 + 4 = 21. In kInfeasibleMip the left side 2 x0 + 2 x1 is even for integers and cannot
    // equal 1. The expected description of infeasibility depends on the route, since Cbc's front
    // end and the Osi writer word it differently.
    const std::vector<Case> cases = {
        {"optimal", "cbc", kstest::kKnapsack, "", "optimal", "", 21, {0, 1, 1, 1}, "Quillon cbc"},
        {"optimal, by the default name", "", kstest::kKnapsack, "", "optimal", "", 21, {0, 1, 1, 1}, "Quillon cbc"},
        {"optimal with Cbc options", "cbc", kstest::kKnapsack, cbcOptions, "optimal", "", 21, {0, 1, 1, 1},
         "Quillon cbc"},
        {"optimal through SYMPHONY", "symphony", kstest::kKnapsack, "", "optimal", "", 21, {0, 1, 1, 1},
         "Quillon symphony"},
        // Cbc's front end needs Clp; SYMPHONY solves for a name naming both.
        {"optimal through SYMPHONY by a name with cbc", "symphony-cbc", kstest::kKnapsack, cbcOptions, "optimal", "",
         21, {0, 1, 1, 1}, "Quillon symphony-cbc"},
        {"infeasible", "cbc", kstest::kInfeasibleMip, "", "infeasible", "the integer program is infeasible", NAN, {},
         "Quillon cbc"},
        {"infeasible through SYMPHONY", "symphony", kstest::kInfeasibleMip, "", "infeasible",
         "the problem is primal infeasible", NAN, {}, "Quillon symphony"},
        // A dual infeasible relaxation with no integer-feasible point known says
        // nothing sure: the first has integer points, the second none.
        {"dual infeasible relaxation", "cbc", kstest::unboundedProblem("I"), "", "unsure",
         "the continuous relaxation is dual infeasible", NAN, {}, "Quillon cbc"},
        {"dual infeasible relaxation through SYMPHONY", "symphony", kstest::unboundedProblem("I"), "", "unsure",
         "the continuous relaxation is dual infeasible", NAN, {}, "Quillon symphony"},
        {"dual infeasible relaxation, no integer point", "cbc", kstest::kNoIntegerPointUnboundedRelaxation, "",
         "unsure", "the continuous relaxation is dual infeasible", NAN, {}, "Quillon cbc"},
        {"dual infeasible relaxation through SYMPHONY, no integer point", "symphony",
         kstest::kNoIntegerPointUnboundedRelaxation, "", "unsure", "the continuous relaxation is dual infeasible",
         NAN, {}, "Quillon symphony"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = runQuillon(c.name, c.ksil, c.ksol);
        ASSERT_EQ(run->error, "");
        // The argument list for Cbc must be gone once solve has ended, also in the cases that
        // passed Cbc options.
        EXPECT_EQ(run->solver->m_iNumberOfCbcArgs, 0);
        EXPECT_EQ(run->solver->m_msCbcArgs, nullptr);
        EXPECT_EQ(run->solver->m_result->general->solverInvoked, c.solverInvoked);
        const OptimizationSolution* solution = solutionWithStatus(run->solver->m_result, c.status, c.description);
        ASSERT_NE(solution, nullptr);
        expectObjective(*solution, c.objective, 1e-9);
        if (!c.x.empty()) expectNear(valuesOf(solution->variables->values), c.x);
        EXPECT_TRUE(solution->constraints == nullptr);
        // The variables part may be missing when no point was found, but if it is present it must
        // carry neither a basis nor reduced costs.
        if (solution->variables != nullptr) {
            EXPECT_EQ(solution->variables->basisStatus, nullptr);
            EXPECT_EQ(solution->variables->numberOfOtherVariableResults, 0);
        }
    }
}

// An "osi" offset replaces the instance's constant and counts alike on every
// back-end, SYMPHONY's negated maximisation included.
TEST(QuillonSolve, AnOffsetFromTheOptionsCountsAlikeOnEveryBackEnd) {
    struct Case {
        std::string name;
        std::string ksil;
        double objective;
    };
    // Osi subtracts its objective offset, so an offset of 100 lowers the reported objective by
    // 100.
    const std::string offset = optionDocument({solverOption("osi", "OsiObjOffset", "100", "OsiDblParam")});
    // The linear model is worth 3 * 3 + 2 * 1 = 11 without its constant 5. Replacing that constant
    // gives 11 - 100 = -89; adding to it would give 16 - 100 = -84 and fail. The knapsack gives 21
    // - 100 = -79.
    const std::vector<Case> cases = {
        {"clp", kstest::kMaxLpWithConstant, 11 - 100},
        {"symphony", kstest::kMaxLpWithConstant, 11 - 100},
        {"cbc", kstest::kKnapsack, 21 - 100},
        {"symphony", kstest::kKnapsack, 21 - 100},
    };
    for (const Case& c : cases) {
        // The objective is part of the trace because the name "symphony" occurs twice in the
        // table.
        SCOPED_TRACE(c.name + " " + std::to_string(c.objective));
        auto run = runQuillon(c.name, c.ksil, offset);
        ASSERT_EQ(run->error, "");
        const OptimizationSolution* solution = solutionWithStatus(run->solver->m_result, "optimal", "");
        ASSERT_NE(solution, nullptr);
        expectObjective(*solution, c.objective, 1e-9);
    }
}

TEST(QuillonSolve, CbcPrintsItsLogOnlyWhenGivenOptions) {
    struct Case {
        std::string ksol;
        bool log;
    };
    // An option meant for another solver is enough to turn the log on: the second case gives just
    // an "osi" option, and the log is still expected.
    const std::vector<Case> cases = {
        {"", false},
        {optionDocument({solverOption("osi", "OsiProbName", "p", "OsiStrParam")}), true},
        {optionDocument({solverOption("cbc", "maxN", "1000")}), true},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        auto run = runQuillon("cbc", kstest::kKnapsack, c.ksol);
        // The capture is closed before the assertion below can leave the test; otherwise standard
        // output would stay redirected.
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_EQ(run->error, "");
        // Looks for one line that Cbc prints at an optimal end, not for empty output, so other
        // text on standard output does not disturb the silent case.
        EXPECT_EQ(printed.find("Result - Optimal solution found") != std::string::npos, c.log) << printed;
    }
}

// A Clp back-end with chosen faults in place of the one the build made.
class FaultyClp : public OsiClpSolverInterface {
public:
    // The first fault strikes during the solve, the next two falsify the status answers after a
    // real solve, and the last two leave an optimal answer but spoil one basis code.
    enum class Fault { throwsOnSolve, abandons, answersNothing, oddColumnBasis, oddRowBasis };

    // Copies the built back-end, so the loaded model and the parameters already set carry over to
    // the faulty one.
    FaultyClp(const OsiClpSolverInterface& built, Fault fault) : OsiClpSolverInterface(built), m_fault(fault) {}

    void initialSolve() override {
        if (m_fault == Fault::throwsOnSolve) throw CoinError("it went wrong", "initialSolve", "FaultyClp");
        OsiClpSolverInterface::initialSolve();
    }
    bool isAbandoned() const override { return m_fault == Fault::abandons; }
    // The real answer is hidden for the two faults that clean() excludes. The other faults let it
    // through, so the code that reads the basis of an optimal solution is reached.
    bool isProvenOptimal() const override { return clean() && OsiClpSolverInterface::isProvenOptimal(); }
    bool isProvenPrimalInfeasible() const override {
        return clean() && OsiClpSolverInterface::isProvenPrimalInfeasible();
    }
    bool isProvenDualInfeasible() const override { return clean() && OsiClpSolverInterface::isProvenDualInfeasible(); }
    // The limit queries are fixed at false so that, under answersNothing, no status query is left
    // that answers true.
    bool isPrimalObjectiveLimitReached() const override { return false; }
    bool isDualObjectiveLimitReached() const override { return false; }
    bool isIterationLimitReached() const override { return false; }
    // Takes the real codes first and then overwrites one entry. Osi codes run from 0 to 3, so 4
    // and -1 lie just outside on either side. The model needs at least one column and one row, as
    // kMinLp has.
    void getBasisStatus(int* columns, int* rows) const override {
        OsiClpSolverInterface::getBasisStatus(columns, rows);
        if (m_fault == Fault::oddColumnBasis) columns[0] = 4;
        if (m_fault == Fault::oddRowBasis) rows[0] = -1;
    }

private:
    bool clean() const { return m_fault != Fault::abandons && m_fault != Fault::answersNothing; }
    Fault m_fault;
};

// The general message of an error document.
std::string messageOf(const std::string& document) {
    const std::string open = "<message>";
    const std::string close = "</message>";
    const size_t from = document.find(open);
    const size_t to = document.find(close);
    // A document without the tags gives a visible placeholder, so the comparison fails with a
    // readable text and substr is not called with npos.
    if (from == std::string::npos || to == std::string::npos) return "<no message>";
    // The length leaves out the opening tag of 9 characters: with the tags found at 10 and 24, the
    // message is the 24 - 10 - 9 = 5 characters from 19 on.
    return document.substr(from + open.size(), to - from - open.size());
}

TEST(QuillonSolve, FaultsOfTheBackEnd) {
    const std::string zeroColumns =
        "<ksil><instanceData><variables numberOfVariables=\"0\"/>"
        "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" numberOfObjCoef=\"0\"/></objectives>"
        "<constraints numberOfConstraints=\"1\"><con ub=\"1\"/></constraints></instanceData></ksil>";
    using Fault = FaultyClp::Fault;
    // A case with an empty error expects solve to end normally and has its solution checked. With
    // an error given, the status, description and solution message are not looked at.
    struct Case {
        const char* what;
        std::string ksil;
        Fault fault;
        std::string status;
        std::string description;
        std::string solutionMessage;
        std::string error;
    };
    // With no answer from the back-end the type is "other" when there are columns, but stays blank
    // for the model without columns, where the warning is the information left. An abandoned solve
    // is reported as "other" in both.
    const std::vector<Case> cases = {
        {"abandoned", kstest::kMinLp, Fault::abandons, "other", "there are numerical difficulties", "", ""},
        {"abandoned without columns", zeroColumns, Fault::abandons, "other", "there are numerical difficulties",
         "Warning: this problem has zero decision variables!", ""},
        {"no answer", kstest::kMinLp, Fault::answersNothing, "other", "", "", ""},
        {"no answer without columns", zeroColumns, Fault::answersNothing, "", "",
         "Warning: this problem has zero decision variables!", ""},
        {"a library error", kstest::kMinLp, Fault::throwsOnSolve, "", "", "",
         "Quillon Solver Error: it went wrong\n see method initialSolve in class FaultyClp"},
        {"an odd column basis code", kstest::kMinLp, Fault::oddColumnBasis, "", "", "",
         "unknown result from Osi getBasisStatus when getting variable basis status"},
        {"an odd row basis code", kstest::kMinLp, Fault::oddRowBasis, "", "", "",
         "unknown result from Osi getBasisStatus when getting row basis status"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuillonSolver solver;
        solver.m_sKsil = c.ksil;
        solver.m_sSolverName = "clp";
        // The steps are called one by one because the back-end exists only after the build and has
        // to be exchanged before solve uses it. Options go in before the exchange, so the copy has
        // them too.
        solver.buildSolverInstance();
        solver.setSolverOptions();
        // The replacement copies a Clp object, so the test stops here if the name "clp" led to
        // another back-end.
        auto* built = dynamic_cast<OsiClpSolverInterface*>(solver.m_osiSolver);
        ASSERT_NE(built, nullptr);
        solver.m_osiSolver = new FaultyClp(*built, c.fault);
        // Deleted only after the copy has been made from it. m_osiSolver already points to the
        // replacement, so the solver does not keep a dangling pointer.
        delete built;

        const std::string error = kstest::errorMessageOf([&] { solver.solve(); });
        EXPECT_WELL_FORMED_XML(solver.m_sKsrl);
        if (c.error.empty()) {
            ASSERT_EQ(error, "<no error>");
            const OptimizationSolution* solution = firstSolution(solver.m_result);
            ASSERT_NE(solution, nullptr);
            // A missing status and one with a blank type are both accepted as "no status".
            if (c.status.empty()) {
                EXPECT_TRUE(solution->status == nullptr || solution->status->type.empty());
            } else {
                ASSERT_NE(solution->status, nullptr);
                EXPECT_EQ(solution->status->type, c.status);
                EXPECT_EQ(solution->status->description, c.description);
            }
            EXPECT_EQ(solution->message, c.solutionMessage);
            EXPECT_TRUE(solution->variables == nullptr || solution->variables->basisStatus == nullptr);
            continue;
        }
        EXPECT_EQ(error, solver.m_sKsrl);
        ASSERT_NE(solver.m_result->general, nullptr);
        EXPECT_EQ(solver.m_result->general->generalStatus->type, "error");
        const std::string& message = solver.m_result->general->message;
        // An exception from the library arrives as plain text in the message. A bad basis code is
        // first turned into an error document by the writer, and that document becomes the message
        // of the outer one, so it has to be unpacked once more to reach the text.
        if (c.fault == Fault::throwsOnSolve) {
            EXPECT_EQ(message, c.error);
        } else {
            // The writer's own error document, handled once more by solve.
            EXPECT_EQ(message.substr(0, 5), "<?xml");
            EXPECT_EQ(messageOf(message), c.error);
        }
    }
}

// A KsiL text for an MPS model read by CoinUtils.
std::string ksilFromMps(const std::string& path, const std::string& name) {
    CoinMpsIO mps;
    mps.messageHandler()->setLogLevel(0);
    // EXPECT is used because ASSERT works only in functions returning void; a file that cannot be
    // read is reported with its path.
    EXPECT_EQ(mps.readMps(path.c_str(), "mps"), 0) << path;
    // The text written below has no constant attribute, so a model with an offset would lose it
    // and give another objective.
    EXPECT_EQ(mps.objectiveOffset(), 0.0);
    const int n = mps.getNumCols();
    const int m = mps.getNumRows();
    // Ordered by columns to match the start and rowIdx lists written below. The loops over the
    // elements read them in one run, which needs columns stored without gaps.
    const CoinPackedMatrix& matrix = *mps.getMatrixByCol();
    std::string text = "<ksil><instanceHeader><name>" + name + "</name></instanceHeader><instanceData>";
    text += "<variables numberOfVariables=\"" + std::to_string(n) + "\">";
    for (int j = 0; j < n; ++j) {
        // Both bounds are written for each column, so the defaults of the format, such as a lower
        // bound of 0, do not come into play.
        text += "<var lb=\"" + doubleToString(mps.getColLower()[j]) + "\" ub=\"" +
                doubleToString(mps.getColUpper()[j]) + "\" type=\"" + (mps.isInteger(j) ? "I" : "C") + "\"/>";
    }
    // Gathered apart from the main text because the number of coefficients stands in the opening
    // tag, before the coefficients themselves. Zero coefficients are skipped and not counted.
    std::string coefficients;
    int count = 0;
    for (int j = 0; j < n; ++j) {
        if (mps.getObjCoefficients()[j] == 0) continue;
        coefficients += "<coef idx=\"" + std::to_string(j) + "\">" + doubleToString(mps.getObjCoefficients()[j]) +
                        "</coef>";
        ++count;
    }
    text += "</variables><objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" numberOfObjCoef=\"" +
            std::to_string(count) + "\">" + coefficients + "</obj></objectives>";
    text += "<constraints numberOfConstraints=\"" + std::to_string(m) + "\">";
    for (int i = 0; i < m; ++i) {
        text += "<con lb=\"" + doubleToString(mps.getRowLower()[i]) + "\" ub=\"" +
                doubleToString(mps.getRowUpper()[i]) + "\"/>";
    }
    text += "</constraints><linearConstraintCoefficients numberOfValues=\"" +
            std::to_string(matrix.getNumElements()) + "\"><start>";
    // Runs to n inclusive: n columns need n + 1 starts, the last being the number of elements.
    // Three columns with 2, 2 and 1 entries give 0, 2, 4, 5.
    for (int j = 0; j <= n; ++j) text += "<el>" + std::to_string(matrix.getVectorStarts()[j]) + "</el>";
    text += "</start><rowIdx>";
    for (int k = 0; k < matrix.getNumElements(); ++k) text += "<el>" + std::to_string(matrix.getIndices()[k]) + "</el>";
    text += "</rowIdx><value>";
    for (int k = 0; k < matrix.getNumElements(); ++k) {
        text += "<el>" + doubleToString(matrix.getElements()[k]) + "</el>";
    }
    return text + "</value></linearConstraintCoefficients></instanceData></ksil>";
}

TEST(QuillonSolve, SampleModels) {
    // The test needs the COIN sample models installed in this directory.
    const std::string samples = "/usr/share/coin/Data/Sample/";
    struct Case {
        const char* model;
        std::string name;
        std::string ksol;
        std::string status;
        std::string description;
        double objective;
    };
    // The continuous model goes to Clp and the integer ones to Cbc, with SYMPHONY taking both
    // kinds; the empty name lets the adapter choose. For the search cut short no objective is
    // compared, since the best point known by then is not fixed.
    const std::vector<Case> cases = {
        {"afiro", "clp", "", "optimal", "", -464.75314286},
        {"afiro", "symphony", "", "optimal", "", -464.75314286},
        {"p0033", "cbc", "", "optimal", "", 3089},
        {"p0033", "symphony", "", "optimal", "", 3089},
        {"lseu", "", "", "optimal", "", 1120},
        // A node limit ends SYMPHONY's search early.
        {"lseu", "symphony", optionDocument({solverOption("symphony", "node_limit", "2")}), "other",
         "iteration limit reached", NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " through \"" + c.name + "\"");
        const std::string ksil = ksilFromMps(samples + c.model + ".mps", c.model);
        // Started after the MPS file has been converted, so the span covers the build, the options
        // and the solve, and is an upper bound for the solve alone.
        const std::clock_t before = std::clock();
        auto run = runQuillon(c.name, ksil, c.ksol);
        const double processorSeconds = static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC;
        ASSERT_EQ(run->error, "");
        // The solve's processor time in seconds: within what the whole run used.
        EXPECT_GE(run->solver->m_dCpuTime, 0.0);
        // The 0.02 seconds allow for the coarse steps of processor clocks when a solve takes
        // almost no time.
        EXPECT_LE(run->solver->m_dCpuTime, processorSeconds + 0.02);
        EXPECT_EQ(run->solver->m_result->general->instanceName, c.model);
        const OptimizationSolution* solution = solutionWithStatus(run->solver->m_result, c.status, c.description);
        ASSERT_NE(solution, nullptr);
        // The afiro optimum is given to eight decimals, so rounding alone may put it off by 5e-9.
        // The tolerance of 1e-9 used for the small models would be too tight here.
        expectObjective(*solution, c.objective, 1e-6);
    }
}

}  // namespace
