// The instance's evaluation against ADOL-C on one generated sparse model:
// per evaluation at a new point, the objective value and gradient, the
// constraint values and Jacobian, and the Lagrangian Hessian, at several
// sizes to show how the time grows. Both sides do the same work: the
// instance keeps the constant linear terms of the constraints off its
// recording, and ADOL-C tapes only the nonlinear part too, the linear terms
// added afterwards. The setup lines count each side's first evaluation; the
// values of the last timed call of each side are checked against the other's.
// Prints one line per timed quantity and, last, RATIO derivatives
// <ours/ADOL-C> for the worst of them.
//
// ADOL-C's sparse drivers need ColPack, which the packaged library is built
// without, so the reference does what those drivers do with the parts that
// work: the sparsity patterns of jac_pat and hess_pat, seed matrices from a
// colouring (the same greedy colouring as ours, so both sweep the same
// groups), fov_forward for the compressed Jacobian, hess_mat for the
// compressed Hessian, and the read-off of the entries.

#include "ExpressionNodes.h"
#include "KsInstance.h"
#include "KsSweepGroups.h"

#include <adolc/adolc.h>
#include <adolc/adolc_sparse.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---- the model ----
// Objective: sum of 0.5 (x_i - 1)^2 + 0.1 x_i x_{i+1}. Constraint i, over
// its neighbours a = i, b, c, d: x_a x_b + exp(0.1 x_c) x_a - log(1 + x_b^2)
// + 0.5 x_c x_d, plus the linear terms 2 x_a (on a tree variable) and x_e.

struct Neighbours {
    int a, b, c, d, e;
};

Neighbours neighboursOf(int i, int n) { return {i, (i + 1) % n, (i + 2) % n, (i + 3) % n, (i + 5) % n}; }

template <class T>
T objectiveOf(const std::vector<T>& x) {
    const std::size_t n = x.size();
    T sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const T shifted = x[i] - 1.0;
        sum = sum + (0.5 * (shifted * shifted) + 0.1 * (x[i] * x[(i + 1) % n]));
    }
    return sum;
}

// The nonlinear part of constraint i; the linear part is 2 x_a + x_e.
template <class T>
T nonlinearPartOf(int i, const std::vector<T>& x) {
    const Neighbours v = neighboursOf(i, static_cast<int>(x.size()));
    return x[v.a] * x[v.b] + exp(0.1 * x[v.c]) * x[v.a] + -log(1.0 + x[v.b] * x[v.b]) + 0.5 * (x[v.c] * x[v.d]);
}

constexpr double kLinearA = 2.0;
constexpr double kLinearE = 1.0;

double lambdaOf(int i) { return 1.0 + 0.5 * std::cos(static_cast<double>(i)); }

// ---- the instance ----

using ksbench::node;
using ksbench::number;
using ksbench::setTrees;
using ksbench::variable;

KsnLNode* objectiveTree(int n) {
    std::vector<KsnLNode*> terms;
    for (int i = 0; i < n; ++i) {
        KsnLNode* shifted = node<KsnLNodeMinus>({variable(i), number(1.0)});
        terms.push_back(node<KsnLNodePlus>(
            {node<KsnLNodeTimes>({number(0.5), node<KsnLNodeSquare>({shifted})}),
             node<KsnLNodeTimes>({number(0.1), node<KsnLNodeTimes>({variable(i), variable((i + 1) % n)})})}));
    }
    return node<KsnLNodeSum>(terms);
}

KsnLNode* constraintTree(int i, int n) {
    const Neighbours v = neighboursOf(i, n);
    return node<KsnLNodeSum>({
        node<KsnLNodeTimes>({variable(v.a), variable(v.b)}),
        node<KsnLNodeTimes>({node<KsnLNodeExp>({node<KsnLNodeTimes>({number(0.1), variable(v.c)})}), variable(v.a)}),
        node<KsnLNodeNegate>({node<KsnLNodeLn>({node<KsnLNodePlus>(
            {number(1.0), node<KsnLNodeSquare>({variable(v.b)})})})}),
        node<KsnLNodeTimes>({number(0.5), node<KsnLNodeTimes>({variable(v.c), variable(v.d)})}),
    });
}

