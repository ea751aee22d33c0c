/*
 * Checks the text that KsoLWriter makes of a KsOption from two sides. The golden tests build an
 * option through its setters and compare the written text, stripped of its fixed root lines, with
 * a literal, so any change of spacing, order or line breaks shows up. The round-trip tests feed
 * written text to KsoLReader and write the result again, expecting the same text twice, which also
 * covers inputs too long to spell out. In both kinds the setters run first and the writer sees
 * only the finished option.
 */
#include "ErrorClass.h"
#include "KsOption.h"
#include "KsOptionKeywords.h"
#include "KsResultKeywords.h"
#include "KsoLReader.h"
#include "KsoLWriter.h"
#include "TextCheck.h"
#include "XmlCheck.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Compared byte for byte with the start of each golden document, so the three spaces before
// xmlns:xsi, the space before the closing bracket and the missing line break after the XML
// declaration all count.
const std::string kProlog =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<?xml-stylesheet type=\"text/xsl\" href=\"http://kssolverservice.example.org/Ks/stylesheets/KsoL.xslt\"?>\n"
    "<ksol xmlns=\"kssolverservice.example.org\"   xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"kssolverservice.example.org http://kssolverservice.example.org/schemas/2.0/KsoL.xsd\" >\n";
const std::string kEnd = "</ksol>\n";

// Uses a new writer for each call, so nothing carries over from an earlier document. The checks
// are non-fatal, so the text is returned and compared even when one of them fails. The option is
// taken by non-const reference because writing can change it, as the empty time unit test shows.
std::string written(KsOption& option) {
    KsoLWriter writer;
    const std::string doc = writer.writeKsoL(&option);
    EXPECT_WELL_FORMED_XML(doc);
    // The writer keeps the pointer it was given, not one to a copy.
    EXPECT_EQ(writer.m_document, &option);
    return doc;
}

// The lines between the root start line and the root end line.
std::string bodyOf(const std::string& doc) { return kstest::documentBody(doc, kProlog, kEnd); }

TEST(KsoLWriter, NullAndEmptyOptions) {
    KsoLWriter writer;
    // A null option gives no text at all, while an option with nothing set still gives a complete
    // root element with no lines inside.
    EXPECT_EQ(writer.writeKsoL(nullptr), "");
    KsOption empty;
    EXPECT_EQ(written(empty), kProlog + kEnd);
}

