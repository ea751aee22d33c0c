/*
 * Checks that scanning option text fills the right members of the option record, and that a
 * character the scanner cannot place ends the scan with an error naming it. The main test is a
 * table: each text is scanned into a fresh record, which is then compared with a default record
 * changed only where the case says so. The other tests cover what single scans cannot show, such
 * as one scanner reused after a failed text, the freeing of text copies, a refused null record and
 * the generated scanner's fatal exits.
 */
#include "ErrorMessage.h"
#include "ErrorResult.h"
#include "KsSolverServiceLexer.h"
#include "KsSolverServiceOptions.h"
#include "KsSolverServiceScanner.h"
#include "OptionFields.h"
#include "XmlCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using apptest::FlagField;
using apptest::StringField;
using O = KsSolverServiceOptions;

// The character goes in as raw bytes, so a NUL or half of a UTF-8 character stands in the expected
// message unchanged.
std::string spuriousMessage(const std::string& character) {
    return "encountered a spurious character in the lexer\nThe first character is: " + character + "\n";
}

struct Setting {
    StringField field;
    std::string value;
};

struct ScanCase {
    std::string text;
    std::vector<Setting> strings;
    std::vector<FlagField> flags;
    // The character the error names; empty when the whole text scans.
    std::string spurious;
};

