/*
 * Runs the adapter as far as its option step and looks at what an option document left behind:
 * hints and parameters in the Osi solver, Cbc's argument vector, SYMPHONY's verbosity and the
 * starting point. Where an option is refused, the tests read the printed notices and the error
 * result instead. Most of them go through runQuillon, which stops after the options; the last one
 * fills a KsOption by hand and calls the steps itself.
 */
#include "KsOption.h"
#include "KsiLReader.h"
#include "QuillonRun.h"
#include "QuillonSolver.h"
#include "TextCheck.h"

#include "OsiSymSolverInterface.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using kstest::errorResultMessage;
using kstest::optionDocument;
using kstest::runQuillon;
using kstest::solverOption;

// Copies the C strings so that EXPECT_EQ compares text and not pointers, and prints the words on a
// mismatch. A count of 0 gives an empty vector.
std::vector<std::string> cbcArguments(const QuillonSolver& solver) {
    std::vector<std::string> arguments;
    for (int k = 0; k < solver.m_iNumberOfCbcArgs; ++k) arguments.emplace_back(solver.m_msCbcArgs[k]);
    return arguments;
}

// The option step's failures end what it printed with this line (the option
// reader may have printed before it).
bool endsWithErrorNotice(const std::string& printed) {
    const std::string notice = "THERE IS AN ERROR\n";
    // The length test must come first: with shorter output the unsigned subtraction would wrap
    // round to a huge position and compare would throw.
    return printed.size() >= notice.size() && printed.compare(printed.size() - notice.size(), notice.size(), notice) == 0;
}

// A hint's flag and strength are compared together, since a right flag with a wrong strength is
// still a wrong setting.
struct Hint {
    bool yes;
    OsiHintStrength strength;
    bool operator==(const Hint& other) const { return yes == other.yes && strength == other.strength; }
};

Hint hintOf(const OsiSolverInterface& osi, OsiHintParam key) {
    // getHintParam fills the pair by reference and its return value is not looked at, so an
    // unanswered key would show these starting values.
    Hint hint{false, OsiHintIgnore};
    osi.getHintParam(key, hint.yes, hint.strength);
    return hint;
}

// One document mixes options that must take effect with options that must be passed over, so the
// run also shows that the latter do not disturb the former.
TEST(QuillonOptions, OsiHintsAndParameters) {
    const std::string options = optionDocument({
        solverOption("osi", "OsiDoScale", "true", "OsiHintParam"),
        solverOption("osi", "OsiDoCrash", "TRUE", "OsiHintParam"),
        solverOption("osi", "OsiDoPresolveInInitial", "1", "OsiHintParam"),
        solverOption("osi", "OsiProbName", "tiny", "OsiStrParam"),
        solverOption("osi", "OsiPrimalTolerance", "1e-9", "OsiDblParam"),
        solverOption("osi", "OsiMaxNumIteration", "77", "OsiIntParam"),
        solverOption("osi", "OsiMaxNumIterationHotStart", "99999999999", "OsiIntParam"),
        // Unknown names and types are passed over without a word.
        solverOption("osi", "OsiDoEverything", "true", "OsiHintParam"),
        solverOption("osi", "OsiDualTolerance", "0.5", "double"),
        // Options for other solvers are not Osi options.
        solverOption("clp", "OsiDualTolerance", "0.25", "OsiDblParam"),
        // Strengths apply to every hint, wherever they stand; the last one wins.
        solverOption("osi", "OsiHintIgnore", "", "OsiHintStrength"),
        solverOption("osi", "OsiHintDo", "", "OsiHintStrength"),
    });
    testing::internal::CaptureStdout();
    auto run = runQuillon("clp", kstest::kMaxLpWithConstant, options, kstest::RunUpTo::options);
    // The adapter's notices about skipped options begin with these words; unknown names and types
    // must not cause one.
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("osi option"), std::string::npos);
    ASSERT_EQ(run->error, "");
    const OsiSolverInterface& osi = *run->solver->m_osiSolver;
    // Only the exact text "true" sets the flag, so "TRUE" and "1" give false. All three carry
    // OsiHintDo although the strengths stand at the end of the document, after the hints, and
    // although OsiHintIgnore comes before it.
    EXPECT_EQ(hintOf(osi, OsiDoScale), (Hint{true, OsiHintDo}));
    EXPECT_EQ(hintOf(osi, OsiDoCrash), (Hint{false, OsiHintDo}));
    EXPECT_EQ(hintOf(osi, OsiDoPresolveInInitial), (Hint{false, OsiHintDo}));
    // The fixed setting made before the document's options.
    EXPECT_EQ(hintOf(osi, OsiDoReducePrint), (Hint{true, OsiHintTry}));

    std::string name;
    osi.getStrParam(OsiProbName, name);
    EXPECT_EQ(name, "tiny");
    double value = 0;
    osi.getDblParam(OsiPrimalTolerance, value);
    EXPECT_EQ(value, 1e-9);
    osi.getDblParam(OsiDualTolerance, value);
    // 0.5 came with an unknown type and 0.25 was addressed to clp. The solver's default is not
    // pinned down, only that neither value got in.
    EXPECT_NE(value, 0.5);
    EXPECT_NE(value, 0.25);
    // The objective constant 5 goes in as the offset -5.
    osi.getDblParam(OsiObjOffset, value);
    EXPECT_EQ(value, -5);
    int count = 0;
    osi.getIntParam(OsiMaxNumIteration, count);
    EXPECT_EQ(count, 77);
    osi.getIntParam(OsiMaxNumIterationHotStart, count);
    // 99999999999 does not fit into an int and arrives as the largest int; it must neither wrap to
    // another number nor fail the step.
    EXPECT_EQ(count, INT_MAX);
}

