/*
 * Turns a linear or mixed-integer instance into a loaded Osi back-end. buildSolverInstance drives
 * the steps in a fixed order: the back-end is chosen by name, the problem is checked against it,
 * the matrix is prepared, and then bounds, costs and rows are loaded. Later steps depend on
 * earlier ones, because the checks read both m_osiSolver and the possibly rewritten m_sSolverName,
 * and a null m_coinPackedMatrix tells the load to use the instance's own arrays. SYMPHONY gets
 * special treatment along the way: a negated objective, rounded integer bounds and filled empty
 * columns. Errors of either kind end in throwErrorResult with the shared m_ksrlWriter.
 */
#include "QuillonSolver.h"

#include "ErrorClass.h"
#include "KsBackEndModules.h"

#include "CoinError.hpp"
#include "CoinPackedMatrix.hpp"
#include "OsiClpSolverInterface.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>
#include <vector>

// The instance's start arrays go to the matrix as they are.
static_assert(std::is_same<CoinBigIndex, int>::value, "CoinBigIndex must be int");

namespace {

// Clp is constructed directly, while the other constructors go through a module that is loaded
// when the table row is used.
OsiSolverInterface* newClp() { return new OsiClpSolverInterface(); }
OsiSolverInterface* newSymphony() { return loadSymphonyModule().create(); }
OsiSolverInterface* newVol() { return loadVolModule().create(); }
OsiSolverInterface* newDylp() { return loadDylpModule().create(); }

// Back-ends by a part of the solver name, first match wins; a row without a
// constructor refuses the name with its message.
struct BackEnd {
    const char* namePart;
    OsiSolverInterface* (*create)();
    const char* refusal;
};

// The order decides for a name that holds several parts: "vol-symphony" gets Vol. "cplex" does not
// contain "clp", so it reaches its own row and is refused. "cbc" has no row on purpose, since
// chooseBackEnd handles it after the loop.
const BackEnd kBackEnds[] = {
    {"clp", newClp, nullptr},
    {"vol", newVol, nullptr},
    {"cplex", nullptr, "a supported solver was not defined"},
    {"glpk", nullptr, "a supported solver was not defined"},
    {"dylp", newDylp, nullptr},
    {"symphony", newSymphony, nullptr},
};

// Back-ends that solve continuous problems only.
struct IntegerRefusal {
    const char* namePart;
    const char* message;
};

// These rows are compared with the solver name, not with the back-end object. Cbc also runs on a
// Clp object, but under the name "cbc", so its integer problems pass.
const IntegerRefusal kIntegerRefusals[] = {
    {"clp", "Clp cannot do integer programming"},
    {"vol", "Vol cannot do integer programming"},
    {"dylp", "DyLP cannot do integer programming"},
};

}  // namespace

std::string quillonCoinErrorMessage(const CoinError& error) {
    return "Quillon Solver Error: " + error.message() + "\n" + " see method " + error.methodName() + " in class " +
           error.className();
}

// The writer is the one helper created at once, because the error handlers of the build and option
// steps dereference it even when nothing else exists yet.
QuillonSolver::QuillonSolver()
    : m_osiSolver(nullptr),
      m_ksilReader(nullptr),
      m_ksolReader(nullptr),
      m_coinPackedMatrix(nullptr),
      m_ksrlWriter(new KsrLWriter()),
      m_msCbcArgs(nullptr),
      m_iNumberOfCbcArgs(0),
      m_dCpuTime(0.0) {}

// Deleting a null pointer does nothing, so an object whose build never ran or stopped halfway can
// be destroyed as well. The Cbc arguments are an array of arrays and need their own release.
QuillonSolver::~QuillonSolver() {
    delete m_ksilReader;
    delete m_ksolReader;
    delete m_coinPackedMatrix;
    delete m_osiSolver;
    delete m_ksrlWriter;
    delete m_result;
    releaseCbcArguments();
}

// A case-sensitive substring test: "myclp" counts as "clp", "CLP" does not, and an empty name
// contains none of the parts.
bool QuillonSolver::solverNameContains(const char* part) const {
    return m_sSolverName.find(part) != std::string::npos;
}

bool QuillonSolver::hasIntegerVariables() {
    return m_instance->getNumberOfIntegerVariables() + m_instance->getNumberOfBinaryVariables() > 0;
}

// Everything but an exact "min" counts as a maximisation, also when the instance gives no senses
// at all. Only the first objective is looked at.
bool QuillonSolver::maximises() const {
    const std::string* senses = m_instance->getObjectiveMaxOrMins();
    return senses == nullptr || senses[0] != "min";
}