// Options built through the setters, with the body text the writer gives them.
TEST(KsoLWriter, GoldenLines) {
    // One row of the table: a label printed on failure, a function that fills a fresh option, and
    // the exact lines expected between the root tags.
    struct Case {
        const char* what;
        std::function<void(KsOption&)> build;
        std::string body;
    };
    const int oneVar[] = {3};
    // Objectives are numbered downwards from -1, unlike variables and constraints, whose indexes
    // here are zero or positive.
    const int oneObj[] = {-1};
    // DBL_MAX stands for infinity in an option: it is expected as INF in the text, and its
    // negative as -INF.
    const double big[] = {DBL_MAX};
    const double minusBig[] = {-DBL_MAX};
    const double nan[] = {std::nan("")};
    const std::string twoItems[] = {"a", "b"};
    // The lambdas that capture by reference use the arrays above, so those must stay in scope
    // until the loop has run. Bodies are literal down to layout quirks, such as the line break
    // before the end of an initial objective value.
    const std::vector<Case> cases = {
        {"job identifier only", [](KsOption& o) { o.setJobID("job 42"); },
         "<general>\n<jobID>job 42</jobID>\n</general>\n"},
        {"empty general", [](KsOption& o) { o.general = new GeneralOption(); }, "<general>\n</general>\n"},
        {"header with empty strings", [](KsOption& o) { o.setHeader("", "", "", "", ""); },
         "<optionHeader>\n</optionHeader>\n"},
        {"header", [](KsOption& o) { o.setHeader("n", "", "d", "", "l"); },
         "<optionHeader>\n<name>n</name>\n<description>d</description>\n<licence>l</licence>\n</optionHeader>\n"},
        {"disk space in bytes", [](KsOption& o) { o.setMinDiskSpace("byte", "", 100); },
         "<system>\n<minDiskSpace>100</minDiskSpace>\n</system>\n"},
        {"disk space in kilobytes",
         [](KsOption& o) {
             o.setMinDiskSpace("kilobyte", "scratch", 2.5);
             // The unit hertz is left out of the expected text, as byte is in the case before,
             // while kilobyte is written. The number also shows the writer's own format: 1e9
             // becomes 1.e9.
             o.setMinCPUSpeed("hertz", "", 1e9);
             o.setMinCPUNumber(4, "cores");
         },
         "<system>\n<minDiskSpace unit=\"kilobyte\" description=\"scratch\">2.5</minDiskSpace>\n"
         "<minCPUSpeed>1.e9</minCPUSpeed>\n<minCPUNumber description=\"cores\">4</minCPUNumber>\n</system>\n"},
        {"general strings and records",
         [](KsOption& o) {
             // The calls are deliberately not in document order: the password is set first but
             // expected after the service name and the instance location, so the order of elements
             // does not follow the order of calls.
             o.setPassword("pw");
             o.setServiceName("s");
             o.setContact("a@b", "smtp");
             // An empty location with a type still gives an element, because the type has to go
             // somewhere; its text is simply empty.
             o.setInstanceLocation("", "local");
             o.setOtherGeneralOption("n", "", "d");
         },
         "<general>\n<serviceName>s</serviceName>\n<instanceLocation locationType=\"local\"></instanceLocation>\n"
         "<password>pw</password>\n<contact transportType=\"smtp\">a@b</contact>\n"
         "<otherOptions numberOfOtherOptions=\"1\">\n<other name=\"n\" description=\"d\"/>\n</otherOptions>\n"
         "</general>\n"},
        {"service", [](KsOption& o) { o.setServiceType("agent"); }, "<service>\n<type>agent</type>\n</service>\n"},
        {"max time INF in hours", [](KsOption& o) { o.setMaxTime(DBL_MAX, "hour"); },
         "<job>\n<maxTime unit=\"hour\">INF</maxTime>\n</job>\n"},
        {"job lists",
         [&](KsOption& o) {
             o.setJobDependencies(2, twoItems);
             // A list set with a count of zero differs from a list never set: it is expected as an
             // element with numberOfPaths 0 and no children.
             o.setDirectoriesToDelete(0, nullptr);
             // These three arrays end with the lambda, before the option is written, so the
             // expected body holds only if the option does not depend on them afterwards.
             const std::string from[] = {"f"};
             const std::string to[] = {"t"};
             // A false copy flag gives no attribute on the path pair.
             const bool copy[] = {false};
             o.setPathPairs(PathPairInputDirectoriesToMove, from, to, copy, 1);
         },
         "<job>\n<dependencies numberOfJobIDs=\"2\">\n<jobID>a</jobID>\n<jobID>b</jobID>\n</dependencies>\n"
         "<inputDirectoriesToMove numberOfPathPairs=\"1\">\n<pathPair from=\"f\" to=\"t\"/>\n"
         "</inputDirectoriesToMove>\n<directoriesToDelete numberOfPaths=\"0\">\n</directoriesToDelete>\n</job>\n"},
        {"optimization without dimensions", [](KsOption& o) { o.optimization = new OptimizationOption(); },
         "<optimization>\n</optimization>\n"},
        {"dimensions and infinite values",
         [&](KsOption& o) {
             o.setNumberOfVariables(4);
             o.setNumberOfObjectives(1);
             // Zero is a known count and is written, whereas the case above, which sets no counts,
             // expects a start tag without attributes.
             o.setNumberOfConstraints(0);
             o.setInitialVariableValues(1, oneVar, big);
             o.setInitialObjectiveBounds(1, oneObj, minusBig, big);
             o.setInitialConstraintValues(1, oneVar, nan);
         },
         "<optimization numberOfVariables=\"4\"  numberOfObjectives=\"1\"  numberOfConstraints=\"0\" >\n"
         "<variables>\n<initialVariableValues numberOfVar=\"1\">\n<var idx=\"3\" value=\"INF\"/>\n"
         "</initialVariableValues>\n</variables>\n"
         "<objectives numberOfOtherObjectiveOptions=\"0\">\n<initialObjectiveBounds numberOfObj=\"1\">\n"
         "<obj idx=\"-1\" lbValue=\"-INF\" ubValue=\"INF\"/>\n</initialObjectiveBounds>\n</objectives>\n"
         "<constraints numberOfOtherConstraintOptions=\"0\">\n<initialConstraintValues numberOfCon=\"1\">\n"
         "<con idx=\"3\" value=\"NaN\"/>\n</initialConstraintValues>\n</constraints>\n</optimization>\n"},
        {"initial objective values close on their own line",
         [&](KsOption& o) { o.setInitialObjectiveValues(1, oneObj, big); },
         "<optimization>\n<objectives numberOfOtherObjectiveOptions=\"0\">\n"
         "<initialObjectiveValues numberOfObj=\"1\">\n<obj idx=\"-1\" value=\"INF\"\n/>\n"
         "</initialObjectiveValues>\n</objectives>\n</optimization>\n"},
        {"solver options",
         [&](KsOption& o) {
             o.setNumberOfVariables(1);
             // The number of options is set before their contents, which are then filled in by
             // index, here 0 and 1.
             o.setNumberOfSolverOptions(2);
             o.setSolverOptionContent(0, 0, "max_iter", "100", "ipopt", "", "integer", "", nullptr);
             // The count of 2 must match the length of twoItems. The first item follows the start
             // tag on the same line, and an option without items, like the one above, gets no
             // numberOfItems attribute.
             o.setSolverOptionContent(1, 2, "cuts", "", "cbc", "cat", "", "two items", twoItems);
         },
         "<optimization numberOfVariables=\"1\" >\n<solverOptions numberOfSolverOptions=\"2\">\n"
         "<solverOption name=\"max_iter\" value=\"100\" solver=\"ipopt\" type=\"integer\"/>\n"
         "<solverOption name=\"cuts\" solver=\"cbc\" category=\"cat\" description=\"two items\" numberOfItems=\"2\">"
         "<item>a</item>\n<item>b</item>\n</solverOption>\n</solverOptions>\n</optimization>\n"},
        {"other objective option items",
         [](KsOption& o) {
             o.setNumberOfObjectives(2);
             o.setNumberOfOtherObjectiveOptions(1);
             // The arguments after the option index are the number of objective items and the
             // number of enumerations; both are written even when zero. The two items are then
             // filled in by position, 0 and 1.
             o.setOtherObjectiveOption(0, 2, 0, "o", "", "", "", "", "");
             o.setOtherObjectiveOptionObj(0, 0, -1, "1", "0", "2");
             o.setOtherObjectiveOptionObj(0, 1, -2, "3", "", "");
         },
         "<optimization numberOfObjectives=\"2\" >\n<objectives numberOfOtherObjectiveOptions=\"1\">\n"
         "<other name=\"o\" numberOfObj=\"2\" numberOfEnumerations=\"0\">\n<obj idx=\"-1\" value=\"1\"/>\n"
         "<obj idx=\"-2\" value=\"3\"/>\n</other>\n</objectives>\n</optimization>\n"},
        {"other variable option with an enumeration without value",
         [](KsOption& o) {
             o.setNumberOfVariables(3);
             o.setNumberOfOtherVariableOptions(1);
             o.setOtherVariableOption(0, 0, 1, "e", "", "", "", "string", "");
             const int el[] = {0, 1, 2};
             // Three consecutive indexes 0, 1, 2 shrink to a single el with start 0, mult 3 and
             // incr 1. As the value and description are empty, numberOfEl is the only attribute
             // left.
             o.setOtherOptionEnumeration(ProblemComponentVariables, 0, 0, 3, "", "", el);
         },
         "<optimization numberOfVariables=\"3\" >\n<variables numberOfOtherVariableOptions=\"1\">\n"
         "<other name=\"e\" numberOfVar=\"0\" numberOfEnumerations=\"1\" type=\"string\">\n"
         "<enumeration numberOfEl=\"3\" ><el mult=\"3\" incr=\"1\">0</el></enumeration></other>\n"
         "</variables>\n</optimization>\n"},
        {"special characters are escaped",
         [](KsOption& o) {
             // Element text keeps its double quotes, while the attribute value set on the next
             // line has them turned into entities; ampersands and angle brackets are escaped in
             // both places.
             o.setServiceURI("a&b<c>\"d\"");
             o.setOtherSystemOption("x<\"y\">&", "1", "");
         },
         "<general>\n<serviceURI>a&amp;b&lt;c&gt;\"d\"</serviceURI>\n</general>\n<system>\n"
         "<otherOptions numberOfOtherOptions=\"1\">\n<other name=\"x&lt;&quot;y&quot;&gt;&amp;\" value=\"1\"/>\n"
         "</otherOptions>\n</system>\n"},
    };
    for (const Case& c : cases) {
        // A new option for each row keeps the settings of one case out of the next.
        KsOption option;
        c.build(option);
        EXPECT_EQ(bodyOf(written(option)), c.body) << c.what;
    }
}

