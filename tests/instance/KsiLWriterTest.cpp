/*
 * Tests the writer against fixed texts and by reading its output back. Most tests go through
 * roundTrip(), which writes an instance, reads the text, writes the result and requires the same
 * text again. Since that cannot show an error made alike in both directions, golden texts pin the
 * exact form, and instances from a seeded generator are also evaluated before and after the trip.
 * The instance that roundTrip() returns comes from the reader passed in; the tests do not delete
 * it and keep that reader in scope while they use it.
 */
#include "ErrorMessage.h"
#include "InstanceBuilders.h"
#include "KsFileUtil.h"
#include "KsiLReader.h"
#include "KsiLWriter.h"
#include "NonlinearBuilders.h"
#include "XmlCheck.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using instancetest::pairs;
using kstest::errorMessageOf;
using nltest::LinearEntry;
using nltest::QuadraticEntry;
using nltest::TestModel;
using nltest::TreeBuilder;
using nltest::num;
using nltest::op;
using nltest::x;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

const char kProlog[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<ksil xmlns=\"kssolverservice.example.org\"   xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"kssolverservice.example.org http://kssolverservice.example.org/schemas/2.0/KsiL.xsd\" >";

// Uses a new writer for each call, so no setting or state carries over. Errors thrown by the
// writer pass through to the caller.
std::string write(KsInstance* instance, bool whiteSpace = false, bool base64 = false) {
    KsiLWriter writer;
    writer.m_bWhiteSpace = whiteSpace;
    writer.m_bWriteBase64 = base64;
    return writer.writeKsiL(instance);
}

// Writes the instance, reads the text into reader and writes what it read:
// both texts must be the same well-formed document. Returns the instance read.
KsInstance* roundTrip(KsInstance* instance, KsiLReader& reader, bool whiteSpace = false, bool base64 = false) {
    const std::string first = write(instance, whiteSpace, base64);
    EXPECT_WELL_FORMED_XML(first);
    KsInstance* back = nullptr;
    // The reader echoes Base64 values and notes intervals on standard output.
    testing::internal::CaptureStdout();
    // errorMessageOf turns a thrown error into text, so the capture started above is ended on the
    // next line even when reading fails.
    const std::string error = errorMessageOf([&] { back = reader.readKsiL(first); });
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(error, "<no error>") << first;
    // The failure has already been recorded by now. Callers that look into the returned instance
    // must check for null first.
    if (back == nullptr) return nullptr;
    EXPECT_EQ(write(back, whiteSpace, base64), first);
    return back;
}

// ---- the instance the golden texts show ----

std::unique_ptr<KsInstance> goldenInstance() {
    TestModel model;
    model.variables = 4;
    model.constraints = 3;
    // Entries are row, column, value. By columns they give the starts 0, 1, 2, 3, 5, the row
    // indexes 0, 1, 2, 0, 2 and the values 1, 1, 1, 2, 2. The starts are then written as a run of
    // four rising by 1 from 0, followed by a single 5.
    model.linear = {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {0, 3, 2}, {2, 3, 2}};
    model.quadratic = {{-1, 0, 1, 2}, {0, 1, 1, 0}};
    // Negative rows are objectives, -1 being the first, so the NaN tree belongs to the second
    // objective.
    model.nl = {{1, op<KsnLNodeSqrt>({x(0)})}, {-2, num(kNaN)}};
    auto instance = std::make_unique<KsInstance>();
    instance->setInstanceName("golden");
    instance->setInstanceDescription("runs");
    instance->setVariableNumber(4);
    // Three equal neighbours, which the expected text shows as one var with mult 3. The variable
    // added next differs and gets an element of its own.
    for (int j = 0; j < 3; ++j) instance->addVariable(j, "", 0, 10, 'C');
    instance->addVariable(3, "y", -1, DBL_MAX, 'I');
    instance->setObjectiveNumber(2);
    // The temporary made by pairs() lives until the end of this statement, so the pointer is valid
    // during the call only.
    instance->addObjective(-1, "", "min", 0, kNaN, pairs({{0, 1}}).get());
    instance->addObjective(-2, "o", "max", 2.5, 1, pairs({{1, -2}, {3, 0.5}}).get());
    instance->setConstraintNumber(3);
    // Equal to the constraint after it, so both become one con with mult 2. A lower bound of
    // -DBL_MAX means no bound and is left out of the text.
    instance->addConstraint(0, "", -DBL_MAX, 4, 0);
    instance->addConstraint(1, "", -DBL_MAX, 4, 0);
    instance->addConstraint(2, "c", 1, 1, 0.5);
    nltest::setLinearMatrix(*instance, model);
    nltest::setQuadraticTerms(*instance, model.quadratic);
    nltest::setNonlinearExpressions(*instance, model.nl);
    return instance;
}

TEST(KsiLWriter, GoldenDocumentOnOneLine) {
    auto instance = goldenInstance();
    // Attributes at their default are left out: type C, lb 0, an upper bound of DBL_MAX, weight 1
    // and constant 0. The second quadratic term has coefficient 0 and is written without coef,
    // whereas a variable node in a tree shows its coefficient even at 1.
    const std::string expected =
        std::string(kProlog) +
        "<instanceHeader><name>golden</name><description>runs</description></instanceHeader>"
        "<instanceData>"
        "<variables numberOfVariables=\"4\"><var ub=\"10\" mult=\"3\"/><var name=\"y\" type=\"I\" lb=\"-1\"/>"
        "</variables>"
        "<objectives numberOfObjectives=\"2\">"
        "<obj maxOrMin=\"min\" weight=\"NaN\" numberOfObjCoef=\"1\"><coef idx=\"0\">1</coef></obj>"
        "<obj maxOrMin=\"max\" constant=\"2.5\" name=\"o\" numberOfObjCoef=\"2\"><coef idx=\"1\">-2</coef>"
        "<coef idx=\"3\">.5</coef></obj>"
        "</objectives>"
        "<constraints numberOfConstraints=\"3\"><con ub=\"4\" mult=\"2\"/>"
        "<con name=\"c\" constant=\".5\" lb=\"1\" ub=\"1\"/></constraints>"
        "<linearConstraintCoefficients numberOfValues=\"5\">"
        "<start><el mult=\"4\" incr=\"1\">0</el><el>5</el></start>"
        "<rowIdx><el mult=\"3\" incr=\"1\">0</el><el>0</el><el>2</el></rowIdx>"
        "<value><el mult=\"3\">1</el><el mult=\"2\">2</el></value>"
        "</linearConstraintCoefficients>"
        "<quadraticCoefficients  numberOfQuadraticTerms=\"2\" >"
        "<qTerm  idx=\"-1\"  idxOne=\"0\"  idxTwo=\"1\"  coef=\"2\"/><qTerm  idx=\"0\"  idxOne=\"1\"  idxTwo=\"1\"/>"
        "</quadraticCoefficients>"
        "<nonlinearExpressions  numberOfNonlinearExpressions=\"2\" >"
        "<nl  idx=\"1\"><sqrt><variable  idx=\"0\"  coef=\"1\"/></sqrt></nl>"
        "<nl  idx=\"-2\"><number  value=\"NaN\" type=\"real\"/></nl>"
        "</nonlinearExpressions>"
        "</instanceData></ksil>\n";
    EXPECT_EQ(write(instance.get()), expected);
    // Written again, unchanged: writing reads the instance only.
    EXPECT_EQ(write(instance.get()), expected);
    KsiLReader reader;
    roundTrip(instance.get(), reader);
}

TEST(KsiLWriter, GoldenDocumentWithLineFeeds) {
    KsInstance noHeader;
    delete noHeader.instanceHeader;
    // Cleared after the delete so that no later use meets a dangling pointer. The writer still
    // produces a header element for it, an empty one.
    noHeader.instanceHeader = nullptr;
    noHeader.setVariableNumber(2);
    noHeader.addVariable(0, "", 0, DBL_MAX, 'C');
    noHeader.addVariable(1, "", 0, DBL_MAX, 'C');
    noHeader.setObjectiveNumber(1);
    noHeader.addObjective(-1, "", "min", 0, 1, pairs({{1, 3}}).get());
    nltest::setNonlinearExpressions(noHeader, {{-1, op<KsnLNodeTimes>({x(0), x(1, 2)})}});
    // The XML declaration takes up the first 38 characters of kProlog. Cutting there lets a line
    // feed be put between it and the ksil tag. Expression trees stay on one line even in this
    // mode.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + std::string(kProlog).substr(38) +
        "\n<instanceHeader>\n</instanceHeader>\n<instanceData>\n"
        "<variables numberOfVariables=\"2\">\n<var mult=\"2\"/>\n</variables>\n"
        "<objectives numberOfObjectives=\"1\">\n<obj maxOrMin=\"min\" numberOfObjCoef=\"1\">\n"
        "<coef idx=\"1\">3</coef>\n</obj>\n</objectives>\n"
        "<nonlinearExpressions  numberOfNonlinearExpressions=\"1\" >\n"
        "<nl  idx=\"-1\"><times><variable  idx=\"0\"  coef=\"1\"/><variable  idx=\"1\"  coef=\"2\"/></times></nl>\n"
        "</nonlinearExpressions>\n</instanceData>\n</ksil>\n\n";
    EXPECT_EQ(write(&noHeader, true), expected);
    KsiLReader reader;
    roundTrip(&noHeader, reader, true);
}

TEST(KsiLWriter, GoldenBase64Blocks) {
    auto instance = instancetest::smallInstance(true);
    const std::string text = write(instance.get(), false, true);
    // sizeOf is the size of one element in bytes: 4 for the two integer arrays and 8 for the
    // doubles.
    EXPECT_NE(text.find("<linearConstraintCoefficients numberOfValues=\"4\">"
                        "<start><base64BinaryData sizeOf=\"4\"  >AAAAAAEAAAACAAAABAAAAA==</base64BinaryData></start>"
                        "<rowIdx><base64BinaryData sizeOf=\"4\"  >AAAAAAEAAAAAAAAAAQAAAA==</base64BinaryData></rowIdx>"
                        "<value><base64BinaryData sizeOf=\"8\"  >AAAAAAAA8D8AAAAAAAAIQAAAAAAAAABAAAAAAAAAEEA="
                        "</base64BinaryData></value></linearConstraintCoefficients>"),
              std::string::npos)
        << text;

    // Blocks longer than the pieces they are encoded in read back whole.
    TestModel model;
    model.variables = 5000;
    model.constraints = 2;
    // One entry per column, in alternating rows, makes 5000 values or 40000 bytes of doubles. The
    // first value is 0 and must still be stored, as the count is expected to stay at 5000.
    // Multiples of 0.5 are exact in binary, so they can be compared for equality below.
    for (int j = 0; j < model.variables; ++j) model.linear.push_back({j % 2, j, 0.5 * j});
    auto large = nltest::buildInstance(model);
    KsiLReader reader;
    KsInstance* back = roundTrip(large.get(), reader, false, true);
    ASSERT_NE(back, nullptr);
    const DoubleVector* values = back->instanceData->linearConstraintCoefficients->value;
    // Has to come before the loop, which reads 5000 elements.
    ASSERT_EQ(values->numberOfEl, 5000);
    for (int j = 0; j < 5000; ++j) ASSERT_EQ(values->el[j], 0.5 * j) << j;
}

TEST(KsiLWriter, NullInstanceAndEmptyInstance) {
    // A null instance is not an error: the result is an empty text without even the prolog.
    EXPECT_EQ(write(nullptr), "");
    KsInstance empty;
    EXPECT_EQ(write(&empty),
              std::string(kProlog) + "<instanceHeader></instanceHeader><instanceData></instanceData></ksil>\n");
    delete empty.instanceData;
    // Unlike a missing header, missing instance data leaves out its element altogether.
    empty.instanceData = nullptr;
    EXPECT_EQ(write(&empty), std::string(kProlog) + "<instanceHeader></instanceHeader></ksil>\n");
}

// Texts holding markup characters are escaped and read back as they were.
TEST(KsiLWriter, TextsAreEscapedAndReadBack) {
    // Holds each of the five characters that XML gives a predefined entity.
    const std::string awkward = "a&b <c> \"d\" 'e'";
    KsInstance instance;
    instance.setInstanceName(awkward);
    instance.instanceHeader->licence = "<licence> & co";
    instance.setVariableNumber(1);
    instance.addVariable(0, awkward, 0, 1, 'B');
    instance.setObjectiveNumber(1);
    instance.addObjective(-1, awkward, "max", 0, 1, pairs({{0, 1}}).get());
    instance.setConstraintNumber(1);
    instance.addConstraint(0, awkward, 0, 1, 0);
    auto* number = new KsnLNodeNumber();
    number->value = 2;
    number->id = awkward;
    // The builder hands out this one node, so it may be called only once; a second call would put
    // the same node into two places. The instance's tree takes the node over, so the test does not
    // delete it.
    nltest::setNonlinearExpressions(instance, {{0, [number] { return static_cast<KsnLNode*>(number); }}});
    const std::string text = write(&instance);
    // Element text escapes the ampersand and the angle brackets but leaves double quotes alone.
    // Attribute values, checked next, escape double quotes as well because they are delimited by
    // them. Single quotes stay as they are in both.
    EXPECT_NE(text.find("<name>a&amp;b &lt;c&gt; \"d\" 'e'</name>"), std::string::npos) << text;
    EXPECT_NE(text.find("name=\"a&amp;b &lt;c&gt; &quot;d&quot; 'e'\""), std::string::npos) << text;
    KsiLReader reader;
    KsInstance* back = roundTrip(&instance, reader);
    ASSERT_NE(back, nullptr);
    // Compares the fields themselves, since equal texts alone would not show a name that was
    // damaged before the second writing.
    EXPECT_EQ(back->instanceHeader->name, awkward);
    EXPECT_EQ(back->instanceHeader->licence, "<licence> & co");
    EXPECT_EQ(back->instanceData->variables->var[0]->name, awkward);
    EXPECT_EQ(back->instanceData->objectives->obj[0]->name, awkward);
    EXPECT_EQ(back->instanceData->constraints->con[0]->name, awkward);
}

// What the counts say is what is written: coefficients with negative indexes,
// absent terms and nl entries without a tree are left out of the counts too.
TEST(KsiLWriter, CountsCountWhatIsWritten) {
    KsInstance instance;
    instance.setVariableNumber(2);
    instance.addVariable(0, "", 0, DBL_MAX, 'C');
    instance.addVariable(1, "", 0, DBL_MAX, 'C');
    instance.setObjectiveNumber(1);
    // The pair with index -1 must vanish from both the elements and the count, leaving
    // numberOfObjCoef at 1.
    instance.addObjective(-1, "", "min", 0, 1, pairs({{-1, 3}, {1, 4}}).get());
    nltest::setQuadraticTerms(instance, {{-1, 0, 0, 1}, {-1, 1, 1, 2}});
    QuadraticCoefficients* q = instance.instanceData->quadraticCoefficients;
    delete q->qTerm[0];
    // Leaves a hole in the array, whose length is still 2, so the writer has to count the terms
    // that are present instead of using the length.
    q->qTerm[0] = nullptr;
    nltest::setNonlinearExpressions(instance, {{-1, x(0)}, {-1, x(1)}});
    NonlinearExpressions* n = instance.instanceData->nonlinearExpressions;
    delete n->nl[1]->expressionTree;
    // The nl element itself stays; only its tree is gone. That is enough for it to be left out.
    n->nl[1]->expressionTree = nullptr;
    const std::string text = write(&instance);
    EXPECT_NE(text.find("<obj maxOrMin=\"min\" numberOfObjCoef=\"1\"><coef idx=\"1\">4</coef></obj>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("numberOfQuadraticTerms=\"1\" ><qTerm  idx=\"-1\"  idxOne=\"1\"  idxTwo=\"1\"  coef=\"2\"/>"
                        "</quadraticCoefficients>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("numberOfNonlinearExpressions=\"1\" ><nl  idx=\"-1\"><variable  idx=\"0\"  coef=\"1\"/></nl>"
                        "</nonlinearExpressions>"),
              std::string::npos)
        << text;
    KsiLReader reader;
    roundTrip(&instance, reader);
}

// Runs never join entries that differ, NaN bounds and weights included.
TEST(KsiLWriter, RunsOfEqualNeighboursOnly) {
    KsInstance instance;
    instance.setVariableNumber(5);
    // Differs from the next variable in its name only, which is enough to keep the two apart.
    instance.addVariable(0, "a", 0, 1, 'C');
    instance.addVariable(1, "b", 0, 1, 'C');
    // This variable and the next have the same fields, yet are written separately, because NaN
    // does not compare equal to itself.
    instance.addVariable(2, "", 0, kNaN, 'C');
    instance.addVariable(3, "", 0, kNaN, 'C');
    instance.addVariable(4, "", 0, kNaN, 'I');
    instance.setObjectiveNumber(2);
    // Without coefficients the objective still gets an opening and a closing tag and a count of 0.
    instance.addObjective(-1, "", "min", 0, kNaN, pairs({}).get());
    instance.addObjective(-2, "", "min", 0, kNaN, pairs({}).get());
    const std::string text = write(&instance);
    EXPECT_NE(text.find("<var name=\"a\" ub=\"1\"/><var name=\"b\" ub=\"1\"/><var ub=\"NaN\"/><var ub=\"NaN\"/>"
                        "<var type=\"I\" ub=\"NaN\"/></variables>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<obj maxOrMin=\"min\" weight=\"NaN\" numberOfObjCoef=\"0\"></obj>"
                        "<obj maxOrMin=\"min\" weight=\"NaN\" numberOfObjCoef=\"0\"></obj>"),
              std::string::npos)
        << text;
    KsiLReader reader;
    KsInstance* back = roundTrip(&instance, reader);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(std::isnan(back->instanceData->variables->var[4]->ub));
    EXPECT_TRUE(std::isnan(back->instanceData->objectives->obj[1]->weight));
}

// Arrays that contradict their counts are refused instead of read past their end.
TEST(KsiLWriter, InconsistentLinearArraysAreRefused) {
    // Each case takes a consistent instance, changes it in one place with spoil and names the
    // exact message the writer must throw.
    struct Case {
        const char* name;
        std::function<void(LinearConstraintCoefficients&)> spoil;
        std::string message;
    };
    const std::string prefix = "writeKsiL: the linear constraint coefficients ";
    // The cases start from a matrix by columns with 4 values and 3 variables, hence 4 start
    // entries. Raising numberOfValues to 5 makes both the index and the value array too short, and
    // the message names the index array, so that check comes first.
    const std::vector<Case> cases = {
        {"no index array",
         [](LinearConstraintCoefficients& c) {
             delete c.rowIdx;
             c.rowIdx = nullptr;
         },
         prefix + "hold 4 values but neither a rowIdx nor a colIdx array"},
        {"short index array", [](LinearConstraintCoefficients& c) { c.rowIdx->numberOfEl = 3; },
         prefix + "need 4 rowIdx entries (numberOfValues) but the rowIdx array holds 3"},
        {"short value array", [](LinearConstraintCoefficients& c) { c.value->numberOfEl = 2; },
         prefix + "need 4 value entries (numberOfValues) but the value array holds 2"},
        {"no value array",
         [](LinearConstraintCoefficients& c) {
             delete c.value;
             c.value = nullptr;
         },
         prefix + "need 4 value entries (numberOfValues) but the value array holds 0"},
        {"short start array", [](LinearConstraintCoefficients& c) { c.start->numberOfEl = 3; },
         prefix + "need 4 start entries (one more than the variables) but the start array holds 3"},
        {"more values than indexes", [](LinearConstraintCoefficients& c) { c.numberOfValues = 5; },
         prefix + "need 5 rowIdx entries (numberOfValues) but the rowIdx array holds 4"},
        {"a last start short of the values", [](LinearConstraintCoefficients& c) { c.start->el[3] = 3; },
         prefix + "hold 4 values but their last start entry is 3"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, because spoil changes the instance.
        auto instance = instancetest::smallInstance(true);
        c.spoil(*instance->instanceData->linearConstraintCoefficients);
        EXPECT_EQ(errorMessageOf([&] { write(instance.get()); }), c.message) << c.name;
    }
    // By rows the starts follow the constraints instead: 2 constraints need 3 start entries.
    auto byRows = instancetest::smallInstance(false);
    byRows->instanceData->linearConstraintCoefficients->start->numberOfEl = 2;
    EXPECT_EQ(errorMessageOf([&] { write(byRows.get()); }),
              prefix + "need 3 start entries (one more than the constraints) but the start array holds 2");
}

// The tree maps join a row's nl elements and add quadratic and linear terms
// by wrapping roots under new nodes: what is written after printing and
// evaluating is still what the instance was given.
TEST(KsiLWriter, WritesTheTreesAsGivenAfterPrintingAndEvaluating) {
    TestModel model;
    model.variables = 2;
    model.objectives = {{{0, 1}}};
    model.constraints = 1;
    model.linear = {{0, 0, 2}, {0, 1, 1}};
    model.quadratic = {{0, 0, 1, 3}, {-1, 1, 1, 1}};
    // Two trees share row 0, and rows 0 and -1 also have quadratic terms, so evaluating has to
    // combine trees in both a constraint and the objective.
    model.nl = {{0, op<KsnLNodeSin>({x(0)})}, {0, op<KsnLNodeExp>({x(1)})}, {-1, x(0, 2)}};
    auto instance = nltest::buildInstance(model);
    // Taken before anything is evaluated, so that it shows the trees as they were handed in.
    const std::string given = write(instance.get());
    instance->printModel();
    EXPECT_EQ(write(instance.get()), given);
    double point[] = {0.5, -0.25};
    double objLambda[] = {1};
    double conLambda[] = {2};
    instance->calculateAllConstraintFunctionGradients(point, objLambda, conLambda, true, 2);
    instance->calculateLagrangianHessian(point, objLambda, conLambda, false, 2);
    EXPECT_EQ(write(instance.get()), given);
    KsiLReader reader;
    roundTrip(instance.get(), reader);
}

// ---- the round-trip property on generated instances ----

// Variables in runs of equal neighbours, objectives and constraints with every
// attribute, a linear matrix, quadratic terms and random trees.
class InstanceGenerator {
public:
    // A seed fixes the sequence of draws. Every choice takes from that one sequence, so adding,
    // removing or moving a draw changes all that is generated after it.
    explicit InstanceGenerator(unsigned seed) : m_random(seed) {}

    // Gives 0 to n - 1. n must be positive, since the remainder by zero is undefined; callers
    // guard counts that can be zero.
    int below(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }
    // Picks one element of a list that must not be empty. Repeating an element raises its share:
    // in {0, 0, -1, -DBL_MAX, 2.5} zero comes up in two draws out of five.
    template <class T>
    T pick(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))];
    }
    // 0.1 and 1e-7 have no exact binary form, so the written digits must be enough to recover the
    // same double. The negative zero tests that its sign survives in the text.
    double value() { return pick<double>({1, -1, 0.5, 2.25, 1e-7, 3e12, 0.1, -7, -0.0}); }

    // A tree of the given depth over n variables; with allKinds also the
    // operators that evaluate but do not record, and NaN numbers.
    TreeBuilder tree(int depth, int n, bool allKinds) {
        if (depth == 0) {
            // Without allKinds the draw is 0 to 3, where 3 falls to the default and gives a
            // variable. The fifth value, 4, adds the NaN number.
            switch (below(allKinds ? 5 : 4)) {
                case 0: return num(value());
                case 1: return nltest::leaf<KsnLNodePI>();
                case 2: return nltest::leaf<KsnLNodeE>();
                case 4: return num(kNaN);
                default: return x(below(n), pick<double>({1, 1, 2.5, -1, -0.0}));
            }
        }
        // Each call goes down one level, so the recursion ends at the leaves of depth 0.
        auto sub = [&] { return tree(depth - 1, n, allKinds); };
        // Operands kept inside the domain: 1 + a^2 is positive.
        auto positive = [&] { return op<KsnLNodePlus>({num(1), op<KsnLNodeSquare>({sub()})}); };
        // One to three operands, for the operators that take a list of any length.
        auto some = [&] {
            std::vector<TreeBuilder> children;
            for (int k = 1 + below(3); k > 0; --k) children.push_back(sub());
            return children;
        };
        // Draws of 0 to 15 are open to every tree, while 16 to 19 need allKinds, with 19 reaching
        // the default. Operators added to the restricted group must stay behind the first 16 or
        // the smooth trees will contain them.
        switch (below(allKinds ? 20 : 16)) {
            case 0: return op<KsnLNodePlus>({sub(), sub()});
            case 1: return op<KsnLNodeSum>(some());
            case 2: return op<KsnLNodeMinus>({sub(), sub()});
            case 3: return op<KsnLNodeNegate>({sub()});
            case 4: return op<KsnLNodeTimes>({sub(), sub()});
            case 5: return op<KsnLNodeDivide>({sub(), positive()});
            // A base of at least 1 keeps the power defined for the fractional exponent 1.5 too.
            case 6: return op<KsnLNodePower>({positive(), num(pick<double>({2, 1.5, 3}))});
            case 7: return op<KsnLNodeProduct>(some());
            case 8: return op<KsnLNodeAbs>({sub()});
            case 9: return op<KsnLNodeSquare>({sub()});
            case 10: return op<KsnLNodeSqrt>({positive()});
            case 11: return op<KsnLNodeLn>({positive()});
            // The sine keeps the exponent between -1 and 1, so nested exponentials cannot
            // overflow.
            case 12: return op<KsnLNodeExp>({op<KsnLNodeSin>({sub()})});
            case 13: return op<KsnLNodeCos>({sub()});
            case 14: return op<KsnLNodeErf>({sub()});
            case 15: return x(below(n), 0.5);
            case 16: return op<KsnLNodeMin>(some());
            case 17: return op<KsnLNodeMax>(some());
            case 18: return op<KsnLNodeIf>({sub(), sub(), sub()});
            default: return op<KsnLNodeAllDiff>(some());
        }
    }

    // Says which optional sections an instance gets. allKinds widens the choice of tree nodes and
    // also lets a linear instance have no objectives or constraints.
    struct Shape {
        bool linear;
        bool quadratic;
        bool nonlinear;
        bool allKinds;
    };

    std::unique_ptr<KsInstance> instance(const Shape& shape) {
        const std::vector<std::string> names = {"", "", "x", "a&b", "<lt>", "q\"uote", "it's", "\xc3\xa9t\xc3\xa9"};
        auto instance = std::make_unique<KsInstance>();
        // One instance in four has no header, which exercises the empty header element.
        if (below(4) == 0) {
            delete instance->instanceHeader;
            instance->instanceHeader = nullptr;
        } else {
            instance->instanceHeader->setHeader(pick(names), pick(names), "<generated>", pick(names), "");
        }
        const int n = 1 + below(8);
        instance->setVariableNumber(n);
        // The inner loop advances j. A run is at least 1 long, so the outer loop always moves on,
        // and the test on n cuts the last run short: with n = 4, two runs of 3 give 3 and then 1
        // variable.
        for (int j = 0; j < n;) {
            const std::string name = pick(names);
            const double lb = pick<double>({0, 0, -1, -DBL_MAX, 2.5});
            double ub = pick<double>({DBL_MAX, DBL_MAX, 10, kNaN});
            const char type = pick<char>({'C', 'C', 'I', 'B', 'S'});
            // A binary variable without ub reads as bounded by 1.
            if (type == 'B' && ub == DBL_MAX) ub = 1;
            for (int run = 1 + below(3); run > 0 && j < n; --run, ++j) instance->addVariable(j, name, lb, ub, type);
        }
        // Instances meant for comparing derivatives get one or two objectives, and likewise at
        // least one constraint below. The others may have none of either.
        const int m = shape.linear && !shape.allKinds ? 1 + below(2) : below(3);
        instance->setObjectiveNumber(m);
        for (int k = 0; k < m;) {
            std::vector<std::pair<int, double>> coefficients;
            for (int j = 0; j < n; ++j) {
                if (below(2) == 0) coefficients.emplace_back(j, value());
            }
            const std::string name = pick(names);
            const std::string sense = pick<std::string>({"min", "max"});
            const double constant = pick<double>({0, 1.5});
            const double weight = pick<double>({1, kNaN, 0.5});
            for (int run = 1 + below(2); run > 0 && k < m; --run, ++k) {
                // Objectives are numbered downwards from -1, so k = 0 and 1 become -1 and -2.
                instance->addObjective(-k - 1, name, sense, constant, weight, pairs(coefficients).get());
            }
        }
        const int c = shape.linear && !shape.allKinds ? 1 + below(4) : below(5);
        instance->setConstraintNumber(c);
        for (int i = 0; i < c;) {
            const std::string name = pick(names);
            const double lb = pick<double>({-DBL_MAX, 0, 1});
            const double ub = pick<double>({DBL_MAX, 4, 1});
            const double constant = pick<double>({0, 0, -2});
            for (int run = 1 + below(3); run > 0 && i < c; --run, ++i) instance->addConstraint(i, name, lb, ub, constant);
        }
        TestModel model;
        model.variables = n;
        model.constraints = c;
        model.byColumns = below(2) == 0;
        if (shape.linear && c > 0) {
            for (int i = 0; i < c; ++i) {
                for (int j = 0; j < n; ++j) {
                    // About two cells in three are filled, and half of those with exactly 1, so
                    // that runs of equal values are common.
                    if (below(3) > 0) model.linear.push_back({i, j, below(2) == 0 ? 1.0 : value()});
                }
            }
            nltest::setLinearMatrix(*instance, model);
        }
        const int rows = m + c;
        // Gives -m to c - 1, covering objectives and constraints alike: with m = 2 and c = 3 the
        // draws 0 to 4 become -2 to 2. It must not be called when there are no rows, hence the
        // guards below.
        auto row = [&] { return below(rows) - m; };
        if (shape.quadratic && rows > 0) {
            std::vector<QuadraticEntry> terms;
            // One to six terms, which may repeat a row and a pair of variables and may have a
            // coefficient of 0.
            for (int k = 1 + below(6); k > 0; --k) terms.push_back({row(), below(n), below(n), pick<double>({0, 1, -2.5, 0.125})});
            nltest::setQuadraticTerms(*instance, terms);
        }
        if (shape.nonlinear && rows > 0) {
            std::vector<std::pair<int, TreeBuilder>> trees;
            // Depths run from 0 to 3, and several trees may fall on the same row.
            for (int k = 1 + below(4); k > 0; --k) trees.emplace_back(row(), tree(below(4), n, shape.allKinds));
            nltest::setNonlinearExpressions(*instance, trees);
        }
        return instance;
    }