bool QuillonSolver::symphonyMaximises() const { return symphonyBackEnd() != nullptr && maximises(); }

// Asks for the module already loaded instead of loading it, so this test can be made for any
// back-end without pulling SYMPHONY in. The answer depends on the actual m_osiSolver, not on the
// solver name.
OsiSymSolverInterface* QuillonSolver::symphonyBackEnd() const {
    const KsSymphonyModule* symphony = loadedSymphonyModule();
    return symphony != nullptr ? symphony->backEnd(m_osiSolver) : nullptr;
}

void QuillonSolver::buildSolverInstance() {
    try {
        instanceToSolve(m_ksilReader);
        chooseBackEnd();
        refuseUnsolvableProblem();
        if (!setCoinPackedMatrix()) throw ErrorClass("Problem generating coin packed matrix");
        loadProblemIntoBackEnd();
        // Set last, so a build that throws at any earlier step does not count as built and
        // setSolverOptions will refuse to work on it.
        m_bSolverInstanceBuilt = true;
    } catch (const ErrorClass& e) {
        throwErrorResult(*m_ksrlWriter, e.m_sErrorMessage, ErrorNotice::silent, ErrorResult::fresh);
    } catch (const CoinError& e) {
        throwErrorResult(*m_ksrlWriter, quillonCoinErrorMessage(e), ErrorNotice::silent, ErrorResult::fresh);
    }
}

void QuillonSolver::chooseBackEnd() {
    // A back-end left by an earlier, failed build goes first.
    delete m_osiSolver;
    // Cleared before the search, because a refused name or a failing constructor throws from the
    // loop, and the destructor would otherwise delete the old back-end a second time.
    m_osiSolver = nullptr;
    for (const BackEnd& backEnd : kBackEnds) {
        if (!solverNameContains(backEnd.namePart)) continue;
        if (backEnd.create == nullptr) throw ErrorClass(backEnd.refusal);
        m_osiSolver = backEnd.create();
        return;
    }
    // The name is rewritten because later steps read it: the integer refusals look for "clp", and
    // setSolverOptions builds Cbc arguments only for a name with "cbc". A continuous problem sent
    // in as "cbc" therefore becomes "clp", and both names run on a Clp object.
    m_sSolverName = hasIntegerVariables() ? "cbc" : "clp";
    m_osiSolver = newClp();
}

// Needs a chosen back-end, since the cost and SYMPHONY checks query m_osiSolver. It runs before
// the matrix is built, so a refused problem costs no matrix copy.
void QuillonSolver::refuseUnsolvableProblem() {
    KsInstance& instance = *m_instance;
    checkModelNumbers(instance);
    if (instance.getNumberOfNonlinearExpressions() > 0 || instance.getNumberOfQuadraticTerms() > 0) {
        throw ErrorClass("This Quillon Solver is not configured for nonlinear programming");
    }
    if (hasIntegerVariables()) {
        for (const IntegerRefusal& refusal : kIntegerRefusals) {
            if (solverNameContains(refusal.namePart)) throw ErrorClass(refusal.message);
        }
    }
    if (instance.getNumberOfSemiIntegerVariables() + instance.getNumberOfSemiContinuousVariables() > 0) {
        throw ErrorClass("Semi-integer and semi-continuous variables not supported");
    }
    if (instance.getObjectiveNumber() < 1) {
        throw ErrorClass("Quillon solver:" + m_sSolverName + " needs an objective function");
    }
    if (instance.getNumberOfStringVariables() > 0) {
        throw ErrorClass("Quillon solver:" + m_sSolverName + " can only handle numeric variables");
    }
    refuseCostsClpCannotTake();
    // SYMPHONY refuses a matrix without coefficients and then crashes when asked
    // to solve, whatever else the solver name says.
    if (instance.getLinearConstraintCoefficientNumber() < 1 && symphonyBackEnd() != nullptr) {
        throw ErrorClass("Quillon solver:" + m_sSolverName + " needs a positive number of variables");
    }
}

void QuillonSolver::refuseCostsClpCannotTake() {
    // Clp, which also solves the relaxations of Cbc and SYMPHONY, stops the
    // program (a failed assertion) on a cost of 1e25 or more in magnitude.
    std::string backEnd;
    // The back-end is asked for its own name, because m_sSolverName may be "cbc" or a longer text
    // that merely contains a part. Only DyLP and Vol are exempt from the limit.
    m_osiSolver->getStrParam(OsiSolverName, backEnd);
    if (backEnd == "dylp" || backEnd == "vol") return;
    double** objectives = m_instance->getDenseObjectiveCoefficients();
    if (objectives == nullptr) return;
    const double kClpLargestCost = 1e25;
    for (int j = 0; j < m_instance->getVariableNumber(); ++j) {
        if (std::fabs(objectives[0][j]) >= kClpLargestCost) {
            throw ErrorClass("Quillon solver:" + m_sSolverName + " cannot take the objective coefficient of variable " +
                             std::to_string(j) + ": its magnitude is 1e25 or more");
        }
    }
}

