/*
 * Feeds short texts to the reentrant scanner and compares the tokens, their values and the final
 * line number with fixed expectations. scan() sets up a new scanner per text and turns each token
 * into a readable string, stopping at the end or at the first fault, so a table case only has to
 * compare vectors of strings. spurious() builds the fault entry that such a vector may end with.
 * The last test takes the fatal path, where the process exits instead of returning a token.
 */
#include "KsNumberText.h"
#include "KsiLParserData.h"

#include "KsiLParser.h"
// The scanner header declares its functions with these two names, so they must be defined before
// it is included.
#define YYSTYPE KSILSTYPE
#define YYLTYPE KSILLTYPE
#include "KsiLScanner.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Names of the tokens the cases below meet.
const std::map<int, std::string> kTokenNames = {
    {QUOTE, "QUOTE"},
    {ATTRIBUTETEXT, "ATTRIBUTETEXT"},
    {INTEGER, "INTEGER"},
    {DOUBLE, "DOUBLE"},
    {GREATERTHAN, "GREATERTHAN"},
    {ENDOFELEMENT, "ENDOFELEMENT"},
    {IDXATT, "IDXATT"},
    {IDXONEATT, "IDXONEATT"},
    {TYPEATT, "TYPEATT"},
    {NAMEATT, "NAMEATT"},
    {STARTATT, "STARTATT"},
    {STARTIDXATT, "STARTIDXATT"},
    {QTERMSTART, "QTERMSTART"},
    {QTERMEND, "QTERMEND"},
    {SQRTSTART, "SQRTSTART"},
    {VARIABLESSTART, "VARIABLESSTART"},
    {VARIABLESTART, "VARIABLESTART"},
    {VARSTART, "VARSTART"},
    {STAGESSTART, "STAGESSTART"},
    {STAGESTART, "STAGESTART"},
    {INSTANCEDATASTARTEND, "INSTANCEDATASTARTEND"},
    {KSILEND, "KSILEND"},
};

struct Scanned {
    std::vector<std::string> tokens;
    int line;
};

// Every token of text up to the end or the first fault, with its value.
Scanned scan(const char* text) {
    KsiLParserData data;
    ksillex_init(&data.m_scanner);
    // Gives the scanner access to data, which is where the text of a fault is picked up below.
    ksilset_extra(&data, data.m_scanner);
    ksil_scan_string(text, data.m_scanner);
    // Must follow ksil_scan_string: without a buffer this call ends the process, as the death test
    // below shows.
    ksilset_lineno(1, data.m_scanner);
    Scanned out;
    KSILSTYPE value;
    KSILLTYPE location;
    for (int token; (token = ksillex(&value, &location, data.m_scanner)) != 0;) {
        if (token == KSILerror) {
            out.tokens.push_back("fault: " + data.m_sErrorMessage);
            break;
        }
        const auto name = kTokenNames.find(token);
        // A token missing from the map shows up as its number.
        std::string entry = name != kTokenNames.end() ? name->second : std::to_string(token);
        if (token == INTEGER) entry += " " + std::to_string(value.ival);
        if (token == DOUBLE) entry += " " + doubleToString(value.dval);
        if (token == QUOTE) entry += std::string(" ") + value.cval;
        if (token == ATTRIBUTETEXT) {
            entry += " [" + *value.sval + "]";
            // The scanner hands over a heap string with this token, so it is freed here, after its
            // text has been copied into entry.
            delete value.sval;
        }
        out.tokens.push_back(entry);
    }
    // Read before ksillex_destroy, which frees the state that holds the line number.
    out.line = ksilget_lineno(data.m_scanner);
    ksillex_destroy(data.m_scanner);
    return out;
}

std::string spurious(const std::string& text, int line) {
    return "fault: encountered a spurious character in the lexer\nThe first character is: " + text +
           "\nSee line number: " + std::to_string(line) + "\n";
}

