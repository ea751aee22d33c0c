/*
 * Checks how an instance turns nl elements and quadratic terms into expression trees keyed by row,
 * and how it numbers the variables found in them. Rows count from 0 for constraints and down from
 * -1 for objectives. A test builds an instance from a TestModel, runs prepareDerivatives or a
 * single step, and compares trees through their text shape, such as plus(x0,x1). The plain and the
 * modified map can share trees, so a change made for one may be visible in the other. The last
 * test destroys an instance after each step, because ownership of the trees shifts as the
 * preparation advances.
 */
#include "ErrorMessage.h"
#include "KsInstance.h"
#include "NonlinearBuilders.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace nltest;
using kstest::errorMessageOf;

// A model and what preparation should make of it. The row counts follow the modified map: one nl
// element in row 0 and one quadratic term in row 5 give constraintRows 2, although the plain map
// has a single entry. nonlinearVariables holds model indexes in ascending order.
struct TreeMapCase {
    const char* name;
    TestModel model;
    std::map<int, std::string> plain;
    std::map<int, std::string> modified;
    int objectiveRows;
    int constraintRows;
    std::vector<int> nonlinearVariables;
};

// The two maps, the row counts and the numbering of the nonlinear variables
// after the preparation, for the ways rows get their trees.
TEST(KsInstanceTreeMaps, MapsAndNumbering) {
    // In a model the first number is the variable count and the fourth entry the constraint count.
    // The last two lists hold the quadratic terms and the nl elements: {5, 1, 4, 2.5} is the term
    // 2.5*x1*x4 in row 5, and {0, x(3)} puts x3 into row 0.
    const std::vector<TreeMapCase> cases = {
        {"two nl elements of one row join under plus",
         {3, {}, {}, 1, {}, {}, true, {}, {{0, x(0)}, {0, x(1)}}},
         {{0, "plus(x0,x1)"}}, {{0, "plus(x0,x1)"}}, 0, 1, {0, 1}},
        {"three nl elements nest to the left",
         {3, {}, {}, 1, {}, {}, true, {}, {{0, x(0)}, {0, x(1)}, {0, x(2)}}},
         {{0, "plus(plus(x0,x1),x2)"}}, {{0, "plus(plus(x0,x1),x2)"}}, 0, 1, {0, 1, 2}},
        {"rows in increasing order, objectives first",
         {2, {{}, {}}, {}, 4, {}, {}, true, {}, {{3, x(0)}, {-1, x(1)}, {-2, x(0)}}},
         {{-2, "x0"}, {-1, "x1"}, {3, "x0"}}, {{-2, "x0"}, {-1, "x1"}, {3, "x0"}}, 2, 1, {0, 1}},
        {"quadratic term in a row without nl: only the modified map gains it",
         {5, {}, {}, 6, {}, {}, true, {{5, 1, 4, 2.5}}, {{0, x(3)}}},
         {{0, "x3"}}, {{0, "x3"}, {5, "times(2.5*x1,x4)"}}, 0, 2, {1, 3, 4}},
        {"quadratic term without any nl: the plain map is the modified one",
         {5, {}, {}, 6, {}, {}, true, {{5, 1, 4, 2.5}}, {}},
         {{5, "times(2.5*x1,x4)"}}, {{5, "times(2.5*x1,x4)"}}, 0, 1, {1, 4}},
        {"quadratic term in a row with a tree: one root for both maps",
         {3, {{}}, {}, 0, {}, {}, true, {{-1, 0, 2, -1}}, {{-1, op<KsnLNodeExp>({x(1)})}}},
         {{-1, "plus(exp(x1),times(-1*x0,x2))"}}, {{-1, "plus(exp(x1),times(-1*x0,x2))"}}, 1, 0, {0, 1, 2}},
        {"positions follow the variable index, not the order of appearance",
         {8, {{}}, {}, 0, {}, {}, true, {}, {{-1, op<KsnLNodeTimes>({x(7), x(2)})}}},
         {{-1, "times(x7,x2)"}}, {{-1, "times(x7,x2)"}}, 1, 0, {2, 7}},
        {"no nonlinear part", {2, {{{0, 3.0}}}, {}, 1, {}, {{0, 1, 1.0}}, true, {}, {}}, {}, {}, 0, 0, {}},
    };
    for (const TreeMapCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<KsInstance> instance = buildInstance(c.model);
        ASSERT_TRUE(instance->prepareDerivatives());
        // The plain map is read after the merge. A quadratic term joined to an existing tree
        // therefore appears here as well, while one that needed a new tree shows up in the
        // modified map alone, unless the model had no nl elements.
        EXPECT_EQ(shapesOf(instance->getAllNonlinearExpressionTrees()), c.plain);
        EXPECT_EQ(shapesOf(instance->getAllNonlinearExpressionTreesMod()), c.modified);
        EXPECT_EQ(instance->m_iObjectiveNumberNonlinear, c.objectiveRows);
        EXPECT_EQ(instance->m_iConstraintNumberNonlinear, c.constraintRows);

        const int n = static_cast<int>(c.nonlinearVariables.size());
        ASSERT_EQ(instance->m_iNumberOfNonlinearVariables, n);
        // The lookup is the inverse of the index array: for the variables 2 and 7 the array is {2,
        // 7} and the map is 2 to 0 and 7 to 1.
        std::map<int, int> positions;
        for (int p = 0; p < n; ++p) {
            EXPECT_EQ(instance->m_miNonlinearVariableIndexes[p], c.nonlinearVariables[p]);
            positions[c.nonlinearVariables[p]] = p;
        }
        EXPECT_EQ(instance->getNonlinearVariablePositions(), positions);
        // The zero vectors are sized by nonlinear variables and by modified rows, not by the whole
        // model, so both are empty for a purely linear one.
        EXPECT_EQ(instance->m_vdZeroDomainVector, std::vector<double>(c.nonlinearVariables.size(), 0.0));
        EXPECT_EQ(instance->m_vdZeroRangeVector, std::vector<double>(c.modified.size(), 0.0));

        std::vector<int> rows;
        // Iterating the map yields ascending keys, so the index array must list objectives before
        // constraints, for instance -2, -1, 3. Without rows the range below is empty.
        for (const auto& entry : c.modified) rows.push_back(entry.first);
        ASSERT_EQ(instance->getNumberOfNonlinearExpressionTreeModIndexes(), static_cast<int>(rows.size()));
        const int* indexes = instance->getNonlinearExpressionTreeModIndexes();
        EXPECT_EQ(std::vector<int>(indexes, indexes + rows.size()), rows);
    }
}

