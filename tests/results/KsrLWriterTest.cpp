/*
 * Builds KsResult objects, has KsrLWriter turn them into XML text and compares that text byte for
 * byte with what is expected. A result is filled through its setters, or by writing its fields
 * directly where no setter reaches, and then goes to written(), which also checks that the
 * document is well formed. Most comparisons first pass through bodyOf(), which takes off the fixed
 * start and end so that the expected text holds just the sections. The tests share constants and
 * helpers but no mutable state, so they can run in whatever order.
 */
#include "KsPointerArray.h"
#include "KsResult.h"
#include "KsResultKeywords.h"
#include "KsXmlText.h"
#include "KsrLWriter.h"
#include "TextCheck.h"
#include "XmlCheck.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// The spacing is part of the expectation: three spaces stand before xmlns:xsi and one before the
// closing bracket of the root tag. A change to the writer's opening lines has to be made here too,
// or the comparisons that go through bodyOf() fail together.
const std::string kProlog =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<?xml-stylesheet type=\"text/xsl\" href=\"http://kssolverservice.example.org/Ks/stylesheets/KsrL.xslt\"?>\n"
    "<ksrl xmlns=\"kssolverservice.example.org\"   xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"kssolverservice.example.org http://kssolverservice.example.org/schemas/2.0/KsrL.xsd\" >\n";
const std::string kEnd = "</ksrl>\n";

// A new writer serves each call, so nothing carries over from an earlier document. The checks are
// EXPECT macros because the fatal ASSERT ones can't be used in a function that returns a value.
std::string written(const KsResult& r) {
    KsrLWriter writer;
    const std::string doc = writer.writeKsrL(&r);
    EXPECT_WELL_FORMED_XML(doc);
    // Comparing addresses shows that the writer keeps a pointer to the caller's result and not to
    // a copy of it.
    EXPECT_EQ(writer.m_document, &r);
    return doc;
}

// The lines between the root start line and the root end line.
std::string bodyOf(const std::string& doc) { return kstest::documentBody(doc, kProlog, kEnd); }

// A null result gives an empty string, not an empty root element. It bypasses written(), since an
// empty string is not a well-formed document.
TEST(KsrLWriter, NullAndEmptyResults) {
    KsrLWriter writer;
    EXPECT_EQ(writer.writeKsrL(nullptr), "");
    EXPECT_EQ(writer.m_document, nullptr);

    // An untouched result still yields the complete frame. Writing it twice shows that the output
    // depends on the result alone.
    const KsResult empty;
    const std::string doc = written(empty);
    EXPECT_EQ(doc, kProlog + kEnd);
    EXPECT_EQ(written(empty), doc);
}