private:
    std::mt19937 m_random;
};

// Takes two NaNs as equal, which == does not. Zeros of different sign count as equal here; only
// the comparison of texts tells them apart.
bool sameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void expectSameNumbers(const double* a, const double* b, int n, const std::string& what) {
    // Both arrays must be present or both absent; two absent ones pass, as the loop is then
    // skipped. A failed ASSERT leaves only this function, so the caller carries on.
    ASSERT_EQ(a == nullptr, b == nullptr) << what;
    for (int k = 0; a != nullptr && k < n; ++k) EXPECT_PRED2(sameNumber, a[k], b[k]) << what << " entry " << k;
}

void expectSameInts(const int* a, const int* b, int n, const std::string& what) {
    ASSERT_EQ(a == nullptr, b == nullptr) << what;
    for (int k = 0; a != nullptr && k < n; ++k) EXPECT_EQ(a[k], b[k]) << what << " entry " << k;
}

// Row values by the trees at a few points.
void expectSameTreeValues(KsInstance& a, KsInstance& b, std::mt19937& random) {
    const int n = a.getVariableNumber();
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    for (int point = 0; point < 3; ++point) {
        std::vector<double> at(static_cast<std::size_t>(n));
        for (double& v : at) v = coordinate(random);
        // The rows come from a alone, and b is asked for the same ones at the same point.
        for (const auto& entry : a.getAllNonlinearExpressionTrees()) {
            EXPECT_PRED2(sameNumber, a.calculateFunctionValue(entry.first, at.data(), true),
                         b.calculateFunctionValue(entry.first, at.data(), true))
                << "row " << entry.first;
        }
    }
}

