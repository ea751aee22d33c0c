/*
 * Tests the adapter's three steps, build, options and solve, as a protocol: what each needs from
 * the one before and what a failed step leaves behind. Failures are checked in three places that
 * must agree, namely the thrown text, m_sKsrl and the m_result object.
 */
#include "DefaultSolver.h"
#include "KsiLReader.h"
#include "KsoLReader.h"
#include "QuillonRun.h"
#include "QuillonSolver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using kstest::errorResultMessage;
using kstest::firstSolution;
using kstest::runQuillon;

// The result text with the measured time set to 0, for comparing two runs.
std::string withoutTime(QuillonSolver& solver) {
    // The times are zeroed in the solver's own result, which stays changed, and the text is
    // written afresh from it; m_sKsrl keeps the measured time.
    KsResult* result = solver.m_result;
    EXPECT_NE(result, nullptr);
    if (result == nullptr) return "";
    EXPECT_NE(result->job, nullptr);
    if (result->job != nullptr && result->job->timingInformation != nullptr) {
        for (int k = 0; k < result->job->timingInformation->numberOfTimes; ++k) {
            result->job->timingInformation->times[k]->value = 0;
        }
    }
    return solver.m_ksrlWriter->writeKsrL(result);
}

// The steps are called through the base class, as a caller that knows only DefaultSolver would do.
TEST(QuillonProtocol, GivenInstanceAndOptionsAreUsedInsteadOfTheirTexts) {
    KsiLReader instanceReader;
    KsInstance* instance = instanceReader.readKsiL(kstest::kMinLp);
    KsoLReader optionReader;
    KsOption* option = optionReader.readKsoL(
        kstest::optionDocument({kstest::solverOption("osi", "OsiProbName", "given", "OsiStrParam")}));

    // The texts would not parse; a run that read them would fail.
    std::unique_ptr<DefaultSolver> solver = std::make_unique<QuillonSolver>();
    solver->m_instance = instance;
    solver->m_sKsil = "not an instance";
    solver->m_option = option;
    solver->m_sKsol = "not options";
    solver->m_sSolverName = "clp";
    solver->buildSolverInstance();
    solver->setSolverOptions();
    solver->solve();
    auto* quillon = static_cast<QuillonSolver*>(solver.get());
    // A reader is created only when a text has to be parsed, so null pointers show that neither
    // text was touched.
    EXPECT_EQ(quillon->m_ksilReader, nullptr);
    EXPECT_EQ(quillon->m_ksolReader, nullptr);
    std::string problemName;
    quillon->m_osiSolver->getStrParam(OsiProbName, problemName);
    EXPECT_EQ(problemName, "given");
    ASSERT_NE(firstSolution(solver->m_result), nullptr);
    EXPECT_EQ(firstSolution(solver->m_result)->status->type, "optimal");
    EXPECT_WELL_FORMED_XML(solver->m_sKsrl);
    // Deleting the adapter leaves the instance and options to their readers.
    solver.reset();
    // Both objects are read after the adapter is gone; had it deleted them, these lines would use
    // freed memory.
    EXPECT_EQ(instance->getVariableNumber(), 3);
    EXPECT_EQ(option->getNumberOfSolverOptions(), 1);
}

TEST(QuillonProtocol, SolveAloneRunsTheEarlierSteps) {
    const std::string ksol = kstest::optionDocument({kstest::solverOption("cbc", "log", "0")});
    // The empty solver name leaves the choice to the adapter, which must settle on cbc for this
    // problem in both runs.
    auto full = runQuillon("", kstest::kKnapsack, ksol);
    ASSERT_EQ(full->error, "");

    QuillonSolver alone;
    alone.m_sKsil = kstest::kKnapsack;
    alone.m_sKsol = ksol;
    alone.solve();
    EXPECT_TRUE(alone.m_bSolverInstanceBuilt);
    EXPECT_TRUE(alone.m_bSolverOptionsSet);
    EXPECT_EQ(alone.m_sSolverName, "cbc");
    EXPECT_EQ(withoutTime(alone), withoutTime(*full->solver));
}

// A failed build must not count as built, and it prints no notice, unlike a failed option step.
TEST(QuillonProtocol, FailedBuildLeavesTheErrorResultItThrows) {
    struct Case {
        const char* name;
        std::string ksil;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no instance at all", "", "there is no instance"},
        {"unreadable instance", "<ksil><instanceData>",
         "PARSER ERROR:  Input is either not valid or well formed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        auto run = runQuillon("clp", c.ksil, "", kstest::RunUpTo::build);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(run->solver->m_bSolverInstanceBuilt);
        EXPECT_EQ(printed.find("THERE IS AN ERROR"), std::string::npos);
        // Only the start is compared, since the parser's own details follow the fixed words.
        EXPECT_EQ(errorResultMessage(*run).substr(0, c.message.size()), c.message);

        // solve passes the build's error result on unchanged.
        const std::string first = run->solver->m_sKsrl;
        std::string again;
        try {
            run->solver->solve();
        } catch (const ErrorClass& e) {
            again = e.m_sErrorMessage;
        }
        EXPECT_EQ(again, first);
    }
}

// The option step does not build the instance itself, whereas solve does run the missing steps.
// Here the notice is the entire output, as no option reader has run.
TEST(QuillonProtocol, OptionsNeedABuiltInstance) {
    QuillonSolver solver;
    testing::internal::CaptureStdout();
    std::string error;
    try {
        solver.setSolverOptions();
    } catch (const ErrorClass& e) {
        error = e.m_sErrorMessage;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "THERE IS AN ERROR\n");
    EXPECT_EQ(error, solver.m_sKsrl);
    ASSERT_NE(solver.m_result, nullptr);
    EXPECT_EQ(solver.m_result->general->message, "the solver instance must be built before its options are set");
    // Even this early refusal marks the step as done.
    EXPECT_TRUE(solver.m_bSolverOptionsSet);
}

}  // namespace