// The numbers belong together. At x0 = 3 and x1 = 0.5 the constraint is tight, as 3 + 2 * 0.5 = 4,
// and the objective is 3.5. With the dual value 0.5 the reduced costs are 1 - 0.5 = 0.5 for x0 and
// 1 - 2 * 0.5 = 0 for x1.
TEST(KsrLWriter, OptimalLinearProgram) {
    // max x0 + x1 subject to x0 + 2 x1 <= 4, 0 <= x0 <= 3, x1 >= 0.
    KsResult r;
    ASSERT_TRUE(r.setGeneralStatusType("normal"));
    ASSERT_TRUE(r.setServiceName("Solved with Clp"));
    ASSERT_TRUE(r.setInstanceName("tinyLP"));
    ASSERT_TRUE(r.setSolverInvoked("clp"));
    // The dimensions come before the values because the value setters receive a bare pointer. The
    // number of elements they read comes from here, so x needs two entries and z and y one each.
    ASSERT_TRUE(r.setVariableNumber(2));
    ASSERT_TRUE(r.setObjectiveNumber(1));
    ASSERT_TRUE(r.setConstraintNumber(1));
    ASSERT_TRUE(r.setSolutionNumber(1));
    ASSERT_TRUE(r.setSolutionStatus(0, "optimal", "the problem was solved to optimality"));
    // Doubles are written without a zero before the point, so 0.5 becomes .5 while 3 stays 3. The
    // reduced costs further down are strings and keep their text, which is why 0.5 appears there
    // in full.
    const double x[] = {3, 0.5};
    const double z[] = {3.5};
    const double y[] = {0.5};
    ASSERT_TRUE(r.setVariableValues(0, x));
    ASSERT_TRUE(r.setObjectiveValues(0, z));
    ASSERT_TRUE(r.setDualValues(0, y));
    // These arrays hold component indices, not values. x1 lies between its bounds and is basic, x0
    // sits at its upper bound 3, and the slack of the tight constraint is at its lower bound.
    const int basic[] = {1};
    const int atUpper[] = {0};
    const int slack[] = {0};
    // One call supplies the index list of one status for one kind of component, with its length
    // last. The two lists for the variables end up inside a single basisStatus element.
    ASSERT_TRUE(r.setBasisStatus(0, ProblemComponentVariables, BasisStatusBasic, basic, 1));
    ASSERT_TRUE(r.setBasisStatus(0, ProblemComponentVariables, BasisStatusAtUpper, atUpper, 1));
    ASSERT_TRUE(r.setBasisStatus(0, ProblemComponentConstraints, BasisStatusAtLower, slack, 1));
    // This makes the slot that setOtherVariableResult fills through its second index, so it has to
    // run first.
    ASSERT_TRUE(r.setNumberOfOtherVariableResults(0, 1));
    const int idx[] = {0, 1};
    const std::string reducedCosts[] = {"0.5", "0"};
    // The empty text produces no attribute: the expected tag has numberOfVar, name and description
    // and nothing else.
    ASSERT_TRUE(r.setOtherVariableResult(0, 0, "reduced costs", "", "the variables' reduced costs", idx,
                                         reducedCosts, 2));
    // This single call brings the job section into being, with one measurement whose type, unit
    // and category are filled in by the setter.
    ASSERT_TRUE(r.setElapsedTime(0.25));

    // Objectives are numbered downwards from -1, so z[0] is expected under idx -1, whereas
    // variables and constraints count up from 0. The apostrophe in the description stays as it is,
    // because the attribute is enclosed in double quotes.
    EXPECT_EQ(bodyOf(written(r)),
              "<general>\n"
              "<generalStatus type=\"normal\">\n"
              "</generalStatus>\n"
              "<serviceName>Solved with Clp</serviceName>\n"
              "<instanceName>tinyLP</instanceName>\n"
              "<solverInvoked>clp</solverInvoked>\n"
              "</general>\n"
              "<job>\n"
              "<timingInformation numberOfTimes=\"1\">\n"
              "<time type=\"elapsedTime\" unit=\"second\" category=\"total\" >\n"
              ".25</time>\n"
              "</timingInformation>\n"
              "</job>\n"
              "<optimization numberOfSolutions=\"1\" numberOfVariables=\"2\" numberOfConstraints=\"1\" "
              "numberOfObjectives=\"1\">\n"
              "<solution targetObjectiveIdx=\"-1\">\n"
              "<status type=\"optimal\" description=\"the problem was solved to optimality\">\n"
              "</status>\n"
              "<variables numberOfOtherVariableResults=\"1\">\n"
              "<values numberOfVar=\"2\">\n"
              "<var idx=\"0\">3</var>\n"
              "<var idx=\"1\">.5</var>\n"
              "</values>\n"
              "<basisStatus>\n"
              "<basic numberOfEl=\"1\"><el>1</el></basic><atUpper numberOfEl=\"1\"><el>0</el></atUpper></basisStatus>\n"
              "<other numberOfVar=\"2\" name=\"reduced costs\" description=\"the variables' reduced costs\">\n"
              "<var idx=\"0\">0.5</var>\n"
              "<var idx=\"1\">0</var>\n"
              "</other>\n"
              "</variables>\n"
              "<objectives >\n"
              "<values numberOfObj=\"1\">\n"
              "<obj idx=\"-1\">3.5</obj>\n"
              "</values>\n"
              "</objectives>\n"
              "<constraints >\n"
              "<dualValues numberOfCon=\"1\">\n"
              "<con idx=\"0\">.5</con>\n"
              "</dualValues>\n"
              "<basisStatus>\n"
              "<atLower numberOfEl=\"1\"><el>0</el></atLower></basisStatus>\n"
              "</constraints>\n"
              "</solution>\n"
              "</optimization>\n");
}