// Values, objective gradients, the Jacobian and the Lagrangian Hessian at a few points.
void expectSameDerivatives(KsInstance& a, KsInstance& b, std::mt19937& random) {
    const int n = a.getVariableNumber();
    const int m = a.getObjectiveNumber();
    const int c = a.getConstraintNumber();
    // The arrays below are sized by the counts of a and passed to both instances, so the counts
    // must agree before anything is evaluated.
    ASSERT_EQ(n, b.getVariableNumber());
    ASSERT_EQ(m, b.getObjectiveNumber());
    ASSERT_EQ(c, b.getConstraintNumber());
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    // Multipliers other than zero keep every row's second derivatives in the Lagrangian Hessian,
    // so a difference in any row can show.
    std::vector<double> objLambda(static_cast<std::size_t>(m), 1.0);
    std::vector<double> conLambda(static_cast<std::size_t>(c), 0.5);
    for (int point = 0; point < 3; ++point) {
        std::vector<double> at(static_cast<std::size_t>(n));
        for (double& v : at) v = coordinate(random);
        const std::string where = "point " + std::to_string(point);
        KsInstance* both[] = {&a, &b};
        std::vector<double> values[2];
        for (int s = 0; s < 2; ++s) {
            // The first call at a new point passes true and the later ones pass false while the
            // point stays the same. If the calls are reordered, the true has to stay with the
            // first.
            const double* con =
                both[s]->calculateAllConstraintFunctionValues(at.data(), objLambda.data(), conLambda.data(), true, 2, m);
            // Copied at once, so that the comparison does not depend on the returned array
            // outliving the next call.
            values[s].assign(con, con + c);
            const double* obj = both[s]->calculateAllObjectiveFunctionValues(at.data(), objLambda.data(),
                                                                             conLambda.data(), false, 2, m);
            values[s].insert(values[s].end(), obj, obj + m);
            for (int k = 0; k < m; ++k) {
                // Has one entry for each variable, zeros included, which is why n values are
                // appended.
                const double* g = both[s]->calculateObjectiveFunctionGradient(at.data(), objLambda.data(),
                                                                               conLambda.data(), -k - 1, false, 2);
                values[s].insert(values[s].end(), g, g + n);
            }
        }
        ASSERT_EQ(values[0].size(), values[1].size());
        expectSameNumbers(values[0].data(), values[1].data(), static_cast<int>(values[0].size()), where + " values");
        SparseJacobianMatrix* ja =
            a.calculateAllConstraintFunctionGradients(at.data(), objLambda.data(), conLambda.data(), false, 2, m);
        SparseJacobianMatrix* jb =
            b.calculateAllConstraintFunctionGradients(at.data(), objLambda.data(), conLambda.data(), false, 2, m);
        if (ja != nullptr && jb != nullptr) {
            // The loops below use the sizes of ja for both matrices, so the number of values is
            // settled first.
            ASSERT_EQ(ja->valueSize, jb->valueSize) << where;
            expectSameInts(ja->starts, jb->starts, ja->startSize, where + " Jacobian starts");
            expectSameInts(ja->indexes, jb->indexes, ja->valueSize, where + " Jacobian indexes");
            expectSameNumbers(ja->values, jb->values, ja->valueSize, where + " Jacobian");
        } else {
            // At least one of the two is null here, so they are equal only if both instances have
            // no Jacobian.
            EXPECT_EQ(ja, jb) << where;
        }
        SparseHessianMatrix* ha = a.calculateLagrangianHessian(at.data(), objLambda.data(), conLambda.data(), false, 2, m);
        SparseHessianMatrix* hb = b.calculateLagrangianHessian(at.data(), objLambda.data(), conLambda.data(), false, 2, m);
        ASSERT_EQ(ha == nullptr, hb == nullptr) << where;
        if (ha != nullptr) {
            // As with the Jacobian, the common size has to be settled before the entries of both
            // are read.
            ASSERT_EQ(ha->hessDimension, hb->hessDimension) << where;
            expectSameInts(ha->hessRowIdx, hb->hessRowIdx, ha->hessDimension, where + " Hessian rows");
            expectSameInts(ha->hessColIdx, hb->hessColIdx, ha->hessDimension, where + " Hessian columns");
            expectSameNumbers(ha->hessValues, hb->hessValues, ha->hessDimension, where + " Hessian");
        }
    }
}