TEST(KsiLScanner, Tokens) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    // Doubles appear in the form doubleToString gives them, so 1e5 is expected as 1.e5. The
    // integer limits are exact: 2147483647 is a token, 2147483648 is rejected as a whole, and
    // -2147483648 still fits.
    const std::vector<Case> cases = {
        {" idx = \"3\" ", {"IDXATT", "QUOTE \"", "INTEGER 3", "QUOTE \""}},
        {"<qTermidx=\"3\"", {"QTERMSTART", spurious("i", 1)}},
        {" type='real'", {"TYPEATT", "ATTRIBUTETEXT [real]", "QUOTE '"}},
        {" type='say \"hi\"'", {"TYPEATT", "ATTRIBUTETEXT [say \"hi\"]", "QUOTE '"}},
        // An empty value is read as empty.
        {" name=\"\"/>", {"NAMEATT", "ATTRIBUTETEXT []", "QUOTE \"", "ENDOFELEMENT"}},
        {"12 12. .5 1e5 -1.5E-3 INF -INF -7",
         {"INTEGER 12", "DOUBLE 12", "DOUBLE .5", "DOUBLE 1.e5", "DOUBLE -1.5e-3", "DOUBLE INF", "DOUBLE -INF",
          "INTEGER -7"}},
        {"+5", {spurious("+", 1)}},
        {"1e", {"INTEGER 1", spurious("e", 1)}},
        {".", {spurious(".", 1)}},
        {"-", {spurious("-", 1)}},
        {"2147483647 2147483648", {"INTEGER 2147483647", spurious("2147483648", 1)}},
        {"-2147483648", {"INTEGER -2147483648"}},
        {"<tan>", {spurious("<", 1)}},
        {"<squareRoot >", {"SQRTSTART"}},
        {"<sqrt >", {"SQRTSTART"}},
        {"NaN -NaN nan", {"DOUBLE NaN", spurious("-", 1)}},
        {"<variables<variable<var<stages<stage", {"VARIABLESSTART", "VARIABLESTART", "VARSTART", "STAGESSTART",
                                                  "STAGESTART"}},
        {" idxOne=\"1\" startIdx=\"2\" start=\"3.5\"",
         {"IDXONEATT", "QUOTE \"", "INTEGER 1", "QUOTE \"", "STARTIDXATT", "QUOTE \"", "INTEGER 2", "QUOTE \"",
          "STARTATT", "QUOTE \"", "DOUBLE 3.5", "QUOTE \""}},
        {"<instanceData />\n</ksil>", {"INSTANCEDATASTARTEND", "KSILEND"}},
        {"<qTerm/><!-- a -- b --><?pi ? x?><qTerm/>", {"QTERMSTART", "ENDOFELEMENT", "QTERMSTART", "ENDOFELEMENT"}},
        {"<!-- never closed <qTerm/>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A flex scanner echoes text that no rule matches to standard output, so the capture must
        // stay empty.
        testing::internal::CaptureStdout();
        const Scanned scanned = scan(c.text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(scanned.tokens, c.tokens);
    }
}

TEST(KsiLScanner, EveryLineFeedCounts) {
    struct Case {
        const char* text;
        int line;
    };
    // Counting starts at 1 and includes line feeds inside values, comments and processing
    // instructions: the last text has two in its comment and one in its instruction, giving 4.
    const std::vector<Case> cases = {
        {"</qTerm  >\n\n", 3},
        {"\n\n idx\n=\n\"4\"", 5},
        {" name=\"a\nb\"", 2},
        {"<!--\n\n--><?x\n?>", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(scan(c.text).line, c.line);
    }
    EXPECT_EQ(scan("</qTerm  >\n\n").tokens, std::vector<std::string>{"QTERMEND"});
}

TEST(KsiLScannerDeathTest, FatalErrorsCarryTheScannerPrefixAndExitWithTwo) {
    // The statement runs in a child process, so its exit does not end the test run.
    EXPECT_EXIT(
        {
            void* scanner = nullptr;
            ksillex_init(&scanner);
            ksilset_lineno(3, scanner);
        },
        ::testing::ExitedWithCode(2), "ksilset_lineno called with no buffer");
}

}  // namespace
