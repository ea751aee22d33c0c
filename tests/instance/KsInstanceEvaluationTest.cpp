/*
 * Checks KsInstance's function values, gradients, Jacobian and Lagrangian Hessian against
 * hand-written formulas, tree evaluation and central differences. A test describes a problem as a
 * TestModel, turns it into an instance with buildInstance, evaluates at chosen points and compares
 * the returned or stored arrays. Rows are addressed by one index: constraints from 0 upwards,
 * objectives as -1, -2 and so on. The instance keeps its results between calls and the newX
 * argument says whether the point has moved, so the order of calls matters, and the caching cases
 * test just that. Further tests count the derivative sweeps for given sparsity structures, run
 * very deep and very dense rows, and pin the error messages.
 */
#include "CentralDifference.h"
#include "ErrorMessage.h"
#include "KsInstance.h"
#include "KsTreeEdits.h"
#include "NonlinearBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace nltest;
using kstest::errorMessageOf;
using Point = std::vector<double>;

// ---- the finite-difference harness ----

// erf as the expression nodes evaluate and record it.
double erfOfNodes(double c) { return std::tanh(c * (1.128409090909091 + 0.10113636363636364 * c * c)); }

// Every operator with a tape rule, linear terms on tree variables (moved into
// the trees), beside them (constant slots) and with value 0, quadratic terms
// in an objective and a constraint that have trees and in a row of its own,
// two nl elements for one row. With fewRows the rows c2, c4, c5 and c7 keep
// only their linear terms, which leaves at least as many nonlinear variables
// as trees.
TestModel harnessModel(bool fewRows) {
    TestModel s;
    // Nonlinear terms touch x0 to x4 in both variants, while x5 and x6 occur in linear terms
    // alone. The count of nonlinear variables therefore stays at 5 and fewRows changes just the
    // number of rows with a tree.
    s.variables = 7;
    // Position k in this list is row -1 - k in the other lists, so the first objective gets 2 x0 +
    // 1.5 x5 and the second has no linear part.
    s.objectives = {{{0, 2.0}, {5, 1.5}}, {}};
    s.objectiveConstants = {4.0, -1.0};
    s.constraints = 8;
    // Four constants for eight constraints: the hand-written rows take the other four as 0.
    s.constraintConstants = {1.0, 0.0, 0.0, -2.0};
    // Each entry is row, variable, coefficient. In row 0, x0 also occurs in the row's nonlinear
    // part and x5 does not, and x2 has coefficient 0 although its nonlinear partial is not 0. Row
    // 6 is purely linear, so its Jacobian entries stay at 1 and -1 at any point.
    s.linear = {{0, 0, 3.0}, {0, 5, 4.0}, {0, 2, 0.0}, {1, 1, -1.0}, {2, 4, 2.0},
                {4, 3, 1.0}, {5, 6, 1.0}, {6, 5, 1.0}, {6, 6, -1.0}};
    // Each entry is row, two variables, coefficient, with no factor of one half: the second is 1.5
    // x1 squared in constraint 1, whose second derivative is 3.
    s.quadratic = {{-1, 3, 4, 0.5}, {1, 1, 1, 1.5}};
    // The two elements for row 0, here and at the end of the list, must add up; harnessConstraints
    // has the exponential, the logarithm and the square root in one sum.
    s.nl = {
        {-1, op<KsnLNodePlus>({op<KsnLNodeTimes>({x(0), x(1)}), op<KsnLNodePower>({x(2), num(3)})})},
        {-2, op<KsnLNodeDivide>({op<KsnLNodeSin>({x(1)}), op<KsnLNodePlus>({num(2), op<KsnLNodeSquare>({x(3)})})})},
        {0, op<KsnLNodeMinus>({op<KsnLNodeExp>({op<KsnLNodeTimes>({num(0.5), x(0)})}),
                                op<KsnLNodeLn>({op<KsnLNodePlus>({x(1), num(3)})})})},
        {1, op<KsnLNodeProduct>({x(0), x(2), op<KsnLNodeCos>({x(3)})})},
        {3, op<KsnLNodeSum>({op<KsnLNodeErf>({op<KsnLNodeTimes>({num(0.4), x(3)})}),
                              op<KsnLNodePower>({op<KsnLNodePlus>({x(0), num(4)}), op<KsnLNodeTimes>({num(0.2), x(1)})}),
                              op<KsnLNodePower>({op<KsnLNodePlus>({op<KsnLNodeSquare>({x(2)}), num(1)}), num(1.5)})})},
        {0, op<KsnLNodeSqrt>({op<KsnLNodePlus>({op<KsnLNodeSquare>({x(2)}), num(1)})})},
    };
    // With these additions nine rows hold nonlinear terms (-1, -2, 0 to 5 and 7) against 5
    // nonlinear variables; without them five rows do (-1, -2, 0, 1 and 3). That moves the
    // comparison of variables with trees from 5 < 9 to 5 < 5, which is false.
    if (!fewRows) {
        // Row 5 has no nl element, so its nonlinear part comes from this product alone.
        s.quadratic.push_back({5, 1, 4, 2.5});
        // The absolute value has its kink at x1 = 2.5. The points of harnessPoint keep x1 near 1.5
        // or lower, so differences never straddle it.
        s.nl.push_back({2, op<KsnLNodeNegate>({op<KsnLNodeAbs>({op<KsnLNodeMinus>({x(1, 2.0), num(5)})})})});
        s.nl.push_back({4, op<KsnLNodeSum>({op<KsnLNodeTimes>({leaf<KsnLNodePI>(), x(1)}), leaf<KsnLNodeE>(),
                                             op<KsnLNodeTimes>({x(2), x(3)})})});
        s.nl.push_back({7, op<KsnLNodePlus>({op<KsnLNodeDivide>({num(1), op<KsnLNodePlus>({x(4), num(2)})}),
                                             op<KsnLNodePower>({num(2), x(3)})})});
    }
    return s;
}

// The same rows written out by hand.
std::vector<double> harnessObjectives(const Point& v) {
    // Terms from all four sources of the model (nl, quadratic, linear, constant) are summed here
    // by hand. Any change to harnessModel has to be repeated here or in harnessConstraints, or the
    // comparison fails.
    return {v[0] * v[1] + std::pow(v[2], 3) + 0.5 * v[3] * v[4] + 2 * v[0] + 1.5 * v[5] + 4,
            std::sin(v[1]) / (2 + v[3] * v[3]) - 1};
}

