#ifndef KS_APP_KSBUILDSOLVER_H
#define KS_APP_KSBUILDSOLVER_H

#include "KsInstance.h"

#include <string>

// What the solver-name table decides for one solver name.
struct SolverChoice {
    // The adapter class that runs the name; empty for a solver this program never runs.
    std::string adapter;
    // The Osi back-end the QuillonSolver adapter is given; empty for the other adapters.
    std::string backEndName;
    // Why the name cannot be run here; empty when it can.
    std::string refusal;
};

// The first row of the table whose text the (lower-cased) name contains,
// tested case-sensitively in the table's order; a name that contains none
// of them goes to Cbc.
SolverChoice chooseSolver(const std::string& solverName);

// The solver for an instance when none is named, by the instance's class:
// clp, cbc with integer variables, ipopt with quadratic or nonlinear terms,
// bonmin with both.
std::string defaultSolverName(KsInstance* instance);

// Solves the instance (not owned) with the named solver, or with the default
// for its class when the name is empty, applying the options of ksol, and
// returns the result document. Failures throw ErrorClass; an adapter's
// failure carries a whole error result document.
std::string buildSolver(const std::string& solverName, const std::string& ksol, KsInstance* instance);

#endif
