/*
 * Feeds KsiL documents to a KsiLReader and checks the instance it fills, what it prints, or the
 * message of the error it raises. Larger documents come from fixture files; small ones are put
 * together by builder functions that add the sections a fragment depends on, so a table row shows
 * little more than the part it is about. Valid rows carry a check function and malformed rows the
 * first line of the expected message. A reader takes one document, so each case makes its own, and
 * the instance is examined while that reader is still alive.
 */
#include "ErrorClass.h"
#include "ErrorMessage.h"
#include "KsBase64.h"
#include "KsFileUtil.h"
#include "KsiLReader.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kstest::errorMessageOf;

// Messages are compared as exact text, so the two spaces after the colon count.
const char kParserError[] = "PARSER ERROR:  Input is either not valid or well formed: ";

// The path is relative: the tests have to run from the folder that holds data/ksil.
std::string fixture(const std::string& name) {
    KsFileUtil files;
    return files.readFileToString(("data/ksil/" + name).c_str());
}

// Copies a raw array into a vector, so that one comparison covers length and values and a failure
// prints both sides. A null array becomes an empty vector, which then differs from a list with
// entries instead of crashing the test. The array must hold at least n elements.
template <class T>
std::vector<T> arrayOf(const T* a, int n) {
    return a == nullptr ? std::vector<T>() : std::vector<T>(a, a + n);
}

std::string rootXml(const Nl* nl) {
    if (nl == nullptr || nl->expressionTree == nullptr || nl->expressionTree->m_rootNode == nullptr) return "<none>";
    return nl->expressionTree->m_rootNode->getNodeXml();
}

// Without a line break, find returns npos and substr takes the whole text, so a message of one
// line comes back unchanged.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The message of reading document with a new reader, or "<no error>".
std::string readError(const std::string& document) {
    KsiLReader reader;
    return errorMessageOf([&] { reader.readKsiL(document); });
}

// ---- documents built in the tests ----

const char kTwoVariables[] = R"(<variables numberOfVariables="2"><var mult="2"/></variables>)";
// There is no count attribute here, which stands for one objective. Its row index in nl and qTerm
// elements is -1.
const char kOneObjective[] = R"(<objectives><obj/></objectives>)";
// The single constraint has row index 0, so together with the objective above the valid rows are
// -1 and 0.
const char kOneConstraint[] = R"(<constraints numberOfConstraints="1"><con/></constraints>)";

// A document whose instanceData holds sections.
std::string data(const std::string& sections) { return "<ksil><instanceData>" + sections + "</instanceData></ksil>"; }

// Surrounds nl elements with two variables, one objective and one constraint, which makes 0 and 1
// the valid variable indexes. The declared count is separate from the elements, so a test can make
// them disagree: two nl elements under the default count of 1 are one too many.
std::string nonlinear(const std::string& nls, int count = 1) {
    return std::string(kTwoVariables) + kOneObjective + kOneConstraint +
           "<nonlinearExpressions numberOfNonlinearExpressions=\"" + std::to_string(count) + "\">" + nls +
           "</nonlinearExpressions>";
}

// Works like nonlinear() for stages: two variables, one constraint and one objective have to be
// spread over the stages, and count is what the document declares, whatever stageList holds.
std::string stages(const std::string& stageList, int count = 1) {
    return std::string(kTwoVariables) + kOneObjective + kOneConstraint +
           "<timeDomain><stages numberOfStages=\"" + std::to_string(count) + "\">" + stageList +
           "</stages></timeDomain>";
}

// Two variables and two constraints mean that a start array needs three entries, whether the
// matrix is stored by columns or by rows. The default of three values fits kStartEl, kRowIdxEl and
// kValueEl below.
std::string linear(const std::string& arrays, int values = 3) {
    return std::string(kTwoVariables) + R"(<constraints numberOfConstraints="2"><con mult="2"/></constraints>)" +
           "<linearConstraintCoefficients numberOfValues=\"" + std::to_string(values) + "\">" + arrays +
           "</linearConstraintCoefficients>";
}

// Expands to 0, 2, 3: the first el gives 0, and the second gives 2 and then 2 + 1. Column 0
// therefore has two entries and column 1 has one, and the last start equals the three declared
// values.
const char kStartEl[] = "<start><el>0</el><el mult=\"2\" incr=\"1\">2</el></start>";
// Expands to 0, 1, 1, so column 0 has entries in rows 0 and 1, and column 1 has one in row 1.
const char kRowIdxEl[] = "<rowIdx><el mult=\"2\" incr=\"1\">0</el><el>1</el></rowIdx>";
// With no incr the run repeats its number, here 1, 1, 1.
const char kValueEl[] = "<value><el mult=\"3\">1</el></value>";

// The returned pointer is the reader's own m_instance and not a copy. The second call is refused
// although its document is the same valid one, so the refusal rests on the reader having been used
// and not on the text.
TEST(KsiLReader, ReturnsItsOwnInstanceAndReadsOneDocument) {
    KsiLReader reader;
    KsInstance* instance = reader.readKsiL(fixture("empty_instance_data.ksil"));
    EXPECT_EQ(instance, reader.m_instance);
    EXPECT_EQ(errorMessageOf([&] { reader.readKsiL(fixture("empty_instance_data.ksil")); }),
              "readKsiL: a KsiLReader reads one document; use a new reader for another");
}

// The header and instanceData objects exist even when there is nothing to put in them, and the
// counts can be asked for. The time domain is different: it stays a null pointer, so code that
// uses it has to test for that.
TEST(KsiLReader, EmptyInstanceData) {
    KsiLReader reader;
    KsInstance* instance = reader.readKsiL(fixture("empty_instance_data.ksil"));
    EXPECT_EQ(instance->instanceHeader->name, "");
    EXPECT_EQ(instance->getVariableNumber(), 0);
    EXPECT_EQ(instance->getObjectiveNumber(), 0);
    EXPECT_EQ(instance->getConstraintNumber(), 0);
    EXPECT_EQ(instance->getNumberOfQuadraticTerms(), 0);
    EXPECT_EQ(instance->getNumberOfNonlinearExpressions(), 0);
    EXPECT_EQ(instance->instanceData->timeDomain, nullptr);
}