// n free variables and one objective without linear terms.
std::unique_ptr<KsInstance> withOneObjective(int n) {
    auto instance = std::make_unique<KsInstance>();
    instance->setVariableNumber(n);
    for (int j = 0; j < n; ++j) instance->addVariable(j, "", -DBL_MAX, DBL_MAX, 'C');
    instance->setObjectiveNumber(1);
    SparseVector none(0);
    instance->addObjective(-1, "", "min", 0.0, 1.0, &none);
    return instance;
}

std::unique_ptr<KsInstance> buildInstance(int n) {
    std::unique_ptr<KsInstance> instance = withOneObjective(n);
    instance->setConstraintNumber(n);
    for (int i = 0; i < n; ++i) instance->addConstraint(i, "", -DBL_MAX, 0.0, 0.0);

    // By columns: column j holds 2 in row j (its a) and 1 in row j - 5 (its e).
    std::vector<std::vector<std::pair<int, double>>> columns(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const Neighbours v = neighboursOf(i, n);
        columns[static_cast<std::size_t>(v.a)].push_back({i, kLinearA});
        columns[static_cast<std::size_t>(v.e)].push_back({i, kLinearE});
    }
    auto* starts = new int[static_cast<std::size_t>(n) + 1];
    auto* rows = new int[2 * static_cast<std::size_t>(n)];
    auto* values = new double[2 * static_cast<std::size_t>(n)];
    int k = 0;
    for (int j = 0; j < n; ++j) {
        starts[j] = k;
        std::sort(columns[static_cast<std::size_t>(j)].begin(), columns[static_cast<std::size_t>(j)].end());
        for (const auto& entry : columns[static_cast<std::size_t>(j)]) {
            rows[k] = entry.first;
            values[k++] = entry.second;
        }
    }
    starts[n] = k;
    instance->setLinearConstraintCoefficients(k, true, values, 0, k - 1, rows, 0, k - 1, starts, 0, n);

    std::vector<std::pair<int, KsnLNode*>> trees;
    for (int i = -1; i < n; ++i) trees.emplace_back(i, i < 0 ? objectiveTree(n) : constraintTree(i, n));
    setTrees(*instance, trees);
    return instance;
}

// ---- ADOL-C ----

enum Tag : short { kObjectiveTag = 1, kConstraintTag = 2, kLagrangianTag = 3 };

void tape(short tag, const std::vector<double>& x0, const std::function<std::vector<adouble>(std::vector<adouble>&)>& f) {
    trace_on(tag);
    std::vector<adouble> x(x0.size());
    for (std::size_t j = 0; j < x0.size(); ++j) x[j] <<= x0[j];
    std::vector<adouble> y = f(x);
    double out = 0.0;
    for (adouble& v : y) v >>= out;
    trace_off();
}

// The rows of a CRS pattern from ADOL-C as conflict sets.
KsConflictSets conflictsOf(unsigned int** crs, int rows) {
    KsConflictSets sets;
    for (int r = 0; r < rows; ++r) sets.addSet(std::vector<int>(crs[r] + 1, crs[r] + 1 + crs[r][0]));
    return sets;
}

// An n x p seed matrix with column colour[j] of row j set.
double** seedOf(const std::vector<int>& colour, int p) {
    double** seed = myalloc2(colour.size(), static_cast<std::size_t>(p));
    for (std::size_t j = 0; j < colour.size(); ++j) {
        for (int g = 0; g < p; ++g) seed[j][g] = colour[j] == g ? 1.0 : 0.0;
    }
    return seed;
}

struct Reference {
    int n = 0;
    // The nonlinear part's pattern from jac_pat; the Jacobian's rows are its
    // union with the linear entries, each entry read from the compressed
    // Jacobian (its colour, -1 for a linear entry alone) plus its constant.
    std::vector<unsigned int*> nonlinearRows;
    std::vector<int> jacobianStarts;
    std::vector<int> jacobianColumns;
    std::vector<int> entryColour;
    std::vector<double> entryConstant;
    std::vector<unsigned int*> hessianRows;
    std::vector<int> jacobianColour;
    std::vector<int> hessianColour;
    int jacobianGroups = 0;
    int hessianGroups = 0;
    double** jacobianSeed = nullptr;
    double** hessianSeed = nullptr;
    double** compressedJacobian = nullptr;
    double** compressedHessian = nullptr;
    std::vector<double> constraints;
    std::vector<double> jacobian;  // in the order of jacobianColumns
    std::vector<double> hessian;   // entries j >= i of row i
    std::vector<double> gradient;
    double objective = 0.0;

