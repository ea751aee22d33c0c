/*
 * Checks the nodes of an expression tree: how they are constructed, written as XML and token text,
 * evaluated at a point, and recorded on an automatic differentiation tape. Test tables hold
 * builders rather than trees, so a tree is made inside the loop and handed to a NodePtr. The tape
 * tests share one path: record ranks the variables, records the tree and closes the result into a
 * function, while domainPoint and tapeGradient translate between x, addressed by variable index,
 * and the order of variables on the tape. Recorded values are compared with plain evaluation, and
 * gradients with central differences. A test whose recording throws has to abort it before another
 * one starts.
 */
#include "ADFun.h"
#include "CentralDifference.h"
#include "KsnLNode.h"
#include "NodeBuilders.h"
#include "XmlCheck.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace nodetest;
using ksad::ADDouble;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// Computed rather than typed as digits, because the PI node's value is compared with it bit for
// bit.
const double kPi = 2.0 * std::asin(1.0);
const double kE = std::exp(1.0);

// Exact comparison with no tolerance, except that two NaN count as equal, which == alone would
// reject. Positive and negative zero also compare equal, so a test that depends on the sign of
// zero must use signbit instead.
bool sameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// One row per node kind. An arity of -1 marks a kind that accepts a varying number of children;
// like arity 0, it must start out with none. The builder returns a raw pointer that the caller has
// to take over.
struct KindCase {
    const char* tokenName;
    int code;
    int arity;
    TreeBuilder make;
};

// The codes are spelled out as literals instead of being read from the classes, so a changed code
// in a class fails here. A new node kind needs a row of its own to be covered by the construction
// test.
const std::vector<KindCase> kKinds = {
    {"plus", 1001, 2, [] { return new KsnLNodePlus(); }},
    {"sum", 1002, -1, [] { return new KsnLNodeSum(); }},
    {"minus", 1003, 2, [] { return new KsnLNodeMinus(); }},
    {"negate", 1004, 1, [] { return new KsnLNodeNegate(); }},
    {"times", 1005, 2, [] { return new KsnLNodeTimes(); }},
    {"divide", 1006, 2, [] { return new KsnLNodeDivide(); }},
    {"power", 1009, 2, [] { return new KsnLNodePower(); }},
    {"product", 1010, -1, [] { return new KsnLNodeProduct(); }},
    {"abs", 2001, 1, [] { return new KsnLNodeAbs(); }},
    {"square", 2005, 1, [] { return new KsnLNodeSquare(); }},
    {"sqrt", 2006, 1, [] { return new KsnLNodeSqrt(); }},
    {"ln", 2007, 1, [] { return new KsnLNodeLn(); }},
    {"exp", 2010, 1, [] { return new KsnLNodeExp(); }},
    {"sin", 3001, 1, [] { return new KsnLNodeSin(); }},
    {"cos", 3002, 1, [] { return new KsnLNodeCos(); }},
    {"min", 4010, -1, [] { return new KsnLNodeMin(); }},
    {"max", 4011, -1, [] { return new KsnLNodeMax(); }},
    {"erf", 4625, 1, [] { return new KsnLNodeErf(); }},
    {"number", 5001, 0, [] { return new KsnLNodeNumber(); }},
    {"PI", 5003, 0, [] { return new KsnLNodePI(); }},
    {"E", 5004, 0, [] { return new KsnLNodeE(); }},
    {"variable", 6001, -1, [] { return new KsnLNodeVariable(); }},
    {"if", 7001, 3, [] { return new KsnLNodeIf(); }},
    {"allDiff", 7016, -1, [] { return new KsnLNodeAllDiff(); }},
};

// Holds for a node straight from its constructor or from createNewNode. The NaN function value is
// what lets other tests tell a node that was never evaluated from one that was.
void expectConstructedState(KsnLNode* n, const KindCase& kind) {
    EXPECT_EQ(n->m_iNodeCode, kind.code);
    EXPECT_EQ(n->m_iNodeArity, kind.arity);
    // Arity -1 must not reach the cast, where it would turn into a huge unsigned count; 3 stays 3,
    // while 0 and -1 both give 0.
    EXPECT_EQ(n->m_iNumberOfChildren, static_cast<unsigned int>(kind.arity > 0 ? kind.arity : 0));
    if (kind.arity > 0) {
        // A failed ASSERT returns from this helper only, which is enough to keep the loop below
        // from indexing a null array; the calling test carries on.
        ASSERT_NE(n->m_children, nullptr);
        for (int k = 0; k < kind.arity; ++k) EXPECT_EQ(n->m_children[k], nullptr);
    } else {
        EXPECT_EQ(n->m_children, nullptr);
    }
    EXPECT_TRUE(std::isnan(n->m_dFunctionValue));
    EXPECT_EQ(n->m_adValue.value(), 0.0);
    EXPECT_FALSE(n->m_adValue.isVariable());
}