// Uses erfOfNodes for row 3 because std::erf differs from that approximation by far more than the
// 1e-12 allowed for values.
std::vector<double> harnessConstraints(const Point& v, bool fewRows) {
    // Switches off the nonlinear part of rows 2, 4, 5 and 7 by a factor of 0, so fewRows leaves 2
    // x4, x3, x6 and 0 there. The factor works because those parts are finite at the points used;
    // 0 times infinity would be NaN.
    const double all = fewRows ? 0.0 : 1.0;
    return {std::exp(0.5 * v[0]) - std::log(v[1] + 3) + std::sqrt(v[2] * v[2] + 1) + 3 * v[0] + 4 * v[5] + 1,
            v[0] * v[2] * std::cos(v[3]) + 1.5 * v[1] * v[1] - v[1],
            all * -std::fabs(2 * v[1] - 5) + 2 * v[4],
            erfOfNodes(0.4 * v[3]) + std::pow(v[0] + 4, 0.2 * v[1]) + std::pow(v[2] * v[2] + 1, 1.5) - 2,
            all * (M_PI * v[1] + M_E + v[2] * v[3]) + v[3],
            all * 2.5 * v[1] * v[4] + v[6],
            v[5] - v[6],
            all * (1 / (v[4] + 2) + std::pow(2.0, v[3]))};
}

// Walks the compressed rows: the entries of row r lie from starts[r] up to but not including
// starts[r + 1], so starts must hold m + 1 offsets. An empty row has equal offsets and adds
// nothing.
std::vector<kstest::MatrixEntry> jacobianEntries(const SparseJacobianMatrix& j, int m) {
    std::vector<kstest::MatrixEntry> entries;
    for (int r = 0; r < m; ++r) {
        for (int s = j.starts[r]; s < j.starts[r + 1]; ++s) {
            entries.push_back({static_cast<std::size_t>(r), static_cast<std::size_t>(j.indexes[s]), j.values[s]});
        }
    }
    return entries;
}

// The Hessian is stored as parallel arrays of row, column and value, and hessDimension counts the
// stored entries, not the variables: a full pattern on 4 variables gives 10.
std::vector<kstest::MatrixEntry> hessianEntries(const SparseHessianMatrix& h) {
    std::vector<kstest::MatrixEntry> entries;
    for (int k = 0; k < h.hessDimension; ++k) {
        entries.push_back({static_cast<std::size_t>(h.hessRowIdx[k]), static_cast<std::size_t>(h.hessColIdx[k]),
                           h.hessValues[k]});
    }
    return entries;
}

// Checks everything evaluated at v against the hand-written rows and their
// central differences; absent Jacobian and Hessian entries must difference to 0.
struct HarnessCheck {
    // Held by reference and read through its public members after each evaluation, so the instance
    // must outlive the check and hold the results for the point passed in.
    KsInstance& instance;
    bool fewRows;
    // One weight for each objective, then one for each constraint. Both start empty and are
    // refilled every round; lagrangian() indexes them by the row counts, so they need 2 and 8
    // entries before hessian() runs.
    std::vector<double> objLambda;
    std::vector<double> conLambda;

    // Weights objectives and constraints with plus signs alike, the sign convention the instance's
    // Hessian is held to. The weights must be the ones passed to calculateLagrangianHessian, or
    // the differences describe another function.
    double lagrangian(const Point& v) const {
        double sum = 0.0;
        const std::vector<double> f = harnessObjectives(v);
        const std::vector<double> g = harnessConstraints(v, fewRows);
        for (std::size_t i = 0; i < f.size(); ++i) sum += objLambda[i] * f[i];
        for (std::size_t i = 0; i < g.size(); ++i) sum += conLambda[i] * g[i];
        return sum;
    }

    // Reads the stored arrays rather than a returned pointer, so it also shows that a Hessian call
    // has left current values behind. Both sides are evaluated directly, with no differencing,
    // which allows the tight 1e-12.
    void values(const Point& v) const {
        const double* f = instance.m_mdObjectiveFunctionValues;
        const double* g = instance.m_mdConstraintFunctionValues;
        EXPECT_TRUE(kstest::allNear(std::vector<double>(f, f + 2), harnessObjectives(v), 1e-12));
        EXPECT_TRUE(kstest::allNear(std::vector<double>(g, g + 8), harnessConstraints(v, fewRows), 1e-12));
    }

    // The stored gradients are dense, 7 entries for each objective, and are indexed from 0, unlike
    // the row argument of calculateObjectiveFunctionGradient, where objective i is -1 - i. The
    // looser 1e-7 leaves room for the truncation and rounding of a first difference.
    void gradients(const Point& v) const {
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE("objective " + std::to_string(i));
            const double* g = instance.m_mmdObjectiveGradients[i];
            const auto f = [i](const Point& p) { return harnessObjectives(p)[static_cast<std::size_t>(i)]; };
            EXPECT_TRUE(kstest::allNear(std::vector<double>(g, g + 7), kstest::centralGradient(f, v), 1e-7));
        }
    }

    // Expanding to a dense 8 by 7 matrix is what tests the pattern too: a position missing from
    // the pattern stays 0 here and fails if the differenced row depends on that variable.
    void jacobian(const Point& v) const {
        const std::vector<double> ours = kstest::denseFromEntries(8, 7, jacobianEntries(*instance.m_jacobianPattern, 8));
        const auto g = [this](const Point& p) { return harnessConstraints(p, fewRows); };
        EXPECT_TRUE(kstest::allNear(ours, kstest::centralJacobian(g, v), 1e-7));
    }

    void hessian(const Point& v) const {
        // The pattern holds one triangle, while the differenced Hessian is full, hence the
        // symmetric expansion asked for by the last argument.
        const std::vector<double> ours =
            kstest::denseFromEntries(7, 7, hessianEntries(*instance.m_lagrangianHessianPattern), true);
        const auto l = [this](const Point& p) { return lagrangian(p); };
        // Second differences divide rounding error by a squared step, so the tolerance is wider
        // than for the first-order checks.
        EXPECT_TRUE(kstest::allNear(ours, kstest::centralHessian(l, v), 1e-5));
    }
};

// Moves each coordinate by at most 0.3 from a base point chosen so that all rows are smooth there:
// x1 + 3 stays near 3.9 or above for the logarithm, x0 + 4 stays at about 4 or above for the
// power, and x4 + 2 stays clear of 0 for the division.
Point harnessPoint(std::mt19937& random) {
    const Point base = {0.3, 1.2, -0.7, 0.4, 0.9, 1.1, -0.2};
    std::uniform_real_distribution<double> shift(-0.3, 0.3);
    Point v = base;
    for (double& value : v) value += shift(random);
    return v;
}

