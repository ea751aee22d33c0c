/*
 * Solves the linear program kept by the base class with Vol's subgradient method, on a relaxation
 * that prices the rows and lets the columns range over a finite box. solveModel turns the model
 * into a minimisation, closes open column bounds with tightenBounds or an artificial limit, and
 * gives ranged rows a slack. Vol then calls back into VolHooks for reduced costs and for the
 * cheapest point of the box. As the answer is approximate, it is measured against the model's
 * original bounds before setSolution receives it, and those measures decide whether it counts as
 * optimal.
 */
#include "KsVolSolverInterface.h"

#include "CoinFinite.hpp"
#include "VolVolume.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// Both comparisons are strict, so a bound of exactly COIN_DBL_MAX or -COIN_DBL_MAX counts as
// absent.
bool finiteBound(double bound) { return bound > -COIN_DBL_MAX && bound < COIN_DBL_MAX; }

// The relaxed problem: min cost'x + u'(b - Ax) over the box of x, where a
// ranged row a x in [rl, ru] becomes a x - s = 0 with its slack s in the box.
class VolHooks : public VOL_user_hooks {
public:
    // The vectors are taken by value, but the matrix is kept by reference and must outlive the
    // hooks. It has to be column-ordered, since the loops below read each major vector as a
    // column. lower and upper cover the columns followed by the slacks, while cost covers the
    // columns alone.
    VolHooks(const CoinPackedMatrix& matrix, std::vector<double> cost, std::vector<double> lower,
             std::vector<double> upper, std::vector<double> rhs, std::vector<int> slack)
        : m_matrix(matrix),
          m_n(matrix.getNumCols()),
          m_m(matrix.getNumRows()),
          m_cost(std::move(cost)),
          m_lower(std::move(lower)),
          m_upper(std::move(upper)),
          m_rhs(std::move(rhs)),
          m_slack(std::move(slack)),
          m_activity(static_cast<size_t>(m_m)) {}

    // Computes cost - A'u for the columns. A slack has no cost and enters its row's term as u * (s
    // - a x), so its reduced cost is simply u[i].
    int compute_rc(const VOL_dvector& u, VOL_dvector& rc) override {
        const CoinBigIndex* start = m_matrix.getVectorStarts();
        const int* length = m_matrix.getVectorLengths();
        const int* row = m_matrix.getIndices();
        const double* value = m_matrix.getElements();
        for (int j = 0; j < m_n; ++j) {
            double priced = 0.0;
            for (CoinBigIndex k = start[j]; k < start[j] + length[j]; ++k) priced += value[k] * u[row[k]];
            rc[j] = m_cost[static_cast<size_t>(j)] - priced;
        }
        for (int i = 0; i < m_m; ++i) {
            if (m_slack[static_cast<size_t>(i)] >= 0) rc[m_slack[static_cast<size_t>(i)]] = u[i];
        }
        return 0;
    }

    // Minimises the relaxation for fixed multipliers. The box separates the variables, so each one
    // is settled by the sign of its own reduced cost. lcost receives the relaxation's value, pcost
    // the plain cost of x, and v the row residuals that Vol uses to move the multipliers.
    int solve_subproblem(const VOL_dvector& u, const VOL_dvector& rc, double& lcost, VOL_dvector& x,
                         VOL_dvector& v, double& pcost) override {
        pcost = 0.0;
        lcost = 0.0;
        // Columns must be settled first, because the slack choice further down depends on the row
        // activities they produce. Slacks add nothing to pcost, having no cost.
        for (int j = 0; j < m_n; ++j) {
            x[j] = pick(j, rc[j], 0.0);
            pcost += m_cost[static_cast<size_t>(j)] * x[j];
            lcost += rc[j] * x[j];
        }
        // The buffer is reused between calls and activity() only adds to it, so it has to be
        // zeroed here.
        std::fill(m_activity.begin(), m_activity.end(), 0.0);
        activity(x, m_activity);
        for (int i = 0; i < m_m; ++i) {
            const int k = m_slack[static_cast<size_t>(i)];
            const double a = m_activity[static_cast<size_t>(i)];
            if (k < 0) {
                // The constant part u * b belongs to the relaxation's value but not to any reduced
                // cost, so it is added per row. Ranged rows have no such constant, their
                // right-hand side being 0.
                lcost += u[i] * m_rhs[static_cast<size_t>(i)];
                v[i] = m_rhs[static_cast<size_t>(i)] - a;
            } else {
                // A slack whose multiplier is 0 sits where its row violates least.
                const double s = pick(k, rc[k], a);
                // For a row in [2, 6] with activity 8, a zero multiplier gives s = 6 and a
                // residual of -2. With multiplier 3 the slack goes to its lower end 2 whatever the
                // activity, and the residual is -6.
                x[k] = s;
                lcost += rc[k] * s;
                v[i] = s - a;
            }
        }
        return 0;
    }

