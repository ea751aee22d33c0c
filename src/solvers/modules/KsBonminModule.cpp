// Bonmin's branch-and-bound, loaded the first time a run asks for it. The
// problem it solves is the program's, reached through KsMinlpCallbacks.
#include "KsBackEndModules.h"

#include "BonBonminSetup.hpp"
#include "BonCbc.hpp"
#include "BonTMINLP.hpp"
#include "BonTNLPSolver.hpp"
#include "CoinError.hpp"
#include "IpException.hpp"

#include <iostream>
#include <vector>

namespace {

// Runs Bonmin on a mixed-integer nonlinear problem and puts the result into plain types. The
// exported function hands out a table whose entry solve calls run; run wraps the callbacks in a
// Bonmin::TMINLP, sets the options, starts the branch-and-bound and then reads the model. Results
// travel two ways: the final status goes to the callbacks through finalize_solution, while the
// flags, the best point and the error texts go into the BonminOutcome. The options must be
// complete before setup.initialize, and whatever is thrown ends in solve as a text.
BonminStatus statusByName(Bonmin::TMINLP::SolverReturn status) {
    switch (status) {
        case Bonmin::TMINLP::SUCCESS: return BonminStatus::success;
        case Bonmin::TMINLP::INFEASIBLE: return BonminStatus::infeasible;
        case Bonmin::TMINLP::CONTINUOUS_UNBOUNDED: return BonminStatus::continuousUnbounded;
        case Bonmin::TMINLP::LIMIT_EXCEEDED: return BonminStatus::limitExceeded;
        case Bonmin::TMINLP::USER_INTERRUPT: return BonminStatus::userInterrupt;
        case Bonmin::TMINLP::MINLP_ERROR: break;
    }
    // MINLP_ERROR breaks out of the switch to here, and so does a number outside the enumerators,
    // so the caller gets an error rather than an undefined value.
    return BonminStatus::minlpError;
}

// Forwards every callback; Bonmin's kinds go over as their numbers.
class ForwardingProblem : public Bonmin::TMINLP {
public:
    // Keeps a reference and does not own the callbacks, so they must outlive each SmartPtr that
    // holds this object.
    explicit ForwardingProblem(KsMinlpCallbacks& problem) : m_problem(problem) {}