TEST(KsoLWriter, AnEmptyMaxTimeUnitBecomesSecond) {
    KsOption option;
    option.setMaxTime(30, "minute");
    // Clears the field directly, so that the writer itself meets an empty unit.
    option.job->maxTime->unit.clear();
    EXPECT_EQ(bodyOf(written(option)), "<job>\n<maxTime unit=\"second\">30</maxTime>\n</job>\n");
    // Writing is not read-only here: the default unit is stored back into the option as well as
    // written.
    EXPECT_EQ(option.job->maxTime->unit, "second");
}

// A document with every section read, written, read and written again: the two
// written texts are the same, and what was read survives.
TEST(KsoLWriter, RichDocumentSurvivesWritingAndReading) {
    // The values checked at the end of this test come from this data file, so the two have to be
    // changed together.
    const std::string original = kstest::readTextFile("data/every-option-section.ksol");
    // Keeps whatever is printed while reading and writing out of the test output. Only one capture
    // of stdout can be active at a time, so it has to be ended before another starts.
    testing::internal::CaptureStdout();
    KsoLReader first;
    KsOption* option = first.readKsoL(original);
    KsoLWriter writer;
    const std::string once = writer.writeKsoL(option);
    // A second reader, with the first still in scope, keeps both option pointers usable until the
    // last check; the test deletes neither.
    KsoLReader second;
    KsOption* again = second.readKsoL(once);
    const std::string twice = writer.writeKsoL(again);
    testing::internal::GetCapturedStdout();

    EXPECT_WELL_FORMED_XML(once);
    // Equal texts show only that nothing changed after the first write. A field lost on the first
    // read or write would be missing from both, which is why single values are checked below.
    EXPECT_EQ(once, twice);

    EXPECT_EQ(again->general->password, "p4ss w0rd");
    EXPECT_EQ(again->general->serviceURI, "http://solver.example.org/a&b<c>");
    // Mixes angle brackets, an ampersand and both kinds of quotes, so escaping and unescaping must
    // cancel out exactly.
    EXPECT_EQ(again->general->otherOptions->entries[0]->value, "1 < 2 & \"3\" > 'x'");
    EXPECT_EQ(again->job->maxTime->value, DBL_MAX);
    EXPECT_EQ(again->job->inputFilesToMove->pathPair[1]->makeCopy, true);
    EXPECT_EQ(again->optimization->variables->initialBasisStatus->atUpper->el[2], 12);
    // 0.25 has an exact binary form, so plain equality is suitable.
    EXPECT_EQ(again->optimization->variables->sosVariableBranchingWeights->sos[1]->groupWeight, 0.25);
    EXPECT_EQ(again->optimization->constraints->other[0]->enumeration[1]->el[0], 3);
    EXPECT_EQ(again->getSolverOptions("ipopt").size(), 2u);
    EXPECT_EQ(again->optimization->solverOptions->solverOption[2]->item[0], "x <= 3 & y");
}