    // No primal heuristic is run; DBL_MAX reports that there is no heuristic value to offer.
    int heuristics(const VOL_problem&, const VOL_dvector&, double& heur_val) override {
        heur_val = DBL_MAX;
        return 0;
    }

    void activity(const VOL_dvector& x, std::vector<double>& rows) const {
        const CoinBigIndex* start = m_matrix.getVectorStarts();
        const int* length = m_matrix.getVectorLengths();
        const int* row = m_matrix.getIndices();
        const double* value = m_matrix.getElements();
        for (int j = 0; j < m_n; ++j) {
            for (CoinBigIndex k = start[j]; k < start[j] + length[j]; ++k) {
                rows[static_cast<size_t>(row[k])] += value[k] * x[j];
            }
        }
    }

private:
    // The minimiser of rc * z over the box of entry j; with rc 0, the point
    // of the box nearest to preferred.
    double pick(int j, double rc, double preferred) const {
        // The box must be finite here: an infinite end would be returned as a value and spoil the
        // sums built from it. solveModel closes every open side before the hooks are created.
        const double lower = m_lower[static_cast<size_t>(j)];
        const double upper = m_upper[static_cast<size_t>(j)];
        if (rc > 0.0) return lower;
        if (rc < 0.0) return upper;
        return std::min(std::max(preferred, lower), upper);
    }

    const CoinPackedMatrix& m_matrix;
    int m_n;
    int m_m;
    std::vector<double> m_cost;
    std::vector<double> m_lower;
    std::vector<double> m_upper;
    std::vector<double> m_rhs;
    std::vector<int> m_slack;
    std::vector<double> m_activity;
};

// Column bounds the rows imply, tightening lower and upper in place: a
// row's least and largest activity without column j bound a_ij x_j. A few
// passes of this leave a box that contains every feasible point, so that
// fewer columns need an artificial bound.
void tightenBounds(const CoinPackedMatrix& byRow, const std::vector<double>& rowLower,
                   const std::vector<double>& rowUpper, std::vector<double>& lower, std::vector<double>& upper) {
    // The matrix must be row-ordered, so that each major vector is a row and the indices are
    // columns.
    const CoinBigIndex* start = byRow.getVectorStarts();
    const int* length = byRow.getVectorLengths();
    const int* column = byRow.getIndices();
    const double* value = byRow.getElements();
    // A bound tightened in one row can make another row useful, hence the repetition. The fixed
    // number of passes bounds the work, since such chains may keep improving by ever smaller
    // steps.
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 0; i < byRow.getNumRows(); ++i) {
            // The least and largest activity, counting the terms without a finite end.
            double least = 0.0;
            double largest = 0.0;
            int leastOpen = 0;
            int largestOpen = 0;
            for (CoinBigIndex k = start[i]; k < start[i] + length[i]; ++k) {
                const double a = value[k];
                const double lo = a > 0 ? lower[column[k]] : upper[column[k]];
                const double hi = a > 0 ? upper[column[k]] : lower[column[k]];
                // Open terms are counted rather than summed, so a row with exactly one of them can
                // still bound that one column.
                if (finiteBound(lo)) least += a * lo; else ++leastOpen;
                if (finiteBound(hi)) largest += a * hi; else ++largestOpen;
            }
            for (CoinBigIndex k = start[i]; k < start[i] + length[i]; ++k) {
                const int j = column[k];
                const double a = value[k];
                if (a == 0.0) continue;
                // lo and hi are read before either update below, so they match what this column
                // contributed to the sums. Other columns of the row may have been tightened since
                // then; the sums are then merely looser, and the limits derived from them still
                // hold.
                const double lo = a > 0 ? lower[j] : upper[j];
                const double hi = a > 0 ? upper[j] : lower[j];
                // a x_j <= ru - (least activity of the others)
                if (finiteBound(rowUpper[i]) && leastOpen - (finiteBound(lo) ? 0 : 1) == 0) {
                    // For x + 2y <= 10 with x and y at least 0, least is 0, so x gets the limit 10
                    // and y the limit 5. If x has no lower bound, leastOpen is 1: x can still be
                    // limited from y's term, but y cannot. Dividing by a negative coefficient
                    // turns the limit into a lower bound.
                    const double others = least - (finiteBound(lo) ? a * lo : 0.0);
                    const double limit = (rowUpper[i] - others) / a;
                    if (a > 0 && limit < upper[j]) upper[j] = limit;
                    if (a < 0 && limit > lower[j]) lower[j] = limit;
                }
                // a x_j >= rl - (largest activity of the others)
                if (finiteBound(rowLower[i]) && largestOpen - (finiteBound(hi) ? 0 : 1) == 0) {
                    const double others = largest - (finiteBound(hi) ? a * hi : 0.0);
                    const double limit = (rowLower[i] - others) / a;
                    if (a > 0 && limit > lower[j]) lower[j] = limit;
                    if (a < 0 && limit < upper[j]) upper[j] = limit;
                }
            }
        }
    }
}