    bool get_nlp_info(Ipopt::Index& n, Ipopt::Index& m, Ipopt::Index& nnz_jac_g, Ipopt::Index& nnz_h_lag,
                      Ipopt::TNLP::IndexStyleEnum& index_style) override {
        // C_STYLE makes the row and column indices of the Jacobian and Hessian zero-based, so the
        // callbacks must fill iRow and jCol counting from 0.
        index_style = Ipopt::TNLP::C_STYLE;
        return m_problem.get_nlp_info(n, m, nnz_jac_g, nnz_h_lag);
    }
    bool get_scaling_parameters(Ipopt::Number& obj_scaling, bool& use_x_scaling, Ipopt::Index n,
                                Ipopt::Number* x_scaling, bool& use_g_scaling, Ipopt::Index m,
                                Ipopt::Number* g_scaling) override {
        return m_problem.get_scaling_parameters(obj_scaling, use_x_scaling, n, x_scaling, use_g_scaling, m,
                                                g_scaling);
    }
    bool get_variables_types(Ipopt::Index n, VariableType* var_types) override {
        // The callbacks know nothing of Bonmin's VariableType, so they write ints into a buffer
        // first. It starts as zeros, so an entry the callback leaves alone comes out as
        // CONTINUOUS.
        std::vector<int> kinds(static_cast<std::size_t>(n), 0);
        if (!m_problem.get_variables_types(n, kinds.data())) return false;
        for (Ipopt::Index i = 0; i < n; ++i) {
            // Kinds {1, 2, 0} become BINARY, INTEGER, CONTINUOUS; a number other than 1 or 2 also
            // counts as continuous.
            var_types[i] = kinds[i] == 1 ? BINARY : (kinds[i] == 2 ? INTEGER : CONTINUOUS);
        }
        return true;
    }
    bool get_variables_linearity(Ipopt::Index n, Ipopt::TNLP::LinearityType* var_types) override {
        return linearity(n, var_types, &KsMinlpCallbacks::get_variables_linearity);
    }
    bool get_constraints_linearity(Ipopt::Index m, Ipopt::TNLP::LinearityType* const_types) override {
        return linearity(m, const_types, &KsMinlpCallbacks::get_constraints_linearity);
    }
    bool get_bounds_info(Ipopt::Index n, Ipopt::Number* x_l, Ipopt::Number* x_u, Ipopt::Index m,
                         Ipopt::Number* g_l, Ipopt::Number* g_u) override {
        return m_problem.get_bounds_info(n, x_l, x_u, m, g_l, g_u);
    }
    bool get_starting_point(Ipopt::Index n, bool, Ipopt::Number* x, bool, Ipopt::Number*, Ipopt::Number*,
                            Ipopt::Index, bool, Ipopt::Number*) override {
        // Just the primal point is asked for. The flags and the multiplier arrays stop here, and
        // those arrays stay as Bonmin passed them.
        return m_problem.get_starting_point(n, x);
    }
    bool eval_f(Ipopt::Index n, const Ipopt::Number* x, bool new_x, Ipopt::Number& obj_value) override {
        // new_x goes through unchanged here and in the other evaluations, so the callbacks can
        // keep what they computed at a point until it turns true. A false answer reports that the
        // evaluation failed.
        return m_problem.eval_f(n, x, new_x, obj_value);
    }
    bool eval_grad_f(Ipopt::Index n, const Ipopt::Number* x, bool new_x, Ipopt::Number* grad_f) override {
        return m_problem.eval_grad_f(n, x, new_x, grad_f);
    }
    bool eval_g(Ipopt::Index n, const Ipopt::Number* x, bool new_x, Ipopt::Index m, Ipopt::Number* g) override {
        return m_problem.eval_g(n, x, new_x, m, g);
    }
    bool eval_jac_g(Ipopt::Index n, const Ipopt::Number* x, bool new_x, Ipopt::Index m, Ipopt::Index nele_jac,
                    Ipopt::Index* iRow, Ipopt::Index* jCol, Ipopt::Number* values) override {
        // Serves two kinds of call: with values null the callback has to fill iRow and jCol,
        // otherwise it fills values in that same order. eval_h works the same way, so both
        // callbacks must test values before writing.
        return m_problem.eval_jac_g(n, x, new_x, m, nele_jac, iRow, jCol, values);
    }
    bool eval_h(Ipopt::Index n, const Ipopt::Number* x, bool new_x, Ipopt::Number obj_factor, Ipopt::Index m,
                const Ipopt::Number* lambda, bool new_lambda, Ipopt::Index nele_hess, Ipopt::Index* iRow,
                Ipopt::Index* jCol, Ipopt::Number* values) override {
        return m_problem.eval_h(n, x, new_x, obj_factor, m, lambda, new_lambda, nele_hess, iRow, jCol, values);
    }
    void finalize_solution(TMINLP::SolverReturn status, Ipopt::Index, const Ipopt::Number*,
                           Ipopt::Number) override {
        // Only the status is passed on. The point and objective are dropped here because run
        // copies the best point from the Bab object afterwards.
        m_problem.finalize_solution(statusByName(status));
    }
    // No branching priorities and no special ordered sets.
    const BranchingInfo* branchingInfo() const override { return nullptr; }
    const SosInfo* sosConstraints() const override { return nullptr; }

private:
    // Shared by the variable and constraint queries, which differ only in the callback that ask
    // points to. When the callback answers false, kinds stays unwritten.
    bool linearity(Ipopt::Index count, Ipopt::TNLP::LinearityType* kinds,
                   bool (KsMinlpCallbacks::*ask)(int, int*)) {
        std::vector<int> numbers(static_cast<std::size_t>(count), 0);
        if (!(m_problem.*ask)(count, numbers.data())) return false;
        // Numbers {0, 1} become LINEAR, NON_LINEAR. Everything but 1 counts as linear, including
        // entries the callback left at their initial 0, so a nonlinear item has to be marked
        // explicitly.
        for (Ipopt::Index i = 0; i < count; ++i) kinds[i] = numbers[i] == 1 ? Ipopt::TNLP::NON_LINEAR : Ipopt::TNLP::LINEAR;
        return true;
    }

