#ifndef KS_SOLVERS_KSBACKENDMODULES_H
#define KS_SOLVERS_KSBACKENDMODULES_H

#include <functional>
#include <string>

class CbcModel;
class OsiSolverInterface;
class OsiSymSolverInterface;

// Cbc's front end and SYMPHONY come with libraries that take longer to map and
// relocate than a small Clp run takes to solve. They sit in modules of their
// own, loaded the first time a run asks for them: a run on Clp never loads them.
// Each module exports one C function returning its table; the layout number
// changes whenever a table does, so a stale module is refused, not misread.
constexpr unsigned kKsBackEndModuleLayout = 2;

// The status queries of a finished Cbc run.
enum class CbcQuery {
    provenOptimal,
    provenInfeasible,
    provenDualInfeasible,
    continuousUnbounded,
    nodeLimitReached,
    secondsLimitReached,
    solutionLimitReached,
    abandoned,
};

struct KsCbcModule {
    unsigned layout;
    // Constructs a CbcModel from the solver (the model works on a copy), runs
    // CbcMain0 and then CbcMain1 with the arguments on one parameter table, and
    // hands the finished model to finished.
    void (*run)(OsiSolverInterface& solver, int argc, const char** argv,
                const std::function<void(CbcModel&)>& finished);
    bool (*holds)(CbcModel& model, CbcQuery query);
    // The run has found an integer-feasible solution.
    bool (*solutionKnown)(CbcModel& model);
    // Best objective times the solver's objective sense.
    double (*objectiveValue)(CbcModel& model);
    // The column solution of the model's solver, or null.
    const double* (*columnSolution)(CbcModel& model);
};

struct KsSymphonyModule {
    unsigned layout;
    OsiSolverInterface* (*create)();
    // SYMPHONY's interface on a solver, or null when the solver is another one.
    OsiSymSolverInterface* (*backEnd)(OsiSolverInterface* solver);
    void (*setIntParam)(OsiSymSolverInterface& solver, const char* name, int value);
    void (*setTextParam)(OsiSymSolverInterface& solver, const char* name, const char* value);
    // SYMPHONY's own status says the problem is unbounded.
    bool (*unbounded)(const OsiSymSolverInterface& solver);
};

// DyLP and Vol behind Osi layers of our own: a module makes their solvers.
struct KsLpModule {
    unsigned layout;
    OsiSolverInterface* (*create)();
};

// The module's table, loaded on the first call; a module that cannot be loaded
// throws ErrorClass "the Cbc solver requested is not present: " (or
// "the SYMPHONY solver requested is not present: ") and the reason.
const KsCbcModule& loadCbcModule();
const KsSymphonyModule& loadSymphonyModule();
const KsLpModule& loadDylpModule();
const KsLpModule& loadVolModule();
// The SYMPHONY table when the module has been loaded, else null: no solver
// can then be SYMPHONY's.
const KsSymphonyModule* loadedSymphonyModule();

// The path of a module file: in a "modules" folder beside the running program,
// else in <program folder>/../lib/kssolverservice as installed, else in the
// folder the modules are built into.
std::string backEndModulePath(const char* file);
// Loads the module at path and returns the table its entry function gives;
// ErrorClass "the <solverName> solver requested is not present: " and the
// reason when the file cannot be loaded, lacks the entry or has another layout.
const void* loadBackEndModule(const std::string& path, const char* entry, const char* solverName);

#endif
