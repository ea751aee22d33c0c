// Real Ipopt runs through the adapter, each in a working directory of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "IpoptRun.h"
#include "KsNumberText.h"
#include "QuillonRun.h"

namespace {

using kstest::expectNear;
using kstest::firstSolution;
using kstest::objectiveOf;
using kstest::optionDocument;
using kstest::reducedCostsOf;
using kstest::runIpopt;
using kstest::solutionWithStatus;
using kstest::solverOption;
using kstest::valuesOf;

// The tests hand this text and kMaxIterations to solutionWithStatus with a status type, so a
// change of wording in the adapter shows up here as a missing solution.
const char* const kSuccess =
    "SUCCESS[IPOPT]: Algorithm terminated normally at a locally optimal point, satisfying the convergence "
    "tolerances.";
const char* const kMaxIterations = "MAXITER_EXCEEDED[IPOPT]: Maximum number of iterations exceeded.";
// Only the start of a failure message: the tests append the cause and compare the whole text.
const char* const kFailure = "Ipopt FAILED TO SOLVE THE PROBLEM: ";

// Reduced costs arrive as text, unlike values and duals. Each text becomes one number at the same
// index, so the result can go to expectNear beside plain vectors; an empty list gives an empty
// vector.
std::vector<double> numbersOf(const std::vector<std::string>& texts) {
    std::vector<double> numbers;
    for (const std::string& text : texts) numbers.push_back(correctlyRoundedStringToDouble(text.c_str()));
    return numbers;
}

// Takes its argument by value, so the caller's vector keeps its signs and can still be compared
// afterwards.
std::vector<double> negated(std::vector<double> values) {
    for (double& value : values) value = -value;
    return values;
}

// A run that left no result or no general section yields a placeholder text, so a comparison fails
// with readable output and no null pointer is followed.
std::string generalMessage(const kstest::IpoptRun& run) {
    const KsResult* result = run.solver->m_result;
    return result != nullptr && result->general != nullptr ? result->general->message : "<no result>";
}

// GoogleTest builds a new fixture for each test, so no test sees an ipopt.opt left by another.
// Runs inside one test share the directory, and a test that writes the file for one run must
// remove it before the next.
class IpoptSolve : public testing::Test {
protected:
    kstest::TemporaryWorkingDirectory m_directory;
};

// The minimisation and the same model as the maximisation of the negated
// objective reach the same point; the objective keeps its sign, and duals and
// reduced costs have the signs of the objective as given, as the linear
// solvers report them.
TEST_F(IpoptSolve, Hs071AsMinimisationAndAsMaximisation) {
    // Both runs stay alive to the end of the test because minimum and maximum below are plain
    // pointers taken from their results.
    auto min = runIpopt(kstest::hs071(kstest::Hs071::minimise));
    auto max = runIpopt(kstest::hs071(kstest::Hs071::maximise));
    // Fatal checks come first: after a failed run the results read below may be absent, and the
    // following lines dereference them.
    ASSERT_EQ(min->error, "");
    ASSERT_EQ(max->error, "");
    const OptimizationSolution* minimum = solutionWithStatus(min->solver->m_result, "locallyOptimal", kSuccess);
    const OptimizationSolution* maximum = solutionWithStatus(max->solver->m_result, "locallyOptimal", kSuccess);
    ASSERT_NE(minimum, nullptr);
    ASSERT_NE(maximum, nullptr);
    // The value follows from the point checked below: 1 * 1.3794082 * (1 + 4.7429996 + 3.8211500)
    // + 3.8211500 is about 17.01402. The maximisation has to report the same number negated, not
    // the internally minimised value.
    EXPECT_NEAR(objectiveOf(*minimum), 17.0140172892, 1e-6);
    EXPECT_NEAR(objectiveOf(*maximum), -17.0140172892, 1e-6);
    // Both constraints are tight at this point: the product of the four values is 25 and the sum
    // of their squares is 40. That is why both duals are nonzero.
    expectNear(valuesOf(minimum->variables->values), {1, 4.7429996, 3.8211500, 1.3794082}, 1e-6);
    expectNear(valuesOf(maximum->variables->values), {1, 4.7429996, 3.8211500, 1.3794082}, 1e-6);

    ASSERT_NE(minimum->constraints, nullptr);
    const std::vector<double> duals = valuesOf(minimum->constraints->dualValues);
    // Raising the product's bound raises the minimum; the sphere's dual is minus Ipopt's known multiplier 0.1614686.
    ASSERT_EQ(duals.size(), 2u);
    // Checks the sign and rough size only. Dual 0 belongs to the product constraint and dual 1 to
    // the sphere, in the order of the rows.
    EXPECT_GT(duals[0], 0.5);
    EXPECT_NEAR(duals[1], -0.1614686, 1e-6);
    // The maximisation's duals are compared with the minimisation's own, not with constants, so a
    // sign error on one side alone cannot pass. A dual of -0.1614686 has to come back as
    // 0.1614686.
    expectNear(valuesOf(maximum->constraints->dualValues), negated(duals), 1e-6);
    const std::vector<double> reducedCosts = numbersOf(reducedCostsOf(*minimum));
    // The size must be settled before the first element is read.
    ASSERT_EQ(reducedCosts.size(), 4u);
    // x0 sits at its lower bound and costs more as it rises; the others lie inside.
    EXPECT_GT(reducedCosts[0], 0.5);
    expectNear(numbersOf(reducedCostsOf(*maximum)), negated(reducedCosts), 1e-6);
    EXPECT_EQ(generalMessage(*min), "Ipopt solver finishes to the end.");
    EXPECT_EQ(min->solver->m_result->general->generalStatus->type, "normal");
}

// Linear programs give the duals and reduced costs Clp gives them.
TEST_F(IpoptSolve, LinearProgramsReportTheDualsOfTheLinearSolvers) {
    // Both models end at the point (3, 1, 0), so they share one expected vector below. Duals and
    // reduced costs of the second case are those of the first negated, for example {-2, 0} against
    // {2, 0}, while the objective is 16 and not merely 11.
    const struct {
        const char* ksil;
        double objective;
        std::vector<double> y;
        std::vector<double> reducedCosts;
    } cases[] = {
        {kstest::kMinLp, -11, {-2, 0}, {-1, 0, 3}},
        {kstest::kMaxLpWithConstant, 16, {2, 0}, {1, 0, -3}},
    };
    for (const auto& c : cases) {
        auto run = runIpopt(c.ksil);
        ASSERT_EQ(run->error, "");
        const OptimizationSolution* solution = solutionWithStatus(run->solver->m_result, "locallyOptimal", kSuccess);
        ASSERT_NE(solution, nullptr);
        EXPECT_NEAR(objectiveOf(*solution), c.objective, 1e-6);
        expectNear(valuesOf(solution->variables->values), {3, 1, 0}, 1e-6);
        // An interior-point method only approaches a zero dual or a bound, so these zeros are
        // compared within a tolerance and not exactly.
        expectNear(valuesOf(solution->constraints->dualValues), c.y, 1e-6);
        expectNear(numbersOf(reducedCostsOf(*solution)), c.reducedCosts, 1e-6);
    }
}

// A scaling method set by the user no longer turns the maximisation into a minimisation.
TEST_F(IpoptSolve, MaximisationWhateverTheScalingMethod) {
    // The empty entry is the run without any option, which leaves Ipopt's default method in force.
    // With user-scaling Ipopt takes its scaling factors from the problem itself, whereas the other
    // methods ignore them, so a sense carried by such a factor would be lost under them.
    for (const char* method : {"", "none", "user-scaling", "gradient-based"}) {
        SCOPED_TRACE(method);
        // The test is for an empty text, not a null pointer: every entry is a literal. An empty
        // method gives an empty option document.
        const std::string ksol =
            *method != '\0' ? optionDocument({solverOption("ipopt", "nlp_scaling_method", method, "string")}, "", 2)
                            : "";
        auto run = runIpopt(kstest::kConcaveMax, ksol);
        ASSERT_EQ(run->error, "");
        const OptimizationSolution* solution = solutionWithStatus(run->solver->m_result, "locallyOptimal", kSuccess);
        ASSERT_NE(solution, nullptr);
        // The value and the point are checked together, so an optimum of the wrong sense or a
        // scaled objective value would both fail.
        EXPECT_NEAR(objectiveOf(*solution), 10, 1e-8);
        expectNear(valuesOf(solution->variables->values), {2, 1}, 1e-6);
    }
}

// The iteration limit comes from the option document, and from ipopt.opt,
// whose settings win; a line Ipopt refuses there ends the run with its message.
TEST_F(IpoptSolve, OptionsFromTheDocumentAndFromIpoptOpt) {
    // Two iterations are too few for this problem and 3000 are plenty, so the final status alone
    // tells which limit was in force.
    const std::string twoIterations = optionDocument({solverOption("ipopt", "max_iter", "2", "integer")}, "", 4);
    const std::string manyIterations = optionDocument({solverOption("ipopt", "max_iter", "3000", "integer")}, "", 4);
    // The field limited gives the expected outcome: true stands for a run stopped by the limit,
    // false for one that converges. The last two cases are mirror images, 3000 against 2 and 2
    // against 3000, so that ipopt.opt has to win both when it lowers the limit and when it raises
    // it.
    const struct {
        const char* what;
        std::string ksol;
        std::string ipoptOpt;
        bool limited;
    } cases[] = {
        {"the document's limit", twoIterations, "", true},
        {"options of other solvers and types are left alone",
         optionDocument({solverOption("cbc", "max_iter", "2", "integer"),
                         solverOption("ipopt", "max_iter", "2", "OsiHintStrength")},
                        "", 4),
         "", false},
        {"ipopt.opt over the document", manyIterations, "max_iter 2\n", true},
        {"the document under ipopt.opt", twoIterations, "max_iter 3000\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The relative name resolves in the fixture's temporary directory, where the run looks for
        // it.
        if (!c.ipoptOpt.empty()) m_directory.writeFile("ipopt.opt", c.ipoptOpt);
        auto run = runIpopt(kstest::hs071(kstest::Hs071::minimise), c.ksol);
        // Done before any fatal check can leave the loop body. Otherwise the file of the last case
        // would still govern the document runs below. Where no file was written the call fails,
        // and that is ignored.
        std::remove("ipopt.opt");
        ASSERT_EQ(run->error, "");
        // A run stopped by the limit has the type "other", not an error: the run itself is
        // complete and run->error stays empty.
        const OptimizationSolution* solution = solutionWithStatus(
            run->solver->m_result, c.limited ? "other" : "locallyOptimal", c.limited ? kMaxIterations : kSuccess);
        ASSERT_NE(solution, nullptr);
        // A stopped run still reports its point and, with the signs of a finished one, its duals.
        EXPECT_EQ(valuesOf(solution->variables->values).size(), 4u);
        EXPECT_EQ(valuesOf(solution->constraints->dualValues).size(), 2u);
        // After two iterations the objective is still more than 1e-3 above the minimum, which
        // shows that the search really stopped early and did not just report a different status.
        if (c.limited) {
            EXPECT_GT(objectiveOf(*solution), 17.0140172892 + 1e-3);
        }
    }

    // A document value that is no number is refused, not read as 0.
    for (const auto& [type, value, message] :
         {std::tuple<const char*, const char*, const char*>{"integer", "abc",
                                                            "the value of the Ipopt option max_iter is not an integer: abc"},
          {"integer", "99999999999", "the value of the Ipopt option max_iter is not an integer: 99999999999"},
          {"numeric", "tight", "the value of the Ipopt option max_iter is not a number: tight"}}) {
        SCOPED_TRACE(value);
        // The type given in the document chooses the conversion, so max_iter declared as numeric
        // gets the message about a number. 99999999999 consists of digits only but exceeds
        // 2147483647, the largest 32-bit integer, and is refused just like abc.
        auto bad = runIpopt(kstest::hs071(kstest::Hs071::minimise),
                            optionDocument({solverOption("ipopt", "max_iter", value, type)}, "", 4));
        EXPECT_EQ(bad->solver->m_result->general->generalStatus->type, "error");
        // A search, not an equality, because the error text holds more than this message.
        EXPECT_NE(bad->error.find(message), std::string::npos) << bad->error;
    }

    // The valid first line does not save the run: one refused line ends it. The file need not be
    // removed, as this is the last run in this directory.
    m_directory.writeFile("ipopt.opt", "max_iter 5\nno_such_option 3\n");
    auto refused = runIpopt(kstest::hs071(kstest::Hs071::minimise));
    // The error handed to the caller is the result document itself, so both ways of reading a
    // failure agree.
    EXPECT_EQ(refused->error, refused->solver->m_sKsrl);
    EXPECT_EQ(refused->solver->m_result->general->generalStatus->type, "error");
    EXPECT_EQ(generalMessage(*refused),
              std::string(kFailure) +
                  "ipopt.opt: Read Option: \"no_such_option\". It is not a valid option. Check the list of available "
                  "options.");
}

// A callback's failure ends the run with the callback's message, or with
// Ipopt's own status name where the callback has none to give.
TEST_F(IpoptSolve, FailuresNameTheirCause) {
    // min (x0 - 1)^2 with x0 of the given type letter and bounds [5, 9].
    const auto oneVariable = [](const std::string& type) {
        // The index -1 attaches the expression to the objective, which has no linear coefficients
        // of its own. The minimiser 1 lies outside [5, 9]: a continuous x0 ends at 5 with value
        // 16, while a semi-continuous one may be 0 with value 1. Dropping the type would thus give
        // a wrong answer silently.
        return "<ksil><instanceData><variables numberOfVariables=\"1\"><var type=\"" + type +
               "\" lb=\"5\" ub=\"9\"/></variables><objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" "
               "numberOfObjCoef=\"0\"/></objectives><nonlinearExpressions numberOfNonlinearExpressions=\"1\">"
               "<nl idx=\"-1\"><square><minus><variable idx=\"0\"/><number value=\"1\"/></minus></square></nl>"
               "</nonlinearExpressions></instanceData></ksil>";
    };
    // The objective is max(x0, x1^2) over two variables, which the single var element declares
    // through mult="2". The max operator is what the differentiation refuses.
    const std::string notDifferentiable =
        "<ksil><instanceData><variables numberOfVariables=\"2\"><var lb=\"-1\" ub=\"1\" mult=\"2\"/></variables>"
        "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" numberOfObjCoef=\"0\"/></objectives>"
        "<nonlinearExpressions numberOfNonlinearExpressions=\"1\"><nl idx=\"-1\"><max><variable idx=\"0\"/>"
        "<square><variable idx=\"1\"/></square></max></nl></nonlinearExpressions></instanceData></ksil>";
    // ln x0 with x0 negative.
    const std::string notANumber =
        "<ksil><instanceData><variables numberOfVariables=\"1\"><var lb=\"-3\" ub=\"-1\"/></variables>"
        "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" numberOfObjCoef=\"1\"><coef idx=\"0\">1</coef>"
        "</obj></objectives><constraints numberOfConstraints=\"1\"><con ub=\"5\"/></constraints>"
        "<nonlinearExpressions numberOfNonlinearExpressions=\"1\"><nl idx=\"0\"><ln><variable idx=\"0\"/></ln></nl>"
        "</nonlinearExpressions></instanceData></ksil>";
    // The messages leave out the common start kFailure. For the logarithm, x0 stays within [-3,
    // -1], so the constraint is not a number at every point inside the bounds and no choice of
    // starting point avoids the failure.
    const struct {
        const char* what;
        std::string ksil;
        std::string message;
    } cases[] = {
        {"integer variables", kstest::kKnapsack,
         "Ipopt does not solve integer programs -- please try Bonmin or Couenne"},
        {"a throwing evaluation", notDifferentiable,
         "Max operator not supported by current Algorithmic Differentiation implementation"},
        {"a constraint value that is not a number", notANumber, "Invalid_Number_Detected"},
        // x in {0} or [5, 9]: treated as continuous it would end at 5, not 0.
        {"a semi-continuous variable", oneVariable("D"),
         "Ipopt does not solve problems with semi-continuous or semi-integer variables"},
        {"a semi-integer variable", oneVariable("J"),
         "Ipopt does not solve problems with semi-continuous or semi-integer variables"},
        {"a string variable", oneVariable("S"), "Ipopt can only handle numeric variables"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = runIpopt(c.ksil);
        EXPECT_EQ(run->error, run->solver->m_sKsrl);
        // Fatal, because the next line reads through this pointer; generalMessage alone would cope
        // with a null.
        ASSERT_NE(run->solver->m_result->general, nullptr);
        EXPECT_EQ(run->solver->m_result->general->generalStatus->type, "error");
        EXPECT_EQ(generalMessage(*run), kFailure + c.message);
    }
}

// Without objective Ipopt looks for a feasible point; without variables there is nothing to look for.
TEST_F(IpoptSolve, NoObjectiveOrNoVariables) {
    auto run = runIpopt(kstest::hs071(kstest::Hs071::noObjective));
    ASSERT_EQ(run->error, "");
    const OptimizationSolution* solution = solutionWithStatus(run->solver->m_result, "locallyOptimal", kSuccess);
    ASSERT_NE(solution, nullptr);
    // A model without objective gets no objective section at all, rather than one with the value
    // 0.
    EXPECT_EQ(solution->objectives, nullptr);
    const std::vector<double> x = valuesOf(solution->variables->values);
    ASSERT_EQ(x.size(), 4u);
    // Many points are feasible, so the constraints are checked and not the coordinates: a product
    // of at least 25 and a sum of squares equal to 40, each within 1e-6.
    EXPECT_GE(x[0] * x[1] * x[2] * x[3], 25 - 1e-6);
    EXPECT_NEAR(x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3], 40, 1e-6);

    // Ipopt itself accepts a program without variables.
    const std::string noVariables =
        "<ksil><instanceData><variables numberOfVariables=\"0\"/>"
        "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" constant=\"2\" numberOfObjCoef=\"0\"/>"
        "</objectives>";
    // Run once without rows and once with two. With no variables each row has the value 0, which
    // satisfies both 0 <= 1 and 0 >= -1, so the problem stays feasible.
    for (const std::string& rows :
         {std::string(),
          std::string("<constraints numberOfConstraints=\"2\"><con ub=\"1\"/><con lb=\"-1\"/></constraints>")}) {
        auto empty = runIpopt(noVariables + rows + "</instanceData></ksil>");
        ASSERT_EQ(empty->error, "");
        const OptimizationSolution* constant = solutionWithStatus(empty->solver->m_result, "locallyOptimal", kSuccess);
        ASSERT_NE(constant, nullptr);
        // Exact, since only the constant 2 of the objective remains and nothing is iterated.
        EXPECT_EQ(objectiveOf(*constant), 2);
        // The variables section may be missing or empty; both count as no values.
        EXPECT_EQ(valuesOf(constant->variables != nullptr ? constant->variables->values : nullptr).size(), 0u);
        if (!rows.empty()) {
            ASSERT_NE(constant->constraints, nullptr);
            // Neither row is at its bound, so both duals are exactly 0, and there must still be
            // one for each row.
            EXPECT_EQ(valuesOf(constant->constraints->dualValues), std::vector<double>({0, 0}));
        }
    }
}

}  // namespace