// Before any linear term moves into a tree the objective gradients are the
// dense linear coefficients.
TEST(KsInstanceTreeMaps, ObjectiveGradientsStartAsLinearCoefficients) {
    // The pairs (2, 4.0) and (0, -1.0) become the dense row -1, 0, 4. The second objective
    // consists of sin(x1) alone, and its row stays zero because the nonlinear part contributes
    // nothing at this stage.
    TestModel model{3, {{{2, 4.0}, {0, -1.0}}, {}}, {}, 0, {}, {}, true, {}, {{-2, op<KsnLNodeSin>({x(1)})}}};
    std::unique_ptr<KsInstance> instance = buildInstance(model);
    instance->prepareDerivatives();
    ASSERT_NE(instance->m_mmdObjectiveGradients, nullptr);
    EXPECT_EQ(std::vector<double>(instance->m_mmdObjectiveGradients[0], instance->m_mmdObjectiveGradients[0] + 3),
              (std::vector<double>{-1.0, 0.0, 4.0}));
    EXPECT_EQ(std::vector<double>(instance->m_mmdObjectiveGradients[1], instance->m_mmdObjectiveGradients[1] + 3),
              (std::vector<double>{0.0, 0.0, 0.0}));
}

TEST(KsInstanceTreeMaps, PostfixOfARow) {
    std::unique_ptr<KsInstance> instance =
        buildInstance({2, {}, {}, 2, {}, {}, true, {}, {{1, op<KsnLNodePlus>({x(0), x(1)})}}});
    std::vector<std::string> names;
    for (KsnLNode* node : instance->getNonlinearExpressionTreeInPostfix(1)) names.push_back(shapeOf(node));
    // Operands come before their operator, from left to right, so the root is the last node.
    EXPECT_EQ(names, (std::vector<std::string>{"x0", "x1", "plus(x0,x1)"}));
    // A row without a tree is answered differently by the two getters: this one returns null, the
    // postfix one throws.
    EXPECT_EQ(instance->getNonlinearExpressionTree(0), nullptr);
    EXPECT_EQ(errorMessageOf([&] { instance->getNonlinearExpressionTreeInPostfix(0); }),
              "Error in getNonlinearExpressionTreeInPostfix, rowIdx not valid");
}