// These names exist in Osi's enumerations but cannot be set. Each must be reported and skipped,
// and the step must still succeed.
TEST(QuillonOptions, ReadOnlyAndEndMarkerNamesAreSkippedAloud) {
    const std::string options = optionDocument({
        solverOption("osi", "OsiSolverName", "mine", "OsiStrParam"),
        solverOption("osi", "OsiLastStrParam", "x", "OsiStrParam"),
        solverOption("osi", "OsiLastHintParam", "true", "OsiHintParam"),
        solverOption("osi", "OsiLastDblParam", "1", "OsiDblParam"),
        solverOption("osi", "OsiLastIntParam", "1", "OsiIntParam"),
    });
    // Two back-ends are run because the skipping belongs to the adapter and should not depend on
    // which solver sits behind it.
    for (const std::string name : {"clp", "symphony"}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStdout();
        auto run = runQuillon(name, kstest::kMinLp, options, kstest::RunUpTo::options);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(run->error, "");
        EXPECT_NE(printed.find("osi option OsiSolverName of type OsiStrParam skipped: the parameter is read-only\n"),
                  std::string::npos)
            << printed;
        for (const std::string skipped : {"OsiLastStrParam of type OsiStrParam", "OsiLastHintParam of type OsiHintParam",
                                          "OsiLastDblParam of type OsiDblParam", "OsiLastIntParam of type OsiIntParam"}) {
            EXPECT_NE(printed.find("osi option " + skipped + " skipped: the name only marks the end of its list\n"),
                      std::string::npos)
                << printed;
        }
    }
}

// OsiForceDo demands something the solver cannot promise, so Osi throws a CoinError. It must come
// out as an error result whose message joins the library's text with its method and class.
TEST(QuillonOptions, LibraryErrorsBecomeErrorResults) {
    const std::string options = optionDocument({
        solverOption("osi", "OsiDoScale", "true", "OsiHintParam"),
        solverOption("osi", "OsiForceDo", "", "OsiHintStrength"),
    });
    testing::internal::CaptureStdout();
    auto run = runQuillon("clp", kstest::kMinLp, options, kstest::RunUpTo::options);
    EXPECT_TRUE(endsWithErrorNotice(testing::internal::GetCapturedStdout()));
    EXPECT_EQ(errorResultMessage(*run),
              "Quillon Solver Error: OsiForceDo illegal\n see method setHintParam in class OsiSolverInterface");
    // The flag says that the step was run, not that it succeeded.
    EXPECT_TRUE(run->solver->m_bSolverOptionsSet);
}