// Objective values and gradients, constraint values and the Jacobian by its
// slots, and the Lagrangian Hessian with random multipliers, at points other
// than the recording point, in the order a solver asks for them and with
// the Hessian first at a new point; once with fewer nonlinear variables than
// trees (forward sweeps for the Jacobian) and once with more (reverse sweeps).
TEST(KsInstanceEvaluation, HarnessAgainstCentralDifferences) {
    for (bool fewRows : {false, true}) {
        SCOPED_TRACE(fewRows ? "N >= R" : "N < R");
        std::unique_ptr<KsInstance> instance = buildInstance(harnessModel(fewRows));
        instance->prepareDerivatives();
        const int n = instance->m_iNumberOfNonlinearVariables;
        const int trees = static_cast<int>(instance->getAllNonlinearExpressionTreesMod().size());
        // Guards the premise of the test: the two variants must fall on different sides of this
        // comparison, or one sweep direction would go untested.
        EXPECT_EQ(n < trees, !fewRows);
        // The checks read the Jacobian and Hessian patterns straight from the instance, so both
        // structures are requested before the first evaluation.
        instance->getJacobianSparsityPattern();
        instance->getLagrangianHessianSparsityPattern();

        // Fixed seeds make a failing round repeatable, and the two variants get different points
        // and weights.
        std::mt19937 random(fewRows ? 11u : 7u);
        std::uniform_real_distribution<double> weight(-2.0, 2.0);
        HarnessCheck check{*instance, fewRows, {}, {}};
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            Point v = harnessPoint(random);
            check.objLambda = {weight(random), weight(random)};
            // The vector outlives the round, so without clearing it the new weights would land
            // behind the old ones and lagrangian() would go on using those of round 0.
            check.conLambda.clear();
            for (int i = 0; i < 8; ++i) check.conLambda.push_back(weight(random));
            double* xs = v.data();
            double* ob = check.objLambda.data();
            double* co = check.conLambda.data();
            // Even rounds climb from values to first order to second order at one point: the first
            // call announces the new point and the later ones pass false for newX. Odd rounds ask
            // for second order at once, so values, gradients and Jacobian must all come from that
            // single call.
            if (round % 2 == 0) {
                instance->calculateAllObjectiveFunctionValues(xs, nullptr, nullptr, true, 0);
                instance->calculateObjectiveFunctionGradient(xs, nullptr, nullptr, -1, false, 1);
                instance->calculateObjectiveFunctionGradient(xs, nullptr, nullptr, -2, false, 1);
                instance->calculateAllConstraintFunctionValues(xs, nullptr, nullptr, false, 0);
                instance->calculateAllConstraintFunctionGradients(xs, nullptr, nullptr, false, 1);
                check.values(v);
                check.gradients(v);
                check.jacobian(v);
                // The last argument is the number of objective multipliers, 2 here, so both
                // objectives weigh in the Hessian.
                instance->calculateLagrangianHessian(xs, ob, co, false, 2, 2);
            } else {
                instance->calculateLagrangianHessian(xs, ob, co, true, 2, 2);
                check.values(v);
            }
            // Second order refreshes the gradients and the Jacobian as well.
            check.gradients(v);
            check.jacobian(v);
            check.hessian(v);
        }
        // Forward sweeps are expected for 5 variables against nine rows with nonlinear terms,
        // reverse sweeps for 5 against five: a tie goes to reverse.
        EXPECT_EQ(instance->getDerivativeSweepCounts().jacobianByForwardSweeps, !fewRows);
    }
}

// One structure with the sweeps it should cost. The last flag says whether the Hessian's own
// sweeps also deliver the Jacobian, which decides if second order needs separate Jacobian sweeps.
struct SweepCase {
    const char* name;
    TestModel model;
    int jacobianSweeps;
    bool byForwardSweeps;
    int hessianSweeps;
    bool hessianFillsJacobian;
};

// Neighbouring rows share one variable and rows two apart share none, so alternate rows can share
// a reverse sweep: 2 sweeps in all. The Hessian is tridiagonal, where columns three apart have no
// row in common: 3 sweeps. Neither number depends on n.
TestModel chainOf(int n) {
    // Objective: sum of exp(x_i) x_{i+1}; constraints x_i x_{i+1}.
    TestModel s;
    s.variables = n;
    s.objectives = {{}};
    // n variables give n - 1 neighbouring pairs. With the objective that makes n trees for n
    // nonlinear variables, the tie that selects reverse sweeps.
    s.constraints = n - 1;
    for (int i = 0; i + 1 < n; ++i) {
        s.nl.push_back({-1, op<KsnLNodeTimes>({op<KsnLNodeExp>({x(i)}), x(i + 1)})});
        s.nl.push_back({i, op<KsnLNodeTimes>({x(i), x(i + 1)})});
    }
    return s;
}

// All five rows use both variables, so no two rows can share a reverse sweep and reverse would
// cost 5, whereas forward costs one sweep for each of the 2 columns.
TestModel rowsOfTwoVariables() {
    TestModel s{2, {}, {}, 5, {}, {}, true, {}, {}};
    for (int i = 0; i < 5; ++i) {
        s.nl.push_back({i, op<KsnLNodeTimes>({op<KsnLNodeSin>({x(0, 1.0 + i)}), x(1)})});
    }
    return s;
}

// The product couples all five variables, so the Hessian needs 5 sweeps although the second row
// alone has a diagonal one. Both rows are full, which gives 2 reverse sweeps for the Jacobian
// against 5 forward ones.
TestModel rowsOfFiveVariables() {
    return {5, {}, {}, 2, {}, {}, true, {},
            {{0, op<KsnLNodeProduct>({x(0), x(1), x(2), x(3), x(4)})},
             {1, op<KsnLNodeSum>({op<KsnLNodeExp>({x(0)}), op<KsnLNodeExp>({x(1)}), op<KsnLNodeExp>({x(2)}),
                                  op<KsnLNodeExp>({x(3)}), op<KsnLNodeExp>({x(4)})})}}};
}

// A diagonal Hessian lets all four columns share one sweep, but along that shared direction the
// row yields only the sum of its four partials. The Jacobian therefore cannot be read from the
// Hessian's sweep and takes one reverse sweep of its own.
TestModel denseRowSeparableHessian() {
    return {4, {}, {}, 1, {}, {}, true, {},
            {{0, op<KsnLNodeSum>({op<KsnLNodeExp>({x(0)}), op<KsnLNodeExp>({x(1)}), op<KsnLNodeExp>({x(2)}),
                                  op<KsnLNodeExp>({x(3)})})}}};
}

