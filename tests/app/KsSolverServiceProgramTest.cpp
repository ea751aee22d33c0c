/*
 * Runs the solver service program as a child process and judges it from outside, by its exit code,
 * its two output streams and the result document it leaves. Apart from the last test, which makes
 * a single run, the tests walk tables of cases and give each case a fresh temporary folder that is
 * also the program's working directory. Input files are written there before the run; afterwards
 * the result is read from the folder or cut out of standard output, where the banner precedes it.
 */
#include "KsVersion.h"
#include "ProgramRun.h"
#include "ResultText.h"
#include "TextCheck.h"
#include "XmlCheck.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

namespace {

using apptest::attributeOf;
using apptest::elementText;
using apptest::ProgramRun;
using apptest::TempFolder;
using apptest::testFile;

// Absolute, because the program runs in a temporary folder. The cases that use these models need
// them installed under this path.
const std::string kSamples = "/usr/share/coin/Data/Sample/";

// Relative names in the arguments mean files of the given folder, while the tests themselves go on
// reading their data relative to the directory they were started in.
ProgramRun run(const std::vector<std::string>& arguments, const TempFolder& folder) {
    return apptest::runProgram(KS_SOLVER_SERVICE_PROGRAM, arguments, folder.path());
}

struct FileInFolder {
    std::string name;
    std::string text;
};

// Where a run leaves its result document: a file of the folder, or standard
// output after the banner when the name is empty.
std::string resultOf(const ProgramRun& r, const TempFolder& folder, const std::string& resultFile) {
    if (!resultFile.empty()) return kstest::readTextFile(folder.file(resultFile));
    return apptest::resultDocumentIn(r.out);
}

TEST(KsSolverServiceProgram, HelpAndVersionPrintAfterTheBannerAndEndWithZero) {
    const std::string help = kstest::readTextFile("data/help.txt");
    const std::string version = kstest::readTextFile("data/version.txt");
    // When both flags are given, help wins in either order: "-v -h" and the run-together "-h-v"
    // print the help text and no version.
    const struct {
        std::vector<std::string> arguments;
        std::string text;
    } cases[] = {
        {{"-h"}, help},
        {{"--help"}, help},
        {{"help"}, help},
        {{"-v"}, version},
        {{"--version"}, version},
        {{"-v", "-h"}, help},
        {{"-h-v"}, help},
        // Help ends the run before any named file is read.
        {{"-h", "-ksil", "missing.ksil", "-ksol", "missing.ksol"}, help},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        TempFolder folder;
        const ProgramRun r = run(c.arguments, folder);
        EXPECT_EQ(r.exitCode, 0);
        // Compared whole and not by prefix, so an extra line, a second text or a missing blank
        // line after the banner fails the case.
        EXPECT_EQ(r.out, getVersionBanner() + "\n\n" + c.text + "\n");
        EXPECT_EQ(r.err, "");
    }
}

struct ErrorCase {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<FileInFolder> files;
    int exitCode;
    // The message of the error result; empty when only its start is known.
    std::string message;
    // Left empty when message holds the full text; each case fills exactly one of the two.
    std::string messageStart;
    // The file the error result goes to; standard output when empty.
    std::string resultFile;
};

// Errors of the command line and the named files end with 1; a service method
// that writes an error result still ends with 0.
TEST(KsSolverServiceProgram, ErrorsBecomeErrorResultsWithTheirExitCodes) {
    const std::string afiro = kSamples + "afiro.mps";
    const std::vector<ErrorCase> cases = {
        {"a stray comma", {"-solver", "clp,"}, {}, 1, "", "encountered a spurious character in the lexer\n", ""},
        {"a missing configuration file",
         {"-config", "missing.cfg"},
         {},
         1,
         " Could not read the given file: missing.cfg\n",
         "",
         ""},
        {"a missing KsiL file",
         {"-ksil", "missing.ksil"},
         {},
         1,
         " Could not read the given file: missing.ksil\n",
         "",
         ""},
        {"a missing KsoL file",
         {"-ksol", "missing.ksol", "-mps", afiro},
         {},
         1,
         " Could not read the given file: missing.ksol\n",
         "",
         ""},
        {"a KsrL file named before the error",
         {"-ksrl", "error.ksrl", "-ksil", "missing.ksil"},
         {},
         1,
         " Could not read the given file: missing.ksil\n",
         "",
         "error.ksrl"},
        // Read up to the bound of input without a size, then refused; the result still goes where asked.
        {"a KsiL file without end",
         {"-ksil", "/dev/zero"},
         {},
         1,
         " The file gives more than 1073741824 bytes and is not read: /dev/zero\n",
         "",
         "r.ksrl"},
        {"a KsrL file named by the configuration file",
         {"-config", "c.cfg", "-ksil", "missing.ksil"},
         {{"c.cfg", "ksrl\nfrom-config.ksrl\n"}},
         1,
         " Could not read the given file: missing.ksil\n",
         "",
         "from-config.ksrl"},
        {"a spurious character in the configuration file",
         {"-config", "c.cfg"},
         {{"c.cfg", "-solver clp\n-mps a;b\n"}},
         1,
         "encountered a spurious character in the lexer\nThe first character is: ;\n",
         "",
         ""},
        {"no instance",
         {"-solver", "clp"},
         {},
         0,
         "Error: no ksil, GAMS dat, AMPL nl, or mps file given for a local solve --- \n"
         " information in the ksol file is ignored for local solves.",
         "",
         ""},
        {"only a GAMS control file",
         {"-dat", "model.gms"},
         {},
         0,
         "a Gams Control specified locally but GAMSIP not present",
         "",
         ""},
        {"an AMPL nl file that cannot be read", {"-nl", "model.nl"}, {}, 0, "", "the nl file model.nl cannot be read", ""},
        {"an AMPL nl file with an operator the instance lacks",
         {"-nl", "floor.nl"},
         {{"floor.nl", kstest::readTextFile("../nl/data/linear.nl").replace(
                           kstest::readTextFile("../nl/data/linear.nl").find("O0 1\t#profit\nn1"), 15, "O0 1\no13\nv0")}},
         0,
         "\n\nERROR:  An unsupported operator found, AMPL operator number =  13\n",
         "",
         ""},
        {"a remote method without a service location",
         {"-serviceMethod", "getJobID"},
         {},
         0,
         "please specify service location (url)",
         "",
         ""},
        {"a solver that is never present",
         {"-solver", "glpk", "-mps", afiro},
         {},
         0,
         "the GLPK solver requested is not present",
         "",
         "r.ksrl"},
        {"Couenne",
         {"-solver", "Couenne", "-mps", afiro},
         {},
         0,
         "the Couenne solver requested is not present",
         "",
         ""},
        {"an MPS file that cannot be read",
         {"-mps", "missing.mps"},
         {},
         0,
         "",
         "the MPS file missing.mps could not be read",
         ""},
        // CoinMpsIO itself would crash on this file, and no result would be written.
        {"an MPS file with a name longer than CoinMpsIO holds",
         {"-mps", "long.mps", "-solver", "clp"},
         {{"long.mps",
           "NAME          LONG\nROWS\n N  COST\nCOLUMNS\n    " + std::string(165, 'C') + "  COST  1\nENDATA\n"}},
         0,
         "the MPS file long.mps could not be read: line 5: a field of 165 characters, longer than the 159 a name or "
         "number may have",
         "",
         "r.ksrl"},
        // The adapter's own error document is the result, not wrapped in another.
        {"an integer program for an LP solver",
         {"-solver", "dylp", "-mps", kSamples + "p0033.mps"},
         {},
         0,
         "DyLP cannot do integer programming",
         "",
         ""},
        {"a KsiL text that does not parse",
         {"-ksil", "bad.ksil"},
         {{"bad.ksil", "<ksil><instanceData>"}},
         0,
         "",
         "PARSER ERROR:",
         ""},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        for (const FileInFolder& f : c.files) folder.write(f.name, f.text);
        std::vector<std::string> arguments = c.arguments;
        // Only this name makes the test add the option. The other names, error.ksrl and
        // from-config.ksrl, are already given by the case's own arguments or configuration file.
        if (c.resultFile == "r.ksrl") {
            arguments.push_back("-ksrl");
            arguments.push_back("r.ksrl");
        }
        const ProgramRun r = run(arguments, folder);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // Even a failing run leaves standard error empty, because the error travels in the result
        // document. The test of a result that cannot be written covers the other route.
        EXPECT_EQ(r.err, "");
        const std::string result = resultOf(r, folder, c.resultFile);
        EXPECT_WELL_FORMED_XML(result);
        // Standard output is counted whole, not the part cut out of it, so that a second result
        // document printed after the first is noticed.
        EXPECT_EQ(apptest::countOfResultDocuments(c.resultFile.empty() ? r.out : result), 1);
        EXPECT_EQ(attributeOf(result, "generalStatus", "type"), "error");
        const std::string message = elementText(result, "message");
        if (!c.message.empty()) {
            EXPECT_EQ(message, c.message);
        }
        EXPECT_EQ(message.substr(0, c.messageStart.size()), c.messageStart);
        // With a result file, standard output must hold no result document, which shows that the
        // error went to one place and not to both.
        if (!c.resultFile.empty()) {
            EXPECT_EQ(apptest::resultDocumentIn(r.out), "");
        }
    }
}

TEST(KsSolverServiceProgram, TheJoinedCommandLineHoldsAtMost4999Characters) {
    // " -solver " and the trailing blank make 10 characters around the value.
    const struct {
        // 4989 + 10 = 4999 is the longest line accepted; 4990 makes 5000 and is refused. At 4989
        // the run goes on to the solve, which finds no instance and reports that with exit code 0.
        // A length far past the bound must be refused in the same way as one just over it.
        size_t valueLength;
        int exitCode;
        std::string message;
    } cases[] = {
        {4989, 0, "Error: no ksil"},
        {4990, 1, "the command line has too many characters"},
        {100000, 1, "the command line has too many characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.valueLength);
        TempFolder folder;
        const ProgramRun r = run({"-solver", std::string(c.valueLength, 'x')}, folder);
        EXPECT_EQ(r.exitCode, c.exitCode);
        const std::string result = apptest::resultDocumentIn(r.out);
        EXPECT_WELL_FORMED_XML(result);
        EXPECT_EQ(elementText(result, "message").substr(0, c.message.size()), c.message);
    }
}

// The folder named by -ksrl does not exist, so the result file cannot be opened. A result from a
// solve and an error result that main writes must both end alike, with the reason on standard
// error.
TEST(KsSolverServiceProgram, AResultThatCannotBeWrittenEndsWithOneOnStandardError) {
    const struct {
        const char* what;
        std::vector<std::string> arguments;
    } cases[] = {
        {"the result of a solve", {"-ksrl", "no-folder/r.ksrl", "-mps", kSamples + "afiro.mps"}},
        {"the error result of main", {"-ksrl", "no-folder/r.ksrl", "-ksil", "missing.ksil"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const ProgramRun r = run(c.arguments, folder);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "KsSolverService stopped:  There was a problem opening the file: no-folder/r.ksrl\n\n");
    }
}

struct SolveCase {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<FileInFolder> files;
    // The solver named in the result, which need not be the one asked for: for the linear model
    // afiro, both the unknown name xyz and no name at all end in clp.
    std::string solverInvoked;
    double objective;
    // Where the result goes; standard output when empty.
    std::string resultFile;
};

TEST(KsSolverServiceProgram, ModelsSolveLocallyEndToEnd) {
    const std::string afiro = kSamples + "afiro.mps";
    // Absolute, since the child runs in the temporary folder. The path goes into the command line
    // without quotes, so the tests' directory must have no blank or other character that ends an
    // unquoted value.
    const std::string production = testFile("../../examples/production.ksil");
    // The configuration case asks for clp and command-line.ksrl in its arguments but for symphony
    // and r.ksrl in c.cfg; the result must come from symphony and lie in r.ksrl, so what is
    // scanned later overrides. In the finnis case a single el of value 0 with mult 614 and incr 1
    // covers the indexes 0 to 613, and another does the same for the 497 constraints.
    const std::vector<SolveCase> cases = {
        {"afiro with Clp",
         {"-mps", afiro, "-solver", "clp", "-ksrl", "r.ksrl"},
         {},
         "Quillon clp",
         -464.753142857,
         "r.ksrl"},
        {"afiro to standard output", {"-mps", afiro, "-solver", "clp"}, {}, "Quillon clp", -464.753142857, ""},
        {"p0033 with Cbc",
         {"-mps", kSamples + "p0033.mps", "-solver", "cbc", "-ksrl", "r.ksrl"},
         {},
         "Quillon cbc",
         3089,
         "r.ksrl"},
        {"lseu with Cbc",
         {"-mps", kSamples + "lseu.mps", "-solver", "cbc", "-ksrl", "r.ksrl"},
         {},
         "Quillon cbc",
         1120,
         "r.ksrl"},
        {"p0033 with SYMPHONY",
         {"-mps", kSamples + "p0033.mps", "-solver", "symphony", "-ksrl", "r.ksrl"},
         {},
         "Quillon symphony",
         3089,
         "r.ksrl"},
        {"the solver name is lower-cased",
         {"-mps", afiro, "-solver", "SYMPHONY", "-ksrl", "r.ksrl"},
         {},
         "Quillon symphony",
         -464.753142857,
         "r.ksrl"},
        {"an LP without a solver name",
         {"-mps", afiro, "-ksrl", "r.ksrl"},
         {},
         "Quillon clp",
         -464.753142857,
         "r.ksrl"},
        {"a name the table does not know",
         {"-mps", afiro, "-solver", "xyz", "-ksrl", "r.ksrl"},
         {},
         "Quillon clp",
         -464.753142857,
         "r.ksrl"},
        {"an AMPL nl file with Clp",
         {"-nl", testFile("../nl/data/linear.nl"), "-solver", "clp", "-ksrl", "r.ksrl"},
         {},
         "Quillon clp",
         3.8,
         "r.ksrl"},
        // x + 1.5 <= 2.5 holds x at 1.
        {"an AMPL nl file whose row has a constant",
         {"-nl", "constant.nl", "-solver", "clp", "-ksrl", "r.ksrl"},
         {{"constant.nl", [] {
               std::string text = kstest::readTextFile("../nl/data/linear.nl");
               // The 9 characters are "C2", a tab, "#c3", a newline and "n0", so the row's
               // constant n0 becomes n1.5.
               text.replace(text.find("C2\t#c3\nn0"), 9, "C2\nn1.5");
               // Replaces the first "1 100" only. Together with the constant, the new bound moves
               // the expected objective from the sample's 3.8 to 3.5.
               text.replace(text.find("1 100"), 5, "1 2.5");
               return text;
           }()}},
         "Quillon clp",
         3.5,
         "r.ksrl"},
        // The conversion's trace holds the instance as KsiL, so the result goes to a file.
        {"a linear AMPL nl file without a solver name",
         {"-nl", testFile("../nl/data/linear.nl"), "-ksrl", "r.ksrl"},
         {},
         "Quillon clp",
         3.8,
         "r.ksrl"},
        {"the shipped KsiL example, integer so Cbc",
         {"-ksil", production, "-ksrl", "r.ksrl"},
         {},
         "Quillon cbc",
         20,
         "r.ksrl"},
        {"KsiL comes before MPS",
         {"-mps", afiro, "-ksil", testFile("data/lp_two_variables.ksil"), "-solver", "clp", "-ksrl", "r.ksrl"},
         {},
         "Quillon clp",
         21,
         "r.ksrl"},
        {"the configuration file is scanned last",
         {"-config", "c.cfg", "-solver", "clp", "-ksrl", "command-line.ksrl"},
         {{"c.cfg", "-mps " + afiro + "\n-solver\nsymphony\n-ksrl r.ksrl\n"}},
         "Quillon symphony",
         -464.753142857,
         "r.ksrl"},
        {"options from a KsoL file",
         {"-mps", afiro, "-solver", "clp", "-ksol", "o.ksol", "-ksrl", "r.ksrl"},
         {{"o.ksol", "<ksol><general><instanceName>ignored</instanceName></general></ksol>"}},
         "Quillon clp",
         -464.753142857,
         "r.ksrl"},
        // A starting basis as one run per status, without the model's dimensions.
        {"finnis from an all-slack basis given in a few bytes",
         {"-mps", kSamples + "finnis.mps", "-solver", "clp", "-ksol", "basis.ksol", "-ksrl", "r.ksrl"},
         {{"basis.ksol",
           "<ksol><optimization><variables><initialBasisStatus><atLower numberOfEl=\"614\"><el mult=\"614\" "
           "incr=\"1\">0</el></atLower></initialBasisStatus></variables><constraints><initialBasisStatus><basic "
           "numberOfEl=\"497\"><el mult=\"497\" incr=\"1\">0</el></basic></initialBasisStatus></constraints>"
           "</optimization></ksol>"}},
         "Quillon clp",
         172791.065595612,
         "r.ksrl"},
        {"a KspL output file that does not exist yet",
         {"-mps", afiro, "-ksplOutput", "out.kspl", "-ksrl", "r.ksrl"},
         {},
         "Quillon clp",
         -464.753142857,
         "r.ksrl"},
    };
    for (const SolveCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        for (const FileInFolder& f : c.files) folder.write(f.name, f.text);
        const ProgramRun r = run(c.arguments, folder);
        EXPECT_EQ(r.exitCode, 0);
        const std::string result = resultOf(r, folder, c.resultFile);
        EXPECT_WELL_FORMED_XML(result);
        // Exit code 0 alone proves little, as error results can end with 0 too. "normal" rules
        // those out, and "optimal" below tells that the solver finished with an optimum.
        EXPECT_EQ(attributeOf(result, "generalStatus", "type"), "normal");
        EXPECT_EQ(elementText(result, "solverInvoked"), c.solverInvoked);
        EXPECT_EQ(attributeOf(result, "status", "type"), "optimal");
        // stod throws when the element holds no number, which ends the test there as failed. The
        // tolerance is absolute, so for finnis, at about 172791, it asks for roughly eleven
        // correct digits.
        EXPECT_NEAR(std::stod(elementText(result, "obj")), c.objective, 1e-6);
        EXPECT_EQ(r.out.substr(0, getVersionBanner().size()), getVersionBanner());
        // Matters for the case that passes -ksplOutput out.kspl: the option is accepted and the
        // solve goes on, but the file is not created. No other case names it.
        EXPECT_FALSE(folder.exists("out.kspl"));
    }
}

// A result file whose name is full of shell metacharacters: the browser gets
// it as one argument and nothing in it runs.
TEST(KsSolverServiceProgram, TheBrowserGetsTheResultFileAsOneArgument) {
    // The checks below count on this script to write each argument it gets, followed by a NUL
    // byte, to browser-arguments in the working directory, and to print "browser ran".
    const std::string script = kstest::readTextFile("data/record-browser-arguments.sh");
    // The quotes belong to the value: the scanner keeps them, and the file on disk carries them in
    // its name. Without them a semicolon would end the value. A touch run by a shell would leave a
    // file called made-by-name.
    const std::string quotedName = "\"r$(touch made-by-name);touch made-by-name|`touch made-by-name`&'x' <y>.ksrl\"";
    const std::string plainName = "r$(touch&made-by-name)&&!#*?~@.ksrl";
    const std::string afiro = kSamples + "afiro.mps";
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string resultFile;
        int exitCode;
        // The file name unchanged, except that -r.ksrl arrives as ./-r.ksrl, the same file by a
        // path that a browser cannot mistake for an option.
        std::string browserArgument;
    } cases[] = {
        {"a solve", {"-mps", afiro, "-ksrl", quotedName}, quotedName, 0, quotedName},
        {"main's error result", {"-ksil", "missing.ksil", "-ksrl", plainName}, plainName, 1, plainName},
        {"a service method's error result", {"-ksrl", plainName}, plainName, 0, plainName},
        {"a name that starts with a hyphen", {"-mps", afiro, "-ksrl", "-r.ksrl"}, "-r.ksrl", 0, "./-r.ksrl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // A browser path with a blank in it, given quoted.
        std::filesystem::create_directory(folder.file("my browser"));
        const std::string browser = folder.write("my browser/record.sh", script);
        std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("-browser");
        // The blank in the folder's name would end an unquoted value after "my". Unlike those of
        // the result file, these quotes are not part of the path on disk.
        arguments.push_back("\"" + browser + "\"");

        const ProgramRun r = run(arguments, folder);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_FALSE(folder.exists("made-by-name"));
        EXPECT_WELL_FORMED_XML(kstest::readTextFile(folder.file(c.resultFile)));
        // Exact equality with one NUL at the end means one argument. A name split at its blanks
        // would give several pieces, each with its own NUL.
        EXPECT_EQ(kstest::readTextFile(folder.file("browser-arguments")), c.browserArgument + std::string(1, '\0'));
        // What the program printed before the browser started comes first.
        EXPECT_EQ(r.out.substr(0, getVersionBanner().size()), getVersionBanner());
        // Guards the next line: with fewer than 12 characters the subtraction would wrap around
        // and substr would throw. 12 is the length of "browser ran" with its newline.
        ASSERT_GE(r.out.size(), 12u);
        EXPECT_EQ(r.out.substr(r.out.size() - 12), "browser ran\n");
    }
}

// Without -ksrl the result goes to standard output and there is no file to show, so the browser
// option must have no effect.
TEST(KsSolverServiceProgram, NoBrowserRunsWithoutAResultFile) {
    TempFolder folder;
    const ProgramRun r =
        run({"-mps", kSamples + "afiro.mps", "-browser", testFile("data/record-browser-arguments.sh")}, folder);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_WELL_FORMED_XML(apptest::resultDocumentIn(r.out));
    EXPECT_FALSE(folder.exists("browser-arguments"));
}

}  // namespace