TEST(KsiLWriter, GeneratedInstancesReadBackAndEvaluateAlike) {
    struct Kind {
        const char* name;
        InstanceGenerator::Shape shape;
    };
    // The kinds build on each other, so the first one to fail points to the section it added.
    const std::vector<Kind> kinds = {
        {"regular sections only", {false, false, false, false}},
        {"linear", {true, false, false, false}},
        {"quadratic", {true, true, false, false}},
        {"smooth nonlinear", {true, true, true, false}},
        {"every node kind", {true, true, true, true}},
    };
    for (const Kind& kind : kinds) {
        for (unsigned seed = 1; seed <= 25; ++seed) {
            SCOPED_TRACE(std::string(kind.name) + ", seed " + std::to_string(seed));
            InstanceGenerator generator(seed);
            auto original = generator.instance(kind.shape);
            // Multiples of 3 write line feeds and multiples of 4 write Base64, so seeds 12 and 24
            // combine the two and most seeds use neither.
            const bool whiteSpace = seed % 3 == 0;
            const bool base64 = seed % 4 == 0;
            KsiLReader reader;
            KsInstance* back = roundTrip(original.get(), reader, whiteSpace, base64);
            ASSERT_NE(back, nullptr);
            if (base64) {
                KsiLReader plainReader;
                // Writes what was read from Base64 once more as plain numbers, so values that came
                // in as raw bytes also pass through the decimal form.
                roundTrip(back, plainReader);
            }
            // A generator of its own keeps the points independent of how many draws the instance
            // took.
            std::mt19937 points(seed);
            const std::string error = errorMessageOf([&] {
                // The derivative evaluation wants an objective and a constraint.
                if (kind.shape.allKinds || original->getObjectiveNumber() == 0 ||
                    original->getConstraintNumber() == 0) {
                    // Trees of every kind contain operators that can be evaluated but not recorded
                    // for derivatives, so only their values are compared.
                    expectSameTreeValues(*original, *back, points);
                } else {
                    expectSameDerivatives(*original, *back, points);
                }
            });
            EXPECT_EQ(error, "<no error>");
        }
    }
}

