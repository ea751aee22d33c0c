#ifndef KS_SOLVERS_IPOPTSOLVER_H
#define KS_SOLVERS_IPOPTSOLVER_H

#include "DefaultSolver.h"
#include "IpoptProblem.h"
#include "KsiLReader.h"
#include "KsoLReader.h"
#include "KsrLWriter.h"

#include <string>

class KsIpoptApplication;
struct KsIpoptModule;

// The adapter for continuous nonlinear programs, solved by Ipopt from the
// module that holds it. An ipopt.opt in the working directory is read at the
// start of the solve, and its settings replace those of the option document.
class IpoptSolver : public DefaultSolver {
public:
    IpoptSolver();
    // Deletes the readers, the problem, the application, the result, the
    // writer and the error text.
    ~IpoptSolver() override;

    // Builds and sets options first when those steps have not run, reads
    // ipopt.opt, runs Ipopt and writes the result into m_sKsrl.
    void solve() override;
    // Reads the instance when only its text is given, and creates the problem
    // and the Ipopt application.
    void buildSolverInstance() override;
    // The adapter's Ipopt settings, then the option document's options for "ipopt".
    void setSolverOptions() override;

    IpoptProblem* m_ipoptProblem;
    KsIpoptApplication* m_ipoptApplication;
    KsiLReader* m_ksilReader;
    KsoLReader* m_ksolReader;
    KsrLWriter* m_ksrlWriter;
    // Shared with the problem: the message of the callback that failed.
    std::string* m_sIpoptErrorMsg;

private:
    const KsIpoptModule* m_module;
    void releaseApplication();
    void applyDefaults();
    void applyDocumentOptions();
};

#endif
