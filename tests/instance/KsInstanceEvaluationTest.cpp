#include "CentralDifference.h"
#include "ErrorMessage.h"
#include "KsInstance.h"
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
ModelSpec harnessSpec(bool fewRows) {
    ModelSpec s;
    s.variables = 7;
    s.objectives = {{{0, 2.0}, {5, 1.5}}, {}};
    s.objectiveConstants = {4.0, -1.0};
    s.constraints = 8;
    s.constraintConstants = {1.0, 0.0, 0.0, -2.0};
    s.linear = {{0, 0, 3.0}, {0, 5, 4.0}, {0, 2, 0.0}, {1, 1, -1.0}, {2, 4, 2.0},
                {4, 3, 1.0}, {5, 6, 1.0}, {6, 5, 1.0}, {6, 6, -1.0}};
    s.quadratic = {{-1, 3, 4, 0.5}, {1, 1, 1, 1.5}};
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
    if (!fewRows) {
        s.quadratic.push_back({5, 1, 4, 2.5});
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
    return {v[0] * v[1] + std::pow(v[2], 3) + 0.5 * v[3] * v[4] + 2 * v[0] + 1.5 * v[5] + 4,
            std::sin(v[1]) / (2 + v[3] * v[3]) - 1};
}

std::vector<double> harnessConstraints(const Point& v, bool fewRows) {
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

std::vector<kstest::MatrixEntry> jacobianEntries(const SparseJacobianMatrix& j, int m) {
    std::vector<kstest::MatrixEntry> entries;
    for (int r = 0; r < m; ++r) {
        for (int s = j.starts[r]; s < j.starts[r + 1]; ++s) {
            entries.push_back({static_cast<std::size_t>(r), static_cast<std::size_t>(j.indexes[s]), j.values[s]});
        }
    }
    return entries;
}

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
    KsInstance& instance;
    bool fewRows;
    std::vector<double> objLambda;
    std::vector<double> conLambda;

    double lagrangian(const Point& v) const {
        double sum = 0.0;
        const std::vector<double> f = harnessObjectives(v);
        const std::vector<double> g = harnessConstraints(v, fewRows);
        for (std::size_t i = 0; i < f.size(); ++i) sum += objLambda[i] * f[i];
        for (std::size_t i = 0; i < g.size(); ++i) sum += conLambda[i] * g[i];
        return sum;
    }

    void values(const Point& v) const {
        const double* f = instance.m_mdObjectiveFunctionValues;
        const double* g = instance.m_mdConstraintFunctionValues;
        EXPECT_TRUE(kstest::allNear(std::vector<double>(f, f + 2), harnessObjectives(v), 1e-12));
        EXPECT_TRUE(kstest::allNear(std::vector<double>(g, g + 8), harnessConstraints(v, fewRows), 1e-12));
    }

    void gradients(const Point& v) const {
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE("objective " + std::to_string(i));
            const double* g = instance.m_mmdObjectiveGradients[i];
            const auto f = [i](const Point& p) { return harnessObjectives(p)[static_cast<std::size_t>(i)]; };
            EXPECT_TRUE(kstest::allNear(std::vector<double>(g, g + 7), kstest::centralGradient(f, v), 1e-7));
        }
    }

    void jacobian(const Point& v) const {
        const std::vector<double> ours = kstest::denseFromEntries(8, 7, jacobianEntries(*instance.m_jacobianPattern, 8));
        const auto g = [this](const Point& p) { return harnessConstraints(p, fewRows); };
        EXPECT_TRUE(kstest::allNear(ours, kstest::centralJacobian(g, v), 1e-7));
    }

    void hessian(const Point& v) const {
        const std::vector<double> ours =
            kstest::denseFromEntries(7, 7, hessianEntries(*instance.m_lagrangianHessianPattern), true);
        const auto l = [this](const Point& p) { return lagrangian(p); };
        EXPECT_TRUE(kstest::allNear(ours, kstest::centralHessian(l, v), 1e-5));
    }
};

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
        std::unique_ptr<KsInstance> instance = buildInstance(harnessSpec(fewRows));
        instance->prepareDerivatives();
        const int n = instance->m_iNumberOfNonlinearVariables;
        const int trees = static_cast<int>(instance->getAllNonlinearExpressionTreesMod().size());
        EXPECT_EQ(n < trees, !fewRows);
        instance->getJacobianSparsityPattern();
        instance->getLagrangianHessianSparsityPattern();

        std::mt19937 random(fewRows ? 11u : 7u);
        std::uniform_real_distribution<double> weight(-2.0, 2.0);
        HarnessCheck check{*instance, fewRows, {}, {}};
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            Point v = harnessPoint(random);
            check.objLambda = {weight(random), weight(random)};
            check.conLambda.clear();
            for (int i = 0; i < 8; ++i) check.conLambda.push_back(weight(random));
            double* xs = v.data();
            double* ob = check.objLambda.data();
            double* co = check.conLambda.data();
            if (round % 2 == 0) {
                instance->calculateAllObjectiveFunctionValues(xs, nullptr, nullptr, true, 0);
                instance->calculateObjectiveFunctionGradient(xs, nullptr, nullptr, -1, false, 1);
                instance->calculateObjectiveFunctionGradient(xs, nullptr, nullptr, -2, false, 1);
                instance->calculateAllConstraintFunctionValues(xs, nullptr, nullptr, false, 0);
                instance->calculateAllConstraintFunctionGradients(xs, nullptr, nullptr, false, 1);
                check.values(v);
                check.gradients(v);
                check.jacobian(v);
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
        EXPECT_EQ(instance->getDerivativeSweepCounts().jacobianByForwardSweeps, !fewRows);
    }
}