TEST(KsSolverServiceScanner, TextsSetTheirMembers) {
    // Built with a length, since a NUL inside a literal would end the text there. The scanner must
    // treat it as a character that stops the scan, not as the end of the text.
    const std::string nul(1, '\0');
    // The character an error names shows how far the scan got. In "-ksil a;b" the pair "-ksil a"
    // is taken and the semicolon is named. In "-ksil " the value is missing and no form with a
    // dash fits, so the dash itself is named and nothing is set. A bare keyword followed by white
    // space does fit, hence "serviceMethod hello" first empties the method and then stops at h.
    // config has no bare form with a value, and insList has none without one.
    const std::vector<ScanCase> cases = {
        {" -ksil a.ksil -solver Ipopt ", {{&O::m_sKsilFile, "a.ksil"}, {&O::m_sSolverName, "Ipopt"}}, {}, ""},
        {"", {}, {}, ""},
        {" \t\r\n  ", {}, {}, ""},
        // Every option with its dash and, where it has one, in the bare form with a value.
        {"-ksrl r.ksrl -ksol o.ksol -ksplInput in.kspl -ksplOutput out.kspl -serviceLocation http://host:8080/ks "
         "-mps m.mps -nl n.nl -dat d.gms -browser /usr/bin/firefox -insList l.txt -config c.cfg",
         {{&O::m_sKsrlFile, "r.ksrl"},
          {&O::m_sKsolFile, "o.ksol"},
          {&O::m_sKsplInputFile, "in.kspl"},
          {&O::m_sKsplOutputFile, "out.kspl"},
          {&O::m_sServiceLocation, "http://host:8080/ks"},
          {&O::m_sMpsFile, "m.mps"},
          {&O::m_sNlFile, "n.nl"},
          {&O::m_sGamsControlFile, "d.gms"},
          {&O::m_sBrowser, "/usr/bin/firefox"},
          {&O::m_sInsListFile, "l.txt"},
          {&O::m_sConfigFile, "c.cfg"}},
         {},
         ""},
        {"ksil a ksrl r ksol o ksplInput i ksplOutput p serviceMethod send serviceLocation h mps m nl n dat d "
         "solver s browser b insList l",
         {{&O::m_sKsilFile, "a"},
          {&O::m_sKsrlFile, "r"},
          {&O::m_sKsolFile, "o"},
          {&O::m_sKsplInputFile, "i"},
          {&O::m_sKsplOutputFile, "p"},
          {&O::m_sServiceMethod, "send"},
          {&O::m_sServiceLocation, "h"},
          {&O::m_sMpsFile, "m"},
          {&O::m_sNlFile, "n"},
          {&O::m_sGamsControlFile, "d"},
          {&O::m_sSolverName, "s"},
          {&O::m_sBrowser, "b"},
          {&O::m_sInsListFile, "l"}},
         {},
         ""},
        // Keyword and value may stand on different lines of a configuration file.
        {"-solver\n\tcbc\r\n-config\nother.cfg\n", {{&O::m_sSolverName, "cbc"}, {&O::m_sConfigFile, "other.cfg"}}, {}, ""},
        {"-ksil \"my model.ksil\"", {{&O::m_sKsilFile, "\"my model.ksil\""}}, {}, ""},
        {"-ksil \"\"", {{&O::m_sKsilFile, "\"\""}}, {}, ""},
        {"-ksil \"mod\xC3\xA9le; \xFF.ksil\"", {{&O::m_sKsilFile, "\"mod\xC3\xA9le; \xFF.ksil\""}}, {}, ""},
        {"-ksil !#$&()*+-./:?\\_~@azAZ09", {{&O::m_sKsilFile, "!#$&()*+-./:?\\_~@azAZ09"}}, {}, ""},
        {"-ksil -ksrl", {{&O::m_sKsilFile, "-ksrl"}}, {}, ""},
        {"-ksil a -ksil b", {{&O::m_sKsilFile, "b"}}, {}, ""},
        // The bare keyword with white space alone empties its member.
        {"-ksil a ksil ", {{&O::m_sKsilFile, ""}}, {}, ""},
        {"-solver cbc solver\n\n", {{&O::m_sSolverName, ""}}, {}, ""},
        {"-serviceMethod knock", {{&O::m_sServiceMethod, "knock"}}, {}, ""},
        {"-serviceMethod getJobID", {{&O::m_sServiceMethod, "getJobID"}}, {}, ""},
        {"--help", {}, {&O::m_bInvokeHelp}, ""},
        {"help", {}, {&O::m_bInvokeHelp}, ""},
        {"--version -v", {}, {&O::m_bWriteVersion}, ""},
        {"-h-v", {}, {&O::m_bInvokeHelp, &O::m_bWriteVersion}, ""},
        {"quit", {}, {&O::m_bQuit}, ""},
        {"-ksil a quit", {{&O::m_sKsilFile, "a"}}, {&O::m_bQuit}, ""},

        // Failures: what came before the offending character stays.
        {"-ksil ", {}, {}, "-"},
        {"-ksil a;b", {{&O::m_sKsilFile, "a"}}, {}, ";"},
        {"-ksil a,b", {{&O::m_sKsilFile, "a"}}, {}, ","},
        {"-ksil a=b", {{&O::m_sKsilFile, "a"}}, {}, "="},
        {"-ksil \"a\"b", {{&O::m_sKsilFile, "\"a\""}}, {}, "b"},
        {"-ksil \"open", {}, {}, "-"},
        {"-ksil \"a\nb\"", {}, {}, "-"},
        {"-serviceMethod hello", {}, {}, "-"},
        {"-serviceMethod \"solve\"", {}, {}, "-"},
        {"-serviceMethod solve2", {{&O::m_sServiceMethod, "solve"}}, {}, "2"},
        {"serviceMethod hello", {{&O::m_sServiceMethod, ""}}, {}, "h"},
        {"config x", {}, {}, "c"},
        {"insList   ", {}, {}, "i"},
        {"helpme", {}, {&O::m_bInvokeHelp}, "m"},
        {"-KSIL a", {}, {}, "-"},
        {"Ksil a", {}, {}, "K"},
        {"ksil", {}, {}, "k"},
        {"-ksil a" + nul + "b", {{&O::m_sKsilFile, "a"}}, {}, nul},
        {"-ksil a \xE9", {{&O::m_sKsilFile, "a"}}, {}, "\xE9"},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.text);
        KsSolverServiceOptions actual;
        const std::string message = kstest::errorMessageOf([&] { scanSolverServiceOptions(c.text, &actual); });
        // errorMessageOf gives "<no error>" when the call ends without an error, so one comparison
        // covers both the texts that scan and those that must fail.
        EXPECT_EQ(message, c.spurious.empty() ? "<no error>" : spuriousMessage(c.spurious));

        KsSolverServiceOptions expected;
        // The dot binds tighter than .*, so this reads expected.*(s.field). Members the case does
        // not list keep their defaults, and the comparison below then catches a text that sets one
        // too many.
        for (const Setting& s : c.strings) expected.*s.field = s.value;
        for (FlagField f : c.flags) expected.*f = true;
        apptest::expectSameOptions(actual, expected);
    }
}