// The sweeps each evaluation makes, and the values they give, for structures
// where columns or rows share sweeps; a chain needs as many sweeps at any length.
TEST(KsInstanceEvaluation, SweepsByGroups) {
    const std::vector<SweepCase> cases = {
        {"two variables in five rows: forward", rowsOfTwoVariables(), 2, true, 2, true},
        {"five variables in two rows: reverse", rowsOfFiveVariables(), 2, false, 5, true},
        {"one dense row with a diagonal Hessian", denseRowSeparableHessian(), 1, false, 1, false},
        {"chain of 20", chainOf(20), 2, false, 3, true},
        {"chain of 40", chainOf(40), 2, false, 3, true},
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<KsInstance> instance = buildInstance(c.model);
        const int n = instance->getVariableNumber();
        const int m = instance->getConstraintNumber();
        Point v(static_cast<std::size_t>(n));
        // Repeats the values 0.2, 0.3, 0.4, 0.5 and 0.6, so long chains stay in a range where exp
        // is moderate and differencing is accurate.
        for (int j = 0; j < n; ++j) v[static_cast<std::size_t>(j)] = 0.2 + 0.1 * (j % 5);
        // Passed for the models without an objective as well, since a null objective multiplier is
        // an error.
        std::vector<double> objLambda(1, 1.5);
        std::vector<double> conLambda(static_cast<std::size_t>(m));
        // Gives 1, 0.7, 0.4, 0.1, -0.2 and so on. No integer i makes it 0, so each constraint
        // contributes to the Hessian being checked.
        for (int i = 0; i < m; ++i) conLambda[static_cast<std::size_t>(i)] = 1.0 - 0.3 * i;
        instance->getJacobianSparsityPattern();
        // Asks for second order directly at a new point. The Jacobian compared further down comes
        // from this call too, whether or not the Hessian sweeps fill it.
        instance->calculateLagrangianHessian(v.data(), objLambda.data(), conLambda.data(), true, 2);

        // Copied before the first-order evaluation at the end of the loop, so the counts belong to
        // the second-order request.
        const KsInstance::DerivativeSweepCounts counts = instance->getDerivativeSweepCounts();
        EXPECT_EQ(counts.jacobianSweeps, c.jacobianSweeps);
        EXPECT_EQ(counts.jacobianByForwardSweeps, c.byForwardSweeps);
        EXPECT_EQ(counts.hessianSweeps, c.hessianSweeps);
        EXPECT_EQ(counts.hessianSweepsFillJacobian, c.hessianFillsJacobian);

        // The rows through the trees, as the reference.
        auto rows = [&](const Point& p) {
            std::vector<double> g(static_cast<std::size_t>(m));
            KsInstance& i = *instance;
            for (int r = 0; r < m; ++r) {
                // The root alone is the whole row because these models have no constants, linear
                // or quadratic terms, and every constraint has an nl element.
                g[static_cast<std::size_t>(r)] = i.getNonlinearExpressionTree(r)->m_rootNode->calculateFunction(p.data());
            }
            return g;
        };
        auto lagrangian = [&](const Point& p) {
            // Row -1 is looked up only when the model has an objective; otherwise the constraints
            // alone make up the Lagrangian.
            double sum = c.model.objectives.empty()
                             ? 0.0
                             : objLambda[0] * instance->getNonlinearExpressionTree(-1)->m_rootNode->calculateFunction(p.data());
            const std::vector<double> g = rows(p);
            for (int r = 0; r < m; ++r) sum += conLambda[static_cast<std::size_t>(r)] * g[static_cast<std::size_t>(r)];
            return sum;
        };
        const std::vector<double> jacobian = kstest::denseFromEntries(
            static_cast<std::size_t>(m), static_cast<std::size_t>(n), jacobianEntries(*instance->m_jacobianPattern, m));
        EXPECT_TRUE(kstest::allNear(jacobian, kstest::centralJacobian(rows, v), 1e-7));
        const std::vector<double> hessian = kstest::denseFromEntries(
            static_cast<std::size_t>(n), static_cast<std::size_t>(n), hessianEntries(*instance->m_lagrangianHessianPattern),
            true);
        EXPECT_TRUE(kstest::allNear(hessian, kstest::centralHessian(lagrangian, v), 1e-5));

        // A first-order evaluation at another point takes its own sweeps.
        for (double& value : v) value += 0.05;
        // Matters most where the Hessian sweeps had filled the Jacobian: first order alone must
        // produce the entries without them. The result goes into the same pattern object, so
        // values left from the earlier point would show up against the new differences.
        instance->calculateAllConstraintFunctionGradients(v.data(), nullptr, nullptr, true, 1);
        const std::vector<double> moved = kstest::denseFromEntries(
            static_cast<std::size_t>(m), static_cast<std::size_t>(n), jacobianEntries(*instance->m_jacobianPattern, m));
        EXPECT_TRUE(kstest::allNear(moved, kstest::centralJacobian(rows, v), 1e-7));
    }
}

// 300,000 quadratic terms folded into one objective make a tree 300,000
// plus nodes deep. 18,750 terms for each ordered pair of four variables:
// f = 18750 (x0 + x1 + x2 + x3)^2.
TEST(KsInstanceEvaluation, DeepFoldedRow) {
    TestModel s;
    s.variables = 4;
    s.objectives = {{}};
    // The index pairs repeat every 16 terms, and 300000 / 16 = 18750. A traversal that recursed
    // once per level of such a tree would risk exhausting the call stack, so building, evaluating
    // and differentiating are all exercised on it.
    for (int i = 0; i < 300000; ++i) s.quadratic.push_back({-1, i % 4, (i / 4) % 4, 1.0});
    std::unique_ptr<KsInstance> instance = buildInstance(s);
    instance->getJacobianSparsityPattern();
    Point v = {0.5, -1.0, 2.0, 0.25};
    // 0.5 - 1 + 2 + 0.25 = 1.75, which makes f = 18750 * 3.0625 = 57421.875 and each partial 2 *
    // 18750 * 1.75 = 65625.
    const double sum = 1.75;
    const double f = 18750.0 * sum * sum;

    // The two-argument overload evaluates the tree and the five-argument one the tape, so both
    // paths have to cope with the depth. The tolerance is relative to f because 300,000 additions
    // accumulate rounding.
    EXPECT_NEAR(instance->calculateAllObjectiveFunctionValues(v.data(), true)[0], f, 1e-12 * f);
    EXPECT_NEAR(instance->calculateAllObjectiveFunctionValues(v.data(), nullptr, nullptr, true, 0)[0], f, 1e-12 * f);
    const double* gradient = instance->calculateObjectiveFunctionGradient(v.data(), nullptr, nullptr, -1, false, 1);
    EXPECT_TRUE(kstest::allNear(std::vector<double>(gradient, gradient + 4), Point(4, 2.0 * 18750.0 * sum), 1e-12));
    double one[] = {1.0};
    // The model has no constraints, yet the constraint multipliers must not be null, so a dummy
    // array is passed.
    double none[] = {0.0};
    const SparseHessianMatrix* h = instance->calculateLagrangianHessian(v.data(), one, none, false, 2);
    // One triangle of a full 4 by 4 Hessian has 4 * 5 / 2 = 10 entries. Each is 2 * 18750 = 37500:
    // off the diagonal, the terms for (i, j) and (j, i) are merged into one entry.
    ASSERT_EQ(h->hessDimension, 10);
    EXPECT_TRUE(kstest::allNear(std::vector<double>(h->hessValues, h->hessValues + 10), Point(10, 37500.0), 1e-12));
}