    KsMinlpCallbacks& m_problem;
};

// Returns what the options list answers: false means it refused the name or the value. The last
// true of each call keeps the option out of Ipopt's printout of user options.
bool apply(Ipopt::OptionsList& options, const BonminSetting& setting) {
    // Overwriting allowed: the settings come after the defaults and win over them.
    switch (setting.kind) {
        case BonminSetting::Kind::number: return options.SetNumericValue(setting.name, setting.number, true, true);
        case BonminSetting::Kind::integer: return options.SetIntegerValue(setting.name, setting.integer, true, true);
        case BonminSetting::Kind::text: break;
    }
    return options.SetStringValue(setting.name, setting.text, true, true);
}

std::string settingText(const BonminSetting& setting) {
    switch (setting.kind) {
        case BonminSetting::Kind::number: return std::to_string(setting.number);
        case BonminSetting::Kind::integer: return std::to_string(setting.integer);
        case BonminSetting::Kind::text: break;
    }
    return setting.text;
}

// The options and journalist, the defaults, then the settings in order. False
// with the refusal when the options list refuses a setting.
bool setOptions(Bonmin::BonminSetup& setup, const std::vector<BonminSetting>& settings, BonminOutcome& outcome) {
    // Creates the option registry, the options list and the journalist, so it has to precede the
    // calls below that use them.
    setup.initializeOptionsAndJournalist();
    // An option has to be registered before the list accepts it. Without this line a setting named
    // print_solution would end in a refusal.
    setup.roptions()->AddStringOption2("print_solution", "Do we print the solution or not?", "yes", "no",
                                       "No, we don't.", "yes", "Yes, we do.", "A longer comment can be put here");
    // Marks the options as read, so that no bonmin.opt of the working directory
    // is read behind the option document's back. An algorithm read from an
    // options text could not be changed any more, so it is set below instead.
    setup.readOptionsString("");
    Ipopt::OptionsList& options = *setup.options();
    // The defaults go in before the loop so that a setting of the same name replaces them: a
    // bonmin.time_limit of 60 among the settings leaves 60, not 5000. Of two settings with one
    // name, the later one holds.
    options.SetNumericValue("bonmin.time_limit", 5000, true, true);
    options.SetStringValue("bonmin.algorithm", "B-BB", true, true);
    options.SetIntegerValue("bonmin.bb_log_level", 0, true, true);
    options.SetIntegerValue("bonmin.nlp_log_level", 0, true, true);
    for (const BonminSetting& setting : settings) {
        if (!apply(options, setting)) {
            // The first refused setting ends the loop, and run then returns without solving. The
            // message carries both name and value so that the user can find the entry.
            outcome.refusal =
                "Bonmin does not accept the option " + setting.name + " with the value " + settingText(setting);
            return false;
        }
    }
    return true;
}

void run(KsMinlpCallbacks& callbacks, int numberOfVariables, const std::vector<BonminSetting>& settings,
         BonminOutcome& outcome) {
    // The SmartPtr owns the wrapper through Ipopt's reference count, so it must not be deleted by
    // hand.
    Ipopt::SmartPtr<Bonmin::TMINLP> problem = new ForwardingProblem(callbacks);
    Bonmin::BonminSetup setup;
    Bonmin::Bab bab;
    // Stands outside the try block below, so an exception while setting options reaches solve and
    // becomes a refusal, not a libraryError.
    if (!setOptions(setup, settings, outcome)) return;
    try {
        setup.initialize(problem);
        bab(setup);
    } catch (Bonmin::TNLPSolver::UnsolvedError* e) {
        // Bonmin throws this error as a pointer to a heap object, so the handler has to catch the
        // pointer type and free it.
        delete e;
        outcome.libraryError = "Ipopt has failed to solve a problem";
        std::cerr << outcome.libraryError << std::endl;
    } catch (const CoinError& e) {
        // These handlers keep a library failure inside run. If one went on to solve, it would be
        // recorded as a refusal and the model would not be read below.
        outcome.libraryError = e.className() + "::" + e.methodName() + "\n" + e.message();
        std::cerr << outcome.libraryError << std::endl;
    } catch (const Ipopt::IpoptException& e) {
        // Among others a callback that answered false.
        outcome.libraryError = e.Message();
        std::cerr << outcome.libraryError << std::endl;
    }
    // Reached after a caught library error as well, so an outcome can carry libraryError together
    // with these flags.
    const CbcModel& model = bab.model();
    outcome.continuousUnbounded = model.isContinuousUnbounded();
    outcome.provenInfeasible = model.isProvenInfeasible();
    const double* best = bab.bestSolution();
    outcome.hasSolution = best != nullptr;
    // Copied because the array belongs to bab, which is destroyed on return. numberOfVariables
    // must not exceed the length of the solution, since that many entries are read.
    if (best != nullptr) outcome.bestSolution.assign(best, best + numberOfVariables);
}

// The table's entry point. A refusal means that run was cut short, whereas libraryError means that
// the solve failed but the model was still queried.
void solve(KsMinlpCallbacks& problem, int numberOfVariables, const std::vector<BonminSetting>& settings,
           BonminOutcome& outcome) {
    // Nothing may leave the module: the program knows none of the library's types.
    try {
        run(problem, numberOfVariables, settings, outcome);
    } catch (const std::exception& e) {
        outcome.refusal = std::string("Bonmin stopped with an exception: ") + e.what();
    } catch (...) {
        // Catches what does not derive from std::exception, such as a thrown pointer, for which
        // there is no text to pass on.
        outcome.refusal = "Bonmin stopped with an exception of unknown type";
    }
}

// The initializers are positional and must follow the member order of KsBonminModule, with the
// layout number first.
const KsBonminModule kModule = {kKsBackEndModuleLayout, solve};

}  // namespace

// extern "C" keeps the name unmangled so that it can be looked up as plain text, and the
// visibility attribute exports it even under hidden default visibility. The table is a static
// object, so the pointer holds while the module stays loaded.
extern "C" __attribute__((visibility("default"))) const void* ksBonminModule() { return &kModule; }
