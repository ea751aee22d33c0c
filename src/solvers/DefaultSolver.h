#ifndef KS_SOLVERS_DEFAULTSOLVER_H
#define KS_SOLVERS_DEFAULTSOLVER_H

#include "KsInstance.h"
#include "KsOption.h"
#include "KsResult.h"
#include "KsrLWriter.h"

#include <string>

class KsiLReader;

// The solver adapters' common base. One adapter serves one run: the caller
// sets the instance (or its KsiL text), the options (or their KsoL text) and,
// for the Osi family, the solver name; then calls buildSolverInstance,
// setSolverOptions and solve, reads m_sKsrl and deletes the adapter. solve
// alone is a complete run too. A failing step throws ErrorClass whose message
// is, as a rule, the complete error result also left in m_sKsrl.
class DefaultSolver {
public:
    DefaultSolver();
    DefaultSolver(const DefaultSolver&) = delete;
    DefaultSolver& operator=(const DefaultSolver&) = delete;

    virtual void solve() = 0;
    virtual void buildSolverInstance() = 0;
    virtual void setSolverOptions() = 0;
    // Frees only the strings: the instance belongs to the caller or to the
    // adapter's reader, the result to the derived adapter.
    virtual ~DefaultSolver() = 0;

    std::string m_sKsil;
    std::string m_sKsol;
    std::string m_sKsrl;
    // Not owned.
    KsInstance* m_instance;
    // Owned by the derived adapter.
    KsResult* m_result;
    // Not owned: the caller's, or the adapter's option reader's.
    KsOption* m_option;
    std::string m_sSolverName;
    bool m_bSolverInstanceBuilt;
    bool m_bSolverOptionsSet;

protected:
    // m_instance when the caller gave one; else reads m_sKsil with a new
    // reader in reader (an earlier one deleted) and sets m_instance to what it
    // read. ErrorClass "there is no instance" when there is neither.
    KsInstance& instanceToSolve(KsiLReader*& reader);

    // The error result of a failed step: prints "THERE IS AN ERROR" when asked,
    // puts message and status "error" into m_result (a new one when asked, or
    // when there is none), writes it into m_sKsrl and throws ErrorClass
    // carrying that text.
    enum class ErrorNotice { silent, printed };
    enum class ErrorResult { fresh, current };
    [[noreturn]] void throwErrorResult(KsrLWriter& writer, const std::string& message, ErrorNotice notice,
                                       ErrorResult which);
};

class IndexValue;
class KsInstance;

// ErrorClass naming the first bound, objective coefficient or constant, or
// constraint coefficient of the instance that is NaN, or infinite where only
// a finite number makes sense (a lower bound of INF, any coefficient): the
// libraries take such a number for a missing bound, answer NaN or points
// outside the bounds, or abort.
void checkModelNumbers(KsInstance& instance);

// ErrorClass naming the first variable whose lower bound is above its upper
// bound, which the nonlinear libraries do not answer as infeasible.
void checkVariableBoundsMeet(KsInstance& instance);

// An initial value of an option document for one of n variables with these
// bounds: ErrorClass "Illegal index value in variable initialization" for an
// index outside them, "Initial value outside of bounds" for a value outside
// the variable's bounds (the largest double standing for a missing bound).
void checkInitialValue(const IndexValue& entry, int n, const double* lower, const double* upper);

// The integer at the start of an option's value text as atoi reads it, held to the range of int.
int optionIntegerValue(const std::string& text);

// A solver option's value as a number or an int; ErrorClass "the value of the
// <solver> option <name> is not a number (an integer): <value>" for a value
// without one at its start, or an integer outside the range of int.
double checkedNumericOptionValue(const SolverOption& option, const std::string& solver);
int checkedIntegerOptionValue(const SolverOption& option, const std::string& solver);

#endif
