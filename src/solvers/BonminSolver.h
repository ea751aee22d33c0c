#ifndef KS_SOLVERS_BONMINSOLVER_H
#define KS_SOLVERS_BONMINSOLVER_H

#include "BonminProblem.h"
#include "DefaultSolver.h"
#include "KsBackEndModules.h"
#include "KsiLReader.h"
#include "KsoLReader.h"
#include "KsrLWriter.h"

#include <memory>
#include <string>
#include <vector>

// The adapter for mixed-integer nonlinear programs, solved by Bonmin's
// branch-and-bound. Bonmin, its setup and the problem it calls back live in a
// module loaded by the first solve (KsBackEndModules.h); this side turns the
// option document into the library's settings and the outcome into a result.
class BonminSolver : public DefaultSolver {
public:
    BonminSolver();
    // Deletes the readers (and with them what they parsed), the writer and the result.
    ~BonminSolver() override;

    // Builds and sets options first when those steps have not run, runs
    // Bonmin and writes the result into m_sKsrl. A run that fails (a callback
    // error, a refused option, Bonmin's own error status) throws ErrorClass
    // carrying its error result.
    void solve() override;
    // Reads the instance from m_sKsil when none is set.
    void buildSolverInstance() override;
    // Reads the options from m_sKsol when none are set and turns the "bonmin"
    // solver options into m_settings, applied after Bonmin's defaults.
    void setSolverOptions() override;

    KsiLReader* m_ksilReader;
    KsoLReader* m_ksolReader;
    KsrLWriter* m_ksrlWriter;
    std::vector<BonminSetting> m_settings;
    // The problem of the last build; Bonmin's module calls it back.
    std::unique_ptr<BonminProblem> m_bonminProblem;
    // The library's final code of the last run.
    BonminStatus m_status;

private:
    void addSetting(const SolverOption& option);
    void writeHeader(const std::string& serviceName, const char* generalMessage);
    // The result of a run without a status to report: unbounded or infeasible.
    void writeShortResult(const char* description);
    // False when the status makes the result an error result.
    bool writeResult(const BonminOutcome& outcome);
};

#endif