    Reference(int size, const std::vector<double>& x0) : n(size) {
        tape(kObjectiveTag, x0, [](std::vector<adouble>& x) { return std::vector<adouble>{objectiveOf(x)}; });
        tape(kConstraintTag, x0, [this](std::vector<adouble>& x) {
            std::vector<adouble> g;
            for (int i = 0; i < n; ++i) g.push_back(nonlinearPartOf(i, x));
            return g;
        });
        // Linear terms have no second derivatives.
        tape(kLagrangianTag, x0, [this](std::vector<adouble>& x) {
            adouble sum = objectiveOf(x);
            for (int i = 0; i < n; ++i) sum += lambdaOf(i) * nonlinearPartOf(i, x);
            return std::vector<adouble>{sum};
        });
        nonlinearRows.assign(static_cast<std::size_t>(n), nullptr);
        hessianRows.assign(static_cast<std::size_t>(n), nullptr);
        int options[3] = {0, 0, 0};
        jac_pat(kConstraintTag, n, n, x0.data(), nonlinearRows.data(), options);
        hess_pat(kLagrangianTag, n, x0.data(), hessianRows.data(), 0);
        // Columns that share a row of the nonlinear part, or a Hessian row, differ in colour.
        jacobianGroups = colourItems(n, conflictsOf(nonlinearRows.data(), n), jacobianColour);
        hessianGroups = colourItems(n, conflictsOf(hessianRows.data(), n), hessianColour);
        jacobianSeed = seedOf(jacobianColour, jacobianGroups);
        hessianSeed = seedOf(hessianColour, hessianGroups);
        compressedJacobian = myalloc2(static_cast<std::size_t>(n), static_cast<std::size_t>(jacobianGroups));
        compressedHessian = myalloc2(static_cast<std::size_t>(n), static_cast<std::size_t>(hessianGroups));
        constraints.resize(static_cast<std::size_t>(n));
        gradient.resize(static_cast<std::size_t>(n));
        std::size_t hessianEntries = 0;
        for (int r = 0; r < n; ++r) {
            for (unsigned int k = 1; k <= hessianRows[r][0]; ++k) hessianEntries += hessianRows[r][k] >= static_cast<unsigned int>(r);
        }
        hessian.resize(hessianEntries);
        mergeLinearEntries();
        jacobian.resize(jacobianColumns.size());
    }

    void mergeLinearEntries() {
        jacobianStarts.push_back(0);
        for (int r = 0; r < n; ++r) {
            const Neighbours v = neighboursOf(r, n);
            std::map<int, std::pair<int, double>> row;  // column -> (colour, constant)
            for (unsigned int e = 1; e <= nonlinearRows[r][0]; ++e) {
                const int c = static_cast<int>(nonlinearRows[r][e]);
                row[c] = {jacobianColour[c], 0.0};
            }
            for (const auto& [c, constant] : {std::pair<int, double>{v.a, kLinearA}, {v.e, kLinearE}}) {
                if (row.count(c) == 0) row[c] = {-1, 0.0};
                row[c].second += constant;
            }
            for (const auto& [c, entry] : row) {
                jacobianColumns.push_back(c);
                entryColour.push_back(entry.first);
                entryConstant.push_back(entry.second);
            }
            jacobianStarts.push_back(static_cast<int>(jacobianColumns.size()));
        }
    }

    ~Reference() {
        for (unsigned int* row : nonlinearRows) std::free(row);
        for (unsigned int* row : hessianRows) std::free(row);
        myfree2(jacobianSeed);
        myfree2(hessianSeed);
        myfree2(compressedJacobian);
        myfree2(compressedHessian);
    }

    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    void objectiveAndGradient(const double* x) {
        zos_forward(kObjectiveTag, 1, n, 1, x, &objective);
        double one = 1.0;
        fos_reverse(kObjectiveTag, 1, n, &one, gradient.data());
    }