struct SweepCase {
    const char* name;
    ModelSpec spec;
    int jacobianSweeps;
    bool byForwardSweeps;
    int hessianSweeps;
    bool hessianFillsJacobian;
};

ModelSpec chainOf(int n) {
    // Objective: sum of exp(x_i) x_{i+1}; constraints x_i x_{i+1}.
    ModelSpec s;
    s.variables = n;
    s.objectives = {{}};
    s.constraints = n - 1;
    for (int i = 0; i + 1 < n; ++i) {
        s.nl.push_back({-1, op<KsnLNodeTimes>({op<KsnLNodeExp>({x(i)}), x(i + 1)})});
        s.nl.push_back({i, op<KsnLNodeTimes>({x(i), x(i + 1)})});
    }
    return s;
}

ModelSpec rowsOfTwoVariables() {
    ModelSpec s{2, {}, {}, 5, {}, {}, true, {}, {}};
    for (int i = 0; i < 5; ++i) {
        s.nl.push_back({i, op<KsnLNodeTimes>({op<KsnLNodeSin>({x(0, 1.0 + i)}), x(1)})});
    }
    return s;
}

ModelSpec rowsOfFiveVariables() {
    return {5, {}, {}, 2, {}, {}, true, {},
            {{0, op<KsnLNodeProduct>({x(0), x(1), x(2), x(3), x(4)})},
             {1, op<KsnLNodeSum>({op<KsnLNodeExp>({x(0)}), op<KsnLNodeExp>({x(1)}), op<KsnLNodeExp>({x(2)}),
                                  op<KsnLNodeExp>({x(3)}), op<KsnLNodeExp>({x(4)})})}}};
}

ModelSpec denseRowSeparableHessian() {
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
        std::unique_ptr<KsInstance> instance = buildInstance(c.spec);
        const int n = instance->getVariableNumber();
        const int m = instance->getConstraintNumber();
        Point v(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j) v[static_cast<std::size_t>(j)] = 0.2 + 0.1 * (j % 5);
        std::vector<double> objLambda(1, 1.5);
        std::vector<double> conLambda(static_cast<std::size_t>(m));
        for (int i = 0; i < m; ++i) conLambda[static_cast<std::size_t>(i)] = 1.0 - 0.3 * i;
        instance->getJacobianSparsityPattern();
        instance->calculateLagrangianHessian(v.data(), objLambda.data(), conLambda.data(), true, 2);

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
                g[static_cast<std::size_t>(r)] = i.getNonlinearExpressionTree(r)->m_rootNode->calculateFunction(p.data());
            }
            return g;
        };
        auto lagrangian = [&](const Point& p) {
            double sum = c.spec.objectives.empty()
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
        instance->calculateAllConstraintFunctionGradients(v.data(), nullptr, nullptr, true, 1);
        const std::vector<double> moved = kstest::denseFromEntries(
            static_cast<std::size_t>(m), static_cast<std::size_t>(n), jacobianEntries(*instance->m_jacobianPattern, m));
        EXPECT_TRUE(kstest::allNear(moved, kstest::centralJacobian(rows, v), 1e-7));
    }
}

}  // namespace
