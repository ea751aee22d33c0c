/*
 * Solves the linear program held by the base class with DyLP and hands the answer back through
 * setSolution. solveModel() settles crossed column bounds and models without rows or columns by
 * itself; otherwise it copies the rows and then the columns into a DyLP constraint system, sets
 * options and tolerances, runs the simplex and translates status, values and duals. Two scope
 * objects do the cleanup on return or throw: one silences standard error, the other releases what
 * DyLP allocated. Indices are shifted and signs turned at this border, because DyLP counts from 1
 * and minimises.
 */
#include "KsDylpSolverInterface.h"

#include "CoinError.hpp"
#include "CoinFinite.hpp"

extern "C" {
#include "dylib_errs.h"
#include "dylib_io.h"
#include "dylp.h"
// DyLP's basis package, which its headers do not declare.
void dy_initbasis(int concnt, int factor_freq, double zero_tol);
void dy_freebasis(void);
}

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// DyLP's own numbers for an infinite bound.
double dylpBound(double bound) {
    // COIN_DBL_MAX is a finite double, while the constraint system is created with HUGE_VAL as its
    // infinity. Passed unchanged, an open bound would be taken for a very large real one.
    if (bound >= COIN_DBL_MAX) return HUGE_VAL;
    if (bound <= -COIN_DBL_MAX) return -HUGE_VAL;
    return bound;
}

// Both comparisons are strict, so COIN_DBL_MAX itself, true infinities and NaN all count as not
// finite.
bool finiteBound(double bound) { return bound > -COIN_DBL_MAX && bound < COIN_DBL_MAX; }

// Once per process: DyLP's message and file layers. Without its message file
// it reports numeric codes only, which is all a caller reads here.
void initialiseDylp() {
    static std::once_flag once;
    // Threads that arrive during the first call wait until it is done, so none goes on with
    // half-prepared layers.
    std::call_once(once, [] {
        errinit("/dev/null", nullptr, false);
        dyio_ioinit();
    });
}

// What DyLP allocates for one solve, released on every path.
class DylpRun {
public:
    // The order matters: the closing dyDONE call still uses the options, the tolerances and,
    // through m_problem, the constraint system, so these are freed after it.
    ~DylpRun() {
        if (m_solved) {
            // dyDONE asks DyLP to release what it kept for the solution queries.
            m_problem.phase = dyDONE;
            dylp(&m_problem, m_options, m_tolerances, nullptr);
            dy_freesoln(&m_problem);
        }
        if (m_basis) dy_freebasis();
        if (m_system != nullptr) consys_free(m_system);
        if (m_vector != nullptr) pkvec_free(m_vector);
        std::free(m_options);
        std::free(m_tolerances);
    }

    consys_struct* m_system = nullptr;
    pkvec_struct* m_vector = nullptr;
    lpopts_struct* m_options = nullptr;
    lptols_struct* m_tolerances = nullptr;
    lpprob_struct m_problem{};
    // The two flags and the null pointers record how far the solve came, so a throw halfway
    // releases only what exists.
    bool m_basis = false;
    bool m_solved = false;
};