TEST(KsrLWriter, ErrorResultsAreWellFormedWithMarkupInTheirMessages) {
    KsResult inner;
    ASSERT_TRUE(inner.setGeneralStatusType("error"));
    ASSERT_TRUE(inner.setGeneralMessage("only one <serviceURI> element allowed"));
    // The complete document is kept, prolog included, since it becomes part of the next message.
    const std::string innerDoc = written(inner);
    EXPECT_EQ(bodyOf(innerDoc),
              "<general>\n"
              "<generalStatus type=\"error\">\n"
              "</generalStatus>\n"
              "<message>only one &lt;serviceURI&gt; element allowed</message>\n"
              "</general>\n");

    // An adapter that fails puts a whole error document into the message of another.
    KsResult outer;
    ASSERT_TRUE(outer.setGeneralStatusType("error"));
    // Markup from the inner document is escaped a second time. The bracket before serviceURI was
    // already written as &lt; and now becomes &amp;lt; while double quotes stay unchanged in
    // element text.
    ASSERT_TRUE(outer.setGeneralMessage("solve failed & gave up: " + innerDoc));
    const std::string outerDoc = written(outer);
    EXPECT_EQ(bodyOf(outerDoc),
              "<general>\n"
              "<generalStatus type=\"error\">\n"
              "</generalStatus>\n"
              "<message>solve failed &amp; gave up: &lt;?xml version=\"1.0\" encoding=\"UTF-8\"?&gt;\n"
              "&lt;?xml-stylesheet type=\"text/xsl\" "
              "href=\"http://kssolverservice.example.org/Ks/stylesheets/KsrL.xslt\"?&gt;\n"
              "&lt;ksrl xmlns=\"kssolverservice.example.org\"   "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xsi:schemaLocation=\"kssolverservice.example.org "
              "http://kssolverservice.example.org/schemas/2.0/KsrL.xsd\" &gt;\n"
              "&lt;general&gt;\n"
              "&lt;generalStatus type=\"error\"&gt;\n"
              "&lt;/generalStatus&gt;\n"
              "&lt;message&gt;only one &amp;lt;serviceURI&amp;gt; element allowed&lt;/message&gt;\n"
              "&lt;/general&gt;\n"
              "&lt;/ksrl&gt;\n"
              "</message>\n"
              "</general>\n");

    // A reader of the outer document gets the inner one back unchanged.
    const std::string open = "<message>";
    // The search for the closing tag finds the outer one, because the inner closing tag has its
    // brackets escaped and can't match.
    const size_t from = outerDoc.find(open) + open.size();
    const size_t to = outerDoc.find("</message>");
    // Decoding has to undo exactly one level: &amp;lt; must come back as &lt; and not as a bare
    // bracket, or the inner document would be damaged.
    EXPECT_EQ(decodeXmlEntities(outerDoc.substr(from, to - from)), "solve failed & gave up: " + innerDoc);
}

