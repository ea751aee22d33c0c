#ifndef KS_SOLVERS_KSBACKENDMODULES_H
#define KS_SOLVERS_KSBACKENDMODULES_H

#include <functional>
#include <string>
#include <vector>

class CbcModel;
class OsiSolverInterface;
class OsiSymSolverInterface;
class KsIpoptApplication;

// Cbc's front end, SYMPHONY, Ipopt and the rest come with libraries that take longer to map and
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

// One value for Bonmin's options list, under its full name ("bonmin.time_limit",
// "milp_solver.node_limit" or a plain Ipopt name).
struct BonminSetting {
    enum class Kind { number, integer, text };
    Kind kind;
    std::string name;
    double number;
    int integer;
    std::string text;
};

// Bonmin's solver-return codes by their names in the library's enumeration.
enum class BonminStatus { success, infeasible, continuousUnbounded, limitExceeded, userInterrupt, minlpError };

// Bonmin's problem callbacks in plain types, answered on the program's side
// (BonminProblem); the module's problem class forwards every call. The module
// holds no instance code of its own: the instance's objects were made by the
// program and call the program's code, so the instance is reached only here.
// Variable types are 0 continuous, 1 binary, 2 integer; linearity 0 linear,
// 1 nonlinear; indexes start at 0.
class KsMinlpCallbacks {
public:
    virtual bool get_nlp_info(int& n, int& m, int& nnz_jac_g, int& nnz_h_lag) = 0;
    virtual bool get_scaling_parameters(double& obj_scaling, bool& use_x_scaling, int n, double* x_scaling,
                                        bool& use_g_scaling, int m, double* g_scaling) = 0;
    virtual bool get_variables_types(int n, int* var_types) = 0;
    virtual bool get_variables_linearity(int n, int* var_types) = 0;
    virtual bool get_constraints_linearity(int m, int* const_types) = 0;
    virtual bool get_bounds_info(int n, double* x_l, double* x_u, int m, double* g_l, double* g_u) = 0;
    // Only x is asked for; the multipliers keep the library's values.
    virtual bool get_starting_point(int n, double* x) = 0;
    virtual bool eval_f(int n, const double* x, bool new_x, double& obj_value) = 0;
    virtual bool eval_grad_f(int n, const double* x, bool new_x, double* grad_f) = 0;
    virtual bool eval_g(int n, const double* x, bool new_x, int m, double* g) = 0;
    virtual bool eval_jac_g(int n, const double* x, bool new_x, int m, int nele_jac, int* iRow, int* jCol,
                            double* values) = 0;
    virtual bool eval_h(int n, const double* x, bool new_x, double obj_factor, int m, const double* lambda,
                        bool new_lambda, int nele_hess, int* iRow, int* jCol, double* values) = 0;
    virtual void finalize_solution(BonminStatus status) = 0;

protected:
    ~KsMinlpCallbacks() = default;
};

// What a Bonmin run leaves besides the status the problem received.
struct BonminOutcome {
    // A setting Bonmin's options list refused, or an exception that ended the
    // run outside the library's own kinds: the run did not take place or did
    // not finish.
    std::string refusal;
    // The text of a library exception that ended the run.
    std::string libraryError;
    bool continuousUnbounded = false;
    bool provenInfeasible = false;
    bool hasSolution = false;
    std::vector<double> bestSolution;
};

struct KsBonminModule {
    unsigned layout;
    // Sets Bonmin's options (its defaults first, then the settings in order)
    // and runs its branch-and-bound on the problem of numberOfVariables
    // variables. Throws nothing.
    void (*solve)(KsMinlpCallbacks& problem, int numberOfVariables, const std::vector<BonminSetting>& settings,
                  BonminOutcome& outcome);
};

// A nonlinear program as Ipopt asks about it: the callbacks of Ipopt's TNLP
// with its arguments (Ipopt's index is int, its number double; indices start
// at 0). The program implements it over the instance, and the Ipopt module's
// TNLP hands every call through, so only the module links Ipopt.
class KsNlpCallbacks {
public:
    virtual ~KsNlpCallbacks() = default;
    virtual bool get_nlp_info(int& n, int& m, int& nnz_jac_g, int& nnz_h_lag) = 0;
    virtual bool get_bounds_info(int n, double* x_l, double* x_u, int m, double* g_l, double* g_u) = 0;
    virtual bool get_scaling_parameters(double& obj_scaling, bool& use_x_scaling, int n, double* x_scaling,
                                        bool& use_g_scaling, int m, double* g_scaling) = 0;
    virtual bool get_starting_point(int n, bool init_x, double* x, bool init_z, double* z_L, double* z_U, int m,
                                    bool init_lambda, double* lambda) = 0;
    virtual bool eval_f(int n, const double* x, bool new_x, double& obj_value) = 0;
    virtual bool eval_grad_f(int n, const double* x, bool new_x, double* grad_f) = 0;
    virtual bool eval_g(int n, const double* x, bool new_x, int m, double* g) = 0;
    virtual bool eval_jac_g(int n, const double* x, bool new_x, int m, int nele_jac, int* iRow, int* jCol,
                            double* values) = 0;
    virtual bool eval_h(int n, const double* x, bool new_x, double obj_factor, int m, const double* lambda,
                        bool new_lambda, int nele_hess, int* iRow, int* jCol, double* values) = 0;
    // status is Ipopt's SolverReturn code: 0 SUCCESS, 1 MAXITER_EXCEEDED, ... 15 INTERNAL_ERROR.
    virtual void finalize_solution(int status, int n, const double* x, const double* z_L, const double* z_U, int m,
                                   const double* g, const double* lambda, double obj_value) = 0;
};

struct KsIpoptModule {
    unsigned layout;
    // An Ipopt application printing on the console; destroy releases it.
    KsIpoptApplication* (*create)();
    void (*destroy)(KsIpoptApplication* application);
    // Settings of the application's option list, replacing earlier ones.
    void (*setIntegerOption)(KsIpoptApplication& application, const char* name, int value, bool dontPrint);
    void (*setNumericOption)(KsIpoptApplication& application, const char* name, double value, bool dontPrint);
    void (*setStringOption)(KsIpoptApplication& application, const char* name, const char* value, bool dontPrint);
    // Reads the option file when there is one, its settings replacing the
    // earlier ones; false, with Ipopt's message, when Ipopt refuses it.
    bool (*readOptionFile)(KsIpoptApplication& application, const char* file, std::string& message);
    // Optimises the program and returns Ipopt's application return status.
    int (*optimize)(KsIpoptApplication& application, KsNlpCallbacks& problem);
    // The name of an application return status, as Ipopt's enumeration has it.
    const char* (*statusName)(int status);
};

// The module's table, loaded on the first call; a module that cannot be loaded
// throws ErrorClass "the Cbc solver requested is not present: " (or
// "the SYMPHONY solver requested is not present: ", and so on) and the reason.
const KsCbcModule& loadCbcModule();
const KsSymphonyModule& loadSymphonyModule();
const KsLpModule& loadDylpModule();
const KsLpModule& loadVolModule();
// "the Bonmin solver requested is not present: " when the module cannot be loaded.
const KsBonminModule& loadBonminModule();
const KsIpoptModule& loadIpoptModule();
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