    void constraintsAndJacobian(const double* x) {
        fov_forward(kConstraintTag, n, n, jacobianGroups, x, jacobianSeed, constraints.data(), compressedJacobian);
        for (int r = 0; r < n; ++r) {
            const Neighbours v = neighboursOf(r, n);
            constraints[r] += kLinearA * x[v.a] + kLinearE * x[v.e];
            for (int k = jacobianStarts[r]; k < jacobianStarts[r + 1]; ++k) {
                const int colour = entryColour[k];
                jacobian[k] = entryConstant[k] + (colour < 0 ? 0.0 : compressedJacobian[r][colour]);
            }
        }
    }

    // Entry (i, j), j >= i, is row j of the product with column i's group.
    void lagrangianHessian(double* x) {
        hess_mat(kLagrangianTag, n, hessianGroups, x, hessianSeed, compressedHessian);
        std::size_t k = 0;
        for (int i = 0; i < n; ++i) {
            for (unsigned int e = 1; e <= hessianRows[i][0]; ++e) {
                const unsigned int j = hessianRows[i][e];
                if (j >= static_cast<unsigned int>(i)) hessian[k++] = compressedHessian[j][hessianColour[i]];
            }
        }
    }
};

// ---- timing ----

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The points the evaluations cycle through, each new to the one before.
constexpr int kPoints = 4;

// Seconds per call of ours and of the reference: the fastest of several
// rounds of about 20 ms each, the two taking turns so that both meet the
// machine in the same state. Each side makes one call and then a multiple of
// cycle calls, so with cycle kPoints both end on the same point.
std::pair<double, double> timePerCall(const std::function<void()>& ours, const std::function<void()>& reference,
                                      int cycle = kPoints) {
    auto callsFor = [cycle](const std::function<void()>& f) {
        const double once = std::max(secondsOf(f), 1e-7);
        const int calls = std::max(1, static_cast<int>(0.02 / once));
        return (calls + cycle - 1) / cycle * cycle;
    };
    const int oursCalls = callsFor(ours);
    const int referenceCalls = callsFor(reference);
    double best[2] = {1e300, 1e300};
    for (int round = 0; round < 9; ++round) {
        best[0] = std::min(best[0], secondsOf([&] { for (int c = 0; c < oursCalls; ++c) ours(); }) / oursCalls);
        best[1] = std::min(best[1], secondsOf([&] {
                               for (int c = 0; c < referenceCalls; ++c) reference();
                           }) / referenceCalls);
    }
    return {best[0], best[1]};
}

double g_worstRatio = 0.0;
bool g_allAgree = true;

// inRatio false: a figure beside the sparse model's, not counted in the RATIO line.
void report(const std::string& what, int n, std::pair<double, double> seconds, bool inRatio = true) {
    const double ratio = seconds.first / seconds.second;
    if (inRatio) g_worstRatio = std::max(g_worstRatio, ratio);
    std::printf("%-36s N=%-6d ours %10.1f us   adolc %10.1f us   ratio %.3f%s\n", what.c_str(), n, seconds.first * 1e6,
                seconds.second * 1e6, ratio, inRatio ? "" : "   (not in the ratio)");
}

double largestDifference(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return 1e300;
    double worst = 0.0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        worst = std::max(worst, std::fabs(a[k] - b[k]) / std::max(1.0, std::fabs(b[k])));
    }
    return worst;
}

void check(const std::string& what, int n, double difference) {
    const bool ok = difference < 1e-10;
    g_allAgree = g_allAgree && ok;
    std::printf("check %-30s N=%-6d %s\n", what.c_str(), n, ok ? "ok" : "MISMATCH");
}

std::vector<std::vector<double>> pointsFor(int n) {
    std::vector<std::vector<double>> points(kPoints, std::vector<double>(static_cast<std::size_t>(n)));
    for (std::size_t p = 0; p < points.size(); ++p) {
        for (int j = 0; j < n; ++j) points[p][static_cast<std::size_t>(j)] = 0.5 + 0.3 * std::sin(j + 7.0 * p);
    }
    return points;
}

// What the last calls left, ours against the reference's, the quantity by quantity.
using EntryMap = std::map<std::pair<int, int>, double>;