// Results built by a few setters (or by hand where no setter reaches), and the
// lines each writes between the root lines.
TEST(KsrLWriter, SectionsAndTheirConditions) {
    // The build function changes a result that starts out empty, body is the text expected between
    // the root lines, and name identifies the case in a failure message.
    struct Case {
        const char* name;
        std::function<void(KsResult&)> build;
        std::string body;
    };
    // Return values of the setters are ignored in this table because some calls are meant to be
    // refused. The first case passes "Normal", which differs from the accepted "normal" just in
    // its capital letter.
    const std::vector<Case> cases = {
        {"a refused general status leaves no trace", [](KsResult& r) { r.setGeneralStatusType("Normal"); }, ""},
        {"empty sections leave no trace",
         [](KsResult& r) {
             // The section objects exist but hold nothing, so the writer has to decide by content.
             // Testing the pointers for null would not be enough and would produce empty tags.
             r.general = new GeneralResult();
             r.system = new SystemResult();
             r.service = new ServiceResult();
             r.job = new JobResult();
             r.resultHeader = new DocumentHeader();
             r.general->otherResults = new OtherEntryList();
         },
         ""},
        {"a job with only timing",
         [](KsResult& r) { r.setElapsedTime(2); },
         "<job>\n"
         "<timingInformation numberOfTimes=\"1\">\n"
         "<time type=\"elapsedTime\" unit=\"second\" category=\"total\" >\n"
         "2</time>\n"
         "</timingInformation>\n"
         "</job>\n"},
        {"a timing list without measurements",
         [](KsResult& r) {
             // Unlike the bare JobResult of the case before, a timing object counts as content
             // even with no measurements, so both the job tags and a count of 0 appear.
             r.job = new JobResult();
             r.job->timingInformation = new TimingInformation();
         },
         "<job>\n"
         "<timingInformation numberOfTimes=\"0\">\n"
         "</timingInformation>\n"
         "</job>\n"},
        {"a measurement without attributes",
         [](KsResult& r) {
             // The setter is used first because it creates the job, the timing list and the
             // measurement that the next lines change.
             r.setElapsedTime(-0.5);
             TimeMeasurement* time = r.job->timingInformation->times[0];
             // Each emptied text drops its attribute, but the space before the closing bracket
             // remains. The value also shows that a negative fraction loses its zero after the
             // sign: -0.5 becomes -.5.
             time->type = time->unit = time->category = "";
         },
         "<job>\n"
         "<timingInformation numberOfTimes=\"1\">\n"
         "<time >\n"
         "-.5</time>\n"
         "</timingInformation>\n"
         "</job>\n"},
        {"an optimization section with nothing in it",
         [](KsResult& r) { r.setVariableNumber(0); },
         "<optimization numberOfSolutions=\"0\" numberOfVariables=\"0\">\n"
         "</optimization>\n"},
        {"unset dimensions are left out, untouched solutions are complete",
         [](KsResult& r) { r.setSolutionNumber(2); },
         "<optimization numberOfSolutions=\"2\">\n"
         "<solution targetObjectiveIdx=\"-1\">\n"
         "</solution>\n"
         "<solution targetObjectiveIdx=\"-1\">\n"
         "</solution>\n"
         "</optimization>\n"},
        {"a null solution slot is skipped",
         [](KsResult& r) {
             // The count in the start tag comes from the number that was set, not from the
             // elements written. It stays 2 although a single solution follows.
             r.setSolutionNumber(2);
             delete r.optimization->solution[0];
             // The slot is cleared after the delete so that nothing that walks the array later
             // follows a dangling pointer.
             r.optimization->solution[0] = nullptr;
             r.setSolutionMessage(1, "second");
         },
         "<optimization numberOfSolutions=\"2\">\n"
         "<solution targetObjectiveIdx=\"-1\">\n"
         "<message>second</message>\n"
         "</solution>\n"
         "</optimization>\n"},
        {"a refused solution status",
         [](KsResult& r) {
             // A refused solution status still leaves a bare status element, without type or
             // description. This differs from a refused general status, which leaves nothing
             // behind.
             r.setSolutionNumber(1);
             r.setSolutionStatus(0, "stoppedByLimit", "time limit");
         },
         "<optimization numberOfSolutions=\"1\">\n"
         "<solution targetObjectiveIdx=\"-1\">\n"
         "<status>\n"
         "</status>\n"
         "</solution>\n"
         "</optimization>\n"},
        {"a values list with a null slot keeps its count",
         [](KsResult& r) {
             r.setVariableNumber(3);
             r.setSolutionNumber(1);
             const double x[] = {1, 2, 3};
             r.setVariableValues(0, x);
             // The list and its entries were made by setVariableValues, so a hole can be put in
             // the middle. The last entry keeps idx 2, which shows that the index does not come
             // from counting the elements written.
             IndexValueList* values = r.optimization->solution[0]->variables->values;
             delete values->entries[1];
             values->entries[1] = nullptr;
         },
         "<optimization numberOfSolutions=\"1\" numberOfVariables=\"3\">\n"
         "<solution targetObjectiveIdx=\"-1\">\n"
         "<variables >\n"
         "<values numberOfVar=\"3\">\n"
         "<var idx=\"0\">1</var>\n"
         "<var idx=\"2\">3</var>\n"
         "</values>\n"
         "</variables>\n"
         "</solution>\n"
         "</optimization>\n"},
        {"special doubles",
         [](KsResult& r) {
             r.setVariableNumber(5);
             r.setSolutionNumber(1);
             // The largest finite doubles are written as INF and -INF, and negative zero keeps its
             // sign. The number 1e-300 gets a point after its only digit and becomes 1.e-300.
             const double x[] = {DBL_MAX, -DBL_MAX, -0.0, std::nan(""), 1e-300};
             r.setVariableValues(0, x);
         },
         "<optimization numberOfSolutions=\"1\" numberOfVariables=\"5\">\n"
         "<solution targetObjectiveIdx=\"-1\">\n"
         "<variables >\n"
         "<values numberOfVar=\"5\">\n"
         "<var idx=\"0\">INF</var>\n"
         "<var idx=\"1\">-INF</var>\n"
         "<var idx=\"2\">-0</var>\n"
         "<var idx=\"3\">NaN</var>\n"
         "<var idx=\"4\">1.e-300</var>\n"
         "</values>\n"
         "</variables>\n"
         "</solution>\n"
         "</optimization>\n"},
        {"an empty basis-status list writes its two tags",
         [](KsResult& r) {
             r.setSolutionNumber(1);
             // A null array is accepted together with a count of 0. The call still creates the
             // objectives section and an empty list, and both are written.
             r.setBasisStatus(0, ProblemComponentObjectives, BasisStatusUnknown, nullptr, 0);
         },
         "<optimization numberOfSolutions=\"1\">\n"
         "<solution targetObjectiveIdx=\"-1\">\n"
         "<objectives >\n"
         "<basisStatus>\n"
         "<unknown numberOfEl=\"0\"></unknown></basisStatus>\n"
         "</objectives>\n"
         "</solution>\n"
         "</optimization>\n"},
        {"empty other-component names: always under variables and constraints, never under objectives",
         [](KsResult& r) {
             // The solution and its variables section come from setters, while the other two
             // sections are built by hand with one unnamed entry each. The three can then be
             // compared in a single document.
             r.setSolutionNumber(1);
             r.setNumberOfOtherVariableResults(0, 1);
             OptimizationSolution* s = r.optimization->solution[0];
             s->objectives = new ObjectiveSolution();
             // The count and the array are separate fields and have to agree. The slots of the new
             // array already hold objects, as the code that fills such arrays further down relies
             // on.
             s->objectives->numberOfOtherObjectiveResults = 1;
             s->objectives->other = newFilledPointerArray<OtherComponentResult>(1);
             s->constraints = new ConstraintSolution();
             s->constraints->numberOfOtherConstraintResults = 1;
             s->constraints->other = newFilledPointerArray<OtherComponentResult>(1);
         },
         "<optimization numberOfSolutions=\"1\">\n"
         "<solution targetObjectiveIdx=\"-1\">\n"
         "<variables numberOfOtherVariableResults=\"1\">\n"
         "<other name=\"\">\n"
         "</other>\n"
         "</variables>\n"
         "<objectives numberOfOtherObjectiveResults=\"1\">\n"
         "<other>\n"
         "</other>\n"
         "</objectives>\n"
         "<constraints numberOfOtherConstraintResults=\"1\">\n"
         "<other name=\"\">\n"
         "</other>\n"
         "</constraints>\n"
         "</solution>\n"
         "</optimization>\n"},
        {"dual values dropped by a call without values",
         [](KsResult& r) {
             r.setConstraintNumber(1);
             r.setSolutionNumber(1);
             const double y[] = {1};
             r.setDualValues(0, y);
             // Passing null removes the values set just before but keeps the constraints section,
             // so an empty pair of tags is left.
             r.setDualValues(0, nullptr);
         },
         "<optimization numberOfSolutions=\"1\" numberOfConstraints=\"1\">\n"
         "<solution targetObjectiveIdx=\"-1\">\n"
         "<constraints >\n"
         "</constraints>\n"
         "</solution>\n"
         "</optimization>\n"},
        {"a service utilization of NaN is written, -1 is not",
         [](KsResult& r) {
             r.service = new ServiceResult();
             // A fresh ServiceResult writes nothing, as the case of the empty sections shows. The
             // assigned NaN alone is therefore what opens this section.
             r.service->serviceUtilization = std::nan("");
         },
         "<service>\n"
         "<serviceUtilization>NaN</serviceUtilization>\n"
         "</service>\n"},
    };
    // Each case gets its own result, and the check is not fatal, so one failing case does not hide
    // those after it.
    for (const Case& c : cases) {
        KsResult r;
        c.build(r);
        EXPECT_EQ(bodyOf(written(r)), c.body) << c.name;
    }
}