TEST(KsSolverServiceScanner, OneScannerServesTextAfterText) {
    KsSolverServiceOptions actual;
    KsSolverServiceScanner scanner(&actual);
    scanner.scan("-ksil a.ksil");
    // Stops at the comma with clp and the file a already stored. The next scan must begin at its
    // own text; a b left over from this one would be a spurious character there.
    EXPECT_EQ(kstest::errorMessageOf([&] { scanner.scan("-solver clp -ksrl a,b"); }), spuriousMessage(","));
    scanner.scan("ksol o.ksol");
    scanner.scan("");
    scanner.scan("-solver cbc");

    KsSolverServiceOptions expected;
    expected.m_sKsilFile = "a.ksil";
    expected.m_sKsrlFile = "a";
    expected.m_sKsolFile = "o.ksol";
    expected.m_sSolverName = "cbc";
    apptest::expectSameOptions(actual, expected);
}

TEST(KsSolverServiceScanner, NoRecordNoScanner) {
    EXPECT_EQ(kstest::errorMessageOf([] { KsSolverServiceScanner scanner(nullptr); }),
              "there is no option record to scan the options into");
}

// Each scan's copy of its text is freed, also when the scan fails; the
// sanitizer pass reports anything left behind.
TEST(KsSolverServiceScanner, RepeatedScansKeepNoTexts) {
    KsSolverServiceOptions record;
    KsSolverServiceScanner shellScanner(&record);
    const std::string longValue(1000, 'x');
    // Each pass makes four scans, a good and a failing one with the reused scanner and the same
    // two with the one-shot function, so 2000 in all.
    for (int i = 0; i < 500; ++i) {
        const std::string good = "-ksil " + longValue + std::to_string(i);
        const std::string bad = "-ksrl r" + std::to_string(i) + ";";
        shellScanner.scan(good);
        EXPECT_NE(kstest::errorMessageOf([&] { shellScanner.scan(bad); }), "<no error>");
        scanSolverServiceOptions(good, &record);
        EXPECT_NE(kstest::errorMessageOf([&] { scanSolverServiceOptions(bad, &record); }), "<no error>");
    }
    // The last pass has i = 499. Its failing text "-ksrl r499;" still stores r499 before the
    // semicolon stops it.
    EXPECT_EQ(record.m_sKsilFile, longValue + "499");
    EXPECT_EQ(record.m_sKsrlFile, "r499");
}

// The message names the first byte of "é", half a UTF-8 character; an error
// result carrying it is still XML.
TEST(KsSolverServiceScanner, SpuriousByteMessageMakesAWellFormedErrorResult) {
    KsSolverServiceOptions options;
    // The character is the two bytes C3 A9. The scan takes caf as the value and then stops at C3
    // alone.
    const std::string message =
        kstest::errorMessageOf([&] { scanSolverServiceOptions(" -ksil caf\xC3\xA9 ", &options); });
    EXPECT_EQ(message, spuriousMessage("\xC3"));
    EXPECT_WELL_FORMED_XML(kstest::errorResultDocument(message));
}

// These errors end the process instead of throwing, so each body runs in a child process, and the
// parent checks its exit code and what it wrote to standard error. In the first body the scanner
// is initialised but has been given no text, so there is no buffer whose line number could be set.
TEST(KsSolverServiceScannerDeathTest, FatalErrorsNameTheScannerAndExitWithTwo) {
    EXPECT_EXIT(
        {
            yyscan_t scanner = nullptr;
            kssslex_init(&scanner);
            ksssset_lineno(1, scanner);
        },
        ::testing::ExitedWithCode(2), "ksssset_lineno called with no buffer");
#if !defined(__SANITIZE_ADDRESS__)
    // flex writes the end marks of a negative length in front of its buffer
    // before it checks the length, which AddressSanitizer would report first.
    EXPECT_EXIT(
        {
            yyscan_t scanner = nullptr;
            kssslex_init(&scanner);
            ksss_scan_bytes("", -1, scanner);
        },
        ::testing::ExitedWithCode(2), "bad buffer in ksss_scan_bytes\\(\\)");
#endif
}

}  // namespace
