// The Cbc module against Cbc's own front end called directly; this program
// links Cbc, so it is kept apart from the tests that check Cbc stays unloaded.
#include "KsBackEndModules.h"
#include "QuillonRun.h"

#include "CbcModel.hpp"
#include "CbcSolver.hpp"
#include "OsiClpSolverInterface.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kLseu = "/usr/share/coin/Data/Sample/lseu.mps";

int noCallBack(CbcModel*, int) { return 0; }

// The cbc program's run: both front-end calls on one parameter table.
int referenceNodeCount(const OsiSolverInterface& solver, int argc, const char** argv) {
    CbcModel model(solver);
    CbcSolverUsefulData data;
    CbcMain0(model, data);
    CbcMain1(argc, argv, model, noCallBack, data);
    EXPECT_TRUE(model.isProvenOptimal());
    return model.getNodeCount();
}

TEST(KsCbcModule, SearchesAsTheCbcProgramDoes) {
    OsiClpSolverInterface solver;
    solver.messageHandler()->setLogLevel(0);
    ASSERT_EQ(solver.readMps(kLseu, ""), 0) << kLseu;
    const std::vector<const char*> arguments = {"Ks", "-log=0", "-solve", "-quit"};
    const int argc = static_cast<int>(arguments.size());

    int nodes = -1;
    double objective = 0;
    loadCbcModule().run(solver, argc, const_cast<const char**>(arguments.data()), [&](CbcModel& model) {
        EXPECT_TRUE(model.isProvenOptimal());
        nodes = model.getNodeCount();
        objective = model.getObjValue();
    });
    EXPECT_NEAR(objective, 1120, 1e-6);
    EXPECT_EQ(nodes, referenceNodeCount(solver, argc, const_cast<const char**>(arguments.data())));
}

// Cbc proves a relaxation dual infeasible before its search, so a known integer
// point is set on a finished model by hand.
TEST(KsCbcModule, ADualInfeasibleRelaxationIsUnboundedOnlyWithAnIntegerPoint) {
    struct Case {
        bool integerPointKnown;
        std::string type;
        std::string description;
    };
    const std::vector<Case> cases = {
        {true, "unbounded", "the problem is unbounded"},
        {false, "unsure", "the continuous relaxation is dual infeasible"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto run = kstest::runQuillon("cbc", kstest::unboundedProblem("I"));
        ASSERT_EQ(run->error, "");
        QuillonSolver& quillon = *run->solver;
        CbcModel model(*quillon.m_osiSolver);
        // Cbc's codes for a finished run whose relaxation is unbounded.
        model.setProblemStatus(0);
        model.setSecondaryStatus(7);
        const double point[] = {1, 0};
        if (c.integerPointKnown) model.setBestSolution(point, 2, -1.0);
        ASSERT_TRUE(model.isProvenDualInfeasible());

        quillon.writeResult(model);
        EXPECT_WELL_FORMED_XML(quillon.m_sKsrl);
        const OptimizationSolution* solution = kstest::firstSolution(quillon.m_result);
        ASSERT_NE(solution, nullptr);
        ASSERT_NE(solution->status, nullptr);
        EXPECT_EQ(solution->status->type, c.type);
        EXPECT_EQ(solution->status->description, c.description);
    }
}

}  // namespace