TEST(KsnLNode, EveryKindIsConstructedWithItsCodeArityAndName) {
    for (const KindCase& kind : kKinds) {
        SCOPED_TRACE(kind.tokenName);
        NodePtr n(kind.make());
        expectConstructedState(n.get(), kind);
        // The variable's token name carries its child count, index, coefficient and type after the
        // word, so it cannot equal the bare name in the table. XmlAndTokenTexts covers its full
        // form.
        if (kind.code != KsnLNodeVariable::kNodeCode) {
            EXPECT_EQ(n->getTokenName(), kind.tokenName);
        }

        // A used node makes a fresh one of its own kind, copying nothing.
        n->m_dFunctionValue = 4.0;
        NodePtr fresh(n->createNewNode());
        // Both pointers have the base type, so typeid is applied to the dereferenced nodes to
        // compare their dynamic types.
        EXPECT_EQ(typeid(*fresh), typeid(*n));
        expectConstructedState(fresh.get(), kind);
    }
}

TEST(KsnLNode, NewNodeFromANumberOrVariableHasTheDefaults) {
    KsnLNodeNumber seven;
    // Each field is moved off its default first; otherwise a createNewNode that copied the fields
    // would go unnoticed.
    seven.value = 7;
    seven.type = "integer";
    seven.id = "c7";
    NodePtr copy(seven.createNewNode());
    auto* number = dynamic_cast<KsnLNodeNumber*>(copy.get());
    // Ends the test on a wrong type, before the null result of the cast is dereferenced.
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->value, 0.0);
    EXPECT_EQ(number->type, "real");
    EXPECT_EQ(number->id, "");

    KsnLNodeVariable x;
    x.idx = 4;
    x.coef = 2.5;
    NodePtr fresh(x.createNewNode());
    auto* variable = dynamic_cast<KsnLNodeVariable*>(fresh.get());
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->idx, -1);
    EXPECT_EQ(variable->coef, 1.0);
}

// The expected texts are compared character by character, double spaces between attributes
// included. For an operator the token code is the node code followed by the actual child count, as
// in 1002[0] for an empty sum. A number has no bracket at all, and a variable continues with
// index, coefficient and type.
struct TextCase {
    const char* name;
    TreeBuilder tree;
    const char* xml;
    const char* tokenCode;
    const char* tokenName;
};