// exp(0.001 (x0 + ... + x999)): every entry of the Hessian is there, and
// with rows that cover every column each column takes a sweep of its own,
// without the colouring's passes over the dense rows.
TEST(KsInstanceEvaluation, DenseHessian) {
    constexpr int kN = 1000;
    TestModel s;
    s.variables = kN;
    s.objectives = {{}};
    std::vector<TreeBuilder> terms;
    for (int j = 0; j < kN; ++j) terms.push_back(x(j, 0.001));
    s.nl = {{-1, op<KsnLNodeExp>({op<KsnLNodeSum>(terms)})}};
    std::unique_ptr<KsInstance> instance = buildInstance(s);
    instance->getJacobianSparsityPattern();
    Point v(kN);
    double sum = 0.0;
    // Fills the point and accumulates the exponent in one pass. The coordinates add up to 100 +
    // 999 = 1099, so the exponent is 1.099 and f is about 3.
    for (int j = 0; j < kN; ++j) sum += 0.001 * (v[static_cast<std::size_t>(j)] = 0.1 + 0.002 * j);
    const double f = std::exp(sum);

    double one[] = {1.0};
    double none[] = {0.0};
    const SparseHessianMatrix* h = instance->calculateLagrangianHessian(v.data(), one, none, true, 2);
    // 1000 * 1001 / 2 = 500500 entries in one triangle. Two factors of 0.001 come down from the
    // exponent, so all of them equal 1e-6 f, while each gradient entry is 1e-3 f.
    ASSERT_EQ(h->hessDimension, kN * (kN + 1) / 2);
    EXPECT_TRUE(kstest::allNear(std::vector<double>(h->hessValues, h->hessValues + h->hessDimension),
                                Point(static_cast<std::size_t>(h->hessDimension), 1e-6 * f), 1e-14));
    // No two columns of a full matrix can share a sweep, so the count equals the number of
    // variables.
    EXPECT_EQ(instance->getDerivativeSweepCounts().hessianSweeps, kN);
    const double* gradient = instance->calculateObjectiveFunctionGradient(v.data(), nullptr, nullptr, -1, false, 1);
    EXPECT_TRUE(kstest::allNear(Point(gradient, gradient + kN), Point(kN, 1e-3 * f), 1e-14));
}

// ---- caching and the evaluated order ----

// f = x0 x1 + 2 x0 + 5 and g = exp(x0) + x1^2 + 3 x1, the linear term on x1
// moving into g's tree.
TestModel smallModel() {
    return {2, {{{0, 2.0}}}, {5.0}, 1, {}, {{0, 1, 3.0}}, true, {},
            {{-1, op<KsnLNodeTimes>({x(0), x(1)})},
             {0, op<KsnLNodePlus>({op<KsnLNodeExp>({x(0)}), op<KsnLNodeSquare>({x(1)})})}}};
}

// These closed forms are the expected results of the caching cases. At a = (1, 3), f is 10 with
// gradient (5, 1); at b = (-0.5, 2), f is 3 with gradient (4, -0.5). The two points differ in all
// these results, so a stale one cannot pass for a fresh one.
double fOf(const Point& v) { return v[0] * v[1] + 2 * v[0] + 5; }
double gOf(const Point& v) { return std::exp(v[0]) + v[1] * v[1] + 3 * v[1]; }
Point gradientOf(const Point& v) { return {v[1] + 2, v[0]}; }
Point jacobianOf(const Point& v) { return {std::exp(v[0]), 2 * v[1] + 3}; }
// Entries (0,0), (0,1), (1,1) of sigma f + lambda g.
Point hessianOf(const Point& v, double sigma, double lambda) {
    // f contributes only its mixed derivative 1, weighted by sigma, and g only the diagonal
    // entries exp(x0) and 2, weighted by lambda. Each multiplier thus shows up in entries of its
    // own.
    return {lambda * std::exp(v[0]), sigma, 2 * lambda};
}

Point arrayOf(const double* a, int n) { return Point(a, a + n); }

// A scenario with its model and the calls to make. The test builds a fresh instance for each, so
// no cached state passes from one case to the next.
struct CachingCase {
    const char* name;
    TestModel model;
    std::function<void(KsInstance&)> run;
};