// One fixture covers the header, variables, objectives and constraints. Entities in the header
// text are decoded, and the spaces around the name and the line break in the description are kept.
TEST(KsiLReader, HeaderAndRegularSections) {
    KsiLReader reader;
    KsInstance* instance = reader.readKsiL(fixture("regular_sections.ksil"));

    const DocumentHeader* header = instance->instanceHeader;
    EXPECT_EQ(header->name, "  Two words ");
    EXPECT_EQ(header->source, "Tom & Jerry <cartoons>");
    EXPECT_EQ(header->description, "A small\nmixed-integer model");
    EXPECT_EQ(header->fileCreator, "");
    EXPECT_EQ(header->licence, "public");

    // The counts are asserted because the arrays below are read with fixed lengths; with fewer
    // elements the test has to stop here before it reads past an array.
    ASSERT_EQ(instance->getVariableNumber(), 6);
    // The length is passed along, so the comparison does not depend on a terminating NUL behind
    // the type characters.
    EXPECT_EQ(std::string(instance->getVariableTypes(), 6), "CBBBII");
    EXPECT_EQ(arrayOf(instance->getVariableLowerBounds(), 6), (std::vector<double>{-1.5, 0, 0, 0, 0, 0}));
    // type="B" sets ub 1 over an earlier ub, a later ub overrides it.
    EXPECT_EQ(arrayOf(instance->getVariableUpperBounds(), 6), (std::vector<double>{10, 1, 1, 5, DBL_MAX, DBL_MAX}));
    // These counts follow from the type string CBBBII: three B and two I.
    EXPECT_EQ(instance->getNumberOfBinaryVariables(), 3);
    EXPECT_EQ(instance->getNumberOfIntegerVariables(), 2);
    EXPECT_EQ(arrayOf(instance->getVariableNames(), 6),
              (std::vector<std::string>{"x\"0", "", "", "", "y", "y"}));

    ASSERT_EQ(instance->getObjectiveNumber(), 2);
    // The getters use the order of the document, so the objective with row index -1 is at position
    // 0 and the one with -2 at position 1.
    EXPECT_EQ(arrayOf(instance->getObjectiveMaxOrMins(), 2), (std::vector<std::string>{"max", "min"}));
    EXPECT_EQ(arrayOf(instance->getObjectiveConstants(), 2), (std::vector<double>{2.5, 0}));
    const Objective* profit = instance->instanceData->objectives->obj[0];
    EXPECT_EQ(profit->name, "profit");
    EXPECT_EQ(profit->weight, 1.0);
    // No weight attribute: the weight the writers leave out.
    EXPECT_EQ(instance->instanceData->objectives->obj[1]->weight, 1.0);
    // One row for each objective and one column for each variable. Variables without a coef
    // element get 0, and an objective without any gets a row of zeros.
    double** dense = instance->getDenseObjectiveCoefficients();
    EXPECT_EQ(arrayOf(dense[0], 6), (std::vector<double>{1, 0, 0, 0, 3.5, 0}));
    EXPECT_EQ(arrayOf(dense[1], 6), (std::vector<double>(6, 0.0)));

    ASSERT_EQ(instance->getConstraintNumber(), 3);
    // A side without a finite bound is held as -DBL_MAX or DBL_MAX, not as an infinity.
    EXPECT_EQ(arrayOf(instance->getConstraintLowerBounds(), 3), (std::vector<double>{1, -DBL_MAX, -DBL_MAX}));
    EXPECT_EQ(arrayOf(instance->getConstraintUpperBounds(), 3), (std::vector<double>{DBL_MAX, 4, 4}));
    EXPECT_EQ(instance->instanceData->constraints->con[2]->constant, -1.0);
    EXPECT_EQ(instance->instanceData->constraints->con[0]->name, "c0");
    // With no linear section the count is 0 and no matrix is needed to ask for it.
    EXPECT_EQ(instance->getLinearConstraintCoefficientNumber(), 0);
}

struct MatrixCase {
    const char* fixture;
    // Decides which of the two getters is asked for the matrix. With true, starts runs over the
    // variables and indexes holds constraint rows; with false it is the other way round.
    bool byColumns;
    // One entry more than there are columns or rows. In 0, 2, 3 the first column owns positions 0
    // and 1 and the second owns position 2.
    std::vector<int> starts;
    std::vector<int> indexes;
    std::vector<double> values;
    // What a Base64 value block writes to standard output.
    const char* printed;
};

// The two fixtures differ in storage order as well as in encoding, so each getter is used once.
// Reading el elements prints nothing, while a Base64 value block is echoed with one number on each
// line.
TEST(KsiLReader, LinearCoefficientsInBothEncodings) {
    const std::vector<MatrixCase> cases = {
        {"linear_by_columns_el.ksil", true, {0, 2, 3}, {0, 1, 1}, {1, 1, 3}, ""},
        {"linear_by_rows_base64.ksil", false, {0, 1, 3}, {0, 0, 1}, {2, -1, 0.25}, "2\n-1\n0.25\n"},
    };
    for (const MatrixCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        KsiLReader reader;
        // The echo happens during the read, so the capture has to be open before it.
        testing::internal::CaptureStdout();
        KsInstance* instance = reader.readKsiL(fixture(c.fixture));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(instance->getLinearConstraintCoefficientMajor(), c.byColumns);
        // The matrix is fetched from the getter that fits the storage order of the document;
        // asking the other one would not test what was stored.
        const SparseMatrix* stored = c.byColumns ? instance->getLinearConstraintCoefficientsInColumnMajor()
                                                 : instance->getLinearConstraintCoefficientsInRowMajor();
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(arrayOf(stored->starts, stored->startSize), c.starts);
        EXPECT_EQ(arrayOf(stored->indexes, stored->valueSize), c.indexes);
        EXPECT_EQ(arrayOf(stored->values, stored->valueSize), c.values);
        // Both matrices have two columns or rows in their major order, so the start array counts 2
        // + 1 elements.
        EXPECT_EQ(instance->instanceData->linearConstraintCoefficients->iNumberOfStartElements, 3);
    }
}

// The echo and the stored numbers have different precision. The echo uses the default six
// significant digits, so 1234567 appears as 1.23457e+06 and 0.1 + 0.2 as 0.3, while the instance
// must hold the exact doubles that were encoded.
TEST(KsiLReader, Base64ValuesAreEchoedInTheDefaultStreamFormat) {
    // The list holds both zeros, the smallest and the largest positive double, and numbers on both
    // sides of the point where the default format changes to an exponent.
    const std::vector<double> values = {0,     -0.0,   1,       0.1 + 0.2, 1e-5,     0.0001234, 123456, 1234567,
                                        999999.5, 1e21, 5e-324, DBL_MAX,   -2.5e-300, 100000,    12.5,   -7};
    const int n = static_cast<int>(values.size());
    // The single column runs from 0 to n, and rows puts each of its entries in row 0. The reader
    // keeps these repeated positions as separate values and does not add them up.
    const std::vector<int> starts = {0, n};
    const std::vector<int> rows(values.size(), 0);
    // Encodes the bytes as they lie in memory. The sizeOf given must be the element size the
    // reader expects, 4 for indexes and 8 for values; bytes is the whole length, such as 8 for the
    // two start entries.
    auto block = [](int sizeOf, const void* data, std::size_t bytes) {
        return "<base64BinaryData sizeOf=\"" + std::to_string(sizeOf) + "\">" +
               encodeBase64(static_cast<const unsigned char*>(data), static_cast<int>(bytes)) + "</base64BinaryData>";
    };
    const std::string document =
        data(std::string(R"(<variables numberOfVariables="1"><var/></variables>)") + kOneConstraint +
             "<linearConstraintCoefficients numberOfValues=\"" + std::to_string(n) + "\"><start>" +
             block(4, starts.data(), 8) + "</start><rowIdx>" + block(4, rows.data(), 4 * rows.size()) +
             "</rowIdx><value>" + block(8, values.data(), 8 * values.size()) + "</value></linearConstraintCoefficients>");
    std::ostringstream expected;
    // A plain string stream gives the reference text, so the expectation follows the library's
    // default format instead of repeating literals.
    for (double v : values) expected << v << '\n';
    KsiLReader reader;
    testing::internal::CaptureStdout();
    KsInstance* instance = reader.readKsiL(document);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected.str());
    const DoubleVector* read = instance->instanceData->linearConstraintCoefficients->value;
    // Asserted first, because the loop below reads n elements of the array.
    ASSERT_EQ(read->numberOfEl, n);
    // The vector comparison that follows treats -0.0 and 0.0 as equal, so a lost sign would be
    // noticed only here.
    for (int i = 0; i < n; ++i) EXPECT_EQ(std::signbit(read->el[i]), std::signbit(values[i]));
    EXPECT_EQ(arrayOf(read->el, n), values);
}