// DyLP writes its warnings as bare message numbers on standard error (the
// text file they index is not installed); while it runs they go nowhere.
class QuietStandardError {
public:
    QuietStandardError() : m_saved(dup(STDERR_FILENO)) {
        // Flushed before the switch, so that text already buffered still reaches the real standard
        // error.
        std::fflush(stderr);
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Redirected only if the old descriptor was saved; otherwise it could not be restored. The
        // descriptor belongs to the process, so other threads are silenced meanwhile.
        if (m_saved >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
        if (nowhere >= 0) close(nowhere);
    }
    ~QuietStandardError() {
        // Flushed before the descriptor is restored, so that DyLP's buffered text goes to
        // /dev/null and not to the real stream.
        std::fflush(stderr);
        if (m_saved >= 0) {
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
        }
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int m_saved;
};

[[noreturn]] void fail(const char* what) { throw CoinError(what, "initialSolve", "KsDylpSolverInterface"); }

}  // namespace

KsDylpSolverInterface::KsDylpSolverInterface() : KsLpSolverInterface("KsDylpSolverInterface") {}

OsiSolverInterface* KsDylpSolverInterface::clone(bool copyData) const {
    // The copy takes model and solution along through the base class; without data the clone
    // starts with an empty model.
    if (copyData) return new KsDylpSolverInterface(*this);
    return new KsDylpSolverInterface();
}

bool KsDylpSolverInterface::getStrParam(OsiStrParam key, std::string& value) const {
    if (key != OsiSolverName) return OsiSolverInterface::getStrParam(key, value);
    value = "dylp";
    return true;
}

void KsDylpSolverInterface::solveModel() {
    initialiseDylp();
    const int n = getNumCols();
    const int m = getNumRows();
    for (int j = 0; j < n; ++j) {
        // Crossed bounds leave no feasible point, so DyLP is not asked. setSolution pads the empty
        // vectors with zeros.
        if (m_colLower[j] > m_colUpper[j]) {
            setSolution(Outcome::primalInfeasible, std::vector<double>(), std::vector<double>(), 0);
            return;
        }
    }
    if (n == 0 || m == 0) {
        // DyLP needs rows and columns; what is left is read off the bounds.
        std::vector<double> columns(static_cast<size_t>(n), 0.0);
        Outcome outcome = Outcome::optimal;
        for (int j = 0; j < n; ++j) {
            // After the sense is applied, c is a cost to minimise: positive takes the lower bound,
            // negative the upper, zero the point nearest to 0. With bounds [2, 5], c = 3 gives 2,
            // c = -3 gives 5 and c = 0 gives 2.
            const double c = m_objSense * m_objective[j];
            const double bound = c > 0 ? m_colLower[j] : (c < 0 ? m_colUpper[j] : std::max(m_colLower[j], std::min(0.0, m_colUpper[j])));
            // The cost improves without end towards an open bound, so the model is unbounded and 0
            // is stored as the value.
            if (!finiteBound(bound)) outcome = Outcome::dualInfeasible;
            columns[j] = finiteBound(bound) ? bound : 0.0;
        }
        // Rows are present here only when there are no columns, so each activity is 0 and the row
        // must admit 0: [1, 4] is infeasible. This overrides the outcome above.
        for (int i = 0; i < m; ++i) {
            if (m_rowLower[i] > 0.0 || m_rowUpper[i] < 0.0) outcome = Outcome::primalInfeasible;
        }
        setSolution(outcome, columns, std::vector<double>(), 0);
        return;
    }

    // Declared first, so that it outlives everything DyLP does for this solve.
    QuietStandardError quiet;
    DylpRun run;
    const flags parts = CONSYS_OBJ | CONSYS_VUB | CONSYS_VLB | CONSYS_RHS | CONSYS_RHSLOW | CONSYS_CTYP | CONSYS_VTYP;
    run.m_system = consys_create("ks", parts, 0, m, n, HUGE_VAL);
    if (run.m_system == nullptr) fail("DyLP could not create its constraint system");
    // One vector serves all rows and columns in turn. Rows are added empty, so the longest use is
    // a column with an entry in each of the m rows.
    run.m_vector = pkvec_new(std::max(m, 1));
    if (run.m_vector == nullptr) fail("DyLP could not allocate a vector");

    // Rows first, empty; the columns then fill them. DyLP counts from 1.
    for (int i = 0; i < m; ++i) {
        const double lower = dylpBound(m_rowLower[i]);
        const double upper = dylpBound(m_rowUpper[i]);
        // A row open on both sides keeps this type with zero right-hand sides. [2, 8] becomes
        // contypRNG with rhs 8 and rhsLow 2; a row with only the lower bound 3 becomes contypGE
        // with rhs 3.
        contyp_enum type = contypNB;
        double rhs = 0.0;
        double rhsLow = 0.0;
        if (finiteBound(m_rowLower[i]) && finiteBound(m_rowUpper[i])) {
            type = lower == upper ? contypEQ : contypRNG;
            rhs = upper;
            rhsLow = lower;
        } else if (finiteBound(m_rowLower[i])) {
            type = contypGE;
            rhs = lower;
        } else if (finiteBound(m_rowUpper[i])) {
            type = contypLE;
            rhs = upper;
        }
        run.m_vector->cnt = 0;
        if (!consys_addrow_pk(run.m_system, 'a', type, run.m_vector, rhs, rhsLow, nullptr, nullptr)) {
            fail("DyLP refused a row");
        }
    }
    const CoinBigIndex* start = m_matrix.getVectorStarts();
    const int* length = m_matrix.getVectorLengths();
    const int* row = m_matrix.getIndices();
    const double* value = m_matrix.getElements();
    for (int j = 0; j < n; ++j) {
        int count = 0;
        // Starts and lengths are both used because a CoinPackedMatrix may have gaps between its
        // columns. Stored zeros are skipped, hence the separate count.
        for (CoinBigIndex k = start[j]; k < start[j] + length[j]; ++k) {
            if (value[k] == 0.0) continue;
            run.m_vector->coeffs[count].ndx = row[k] + 1;
            run.m_vector->coeffs[count].val = value[k];
            ++count;
        }
        run.m_vector->cnt = count;
        // DyLP minimises.
        if (!consys_addcol_pk(run.m_system, vartypCON, run.m_vector, m_objSense * m_objective[j],
                              dylpBound(m_colLower[j]), dylpBound(m_colUpper[j]))) {
            fail("DyLP refused a column");
        }
    }

    dy_defaults(&run.m_options, &run.m_tolerances);
    if (run.m_options == nullptr || run.m_tolerances == nullptr) fail("DyLP could not set its defaults");
    run.m_options->forcecold = true;
    run.m_options->fullsys = true;
    run.m_options->context = cxSINGLELP;
    dy_setprintopts(messageHandler() != nullptr && messageHandler()->logLevel() > 1 ? 1 : 0, run.m_options);
    dy_checkdefaults(run.m_system, run.m_options, run.m_tolerances);

    int iterationLimit = 0;
    double primalTolerance = 0.0;
    double dualTolerance = 0.0;
    // A limit of 0 is raised to 1. Negative limits and those from 9999999 up leave DyLP's default
    // in place.
    if (getIntParam(OsiMaxNumIteration, iterationLimit) && iterationLimit >= 0 && iterationLimit < 9999999) {
        run.m_options->iterlim = std::max(iterationLimit, 1);
    }
    // DyLP takes the tolerance as a multiple of its zero tolerance: with zero at 1e-11, a request
    // for 1e-7 gives a scale of 1e4. The dual one is scaled by cost in the same way.
    if (getDblParam(OsiPrimalTolerance, primalTolerance) && primalTolerance > 0.0) {
        run.m_tolerances->pfeas_scale = primalTolerance / run.m_tolerances->zero;
    }
    if (getDblParam(OsiDualTolerance, dualTolerance) && dualTolerance > 0.0) {
        run.m_tolerances->dfeas_scale = dualTolerance / run.m_tolerances->cost;
    }

    // Keeps DyLP's data after the run, because the solution queries below read it. The destructor
    // of DylpRun releases it.
    run.m_problem.ctlopts = lpctlNOFREE;
    run.m_problem.phase = dyINV;
    run.m_problem.consys = run.m_system;
    run.m_problem.rowsze = run.m_system->rowsze;
    run.m_problem.colsze = run.m_system->colsze;
    dy_initbasis(2 * m, run.m_options->factor, 0.0);
    run.m_basis = true;
    const lpret_enum answer = dylp(&run.m_problem, run.m_options, run.m_tolerances, nullptr);
    // Set whatever the answer was, since a failed run also leaves data to release.
    run.m_solved = true;

    // Answers without a case of their own keep this outcome.
    Outcome outcome = Outcome::abandoned;
    switch (answer) {
        case lpOPTIMAL:
            outcome = Outcome::optimal;
            break;
        case lpINFEAS:
            outcome = Outcome::primalInfeasible;
            break;
        case lpUNBOUNDED:
            outcome = Outcome::dualInfeasible;
            break;
        case lpITERLIM:
            outcome = Outcome::iterationLimit;
            break;
        default:
            break;
    }
    std::vector<double> columns(static_cast<size_t>(n), 0.0);
    std::vector<double> duals(static_cast<size_t>(m), 0.0);
    // After a stall or a failed accuracy check the last point is still read, though the outcome
    // stays abandoned. Other failures report zeros.
    if (outcome != Outcome::abandoned || answer == lpSTALLED || answer == lpACCCHK) {
        // One entry more than needed, because DyLP leaves slot 0 unused: column j is read from
        // slot j + 1.
        std::vector<double> x(static_cast<size_t>(n) + 1, 0.0);
        std::vector<double> y(static_cast<size_t>(m) + 1, 0.0);
        double* xp = x.data();
        double* yp = y.data();
        dy_colPrimals(&run.m_problem, &xp);
        dy_rowDuals(&run.m_problem, &yp, true);
        std::vector<flags> status(static_cast<size_t>(n) + 1, 0);
        flags* statusp = status.data();
        dy_colStatus(&run.m_problem, &statusp);
        // DyLP reallocates only vectors that are too small; ours are not. It
        // leaves out the values of columns it kept at a bound (fixed
        // columns among them): the status says which bound.
        for (int j = 0; j < n; ++j) {
            const flags state = statusp[j + 1];
            if ((state & (vstatNBFX | vstatNBLB)) != 0) {
                columns[j] = m_colLower[j];
            } else if ((state & vstatNBUB) != 0) {
                columns[j] = m_colUpper[j];
            } else {
                columns[j] = xp[j + 1];
            }
        }
        // DyLP's duals have the opposite sign of the Osi convention d = c - A'y.
        for (int i = 0; i < m; ++i) duals[i] = -m_objSense * yp[i + 1];
    }
    // Only the values and duals come from DyLP. Row activity, reduced costs and objective value
    // are worked out by setSolution from the held model.
    setSolution(outcome, columns, duals, run.m_problem.iters);
}