TEST(KsInstanceEvaluation, CachingAndTheEvaluatedOrder) {
    // The cases capture these points and multiplier arrays by reference and share them, so a case
    // must leave them unchanged.
    Point a = {1.0, 3.0};
    Point b = {-0.5, 2.0};
    double* xa = a.data();
    double* xb = b.data();
    double one[] = {1.0};
    double two[] = {2.0};
    double half[] = {0.5};
    const auto near = [](const Point& actual, const Point& expected) {
        return kstest::allNear(actual, expected, 1e-12);
    };
    const std::vector<CachingCase> cases = {
        {"without newX the values of the last point come back, with no new sweep", smallModel(),
         [&](KsInstance& i) {
             double* values = i.calculateAllConstraintFunctionValues(xa, nullptr, nullptr, true, 0);
             const int forward = i.m_iHighestForwardOrder;
             // The flag decides, not the point: xb is passed with newX false, yet the stored array
             // for a comes back under the same address. A caller that moves the point without
             // saying so gets old values.
             EXPECT_EQ(i.calculateAllConstraintFunctionValues(xb, nullptr, nullptr, false, 0), values);
             EXPECT_TRUE(near(arrayOf(values, 1), {gOf(a)}));
             EXPECT_EQ(i.m_iHighestForwardOrder, forward);
         }},
        {"constraint values and Jacobian alone leave the objective rows until they are asked for", smallModel(),
         [&](KsInstance& i) {
             // The second pass starts from an instance fully evaluated at a, so it also checks
             // that moving to b brings the evaluated order down from 2 to below 0.
             for (Point* point : {&a, &b}) {
                 const Point& v = *point;
                 double* x = point->data();
                 EXPECT_TRUE(near(arrayOf(i.calculateAllConstraintFunctionValues(x, nullptr, nullptr, true, 0), 1),
                                  {gOf(v)}));
                 SparseJacobianMatrix* j = i.calculateAllConstraintFunctionGradients(x, nullptr, nullptr, false, 1);
                 EXPECT_TRUE(near(arrayOf(j->values, 2), jacobianOf(v)));
                 // The order does not claim the objective rows.
                 EXPECT_LT(i.m_iHighestOrderEvaluated, 0);
                 // A repeated request returns the same matrix object, which the instance keeps and
                 // rewrites in place; callers hold a view, not a copy.
                 EXPECT_EQ(i.calculateAllConstraintFunctionGradients(x, nullptr, nullptr, false, 1), j);
                 EXPECT_DOUBLE_EQ(i.calculateAllObjectiveFunctionValues(x, nullptr, nullptr, false, 0)[0], fOf(v));
                 EXPECT_TRUE(near(arrayOf(i.calculateObjectiveFunctionGradient(x, nullptr, nullptr, -1, false, 1), 2),
                                  gradientOf(v)));
                 SparseHessianMatrix* h = i.calculateLagrangianHessian(x, one, one, false, 2);
                 EXPECT_TRUE(near(arrayOf(h->hessValues, 3), hessianOf(v, 1, 1)));
                 // The pointer obtained before the Hessian call is still good afterwards and shows
                 // correct first-order values.
                 EXPECT_TRUE(near(arrayOf(j->values, 2), jacobianOf(v)));
                 EXPECT_EQ(i.m_iHighestOrderEvaluated, 2);
             }
         }},
        {"gradient at the same point after second order", smallModel(),
         [&](KsInstance& i) {
             i.calculateLagrangianHessian(xa, one, one, true, 2);
             // Passes xb with newX false and expects the gradient at a, (5, 1); at b it would be
             // (4, -0.5). Asking for first order must not lower the order of 2 already reached.
             EXPECT_TRUE(near(arrayOf(i.calculateObjectiveFunctionGradient(xb, nullptr, nullptr, -1, false, 1), 2),
                              {5.0, 1.0}));
             EXPECT_EQ(i.m_iHighestOrderEvaluated, 2);
         }},
        {"gradient at a new point, then values at that point without newX", smallModel(),
         [&](KsInstance& i) {
             i.calculateAllConstraintFunctionValues(xa, nullptr, nullptr, true, 0);
             // The gradient call moves the instance to b while the constraint values stored are
             // still those of a. The two value requests that follow without newX, one by tape and
             // one by trees, must notice that and give about 10.61 and 3.
             EXPECT_TRUE(near(arrayOf(i.calculateObjectiveFunctionGradient(xb, nullptr, nullptr, -1, true, 1), 2),
                              gradientOf(b)));
             // Nothing claimed beyond the values made at the new point.
             EXPECT_LE(i.m_iHighestOrderEvaluated, 0);
             EXPECT_TRUE(near(arrayOf(i.calculateAllConstraintFunctionValues(xb, nullptr, nullptr, false, 0), 1),
                              {gOf(b)}));
             EXPECT_TRUE(near(arrayOf(i.calculateAllObjectiveFunctionValues(xb, false), 1), {fOf(b)}));
         }},
        {"gradient without newX after the Jacobian at a new point", smallModel(),
         [&](KsInstance& i) {
             // Leaves the objective gradient at a, (5, 1), in store. The Jacobian request then
             // moves the point, so the gradient request without newX has to compute (4, -0.5)
             // instead of returning the stored one.
             i.calculateObjectiveFunctionGradient(xa, nullptr, nullptr, -1, true, 1);
             i.calculateAllConstraintFunctionGradients(xb, nullptr, nullptr, true, 1);
             EXPECT_TRUE(near(arrayOf(i.calculateObjectiveFunctionGradient(xb, nullptr, nullptr, -1, false, 1), 2),
                              gradientOf(b)));
         }},
        {"tree evaluation resets the order", smallModel(),
         [&](KsInstance& i) {
             i.calculateLagrangianHessian(xa, one, one, true, 2);
             // The tree overload drops the order to -1 even with newX false and an unchanged
             // point. The following requests without newX must rebuild the Jacobian and values
             // instead of relying on the second-order results.
             i.calculateAllConstraintFunctionValues(xa, false);
             EXPECT_EQ(i.m_iHighestOrderEvaluated, -1);
             SparseJacobianMatrix* j = i.calculateAllConstraintFunctionGradients(xa, nullptr, nullptr, false, 1);
             EXPECT_TRUE(near(arrayOf(j->values, 2), jacobianOf(a)));
             EXPECT_DOUBLE_EQ(i.calculateAllObjectiveFunctionValues(xa, nullptr, nullptr, false, 0)[0], fOf(a));
         }},
        {"each Hessian evaluation writes the entries afresh", smallModel(),
         [&](KsInstance& i) {
             i.calculateLagrangianHessian(xa, one, one, true, 2);
             // If entries were added onto those of the first call, the last one would be 2 + 2 = 4
             // instead of 2.
             SparseHessianMatrix* h = i.calculateLagrangianHessian(xb, one, one, true, 2);
             EXPECT_TRUE(near(arrayOf(h->hessValues, 3), hessianOf(b, 1, 1)));
         }},
        {"new multipliers at the same point", smallModel(),
         [&](KsInstance& i) {
             i.calculateLagrangianHessian(xa, one, one, true, 2);
             // The point is unchanged but the weights are not, so the Hessian cannot be reused by
             // point alone. With weights 2 and 0.5 it becomes (0.5 e, 2, 1) instead of (e, 1, 2).
             SparseHessianMatrix* h = i.calculateLagrangianHessian(xa, two, half, false, 2);
             EXPECT_TRUE(near(arrayOf(h->hessValues, 3), hessianOf(a, 2, 0.5)));
         }},
        {"one row at a new point leaves the stored results behind", smallModel(),
         [&](KsInstance& i) {
             i.calculateAllConstraintFunctionGradients(xa, nullptr, nullptr, true, 1);
             // A single-row evaluation with newX true moves the point for all rows. The Jacobian
             // and values stored for a must not be returned by the later calls, even though those
             // pass false.
             EXPECT_DOUBLE_EQ(i.calculateFunctionValue(0, xb, true), gOf(b));
             EXPECT_TRUE(near(arrayOf(i.calculateAllConstraintFunctionValues(xb, nullptr, nullptr, false, 0), 1),
                              {gOf(b)}));
             SparseJacobianMatrix* j = i.calculateAllConstraintFunctionGradients(xb, nullptr, nullptr, false, 1);
             EXPECT_TRUE(near(arrayOf(j->values, 2), jacobianOf(b)));
         }},
        {"tree and tape values agree", smallModel(),
         [&](KsInstance& i) {
             for (bool trees : {false, true}) {
                 // Switches where the five-argument overload takes its values from, on an instance
                 // already in use. The results must be the same both ways.
                 i.m_bUseExpressionTreeValues = trees;
                 EXPECT_DOUBLE_EQ(i.calculateAllObjectiveFunctionValues(xa, nullptr, nullptr, true, 0)[0], 10.0);
                 EXPECT_DOUBLE_EQ(i.calculateAllObjectiveFunctionValues(xb, true)[0], fOf(b));
                 EXPECT_DOUBLE_EQ(i.calculateFunctionValue(-1, xa, true), 10.0);
                 // The last announced point is a, through the single-row call just before,
                 // although the objective values were last computed at b. The gradient has to
                 // follow that move.
                 EXPECT_TRUE(near(arrayOf(i.calculateObjectiveFunctionGradient(xa, nullptr, nullptr, -1, false, 1), 2),
                                  {5.0, 1.0}));
             }
         }},
        {"values from the trees: a tape request without newX follows the point another row kind moved to",
         smallModel(),
         [&](KsInstance& i) {
             i.m_bUseExpressionTreeValues = true;
             EXPECT_DOUBLE_EQ(i.calculateAllObjectiveFunctionValues(xa, nullptr, nullptr, true, 0)[0], fOf(a));
             // The constraints move to b through the tree overload while the objective values in
             // store still belong to a. The next objective request, without newX, must give 3 and
             // not the stored 10.
             EXPECT_DOUBLE_EQ(i.calculateAllConstraintFunctionValues(xb, true)[0], gOf(b));
             EXPECT_DOUBLE_EQ(i.calculateAllObjectiveFunctionValues(xb, nullptr, nullptr, false, 0)[0], fOf(b));
             EXPECT_DOUBLE_EQ(i.calculateAllConstraintFunctionValues(xb, nullptr, nullptr, false, 0)[0], gOf(b));

             // The same in the opposite direction: the objective moves back to a and the
             // constraints have to follow.
             EXPECT_DOUBLE_EQ(i.calculateAllObjectiveFunctionValues(xa, true)[0], fOf(a));
             EXPECT_DOUBLE_EQ(i.calculateAllConstraintFunctionValues(xa, nullptr, nullptr, false, 0)[0], gOf(a));
         }},
        {"no variables: no point needed, values from the trees and constants",
         {0, {{}}, {3.0}, 1, {-1.0}, {}, true, {}, {{-1, num(5)}, {0, op<KsnLNodePlus>({num(1), num(2)})}}},
         [&](KsInstance& i) {
             // With no variables a null point is accepted, while in a model with variables it is
             // an error. The values are 5 + 3 = 8 for the objective and 1 + 2 - 1 = 2 for the
             // constraint.
             EXPECT_DOUBLE_EQ(i.calculateAllObjectiveFunctionValues(nullptr, nullptr, nullptr, true, 0)[0], 8.0);
             EXPECT_DOUBLE_EQ(i.calculateAllConstraintFunctionValues(nullptr, nullptr, nullptr, false, 0)[0], 2.0);
             EXPECT_DOUBLE_EQ(i.calculateAllObjectiveFunctionValues(nullptr, true)[0], 8.0);
             EXPECT_DOUBLE_EQ(i.calculateAllConstraintFunctionValues(nullptr, true)[0], 2.0);
             EXPECT_DOUBLE_EQ(i.calculateFunctionValue(0, nullptr, true), 2.0);
             EXPECT_NE(i.calculateObjectiveFunctionGradient(nullptr, nullptr, nullptr, -1, true, 1), nullptr);
             EXPECT_EQ(i.calculateAllConstraintFunctionGradients(nullptr, nullptr, nullptr, false, 1)->valueSize, 0);
             // A problem without nonlinear variables has no Hessian structure, and the result is a
             // null pointer, not an empty matrix. Callers must test for it.
             EXPECT_EQ(i.calculateLagrangianHessian(nullptr, one, one, false, 2), nullptr);
         }},
        {"linear problem: linear part plus constant, Jacobian of coefficients, no Hessian",
         {2, {{{0, 3.0}}}, {1.0}, 1, {-4.0}, {{0, 0, 2.0}, {0, 1, -1.0}}, true, {}, {}},
         [&](KsInstance& i) {
             // At a = (1, 3) the objective is 3 * 1 + 1 = 4 and the constraint 2 * 1 - 3 - 4 = -5.
             EXPECT_DOUBLE_EQ(i.calculateAllObjectiveFunctionValues(xa, nullptr, nullptr, true, 0)[0], 4.0);
             EXPECT_DOUBLE_EQ(i.calculateAllConstraintFunctionValues(xa, nullptr, nullptr, false, 0)[0], -5.0);
             SparseJacobianMatrix* j = i.calculateAllConstraintFunctionGradients(xa, nullptr, nullptr, false, 1);
             EXPECT_EQ(arrayOf(j->values, 2), (Point{2.0, -1.0}));
             // The gradient is dense: x1 is absent from the objective and still gets an entry, 0.
             EXPECT_EQ(arrayOf(i.calculateObjectiveFunctionGradient(xa, nullptr, nullptr, -1, false, 1), 2),
                       (Point{3.0, 0.0}));
             EXPECT_EQ(i.calculateLagrangianHessian(xa, one, one, false, 2), nullptr);
         }},
        {"an objective coefficient given twice counts once, by trees and by tape",
         {2, {{{0, 1.0}, {0, 2.0}}}, {}, 0, {}, {}, true, {}, {}},
         [&](KsInstance& i) {
             // The later coefficient replaces the earlier one: 2 * 1 = 2 at x0 = 1, where adding
             // them would give 3.
             EXPECT_DOUBLE_EQ(i.calculateAllObjectiveFunctionValues(xa, true)[0], 2.0);
             EXPECT_DOUBLE_EQ(i.calculateAllObjectiveFunctionValues(xa, nullptr, nullptr, true, 0)[0], 2.0);
         }},
        {"trees without variables: values from the trees, no tape",
         {2, {{{1, 4.0}}}, {}, 2, {}, {{0, 0, 2.0}, {1, 1, 1.0}}, true, {},
          {{-1, num(5)}, {0, op<KsnLNodePlus>({leaf<KsnLNodePI>(), num(1)})}}},
         [&](KsInstance& i) {
             for (bool trees : {false, true}) {
                 i.m_bUseExpressionTreeValues = trees;
                 // 5 from the tree plus 4 * 3 from the linear term. The trees count as nonlinear
                 // elements but hold no variables, so the derivatives are the linear coefficients
                 // alone.
                 EXPECT_DOUBLE_EQ(i.calculateAllObjectiveFunctionValues(xa, nullptr, nullptr, true, 0)[0], 17.0);
                 EXPECT_TRUE(near(arrayOf(i.calculateAllConstraintFunctionValues(xa, nullptr, nullptr, false, 0), 2),
                                  {M_PI + 1 + 2, 3.0}));
             }
             SparseJacobianMatrix* j = i.calculateAllConstraintFunctionGradients(xb, nullptr, nullptr, true, 1);
             EXPECT_EQ(arrayOf(j->values, 2), (Point{2.0, 1.0}));
             EXPECT_EQ(arrayOf(i.calculateObjectiveFunctionGradient(xb, nullptr, nullptr, -1, false, 1), 2),
                       (Point{0.0, 4.0}));
             EXPECT_EQ(i.calculateLagrangianHessian(xb, one, two, false, 2), nullptr);
             // Even after values, Jacobian, gradient and Hessian requests nothing has been
             // recorded, since there is no variable to differentiate by.
             EXPECT_FALSE(i.m_bADFunctionRecorded);
             EXPECT_EQ(i.m_adFunction, nullptr);
         }},
        {"objective values alone at a new point, then every kind of row read there without newX",
         // objective x0 squared, constraint e to the x0
         TestModel{1, {{}}, {}, 1, {}, {}, true, {},
                   {{-1, op<KsnLNodeSquare>({x(0)})}, {0, op<KsnLNodeExp>({x(0)})}}},
         [&](KsInstance& i) {
             Point zero = {0.0};
             Point one = {1.0};
             for (int read = 0; read < 3; ++read) {
                 SCOPED_TRACE(read);
                 // Returns to x0 = 0 on every pass, because the read in the previous pass may
                 // already have refreshed the constraint. There the constraint is 1 and the
                 // objective 0; at x0 = 1 they are e and 1, so a stale value is visible.
                 i.calculateAllConstraintFunctionValues(zero.data(), nullptr, nullptr, true, 0);
                 EXPECT_DOUBLE_EQ(i.calculateAllObjectiveFunctionValues(one.data(), nullptr, nullptr, true, 0)[0],
                                  1.0);
                 // Reads the constraint in three ways, by the tree overload, as a single row and
                 // by the five-argument overload, since each must discover on its own that only
                 // the objective was evaluated at the new point.
                 const double constraint =
                     read == 0   ? i.calculateAllConstraintFunctionValues(one.data(), false)[0]
                     : read == 1 ? i.calculateFunctionValue(0, one.data(), false)
                                 : i.calculateAllConstraintFunctionValues(one.data(), nullptr, nullptr, false, 0)[0];
                 EXPECT_DOUBLE_EQ(constraint, std::exp(1.0));
                 EXPECT_DOUBLE_EQ(i.calculateFunctionValue(-1, one.data(), false), 1.0);
             }
             // Constraint values alone by the trees, then the objective read without newX.
             i.calculateAllObjectiveFunctionValues(zero.data(), true);
             i.calculateAllConstraintFunctionValues(one.data(), true);
             EXPECT_DOUBLE_EQ(i.calculateAllObjectiveFunctionValues(one.data(), false)[0], 1.0);
         }},
    };
    for (const CachingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<KsInstance> instance = buildInstance(c.model);
        c.run(*instance);
    }
}