double mapDifference(const EntryMap& ours, const EntryMap& theirs) {
    if (ours.size() != theirs.size()) return 1e300;
    std::vector<double> a;
    std::vector<double> b;
    for (const auto& entry : theirs) {
        const auto found = ours.find(entry.first);
        a.push_back(found != ours.end() ? found->second : 1e300);
        b.push_back(entry.second);
    }
    return largestDifference(a, b);
}

void checkObjective(const std::string& when, KsInstance& instance, const Reference& reference) {
    const int n = reference.n;
    check("objective value" + when, n, largestDifference({instance.m_mdObjectiveFunctionValues[0]}, {reference.objective}));
    const double* gradient = instance.m_mmdObjectiveGradients[0];
    check("objective gradient" + when, n,
          largestDifference(std::vector<double>(gradient, gradient + n), reference.gradient));
}

void checkConstraints(const std::string& when, KsInstance& instance, const Reference& reference) {
    const int n = reference.n;
    const double* values = instance.m_mdConstraintFunctionValues;
    check("constraint values" + when, n,
          largestDifference(std::vector<double>(values, values + n), reference.constraints));
    EntryMap ours;
    EntryMap theirs;
    const SparseJacobianMatrix* j = instance.m_jacobianPattern;
    for (int r = 0; r < n; ++r) {
        for (int s = j->starts[r]; s < j->starts[r + 1]; ++s) ours[{r, j->indexes[s]}] += j->values[s];
        for (int k = reference.jacobianStarts[r]; k < reference.jacobianStarts[r + 1]; ++k) {
            theirs[{r, reference.jacobianColumns[k]}] = reference.jacobian[k];
        }
    }
    check("Jacobian" + when, n, mapDifference(ours, theirs));
}

void checkHessian(const std::string& when, KsInstance& instance, const Reference& reference) {
    const int n = reference.n;
    EntryMap ours;
    EntryMap theirs;
    const SparseHessianMatrix* h = instance.m_lagrangianHessianPattern;
    for (int e = 0; e < h->hessDimension; ++e) ours[{h->hessRowIdx[e], h->hessColIdx[e]}] = h->hessValues[e];
    std::size_t k = 0;
    for (int i = 0; i < n; ++i) {
        for (unsigned int e = 1; e <= reference.hessianRows[i][0]; ++e) {
            const int jj = static_cast<int>(reference.hessianRows[i][e]);
            if (jj >= i) theirs[{i, jj}] = reference.hessian[k++];
        }
    }
    check("Lagrangian Hessian" + when, n, mapDifference(ours, theirs));
}

// Each side's evaluations, at the points of its own turn.
struct Evaluations {
    KsInstance& ours;
    Reference& theirs;
    std::vector<std::vector<double>>& points;
    std::vector<double> conLambda;
    double sigma = 1.0;
    std::size_t nextOurs = 0;
    std::size_t nextTheirs = 0;

    Evaluations(KsInstance& instance, Reference& reference, std::vector<std::vector<double>>& p)
        : ours(instance), theirs(reference), points(p), conLambda(static_cast<std::size_t>(reference.n)) {
        for (int i = 0; i < reference.n; ++i) conLambda[static_cast<std::size_t>(i)] = lambdaOf(i);
    }
    double* oursPoint() { return points[nextOurs++ % points.size()].data(); }
    double* theirsPoint() { return points[nextTheirs++ % points.size()].data(); }
    // The timed calls start again at the first point.
    void restart() { nextOurs = nextTheirs = 0; }
    bool samePoint() const { return nextOurs % points.size() == nextTheirs % points.size(); }

    void oursObjective() {
        double* x = oursPoint();
        ours.calculateAllObjectiveFunctionValues(x, nullptr, nullptr, true, 0);
        ours.calculateObjectiveFunctionGradient(x, nullptr, nullptr, -1, false, 1);
    }
    void oursConstraints() {
        double* x = oursPoint();
        ours.calculateAllConstraintFunctionValues(x, nullptr, nullptr, true, 0);
        ours.calculateAllConstraintFunctionGradients(x, nullptr, nullptr, false, 1);
    }
    void oursHessian() { ours.calculateLagrangianHessian(oursPoint(), &sigma, conLambda.data(), true, 2); }
    void theirsObjective() { theirs.objectiveAndGradient(theirsPoint()); }
    void theirsConstraints() { theirs.constraintsAndJacobian(theirsPoint()); }
    void theirsHessian() { theirs.lagrangianHessian(theirsPoint()); }
};

