/*
 * Checks the derivative structure an instance builds from its linear coefficients, quadratic terms
 * and expression trees: the Jacobian slots, the Hessian pattern, and the tape recorded for
 * automatic differentiation. Each test describes a model in a TestModel, has buildInstance turn it
 * into an instance and then calls the instance directly. Order matters because preparing the
 * Jacobian moves some linear terms into the trees, and the tape and the Hessian must be taken from
 * the trees after that move. Row indexes of 0 and up are constraints, and -1 is the first
 * objective.
 */
#include "ErrorMessage.h"
#include "KsInstance.h"
#include "NonlinearBuilders.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace nltest;
using kstest::errorMessageOf;

template <class T>
std::vector<T> arrayOf(const T* a, int n) {
    // A null array becomes an empty vector, so an array that was never built shows up as a failed
    // comparison instead of a crash. A non-null array must hold at least n elements.
    return a != nullptr ? std::vector<T>(a, a + n) : std::vector<T>();
}

using Entries = std::vector<std::pair<int, int>>;

// starts has one entry more than there are constraints: the slots of row i run from starts[i] up
// to, but not including, starts[i + 1]. The first constantCounts[i] of them are constant, and
// their values are the coefficients. The remaining slots belong to the tree's variables and hold 0
// in the pattern.
struct PatternCase {
    const char* name;
    TestModel model;
    std::vector<int> starts;
    std::vector<int> constantCounts;
    std::vector<int> indexes;
    std::vector<double> values;
    std::map<int, std::string> trees;  // the modified map after the pattern
    bool hasHessian;
    Entries hessian;  // (row, column) in the pattern's order
};

// Here c0's tree uses both variables, so its term 3 x0 cannot stay a constant slot and joins the
// tree. Row 0 then has two variable slots and no constant one, and row 1 has one constant slot of
// value 2 for x1. That gives starts 0, 2, 3 and constant counts 0, 1.
TestModel movedLinearTerm(bool byColumns) {
    // c0 = 3 x0 + x0 x1, c1 = 2 x1
    return {2, {}, {}, 2, {}, {{0, 0, 3.0}, {1, 1, 2.0}}, byColumns, {}, {{0, op<KsnLNodeTimes>({x(0), x(1)})}}};
}