// Osi's default iteration limit, which leaves Vol's own in force.
constexpr int kOsiDefaultIterationLimit = 9999999;

}  // namespace

KsVolSolverInterface::KsVolSolverInterface() : KsLpSolverInterface("KsVolSolverInterface") {}

// Without copyData the new interface starts out with none of this one's model. The caller owns the
// returned object.
OsiSolverInterface* KsVolSolverInterface::clone(bool copyData) const {
    if (copyData) return new KsVolSolverInterface(*this);
    return new KsVolSolverInterface();
}

bool KsVolSolverInterface::getStrParam(OsiStrParam key, std::string& value) const {
    if (key != OsiSolverName) return OsiSolverInterface::getStrParam(key, value);
    value = "vol";
    return true;
}

// Builds the boxed minimisation, runs Vol or, without rows, a single subproblem, then grades the
// result. Each path ends in exactly one call of setSolution.
void KsVolSolverInterface::solveModel() {
    const int n = getNumCols();
    const int m = getNumRows();
    double primalTolerance = 1e-7;
    double dualTolerance = 1e-7;
    int iterationLimit = kOsiDefaultIterationLimit;
    getDblParam(OsiPrimalTolerance, primalTolerance);
    getDblParam(OsiDualTolerance, dualTolerance);
    getIntParam(OsiMaxNumIteration, iterationLimit);

    // Vol minimises.
    std::vector<double> cost(m_objective);
    for (double& c : cost) c *= m_objSense;

    // The artificial box of unbounded columns: far beyond every finite number of the model.
    double scale = 1.0;
    // With 250 as the largest finite bound in absolute value, the artificial box reaches to 250000
    // on either side. A model without finite bounds keeps scale 1 and gets 1000.
    for (int j = 0; j < n; ++j) {
        if (finiteBound(m_colLower[j])) scale = std::max(scale, std::fabs(m_colLower[j]));
        if (finiteBound(m_colUpper[j])) scale = std::max(scale, std::fabs(m_colUpper[j]));
    }
    for (int i = 0; i < m; ++i) {
        if (finiteBound(m_rowLower[i])) scale = std::max(scale, std::fabs(m_rowLower[i]));
        if (finiteBound(m_rowUpper[i])) scale = std::max(scale, std::fabs(m_rowUpper[i]));
    }
    const double artificial = 1e3 * scale;

    // Columns, then one slack for each ranged row.
    std::vector<double> lower(m_colLower);
    std::vector<double> upper(m_colUpper);
    // Works on the local copies, so the model's own bounds stay as they were for the checks after
    // the solve.
    tightenBounds(*getMatrixByRow(), m_rowLower, m_rowUpper, lower, upper);
    // A bound of the model wins even where the rows imply a tighter one. An implied upper bound of
    // 2000 becomes 2000.002, and one of 0.5 becomes 0.500001 because the widening is at least
    // 1e-6.
    for (int j = 0; j < n; ++j) {
        // Implied bounds only where the model has none, slightly widened so
        // that rounding cannot cut a feasible point off.
        lower[j] = finiteBound(m_colLower[j]) ? m_colLower[j]
                   : finiteBound(lower[j])   ? lower[j] - 1e-6 * std::max(1.0, std::fabs(lower[j]))
                                             : -artificial;
        upper[j] = finiteBound(m_colUpper[j]) ? m_colUpper[j]
                   : finiteBound(upper[j])   ? upper[j] + 1e-6 * std::max(1.0, std::fabs(upper[j]))
                                             : artificial;
    }
    std::vector<double> rhs(static_cast<size_t>(m), 0.0);
    std::vector<int> slack(static_cast<size_t>(m), -1);
    for (int i = 0; i < m; ++i) {
        const bool below = finiteBound(m_rowLower[i]);
        const bool above = finiteBound(m_rowUpper[i]);
        // Only a true range needs a slack. Equalities and one-sided rows use their finite limit as
        // right-hand side, and the multiplier bounds set later tell them apart. With 5 columns and
        // rows that are ranged, equal and ranged, slack becomes 5, -1, 6.
        if (below && above && m_rowLower[i] < m_rowUpper[i]) {
            slack[i] = static_cast<int>(lower.size());
            lower.push_back(m_rowLower[i]);
            upper.push_back(m_rowUpper[i]);
        } else {
            rhs[i] = below ? m_rowLower[i] : (above ? m_rowUpper[i] : 0.0);
        }
    }
    // Catches crossed column bounds, including an implied bound that passes the model's opposite
    // one.
    for (size_t j = 0; j < lower.size(); ++j) {
        if (lower[j] > upper[j]) {
            // Crossed bounds: nothing to search.
            setSolution(Outcome::primalInfeasible, std::vector<double>(), std::vector<double>(), 0);
            return;
        }
    }
    // Crossed row limits need their own test, because such a row fails the range condition above
    // and never gets a slack whose bounds could cross.
    for (int i = 0; i < m; ++i) {
        if (m_rowLower[i] > m_rowUpper[i]) {
            setSolution(Outcome::primalInfeasible, std::vector<double>(), std::vector<double>(), 0);
            return;
        }
    }

    std::vector<double> columns(static_cast<size_t>(n), 0.0);
    std::vector<double> multipliers(static_cast<size_t>(m), 0.0);
    int iterations = 0;
    double lagrangian = 0.0;
    bool ranOut = false;
    const int primalSize = static_cast<int>(lower.size());
    VolHooks hooks(m_matrix, cost, lower, upper, rhs, slack);
    if (m > 0) {
        VOL_problem volume;
        volume.psize = primalSize;
        volume.dsize = m;
        volume.parm.printflag = messageHandler() != nullptr && messageHandler()->logLevel() > 1 ? 3 : 0;
        // A limit of 0 or less is raised to 1. At Osi's default the parameter is left alone.
        if (iterationLimit < kOsiDefaultIterationLimit) volume.parm.maxsgriters = std::max(iterationLimit, 1);
        volume.parm.primal_abs_precision = primalTolerance;
        volume.parm.gap_rel_precision = std::max(primalTolerance, dualTolerance);
        // The multiplier of a row whose slack is unbounded on one side keeps the sign that bounds the relaxation.
        volume.dual_lb.allocate(m);
        volume.dual_ub.allocate(m);
        for (int i = 0; i < m; ++i) {
            // A row with only an upper limit gets a multiplier in [-1e31, 0], one with only a
            // lower limit in [0, 1e31]. Equalities and ranged rows are free in sign, and a row
            // without limits is fixed at 0, so it has no influence.
            volume.dual_lb[i] = finiteBound(m_rowUpper[i]) ? -1e31 : 0.0;
            volume.dual_ub[i] = finiteBound(m_rowLower[i]) ? 1e31 : 0.0;
        }
        // With false, Vol does not start from multipliers preset in dsol. A negative return is
        // reported as abandoned, without a solution.
        if (volume.solve(hooks, false) < 0) {
            setSolution(Outcome::abandoned, std::vector<double>(), std::vector<double>(), volume.iter());
            return;
        }
        iterations = volume.iter();
        lagrangian = volume.value;
        ranOut = iterations >= volume.parm.maxsgriters;
        // psol also holds the slacks after the first n entries; they are dropped, as the model
        // does not know them.
        for (int j = 0; j < n; ++j) columns[j] = volume.psol[j];
        for (int i = 0; i < m; ++i) multipliers[i] = volume.dsol[i];
    } else {
        // No rows: each column goes to the bound its cost asks for.
        VOL_dvector rc(n);
        VOL_dvector z(n);
        VOL_dvector none;
        VOL_dvector violation;
        double primal = 0.0;
        // The empty multiplier and residual vectors are never indexed, since the row loops run
        // zero times. The reduced costs are then the costs themselves, and a column without cost
        // goes to the point of its box nearest 0.
        hooks.compute_rc(none, rc);
        hooks.solve_subproblem(none, rc, lagrangian, z, violation, primal);
        for (int j = 0; j < n; ++j) columns[j] = z[j];
    }

    // How close the answer is, measured against the model's own bounds.
    std::vector<double> rows(static_cast<size_t>(m), 0.0);
    // Sums absolute terms, so that cancellation does not make rounding look like a large
    // violation. Terms 5000 and -3999.1 against an upper limit of 1000 exceed it by 0.9, which
    // relative to 8999.1 is about 1e-4.
    std::vector<double> magnitude(static_cast<size_t>(m), 0.0);
    const CoinBigIndex* start = m_matrix.getVectorStarts();
    const int* length = m_matrix.getVectorLengths();
    const int* row = m_matrix.getIndices();
    const double* value = m_matrix.getElements();
    for (int j = 0; j < n; ++j) {
        for (CoinBigIndex k = start[j]; k < start[j] + length[j]; ++k) {
            rows[row[k]] += value[k] * columns[j];
            magnitude[row[k]] += std::fabs(value[k] * columns[j]);
        }
    }
    // A row's violation relative to the size of its terms and its bound.
    m_primalViolation = 0.0;
    for (int i = 0; i < m; ++i) {
        const double below = finiteBound(m_rowLower[i]) ? m_rowLower[i] - rows[i] : 0.0;
        const double above = finiteBound(m_rowUpper[i]) ? rows[i] - m_rowUpper[i] : 0.0;
        const double bound = std::max(finiteBound(m_rowLower[i]) ? std::fabs(m_rowLower[i]) : 0.0,
                                      finiteBound(m_rowUpper[i]) ? std::fabs(m_rowUpper[i]) : 0.0);
        m_primalViolation =
            std::max(m_primalViolation, std::max(below, above) / std::max({1.0, bound, magnitude[i]}));
    }
    std::vector<double> priced(static_cast<size_t>(n), 0.0);
    // Gives A'y, still in the sense of the minimisation, so it can be subtracted from cost
    // directly.
    if (n > 0 && m > 0) m_matrix.transposeTimes(multipliers.data(), priced.data());
    m_dualViolation = 0.0;
    double objective = 0.0;
    for (int j = 0; j < n; ++j) {
        const double reduced = cost[j] - priced[j];
        const double size = std::max(1.0, std::fabs(cost[j]));
        // A positive reduced cost pushes a column down, which is only acceptable if the model
        // itself has a lower bound. Testing the model's bounds rather than the box exposes answers
        // held by an artificial or implied limit. A cost of 2 with reduced cost 0.5 and no lower
        // bound counts as 0.25.
        if (!finiteBound(m_colLower[j]) && reduced > 0.0) m_dualViolation = std::max(m_dualViolation, reduced / size);
        if (!finiteBound(m_colUpper[j]) && reduced < 0.0) m_dualViolation = std::max(m_dualViolation, -reduced / size);
        objective += cost[j] * columns[j];
    }
    // Compares the cost of the columns with the relaxation's value, both as minimisation. The
    // divisor of at least 1 keeps objectives near 0 from inflating the gap.
    m_relativeGap = std::fabs(objective - lagrangian) / std::max(1.0, std::fabs(objective));

    Outcome outcome = Outcome::abandoned;
    // Tested first, so an answer that is accurate enough counts as optimal even when the
    // iterations were used up.
    if (m_primalViolation <= primalTolerance && m_dualViolation <= dualTolerance &&
        m_relativeGap <= std::max(primalTolerance, dualTolerance)) {
        outcome = Outcome::optimal;
    } else if (m == 0 && m_dualViolation > 0.0) {
        // Only without rows does this measure settle the matter: minimising -x over x >= 0 puts x
        // at the artificial bound, and its reduced cost of -1 shows that nothing stops it. With
        // rows, the multipliers may just be inexact, so no such conclusion is drawn.
        outcome = Outcome::dualInfeasible;
    } else if (ranOut) {
        outcome = Outcome::iterationLimit;
    }
    // The multipliers belong to the minimisation; the model's duals to its own sense.
    for (double& y : multipliers) y *= m_objSense;
    setSolution(outcome, columns, multipliers, iterations);
}