// Every section and record of the model, filled by hand where no setter
// reaches, with XML special characters in texts and attributes.
void fillEverySection(KsResult& r) {
    // This function returns void so that it can use the fatal ASSERT macros. They stop the filling
    // before a pointer that a failed setter didn't create is followed.
    r.resultHeader = new DocumentHeader();
    r.resultHeader->setHeader("header & name", "", "", "", "licence <free>");

    // The setter creates both the general section and its status object, which the following lines
    // use without allocating them.
    ASSERT_TRUE(r.setGeneralStatusType("warning"));
    ResultStatus* status = r.general->generalStatus;
    status->description = "two \"substatuses\"";
    // Where arrays are filled by hand, the count is set next to the allocation, since nothing else
    // ties the two together. The second substatus gets a name but no description, so both forms
    // occur.
    status->numberOfSubstatuses = 2;
    status->substatus = newFilledPointerArray<ResultSubstatus>(2);
    status->substatus[0]->name = "first";
    status->substatus[0]->description = "a < b";
    status->substatus[1]->name = "second";
    r.general->message = "done";
    r.general->serviceURI = "http://host/ks?a=1&b=2";
    r.general->serviceName = "service";
    r.general->instanceName = "instance";
    r.general->jobID = "job-7";
    r.general->solverInvoked = "ipopt";
    r.general->timeStamp = "2024-05-01T12:00:00+02:00";
    r.general->otherResults = new OtherEntryList();
    // One entry leaves its last text empty and the other its middle one, so that both ways of
    // leaving out a text are covered.
    r.general->otherResults->addOtherOption("warm start", "yes", "");
    r.general->otherResults->addOtherOption("note", "", "x > 0 & y > 0");

    r.system = new SystemResult();
    r.system->systemInformation = "Debian <12>";
    // The records of this section are filled in part on purpose: some have a unit and no
    // description, others a description and no unit.
    r.system->availableDiskSpace = new StorageAmount();
    r.system->availableDiskSpace->unit = "gigabyte";
    r.system->availableDiskSpace->value = 120.5;
    r.system->availableMemory = new StorageAmount();
    r.system->availableMemory->description = "free";
    r.system->availableMemory->value = 4096;
    r.system->availableCPUSpeed = new CPUSpeed();
    r.system->availableCPUSpeed->unit = "gigahertz";
    r.system->availableCPUSpeed->value = 3.2;
    r.system->availableCPUNumber = new CPUNumber();
    r.system->availableCPUNumber->description = "cores";
    r.system->availableCPUNumber->value = 8;
    r.system->otherResults = new OtherEntryList();
    r.system->otherResults->addOtherOption("load", "0.5", "");

    r.service = new ServiceResult();
    r.service->currentState = "busy";
    r.service->currentJobCount = 0;
    r.service->totalJobsSoFar = 12;
    r.service->timeServiceStarted = "2024-05-01T08:00:00+02:00";
    r.service->serviceUtilization = 0.75;
    r.service->otherResults = new OtherEntryList();
    r.service->otherResults->addOtherOption("queue", "short", "");

    // These two calls create the job section with two measurements. That is why r.job is used
    // below without an allocation, unlike the system and service sections; assigning a new
    // JobResult here would lose the timings.
    ASSERT_TRUE(r.addTimingInformation("cpuTime", "input", "millisecond", "reading \"ksil\"", 12));
    ASSERT_TRUE(r.setElapsedTime(1.25));
    r.job->status = "running";
    r.job->submitTime = "2024-05-01T11:59:00+02:00";
    r.job->scheduledStartTime = "2024-05-01T11:59:30+02:00";
    r.job->actualStartTime = "2024-05-01T12:00:00+02:00";
    r.job->endTime = "2024-05-01T12:00:01+02:00";
    r.job->usedDiskSpace = new StorageAmount();
    r.job->usedDiskSpace->value = 1024;
    r.job->usedMemory = new StorageAmount();
    r.job->usedMemory->unit = "megabyte";
    r.job->usedMemory->value = 64;
    r.job->usedCPUSpeed = new CPUSpeed();
    r.job->usedCPUSpeed->value = 1e9;
    r.job->usedCPUNumber = new CPUNumber();
    r.job->usedCPUNumber->value = 1;
    r.job->otherResults = new OtherEntryList();
    r.job->otherResults->addOtherOption("retries", "0", "");

    // The arrays further down match these dimensions: x has three values, z one and y two.
    ASSERT_TRUE(r.setVariableNumber(3));
    ASSERT_TRUE(r.setObjectiveNumber(1));
    ASSERT_TRUE(r.setConstraintNumber(2));
    // Of the three solutions, the first is filled completely, the second is removed near the end
    // and the third stays almost empty.
    ASSERT_TRUE(r.setSolutionNumber(3));
    // The status object has to exist before substatuses can be attached to it by hand, and this
    // call creates it.
    ASSERT_TRUE(r.setSolutionStatus(0, "locallyOptimal", "x < 1e-8 & done"));
    ResultStatus* solutionStatus = r.optimization->solution[0]->status;
    solutionStatus->numberOfSubstatuses = 1;
    solutionStatus->substatus = newFilledPointerArray<ResultSubstatus>(1);
    solutionStatus->substatus[0]->name = "stoppedByTolerance";
    solutionStatus->substatus[0]->description = "tol=1e-8";
    ASSERT_TRUE(r.setSolutionMessage(0, "Ipopt said: <EXIT: Optimal Solution Found.>"));
    const double x[] = {0, 1.5, -2};
    const double z[] = {-4.25};
    const double y[] = {1, -0.5};
    ASSERT_TRUE(r.setVariableValues(0, x));
    ASSERT_TRUE(r.setObjectiveValues(0, z));
    ASSERT_TRUE(r.setDualValues(0, y));
    // Together the lists cover the three variables once: 0 is at its lower bound, 1 and 2 are
    // basic. The objective goes by its index -1.
    const int lower[] = {0};
    const int basic[] = {1, 2};
    const int objective[] = {-1};
    const int slacks[] = {0, 1};
    ASSERT_TRUE(r.setBasisStatus(0, ProblemComponentVariables, BasisStatusAtLower, lower, 1));
    ASSERT_TRUE(r.setBasisStatus(0, ProblemComponentVariables, BasisStatusBasic, basic, 2));
    ASSERT_TRUE(r.setBasisStatus(0, ProblemComponentObjectives, BasisStatusBasic, objective, 1));
    ASSERT_TRUE(r.setBasisStatus(0, ProblemComponentConstraints, BasisStatusAtUpper, slacks, 2));
    ASSERT_TRUE(r.setNumberOfOtherVariableResults(0, 2));
    // The indices skip variable 1, so the list is shorter than the number of variables. The last
    // argument gives the common length of the index and text arrays.
    const int idx[] = {0, 2};
    const std::string marks[] = {"a&b", "<none>"};
    ASSERT_TRUE(r.setOtherVariableResult(0, 0, "mark", "v\"1\"", "per variable", idx, marks, 2));
    // The second slot was allocated by setNumberOfOtherVariableResults and takes the other form of
    // such a result, with enumerations in place of one text per variable.
    OtherComponentResult* enumerated = r.optimization->solution[0]->variables->other[1];
    enumerated->name = "side";
    enumerated->numberOfEnumerations = 2;
    enumerated->enumeration = newFilledPointerArray<OtherOptionEnumeration>(2);
    // The counts passed below, 3 and 1, are the lengths of these arrays. Index 5 lies beyond the
    // three variables; the enumeration is given no dimension to compare it with.
    const int up[] = {0, 1, 2};
    const int down[] = {5};
    enumerated->enumeration[0]->setOtherOptionEnumeration("up", "above <0>", up, 3);
    enumerated->enumeration[1]->setOtherOptionEnumeration("down", "", down, 1);

    // The variables section was created by the setters above, so text values are added next to the
    // numeric ones. Here the count is the first argument, not the last.
    VariableSolution* variables = r.optimization->solution[0]->variables;
    variables->valuesString = new IndexStringList();
    const int stringIdx[] = {1};
    const std::string strings[] = {"red & blue"};
    variables->valuesString->setIndexStrings(1, stringIdx, strings);

    // This pointer is set because setObjectiveValues ran earlier, and the constraints section
    // below likewise depends on setDualValues.
    ObjectiveSolution* objectives = r.optimization->solution[0]->objectives;
    objectives->numberOfOtherObjectiveResults = 1;
    objectives->other = newFilledPointerArray<OtherComponentResult>(1);
    objectives->other[0]->name = "bound";
    objectives->other[0]->value = "3";
    objectives->other[0]->numberOfVar = 1;
    objectives->other[0]->var = newFilledPointerArray<IndexString>(1);
    // The idx of this entry keeps its default, in contrast to the two constraint entries below,
    // which set theirs.
    objectives->other[0]->var[0]->value = "tight";

    ConstraintSolution* constraints = r.optimization->solution[0]->constraints;
    constraints->numberOfOtherConstraintResults = 1;
    constraints->other = newFilledPointerArray<OtherComponentResult>(1);
    // This entry has a description but no name. Under constraints an empty name is still written
    // as an attribute, as the table of cases above shows.
    constraints->other[0]->description = "slack";
    constraints->other[0]->numberOfVar = 2;
    constraints->other[0]->var = newFilledPointerArray<IndexString>(2);
    constraints->other[0]->var[0]->idx = 0;
    constraints->other[0]->var[0]->value = "0";
    constraints->other[0]->var[1]->idx = 1;
    constraints->other[0]->var[1]->value = "1.5";

    OptimizationSolution* first = r.optimization->solution[0];
    first->otherSolutionResults = new OtherSolutionResults();
    first->otherSolutionResults->numberOfEntries = 1;
    first->otherSolutionResults->entries = newFilledPointerArray<OtherSolutionResult>(1);
    OtherSolutionResult* iterations = first->otherSolutionResults->entries[0];
    iterations->name = "iterations";
    iterations->category = "progress";
    iterations->numberOfItems = 2;
    // The strings are allocated as an array and handed over to the result, as nothing here deletes
    // them. The length has to equal numberOfItems.
    iterations->item = new std::string[2]{"12", "a < b"};

    // The second slot is left empty; the third is weighted with an empty result list.
    delete r.optimization->solution[1];
    r.optimization->solution[1] = nullptr;
    OptimizationSolution* third = r.optimization->solution[2];
    // This differs from the -1 that an untouched solution writes, so the file shows a value that
    // was really set.
    third->targetObjectiveIdx = -2;
    third->weightedObjectives = true;
    third->otherSolutionResults = new OtherSolutionResults();

    // This output belongs to the optimization as a whole and not to one solution. Its second entry
    // is left untouched, so an entry without texts or items is written as well.
    r.optimization->otherSolverOutput = new OtherSolutionResults();
    r.optimization->otherSolverOutput->numberOfEntries = 2;
    r.optimization->otherSolverOutput->entries = newFilledPointerArray<OtherSolutionResult>(2);
    r.optimization->otherSolverOutput->entries[0]->name = "log";
    r.optimization->otherSolverOutput->entries[0]->description = "solver's \"log\"";
    r.optimization->otherSolverOutput->entries[0]->numberOfItems = 1;
    r.optimization->otherSolverOutput->entries[0]->item = new std::string[1]{"line <1>"};
}

