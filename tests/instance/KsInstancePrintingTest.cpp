/*
 * Tests the text an instance gives for its nonlinear trees, its single rows and the whole model.
 * Small models are described in a TestModel, built into an instance and printed, and the result is
 * compared character for character, blanks included. Constraints are rows 0 and up, objectives
 * rows -1 and down. withTree puts one tree in row 0 for the infix tests, while mixedInstance
 * combines linear, quadratic and nonlinear parts for the row and listing tests.
 */
#include "ErrorMessage.h"
#include "InstanceBuilders.h"
#include "NonlinearBuilders.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <string>
#include <vector>

namespace {

using instancetest::pairs;
using kstest::errorMessageOf;
using nltest::TestModel;
using nltest::TreeBuilder;
using nltest::leaf;
using nltest::num;
using nltest::op;
using nltest::x;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two variables, one objective and one constraint whose only nl element is tree.
std::unique_ptr<KsInstance> withTree(const TreeBuilder& tree) {
    // Three variables make x_0 to x_2 valid in a tree. The tree belongs to row 0, the constraint;
    // row -1, the objective, has none, so asking for its expression must fail.
    TestModel model;
    model.variables = 3;
    model.objectives = {{}};
    model.constraints = 1;
    model.nl = {{0, tree}};
    return nltest::buildInstance(model);
}

TEST(KsInstancePrinting, InfixOfEveryNode) {
    struct Case {
        const char* what;
        TreeBuilder tree;
        std::string infix;
    };
    // The expected texts fix the format. A coefficient of 1 is dropped, while 3.5 gives (3.5*x_2),
    // which the square wraps again. Negation adds a minus without parentheses, .5 has no leading
    // zero, DBL_MAX reads INF, and a sum or product without children leaves an empty pair of
    // parentheses.
    const std::vector<Case> cases = {
        {"times over plus", op<KsnLNodeTimes>({x(0), op<KsnLNodePlus>({x(1), num(2)})}), "(x_0*(x_1 + 2))"},
        {"square of a scaled variable", op<KsnLNodeSquare>({x(2, 3.5)}), "((3.5*x_2))^2"},
        {"if", op<KsnLNodeIf>({x(0), num(1), op<KsnLNodeNegate>({x(1)})}), "if(x_0,1,-x_1)"},
        {"sum", op<KsnLNodeSum>({x(0), x(1), num(.5)}), "(x_0 + x_1 + .5)"},
        {"minus and divide", op<KsnLNodeMinus>({x(0), op<KsnLNodeDivide>({x(1), num(4)})}), "(x_0 - (x_1 / 4))"},
        {"power", op<KsnLNodePower>({x(0), num(3)}), "(x_0 ^ 3)"},
        {"product", op<KsnLNodeProduct>({x(0), x(1), leaf<KsnLNodePI>()}), "(x_0 * x_1 * PI)"},
        {"functions",
         op<KsnLNodeSum>({op<KsnLNodeAbs>({x(0)}), op<KsnLNodeSqrt>({x(0)}), op<KsnLNodeLn>({x(0)}),
                          op<KsnLNodeExp>({x(0)}), op<KsnLNodeSin>({x(0)}), op<KsnLNodeCos>({x(0)}),
                          op<KsnLNodeErf>({leaf<KsnLNodeE>()})}),
         "(abs( x_0) + sqrt( x_0) + ln( x_0) + exp( x_0) + sin( x_0) + cos( x_0) + erf( E))"},
        {"min and max", op<KsnLNodeMin>({x(0), op<KsnLNodeMax>({x(1), num(-1), num(DBL_MAX)})}),
         "min(x_0 , max(x_1 , -1 , INF))"},
        {"empty operators", op<KsnLNodeSum>({op<KsnLNodeSum>({}), op<KsnLNodeProduct>({})}), "(() + ())"},
        // A NaN is shown as it is, coefficient or number.
        {"NaN coefficient and number", op<KsnLNodePlus>({x(1, kNaN), num(kNaN)}), "((NaN*x_1) + NaN)"},
        {"a lone variable", x(2), "x_2"},
    };
    for (const Case& c : cases) {
        auto instance = withTree(c.tree);
        std::string infix;
        EXPECT_EQ(errorMessageOf([&] { infix = instance->getNonlinearExpressionTreeInInfix(0); }), "<no error>")
            << c.what;
        EXPECT_EQ(infix, c.infix) << c.what;
    }
}

TEST(KsInstancePrinting, InfixFaults) {
    struct Case {
        const char* what;
        std::function<KsnLNode*()> tree;
        int row;
        std::string message;
    };
    const std::string treeError = "There is an error in the KsExpression Tree -- ";
    const std::vector<Case> cases = {
        {"a row without expression", [] { return nodetest::variable(0); }, -1,
         "Error in getNonlinearExpressionTreeInInfix, rowIdx not valid"},
        {"allDiff", [] { return nodetest::node<KsnLNodeAllDiff>({nodetest::variable(0), nodetest::variable(1)}); },
         0, "operator allDiff not supported"},
    };
    for (const Case& c : cases) {
        auto instance = withTree(c.tree);
        EXPECT_EQ(errorMessageOf([&] { instance->getNonlinearExpressionTreeInInfix(c.row); }), c.message) << c.what;
    }
    // A variable's children take no part in its value, but leave texts over.
    auto instance = withTree([] {
        // Worked in postfix order: 1, x_0 and x_1 each leave a text, and the plus takes the last
        // two. That leaves 1 and (x_0 + x_1), two texts where the final check wants one.
        auto* v = new KsnLNodeVariable();
        v->idx = 0;
        v->m_iNumberOfChildren = 1;
        v->m_children = new KsnLNode*[1]{nodetest::number(1)};
        return nodetest::node<KsnLNodePlus>({v, nodetest::variable(1)});
    });
    EXPECT_EQ(errorMessageOf([&] { instance->getNonlinearExpressionTreeInInfix(0); }),
              treeError + "stack size should be 1 at end");
}

// A chain a million nodes deep prints without deep recursion.
TEST(KsInstancePrinting, DeepChain) {
    constexpr int kDepth = 1000000;
    auto instance = withTree([] {
        KsnLNode* node = nodetest::variable(0);
        // Each pass makes the tree so far the only child of a new negation, so x_0 ends a million
        // levels down.
        for (int k = 0; k < kDepth; ++k) node = nodetest::node<KsnLNodeNegate>({node});
        return node;
    });
    const std::string infix = instance->getNonlinearExpressionTreeInInfix(0);
    EXPECT_EQ(infix, std::string(kDepth, '-') + "x_0");
}

// An instance of three variables with linear, quadratic and nonlinear rows.
std::unique_ptr<KsInstance> mixedInstance() {
    TestModel model;
    model.variables = 3;
    model.objectives = {{{0, 1}, {2, -1}}, {}};
    model.objectiveConstants = {5};
    model.constraints = 4;
    model.constraintConstants = {0, 0, 0, -2};
    // A linear entry reads row, variable, coefficient, and a quadratic one row, two variables,
    // coefficient: {0, 1, -1} prints as -1*x_1 in row 0 and {2, 0, 1, 2} as ((2*x_0)*x_1) in row
    // 2.
    model.linear = {{0, 0, 2}, {0, 1, -1}, {1, 0, 1}, {2, 1, 3}, {3, 2, 1}};
    model.quadratic = {{2, 0, 1, 2}, {-1, 2, 2, 1}};
    model.nl = {{-2, op<KsnLNodeSin>({x(1)})}, {1, op<KsnLNodeExp>({x(0)})}};
    auto instance = nltest::buildInstance(model);
    Constraint** con = instance->instanceData->constraints->con;
    con[0]->name = "c0";
    con[0]->lb = 1;
    con[0]->ub = 5;
    con[1]->lb = 4;
    con[1]->ub = 4;
    con[2]->lb = 0;
    con[3]->name = "free";
    // An empty name makes the printer fall back on x_0 and x_1. Names appear only in the linear
    // part: the third variable is z there but x_2 in a quadratic term.
    for (int j = 0; j < 3; ++j) instance->instanceData->variables->var[j]->name = "";
    instance->instanceData->variables->var[2]->name = "z";
    return instance;
}

TEST(KsInstancePrinting, RowsPrintTheirWholeFunction) {
    auto instance = mixedInstance();
    // A constant of 0 is left out. The row's name follows an upper bound or an equality, so row 3,
    // which has neither, does not show its name, and row 1 ends in two blanks before its empty
    // one.
    const std::vector<std::pair<int, std::string>> rows = {
        {0, "1 <= 2*x_0 + -1*x_1 <= 5  c0\n"},
        {1, "1*x_0 + exp( x_0) = 4  \n"},
        // Quadratic terms alone in a row, while other rows have nl elements.
        {2, "0 <= 3*x_1 + ((2*x_0)*x_1)\n"},
        {3, "1*z + -2\n"},
        {-1, "1*x_0 + -1*z + 5 + (x_2*x_2)\n"},
        {-2, "sin( x_1)\n"},
    };
    for (const auto& [row, text] : rows) EXPECT_EQ(instance->printModelRow(row), text) << "row " << row;
    // Valid rows run from -2 to 3, so these are the first ones outside at either end.
    EXPECT_EQ(errorMessageOf([&] { instance->printModelRow(4); }), "Error in printModelRow, rowIdx not valid");
    EXPECT_EQ(errorMessageOf([&] { instance->printModelRow(-3); }), "Error in printModelRow, rowIdx not valid");
    EXPECT_EQ(errorMessageOf([&] { instance->getNonlinearExpressionTreeInInfix(2); }),
              "Error in getNonlinearExpressionTreeInInfix, rowIdx not valid");

    // Once the Jacobian pattern moved the linear term of x_0 into row 1's tree, it is printed there only.
    instance->getJacobianSparsityPattern();
    // The table above printed this row as 1*x_0 + exp( x_0), so this check has to come last: the
    // pattern call changes the instance.
    EXPECT_EQ(instance->printModelRow(1), "(exp( x_0) + x_0) = 4  \n");
}

TEST(KsInstancePrinting, ModelListing) {
    auto instance = mixedInstance();
    // Objectives are listed from the last to the first, so this one, row -2, comes before row -1.
    instance->instanceData->objectives->obj[1]->maxOrMin = "max";
    instance->instanceData->variables->var[1]->type = 'I';
    instance->instanceData->variables->var[1]->lb = 0;
    instance->instanceData->variables->var[1]->ub = 10;
    EXPECT_EQ(instance->printModel(),
              "\nObjectives:\n"
              "max sin( x_1)\n"
              "min 1*x_0 + -1*z + 5 + (x_2*x_2)\n"
              "\nConstraints:\n"
              "1 <= 2*x_0 + -1*x_1 <= 5  c0\n"
              "1*x_0 + exp( x_0) = 4  \n"
              "0 <= 3*x_1 + ((2*x_0)*x_1)\n"
              "1*z + -2\n"
              "\nVariables:\n"
              "x_0 Type = C  Lower Bound =  -INF  Upper Bound =  INF\n"
              "x_1 Type = I  Lower Bound =  0  Upper Bound =  10\n"
              "z Type = C  Lower Bound =  -INF  Upper Bound =  INF\n");
}

}  // namespace
