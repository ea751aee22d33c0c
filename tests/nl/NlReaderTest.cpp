/*
 * Checks the nl reader on fixture files, edited copies of them and generated models, covering
 * parsed values, agreement of text and binary, error messages, truncation and size limits. Table
 * cases take a fixture, change a piece of it through replaced and hand the string to
 * NlReader::readContent. Where a refusal is expected, readFailure turns the thrown ErrorClass into
 * its message, which is then searched. The edits match the fixture text exactly, tabs and comments
 * included, so a changed fixture needs its table entries changed too. Fixture paths are relative,
 * so the tests must run in the directory that holds data/.
 */
#include "ErrorClass.h"
#include "KsFileUtil.h"
#include "NlBinaryWriter.h"
#include "NlReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using ksnl::NlModel;
using ksnl::NlReader;
using ksnl::NlToken;

namespace {

// The value expected for an absent bound. Infinity equals itself, so whole vectors of bounds can
// be compared with EXPECT_EQ.
const double kInf = std::numeric_limits<double>::infinity();

std::string fixture(const std::string& name) { return KsFileUtil().readFileToString(("data/" + name).c_str()); }

// Gives the message of the refusal, or an empty string if the content was read. Searching an empty
// string for a reason fails, so a case wrongly accepted shows up without a separate check.
// Exceptions of other types pass through and fail the test.
std::string readFailure(const std::string& content, const std::string& name = "model.nl",
                        ksnl::NlReadLimits limits = {}) {
    try {
        NlReader::readContent(content, name, limits);
    } catch (const ErrorClass& e) {
        return e.m_sErrorMessage;
    }
    return "";
}

// Changes the first occurrence only, so from must be long enough to single out its place. If it is
// absent, the failure is recorded and the text comes back unchanged; EXPECT is used because ASSERT
// cannot return from a function with a result.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The header of a model with n variables, m constraints, one objective and
// the given nonlinear counts, defined variables of group b.
std::string header(int n, int m, int nlc, int nlo, int nlvc, int nlvo, int nlvb, int nzc, int nzo, int comb) {
    // Produces the ten header lines. The leading 3 announces the three options 1 1 0, and the
    // discrete counts are all 0. comb opens the last line and must equal the number of V segments
    // the caller appends.
    return "g3 1 1 0\n " + std::to_string(n) + " " + std::to_string(m) + " 1 0 0\n " + std::to_string(nlc) + " " +
           std::to_string(nlo) + "\n 0 0\n " + std::to_string(nlvc) + " " + std::to_string(nlvo) + " " +
           std::to_string(nlvb) + "\n 0 0 0 1\n 0 0 0 0 0\n " + std::to_string(nzc) + " " + std::to_string(nzo) +
           "\n 0 0\n " + std::to_string(comb) + " 0 0 0 0\n";
}

// Compares what both formats carry. The format letter is left out, since it differs by design, and
// so are the names. Defined variables are compared by expression, number of linear terms and
// expanded size.
void expectSameModel(const NlModel& a, const NlModel& b) {
    EXPECT_EQ(a.header.nVar, b.header.nVar);
    EXPECT_EQ(a.header.nCon, b.header.nCon);
    EXPECT_EQ(a.variableLower, b.variableLower);
    EXPECT_EQ(a.variableUpper, b.variableUpper);
    EXPECT_EQ(a.constraintLower, b.constraintLower);
    EXPECT_EQ(a.constraintUpper, b.constraintUpper);
    EXPECT_EQ(a.columnStarts, b.columnStarts);
    EXPECT_EQ(a.rowIndexes, b.rowIndexes);
    EXPECT_EQ(a.values, b.values);
    EXPECT_EQ(a.objectiveMaximise, b.objectiveMaximise);
    EXPECT_EQ(a.objectiveTermStarts, b.objectiveTermStarts);
    // ASSERT ends this function on a size mismatch, so the loop below does not index past the
    // shorter vector. The calling test itself goes on.
    ASSERT_EQ(a.objectiveTerms.size(), b.objectiveTerms.size());
    for (size_t t = 0; t < a.objectiveTerms.size(); ++t) {
        EXPECT_EQ(a.objectiveTerms[t].var, b.objectiveTerms[t].var);
        EXPECT_EQ(a.objectiveTerms[t].coef, b.objectiveTerms[t].coef);
    }
    EXPECT_EQ(a.startingPoint, b.startingPoint);
    EXPECT_EQ(a.startingPointGiven, b.startingPointGiven);
    // Token positions are taken relative to the start of each range, so the two models may store
    // an expression at different offsets. The ASSERT leaves only this lambda, and the remaining
    // expressions are still compared.
    auto expectSameExpression = [&a, &b](const ksnl::NlRange& ra, const ksnl::NlRange& rb) {
        ASSERT_EQ(ra.end - ra.begin, rb.end - rb.begin);
        for (std::int64_t t = 0; t < ra.end - ra.begin; ++t) {
            const NlToken& x = a.tokens[ra.begin + t];
            const NlToken& y = b.tokens[rb.begin + t];
            EXPECT_EQ(x.op, y.op) << t;
            // Numbers are compared by the value numberOf yields. For other tokens arg itself
            // carries the meaning, a variable number or an operand count.
            if (x.op == NlToken::kNumber) {
                EXPECT_EQ(a.numberOf(x), b.numberOf(y)) << t;
            } else {
                EXPECT_EQ(x.arg, y.arg) << t;
            }
        }
    };
    for (int i = 0; i < a.header.nCon; ++i) expectSameExpression(a.constraintExpressions[i], b.constraintExpressions[i]);
    for (int i = 0; i < a.header.nObj; ++i) expectSameExpression(a.objectiveExpressions[i], b.objectiveExpressions[i]);
    ASSERT_EQ(a.definedVariables.size(), b.definedVariables.size());
    for (size_t k = 0; k < a.definedVariables.size(); ++k) {
        expectSameExpression(a.definedVariables[k].expression, b.definedVariables[k].expression);
        EXPECT_EQ(a.definedVariables[k].termsEnd - a.definedVariables[k].termsBegin,
                  b.definedVariables[k].termsEnd - b.definedVariables[k].termsBegin);
        EXPECT_EQ(a.definedVariables[k].expandedSize, b.definedVariables[k].expandedSize);
    }
    EXPECT_EQ(a.expandedSize, b.expandedSize);
}

// The fixture is a linear model with two variables and three constraints that have only upper
// bounds, small enough to check each array in full.
TEST(NlReader, ReadsTheLinearFixtureWithItsNames) {
    const NlModel model = NlReader::readFile("data/linear.nl");
    EXPECT_EQ(model.header.nVar, 2);
    EXPECT_EQ(model.header.nCon, 3);
    EXPECT_EQ(model.header.options, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(model.variableLower, (std::vector<double>{0, 0}));
    EXPECT_EQ(model.variableUpper, (std::vector<double>{kInf, kInf}));
    EXPECT_EQ(model.constraintLower, (std::vector<double>{-kInf, -kInf, -kInf}));
    EXPECT_EQ(model.constraintUpper, (std::vector<double>{4, 6, 100}));
    // Columns with rows ascending; the zero of J2 is kept.
    EXPECT_EQ(model.columnStarts, (std::vector<int>{0, 3, 6}));
    // The file lists rows: J0 holds 1 and 2, J1 holds 3 and 1, J2 holds 1 and 0. Turned into
    // columns this gives 1, 3, 1 for x and 2, 1, 0 for y.
    EXPECT_EQ(model.rowIndexes, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(model.values, (std::vector<double>{1, 3, 1, 2, 1, 0}));
    // The 1 after O0 in the fixture marks maximisation.
    EXPECT_EQ(model.objectiveMaximise, (std::vector<int>{1}));
    EXPECT_EQ(model.objectiveTermStarts, (std::vector<std::int64_t>{0, 2}));
    // The objective's expression is the single number n1, which is read as its constant.
    EXPECT_EQ(model.objectiveConstant(0), 1.0);
    EXPECT_EQ(model.variableNames, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(model.constraintNames, (std::vector<std::string>{"c1", "c2", "c3"}));
    EXPECT_EQ(model.objectiveNames, (std::vector<std::string>{"profit"}));
    // Without an x segment no variable has a given start, yet the flags still have one entry per
    // variable.
    EXPECT_EQ(model.startingPointGiven, (std::vector<char>{0, 0}));
}

TEST(NlReader, ReadsDefinedVariablesExpressionsAndTheStartingPoint) {
    const NlModel model = NlReader::readFile("data/nonlinear.nl");
    // The model has six variables, so its two defined variables are v6 and v7.
    ASSERT_EQ(model.definedVariables.size(), 2u);
    const ksnl::NlDefinedVariable& v6 = model.definedVariables[0];
    ASSERT_EQ(v6.termsEnd - v6.termsBegin, 1);
    EXPECT_EQ(model.definedTerms[v6.termsBegin].var, 0);
    EXPECT_EQ(model.definedTerms[v6.termsBegin].coef, 2.0);
    // sum(2*x0, sin(x1)): a sum node, the term, sin and x1.
    EXPECT_EQ(v6.expandedSize, 4u);
    EXPECT_EQ(model.definedVariables[1].expandedSize, 3u);
    // C0 = v6 + x2^3: plus, v6 written out, pow, x2, 3.
    const ksnl::NlRange& c0 = model.constraintExpressions[0];
    ASSERT_EQ(c0.end - c0.begin, 5);
    // The operator code 0 is the sum, and its arg holds the operand count even though the file
    // does not state it.
    EXPECT_EQ(model.tokens[c0.begin].op, 0);
    EXPECT_EQ(model.tokens[c0.begin].arg, 2);
    // A use of v6 stays one token in the expression. Writing it out affects expandedSize only.
    EXPECT_EQ(model.tokens[c0.begin + 1].op, NlToken::kVariable);
    EXPECT_EQ(model.tokens[c0.begin + 1].arg, 6);
    EXPECT_EQ(model.numberOf(model.tokens[c0.begin + 4]), 3.0);
    // The objective's sumlist keeps its count.
    EXPECT_EQ(model.tokens[model.objectiveExpressions[0].begin].arg, 4);
    EXPECT_TRUE(model.constraintExpressions[2].isNumber(model.tokens));
    EXPECT_EQ(model.constantOf(model.constraintExpressions[2]), 1.5);
    // Variables without a given start hold 0 here; the flags on the next line tell them from
    // variables explicitly started at 0.
    EXPECT_EQ(model.startingPoint, (std::vector<double>{0.5, 1, 0.5, 0.2, 0, 0}));
    EXPECT_EQ(model.startingPointGiven, (std::vector<char>{1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(model.variableLower[3], -kInf);
    EXPECT_EQ(model.variableUpper[5], 10.0);
    EXPECT_EQ(model.variableLower[5], -kInf);
    // An equality constraint has the same value as both bounds.
    EXPECT_EQ(model.constraintLower[1], 0.3);
    EXPECT_EQ(model.constraintUpper[1], 0.3);
    // Trees with v6 and v7 written out: C0 5-1+4, C1 14-1+3, C2 1, O0 8-1+4.
    EXPECT_EQ(model.expandedSize, 8u + 16u + 1u + 11u);
}

TEST(NlReader, BinaryFormsReadAsTheirTextTwin) {
    // Each pair is integerConstants, then bigEndian; together they cover both kinds of constants
    // in both byte orders.
    const NlBinaryForm forms[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const char* name : {"data/linear.nl", "data/nonlinear.nl"}) {
        const NlModel text = NlReader::readContent(KsFileUtil().readFileToString(name), name);
        for (const NlBinaryForm& form : forms) {
            SCOPED_TRACE(std::string(name) + (form.integerConstants ? " s/l constants" : "") +
                         (form.bigEndian ? " big-endian" : ""));
            // The binary form is made from the model the text reader produced, so this checks that
            // both readers agree, while the tests above check the values themselves.
            const NlModel binary = NlReader::readContent(binaryNlOfFile(name, form), name);
            EXPECT_EQ(binary.header.format, 'b');
            expectSameModel(text, binary);
        }
    }
}

// Each case spells the same linear model in another way, so it must give the arrays of the
// untouched fixture.
TEST(NlReader, AcceptsTheHeaderAndLineFormsWritersUse) {
    const std::string linear = fixture("linear.nl");
    struct Case {
        const char* what;
        std::string content;
    };
    // Puts a carriage return before each line feed, leaving the rest of the file as it is.
    std::string crlf;
    for (char c : linear) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    // Three spellings rest on the numbers. K gives per-column counts and k cumulative ones, but
    // with two columns only the first count is listed and both are 3. Without that segment the
    // column starts must come from the J entries alone. The reals .4E1, +6. and 1.e2 are the
    // bounds 4, 6 and 100 again. Swapped J segments must still leave the rows ascending within
    // each column.
    const Case cases[] = {
        {"nine options with vbtol", replaced(linear, "g3 1 1 0\t# a small LP", "g9 2 3 0 11 20130207 0 4 0 4 1.5e-3\t# LP")},
        {"no options", replaced(linear, "g3 1 1 0", "g0 0 0 0")},
        {"counts line with three fields", replaced(linear, " 2 3 1 0 0\t#", " 2 3 1\t#")},
        {"functions line with two fields", replaced(linear, " 0 0 0 1\t#", " 0 0\t#")},
        {"header lines without blanks or comments", replaced(linear, " 0 0\t# nonlinear constraints, objectives", "0 0")},
        {"tabs between fields", replaced(linear, "J0 2\n0 1\n1 2", "J0\t2\n0\t1\n1 \t2")},
        {"comments after expressions", replaced(linear, "O0 1\t#profit\nn1", "O0 1\t#profit\nn1\t# constant")},
        {"reals in other spellings", replaced(linear, "1 4\n1 6\n1 100", "1 .4E1\n1 +6.\n1 1.e2")},
        {"integer and short constants", replaced(linear, "O0 1\t#profit\nn1", "O0 1\t#profit\ns1")},
        {"CRLF line ends", crlf},
        {"cumulative counts as per-column counts", replaced(linear, "k1\t#intermediate Jacobian column lengths\n3", "K1\n3")},
        {"no column counts", replaced(linear, "k1\t#intermediate Jacobian column lengths\n3\n", "")},
        {"J segments out of row order", replaced(linear, "J0 2\n0 1\n1 2\nJ1 2\n0 3\n1 1\n", "J1 2\n0 3\n1 1\nJ0 2\n0 1\n1 2\n")},
        {"J segments out of row order without column counts",
         replaced(replaced(linear, "J0 2\n0 1\n1 2\nJ1 2\n0 3\n1 1\n", "J1 2\n0 3\n1 1\nJ0 2\n0 1\n1 2\n"),
                  "k1\t#intermediate Jacobian column lengths\n3\n", "")},
        {"suffixes and dual start", replaced(linear, "r\t#3", "S1 2 zork\n0 5\n2 7\nS4 1 lrx\n1 0.5\nd1\n0 2\nr\t#3")},
    };
    const NlModel reference = NlReader::readContent(linear, "linear.nl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Catching inside the loop reports a refused form under its name and lets the other cases
        // run.
        try {
            const NlModel model = NlReader::readContent(c.content, "linear.nl");
            EXPECT_EQ(model.constraintUpper, reference.constraintUpper);
            EXPECT_EQ(model.values, reference.values);
            EXPECT_EQ(model.rowIndexes, reference.rowIndexes);
            EXPECT_EQ(model.columnStarts, reference.columnStarts);
            EXPECT_EQ(model.objectiveConstant(0), 1.0);
        } catch (const ErrorClass& e) {
            ADD_FAILURE() << e.m_sErrorMessage;
        }
    }
    // Reads the first case by position, so the one with vbtol must stay at the head of the table.
    EXPECT_EQ(NlReader::readContent(cases[0].content, "m").header.vbtol, 1.5e-3);
}

// Short decimals take a quicker road than other numbers; both round correctly.
TEST(NlReader, ReadsNumbersCorrectlyRounded) {
    // The texts sit at the edges of rounding: 15 and 16 digits, the largest double, the smallest
    // subnormal and the smallest normal one, and 9007199254740993, which is 2^53 + 1 and lies
    // halfway between two doubles. Others vary the form, such as "7." and ".5".
    const char* const texts[] = {"0.1", "0.3", "-2.675", "123456789012345", "999999999999999.9", "1234567890123456",
                                 "0.000001234", "1e22", "1.7976931348623157e308", "4.9e-324", "2.2250738585072014e-308",
                                 "9007199254740993", "0.1234567890123456789", "100000000000000000000000", "7.",
                                 ".5", "-0", "0.0000000000000000000000003"};
    std::string bounds;
    // Bound type 4 fixes a variable at one value, so each text comes back as the lower bound of
    // its own variable.
    for (const char* t : texts) bounds += std::string("4 ") + t + "\n";
    const int n = static_cast<int>(sizeof texts / sizeof texts[0]);
    std::string content = header(n, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // header always declares one objective, and this content has no O segment, so the objective
    // count is set to 0. The pattern is seven characters long, line end included.
    content.replace(content.find(" 1 0 0\n"), 7, " 0 0 0\n");
    content += "b\n" + bounds + "k" + std::to_string(n - 1) + "\n";
    // With no constraints there are no nonzeros, so each of the n - 1 column counts is 0.
    for (int j = 0; j < n - 1; ++j) content += "0\n";
    const NlModel model = NlReader::readContent(content, "numbers.nl");
    // The comparison is exact, with strtod as the reference; a tolerance would hide an error in
    // the last bit.
    for (int j = 0; j < n; ++j) EXPECT_EQ(model.variableLower[j], std::strtod(texts[j], nullptr)) << texts[j];
    // Entry 16 is "-0". As -0 == 0 holds, the comparison above cannot see a lost sign.
    EXPECT_TRUE(std::signbit(model.variableLower[16]));
}

// Each case breaks a valid fixture in one respect and gives a part of the message that must
// appear. The parts pin down the place as well as the reason, so an edit that shifts lines in a
// fixture also changes the expected line numbers.
TEST(NlReader, RefusesBadFilesNamingFilePlaceSegmentAndReason) {
    const std::string linear = fixture("linear.nl");
    const std::string nonlinear = fixture("nonlinear.nl");
    struct Case {
        std::string content;
        std::string expected;
    };
    // Some cases rest on arithmetic. With k1 giving 2, column 0 has entries in J0, J1 and J2, so
    // the third one, in J 2, is refused. For operator 64 the stored count is twice the one in the
    // file, and 1500000000 doubled exceeds 32 bits. The sumlist count 2000000000 still fits, so
    // reading continues until the next segment's 'r' turns up as an operand. The header counts
    // 1073741824 + 1073741824 and 2147483647 + 1 both add up to 2^31, one more than a 32-bit int
    // holds.
    const Case cases[] = {
        {replaced(linear, "J0 2\n0 1\n1 2", "J0 2\n0 1\n2 2"), "at line 30 (segment J 0): variable 2 is out of range (2 variables)"},
        {replaced(linear, "C2\t#c3", "C3"), "(segment C 3): constraint 3 is out of range"},
        {replaced(linear, "C2\t#c3", "C1"), "(segment C 1): the constraint has a second C segment"},
        {replaced(linear, "G0 2", "G1 2"), "(segment G 1): objective 1 is out of range"},
        {replaced(linear, "J2 2\n0 1\n1 0", "J2 0"), "the count 0 must be at least 1"},
        {replaced(linear, "J2 2\n0 1\n1 0", "J1 2\n0 1\n1 0"), "a second J segment for the row"},
        {replaced(linear, "J2 2\n0 1\n1 0", "J2 2\n0 1\n0 0"), "variable 0 is listed twice"},
        {replaced(linear, "k1\t#intermediate Jacobian column lengths\n3", "k1\n7"), "exceed the 6 nonzeros"},
        {replaced(linear, "k1\t#intermediate Jacobian column lengths\n3", "k1\n2"),
         "(segment J 2): column 0 has more J entries than the column counts say"},
        {replaced(linear, "k1\t#intermediate", "k2\t#"), "holds 2 counts where 1 belong"},
        {replaced(linear, " 6 2\t#", " 7 2\t#"), "the J segments hold 6 entries where the header gives 7"},
        {replaced(linear, "b\t#2 bounds (on variables)\n2 0\n2 0\n", ""), "the variable bounds (segment b) are missing"},
        {replaced(linear, "r\t#3 ranges (rhs's)\n1 4", "r\n5 1 1"), "complementarity conditions are not supported"},
        {replaced(linear, "b\t#2 bounds (on variables)\n2 0", "b\n5 0"), "the bound type '5' is not defined"},
        {replaced(linear, "O0 1\t#profit\nn1", "O0 1\no7\nn1\nn1"), "(segment O 0): the operator code 7 is not defined"},
        {replaced(linear, "O0 1\t#profit\nn1", "O0 1\no76\nn1\nn1"), "the operator code 76 is not defined"},
        {replaced(linear, "O0 1\t#profit\nn1", "O0 1\no54\n2\nn1\nn1"), "sumlist has 2 operands, fewer than 3"},
        {replaced(linear, "O0 1\t#profit\nn1", "O0 1\no64\n1500000000\nn1"), "(segment O 0): the count is too large"},
        {replaced(linear, "O0 1\t#profit\nn1", "O0 1\no54\n2000000000\nn1"), "(segment O 0): the expression token 'r' is unknown"},
        {replaced(linear, "O0 1\t#profit\nn1", "O0 1\nf0 1\nn1"), "imported functions and their string arguments are not supported"},
        {replaced(linear, "O0 1\t#profit\nn1", "O0 1\nn1.2.3"), "line 18 (segment O 0): a number is expected"},
        {replaced(linear, "O0 1\t#profit\nn1", "O0 1\nv2"), "variable 2 is out of range (2 variables and 0 defined variables)"},
        {replaced(linear, "C2\t#c3", " C2"), "the segment letter ' ' is unknown"},
        {replaced(linear, "C2\t#c3", "\nC2"), "the segment letter '\\x0a' is unknown"},
        {replaced(linear, "r\t#3", "L0\nn1\nr\t#3"), "logical constraints are not supported"},
        {replaced(linear, "r\t#3", "F0 0 -1 foo\nr\t#3"), "imported functions are not supported"},
        {replaced(linear, " 2 3 1 0 0", " 2 3 1 0 0 1"), "the model has 1 logical constraints, which are not supported"},
        {replaced(linear, " 0 0 0 1\t#", " 0 2 0 1\t#"), "calls 2 imported functions"},
        {replaced(linear, " 0 0\t# nonlinear constraints, objectives", " 0 0 1 0"), "complementarity conditions"},
        {replaced(linear, " 2 3 1 0 0", " 2000000000 3 1 0 0"), "counts are larger than the file can hold"},
        {replaced(linear, " 0 0 0 0 0\t# common", " 1073741824 1073741824 0 0 0\t#"),
         "counts are larger than the file can hold"},
        {replaced(linear, " 0 0\t# nonlinear constraints, objectives", " 0 0 2147483647 1"), "complementarity conditions"},
        {replaced(linear, " 0 0 0\t# nonlinear vars", " 0 0 1\t#"), "variable groups do not fit together"},
        {replaced(linear, " 0 0 0 0 0\t# discrete", " 2 1 0 0 0\t#"), "variable groups do not fit together"},
        {replaced(linear, " 0 0 0\t# nonlinear vars", " 0 0\t#"), "no count of variables nonlinear in both"},
        {replaced(linear, "g3 1 1 0", "z3 1 1 0"), "at line 1: the file starts neither with g (text) nor with b (binary)"},
        {linear.substr(0, linear.size() - 1), "the file ends early (its last line has no line end)"},
        {replaced(nonlinear, "V7 0 2", "V8 0 2"), "(segment V 8): defined variable 8 comes where 7 belongs"},
        {replaced(nonlinear, "o41\t#sin\nv1", "o41\nv6"), "defined variable 6 is used before its V segment"},
        {replaced(nonlinear, "V6 1 0\t# v6 = 2*x0 + sin(x1)\n0 2", "V6 1 0\n7 2"), "variable 7 is out of range (6 variables)"},
        {replaced(nonlinear, "x4\t#", "x4\n0 1\n1 1\n2 1\n9 1\nx"), "variable 9 is out of range"},
    };
    for (const Case& c : cases) {
        // The default name model.nl is the one the next check looks for.
        const std::string message = readFailure(c.content);
        EXPECT_NE(message.find("the nl file model.nl cannot be read"), std::string::npos) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message << "\nexpected: " << c.expected;
    }
    // Binary files are placed by byte offset.
    std::string binary = binaryNlOfFile("data/linear.nl");
    // The file ends with the 8-byte coefficient of the G segment. Cutting 3 bytes leaves 5 of
    // them, so the field that cannot be read starts at the new size minus 5.
    binary.resize(binary.size() - 3);
    EXPECT_NE(readFailure(binary).find("at byte offset " + std::to_string(binary.size() - 5) + " (segment G 0): the file ends early"),
              std::string::npos)
        << readFailure(binary);
}

// Cut anywhere, a file either fails with an ErrorClass or, cut between
// segments, reads as the model without the segments cut off: never a crash.
TEST(NlReader, EveryTruncationFailsCleanly) {
    for (const char* name : {"data/linear.nl", "data/nonlinear.nl"}) {
        const std::string text = KsFileUtil().readFileToString(name);
        const NlModel full = NlReader::readContent(text, name);
        // Both formats are cut. The binary one has no line ends after its header, so cuts fall
        // inside numbers as well as between segments.
        for (const std::string& content : {text, writeBinaryNl(full, text)}) {
            // Stops one short of the full size, since the whole file is valid and would not have
            // fewer objective terms.
            for (size_t length = 0; length < content.size(); ++length) {
                try {
                    const NlModel model = NlReader::readContent(content.substr(0, length), name);
                    // Only the trailing G segment may go unnoticed.
                    EXPECT_LT(model.objectiveTerms.size(), full.objectiveTerms.size()) << name << " cut at " << length;
                } catch (const ErrorClass&) {
                }
            }
        }
    }
}

// A chain this deep would exhaust the call stack if the reader, or the count of the expanded size,
// called itself for each operand.
TEST(NlReader, ReadsAMillionDeepExpressionWithoutRecursion) {
    const int depth = 1000000;
    std::string content = header(1, 0, 0, 1, 0, 1, 0, 0, 1, 0) + "O0 0\n";
    // Each "o16\n" takes four characters; 64 more leave room for the lines after the chain.
    content.reserve(content.size() + 4 * depth + 64);
    for (int i = 0; i < depth; ++i) content += "o16\n";
    // The chain ends in v0. Then come a free variable (bound type 3) and the one gradient entry
    // the header announces; a single variable needs no column counts.
    content += "v0\nb\n3\nG0 1\n0 0\n";
    const NlModel model = NlReader::readContent(content, "deep.nl");
    // One token for each operator and one for the variable at the bottom.
    EXPECT_EQ(model.tokens.size(), static_cast<size_t>(depth) + 1);
    EXPECT_EQ(model.expandedSize, static_cast<std::uint64_t>(depth) + 1);
}

// Each defined variable uses the previous one twice, doubling the written-out size.
std::string chainedDefinedVariables(int count) {
    // Numbering starts at v1, because v0 is the model's only variable. A sum of two copies has
    // size 2s + 1: v1 has 3 nodes, v2 has 7 and the last one 2^(count + 1) - 1. The file itself
    // grows by three tokens for each definition.
    std::string body;
    for (int k = 0; k < count; ++k) {
        const std::string previous = k == 0 ? "v0" : "v" + std::to_string(k);
        body += "V" + std::to_string(k + 1) + " 0 0\no0\n" + previous + "\n" + previous + "\n";
    }
    body += "O0 0\nv" + std::to_string(count) + "\nb\n3\nG0 1\n0 0\n";
    return header(1, 0, 0, 1, 0, 1, 0, 0, 1, count) + body;
}

TEST(NlReader, CountsTheWrittenOutSizeOfDefinedVariablesAndBoundsIt) {
    // With ten definitions the last has 2^11 - 1 = 2047 nodes. The objective is a single use of it
    // and has the same size. With forty the size is 2^41 - 1 = 2199023255551, from 40 * 3 + 1 =
    // 121 tokens in the file; the limit of 10000121 is those 121 plus an allowance of 10000000.
    const NlModel small = NlReader::readContent(chainedDefinedVariables(10), "chain.nl");
    EXPECT_EQ(small.definedVariables[9].expandedSize, (1u << 11) - 1);
    EXPECT_EQ(small.expandedSize, (1u << 11) - 1);
    // 40 such segments would write out to about 2·10^12 nodes.
    EXPECT_NE(readFailure(chainedDefinedVariables(40), "chain.nl")
                  .find("writing out its defined variables at every use would make 2199023255551 expression nodes "
                        "from the file's 121, more than the limit of 10000121"),
              std::string::npos)
        << readFailure(chainedDefinedVariables(40), "chain.nl");
    // The limit is the file's own token count plus expansionGrowth. Ten definitions make 31
    // tokens, so the limit is 131, far below the 2047 nodes needed.
    ksnl::NlReadLimits tight;
    tight.expansionGrowth = 100;
    EXPECT_NE(readFailure(chainedDefinedVariables(10), "chain.nl", tight).find("more than the limit of 131"),
              std::string::npos);
}

// Such a suffix is no error: the model is still read, and a notice goes to standard output.
TEST(NlReader, ReportsSosSuffixesAsNotCarriedOver) {
    const std::string content = replaced(fixture("linear.nl"), "r\t#3", "S0 2 sosno\n0 1\n1 1\nr\t#3");
    // Capturing must start before the read. The comparison covers the whole output, so a repeated
    // notice or any other print would fail it.
    testing::internal::CaptureStdout();
    NlReader::readContent(content, "sos.nl");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "the nl file sos.nl has the suffix sosno of special ordered sets, which is not carried over\n");
}

// Goes through readFile, since readFailure takes content and never opens a file. The message must
// have the same opening as for unreadable content, with the path as given.
TEST(NlReader, MissingFileIsAnError) {
    try {
        NlReader::readFile("data/no-such-file.nl");
        // Reached only if nothing was thrown; without it a silent success would pass.
        ADD_FAILURE();
    } catch (const ErrorClass& e) {
        EXPECT_NE(e.m_sErrorMessage.find("the nl file data/no-such-file.nl cannot be read"), std::string::npos);
    }
}

}  // namespace
