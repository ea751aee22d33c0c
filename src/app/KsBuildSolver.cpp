/*
 * Maps a solver name to an adapter through one ordered table, then drives that adapter through a
 * solve. chooseSolver and buildSolver look a name up with the same function, so for a given
 * non-empty name they agree on adapter and refusal. An empty name is different: only buildSolver
 * replaces it with a default drawn from the instance. The adapter is filled through its fields
 * before it is built, given its options and run, in that order.
 */
#include "KsBuildSolver.h"

#include "BonminSolver.h"
#include "DefaultSolver.h"
#include "ErrorClass.h"
#include "IpoptSolver.h"
#include "QuillonSolver.h"

#include <memory>
#include <utility>

namespace {

DefaultSolver* newQuillonSolver() { return new QuillonSolver(); }
DefaultSolver* newBonminSolver() { return new BonminSolver(); }
DefaultSolver* newIpoptSolver() { return new IpoptSolver(); }

// Tested in this order; the first row whose text the name contains decides.
// A row with an adapter but no constructor names an adapter this build lacks.
struct SolverRow {
    const char* namePart;
    const char* adapter;
    const char* backEndName;
    DefaultSolver* (*create)();
    const char* refusal;
};

// Order matters for a name holding two of the texts: "bonmin-ipopt" gets IpoptSolver, because the
// ipopt row comes first.
const SolverRow kSolverRows[] = {
    {"ipopt", "IpoptSolver", "", newIpoptSolver, ""},
    {"lindo", "", "", nullptr, "the Lindo solver requested is not present"},
    {"clp", "QuillonSolver", "clp", newQuillonSolver, ""},
    {"cplex", "", "", nullptr, "the Cplex solver requested is not present"},
    {"glpk", "", "", nullptr, "the GLPK solver requested is not present"},
    {"dylp", "QuillonSolver", "dylp", newQuillonSolver, ""},
    {"symphony", "QuillonSolver", "symphony", newQuillonSolver, ""},
    {"knitro", "", "", nullptr, "the Knitro solver requested is not present"},
    {"vol", "QuillonSolver", "vol", newQuillonSolver, ""},
    {"bonmin", "BonminSolver", "", newBonminSolver, ""},
    {"couenne", "CouenneSolver", "", nullptr, "the Couenne solver requested is not present"},
};

// Kept out of the table because find reports an empty text in every string, so as a row it would
// match all names.
const SolverRow kOtherNames = {"", "QuillonSolver", "cbc", newQuillonSolver, ""};

const SolverRow& rowFor(const std::string& solverName) {
    for (const SolverRow& row : kSolverRows) {
        if (solverName.find(row.namePart) != std::string::npos) return row;
    }
    return kOtherNames;
}

}  // namespace

SolverChoice chooseSolver(const std::string& solverName) {
    const SolverRow& row = rowFor(solverName);
    return {row.adapter, row.backEndName, row.refusal};
}

std::string defaultSolverName(KsInstance* instance) {
    // The two kinds are counted apart, so an instance with 0 integer and 1 binary variable still
    // counts as integer.
    const bool integer = instance->getNumberOfIntegerVariables() + instance->getNumberOfBinaryVariables() >= 1;
    const bool nonlinear = instance->getNumberOfNonlinearExpressions() > 0 || instance->getNumberOfQuadraticTerms() > 0;
    if (nonlinear) return integer ? "bonmin" : "ipopt";
    return integer ? "cbc" : "clp";
}

std::string buildSolver(const std::string& solverName, const std::string& ksol, KsInstance* instance) {
    std::string name = solverName;
    if (name.empty()) {
        if (instance == nullptr) throw ErrorClass("there was a NULL instance sent to buildSolver");
        name = defaultSolverName(instance);
    }
    const SolverRow& row = rowFor(name);
    if (row.create == nullptr) throw ErrorClass(row.refusal);

    // Owned here, so the adapter is deleted also when one of the steps below throws.
    std::unique_ptr<DefaultSolver> solver(row.create());
    solver->m_sSolverName = row.backEndName;
    solver->m_instance = instance;
    solver->m_sKsol = ksol;
    solver->buildSolverInstance();
    solver->setSolverOptions();
    solver->solve();
    // The adapter dies on return, so its result text is moved out, not copied.
    return std::move(solver->m_sKsrl);
}