// The slot layout of the Jacobian (constant slots first, then the tree's
// variables in increasing index), the linear terms it moves into the trees,
// and the Hessian pattern of the sum of all rows.
TEST(KsInstancePatterns, JacobianAndHessianStructure) {
    // In the last case the objective's quadratic term x3 x3 gives entry (3, 3), while the two
    // trees given for constraint 0 are joined by a plus and give (0, 2) and (1, 1). The product x2
    // x0 is listed as (0, 2) because the smaller index comes first.
    const std::vector<PatternCase> cases = {
        {"linear term on a tree variable moves into the tree (by columns)", movedLinearTerm(true), {0, 2, 3}, {0, 1},
         {0, 1, 1}, {0, 0, 2}, {{0, "plus(times(x0,x1),3*x0)"}}, true, {{0, 1}}},
        {"linear term on a tree variable moves into the tree (by rows)", movedLinearTerm(false), {0, 2, 3}, {0, 1},
         {0, 1, 1}, {0, 0, 2}, {{0, "plus(times(x0,x1),3*x0)"}}, true, {{0, 1}}},
        {"zero coefficient on a tree variable is neither a slot nor moved",
         {2, {}, {}, 1, {}, {{0, 0, 0.0}}, true, {}, {{0, op<KsnLNodeTimes>({x(0), x(1)})}}}, {0, 2}, {0}, {0, 1},
         {0, 0}, {{0, "times(x0,x1)"}}, true, {{0, 1}}},
        {"linear problem: every slot constant, no Hessian",
         {3, {}, {}, 2, {}, {{0, 0, 1}, {0, 2, 2}, {1, 1, 3}, {1, 2, 4}}, true, {}, {}}, {0, 2, 4}, {2, 2},
         {0, 2, 1, 2}, {1, 2, 3, 4}, {}, false, {}},
        {"no linear coefficients at all",
         {2, {}, {}, 2, {}, {}, true, {}, {{1, op<KsnLNodeTimes>({x(1), x(0)})}}}, {0, 0, 2}, {0, 0}, {0, 1},
         {0, 0}, {{1, "times(x1,x0)"}}, true, {{0, 1}}},
        {"constant slots by rows keep the stored order",
         {3, {}, {}, 1, {}, {{0, 2, 5}, {0, 0, 1}}, false, {}, {{0, op<KsnLNodeExp>({x(1)})}}}, {0, 3}, {2},
         {2, 0, 1}, {5, 1, 0}, {{0, "exp(x1)"}}, true, {{1, 1}}},
        {"constant slots by columns in increasing index",
         {3, {}, {}, 1, {}, {{0, 2, 5}, {0, 0, 1}}, true, {}, {{0, op<KsnLNodeExp>({x(1)})}}}, {0, 3}, {2},
         {0, 2, 1}, {1, 5, 0}, {{0, "exp(x1)"}}, true, {{1, 1}}},
        {"the Hessian covers objectives and constraints, row before column",
         {4, {{{0, 1.0}}}, {}, 1, {}, {}, true, {{-1, 3, 3, 1.0}},
          {{0, op<KsnLNodeTimes>({x(2), x(0)})}, {0, op<KsnLNodeSin>({x(1)})}}},
         {0, 3}, {0}, {0, 1, 2}, {0, 0, 0}, {{-1, "times(x3,x3)"}, {0, "plus(times(x2,x0),sin(x1))"}}, true,
         {{0, 2}, {1, 1}, {3, 3}}},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<KsInstance> instance = buildInstance(c.model);
        // The pattern is requested before the trees are compared, as it is this call that moves
        // the linear terms into them.
        SparseJacobianMatrix* jacobian = instance->getJacobianSparsityPattern();
        ASSERT_NE(jacobian, nullptr);
        const int m = instance->getConstraintNumber();
        // The matrix only points at arrays held elsewhere, so it must not free them.
        EXPECT_FALSE(jacobian->m_bOwnsArrays);
        EXPECT_EQ(arrayOf(jacobian->starts, m + 1), c.starts);
        EXPECT_EQ(arrayOf(jacobian->conVals, m), c.constantCounts);
        EXPECT_EQ(jacobian->valueSize, c.starts.back());
        EXPECT_EQ(arrayOf(jacobian->indexes, jacobian->valueSize), c.indexes);
        EXPECT_EQ(arrayOf(jacobian->values, jacobian->valueSize), c.values);
        EXPECT_EQ(shapesOf(instance->getAllNonlinearExpressionTreesMod()), c.trees);
        // A second request returns the same object, so pointers taken from the first one remain
        // usable.
        EXPECT_EQ(instance->getJacobianSparsityPattern(), jacobian);

        SparseHessianMatrix* hessian = instance->getLagrangianHessianSparsityPattern();
        // A linear problem has a null pattern rather than an empty one, so callers have to test
        // the pointer before reading the dimension.
        ASSERT_EQ(hessian != nullptr, c.hasHessian);
        if (hessian == nullptr) continue;
        Entries entries;
        for (int k = 0; k < hessian->hessDimension; ++k) entries.emplace_back(hessian->hessRowIdx[k], hessian->hessColIdx[k]);
        EXPECT_EQ(entries, c.hessian);
        EXPECT_EQ(instance->getLagrangianHessianSparsityCount(), static_cast<int>(c.hessian.size()));
    }
}

// 100,000 products x_i x_{i+1} in one objective: the pattern comes from the
// rows of its entries, never from N x N booleans, and the Hessian from a few
// sweeps.
TEST(KsInstancePatterns, HessianOfALongChain) {
    constexpr int kN = 100000;
    TestModel s;
    s.variables = kN;
    s.objectives = {{}};
    // The coefficients cycle through 1, 2, 3, so a value stored at the wrong entry usually differs
    // from the expected one.
    for (int i = 0; i + 1 < kN; ++i) s.quadratic.push_back({-1, i, i + 1, 1.0 + i % 3});
    std::unique_ptr<KsInstance> instance = buildInstance(s);
    instance->getJacobianSparsityPattern();
    // Only neighbouring variables share a product, which leaves 99999 entries, one for each pair.
    ASSERT_EQ(instance->getLagrangianHessianSparsityPattern()->hessDimension, kN - 1);
    // This container must stay unfilled: a full table for 100000 variables would take ten billion
    // booleans.
    EXPECT_TRUE(instance->m_vbHessianPattern.empty());

    std::vector<double> x(kN, 0.5);
    double one[] = {1.0};
    double none[] = {0.0};
    // The objective is weighted by 1. The model has no constraints, so the other multiplier array
    // only supplies a valid pointer.
    const SparseHessianMatrix* h = instance->calculateLagrangianHessian(x.data(), one, none, true, 2);
    int wrong = 0;
    for (int k = 0; k + 1 < kN; ++k) {
        // The second derivative of c x_k x_{k+1} is c itself, so the expected value does not
        // depend on the point.
        const bool right = h->hessRowIdx[k] == k && h->hessColIdx[k] == k + 1 && h->hessValues[k] == 1.0 + k % 3;
        wrong += right ? 0 : 1;
    }
    // Mismatches are counted and checked once, so a broken pattern reports one failure and not up
    // to 99999.
    EXPECT_EQ(wrong, 0);
    // Two sweeps cover the whole chain, where one sweep for each variable would take 100000.
    EXPECT_EQ(instance->getDerivativeSweepCounts().hessianSweeps, 2);
}