// Only as many objectives as multipliers were given weigh in the Hessian;
// the rest weigh 0 rather than whatever lies beyond the array.
TEST(KsInstanceEvaluation, ObjectivesBeyondTheMultipliersWeighZero) {
    // f1 = x0^2 (tree), f2 = x0 x1 (a quadratic term alone); one linear constraint.
    std::unique_ptr<KsInstance> instance = buildInstance(
        {2, {{}, {}}, {}, 1, {}, {{0, 1, 1.0}}, true, {{-2, 0, 1, 1.0}}, {{-1, op<KsnLNodeSquare>({x(0)})}}});
    // The expected entries do not depend on the point: f1 has second derivative 2 at (0,0), f2 has
    // 1 at (0,1), and the linear constraint adds nothing whatever its multiplier.
    Point v = {0.5, 0.25};
    double objLambda[] = {2.0, 3.0};
    double conLambda[] = {7.0};
    // Without a count, one objective multiplier is taken: f1 gives 2 * 2 = 4 and f2 weighs 0,
    // although its entry stays in the pattern.
    SparseHessianMatrix* h = instance->calculateLagrangianHessian(v.data(), objLambda, conLambda, true, 2);
    ASSERT_EQ(h->hessDimension, 2);
    EXPECT_EQ(arrayOf(h->hessValues, 2), (Point{4.0, 0.0}));
    // With a count of 2 the second multiplier takes effect and the entry of f2 becomes 3. The
    // pointer from the first call is read again because the Hessian is rewritten in place.
    instance->calculateLagrangianHessian(v.data(), objLambda, conLambda, false, 2, 2);
    EXPECT_EQ(arrayOf(h->hessValues, 2), (Point{4.0, 3.0}));
}