// Whatever the writer makes of an option, the reader reads back into an option
// that writes the same text: long runs, empty lists and empty names included.
TEST(KsoLWriter, EveryWrittenOptionReadsBackToTheSameText) {
    // Gives n integers from first in equal steps: run(-1, 3, -1) is -1, -2, -3. With n zero the
    // result is empty.
    const auto run = [](int first, int n, int step) {
        std::vector<int> v(n);
        for (int k = 0; k < n; ++k) v[k] = first + k * step;
        return v;
    };
    // Has no expected text, since each case is compared with its own second writing.
    struct Case {
        const char* name;
        std::function<void(KsOption&)> build;
    };
    const std::vector<Case> cases = {
        {"a basis of 1000 consecutive indexes without the number of variables",
         [&](KsOption& o) {
             o.setNumberOfConstraints(-1);
             // The number of variables is left unset, so these 1000 indexes have to survive
             // without it.
             const std::vector<int> idx = run(0, 1000, 1);
             EXPECT_TRUE(o.setInitBasisStatus(ProblemComponentVariables, BasisStatusBasic, idx.data(), 1000));
         }},
        {"long runs in every component and status",
         [&](KsOption& o) {
             o.setNumberOfVariables(300000);
             // Ends at 200004, which stays below the 300000 variables set above.
             const std::vector<int> up = run(5, 200000, 1);
             const std::vector<int> down = run(-1, 50000, -1);
             const std::vector<int> even = run(0, 100000, 2);
             // Starts with 0, 3, up to 87, then adds a repeated 7 and a falling 2, 1. The run
             // detection thus meets a step of 3, a step of 0, a negative step and the breaks
             // between them, and must give back all 35 entries in order.
             std::vector<int> mixed = run(0, 30, 3);
             mixed.insert(mixed.end(), {7, 7, 7, 2, 1});
             EXPECT_TRUE(o.setInitBasisStatus(ProblemComponentVariables, BasisStatusAtLower, up.data(), 200000));
             EXPECT_TRUE(o.setInitBasisStatus(ProblemComponentVariables, BasisStatusUnknown, mixed.data(),
                                              static_cast<int>(mixed.size())));
             EXPECT_TRUE(o.setInitBasisStatus(ProblemComponentObjectives, BasisStatusIsFree, down.data(), 50000));
             EXPECT_TRUE(o.setInitBasisStatus(ProblemComponentConstraints, BasisStatusSuperbasic, even.data(),
                                              100000));
             // An empty list may come with a null pointer, and the setter is expected to accept
             // it.
             EXPECT_TRUE(o.setInitBasisStatus(ProblemComponentConstraints, BasisStatusAtUpper, nullptr, 0));
         }},
        {"empty job identifiers, paths, processes and path pairs",
         [&](KsOption& o) {
             const std::vector<std::string> empty(100);
             // Empty strings stand at both ends of the list, where a dropped entry would change
             // the count or shift the others.
             const std::vector<std::string> some = {"", "a b", ""};
             const bool copies[] = {false, true, false};
             EXPECT_TRUE(o.setJobDependencies(2, empty.data()));
             EXPECT_TRUE(o.setRequiredFiles(3, some.data()));
             // Uses all 100 empty strings; the other calls take only the first few of the same
             // vector.
             EXPECT_TRUE(o.setDirectoriesToDelete(100, empty.data()));
             EXPECT_TRUE(o.setProcessesToKill(1, empty.data()));
             EXPECT_TRUE(o.setPathPairs(PathPairInputFilesToMove, some.data(), empty.data(), copies, 3));
             EXPECT_TRUE(o.setPathPairs(PathPairOutputDirectoriesToMove, empty.data(), empty.data(), copies, 2));
             EXPECT_TRUE(o.setFilesToMake(0, nullptr));
         }},
        {"other options of the components with items and enumerations",
         [&](KsOption& o) {
             o.setNumberOfVariables(5000);
             EXPECT_TRUE(o.setNumberOfOtherVariableOptions(2));
             EXPECT_TRUE(o.setOtherVariableOption(0, 2, 0, "a", "1", "cbc", "c", "t", "d"));
             EXPECT_TRUE(o.setOtherVariableOptionVar(0, 0, 3, "x", "0", "9"));
             // An item with an index but no value or bounds must still be kept as an item.
             EXPECT_TRUE(o.setOtherVariableOptionVar(0, 1, 4, "", "", ""));
             // This option has no variable items but two enumerations, the reverse of the one
             // before. Their slots, 0 and 1, are filled below, one with 5000 indexes and one with
             // none.
             EXPECT_TRUE(o.setOtherVariableOption(1, 0, 2, "b", "", "", "", "", ""));
             const std::vector<int> idx = run(0, 5000, 1);
             EXPECT_TRUE(o.setOtherOptionEnumeration(ProblemComponentVariables, 1, 0, 5000, "v", "", idx.data()));
             EXPECT_TRUE(o.setOtherOptionEnumeration(ProblemComponentVariables, 1, 1, 0, "w", "e", nullptr));
             EXPECT_TRUE(o.setNumberOfOtherConstraintOptions(1));
             // Written without a value attribute.
             EXPECT_TRUE(o.setOtherConstraintOption(0, 0, 1, "c", "", "", "", "", ""));
             const int one[] = {1};
             EXPECT_TRUE(o.setOtherOptionEnumeration(ProblemComponentConstraints, 0, 0, 1, "", "", one));
             EXPECT_TRUE(o.setNumberOfOtherObjectiveOptions(1));
             EXPECT_TRUE(o.setOtherObjectiveOption(0, 1, 0, "o", "", "", "", "", ""));
             EXPECT_TRUE(o.setOtherObjectiveOptionObj(0, 0, -1, "2", "", ""));
         }},
        {"solver options with and without items",
         [&](KsOption& o) {
             o.setNumberOfVariables(2);
             // One item needs escaping and one is empty; the empty one must still count towards
             // the two items.
             const std::string items[] = {"x <= 3", ""};
             EXPECT_TRUE(o.setNumberOfSolverOptions(3));
             EXPECT_TRUE(o.setSolverOptionContent(0, 0, "max_iter", "100", "ipopt", "", "integer", "", nullptr));
             EXPECT_TRUE(o.setSolverOptionContent(1, 2, "cuts", "", "cbc", "c", "", "d", items));
             // Even an option whose strings are all empty, its name included, must come back as
             // the third entry.
             EXPECT_TRUE(o.setSolverOptionContent(2, 0, "", "", "", "", "", "", nullptr));
         }},
        {"an empty list of solver options",
         [&](KsOption& o) {
             o.setNumberOfObjectives(1);
             EXPECT_TRUE(o.setNumberOfSolverOptions(0));
         }},
    };
    for (const Case& c : cases) {
        // Names the case in any failure below, including those of the setter checks inside build.
        SCOPED_TRACE(c.name);
        KsOption option;
        c.build(option);
        KsoLWriter writer;
        const std::string once = writer.writeKsoL(&option);
        testing::internal::CaptureStdout();
        std::string twice;
        // Stays empty unless reading or writing throws. The exception is caught here so that the
        // capture is ended on that path too, and the next case can start its own.
        std::string error;
        try {
            KsoLReader reader;
            // The reader owns the scope in which its option is used: the text is made before the
            // reader is destroyed at the end of the block.
            twice = writer.writeKsoL(reader.readKsoL(once));
        } catch (const ErrorClass& e) {
            error = e.m_sErrorMessage;
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(error, "");
        // Compared inside EXPECT_TRUE so that a mismatch prints at most the first 2000 characters,
        // not two very long documents. After an exception the second text is empty, so this check
        // fails as well.
        EXPECT_TRUE(once == twice) << once.substr(0, 2000);
    }
}

}  // namespace