// A true infinity (here from Base64 data) is written "Infinity", which reads
// as the largest finite double, written "INF": the second round changes that
// number, and from then on the text stays.
TEST(KsiLWriter, TrueInfinityReadsBackAsTheLargestDouble) {
    const std::string document =
        "<ksil><instanceData><variables numberOfVariables=\"1\"><var/></variables>"
        "<constraints numberOfConstraints=\"1\"><con lb=\"0\"/></constraints>"
        "<linearConstraintCoefficients numberOfValues=\"1\">"
        "<start><el>0</el><el>1</el></start><rowIdx><el>0</el></rowIdx>"
        "<value><base64BinaryData sizeOf=\"8\">AAAAAAAA8H8=</base64BinaryData></value>"
        "</linearConstraintCoefficients></instanceData></ksil>";
    std::vector<std::string> written;
    std::string text = document;
    // Each round reads the text of the round before. The first writes Infinity, the second reads
    // that as the largest double and writes INF, and the third must repeat the second.
    for (int round = 0; round < 3; ++round) {
        KsiLReader reader;
        testing::internal::CaptureStdout();
        KsInstance* instance = reader.readKsiL(text);
        testing::internal::GetCapturedStdout();
        // Written while the reader of this round is still in scope, as the instance came from it.
        text = write(instance);
        written.push_back(text);
    }
    EXPECT_NE(written[0].find("<value><el>Infinity</el></value>"), std::string::npos) << written[0];
    EXPECT_NE(written[1].find("<value><el>INF</el></value>"), std::string::npos) << written[1];
    EXPECT_EQ(written[2], written[1]);
}

// Every KsiL document of the project: what it reads into is written, read and
// written again to the same text.
TEST(KsiLWriter, ProjectDocumentsRoundTrip) {
    namespace fs = std::filesystem;
    std::vector<fs::path> documents;
    // The folders are relative to the working directory and are not searched recursively.
    // Iterating over a folder that does not exist throws, so the test has to be started from the
    // right place.
    for (const char* folder : {"data/ksil", "fuzz/seeds", "../app/data", "../../examples"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".ksil") documents.push_back(entry.path());
        }
    }
    // Keeps the test from passing with hardly any documents found.
    ASSERT_GE(documents.size(), 10u);
    for (const fs::path& path : documents) {
        SCOPED_TRACE(path.string());
        KsFileUtil files;
        KsiLReader reader;
        testing::internal::CaptureStdout();
        KsInstance* instance = reader.readKsiL(files.readFileToString(path.string().c_str()));
        testing::internal::GetCapturedStdout();
        KsiLReader again;
        // The document's own text is not compared, as it may be laid out differently from what the
        // writer produces. The comparison starts with the first text written from the instance,
        // which is why a second reader is needed.
        roundTrip(instance, again);
    }
}

}  // namespace