// A joined tree is re-indexed from its new root even when its own map was
// made before the join.
TEST(KsInstanceTreeMaps, JoinedTreeIsIndexedAgain) {
    std::unique_ptr<KsInstance> instance = buildInstance({3, {}, {}, 1, {}, {}, true, {}, {{0, x(2)}, {0, x(0)}}});
    // At this point the second element's own map knows x0 alone. The joined tree also contains x2,
    // so that map cannot simply be kept.
    instance->instanceData->nonlinearExpressions->nl[1]->expressionTree->collectVariableIndexes();
    instance->prepareDerivatives();
    // Within a tree, positions follow first appearance: x2 comes first and gets 0, x0 gets 1. The
    // numbering for the whole instance is sorted by variable index instead.
    EXPECT_EQ(*instance->getNonlinearExpressionTree(0)->collectVariableIndexes(), (std::map<int, int>{{2, 0}, {0, 1}}));
    EXPECT_EQ(instance->m_iNumberOfNonlinearVariables, 2);
}

// Whatever the last step reached, destroying the instance frees every tree,
// node and array once (the sanitizer build checks it); only a plain map that
// was never copied is announced, row by row.
TEST(KsInstanceTreeMaps, DestructionAfterEachStep) {
    // Row 0 has two nl elements to join, row 1 a quadratic term but no tree yet, and row -1 an
    // objective tree, so joining and creating trees both take place. Every step's instance is
    // built from this one model and frees its trees, so buildInstance must give each its own
    // nodes.
    const TestModel model{3, {{{0, 1.0}}}, {}, 2, {}, {{0, 0, 2.0}, {1, 2, 1.0}}, true, {{1, 0, 1, 3.0}},
                         {{0, op<KsnLNodeExp>({x(0)})}, {0, x(1)}, {-1, op<KsnLNodeTimes>({x(1), x(2)})}}};
    double x0[] = {0.5, 1.5, -1.0};
    double objLambda[] = {1.0};
    double conLambda[] = {0.5, -2.0};
    // The steps run on fresh instances, so each call has to bring about whatever earlier stages it
    // depends on.
    const std::vector<std::pair<const char*, std::function<void(KsInstance&)>>> steps = {
        {"mapped", [](KsInstance& i) { i.getAllNonlinearExpressionTrees(); }},
        {"copied", [](KsInstance& i) { i.copyExpressionTreesForModification(); }},
        {"merged", [](KsInstance& i) { i.mergeQuadraticTermsIntoTrees(); }},
        {"initialised", [](KsInstance& i) { i.initializeNonlinearStructures(); }},
        {"row index array", [](KsInstance& i) { i.getNonlinearExpressionTreeModIndexes(); }},
        {"prepared", [](KsInstance& i) { i.prepareDerivatives(); }},
        {"Jacobian pattern", [](KsInstance& i) { i.getJacobianSparsityPattern(); }},
        {"recorded", [](KsInstance& i) { i.recordADFunction({1.0, 1.0, 1.0}); }},
        {"Hessian pattern", [](KsInstance& i) { i.getLagrangianHessianSparsityPattern(); }},
        {"evaluated", [&](KsInstance& i) { i.calculateLagrangianHessian(x0, objLambda, conLambda, true, 2); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        std::unique_ptr<KsInstance> instance = buildInstance(model);
        // The step runs before capturing begins, so the text compared below comes from the
        // destructor alone.
        step(*instance);
        ::testing::internal::CaptureStdout();
        instance.reset();
        const std::string out = ::testing::internal::GetCapturedStdout();
        // The name is a const char*, so it is wrapped in a string to compare characters rather
        // than addresses. Rows -1 and 0 are announced but not row 1, whose tree would first come
        // into being when the quadratic terms are merged.
        if (std::string(name) == "mapped") {
            EXPECT_EQ(out,
                      "Deleting an expression tree from the map for row  -1\n"
                      "Deleting an expression tree from the map for row  0\n");
        } else if (std::string(name) == "row index array") {
            // Asking for the row index array makes the instance keep one, and its release is
            // announced. The step "prepared" does not ask for it and stays silent.
            EXPECT_EQ(out, "Deleting  m_miNonlinearExpressionTreeModIndexes\n"
                           "Done Deleting  m_miNonlinearExpressionTreeModIndexes\n");
        } else {
            EXPECT_EQ(out, "");
        }
    }
}

}  // namespace