TEST(KsiLReader, QuadraticTermsAndExpressionTrees) {
    KsiLReader reader;
    KsInstance* instance = reader.readKsiL(fixture("quadratic_and_nonlinear.ksil"));

    ASSERT_EQ(instance->getNumberOfQuadraticTerms(), 3);
    const QuadraticTerms* terms = instance->getQuadraticTerms();
    // The arrays run in parallel, one position for each term. Row -1 is the first objective, and 0
    // and 1 are constraints, so the first term is 3 times variable 0 times variable 1 in the
    // objective.
    EXPECT_EQ(arrayOf(terms->rowIndexes, 3), (std::vector<int>{-1, 0, 1}));
    EXPECT_EQ(arrayOf(terms->varOneIndexes, 3), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(arrayOf(terms->varTwoIndexes, 3), (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(arrayOf(terms->coefficients, 3), (std::vector<double>{3, 2, 0}));

    const NonlinearExpressions* nonlinear = instance->instanceData->nonlinearExpressions;
    ASSERT_EQ(instance->getNumberOfNonlinearExpressions(), 4);
    // This is asked before the trees are looked at one by one; the expressions as a whole must
    // pass the instance's own check.
    EXPECT_TRUE(instance->checkNonlinearExpressions());
    struct Expected {
        int row;
        // The text is compared exactly, with the double spaces that getNodeXml writes after an
        // element name. It also shows defaults that were filled in, such as type="real" and
        // coef="1".
        const char* xml;
        bool retape;
    };
    const std::vector<Expected> expected = {
        {-1, R"(<plus><variable  idx="0"  coef="2"/><number  value="3" type="real"/></plus>)", false},
        {0,
         R"(<sum><number  value="1" type="real"  id="one"/><times><variable  idx="1"  coef="1"/><E/></times>)"
         R"(<sqrt><PI/></sqrt></sum>)",
         false},
        {1, R"(<max><variable  idx="2"  coef="-1.5"/><number  value="-INF" type="real"/></max>)", true},
        // The inner variable is the child of the outer one.
        {1, R"(<variable  idx="0"  coef="1"><variable  idx="1"  coef="1"/></variable>)", false},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const Nl* nl = nonlinear->nl[i];
        EXPECT_EQ(nl->idx, expected[i].row);
        // Comparing the written form checks the node kinds, the order of the children and the
        // attributes in one step.
        EXPECT_EQ(rootXml(nl), expected[i].xml);
        // Of these trees, the one with max has to be marked. The trees built from plus, sum,
        // times, sqrt and variables stay unmarked.
        EXPECT_EQ(nl->expressionTree->m_bRetapeEachPoint, expected[i].retape);
    }
    // The children of the sum are the number, the product and the square root. What lies inside
    // the product belongs to the product and is not counted here.
    EXPECT_EQ(nonlinear->nl[1]->expressionTree->m_rootNode->m_iNumberOfChildren, 3u);
}

// The stages are checked from two sides: the lists stored in the instance, and the parser's tables
// that map each element back to its stage.
TEST(KsiLReader, TimeDomainStages) {
    KsiLReader reader;
    KsInstance* instance = reader.readKsiL(fixture("time_domain_stages.ksil"));
    const TimeDomain* timeDomain = instance->instanceData->timeDomain;
    ASSERT_NE(timeDomain, nullptr);
    // The fixture describes stages, so the interval pointer has to stay null.
    EXPECT_EQ(timeDomain->interval, nullptr);
    ASSERT_NE(timeDomain->stages, nullptr);
    ASSERT_EQ(timeDomain->stages->numberOfStages, 2);

    struct ExpectedStage {
        const char* name;
        std::vector<int> variables;
        std::vector<int> constraints;
        // Objectives are listed with their row indexes, -1 for the first and -2 for the second,
        // while variables and constraints count from 0.
        std::vector<int> objectives;
    };
    // The second stage has no objectives element and so lists every objective.
    const std::vector<ExpectedStage> expected = {
        {"first", {0, 1}, {1}, {-2}},
        {"Tom & Jerry", {3, 2}, {0}, {-1, -2}},
    };
    // The three lists hold different element types that each have an idx, so a generic lambda
    // serves them all. The order of the document is kept, as 3, 2 in the second stage shows.
    auto indexes = [](auto* const* elements, int count) {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) out.push_back(elements[i]->idx);
        return out;
    };
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        const TimeDomainStage* stage = timeDomain->stages->stage[s];
        EXPECT_EQ(stage->name, expected[s].name);
        EXPECT_EQ(indexes(stage->variables->var, stage->variables->numberOfVariables), expected[s].variables);
        EXPECT_EQ(indexes(stage->constraints->con, stage->constraints->numberOfConstraints), expected[s].constraints);
        EXPECT_EQ(indexes(stage->objectives->obj, stage->objectives->numberOfObjectives), expected[s].objectives);
    }
    // These arrays are indexed by element and hold stage numbers. Variables 2 and 3 are in the
    // second stage, which gives 0, 0, 1, 1. For objectives, -1 is at position 0 and -2 at position
    // 1: -2 is listed in both stages and stays with stage 0, so the result is 1, 0.
    const KsiLParserData* data = reader.m_parserData;
    EXPECT_EQ(arrayOf(data->m_miVariableStage, 4), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(arrayOf(data->m_miConstraintStage, 2), (std::vector<int>{1, 0}));
    // An objective keeps the first stage that lists it.
    EXPECT_EQ(arrayOf(data->m_miObjectiveStage, 2), (std::vector<int>{1, 0}));
}

// An interval is stored, but the reader also prints a notice about it, and the exact text with its
// two line breaks is part of the check. No stages object is made next to it.
TEST(KsiLReader, IntervalNoticeAndEmptyValues) {
    KsiLReader reader;
    testing::internal::CaptureStdout();
    KsInstance* instance = reader.readKsiL(fixture("interval_and_empty_values.ksil"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Interval not yet supported.\n\n");
    ASSERT_NE(instance->instanceData->timeDomain, nullptr);
    EXPECT_NE(instance->instanceData->timeDomain->interval, nullptr);
    EXPECT_EQ(instance->instanceData->timeDomain->stages, nullptr);
    EXPECT_EQ(instance->instanceData->variables->var[0]->name, "");
    // The cast gives null when the root is another kind of node, and the assertion below then
    // stops the test before its members are read.
    const auto* number =
        dynamic_cast<const KsnLNodeNumber*>(instance->instanceData->nonlinearExpressions->nl[0]->expressionTree->m_rootNode);
    ASSERT_NE(number, nullptr);
    // An explicit empty type stays empty. It is not replaced by "real", which a number without the
    // attribute gets.
    EXPECT_EQ(number->type, "");
    EXPECT_EQ(number->id, "");
}

// ---- small documents ----

struct ValidCase {
    // Shown by SCOPED_TRACE when a row fails, which is the way to find the row in the table.
    const char* what;
    std::string document;
    // Runs after the document was read without an error. The instance belongs to a reader that
    // lives until the end of the loop body, so a check must not keep the pointer.
    std::function<void(KsInstance*)> check;
};

// The XML Schema spellings NaN, INF and -INF wherever a document holds a double.
TEST(KsiLReader, SchemaDoubleSpellingsEverywhere) {
    // One document that puts the spellings into bounds, constants, weights, coefficients, matrix
    // values and expression nodes, so that a section reading its doubles in another way would show
    // up. The counts and indexes are valid throughout.
    const std::string document = data(
        R"(<variables numberOfVariables="2"><var lb="-INF" ub="NaN"/><var ub="INF"/></variables>)"
        R"(<objectives numberOfObjectives="1"><obj constant="NaN" weight="INF" numberOfObjCoef="1">)"
        R"(<coef idx="0">NaN</coef></obj></objectives>)"
        R"(<constraints numberOfConstraints="1"><con lb="NaN" ub="-INF" constant="INF"/></constraints>)"
        R"(<linearConstraintCoefficients numberOfValues="2"><start><el>0</el><el>1</el><el>2</el></start>)"
        R"(<rowIdx><el mult="2">0</el></rowIdx><value><el>NaN</el><el>-INF</el></value>)"
        R"(</linearConstraintCoefficients>)"
        R"(<quadraticCoefficients numberOfQuadraticTerms="1"><qTerm idx="0" idxOne="0" idxTwo="1" coef="NaN"/>)"
        R"(</quadraticCoefficients><nonlinearExpressions numberOfNonlinearExpressions="1"><nl idx="0">)"
        R"(<sum><number value="NaN"/><number value="-INF"/><variable idx="1" coef="NaN"/></sum>)"
        R"(</nl></nonlinearExpressions>)");
    KsiLReader reader;
    KsInstance* in = reader.readKsiL(document);
    const InstanceData* d = in->instanceData;
    // INF and -INF become DBL_MAX and -DBL_MAX in the instance, while NaN stays a NaN.
    EXPECT_EQ(d->variables->var[0]->lb, -DBL_MAX);
    // NaN is unequal to everything, itself included, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(d->variables->var[0]->ub));
    EXPECT_EQ(d->variables->var[1]->ub, DBL_MAX);
    EXPECT_TRUE(std::isnan(d->objectives->obj[0]->constant));
    EXPECT_EQ(d->objectives->obj[0]->weight, DBL_MAX);
    EXPECT_TRUE(std::isnan(d->objectives->obj[0]->coef[0]->value));
    EXPECT_TRUE(std::isnan(d->constraints->con[0]->lb));
    EXPECT_EQ(d->constraints->con[0]->ub, -DBL_MAX);
    EXPECT_EQ(d->constraints->con[0]->constant, DBL_MAX);
    EXPECT_TRUE(std::isnan(d->linearConstraintCoefficients->value->el[0]));
    EXPECT_EQ(d->linearConstraintCoefficients->value->el[1], -DBL_MAX);
    EXPECT_TRUE(std::isnan(d->quadraticCoefficients->qTerm[0]->coef));
    // Written out again, the nodes show NaN and -INF as they were read and not as long decimal
    // numbers.
    EXPECT_EQ(rootXml(d->nonlinearExpressions->nl[0]),
              R"(<sum><number  value="NaN" type="real"/><number  value="-INF" type="real"/>)"
              R"(<variable  idx="1"  coef="NaN"/></sum>)");
}

// "-0" scans as an integer; where a double stands it keeps its sign.
TEST(KsiLReader, NegativeZeroKeepsItsSign) {
    KsiLReader reader;
    KsInstance* in = reader.readKsiL(data(
        std::string(kTwoVariables) + kOneObjective + kOneConstraint +
        R"(<quadraticCoefficients numberOfQuadraticTerms="1"><qTerm idx="0" idxOne="0" idxTwo="1" coef="-0"/>)"
        R"(</quadraticCoefficients><nonlinearExpressions numberOfNonlinearExpressions="1"><nl idx="-0">)"
        R"(<plus><number value="-0"/><variable idx="1" coef="-00"/></plus></nl></nonlinearExpressions>)"));
    const InstanceData* d = in->instanceData;
    // The sign bit is examined because -0.0 == 0.0 holds, and a plain comparison would pass
    // without the sign.
    EXPECT_TRUE(std::signbit(d->quadraticCoefficients->qTerm[0]->coef));
    // An idx is an integer, where -0 is simply 0: the expression belongs to constraint 0 and not
    // to an objective.
    EXPECT_EQ(d->nonlinearExpressions->nl[0]->idx, 0);
    // The coefficient was given as -00 and is written as -0: the number is kept with its sign, but
    // not its spelling.
    EXPECT_EQ(rootXml(d->nonlinearExpressions->nl[0]),
              R"(<plus><number  value="-0" type="real"/><variable  idx="1"  coef="-0"/></plus>)");

    // The el arrays are tried in a second document, which needs a second reader. It is a named
    // variable because values points into its instance and would dangle if the reader were a
    // temporary.
    KsiLReader linearReader;
    const DoubleVector* values =
        linearReader.readKsiL(data(linear(std::string(kStartEl) + kRowIdxEl + "<value><el mult=\"3\">-0</el></value>")))
            ->instanceData->linearConstraintCoefficients->value;
    // The run with mult 3 has to carry the sign into each of its copies.
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::signbit(values->el[k])) << k;
}

// Short documents at the edge of what is accepted: counts left out or 0, runs, unusual white
// space, and sections that are nearly empty. Each has to read without an error and without
// printing.
TEST(KsiLReader, SmallDocumentsThatRead) {
    const std::vector<ValidCase> cases = {
        {"a run of variables", data(R"(<variables numberOfVariables="3"><var ub="10" mult="3"/></variables>)"),
         [](KsInstance* in) {
             // mult="3" makes three variables that share the attributes of the one element. With
             // no type given, each becomes C.
             EXPECT_EQ(arrayOf(in->getVariableUpperBounds(), 3), (std::vector<double>{10, 10, 10}));
             EXPECT_EQ(std::string(in->getVariableTypes(), 3), "CCC");
         }},
        {"attributes without space between them",
         data(R"(<variables numberOfVariables="1"><var name="a"type="I"/></variables>)"),
         [](KsInstance* in) { EXPECT_EQ(in->instanceData->variables->var[0]->type, 'I'); }},
        {"white space around numbers in attributes",
         data(R"(<variables numberOfVariables="1"><var lb=" 1.5 " mult=" 1 "/></variables>)"),
         [](KsInstance* in) { EXPECT_EQ(in->instanceData->variables->var[0]->lb, 1.5); }},
        {"objectives without a count declare one", data(kOneObjective),
         [](KsInstance* in) { EXPECT_EQ(in->getObjectiveNumber(), 1); }},
        {"an empty objectives section", data(R"(<objectives numberOfObjectives="0"/>)"),
         [](KsInstance* in) { EXPECT_EQ(in->getObjectiveNumber(), 0); }},
        {"an empty section with an end tag", data("<variables numberOfVariables=\"0\"> </variables >"),
         [](KsInstance* in) { EXPECT_EQ(in->getVariableNumber(), 0); }},
        {"a run of objectives copies the coefficients",
         data(std::string(kTwoVariables) +
              R"(<objectives numberOfObjectives="2"><obj numberOfObjCoef="1" mult="2"><coef idx="1">4</coef></obj></objectives>)"),
         [](KsInstance* in) {
             // The run with mult 2 has to give the second objective its own copy of the
             // coefficient. The values must agree, but the pointers must differ, so that neither
             // objective depends on an object held by the other.
             const Objectives* o = in->instanceData->objectives;
             ASSERT_EQ(o->obj[1]->numberOfObjCoef, 1);
             EXPECT_NE(o->obj[1]->coef[0], o->obj[0]->coef[0]);
             EXPECT_EQ(o->obj[1]->coef[0]->idx, 1);
             EXPECT_EQ(o->obj[1]->coef[0]->value, 4.0);
         }},
        {"no header and an empty instanceData element", "<ksil><instanceData/></ksil>",
         [](KsInstance* in) { EXPECT_EQ(in->instanceHeader->name, ""); }},
        {"an empty header with an end tag", "<ksil><instanceHeader></instanceHeader><instanceData></instanceData></ksil>",
         [](KsInstance* in) { EXPECT_EQ(in->getVariableNumber(), 0); }},
        {"el runs with mult and incr",
         data(linear("<start><el mult=\"3\" incr=\"2\">0</el></start><rowIdx><el mult=\"4\">1</el></rowIdx>"
                     "<value><el mult=\"3\" incr=\"0.5\">1</el><el>7</el></value>",
                     4)),
         [](KsInstance* in) {
             // A run starts at the number in the element and adds incr for each further entry: 0
             // with mult 3 and incr 2 gives 0, 2, 4. Without incr the number repeats, as in 1, 1,
             // 1, 1. For the values, 1 with incr 0.5 gives 1, 1.5, 2, and the next el adds 7.
             const LinearConstraintCoefficients* l = in->instanceData->linearConstraintCoefficients;
             EXPECT_EQ(arrayOf(l->start->el, l->start->numberOfEl), (std::vector<int>{0, 2, 4}));
             EXPECT_EQ(arrayOf(l->rowIdx->el, l->rowIdx->numberOfEl), (std::vector<int>{1, 1, 1, 1}));
             EXPECT_EQ(arrayOf(l->value->el, l->value->numberOfEl), (std::vector<double>{1, 1.5, 2, 7}));
         }},
        {"colIdx before the value array",
         data(linear(std::string("<start><el>0</el><el>1</el><el>3</el></start><colIdx><el>0</el><el>0</el><el>1</el>"
                                 "</colIdx>") +
                     kValueEl)),
         [](KsInstance* in) { EXPECT_FALSE(in->getLinearConstraintCoefficientMajor()); }},
        {"a Base64 start need not end at numberOfValues",
         data(linear(std::string("<start><base64BinaryData sizeOf=\"4\">AAAAAAIAAAAFAAAA</base64BinaryData></start>") +
                     kRowIdxEl + kValueEl)),
         [](KsInstance* in) {
             // The last start is 5 although three values are declared. The same mismatch in an
             // array of el elements is an error, which one of the malformed documents covers.
             const IntVector* start = in->instanceData->linearConstraintCoefficients->start;
             EXPECT_EQ(arrayOf(start->el, start->numberOfEl), (std::vector<int>{0, 2, 5}));
         }},
        {"comments and declarations between tokens of the grammar",
         data(nonlinear(R"(<!-- c --><nl idx="-1"><?pi x?><negate> <!-- - --> <E/></negate></nl>)")),
         [](KsInstance* in) {
             // The comments, the processing instruction and the white space leave no trace in the
             // tree.
             EXPECT_EQ(rootXml(in->instanceData->nonlinearExpressions->nl[0]), "<negate><E/></negate>");
         }},
        {"a variable with a number child",
         data(nonlinear(R"(<nl idx="0"><variable idx="1"><number value="1"/></variable></nl>)")),
         [](KsInstance* in) {
             // A variable may have a child node, and a number is accepted there just like another
             // variable.
             const KsnLNode* root = in->instanceData->nonlinearExpressions->nl[0]->expressionTree->m_rootNode;
             EXPECT_EQ(root->m_iNumberOfChildren, 1u);
         }},
        {"abs and if mark the tree for retaping",
         data(nonlinear(R"(<nl idx="-1"><if><abs><E/></abs><PI/><number/></if></nl>)")),
         [](KsInstance* in) {
             // Here the root is an if with an abs inside it, and the mark belongs to the whole
             // tree and not to a single node.
             EXPECT_TRUE(in->instanceData->nonlinearExpressions->nl[0]->expressionTree->m_bRetapeEachPoint);
         }},
        {"a negative number of nonlinear expressions without children is kept",
         data(std::string("<nonlinearExpressions numberOfNonlinearExpressions=\"-2\"></nonlinearExpressions>")),
         [](KsInstance* in) { EXPECT_EQ(in->instanceData->nonlinearExpressions->numberOfNonlinearExpressions, -2); }},
        {"an empty time domain", data("<timeDomain"),
         [](KsInstance* in) {
             // The fragment ends right after the element name, and the time domain object exists
             // all the same, without stages. This differs from a document with no such element,
             // where the pointer is null.
             ASSERT_NE(in->instanceData->timeDomain, nullptr);
             EXPECT_EQ(in->instanceData->timeDomain->stages, nullptr);
         }},
        {"an empty stage name",
         data(stages(R"(<stage name=""><variables numberOfVariables="2" startIdx="0"/><constraints )"
                     R"(numberOfConstraints="1" startIdx="0"/></stage>)")),
         [](KsInstance* in) { EXPECT_EQ(in->instanceData->timeDomain->stages->stage[0]->name, ""); }},
        {"objective stage lists from a startIdx run downwards",
         data(std::string(kTwoVariables) + R"(<objectives numberOfObjectives="2"><obj mult="2"/></objectives>)" +
              R"(<timeDomain><stages numberOfStages="1"><stage><variables numberOfVariables="2" startIdx="0"/>)"
              R"(<objectives numberOfObjectives="2" startIdx="-1"/></stage></stages></timeDomain>)"),
         [](KsInstance* in) {
             // Objective indexes are negative, so a range counts away from zero: two objectives
             // from startIdx -1 are -1 and -2. Variable and constraint ranges count upwards.
             const TimeDomainStageObjectives* o = in->instanceData->timeDomain->stages->stage[0]->objectives;
             ASSERT_EQ(o->numberOfObjectives, 2);
             EXPECT_EQ(o->obj[0]->idx, -1);
             EXPECT_EQ(o->obj[1]->idx, -2);
         }},
    };
    for (const ValidCase& c : cases) {
        SCOPED_TRACE(c.what);
        KsiLReader reader;
        testing::internal::CaptureStdout();
        // Stays null unless the read returns, so the error has to be checked before the instance
        // is used.
        KsInstance* instance = nullptr;
        const std::string error = errorMessageOf([&] { instance = reader.readKsiL(c.document); });
        // The capture is closed before the first assertion, because a failing ASSERT leaves the
        // test at once and would leave the capture open.
        const std::string printed = testing::internal::GetCapturedStdout();
        // errorMessageOf gives this text when nothing was thrown. A failure here ends the whole
        // test, including the rows that follow, since the check would be handed a null instance.
        ASSERT_EQ(error, "<no error>");
        // Empty values and runs print nothing.
        EXPECT_EQ(printed, "");
        // An ASSERT inside a check leaves just that lambda; the loop goes on with the next
        // document.
        c.check(instance);
    }
}

// ---- malformed documents ----

struct MalformedCase {
    const char* what;
    std::string document;
    // The first line of the message, without kParserError for faults of the
    // reader (the scanner's own messages start differently).
    std::string firstLine;
    // False by default, so a row without this field expects kParserError in front of its text.
    bool scanner = false;
};

// For a depth of 2 the result is two opening negate tags, one E element and two closing tags. The
// text is well formed at each depth, so a deep one can fail only because of the parser's limit on
// nesting.
std::string deepNesting(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<negate>";
    text += "<E/>";
    for (int i = 0; i < depth; ++i) text += "</negate>";
    return text;
}

// Each row has one intended fault and names the message it must lead to. Reading stops at the
// first fault, so the text before it has to be valid while the text after it may be missing or
// incomplete; a bad start array, for example, needs no index or value array behind it.
TEST(KsiLReader, MalformedDocuments) {
    // For rows that write their own objectives, constraints or coefficients. It declares two
    // variables, so index 2 is the first one out of range.
    const std::string vars = kTwoVariables;
    // A start block that is accepted, so that the row using it gets as far as the index array and
    // fails there.
    const std::string base64Start = "<start><base64BinaryData sizeOf=\"4\">AAAAAAIAAAADAAAA</base64BinaryData></start>";
    // Some numbers sit at a limit. After one variable, mult 2147483647 would take an int position
    // past its maximum, yet the count message must come. An el run of 0, 2147483647 and a third
    // step leaves the int range. With three constraints and two variables, four start entries pass
    // the general limit of 3 + 1, but storage by columns needs 2 + 1, so the later check reports
    // them.
    const std::vector<MalformedCase> cases = {
        // The root and the header.
        {"no root", "<instanceData/>", "<ksil> element missing"},
        {"no instanceData after the root", "<ksil></ksil>", "<instanceData> element missing"},
        {"no instanceData after the header", "<ksil><instanceHeader/></ksil>",
         "improperly formed <instanceData> element"},
        {"an unclosed header child", "<ksil><instanceHeader><name>abc", "improperly formed </name> element"},
        {"a header child out of order", "<ksil><instanceHeader><source/><name/></instanceHeader>",
         "improperly formed </instanceHeader> element"},

        // mult below 1, and runs that do not fit.
        {"var mult 0", data(R"(<variables numberOfVariables="2"><var mult="0"/></variables>)"),
         "the mult attribute must be at least 1"},
        {"obj mult -1", data(R"(<objectives numberOfObjectives="2"><obj mult="-1"/></objectives>)"),
         "the mult attribute must be at least 1"},
        {"con mult 0", data(R"(<constraints numberOfConstraints="1"><con mult="0"/></constraints>)"),
         "the mult attribute must be at least 1"},
        {"el mult 0", data(linear(R"(<start><el mult="0">0</el></start>)")), "the mult attribute must be at least 1"},
        {"a mult that would overflow the fill position",
         data(R"(<variables numberOfVariables="2"><var/><var mult="2147483647"/></variables>)"),
         "attribute numberOfVariables is less than actual number found"},
        {"an el mult that would overflow the fill position",
         data(linear(R"(<start><el>0</el><el mult="2147483647">2</el></start>)")),
         "number of start elements exceeds the maximum number of rows or columns plus  1"},
        {"more var elements than declared",
         data(R"(<variables numberOfVariables="1"><var/><var/></variables>)"),
         "attribute numberOfVariables is less than actual number found"},
        {"a run past the declared count", data(R"(<variables numberOfVariables="2"><var mult="3"/></variables>)"),
         "attribute numberOfVariables is less than actual number found"},
        {"fewer con elements than declared", data(R"(<constraints numberOfConstraints="3"><con/></constraints>)"),
         "attribute numberOfConstraints is greater than actual number found"},
        {"an el run beyond the int range",
         data(linear(R"(<start><el mult="3" incr="2147483647">0</el></start>)")),
         "an el run goes beyond the range of an int"},

        // Base64 blocks.
        {"sizeOf 0", data(linear(R"(<start><base64BinaryData sizeOf="0">AAAAAA==</base64BinaryData></start>)")),
         "base 64 encoded with a size of int different than on this machine"},
        {"sizeOf 8 for indexes",
         data(linear(base64Start + R"(<rowIdx><base64BinaryData sizeOf="8">AAAAAA==</base64BinaryData></rowIdx>)")),
         "base 64 encoded with a size of int different than on this machine"},
        {"sizeOf 4 for values",
         data(linear(std::string(kStartEl) + kRowIdxEl +
                     R"(<value><base64BinaryData sizeOf="4">AAAAAA==</base64BinaryData></value>)")),
         "base 64 encoded with a size of double different than on this machine"},
        {"a byte count that is not a multiple of sizeOf",
         data(linear(R"(<start><base64BinaryData sizeOf="4">AAAAAAAA</base64BinaryData></start>)")),
         "the base64BinaryData byte count is not a multiple of sizeOf"},
        {"text that is not Base64",
         data(linear(R"(<start><base64BinaryData sizeOf="4">AAAA*AAA</base64BinaryData></start>)")),
         "the base64BinaryData text is not valid base 64"},
        {"an unclosed Base64 block", data(linear(R"(<start><base64BinaryData sizeOf="4">AAAAAAAA)")),
         " problem with <base64BinaryData> element"},
        {"a Base64 start of the wrong length",
         data(linear(R"(<start><base64BinaryData sizeOf="4">AAAAAAIAAAA=</base64BinaryData></start>)" +
                     std::string(kRowIdxEl) + kValueEl)),
         "we are storing in column major format, but number of start elements not equal number of variables + 1"},
        {"a Base64 index array shorter than numberOfValues",
         data(linear(std::string(kStartEl) + R"(<rowIdx><base64BinaryData sizeOf="4">AAAAAA==</base64BinaryData></rowIdx>)")),
         "numberOfLinearCoefficients attribute greater than number of row indices found"},
        {"a value array with neither el nor Base64", data(linear(std::string(kStartEl) + kRowIdxEl + "<value></value>")),
         "<value> must have children or base64 data"},

        // Indexes and counts that do not fit the instance.
        {"a short obj with coefficients",
         data(vars + R"(<objectives><obj numberOfObjCoef="1"/></objectives>)"),
         "numberOfObjCoef positive, but there are no objective coefficients"},
        {"a negative numberOfObjCoef", data(vars + R"(<objectives><obj numberOfObjCoef="-1"/></objectives>)"),
         "cannot have a negative number of objective coefficients"},
        {"a coef index past the variables",
         data(vars + R"(<objectives><obj numberOfObjCoef="1"><coef idx="2">1</coef></obj></objectives>)"),
         "objective coefficient index out of range"},
        {"a negative coef index",
         data(vars + R"(<objectives><obj numberOfObjCoef="1"><coef idx="-1">1</coef></obj></objectives>)"),
         "objective coefficient index out of range"},
        {"a variable without idx", data(nonlinear(R"(<nl idx="0"><variable coef="2"/></nl>)")),
         "the variable attribute idx is required"},
        {"a negative variable idx", data(nonlinear(R"(<nl idx="0"><variable idx="-1"/></nl>)")),
         "variable index is negative"},
        {"a variable idx past the variables", data(nonlinear(R"(<nl idx="0"><variable idx="2"/></nl>)")),
         "variable index exceeds number of variables"},
        {"an nl row past the constraints", data(nonlinear(R"(<nl idx="1"><E/></nl>)")),
         "the nl idx is neither an objective nor a constraint"},
        {"an nl row past the objectives", data(nonlinear(R"(<nl idx="-2"><E/></nl>)")),
         "the nl idx is neither an objective nor a constraint"},
        {"a qTerm row past the constraints",
         data(vars + R"(<quadraticCoefficients numberOfQuadraticTerms="1"><qTerm idx="0" idxOne="0" idxTwo="0"/>)"
                     "</quadraticCoefficients>"),
         "the qTerm idx is neither an objective nor a constraint"},
        {"a negative idxOne",
         data(vars + kOneObjective +
              R"(<quadraticCoefficients numberOfQuadraticTerms="1"><qTerm idx="-1" idxOne="-1" idxTwo="0"/>)"
              "</quadraticCoefficients>"),
         "variable index is negative"},
        {"an idxTwo past the variables",
         data(vars + kOneObjective +
              R"(<quadraticCoefficients numberOfQuadraticTerms="1"><qTerm idx="-1" idxOne="0" idxTwo="2"/>)"
              "</quadraticCoefficients>"),
         "variable index exceeds number of variables"},
        {"a stage variable range past the variables",
         data(stages(R"(<stage><variables numberOfVariables="2" startIdx="1"/></stage>)")),
         "variable index out of range"},
        {"a stage objective range past the objectives",
         data(stages(R"(<stage><variables numberOfVariables="2" startIdx="0"/><constraints numberOfConstraints="1" )"
                     R"(startIdx="0"/><objectives numberOfObjectives="1" startIdx="0"/></stage>)")),
         "objective index out of range"},

        // Scans that reach the end of the text.
        {"an unclosed coef", "<ksil><instanceData>" + vars + R"(<objectives><obj numberOfObjCoef="1"><coef idx="0">1)",
         "improper </coef> tag"},
        {"an unclosed el",
         "<ksil><instanceData>" + vars + R"(<linearConstraintCoefficients numberOfValues="3"><start><el>0)",
         "cannot find an </el>"},
        {"an unclosed attribute value", "<ksil><instanceData><variables numberOfVariables=\"2", "missing quote on attribute"},
        {"an unclosed value in the grammar",
         "<ksil><instanceData>" + vars + R"(<timeDomain><stages numberOfStages="1"><stage name="abc)",
         "syntax error, unexpected $end, expecting QUOTE"},
        {"an integer past 32 bits", data(R"(<variables numberOfVariables="2147483648"><var/></variables>)"),
         "error in parsing an XSD:int"},
        {"a lone minus", data(R"(<variables numberOfVariables="-"><var/></variables>)"), "error in parsing an XSD:int"},
        {"a lone plus in an el", data(linear("<start><el>+</el></start>")), "error in parsing an XSD:int"},
        {"an integer token past 32 bits", data(nonlinear(R"(<nl idx="2147483648"><E/></nl>)")),
         "encountered a spurious character in the lexer", true},

        // Nodes built before the fault are released (the sanitizer pass checks it).
        {"a syntax error inside a tree", data(nonlinear(R"(<nl idx="0"><plus><sum><number value="1"/></plus></nl>)")),
         "syntax error, unexpected PLUSEND"},
        {"a spurious character inside a tree", data(nonlinear(R"(<nl idx="0"><max><E/><tan><E/></tan></max></nl>)")),
         "encountered a spurious character in the lexer", true},
        {"a bad number inside a tree", data(nonlinear(R"(<nl idx="0"><times><variable idx="0"/><number value="." /></times></nl>)")),
         "encountered a spurious character in the lexer", true},
        {"too many nl elements", data(nonlinear(R"(<nl idx="0"><E/></nl><nl idx="0"><PI/></nl>)")),
         "actual number of nl terms greater than number attribute"},
        {"nesting deeper than the parser stack", data(nonlinear("<nl idx=\"0\">" + deepNesting(6000) + "</nl>")),
         "memory exhausted"},

        // Faults the format defines.
        {"an unknown variable type", data(R"(<variables numberOfVariables="1"><var type="X"/></variables>)"),
         "variable type not recognized"},
        {"maxOrMin in capitals", data(R"(<objectives><obj maxOrMin="Max"/></objectives>)"),
         "maxOrMin attribute in objective must be a max or min"},
        {"a real mult", data(R"(<variables numberOfVariables="2"><var mult="2.0"/></variables>)"),
         "error in parsing an XSD:int"},
        {"a bound with trailing letters", data(R"(<variables numberOfVariables="1"><var lb="1.5x"/></variables>)"),
         "error in parsing an XSD:double"},
        {"a repeated attribute", data(R"(<variables numberOfVariables="1"><var ub="1" ub="2"/></variables>)"),
         "too many variable ub attributes"},
        {"a comment before the first var",
         data(R"(<variables numberOfVariables="1"><!-- c --><var/></variables>)"),
         "there must be at least one <var> element"},
        {"numberOfValues 0", data(linear(kStartEl, 0)), "the number of nonlinear nonzeros must be positive"},
        {"a short linearConstraintCoefficients", data(vars + "<linearConstraintCoefficients numberOfValues=\"3\"/>"),
         "numberOfValues positive, but there are no values"},
        {"both index arrays",
         data(linear(std::string(kStartEl) + kRowIdxEl + "<colIdx><el mult=\"3\">0</el></colIdx>" + kValueEl)),
         "cannot store by both row and column"},
        {"an el start one entry short",
         data(linear("<start><el>0</el><el>2</el><el>2</el></start>" + std::string(kRowIdxEl) + kValueEl)),
         "the value of the last start element is not equal to numberOfValues"},
        {"a start count that does not fit the index array",
         data(vars + R"(<constraints numberOfConstraints="3"><con mult="3"/></constraints>)" +
              R"(<linearConstraintCoefficients numberOfValues="3"><start><el mult="4" incr="1">0</el></start>)" +
              kRowIdxEl + kValueEl + "</linearConstraintCoefficients>"),
         "we are storing in column major format, but number of start elements not equal number of variables + 1"},
        {"an empty el", data(linear("<start><el/></start>")), "improperly formed <el> tag"},
        {"a real incr in start", data(linear(R"(<start><el mult="3" incr="0.5">0</el></start>)")),
         "error in parsing an XSD:int"},
        {"a qTerm without idxTwo",
         data(vars + kOneObjective +
              R"(<quadraticCoefficients numberOfQuadraticTerms="1"><qTerm idx="-1" idxOne="0"/>)"
              "</quadraticCoefficients>"),
         "the qTerm attribute idxTwo is required"},
        {"fewer qTerms than declared",
         data(vars + kOneObjective +
              R"(<quadraticCoefficients numberOfQuadraticTerms="2"><qTerm idx="-1" idxOne="0" idxTwo="1" coef="3"/>)"
              "</quadraticCoefficients>"),
         "actual number of qterms less than numberOfQuadraticTerms"},
        {"no qTerm under a count of 0",
         data(vars + kOneObjective +
              R"(<quadraticCoefficients numberOfQuadraticTerms="0"><qTerm idx="-1" idxOne="0" idxTwo="1"/>)"
              "</quadraticCoefficients>"),
         "too many QuadraticTerms"},
        {"quotes that differ on an idx",
         data(vars + kOneObjective +
              R"(<quadraticCoefficients numberOfQuadraticTerms="1"><qTerm idx="-1' idxOne="0" idxTwo="1"/>)"
              "</quadraticCoefficients>"),
         "start and end quotes are not the same"},
        {"a sum without children", data(nonlinear(R"(<nl idx="0"><sum></sum></nl>)")), "syntax error, unexpected SUMEND"},
        {"a repeated number type", data(nonlinear(R"(<nl idx="0"><number type="real" type="real"/></nl>)")),
         "too many number type attributes"},
        {"a variable in two stages",
         data(stages(R"(<stage><variables numberOfVariables="2" startIdx="0"/><constraints numberOfConstraints="1" )"
                     R"(startIdx="0"/></stage><stage><variables numberOfVariables="1"><var idx="1"/></variables>)"
                     R"(</stage>)",
                     2)),
         "variable belongs to two stages"},
        {"a variable in no stage",
         data(stages(R"(<stage><variables numberOfVariables="1"><var idx="1"/></variables><constraints )"
                     R"(numberOfConstraints="1" startIdx="0"/></stage>)")),
         "some variables not assigned to any stage"},
        {"an integer interval start",
         data(R"(<timeDomain><interval start="0" horizon="10.0"/></timeDomain>)"),
         "syntax error, unexpected INTEGER, expecting DOUBLE"},
        {"a missing </ksil>", "<ksil><instanceData></instanceData>", "unexpected end of file, expecting </ksil>"},
        {"text after </ksil>", "<ksil><instanceData></instanceData></ksil><x", "encountered a spurious character in the lexer",
         true},
        // A NUL byte is a character like any other, not the end of the document.
        {"a NUL byte after </ksil>", "<ksil><instanceData></instanceData></ksil>" + std::string(1, '\0') + "<x",
         "encountered a spurious character in the lexer", true},
        {"a NUL byte before </instanceData>",
         "<ksil><instanceData>" + std::string(1, '\0') + "</instanceData></ksil>",
         "encountered a spurious character in the lexer", true},
        {"a token after </ksil>", "<ksil><instanceData></instanceData></ksil>>",
         "syntax error, unexpected GREATERTHAN, expecting $end"},
        {"an unknown operator", data(nonlinear(R"(<nl idx="0"><tan><E/></tan></nl>)")),
         "encountered a spurious character in the lexer", true},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Some documents may print before the reader reaches their fault. The text is captured to
        // keep the log short, and the call after the read throws it away and closes the capture.
        testing::internal::CaptureStdout();
        // A document that is accepted by mistake gives "<no error>", which matches no row and so
        // fails the comparison.
        const std::string message = readError(c.document);
        testing::internal::GetCapturedStdout();
        // The lines after the first describe the position in the text and are left to
        // WholeErrorMessages. The prefix is added here, so the table holds just the part that
        // differs.
        EXPECT_EQ(firstLine(message), c.scanner ? c.firstLine : kParserError + c.firstLine);
    }
}

// Compares messages to the last character, including the line breaks at their end, for the three
// sources of errors: the hand-written half, the grammar and the scanner. Each has its own layout.
TEST(KsiLReader, WholeErrorMessages) {
    struct Case {
        const char* what;
        std::string document;
        std::string message;
    };
    // The hand-written half quotes the text from the point where it stopped: 20 characters from
    // the X on in the first row, and just the five that are left in the second, although the label
    // still says 20. The grammar shows its last token instead, here the quote that closes idxTwo.
    // The scanner names one character and has no prefix, and a NUL byte must appear in its message
    // without cutting it short.
    const std::vector<Case> cases = {
        {"the hand-written half shows 20 characters and its line count",
         "<ksil>\n<instanceData>\n<variables numberOfVariables=\"1\">\n  <var type=\"X\" name=\"first variable\"/>"
         "</variables></instanceData></ksil>",
         std::string(kParserError) + "variable type not recognized\n" +
             "Here are 20 characters currently being pointed to in the input string: X\" name=\"first varia\n" +
             "See line number: 3\n"},
        {"a fault five characters before the end shows just those",
         "<ksil><instanceHeader>\n</instanceHeader>\n<instanceData>\n<variables numberOfVariables=\"1\"><var wrong",
         std::string(kParserError) + "invalid attribute character\n" +
             "Here are 20 characters currently being pointed to in the input string: wrong\n" +
             "See line number: 4\n"},
        {"the grammar continues the line count and shows the last token",
         "<ksil>\n<instanceData>\n" + std::string(kTwoVariables) + "\n" + kOneObjective +
             "\n<quadraticCoefficients numberOfQuadraticTerms=\"1\">\n<qTerm idx=\"-1\" idxOne=\"0\"\n idxTwo=\"7\"/>",
         std::string(kParserError) + "variable index exceeds number of variables\n\n" + "See line number: 6\n" +
             "The offending text is: \"\n"},
        {"a NUL byte is named like any character",
         "<ksil><instanceData>\n</instanceData></ksil>\n" + std::string(1, '\0'),
         "encountered a spurious character in the lexer\nThe first character is: " + std::string(1, '\0') +
             "\nSee line number: 3\n"},
        {"the scanner names the character and the line",
         "<ksil>\n<instanceData>\n\n</instanceData>\n<x/></ksil>",
         "encountered a spurious character in the lexer\nThe first character is: <\nSee line number: 4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides are std::string objects, so the comparison goes past an embedded NUL and
        // covers the lines behind it.
        EXPECT_EQ(readError(c.document), c.message);
    }
}

}  // namespace
