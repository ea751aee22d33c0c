#ifndef KS_SOLVERS_QUILLONSOLVER_H
#define KS_SOLVERS_QUILLONSOLVER_H

#include "DefaultSolver.h"
#include "KsiLReader.h"
#include "KsoLReader.h"
#include "KsrLWriter.h"

#include <string>
#include <vector>

class CbcModel;
class CoinError;
class CoinPackedMatrix;
class OsiSolverInterface;
class OsiSymSolverInterface;

// The adapter for linear and mixed-integer linear programs. m_sSolverName picks
// the Osi back-end: a name containing "clp" Clp, "vol" Vol, "dylp" DyLP,
// "symphony" SYMPHONY (the last three from modules loaded on first use);
// "cplex" and "glpk" name ones it does not support. Any other name becomes "cbc" for an instance with
// integer variables (Cbc on Clp) and "clp" otherwise.
class QuillonSolver : public DefaultSolver {
public:
    QuillonSolver();
    // Deletes the readers, the matrix, the back-end, the writer, the result and
    // any Cbc argument vector still held.
    ~QuillonSolver() override;

    // Builds and sets options first when those steps have not run, solves, and
    // writes the result into m_sKsrl. The time spent in the library is written
    // as the elapsed time of the result.
    void solve() override;
    // Chooses the back-end, refuses what it cannot solve, and loads the problem.
    void buildSolverInstance() override;
    // Applies the fixed settings, then the "osi", "cbc" and "symphony" solver
    // options of the option document and its initial variable values.
    void setSolverOptions() override;

    // Builds m_coinPackedMatrix from the instance's constraint matrix as
    // stored, or leaves it null when the back-end loads the instance's arrays.
    bool setCoinPackedMatrix();
    // The instance's matrix is by columns and goes to the back-end as it is.
    bool loadsFromInstanceArrays();
    // Fills m_result from a solved Osi back-end and writes m_sKsrl.
    void writeResult(OsiSolverInterface* solver);
    // Fills m_result from a finished Cbc run and writes m_sKsrl.
    void writeResult(CbcModel& model);

    OsiSolverInterface* m_osiSolver;
    KsiLReader* m_ksilReader;
    KsoLReader* m_ksolReader;
    CoinPackedMatrix* m_coinPackedMatrix;
    KsrLWriter* m_ksrlWriter;
    // Separately allocated NUL-terminated entries for Cbc's front end.
    char** m_msCbcArgs;
    int m_iNumberOfCbcArgs;
    double m_dCpuTime;

private:
    bool solverNameContains(const char* part) const;
    bool hasIntegerVariables();
    OsiSymSolverInterface* symphonyBackEnd() const;
    // The instance's first objective is maximised.
    bool maximises() const;
    // SYMPHONY mixes up the objective of a maximisation (the value it reports,
    // and at low preprocessing levels the solution too), so it is handed the
    // negated objective to minimise and its value is negated back.
    bool symphonyMaximises() const;
    void chooseBackEnd();
    void refuseUnsolvableProblem();
    void refuseCostsClpCannotTake();
    void loadProblemIntoBackEnd();
    void prepareIntegerColumnsForSymphony(const std::vector<int>& integerColumns, std::vector<double>& lower,
                                          std::vector<double>& upper);
    void applyFixedOptions();
    void applyOsiOptions();
    void buildCbcArguments();
    void buildDefaultCbcArguments();
    void setCbcArguments(const std::vector<std::string>& entries);
    void applySymphonyOptions();
    void applyInitialVariableValues();
    void releaseCbcArguments();
    void fillResultHeader();
    void writeGeneralResult();
    void writeVolumeStatus(const OsiSolverInterface& solver);
    void storeBasisLists(const int* statuses, int count, int component, const char* unknownCodeMessage);
};

// "Quillon Solver Error: " with the message, method and class of a library error.
std::string quillonCoinErrorMessage(const CoinError& error);

#endif