void benchmarkSize(int n) {
    std::vector<std::vector<double>> points = pointsFor(n);
    std::unique_ptr<KsInstance> instance;
    std::unique_ptr<Reference> reference;
    std::unique_ptr<Evaluations> run;
    // Each side's setup ends with a first evaluation of everything; ours
    // records its operations on the first one.
    const double oursSetup = secondsOf([&] {
        instance = buildInstance(n);
        instance->prepareDerivatives();
        instance->getJacobianSparsityPattern();
        instance->getLagrangianHessianSparsityPattern();
    });
    const double referenceSetup = secondsOf([&] { reference = std::make_unique<Reference>(n, points[0]); });
    run = std::make_unique<Evaluations>(*instance, *reference, points);
    const double oursFirst = secondsOf([&] {
        run->oursObjective();
        run->oursConstraints();
        run->oursHessian();
    });
    const double referenceFirst = secondsOf([&] {
        run->theirsObjective();
        run->theirsConstraints();
        run->theirsHessian();
    });

    const KsInstance::DerivativeSweepCounts sweeps = instance->getDerivativeSweepCounts();
    std::printf("N=%d: %d Jacobian entries, %d Hessian entries; ours sweeps Jacobian %d (%s), Hessian %d%s; "
                "adolc directions Jacobian %d, Hessian %d\n",
                n, instance->m_iJacobianValueCount, instance->m_lagrangianHessianPattern->hessDimension,
                sweeps.jacobianSweeps, sweeps.jacobianByForwardSweeps ? "forward" : "reverse", sweeps.hessianSweeps,
                sweeps.hessianSweepsFillJacobian ? " (also giving the Jacobian)" : "", reference->jacobianGroups,
                reference->hessianGroups);
    std::printf("setup (build, patterns, tapes, first evaluation) N=%-6d ours %8.1f ms   adolc %8.1f ms   "
                "(first evaluation ours %.1f ms, adolc %.1f ms; not in the ratio)\n",
                n, (oursSetup + oursFirst) * 1e3, (referenceSetup + referenceFirst) * 1e3, oursFirst * 1e3,
                referenceFirst * 1e3);

    Evaluations& e = *run;
    e.restart();
    report("objective value and gradient", n,
           timePerCall([&] { e.oursObjective(); }, [&] { e.theirsObjective(); }));
    check("same point, objective", n, e.samePoint() ? 0.0 : 1e300);
    checkObjective(" (timed)", *instance, *reference);
    e.restart();
    report("constraint values and Jacobian", n,
           timePerCall([&] { e.oursConstraints(); }, [&] { e.theirsConstraints(); }));
    check("same point, constraints", n, e.samePoint() ? 0.0 : 1e300);
    checkConstraints(" (timed)", *instance, *reference);
    e.restart();
    report("Lagrangian Hessian", n, timePerCall([&] { e.oursHessian(); }, [&] { e.theirsHessian(); }));
    check("same point, Hessian", n, e.samePoint() ? 0.0 : 1e300);
    checkHessian(" (timed)", *instance, *reference);
}

// ---- beside the sparse model ----

// An instance with one objective tree and no constraints.
std::unique_ptr<KsInstance> objectiveOnly(int n, KsnLNode* tree) {
    std::unique_ptr<KsInstance> instance = withOneObjective(n);
    setTrees(*instance, {{-1, tree}});
    return instance;
}