// Major vectors are columns or rows, following the way the instance stores its coefficients. With
// 3 variables and 2 constraints stored by rows, major is 2 and minor is 3. Negative counts are
// raised to 0 so that the sizes stay valid.
bool QuillonSolver::setCoinPackedMatrix() {
    try {
        const bool columnMajor = m_instance->getLinearConstraintCoefficientMajor();
        const int n = m_instance->getVariableNumber();
        const int m = m_instance->getConstraintNumber();
        const int major = std::max(0, columnMajor ? n : m);
        const int minor = std::max(0, columnMajor ? m : n);
        const SparseMatrix* stored = nullptr;
        if (n >= 1) {
            stored = columnMajor ? m_instance->getLinearConstraintCoefficientsInColumnMajor()
                                 : m_instance->getLinearConstraintCoefficientsInRowMajor();
        }
        delete m_coinPackedMatrix;
        // Null is also the signal to loadProblemIntoBackEnd, so a matrix from an earlier build
        // must not survive the early return below.
        m_coinPackedMatrix = nullptr;
        // A matrix by columns goes to the back-end from the instance's own
        // arrays; SYMPHONY's integer columns may need an entry added first.
        if (loadsFromInstanceArrays()) return true;
        if (stored == nullptr) {
            // Without coefficients every major vector still needs its start, and one past the last.
            const std::vector<CoinBigIndex> starts(static_cast<size_t>(major) + 1, 0);
            m_coinPackedMatrix =
                new CoinPackedMatrix(columnMajor, minor, major, 0, nullptr, nullptr, starts.data(), nullptr, 0.0, 0.0);
        } else {
            // No lengths are passed, so each vector's length follows from neighbouring starts. The
            // constructor copies the arrays, and changes made for SYMPHONY leave the instance
            // untouched.
            m_coinPackedMatrix = new CoinPackedMatrix(columnMajor, minor, major,
                                                      m_instance->getLinearConstraintCoefficientNumber(),
                                                      stored->values, stored->indexes, stored->starts, nullptr, 0.0,
                                                      0.0);
        }
        return true;
    } catch (const ErrorClass& e) {
        throwErrorResult(*m_ksrlWriter, e.m_sErrorMessage, ErrorNotice::silent, ErrorResult::fresh);
    }
}

// SYMPHONY with integer variables is excluded because prepareIntegerColumnsForSymphony edits the
// matrix and so needs m_coinPackedMatrix to exist.
bool QuillonSolver::loadsFromInstanceArrays() {
    return m_instance->getLinearConstraintCoefficientMajor() && m_instance->getVariableNumber() >= 1 &&
           m_instance->getLinearConstraintCoefficientsInColumnMajor() != nullptr &&
           !(symphonyBackEnd() != nullptr && hasIntegerVariables());
}

