/*
 * Checks that solver back ends come from modules loaded on demand, that a load failure names its
 * cause, and that repeated loads return the same table. The tests of loading on demand look for
 * library names in the memory map of the process. They run in child processes that report through
 * their exit code, because a library once mapped by another test would spoil the answer. Inside a
 * child the order counts: the map is read before the run that should bring the library in, and
 * again after it.
 */
#include "BonminSolver.h"
#include "IpoptRun.h"
#include "KsBackEndModules.h"
#include "QuillonRun.h"
#include "TextCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// One load that must fail: the module's path, the entry point asked for and the start of the
// expected message.
struct LoadFailure {
    std::string path;
    const char* entry;
    std::string message;
};

TEST(KsBackEndModules, ModulesThatCannotServeGiveTheMissingSolverMessage) {
    // Two different failures: the absent file cannot be opened at all, while the SYMPHONY module
    // opens but lacks the entry point of the Cbc module.
    const std::string symphony = backEndModulePath("libks_symphony_module.so");
    const std::string absent = backEndModulePath("libks_absent_module.so");
    const std::vector<LoadFailure> cases = {
        {absent, "ksCbcModule", "the Cbc solver requested is not present: " + absent},
        {symphony, "ksCbcModule", "the Cbc solver requested is not present: " + symphony + " has no ksCbcModule"},
    };
    for (const LoadFailure& c : cases) {
        const std::string message =
            kstest::errorMessageOf([&] { loadBackEndModule(c.path, c.entry, "Cbc"); });
        // True only if the message begins with the expected text; whatever the system's loader
        // adds after it is left open.
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    }
}

TEST(KsBackEndModules, TablesAreLoadedOnceWithThisLayout) {
    const KsCbcModule& cbc = loadCbcModule();
    EXPECT_EQ(cbc.layout, kKsBackEndModuleLayout);
    // Compares addresses, not contents: a second call has to return the very same table.
    EXPECT_EQ(&loadCbcModule(), &cbc);
    const KsSymphonyModule& symphony = loadSymphonyModule();
    EXPECT_EQ(symphony.layout, kKsBackEndModuleLayout);
    // Asked after the load above, this lookup has to find the table already there.
    EXPECT_EQ(loadedSymphonyModule(), &symphony);
    const KsBonminModule& bonmin = loadBonminModule();
    EXPECT_EQ(bonmin.layout, kKsBackEndModuleLayout);
    EXPECT_EQ(&loadBonminModule(), &bonmin);
    const KsIpoptModule& ipopt = loadIpoptModule();
    EXPECT_EQ(ipopt.layout, kKsBackEndModuleLayout);
    EXPECT_EQ(&loadIpoptModule(), &ipopt);
}

// Reads the map anew at each call and searches it for a part of a library's path. If the map
// cannot be read the answer is false, which the later checks for a present library would reveal.
bool mapped(const char* library) {
    std::ifstream maps("/proc/self/maps");
    const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return text.find(library) != std::string::npos;
}

// In a process of its own: a Clp run leaves Cbc's libraries unmapped, a Cbc run maps them.
TEST(KsBackEndModules, CbcIsLoadedOnlyWhenARunAsksForIt) {
    // This style starts the test program afresh for the child. A plain fork would inherit the
    // modules that the table test has already loaded into the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool lpOptimal = kstest::runQuillon("clp", kstest::kMinLp)->error.empty();
            const bool cbcAfterLp = mapped("libCbcSolver");
            const bool mipOptimal = kstest::runQuillon("cbc", kstest::kKnapsack)->error.empty();
            std::exit(lpOptimal && mipOptimal && !cbcAfterLp && mapped("libCbcSolver") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// In a process of its own: a Clp run maps neither DyLP nor Vol; runs on them do.
TEST(KsBackEndModules, DylpAndVolAreLoadedOnlyWhenARunAsksForThem) {
    // The child reads the map after the Clp run and before the DyLP run; any later and the absence
    // of both libraries could no longer be shown.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool clp = kstest::runQuillon("clp", kstest::kMinLp)->error.empty();
            const bool neither = !mapped("libDylp") && !mapped("libVol");
            const bool dylp = kstest::runQuillon("dylp", kstest::kMinLp)->error.empty();
            const bool vol = kstest::runQuillon("vol", kstest::kMinLp)->error.empty();
            std::exit(clp && neither && dylp && vol && mapped("libDylp") && mapped("libVol") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Bonmin brings Ipopt along: neither is mapped before a Bonmin run.
TEST(KsBackEndModules, BonminIsLoadedOnlyWhenARunAsksForIt) {
    // A Cbc run precedes the check too, so integer programming by itself is shown not to bring in
    // Bonmin or Ipopt. The outcome of the Bonmin run is not part of the exit code, only its
    // libraries are.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool lpOptimal = kstest::runQuillon("clp", kstest::kMinLp)->error.empty();
            const bool mipOptimal = kstest::runQuillon("cbc", kstest::kKnapsack)->error.empty();
            const bool bonminBefore = mapped("libbonmin") || mapped("libipopt");
            BonminSolver solver;
            solver.m_sKsil = kstest::kKnapsack;
            solver.solve();
            std::exit(lpOptimal && mipOptimal && !bonminBefore && mapped("libbonmin") && mapped("libipopt") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Likewise Ipopt and MUMPS, which it brings.
TEST(KsBackEndModules, IpoptIsLoadedOnlyWhenARunAsksForIt) {
    // The last look at the map comes after the run and its directory are gone, so the libraries
    // have to stay mapped beyond the run that loaded them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool lpOptimal = kstest::runQuillon("clp", kstest::kMinLp)->error.empty();
            const bool ipoptAfterLp = mapped("libipopt") || mapped("mumps");
            bool nlpSolved = false;
            {
                // Removed before the exit, which runs no destructors.
                kstest::TemporaryWorkingDirectory directory;
                nlpSolved = kstest::runIpopt(kstest::hs071(kstest::Hs071::minimise))->error.empty();
            }
            std::exit(lpOptimal && nlpSolved && !ipoptAfterLp && mapped("libipopt") && mapped("mumps") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