// A call that must fail and the exact text expected. The messages are compared whole, so a change
// of wording in KsInstance has to be repeated here.
struct EvaluationFailure {
    const char* name;
    std::function<void(KsInstance&)> action;
    std::string message;
};

TEST(KsInstanceEvaluation, Errors) {
    // Three coordinates to match the three variables of the model. The third is used by no row at
    // first and becomes relevant when a case adds it to a tree.
    Point a = {1.0, 3.0, 0.0};
    double* at = a.data();
    double one[] = {1.0};
    const std::vector<EvaluationFailure> cases = {
        {"constraint index beyond the constraints", [&](KsInstance& i) { i.calculateFunctionValue(1, at, true); },
         "constraint index not valid in KsInstance::calculateFunctionValue"},
        {"objective index beyond the objectives", [&](KsInstance& i) { i.calculateFunctionValue(-2, at, true); },
         "objective function index not valid in KsInstance::calculateFunctionValue"},
        {"order 3", [&](KsInstance& i) { i.evaluateAtPoint(at, one, one, true, 3); },
         "Derivative should be order 0, 1, or 2"},
        {"order -1", [&](KsInstance& i) { i.evaluateAtPoint(at, one, one, true, -1); },
         "Derivative should be order 0, 1, or 2"},
        {"gradient of order 0",
         [&](KsInstance& i) { i.calculateObjectiveFunctionGradient(at, nullptr, nullptr, -1, true, 0); },
         "When calling calculateObjectiveFunctionGradient highestOrder should be 1 or 2"},
        {"gradient of a constraint row",
         [&](KsInstance& i) { i.calculateObjectiveFunctionGradient(at, nullptr, nullptr, 0, true, 1); },
         "objective function index not valid in KsInstance::calculateObjectiveFunctionGradient"},
        {"gradient of an objective beyond the objectives",
         [&](KsInstance& i) { i.calculateObjectiveFunctionGradient(at, nullptr, nullptr, -2, true, 1); },
         "objective function index not valid in KsInstance::calculateObjectiveFunctionGradient"},
        {"Jacobian of order 0",
         [&](KsInstance& i) { i.calculateAllConstraintFunctionGradients(at, nullptr, nullptr, true, 0); },
         "When calling calculateAllConstraintFunctionGradients highestOrder should be 1 or 2"},
        {"Hessian of order 1", [&](KsInstance& i) { i.calculateLagrangianHessian(at, one, one, true, 1); },
         "When calling calculateLagrangianHessian highestOrder should be 2"},
        {"Hessian without objective multipliers",
         [&](KsInstance& i) { i.calculateLagrangianHessian(at, nullptr, one, true, 2); },
         "must have a multiplier for the objective function even if zero when calling getSecondOrderResults"},
        {"Hessian without constraint multipliers",
         [&](KsInstance& i) { i.calculateLagrangianHessian(at, one, nullptr, true, 2); },
         "cannot have a null vector of lagrange multipliers when calling getSecondOrderResults -- okay if  zero"},
        {"no point", [&](KsInstance& i) { i.calculateAllConstraintFunctionValues(nullptr, nullptr, nullptr, true, 0); },
         "the point to evaluate at is null"},
        {"a tree changed after its slots were laid out",
         [&](KsInstance& i) {
             // Lays out the slots while row 0 depends on two variables. The tree then gains x2 and
             // its variable indexes are marked for rebuilding, so the Jacobian request meets three
             // partials where the layout has two and must stop rather than write outside the row.
             i.calculateAllConstraintFunctionValues(at, nullptr, nullptr, true, 0);
             KsExpressionTree* tree = i.getNonlinearExpressionTree(0);
             tree->m_rootNode = kstree::plusOf(tree->m_rootNode, nodetest::variable(2));
             tree->m_bVariableIndexesBuilt = false;
             i.calculateAllConstraintFunctionGradients(at, nullptr, nullptr, false, 1);
         },
         "number of partials not consistent"},
    };
    for (const EvaluationFailure& c : cases) {
        SCOPED_TRACE(c.name);
        // One objective and one constraint row, x0 x1: the Jacobian sweeps in reverse.
        std::unique_ptr<KsInstance> instance = buildInstance(
            {3, {{}}, {}, 1, {}, {}, true, {}, {{-1, x(0)}, {0, op<KsnLNodeTimes>({x(0), x(1)})}}});
        EXPECT_EQ(errorMessageOf([&] { c.action(*instance); }), c.message);
    }

    // A node without a tape rule fails the first tape evaluation with its own message.
    std::unique_ptr<KsInstance> withMin =
        buildInstance({2, {}, {}, 1, {}, {}, true, {}, {{0, op<KsnLNodeMin>({x(0), x(1)})}}});
    EXPECT_EQ(errorMessageOf([&] { withMin->calculateAllConstraintFunctionValues(at, nullptr, nullptr, true, 0); }),
              "Min operator not supported by current Algorithmic Differentiation implementation");
    // The trees still evaluate it.
    EXPECT_DOUBLE_EQ(withMin->calculateAllConstraintFunctionValues(at, true)[0], 1.0);
}

}  // namespace