// A dense Hessian: exp(0.001 (x_0 + ... + x_{n-1})), every column a sweep of
// its own, against ADOL-C's dense Hessian driver.
void benchmarkDenseHessian(int n) {
    std::vector<KsnLNode*> terms;
    for (int j = 0; j < n; ++j) {
        auto* v = static_cast<KsnLNodeVariable*>(variable(j));
        v->coef = 0.001;
        terms.push_back(v);
    }
    std::unique_ptr<KsInstance> instance;
    std::vector<std::vector<double>> points = pointsFor(n);
    const double oursSetup = secondsOf([&] {
        instance = objectiveOnly(n, node<KsnLNodeExp>({node<KsnLNodeSum>(terms)}));
        instance->prepareDerivatives();
        instance->getJacobianSparsityPattern();
        instance->getLagrangianHessianSparsityPattern();
    });
    const short tag = 4;
    const double referenceSetup = secondsOf([&] {
        tape(tag, points[0], [](std::vector<adouble>& x) {
            adouble sum = 0.0;
            for (adouble& v : x) sum += 0.001 * v;
            return std::vector<adouble>{exp(sum)};
        });
    });
    double** H = myalloc2(static_cast<std::size_t>(n), static_cast<std::size_t>(n));
    double sigma = 1.0;
    double noConstraints = 0.0;
    const SparseHessianMatrix* h =
        instance->calculateLagrangianHessian(points[1].data(), &sigma, &noConstraints, true, 2);
    hessian(tag, n, points[1].data(), H);
    std::vector<double> ours(h->hessValues, h->hessValues + h->hessDimension);
    std::vector<double> theirs;
    for (int i = 0; i < n; ++i) {
        for (int j = i; j < n; ++j) theirs.push_back(H[j][i]);
    }
    check("dense Lagrangian Hessian", n, largestDifference(ours, theirs));
    std::printf("setup, dense Hessian                 N=%-6d ours %10.1f ms   adolc %10.1f ms   (not in the ratio)\n",
                n, oursSetup * 1e3, referenceSetup * 1e3);
    std::size_t next = 0;
    auto point = [&]() -> double* { return points[next++ % points.size()].data(); };
    report("Lagrangian Hessian, dense", n,
           timePerCall([&] { instance->calculateLagrangianHessian(point(), &sigma, &noConstraints, true, 2); },
                       [&] { hessian(tag, n, point(), H); }, 1),
           false);
    myfree2(H);
}

// The setup of a long chain x_0 x_1 + x_1 x_2 + ...: patterns and the first
// Hessian, against ADOL-C's recording and Hessian pattern.
void benchmarkChainSetup(int n) {
    std::vector<KsnLNode*> terms;
    for (int i = 0; i + 1 < n; ++i) terms.push_back(node<KsnLNodeTimes>({variable(i), variable(i + 1)}));
    std::vector<double> x(static_cast<std::size_t>(n), 0.5);
    double sigma = 1.0;
    double noConstraints = 0.0;
    std::unique_ptr<KsInstance> instance = objectiveOnly(n, node<KsnLNodeSum>(terms));
    const double ours = secondsOf([&] {
        instance->prepareDerivatives();
        instance->getJacobianSparsityPattern();
        instance->getLagrangianHessianSparsityPattern();
        instance->calculateLagrangianHessian(x.data(), &sigma, &noConstraints, true, 2);
    });
    std::vector<unsigned int*> rows(static_cast<std::size_t>(n), nullptr);
    const short tag = 5;
    const double reference = secondsOf([&] {
        tape(tag, x, [](std::vector<adouble>& v) {
            adouble sum = 0.0;
            for (std::size_t i = 0; i + 1 < v.size(); ++i) sum += v[i] * v[i + 1];
            return std::vector<adouble>{sum};
        });
        hess_pat(tag, n, x.data(), rows.data(), 0);
    });
    for (unsigned int* row : rows) std::free(row);
    std::printf("setup, chain of products             N=%-6d ours %10.1f ms   adolc %10.1f ms   (not in the ratio; "
                "ours includes the first Hessian, %d entries)\n",
                n, ours * 1e3, reference * 1e3, instance->m_lagrangianHessianPattern->hessDimension);
}

}  // namespace

int main() {
    for (int n : {1250, 2500, 5000, 10000, 20000, 40000, 80000}) benchmarkSize(n);
    benchmarkDenseHessian(1000);
    benchmarkChainSetup(100000);
    if (!g_allAgree) std::printf("results differ from ADOL-C: the ratio below is not meaningful\n");
    std::printf("RATIO derivatives %.3f\n", g_worstRatio);
    return g_allAgree ? 0 : 1;
}