// Adjusted bounds, costs and row limits are built in local vectors, and the pointers are switched
// to them only when a change is needed. The vectors must outlive the loadProblem call, and the
// instance's own arrays are never written.
void QuillonSolver::loadProblemIntoBackEnd() {
    KsInstance& instance = *m_instance;
    const int n = instance.getVariableNumber();
    std::vector<int> integerColumns;
    if (hasIntegerVariables()) {
        const char* types = instance.getVariableTypes();
        for (int i = 0; i < n; ++i) {
            if (types[i] == 'B' || types[i] == 'I') integerColumns.push_back(i);
        }
    }
    const double* lower = instance.getVariableLowerBounds();
    const double* upper = instance.getVariableUpperBounds();
    std::vector<double> integralLower;
    std::vector<double> integralUpper;
    if (!integerColumns.empty()) {
        integralLower.assign(lower, lower + n);
        integralUpper.assign(upper, upper + n);
        // Cbc and SYMPHONY take a binary column for an integer one within its bounds.
        const char* types = instance.getVariableTypes();
        for (int i : integerColumns) {
            if (types[i] != 'B') continue;
            // Clamping only tightens: bounds of -3 and 5 become 0 and 1, while a binary variable
            // fixed at 0 and 0 stays fixed.
            integralLower[i] = std::max(integralLower[i], 0.0);
            integralUpper[i] = std::min(integralUpper[i], 1.0);
        }
        if (symphonyBackEnd() != nullptr) prepareIntegerColumnsForSymphony(integerColumns, integralLower, integralUpper);
        lower = integralLower.data();
        upper = integralUpper.data();
    }

    double** objectives = instance.getDenseObjectiveCoefficients();
    const double* costs = objectives != nullptr ? objectives[0] : nullptr;
    std::vector<double> negatedCosts;
    // Costs are negated here and the sense below stays at minimise; the two must change together.
    // Maximising 3x is loaded as minimising -3x.
    if (symphonyMaximises() && costs != nullptr) {
        negatedCosts.assign(costs, costs + n);
        for (double& cost : negatedCosts) cost = -cost;
        costs = negatedCosts.data();
    }
    // A row's constant is part of its body; the solvers see it moved into the bounds.
    const double* rowLower = instance.getConstraintLowerBounds();
    const double* rowUpper = instance.getConstraintUpperBounds();
    const int m = instance.getConstraintNumber();
    const double* constants = instance.m_mdConstraintConstants;
    std::vector<double> shiftedLower, shiftedUpper;
    if (constants != nullptr && std::any_of(constants, constants + m, [](double c) { return c != 0.0; })) {
        shiftedLower.assign(rowLower, rowLower + m);
        shiftedUpper.assign(rowUpper, rowUpper + m);
        for (int i = 0; i < m; ++i) {
            // A row 2x + 5 <= 12 is loaded as 2x <= 7. Limits at -DBL_MAX or DBL_MAX mean no limit
            // and are left alone, so that they are still recognised as infinite.
            if (shiftedLower[i] > -DBL_MAX) shiftedLower[i] -= constants[i];
            if (shiftedUpper[i] < DBL_MAX) shiftedUpper[i] -= constants[i];
        }
        rowLower = shiftedLower.data();
        rowUpper = shiftedUpper.data();
    }
    if (m_coinPackedMatrix != nullptr) {
        m_osiSolver->loadProblem(*m_coinPackedMatrix, lower, upper, costs, rowLower, rowUpper);
    } else {
        const SparseMatrix* stored = instance.getLinearConstraintCoefficientsInColumnMajor();
        m_osiSolver->loadProblem(n, m, stored->starts, stored->indexes, stored->values, lower, upper, costs, rowLower,
                                 rowUpper);
    }
    // Osi uses -1 for maximise and 1 for minimise. A maximisation on SYMPHONY gets 1, since its
    // costs were already negated.
    m_osiSolver->setObjSense(maximises() && !symphonyMaximises() ? -1.0 : 1.0);
    if (!integerColumns.empty()) {
        // Comes after loadProblem, because the indices refer to columns the back-end has only once
        // the problem is loaded.
        m_osiSolver->setInteger(integerColumns.data(), static_cast<int>(integerColumns.size()));
    }
}

// Changes the bound vectors and m_coinPackedMatrix in place, so it must run before both are handed
// to loadProblem.
void QuillonSolver::prepareIntegerColumnsForSymphony(const std::vector<int>& integerColumns,
                                                     std::vector<double>& lower, std::vector<double>& upper) {
    // SYMPHONY takes a fractional bound of an integer column as the integer
    // beyond it and then reports points outside the bounds: it gets the
    // integral bounds, which allow the same points.
    const double tolerance = 1e-9;
    for (int i : integerColumns) {
        // A lower bound of 0.3 becomes 1 and an upper bound of 3.7 becomes 3. The tolerance keeps
        // noise from cutting off a point: 2.0000000001 as a lower bound gives 2, not 3.
        lower[i] = std::ceil(lower[i] - tolerance);
        upper[i] = std::floor(upper[i] + tolerance);
    }
    // It also divides by zero on an integer column without coefficients;
    // an explicit zero in the first row changes nothing else.
    std::vector<int> lengths(static_cast<size_t>(m_coinPackedMatrix->getNumCols()), 0);
    if (m_coinPackedMatrix->isColOrdered()) {
        std::copy(m_coinPackedMatrix->getVectorLengths(), m_coinPackedMatrix->getVectorLengths() + lengths.size(),
                  lengths.begin());
    } else {
        // In a matrix by rows the columns are the minor direction and have no stored lengths, so
        // the entries are counted per column.
        m_coinPackedMatrix->countOrthoLength(lengths.data());
    }
    // Without a row there is no place to put the zero entry.
    if (m_coinPackedMatrix->getNumRows() < 1) return;
    for (int i : integerColumns) {
        // The last argument keeps the explicit zero; without it the entry would not be stored and
        // the column would stay empty.
        if (lengths[static_cast<size_t>(i)] == 0) m_coinPackedMatrix->modifyCoefficient(0, i, 0.0, true);
    }
}