TEST(KsrLWriter, EverySectionOfTheModel) {
    KsResult r;
    // A fatal failure inside the helper ends just the helper. This wrapper ends the test too,
    // before a half-filled result is compared.
    ASSERT_NO_FATAL_FAILURE(fillEverySection(r));
    // The complete document is compared, prolog included, so an intended change of the output has
    // to be made in the stored file as well.
    EXPECT_EQ(written(r), kstest::readTextFile("data/every-section.ksrl"));
}

// Per-variable texts of every length: short plain ones, one past the room a
// number takes, and ones that need escaping, each on a line of its own.
TEST(KsrLWriter, PerVariableTextsOfEveryLength) {
    KsResult r;
    ASSERT_TRUE(r.setVariableNumber(5));
    ASSERT_TRUE(r.setSolutionNumber(1));
    ASSERT_TRUE(r.setNumberOfOtherVariableResults(0, 1));
    // At 41 characters this is longer than the number text below, which has 24: a sign, 17 digits,
    // a point and a five-character exponent.
    const std::string longText(41, 'x');
    // The last text combines both conditions, since it is long and its final character grows from
    // one to five when escaped. The empty text still gets an element of its own.
    const std::string texts[] = {"", "-1.2345678901234567e-100", longText, "a<b", longText + "&"};
    // The last index is the largest 32-bit int and has ten digits, the widest a non-negative index
    // can be. It is accepted although there are five variables.
    const int idx[] = {0, 1, 2, 3, 2147483647};
    ASSERT_TRUE(r.setOtherVariableResult(0, 0, "t", "", "", idx, texts, 5));
    EXPECT_EQ(bodyOf(written(r)),
              "<optimization numberOfSolutions=\"1\" numberOfVariables=\"5\">\n"
              "<solution targetObjectiveIdx=\"-1\">\n"
              "<variables numberOfOtherVariableResults=\"1\">\n"
              "<other numberOfVar=\"5\" name=\"t\">\n"
              "<var idx=\"0\"></var>\n"
              "<var idx=\"1\">-1.2345678901234567e-100</var>\n"
              "<var idx=\"2\">" + longText + "</var>\n"
              "<var idx=\"3\">a&lt;b</var>\n"
              "<var idx=\"2147483647\">" + longText + "&amp;</var>\n"
              "</other>\n"
              "</variables>\n"
              "</solution>\n"
              "</optimization>\n");
}

}  // namespace