// The Hessian pattern asked for first prepares the instance itself.
TEST(KsInstancePatterns, HessianPatternBeforePreparation) {
    std::unique_ptr<KsInstance> instance = buildInstance(movedLinearTerm(true));
    SparseHessianMatrix* hessian = instance->getLagrangianHessianSparsityPattern();
    ASSERT_NE(hessian, nullptr);
    EXPECT_EQ(hessian->hessDimension, 1);
    // The tape was recorded after the linear term moved, so it holds it.
    EXPECT_EQ(instance->forwardAD(0, {2.0, 5.0}), (std::vector<double>{2.0 * 5.0 + 3.0 * 2.0}));
}

// The tape holds one component per modified tree, in row order, each the
// tree alone: constants and constant slots stay off it.
TEST(KsInstancePatterns, TapeHoldsTheTreesOnly) {
    // Constraint 0 has no tree, and each tree has something beside it that must stay off the tape:
    // the constants 100 and 60, the objective's coefficient 7 on x2, and the coefficient 4 on x2
    // in constraint 1.
    const TestModel model{3, {{{2, 7.0}}}, {100.0}, 2, {50.0, 60.0}, {{1, 0, 2.0}, {1, 2, 4.0}}, true,
                         {{-1, 1, 1, 1.0}}, {{1, op<KsnLNodeExp>({x(0)})}, {-1, x(2)}}};
    std::unique_ptr<KsInstance> instance = buildInstance(model);
    ASSERT_TRUE(instance->recordADFunction({0.0, 2.0, 3.0}));
    // Components are numbered by increasing row index, objectives first because they are negative.
    // Constraint 0 is skipped, so constraint 1 becomes component 1.
    EXPECT_EQ(instance->m_mapADFunctionRowIndex, (std::map<int, int>{{-1, 0}, {1, 1}}));
    ksad::ADFun* recorded = instance->m_adFunction;
    // Recording again at another point succeeds but keeps the existing tape, as the unchanged
    // pointer shows. The values come from the point given to forwardAD.
    ASSERT_TRUE(instance->recordADFunction({9.0, 9.0, 9.0}));
    EXPECT_EQ(instance->m_adFunction, recorded);
    const std::vector<double> values = instance->forwardAD(0, {0.0, 2.0, 3.0});
    ASSERT_EQ(values.size(), 2u);
    // The objective's component is x2 plus x1 squared, 3 + 4 = 7.
    EXPECT_DOUBLE_EQ(values[0], 3.0 + 2.0 * 2.0);
    // The term 2 x0 is on the tape because x0 occurs in the exponential; 4 x2 stays a constant
    // slot.
    EXPECT_DOUBLE_EQ(values[1], 1.0 + 2.0 * 0.0);
    EXPECT_EQ(instance->m_iHighestForwardOrder, 0);
    EXPECT_EQ(instance->m_iHighestOrderEvaluated, 0);
    // The weights 0 and 1 select constraint 1. Its derivative by x0 is exp(0) + 2 = 3, and the
    // other two variables do not occur in that component.
    EXPECT_EQ(instance->reverseAD(1, {0.0, 1.0}), (std::vector<double>{3.0, 0.0, 0.0}));
    EXPECT_EQ(instance->m_iHighestOrderEvaluated, 1);
    // A reverse sweep raises the highest order evaluated but not the highest forward order, so it
    // does not count as the forward sweep that a later, higher order needs.
    EXPECT_EQ(instance->m_iHighestForwardOrder, 0);
}

struct TapeFailure {
    const char* name;
    TestModel model;
    std::function<void(KsInstance&)> action;
    std::string message;
};

