#ifndef KS_TEST_ADAPTERRUN_H
#define KS_TEST_ADAPTERRUN_H

#include "ErrorClass.h"
#include "XmlCheck.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kstest {

// One adapter run through the driver's protocol; error is the message of the
// ErrorClass that ended it, empty after a normal end.
template <typename Solver>
struct AdapterRun {
    std::unique_ptr<Solver> solver = std::make_unique<Solver>();
    std::string error;
};

template <typename Solver>
std::unique_ptr<AdapterRun<Solver>> runAdapter(const std::string& ksil, const std::string& ksol) {
    auto run = std::make_unique<AdapterRun<Solver>>();
    Solver& solver = *run->solver;
    solver.m_sKsil = ksil;
    solver.m_sKsol = ksol;
    try {
        solver.buildSolverInstance();
        solver.setSolverOptions();
        solver.solve();
    } catch (const ErrorClass& e) {
        run->error = e.m_sErrorMessage;
    }
    if (!solver.m_sKsrl.empty()) {
        EXPECT_WELL_FORMED_XML(solver.m_sKsrl);
    }
    return run;
}

}  // namespace kstest

#endif