// The vector stays empty without solver options. Once there is an option, even one for another
// solver, it has the frame "Ks", "-solve", "-quit", with cbc's own options before "-solve" in
// document order. An option with a value becomes "-maxN=100", one without becomes "-strong".
TEST(QuillonOptions, CbcArgumentVector) {
    struct Case {
        const char* what;
        std::string name;
        std::string ksol;
        std::vector<std::string> arguments;
    };
    const std::vector<Case> cases = {
        {"no option document", "cbc", "", {}},
        {"a document without solver options", "cbc", optionDocument({}), {}},
        {"no options for cbc", "cbc", optionDocument({solverOption("osi", "OsiProbName", "p", "OsiStrParam")}),
         {"Ks", "-solve", "-quit"}},
        {"options with and without values", "cbc",
         optionDocument({solverOption("cbc", "maxN", "100"), solverOption("osi", "x", "1"),
                         solverOption("cbc", "cuts", "off"), solverOption("cbc", "strong", "")}),
         {"Ks", "-maxN=100", "-cuts=off", "-strong", "-solve", "-quit"}},
        {"a name without cbc", "symphony", optionDocument({solverOption("cbc", "maxN", "100")}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = runQuillon(c.name, kstest::kKnapsack, c.ksol, kstest::RunUpTo::options);
        ASSERT_EQ(run->error, "");
        EXPECT_EQ(cbcArguments(*run->solver), c.arguments);
    }
}

// The adapter sets verbosity -2 with or without a document and applies symphony's options
// afterwards, so a 3 in the document wins. In the other order it would be lost.
TEST(QuillonOptions, SymphonyVerbosityThenItsOwnOptions) {
    struct Case {
        std::string ksol;
        int verbosity;
    };
    const std::vector<Case> cases = {
        {"", -2},
        {optionDocument({solverOption("osi", "OsiProbName", "p", "OsiStrParam")}), -2},
        {optionDocument({solverOption("symphony", "verbosity", "3"), solverOption("symphony", "node_limit", "7")}),
         3},
    };
    for (const Case& c : cases) {
        auto run = runQuillon("symphony", kstest::kKnapsack, c.ksol, kstest::RunUpTo::options);
        ASSERT_EQ(run->error, "");
        // getSymParam belongs to SYMPHONY's own class, hence the cast; it also proves that the
        // name chose the right solver.
        auto* symphony = dynamic_cast<OsiSymSolverInterface*>(run->solver->m_osiSolver);
        ASSERT_NE(symphony, nullptr);
        int verbosity = 0;
        EXPECT_TRUE(symphony->getSymParam("verbosity", verbosity));
        EXPECT_EQ(verbosity, c.verbosity);
    }
}

// Variables with bounds (2, 7), (-5, -1), (-3, 4) and (0, 1).
const char* const kBoundedVariables =
    "<ksil><instanceData><variables numberOfVariables=\"4\">"
    "<var lb=\"2\" ub=\"7\"/><var lb=\"-5\" ub=\"-1\"/><var lb=\"-3\" ub=\"4\"/><var ub=\"1\"/></variables>"
    "<objectives numberOfObjectives=\"1\"><obj maxOrMin=\"min\" numberOfObjCoef=\"1\"><coef idx=\"0\">1</coef>"
    "</obj></objectives>"
    "<constraints numberOfConstraints=\"1\"><con ub=\"30\"/></constraints>"
    "<linearConstraintCoefficients numberOfValues=\"1\"><start><el>0</el><el mult=\"4\">1</el></start>"
    "<rowIdx><el>0</el></rowIdx><value><el>1</el></value></linearConstraintCoefficients>"
    "</instanceData></ksil>";

// The count is written as given, so the caller must keep it equal to the number of var elements in
// the text.
std::string initialValues(const std::string& vars, int count) {
    return "<initialVariableValues numberOfVar=\"" + std::to_string(count) + "\">" + vars +
           "</initialVariableValues>";
}

// A case holds either the expected starting point or the expected message; an empty error means
// that the step must succeed.
TEST(QuillonOptions, InitialVariableValues) {
    // Initial values are only looked at when the document has at least one solver option, so each
    // case carries this harmless one.
    const std::string anyOption = solverOption("osi", "OsiProbName", "p", "OsiStrParam");
    struct Case {
        const char* what;
        std::string ksol;
        std::vector<double> start;
        std::string error;
    };
    // A variable without a value starts at 0, moved to the nearest bound: 0 becomes 2 in (2, 7)
    // and -1 in (-5, -1), and stays 0 in the other two. Given values may lie on a bound but not
    // beyond it. NaN compares false with both bounds, so a check that looked only for "below" or
    // "above" would let it through.
    const std::vector<Case> cases = {
        {"no values: 0 moved into the bounds", optionDocument({anyOption}, initialValues("", 0), 4),
         {2, -1, 0, 0}, ""},
        {"values where given",
         optionDocument({anyOption}, initialValues("<var idx=\"2\" value=\"-2.5\"/><var idx=\"3\" value=\"1\"/>", 2), 4),
         {2, -1, -2.5, 1}, ""},
        {"bounds themselves", optionDocument({anyOption}, initialValues("<var idx=\"0\" value=\"7\"/>", 1), 4),
         {7, -1, 0, 0}, ""},
        {"one past the last variable",
         optionDocument({anyOption}, initialValues("<var idx=\"4\" value=\"0\"/>", 1), 5), {},
         "Illegal index value in variable initialization"},
        {"above the upper bound", optionDocument({anyOption}, initialValues("<var idx=\"3\" value=\"5\"/>", 1), 4), {},
         "Initial value outside of bounds"},
        {"below the lower bound", optionDocument({anyOption}, initialValues("<var idx=\"1\" value=\"-6\"/>", 1), 4),
         {}, "Initial value outside of bounds"},
        {"not a number", optionDocument({anyOption}, initialValues("<var idx=\"2\" value=\"NaN\"/>", 1), 4), {},
         "Initial value outside of bounds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        auto run = runQuillon("clp", kBoundedVariables, c.ksol, kstest::RunUpTo::options);
        const std::string printed = testing::internal::GetCapturedStdout();
        if (c.error.empty()) {
            ASSERT_EQ(run->error, "");
            // Nothing has been solved yet, so the column solution is still the starting point that
            // the option step set.
            const double* x = run->solver->m_osiSolver->getColSolution();
            EXPECT_EQ(std::vector<double>(x, x + 4), c.start);
        } else {
            EXPECT_TRUE(endsWithErrorNotice(printed)) << printed;
            EXPECT_EQ(errorResultMessage(*run), c.error);
        }
    }
}

TEST(QuillonOptions, InitialValuesNeedSolverOptions) {
    // 5 lies inside the variable's bounds 2 and 7, so only the lack of solver options can keep it
    // from being used.
    const std::string values = initialValues("<var idx=\"0\" value=\"5\"/>", 1);
    auto run = runQuillon("clp", kBoundedVariables, optionDocument({}, values, 4), kstest::RunUpTo::options);
    ASSERT_EQ(run->error, "");
    EXPECT_NE(run->solver->m_osiSolver->getColSolution()[0], 5);
}

TEST(QuillonOptions, NegativeInitialIndexFromAGivenOptionObject) {
    // The option reader refuses negative indexes; a model built otherwise can hold one.
    KsOption option;
    ASSERT_TRUE(option.setNumberOfVariables(4));
    ASSERT_TRUE(option.setNumberOfSolverOptions(1));
    ASSERT_TRUE(option.setSolverOptionContent(0, 0, "OsiProbName", "p", "osi", "", "OsiStrParam", "", nullptr));
    const int idx[] = {0};
    const double value[] = {3};
    ASSERT_TRUE(option.setInitialVariableValues(1, idx, value));
    // The entry is first created with the valid index 0 and changed afterwards, so no setter or
    // reader sees the negative index.
    option.optimization->variables->initialVariableValues->entries[0]->idx = -1;

    KsiLReader reader;
    QuillonSolver solver;
    solver.m_instance = reader.readKsiL(kBoundedVariables);
    // The option object lives on the stack and is declared before the solver, so it outlives it;
    // the solver only borrows the pointer.
    solver.m_option = &option;
    solver.m_sSolverName = "clp";
    solver.buildSolverInstance();
    // Capturing starts after the build, so only the option step's output is examined.
    testing::internal::CaptureStdout();
    const std::string error = kstest::errorMessageOf([&] { solver.setSolverOptions(); });
    EXPECT_TRUE(endsWithErrorNotice(testing::internal::GetCapturedStdout()));
    // What is thrown is the whole error result as text; the short message stands in the result's
    // general part.
    EXPECT_EQ(error, solver.m_sKsrl);
    ASSERT_NE(solver.m_result, nullptr);
    EXPECT_EQ(solver.m_result->general->message, "Illegal index value in variable initialization");
}

}  // namespace