TEST(KsnLNode, XmlAndTokenTexts) {
    const std::vector<TextCase> cases = {
        {"plus of two numbers",
         [] {
             return node<KsnLNodePlus>({number(1), number(2)});
         },
         R"(<plus><number  value="1" type="real"/><number  value="2" type="real"/></plus>)", "1001[2]", "plus"},
        {"sum without children", [] { return node<KsnLNodeSum>(); }, "<sum/>", "1002[0]", "sum"},
        {"product of three",
         [] {
             return node<KsnLNodeProduct>({variable(0), number(2), variable(1, -1)});
         },
         R"(<product><variable  idx="0"  coef="1"/><number  value="2" type="real"/>)"
         R"(<variable  idx="1"  coef="-1"/></product>)",
         "1010[3]", "product"},
        {"sqrt writes its token name", [] { return node<KsnLNodeSqrt>({variable(2)}); },
         R"(<sqrt><variable  idx="2"  coef="1"/></sqrt>)", "2006[1]", "sqrt"},
        {"if",
         [] {
             return node<KsnLNodeIf>({variable(0), number(1), node<KsnLNodeNegate>({variable(1)})});
         },
         R"(<if><variable  idx="0"  coef="1"/><number  value="1" type="real"/>)"
         R"(<negate><variable  idx="1"  coef="1"/></negate></if>)",
         "7001[3]", "if"},
        {"allDiff",
         [] {
             return node<KsnLNodeAllDiff>({number(1), number(2)});
         },
         R"(<allDiff><number  value="1" type="real"/><number  value="2" type="real"/></allDiff>)", "7016[2]",
         "allDiff"},
        {"number", [] { return number(1.5); }, R"(<number  value="1.5" type="real"/>)", "5001", "number"},
        {"number with id",
         [] {
             auto* n = new KsnLNodeNumber();
             n->value = -2;
             // The id attribute appears once it is non-empty; the plain number case above, with
             // its id left empty, writes none.
             n->id = "7";
             return n;
         },
         R"(<number  value="-2" type="real"  id="7"/>)", "5001", "number"},
        {"number NaN, unbounded and escaped attributes",
         [] {
             auto* n = new KsnLNodeNumber();
             // NaN has its own spelling, and DBL_MAX in the second child stands for an unbounded
             // value, written as INF rather than as digits. The type text shows that <, & and the
             // double quote are escaped inside attributes.
             n->value = kNaN;
             n->type = "a<b&\"c\"";
             return node<KsnLNodeMinus>({n, number(DBL_MAX)});
         },
         R"(<minus><number  value="NaN" type="a&lt;b&amp;&quot;c&quot;"/><number  value="INF" type="real"/></minus>)",
         "1003[2]", "minus"},
        {"E", [] { return new KsnLNodeE(); }, "<E/>", "5004", "E"},
        {"PI", [] { return new KsnLNodePI(); }, "<PI/>", "5003", "PI"},
        {"variable", [] { return variable(4, 2.5); }, R"(<variable  idx="4"  coef="2.5"/>)",
         "6001[0]:4:2.5:real:", "variable[0]:4:2.5:real:"},
        {"variable with the default coefficient", [] { return variable(0); }, R"(<variable  idx="0"  coef="1"/>)",
         "6001[0]:0:1:real:", "variable[0]:0:1:real:"},
        {"variable coefficient: shortest digits in XML, six digits in tokens", [] { return variable(12, 1234567.0); },
         R"(<variable  idx="12"  coef="1234567"/>)",
         "6001[0]:12:1.23457e+06:real:", "variable[0]:12:1.23457e+06:real:"},
        {"variable with a child", [] { return node<KsnLNodeVariable>({number(1)}); },
         R"(<variable  idx="-1"  coef="1"><number  value="1" type="real"/></variable>)",
         "6001[1]:-1:1:real:", "variable[1]:-1:1:real:"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        NodePtr tree(c.tree());
        EXPECT_EQ(tree->getNodeXml(), c.xml);
        EXPECT_WELL_FORMED_XML(tree->getNodeXml());
        EXPECT_EQ(tree->getTokenCode(), c.tokenCode);
        EXPECT_EQ(tree->getTokenName(), c.tokenName);
    }
}

// x is addressed by variable index, so it must reach the highest index used in the tree. It may be
// empty when the tree holds no variables.
struct ValueCase {
    const char* name;
    TreeBuilder tree;
    std::vector<double> x;
    double expected;
};

TEST(KsnLNode, Evaluation) {
    // The erf node evaluates this tanh formula, not std::erf, giving about 0.966 at 1.5. The
    // result is compared exactly, so changing the constants or the order of operations on either
    // side can break the match.
    const double erf1 = std::tanh(1.5 * (1.128409090909091 + 0.10113636363636364 * 1.5 * 1.5));
    const std::vector<ValueCase> cases = {
        {"plus",
         [] {
             return node<KsnLNodePlus>({variable(0), number(2)});
         },
         {3},
         5},
        {"sum without children", [] { return node<KsnLNodeSum>(); }, {}, 0},
        {"sum left to right",
         [] {
             // Doubles near 1e16 are 2 apart, so 1e16 + 1 rounds back to 1e16 and the total is 0.
             // Reordered or compensated summation would give 1 and change results.
             return node<KsnLNodeSum>({number(1e16), number(1), number(-1e16)});
         },
         {},
         0},
        {"minus",
         [] {
             return node<KsnLNodeMinus>({variable(0), variable(1)});
         },
         {3, 5},
         -2},
        {"negate", [] { return node<KsnLNodeNegate>({variable(0)}); }, {3}, -3},
        {"times",
         [] {
             return node<KsnLNodeTimes>({variable(0), variable(1, 2)});
         },
         {3, 5},
         30},
        {"divide",
         [] {
             return node<KsnLNodeDivide>({variable(0), number(4)});
         },
         {3},
         0.75},
        {"divide by zero",
         [] {
             return node<KsnLNodeDivide>({number(1), variable(0)});
         },
         {0},
         kInf},
        {"power",
         [] {
             return node<KsnLNodePower>({variable(0), number(0.5)});
         },
         {9},
         3},
        {"product without children", [] { return node<KsnLNodeProduct>(); }, {}, 1},
        {"product",
         [] {
             return node<KsnLNodeProduct>({number(2), variable(0), number(4)});
         },
         {3},
         24},
        {"abs", [] { return node<KsnLNodeAbs>({variable(0)}); }, {-3}, 3},
        {"square", [] { return node<KsnLNodeSquare>({variable(0)}); }, {-3}, 9},
        {"sqrt", [] { return node<KsnLNodeSqrt>({variable(0)}); }, {16}, 4},
        {"sqrt of a negative number", [] { return node<KsnLNodeSqrt>({variable(0)}); }, {-1}, kNaN},
        {"ln", [] { return node<KsnLNodeLn>({new KsnLNodeE()}); }, {}, 1},
        {"ln of a negative number", [] { return node<KsnLNodeLn>({variable(0)}); }, {-1}, kNaN},
        {"exp", [] { return node<KsnLNodeExp>({number(0)}); }, {}, 1},
        {"sin", [] { return node<KsnLNodeSin>({new KsnLNodePI()}); }, {}, std::sin(kPi)},
        {"cos", [] { return node<KsnLNodeCos>({new KsnLNodePI()}); }, {}, -1},
        {"erf closed form", [] { return node<KsnLNodeErf>({variable(0)}); }, {1.5}, erf1},
        {"number", [] { return number(-2.5); }, {}, -2.5},
        {"PI", [] { return new KsnLNodePI(); }, {}, kPi},
        {"E", [] { return new KsnLNodeE(); }, {}, kE},
        {"variable", [] { return variable(1, 2.5); }, {7, 4}, 10},
        {"variable ignores its children", [] { return withChildren(variable(0, 2), {number(100)}); }, {3}, 6},
        {"max",
         [] {
             return node<KsnLNodeMax>({number(1), variable(0), number(2)});
         },
         {5},
         5},
        {"max with a NaN first child",
         [] {
             // Comparisons with NaN are false, so a NaN that starts as the running best is never
             // replaced, while in the next case a later NaN never replaces the 1. The result
             // therefore depends on the order of the children.
             return node<KsnLNodeMax>({number(kNaN), number(1)});
         },
         {},
         kNaN},
        {"max skips a later NaN",
         [] {
             return node<KsnLNodeMax>({number(1), number(kNaN)});
         },
         {},
         1},
        {"min",
         [] {
             return node<KsnLNodeMin>({number(1), variable(0), number(2)});
         },
         {-5},
         -5},
        {"min skips a later NaN",
         [] {
             return node<KsnLNodeMin>({number(1), number(kNaN)});
         },
         {},
         1},
        {"if, condition 0",
         [] {
             // The condition holds when it is at least 0, so 0 selects the second child and -1 the
             // third. NaN fails the comparison and also selects the third.
             return node<KsnLNodeIf>({variable(0), number(1), number(2)});
         },
         {0},
         1},
        {"if, condition negative",
         [] {
             return node<KsnLNodeIf>({variable(0), number(1), number(2)});
         },
         {-1},
         2},
        {"if, condition NaN",
         [] {
             return node<KsnLNodeIf>({number(kNaN), number(1), number(2)});
         },
         {},
         2},
        {"allDiff with a repeat",
         [] {
             // The first and third child are equal, though not adjacent, so the result is 0.
             // Comparing neighbours alone would miss this.
             return node<KsnLNodeAllDiff>({number(1), number(2), number(1)});
         },
         {},
         0},
        {"allDiff all different",
         [] {
             return node<KsnLNodeAllDiff>({number(1), number(2), number(3)});
         },
         {},
         1},
        {"allDiff of two NaN",
         [] {
             // NaN is unequal even to itself, so two of them count as different and the result is
             // 1.
             return node<KsnLNodeAllDiff>({number(kNaN), number(kNaN)});
         },
         {},
         1},
        {"allDiff of one child", [] { return node<KsnLNodeAllDiff>({number(1)}); }, {}, 1},
        {"allDiff without children", [] { return node<KsnLNodeAllDiff>(); }, {}, 1},
        {"max without children", [] { return node<KsnLNodeMax>(); }, {}, kNaN},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        NodePtr tree(c.tree());
        const double value = tree->calculateFunction(c.x.data());
        EXPECT_TRUE(sameValue(value, c.expected)) << value << " vs " << c.expected;
        // The result is also kept in the root node, so evaluating a tree changes its state.
        EXPECT_TRUE(sameValue(tree->m_dFunctionValue, value));
    }
}

// Equal values are told apart by the sign of zero: a tie keeps the earlier child.
TEST(KsnLNode, MaxAndMinTiesKeepTheEarlierChild) {
    // With -0.0 first, 0.0 is not strictly greater and the negative zero stays; for min the roles
    // are swapped. The null x is fine here because these trees contain no variable to read it.
    NodePtr max(node<KsnLNodeMax>({number(-0.0), number(0.0)}));
    EXPECT_TRUE(std::signbit(max->calculateFunction(nullptr)));
    NodePtr min(node<KsnLNodeMin>({number(0.0), number(-0.0)}));
    EXPECT_FALSE(std::signbit(min->calculateFunction(nullptr)));
}

TEST(KsnLNode, IfEvaluatesOnlyTheBranchTaken) {
    // Raw pointers are kept for a look at the branches afterwards; they stay valid as long as the
    // tree that received them.
    KsnLNode* yes = variable(1);
    KsnLNode* no = variable(2);
    NodePtr tree(node<KsnLNodeIf>({variable(0), yes, no}));
    const double x[] = {1.0, 10.0, 20.0};
    EXPECT_EQ(tree->calculateFunction(x), 10.0);
    // Still the NaN from construction, which shows that the branch with condition 1 not met was
    // not visited at all. A shortcut that evaluated both branches would leave 20 here.
    EXPECT_TRUE(std::isnan(no->m_dFunctionValue));
}

TEST(KsnLNode, VariableIndexesByFirstAppearance) {
    // x3 + x1 * x3
    NodePtr tree(node<KsnLNodePlus>({variable(3), node<KsnLNodeTimes>({variable(1), variable(3)})}));
    std::map<int, int> indexes;
    tree->collectVariableIndexes(indexes);
    // Index 3 is met first and gets rank 0, index 1 gets rank 1, and the second x3 adds nothing.
    EXPECT_EQ(indexes, (std::map<int, int>{{3, 0}, {1, 1}}));

    // Entries already present keep their rank; a variable's own children are not walked.
    std::map<int, int> existing{{1, 0}};
    NodePtr other(node<KsnLNodeSum>({variable(5), withChildren(variable(1), {variable(9)}), variable(4)}));
    other->collectVariableIndexes(existing);
    // A new index takes the number of entries so far as its rank: 5 gets 1, 1 keeps its 0, and 4
    // gets 2. Index 9 is missing because it sits below a variable.
    EXPECT_EQ(existing, (std::map<int, int>{{1, 0}, {5, 1}, {4, 2}}));
}

// ---- recording ----

struct Recording {
    // Maps a variable index in x to its place on the tape. Ranks run from 0 without gaps, so the
    // map's size is also the size of the tape's domain.
    std::map<int, int> positions;
    ksad::ADFun f;
    double recordedValue = 0.0;
};

// Records the tree at x, which must cover the highest variable index in it. If buildADTape throws,
// the recording begun here is left open and the caller must call AbortRecording.
Recording record(KsnLNode* root, const std::vector<double>& x) {
    Recording r;
    root->collectVariableIndexes(r.positions);
    std::vector<ADDouble> X(r.positions.size());
    for (const auto& [idx, position] : r.positions) X[static_cast<std::size_t>(position)] = x[idx];
    // Has to come after X is filled, so that the recording starts from the point's values, and
    // before buildADTape, so that the tree's operations are tied to X.
    ksad::Independent(X);
    const ADDouble y = root->buildADTape(r.positions, X);
    r.recordedValue = root->m_adValue.value();
    r.f = ksad::ADFun(X, {y});
    return r;
}

// Picks from x the entries the tape knows, in tape order. With positions {3: 0, 1: 1}, the point
// {0, 1.5, 0, -2} becomes {-2, 1.5}.
std::vector<double> domainPoint(const Recording& r, const std::vector<double>& x) {
    std::vector<double> p(r.positions.size());
    for (const auto& [idx, position] : r.positions) p[static_cast<std::size_t>(position)] = x[idx];
    return p;
}

// The gradient of the recording, spread over all of x.
std::vector<double> tapeGradient(Recording& r, const std::vector<double>& x) {
    // The zero-order sweep sets the point at which the reverse sweep then takes its derivatives,
    // so it must run first.
    r.f.Forward(0, domainPoint(r, x));
    const std::vector<double> partials = r.f.Reverse(1, {1.0});
    // Variables that do not occur in the tree keep a derivative of 0, so the result lines up entry
    // by entry with the central differences over the whole of x.
    std::vector<double> g(x.size(), 0.0);
    for (const auto& [idx, position] : r.positions) g[idx] = partials[static_cast<std::size_t>(position)];
    return g;
}

struct TapeCase {
    const char* name;
    TreeBuilder tree;
    std::vector<std::vector<double>> points;  // the first is the recording point
};

TEST(KsnLNode, RecordingMatchesEvaluationAndCentralDifferences) {
    const std::vector<TapeCase> cases = {
        {"plus, minus, times, divide",
         [] {
             return node<KsnLNodeDivide>({node<KsnLNodeTimes>({node<KsnLNodePlus>({variable(0), variable(1, 2)}),
                                                               node<KsnLNodeMinus>({variable(2), number(3)})}),
                                          node<KsnLNodePlus>({variable(0), number(5)})});
         },
         {{1.0, 2.0, -0.5}, {-2.0, 0.3, 1.5}, {4.0, -1.0, 2.0}}},
        {"sum and product, with constants",
         [] {
             return node<KsnLNodeSum>({node<KsnLNodeProduct>({variable(0), variable(1), new KsnLNodePI()}),
                                       new KsnLNodeE(), variable(2, -3), number(7)});
         },
         {{1.0, 2.0, 3.0}, {-0.5, 1.5, 0.2}}},
        {"empty sum and product",
         [] {
             // The empty sum contributes 0 and the empty product 1, so the whole tree reduces to
             // x0 with gradient 1.
             return node<KsnLNodePlus>(
                 {node<KsnLNodeSum>(), node<KsnLNodeTimes>({node<KsnLNodeProduct>(), variable(0)})});
         },
         {{2.0}, {-3.0}}},
        {"negate, abs away from the kink, square",
         [] {
             // Both points keep x0 negative and well away from 0. A central difference straddling
             // 0 would average the slopes -1 and 1 and disagree with the tape.
             return node<KsnLNodePlus>(
                 {node<KsnLNodeNegate>({node<KsnLNodeAbs>({variable(0)})}), node<KsnLNodeSquare>({variable(1, 0.5)})});
         },
         {{-1.5, 2.0}, {-0.7, -3.0}}},
        {"sqrt, ln, exp",
         [] {
             return node<KsnLNodeTimes>(
                 {node<KsnLNodeSqrt>({variable(0)}), node<KsnLNodeLn>({node<KsnLNodeExp>({variable(1)})})});
         },
         {{4.0, 0.5}, {2.5, -1.2}}},
        {"sin, cos",
         [] {
             return node<KsnLNodeDivide>({node<KsnLNodeSin>({variable(0)}), node<KsnLNodeCos>({variable(1)})});
         },
         {{0.3, 0.4}, {1.1, -0.9}}},
        {"erf over a product",
         [] {
             // At {30, 1.5} the argument is 45 and the value inside tanh is about 9267, while cosh
             // overflows a double from roughly 710 on. The derivative must still come out finite,
             // close to 0.
             return node<KsnLNodeErf>({node<KsnLNodeTimes>({variable(0), variable(1)})});
         },
         // The last point drives the closed form far past where sinh and cosh overflow.
         {{0.3, 0.8}, {-1.1, 0.9}, {2.0, 0.6}, {30.0, 1.5}}},
        {"power of two expressions",
         [] {
             return node<KsnLNodePower>({variable(0), node<KsnLNodePlus>({variable(1), number(0.5)})});
         },
         {{1.7, 1.2}, {0.4, 2.0}}},
        {"integer power of a negative base",
         [] {
             // A power computed through the logarithm of the base would give NaN at -2, so this
             // checks that a constant integer exponent takes another route.
             return node<KsnLNodePower>({variable(0), number(3)});
         },
         {{-2.0}, {-0.5}, {1.5}}},
        {"negative integer power",
         [] {
             return node<KsnLNodePower>({variable(0), number(-3)});
         },
         {{-2.0}, {0.7}}},
        {"fractional power",
         [] {
             return node<KsnLNodePower>({variable(0), number(2.5)});
         },
         {{2.0}, {0.3}}},
        {"variable indexes out of order",
         [] {
             // The tape order is x3, x1. At the first point the value is 2 * -2 * 1.5 = -6, and
             // the gradient spread over x is {0, -4, 0, 3}; mixing up rank and index would swap
             // the two partials.
             return node<KsnLNodeTimes>({variable(3, 2), variable(1)});
         },
         {{0.0, 1.5, 0.0, -2.0}, {0.0, 3.0, 0.0, 0.25}}},
        {"variable with a child", [] { return withChildren(variable(0, 3), {variable(1)}); }, {{2.0, 5.0}}},
        // Forty nested erf nodes: the recording stays as small as the tree.
        {"erf nested forty deep",
         [] {
             KsnLNode* t = variable(0, 0.3);
             // A tape rule that recorded its child twice would double the work at every level,
             // about 2^40 operations at this depth.
             for (int k = 0; k < 40; ++k) t = node<KsnLNodeErf>({t});
             return t;
         },
         {{0.002}, {-0.001}, {0.5}}},
    };
    for (const TapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        NodePtr tree(c.tree());
        const std::vector<double>& x0 = c.points.front();
        // Recorded once at the first point and replayed at the others below, so the tape must not
        // depend on where it was recorded.
        Recording r = record(tree.get(), x0);
        EXPECT_NEAR(r.recordedValue, tree->calculateFunction(x0.data()), 1e-13);
        for (const std::vector<double>& x : c.points) {
            SCOPED_TRACE(::testing::PrintToString(x));
            const auto evaluate = [&tree](const std::vector<double>& p) { return tree->calculateFunction(p.data()); };
            const std::vector<double> value = r.f.Forward(0, domainPoint(r, x));
            EXPECT_TRUE(kstest::allNear(value, {evaluate(x)}, 1e-13));
            // The tolerance is much looser than for the values, since central differences carry
            // truncation and rounding errors of their own.
            EXPECT_TRUE(kstest::allNear(tapeGradient(r, x), kstest::centralGradient(evaluate, x), 1e-6));
        }
    }
}

// A tree far deeper than any call stack allows for recursion, as the
// instance builds them when it folds many terms into one row.
TEST(KsnLNode, DeepTreeIsWrittenEvaluatedAndRecorded) {
    constexpr int kDepth = 200000;
    KsnLNode* root = variable(0, 1.5);
    // Built from the leaf upwards in a loop, each new node taking the previous root as its child.
    for (int k = 0; k < kDepth; ++k) root = node<KsnLNodeNegate>({root});
    NodePtr tree(root);

    std::string expected;
    for (int k = 0; k < kDepth; ++k) expected += "<negate>";
    expected += R"(<variable  idx="0"  coef="1.5"/>)";
    for (int k = 0; k < kDepth; ++k) expected += "</negate>";
    EXPECT_EQ(tree->getNodeXml(), expected);

    const double x[] = {2.0};
    // The number of negations is even, so the sign is kept: 1.5 * 2 = 3. The root's child has one
    // negation fewer and must hold -3, which shows that inner nodes store their values too.
    EXPECT_EQ(tree->calculateFunction(x), 3.0);
    EXPECT_EQ(tree->m_children[0]->m_dFunctionValue, -3.0);

    Recording r = record(tree.get(), {2.0});
    EXPECT_EQ(r.positions, (std::map<int, int>{{0, 0}}));
    EXPECT_EQ(r.recordedValue, 3.0);
    EXPECT_EQ(r.f.Forward(0, {-1.0})[0], -1.5);
    EXPECT_EQ(r.f.Reverse(1, {1.0})[0], 1.5);
}

// A NaN derivative means that the derivative is not checked, not that NaN is expected.
struct PowerCase {
    const char* name;
    double exponent;
    double base;
    double value;
    double derivative;
};

// Exponents that are integers within the int range take repeated squaring;
// everything else, including NaN, infinities and integers beyond the range,
// the general power.
TEST(KsnLNode, PowerExponentRange) {
    // At base 1 or -1 the value hides a wrong exponent, and the derivative reveals it. 4294967298
    // is 2^32 + 2, so cutting it to 32 bits would give a derivative of 2. The smallest int has no
    // positive counterpart in int; its derivative is -2147483648 * (-1)^(odd power) = 2147483648.
    const std::vector<PowerCase> cases = {
        {"3 at a negative base", 3, -2, -8, 12},
        {"0", 0, 5, 1, 0},
        {"-2", -2, 2, 0.25, -0.25},
        {"largest int", 2147483647.0, 1, 1, 2147483647.0},
        {"smallest int", -2147483648.0, -1, 1, 2147483648.0},
        {"2.5", 2.5, 4, 32, 20},
        {"beyond the int range", 4294967298.0, 1, 1, 4294967298.0},
        {"below the int range", -4294967298.0, 1, 1, -4294967298.0},
        {"infinity", kInf, 0.5, 0, kNaN},
        {"NaN", kNaN, 2, kNaN, kNaN},
    };
    for (const PowerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The exponent is a number node, not a variable, so the tape has a single independent
        // variable and Reverse returns one partial.
        NodePtr tree(node<KsnLNodePower>({variable(0), number(c.exponent)}));
        Recording r = record(tree.get(), {c.base});
        EXPECT_TRUE(sameValue(r.recordedValue, c.value)) << r.recordedValue;
        EXPECT_TRUE(sameValue(r.f.Forward(0, {c.base})[0], c.value));
        if (!std::isnan(c.derivative)) {
            EXPECT_EQ(r.f.Reverse(1, {1.0})[0], c.derivative);
        }
    }
}

TEST(KsnLNode, OperatorsWithoutTapeRuleThrow) {
    const std::vector<std::pair<TreeBuilder, std::string>> cases = {
        {[] {
             return node<KsnLNodeMax>({variable(0), number(1)});
         },
         "Max operator not supported by current Algorithmic Differentiation implementation"},
        {[] {
             return node<KsnLNodeMin>({variable(0), number(1)});
         },
         "Min operator not supported by current Algorithmic Differentiation implementation"},
        {[] {
             return node<KsnLNodeIf>({variable(0), number(1), number(2)});
         },
         "if operator not supported by current Algorithmic Differentiation implementation"},
        {[] {
             return node<KsnLNodeAllDiff>({variable(0), number(1)});
         },
         "AllDifferent operator not supported by current Algorithmic Differentiation implementation"},
    };
    for (const auto& [build, message] : cases) {
        SCOPED_TRACE(message);
        // The unsupported operator sits below a plus, so the error has to come out of an inner
        // node and not just the root.
        NodePtr tree(node<KsnLNodePlus>({variable(1), build()}));
        EXPECT_EQ(errorMessageOf([&] { record(tree.get(), {1.0, 2.0}); }), message);
        // The throw left record between Independent and the ADFun constructor. The open recording
        // is dropped here, before the next pass of the loop starts its own.
        ksad::AbortRecording();
        // Such trees still evaluate and write.
        const double x[] = {1.0, 2.0};
        EXPECT_FALSE(std::isnan(tree->calculateFunction(x)));
        EXPECT_FALSE(tree->getNodeXml().empty());
    }
}

TEST(KsnLNode, VariableWithoutTapePositionThrows) {
    NodePtr tree(variable(3));
    std::vector<ADDouble> X(1, ADDouble(1.0));
    ksad::Independent(X);
    EXPECT_EQ(errorMessageOf([&] {
                  // Index 3 is absent from the map here. In the second call it is present but
                  // points to position 1, while X has just position 0. Both must be caught before
                  // X is read, and both give the same message.
                  tree->buildADTape({{0, 0}}, X);
              }),
              "variable index 3 has no tape variable in KsnLNodeVariable::buildADTape");
    EXPECT_EQ(errorMessageOf([&] {
                  tree->buildADTape({{3, 1}}, X);
              }),
              "variable index 3 has no tape variable in KsnLNodeVariable::buildADTape");
    // Neither call finished a recording, so the one started above is still open and must not leak
    // into a later test.
    ksad::AbortRecording();
}

}  // namespace