TEST(KsInstancePatterns, TapeAndPatternErrors) {
    const TestModel product = movedLinearTerm(true);
    // A reverse sweep of order p needs a forward sweep of order p - 1 on the same instance, and a
    // forward sweep of order p needs the one below it. The actions break these rules one at a
    // time. The remaining cases fail earlier, while recording or while building the pattern.
    const std::vector<TapeFailure> cases = {
        {"reverse of order 0", product, [](KsInstance& i) { i.forwardAD(0, {1, 1}); i.reverseAD(0, {1}); },
         "reverseAD must have p >= 1"},
        {"reverse of order 2 without a forward of order 1", product,
         [](KsInstance& i) { i.forwardAD(0, {1, 1}); i.reverseAD(2, {1}); },
         "trying to calculate a p order reverse when p-1 Taylor coefficient not available"},
        {"reverse before any forward", product, [](KsInstance& i) { i.recordADFunction({1, 1}); i.reverseAD(1, {1}); },
         "trying to calculate a p order reverse when p-1 Taylor coefficient not available"},
        {"forward of order 1 before order 0", product, [](KsInstance& i) { i.forwardAD(1, {1, 0}); },
         "trying to calculate a p order forward when p-1 Taylor coefficient not available"},
        {"recording at a point of the wrong size", product, [](KsInstance& i) { i.recordADFunction({1}); },
         "recordADFunction(): the point must have 2 values, one per nonlinear variable"},
        {"node without a tape rule",
         {2, {}, {}, 1, {}, {}, true, {}, {{0, op<KsnLNodeMax>({x(0), x(1)})}}},
         [](KsInstance& i) { i.getLagrangianHessianSparsityPattern(); },
         "Max operator not supported by current Algorithmic Differentiation implementation"},
        {"row routine on coefficients stored by columns", product,
         [](KsInstance& i) {
             // The coefficients are read in their true orientation first. Only then is the flag
             // flipped, so the pattern code picks the routine that does not match the stored data.
             i.processLinearConstraintCoefficients();
             i.m_bColumnMajor = false;
             i.getJacobianSparsityPattern();
         },
         "An error occurred in getSpareJacobianFromRowMajor"},
        {"column routine on coefficients stored by rows", movedLinearTerm(false),
         [](KsInstance& i) {
             i.processLinearConstraintCoefficients();
             i.m_bColumnMajor = true;
             i.getJacobianSparsityPattern();
         },
         "An error occurred in getSpareJacobianFromColumnMajor"},
    };
    for (const TapeFailure& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a fresh instance, so no tape or forward order carries over from the case
        // before.
        std::unique_ptr<KsInstance> instance = buildInstance(c.model);
        EXPECT_EQ(errorMessageOf([&] { c.action(*instance); }), c.message);
        // A failed recording is not kept: asking again fails the same way.
        if (!instance->m_bADFunctionRecorded) {
            EXPECT_EQ(instance->m_adFunction, nullptr);
            EXPECT_EQ(errorMessageOf([&] { c.action(*instance); }), c.message);
        }
    }
}

// Only coefficients stored the other way make an orientation routine refuse.
TEST(KsInstancePatterns, OrientationRoutines) {
    std::unique_ptr<KsInstance> byColumns = buildInstance(movedLinearTerm(true));
    EXPECT_FALSE(byColumns->getSpareJacobianFromRowMajor());
    // The refusal comes before anything is allocated, so the matching routine can still do its
    // work on the same instance afterwards.
    EXPECT_EQ(byColumns->m_miJacobianStarts, nullptr);
    EXPECT_TRUE(byColumns->getSpareJacobianFromColumnMajor());

    std::unique_ptr<KsInstance> byRows = buildInstance(movedLinearTerm(false));
    EXPECT_FALSE(byRows->getSpareJacobianFromColumnMajor());
    EXPECT_TRUE(byRows->getSpareJacobianFromRowMajor());

    // Without linear coefficients there is no stored orientation to contradict, so either routine
    // has to accept the instance.
    for (bool columns : {true, false}) {
        std::unique_ptr<KsInstance> none =
            buildInstance({2, {}, {}, 1, {}, {}, true, {}, {{0, op<KsnLNodeTimes>({x(0), x(1)})}}});
        EXPECT_TRUE(columns ? none->getSpareJacobianFromColumnMajor() : none->getSpareJacobianFromRowMajor());
        // Asked again, the routine keeps the arrays and moves nothing twice.
        int* starts = none->m_miJacobianStarts;
        // The call goes to the opposite routine on purpose. It must find the arrays already built
        // and return true without replacing them.
        EXPECT_TRUE(columns ? none->getSpareJacobianFromRowMajor() : none->getSpareJacobianFromColumnMajor());
        EXPECT_EQ(none->m_miJacobianStarts, starts);
    }
}

}  // namespace
