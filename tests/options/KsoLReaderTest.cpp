/*
 * Feeds KsoLReader small ksol documents held in strings and checks what a read leaves: the text of
 * a thrown ErrorClass, the standard output, and the KsOption tree. Small builder functions wrap a
 * fragment in its enclosing elements, readOutcome reads the result with a fresh reader, and most
 * tests loop over a table of cases. The option tree belongs to the reader, so checks on it run
 * inside readOutcome, before the reader is destroyed. Standard output is captured for the whole
 * process, so a capture has to end before the next one starts. The last test leaves the reader
 * aside and drives the scanner directly in a child process.
 */
#include "ErrorClass.h"
#include "ErrorResult.h"
#include "KsOption.h"
#include "KsoLReader.h"
#include "KsoLScanner.h"
#include "XmlCheck.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Leads the messages raised while the grammar is being followed, including the count and range
// checks. Errors for spurious characters come from the scanner and do not carry it, so its
// presence tells which layer refused a document.
const std::string kPrefix = "KsoL input is either not valid or well formed: ";

// What a read left: the error text ("" when it succeeded) and standard output.
struct ReadOutcome {
    // Stays empty unless an ErrorClass was caught, so comparing it with "" is how a test states
    // that the document was accepted.
    std::string error;
    // Holds all that was printed between the start and the end of the capture, on success and on
    // failure alike: the echoed tokens, the error diagnostics, whatever the reader's destructor
    // prints, and the text GoogleTest prints for an expectation that fails inside check.
    std::string out;
};

// Reads one document with a reader of its own, so nothing carries over from one case to the next.
// The check runs when the read has returned normally; the default nullptr makes an empty
// std::function, which tests false and is skipped. Since a refused document never reaches check,
// callers must also compare error with "", or the refusal would go unnoticed. Only ErrorClass is
// turned into a result; another exception type travels on to GoogleTest.
ReadOutcome readOutcome(const std::string& document, const std::function<void(const KsOption&)>& check = nullptr) {
    ReadOutcome outcome;
    // GoogleTest allows one capture of standard output at a time, so readOutcome must not be
    // called while another capture is open, nor from inside a check.
    testing::internal::CaptureStdout();
    try {
        // Declared inside the try block so that it is destroyed before the capture ends, and
        // before the handler runs when the read throws. Each failing document thereby also
        // exercises the destruction of a reader that stopped halfway.
        KsoLReader reader;
        const KsOption* option = reader.readKsoL(document);
        // Has to happen here: the option is owned by the reader, and the pointer is dead once the
        // try block is left. An ASSERT that fails in check leaves check alone, and control comes
        // back to this function.
        if (check) check(*option);
    } catch (const ErrorClass& e) {
        // The text is copied out because the exception object does not outlive the handler.
        outcome.error = e.m_sErrorMessage;
    }
    // Reached on both paths, which is what restores standard output after a failed read too.
    outcome.out = testing::internal::GetCapturedStdout();
    return outcome;
}

std::string ksol(const std::string& body) { return "<ksol>" + body + "</ksol>"; }
std::string general(const std::string& body) { return ksol("<general>" + body + "</general>"); }
// Lookup from the tests finds this function first, and it hides the C library function of the same
// name. It therefore has to stay in the same namespace as the tests that call it with string
// literals.
std::string system(const std::string& body) { return ksol("<system>" + body + "</system>"); }
std::string service(const std::string& body) { return ksol("<service>" + body + "</service>"); }
std::string job(const std::string& body) { return ksol("<job>" + body + "</job>"); }
// The declared sizes fix which indexes are valid in the cases built on this: 0 and 1 for variables
// and constraints, and -1 alone for the objective, since objectives count downwards from -1. So a
// variable idx of 2 and an objective idx of -2 are refused as beyond the limit. Changing a size
// here changes the expected outcome of those cases. Without a declared size no upper limit
// applies: a case below leaves the sizes out and reads a variable idx of 2.
std::string optimization(const std::string& body) {
    return ksol("<optimization numberOfVariables=\"2\" numberOfObjectives=\"1\" numberOfConstraints=\"2\">" + body +
                "</optimization>");
}
std::string variables(const std::string& body) { return optimization("<variables>" + body + "</variables>"); }
std::string objectives(const std::string& body) { return optimization("<objectives>" + body + "</objectives>"); }
std::string constraints(const std::string& body) { return optimization("<constraints>" + body + "</constraints>"); }
// Places a status list under the variables. Its entries are not held to the declared two
// variables, as a case below stores the indexes 5, 9 and 8; a negative entry, however, is refused
// for variables with a "set variables ... failed" message.
std::string basis(const std::string& body) {
    return variables("<initialBasisStatus>" + body + "</initialBasisStatus>");
}
// Declares exactly one option, so a fragment with a single <other> fits the count and a fragment
// with two is the case of more than specified.
std::string otherVariable(const std::string& other) {
    return optimization("<variables numberOfOtherVariableOptions=\"1\">" + other + "</variables>");
}
// The objective counterpart, for rules that differ by component: here an <obj> must carry a
// negative index, so idx 0 is refused where a <var> would accept it.
std::string otherObjective(const std::string& other) {
    return optimization("<objectives numberOfOtherObjectiveOptions=\"1\">" + other + "</objectives>");
}

// Checks three things for each refused document: the message, the line number at the end of the
// error text, and the diagnostics printed on the way out. The text between the message and the
// line number, which shows what was being read, is not compared.
TEST(KsoLReader, GrammarChecksFailWithTheirMessageAndLine) {
    struct Case {
        std::string document;
        // Compared character for character, letter case included: a repeated <userName>, for
        // instance, is reported as <username>. A change of wording in the grammar has to be
        // repeated here.
        std::string message;
        // Counts from 1 and names the line reached when the error was raised, not the start of the
        // enclosing element. "<ksol>\n<general/>\n" fails at its end, after two line breaks, hence
        // 3. Line breaks inside comments and tags count as well: the case with a declaration and a
        // three-line comment passes five of them before the jobID and expects 6.
        int line;
    };
    // Reading stops at the first violation, so each document should be correct up to the one point
    // it is about. Content made of digits scans as a number and not as text, which is why
    // <jobID>123</jobID> and <process>1</process> are syntax errors while "a" and "p1" get as far
    // as the count checks. In the base64 cases, sixteen characters carry twelve bytes, or three
    // indexes of four bytes: a sizeOf of 8 is refused for the width and a numberOfEl of 2 for the
    // length.
    const std::vector<Case> cases = {
        // Document frame.
        {"", "syntax error", 1},
        {"<ksol><general/>", "unexpected end of file, expecting </ksol>", 1},
        {"<ksol>\n<general/>\n", "unexpected end of file, expecting </ksol>", 3},
        {ksol("<system/><general/>"), "syntax error", 1},
        {ksol("<general/><general/>"), "syntax error", 1},
        {ksol("</ksol><ksol>"), "syntax error", 1},
        {ksol("<optionHeader><source>s</source><name>n</name></optionHeader>"), "syntax error", 1},
        // General.
        {general("<jobID>a</jobID><jobID>b</jobID>"), "only one jobID element allowed", 1},
        {"<ksol>\n<general><jobID>a</jobID>\n<jobID>b</jobID></general></ksol>", "only one jobID element allowed", 3},
        {general("<jobID>123</jobID>"), "syntax error", 1},
        {general("<serviceURI/><serviceURI/>"), "only one <serviceURI> element allowed", 1},
        {general("<serviceName/><serviceName/>"), "only one serviceName element allowed", 1},
        {general("<instanceName/><instanceName/>"), "only one instanceName element allowed", 1},
        {general("<solverToInvoke/><solverToInvoke/>"), "only one solverToInvoke element allowed", 1},
        {general("<license/><license/>"), "only one <license> element allowed", 1},
        {general("<userName/><userName/>"), "only one <username> element allowed", 1},
        {general("<password/><password/>"), "only one <password> element allowed", 1},
        {general("<instanceLocation/><instanceLocation/>"), "only one instanceLocation element allowed", 1},
        {general("<instanceLocation locationType=\"HTTP\">x</instanceLocation>"),
         "instance location type not recognized", 1},
        {general("<contact transportType=\"mail\">a</contact>"), "transport type not recognized", 1},
        {general("<contact/><contact/>"), "only one <contact> element allowed", 1},
        {general("<otherOptions numberOfOtherOptions=\"-1\"/>"), "number of other options cannot be negative", 1},
        {general("<otherOptions numberOfOtherOptions=\"2\"><other name=\"a\"/></otherOptions>"),
         "fewer <other> elements than specified", 1},
        {general("<otherOptions numberOfOtherOptions=\"1\"><other name=\"a\"/><other name=\"b\"/></otherOptions>"),
         "more <other> elements than specified", 1},
        {general("<otherOptions numberOfOtherOptions=\"1\"/>"), "expected at least one <other> element", 1},
        {general("<otherOptions numberOfOtherOptions=\"1\"></otherOptions>"),
         "expected at least one <other> element", 1},
        {general("<otherOptions numberOfOtherOptions=\"1\"><other value=\"1\"/></otherOptions>"),
         "<other> must have name attribute", 1},
        {general("<otherOptions numberOfOtherOptions=\"1\"><other name=\"\"/></otherOptions>"),
         "otherOption name cannot be empty", 1},
        {general("<otherOptions numberOfOtherOptions=\"1\"><other name=\"a\" name=\"b\"/></otherOptions>"),
         "only one name attribute allowed for this element", 1},
        {general("<otherOptions numberOfOtherOptions=\"1\"><other name=\"a\" description=\"x\" description=\"y\"/>"
                 "</otherOptions>"),
         "only one description attribute allowed for this element", 1},
        {general("<otherOptions/>"), "syntax error", 1},
        {general("<otherOptions numberOfOtherOptions=\"0\"/><otherOptions numberOfOtherOptions=\"0\"/>"),
         "only one <general> <other> element allowed", 1},
        {system("<otherOptions numberOfOtherOptions=\"0\"/><otherOptions numberOfOtherOptions=\"0\"/>"),
         "only one <system> <other> element allowed", 1},
        {service("<otherOptions numberOfOtherOptions=\"0\"/><otherOptions numberOfOtherOptions=\"0\"/>"),
         "only one <service> <other> element allowed", 1},
        {job("<otherOptions numberOfOtherOptions=\"0\"/><otherOptions numberOfOtherOptions=\"0\"/>"),
         "only one <job> <other> element allowed", 1},
        // System.
        {system("<minDiskSpace unit=\"kb\">5</minDiskSpace>"), "setMinDiskSpace failed", 1},
        {system("<minDiskSpace>5</minDiskSpace><minDiskSpace>5</minDiskSpace>"),
         "only one minDiskSpace element allowed", 1},
        {system("<minDiskSpace/>"), "syntax error", 1},
        {system("<minDiskSpace unit=\"byte\" unit=\"byte\">5</minDiskSpace>"),
         "only one unit attribute allowed for this element", 1},
        {system("<minMemorySize>1</minMemorySize><minMemorySize>1</minMemorySize>"),
         "only one minMemory element allowed", 1},
        {system("<minCPUSpeed unit=\"byte\">1</minCPUSpeed>"), "setMinCPUSpeed failed", 1},
        {system("<minCPUNumber>1.5</minCPUNumber>"), "syntax error", 1},
        {system("<minCPUNumber>1</minCPUNumber><minCPUNumber>1</minCPUNumber>"),
         "only one minCPUNumber element allowed", 1},
        // Service.
        {service("<type>solvers</type>"), "setServiceType failed; current system state not recognized", 1},
        {service("<type/><type/>"), "only one currentState element allowed", 1},
        // Job.
        {job("<maxTime unit=\"hour\"/><maxTime unit=\"hour\"/>"), "only one <maxTime> element allowed", 1},
        {job("<maxTime>10</maxTime>"), "syntax error", 1},
        {job("<maxTime unit=\"seconds\">10</maxTime>"), "max time request could not be honored", 1},
        {job("<requestedStartTime/><requestedStartTime/>"), "only one requestedStartTime element allowed", 1},
        {job("<dependencies numberOfJobIDs=\"2\"><jobID>a</jobID></dependencies>"),
         "too few job IDs in <dependencies> element", 1},
        {job("<dependencies numberOfJobIDs=\"1\"><jobID>a</jobID><jobID>b</jobID></dependencies>"),
         "too many job IDs in <dependencies> element", 1},
        {job("<dependencies numberOfJobIDs=\"-1\"/>"), "Number of job IDs cannot be negative", 1},
        {job("<dependencies numberOfJobIDs=\"0\"/><dependencies numberOfJobIDs=\"0\"/>"),
         "only one <dependencies> element allowed", 1},
        {job("<requiredFiles numberOfPaths=\"2\"><path>a</path></requiredFiles>"),
         "too few paths in <requiredFiles> element", 1},
        {job("<directoriesToDelete numberOfPaths=\"-3\"/>"), "Number of paths cannot be negative", 1},
        {job("<processesToKill numberOfProcesses=\"1\"><process>1</process></processesToKill>"), "syntax error", 1},
        {job("<processesToKill numberOfProcesses=\"0\"><process>p1</process></processesToKill>"),
         "too many process IDs in <processesToKill> element", 1},
        {job("<processesToKill numberOfProcesses=\"-1\"/>"), "Number of processes cannot be negative", 1},
        {job("<inputFilesToMove numberOfPathPairs=\"-1\"/>"), "Number of path pairs cannot be negative", 1},
        {job("<inputFilesToMove numberOfPathPairs=\"0\"><pathPair from=\"a\" to=\"b\"/></inputFilesToMove>"),
         "too many path pairs", 1},
        {job("<inputFilesToMove numberOfPathPairs=\"1\"><pathPair from=\"a\"/></inputFilesToMove>"),
         "\"to\" attribute must be present", 1},
        {job("<inputFilesToMove numberOfPathPairs=\"1\"><pathPair to=\"a\"></pathPair></inputFilesToMove>"),
         "\"from\" attribute must be present", 1},
        {job("<inputFilesToMove numberOfPathPairs=\"1\"><pathPair from=\"a\" from=\"b\"/></inputFilesToMove>"),
         "only one \"from\" attribute allowed", 1},
        {job("<inputFilesToMove numberOfPathPairs=\"2\"><pathPair from=\"a\" to=\"b\"/></inputFilesToMove>"),
         "too few path pairs in <inputFilesToMove> element", 1},
        {job("<outputDirectoriesToMove numberOfPathPairs=\"1\"></outputDirectoriesToMove>"
             "<outputDirectoriesToMove numberOfPathPairs=\"1\"/>"),
         "only one <outputDirectoriesToMove> element allowed", 1},
        {job("<outputDirectoriesToMove numberOfPathPairs=\"2\"><pathPair from=\"a\" to=\"b\"/>"
             "</outputDirectoriesToMove>"),
         "too few path pairs in <outputDirectoriesToMove> element", 1},
        // Optimization frame.
        {ksol("<optimization numberOfVariables=\"2\" numberOfVariables=\"3\"/>"),
         "numberOfVariables attribute previously set", 1},
        {ksol("<optimization numberOfVariables=\"-1\"/>"), "number of variables cannot be negative", 1},
        {ksol("<optimization numberOfObjectives=\"-2\"/>"), "number of objectives cannot be negative", 1},
        {ksol("<optimization numberOfConstraints=\"1\" numberOfConstraints=\"1\"/>"),
         "numberOfConstraints attribute previously set", 1},
        {optimization("<objectives/><variables/>"), "syntax error", 1},
        {optimization("<variables numberOfOtherVariableOptions=\"-1\"/>"),
         "number of other variable options cannot be negative", 1},
        {optimization("<constraints numberOfOtherConstraintOptions=\"-1\"/>"),
         "number of other constraint options cannot be negative", 1},
        // Indexed value lists.
        {variables("<initialVariableValues numberOfVar=\"1\"><var idx=\"2\" value=\"1.5\"/></initialVariableValues>"),
         "variable index exceeds upper limit", 1},
        {variables("<initialVariableValues numberOfVar=\"1\"><var idx=\"-1\" value=\"1\"/></initialVariableValues>"),
         "variable index must be nonnegative", 1},
        {variables("<initialVariableValues numberOfVar=\"2\"><var idx=\"0\" value=\"1\"/></initialVariableValues>"),
         "too few initial values in <initialVariableValues> element", 1},
        {variables("<initialVariableValues numberOfVar=\"1\"><var idx=\"0\" value=\"\"/></initialVariableValues>"),
         "expected an integer or floating point value", 1},
        {variables("<initialVariableValues numberOfVar=\"1\"><var idx=\"0\" value=\"1.5x\"/></initialVariableValues>"),
         "expected an integer or floating point value", 1},
        {variables("<initialVariableValues numberOfVar=\"1\"><var idx=\"0\"/></initialVariableValues>"),
         "expected an integer or floating point value", 1},
        {variables("<initialVariableValues numberOfVar=\"1\"><var value=\"1\"/></initialVariableValues>"),
         "<var> element requires idx attribute", 1},
        {variables("<initialVariableValues numberOfVar=\"1\"><var idx=\"0\" idx=\"1\"/></initialVariableValues>"),
         "only one idx attribute allowed for this element", 1},
        {variables("<initialVariableValues numberOfVar=\"1\"><var idx=\"0\" value=\"1\" value=\"2\"/>"
                   "</initialVariableValues>"),
         "only one value attribute allowed for this element", 1},
        {variables("<initialVariableValues numberOfVar=\"1\"/>"), "expected at least one <var> element", 1},
        {variables("<initialVariableValues numberOfVar=\"-1\"/>"), "number of <var> cannot be negative", 1},
        {variables("<initialVariableValues numberOfVar=\"1\"><var idx=\"0\" value=\"1\"/><var idx=\"1\" value=\"1\"/>"
                   "</initialVariableValues>"),
         "more <var> elements than specified", 1},
        {variables("<initialVariableValues numberOfVar=\"1\"><var idx=\"0\" weight=\"1\"/></initialVariableValues>"),
         "syntax error", 1},
        {variables("<initialVariableValuesString numberOfVar=\"2\"><var idx=\"0\"/></initialVariableValuesString>"),
         "fewer <var> elements than specified", 1},
        {variables("<integerVariableBranchingWeights numberOfVar=\"2\"><var idx=\"0\"/>"
                   "</integerVariableBranchingWeights>"),
         "fewer <var> elements than specified", 1},
        {objectives("<initialObjectiveValues numberOfObj=\"1\"><obj idx=\"0\" value=\"2\"/></initialObjectiveValues>"),
         "objective index must be negative", 1},
        {objectives("<initialObjectiveValues numberOfObj=\"1\"><obj idx=\"-2\" value=\"2\"/></initialObjectiveValues>"),
         "objective index exceeds limit", 1},
        {objectives("<initialObjectiveValues numberOfObj=\"2\"><obj idx=\"-1\" value=\"2\"/></initialObjectiveValues>"),
         "fewer <obj> elements than specified", 1},
        {objectives("<initialObjectiveValues numberOfObj=\"-1\"/>"), "number of <obj> cannot be negative", 1},
        {objectives("<initialObjectiveBounds numberOfObj=\"1\"><obj idx=\"-1\" lbValue=\"\"/>"
                    "</initialObjectiveBounds>"),
         "expected an integer or floating point value", 1},
        {objectives("<initialObjectiveBounds numberOfObj=\"1\"><obj idx=\"-1\" lbValue=\"1\" lbValue=\"2\"/>"
                    "</initialObjectiveBounds>"),
         "only one lb attribute allowed for this element", 1},
        {constraints("<initialConstraintValues numberOfCon=\"1\"/>"), "expected at least one <con element", 1},
        {constraints("<initialConstraintValues numberOfCon=\"1\"><con idx=\"2\" value=\"0\"/>"
                     "</initialConstraintValues>"),
         "constraint index exceeds upper limit", 1},
        {constraints("<initialConstraintValues numberOfCon=\"1\"><con idx=\"-1\" value=\"0\"/>"
                     "</initialConstraintValues>"),
         "constraint index must be nonnegative", 1},
        {constraints("<initialDualValues numberOfCon=\"1\"><con idx=\"0\" ubDualValue=\"1\" ubDualValue=\"2\"/>"
                     "</initialDualValues>"),
         "only one ub attribute allowed for this element", 1},
        {constraints("<initialDualValues numberOfCon=\"1\"></initialDualValues>"),
         "expected at least one <con> element", 1},
        // Basis statuses and index lists.
        {basis("<basic numberOfEl=\"3\"><el>1</el></basic>"), "fewer data elements than specified", 1},
        {basis("<basic numberOfEl=\"1\"><el mult=\"0\">1</el></basic>"), "mult must be positive", 1},
        {basis("<basic numberOfEl=\"2\"><el mult=\"1\" mult=\"1\">1</el></basic>"), "only one mult attribute allowed",
         1},
        {basis("<basic numberOfEl=\"2\"><el incr=\"1\" incr=\"1\">1</el></basic>"), "only one incr attribute allowed",
         1},
        {basis("<basic numberOfEl=\"1\"><el>1</el><el>0</el></basic>"), "more data elements than specified", 1},
        {basis("<basic numberOfEl=\"-1\"/>"), "number of <el> cannot be negative", 1},
        {basis("<basic numberOfEl=\"3\"><base64BinaryData sizeOf=\"8\">AQAAAAIAAAADAAAA</base64BinaryData></basic>"),
         "base 64 encoded with a size of int different than on this machine", 1},
        {basis("<basic numberOfEl=\"2\"><base64BinaryData sizeOf=\"4\">AQAAAAIAAAADAAAA</base64BinaryData></basic>"),
         "base 64 data length does not match numberOfEl", 1},
        {basis("<basic numberOfEl=\"1\"><base64BinaryData sizeOf=\"4\">12345678</base64BinaryData></basic>"),
         "syntax error", 1},
        {basis("<atLower numberOfEl=\"0\"/><basic numberOfEl=\"0\"/>"), "syntax error", 1},
        {basis("<unknown numberOfEl=\"1\"><el>-1</el></unknown>"), "set variables unknown failed", 1},
        {objectives("<initialBasisStatus><basic numberOfEl=\"1\"><el>0</el></basic></initialBasisStatus>"),
         "set objectives basic failed", 1},
        {constraints("<initialBasisStatus><atLower numberOfEl=\"1\"><el>-1</el></atLower></initialBasisStatus>"),
         "set slacks atLower failed", 1},
        // Special ordered sets.
        {variables("<sosVariableBranchingWeights numberOfSOS=\"-1\"/>"),
         "number of <sos> elements must be nonnegative", 1},
        {variables("<sosVariableBranchingWeights numberOfSOS=\"1\"/>"), "expected at least one <sos> element", 1},
        {variables("<sosVariableBranchingWeights numberOfSOS=\"2\"><sos sosIdx=\"0\" numberOfVar=\"0\"/>"
                   "</sosVariableBranchingWeights>"),
         "fewer <sos> elements than specified", 1},
        {variables("<sosVariableBranchingWeights numberOfSOS=\"1\"><sos sosIdx=\"0\" numberOfVar=\"0\"/>"
                   "<sos sosIdx=\"1\" numberOfVar=\"0\"/></sosVariableBranchingWeights>"),
         "too many SOS branching weights", 1},
        {variables("<sosVariableBranchingWeights numberOfSOS=\"1\"><sos numberOfVar=\"1\"><var idx=\"1\"/></sos>"
                   "</sosVariableBranchingWeights>"),
         "SOS index required", 1},
        {variables("<sosVariableBranchingWeights numberOfSOS=\"1\"><sos sosIdx=\"0\"/></sosVariableBranchingWeights>"),
         "numberOfVar required", 1},
        {variables("<sosVariableBranchingWeights numberOfSOS=\"1\"><sos sosIdx=\"-1\" numberOfVar=\"0\"/>"
                   "</sosVariableBranchingWeights>"),
         "SOS index must be nonnegative", 1},
        {variables("<sosVariableBranchingWeights numberOfSOS=\"1\"><sos sosIdx=\"0\" groupWeight=\"1\" "
                   "groupWeight=\"2\" numberOfVar=\"0\"/></sosVariableBranchingWeights>"),
         "only one groupWeight attribute allowed for this element", 1},
        {variables("<sosVariableBranchingWeights numberOfSOS=\"1\"><sos sosIdx=\"0\" numberOfVar=\"1\">"
                   "<var idx=\"0\"/><var idx=\"1\"/></sos></sosVariableBranchingWeights>"),
         "more <var> elements than specified", 1},
        // Other options of a component.
        {otherVariable("<other name=\"a\"/><other name=\"b\"/>"), "more <otherVariableOptions> than specified", 1},
        {otherObjective("<other name=\"a\"/><other name=\"b\"/>"), "more <otherObjectiveOptions> than specified", 1},
        {otherVariable("<other value=\"a\"/>"), "<other> element requires name attribute", 1},
        {otherVariable("<other name=\"a\" numberOfVar=\"1\" numberOfVar=\"2\"/>"),
         "numberOfVar attribute previously set", 1},
        {otherVariable("<other name=\"a\" numberOfEnumerations=\"-1\"/>"),
         "number of <enumeration> elements cannot be negative", 1},
        {otherVariable("<other name=\"a\" solver=\"x\" solver=\"y\"/>"),
         "only one solver attribute allowed for this element", 1},
        {otherVariable("<other name=\"a\" numberOfVar=\"1\"><var idx=\"0\"/><var idx=\"1\"/></other>"),
         "more <var> elements than specified", 1},
        {otherVariable("<other name=\"a\" numberOfVar=\"1\"><var value=\"0\"/></other>"),
         "<var> element requires idx attribute", 1},
        {otherObjective("<other name=\"a\" numberOfObj=\"1\"><obj idx=\"0\"/></other>"),
         "objective index must be negative", 1},
        {otherVariable("<other name=\"a\" numberOfEnumerations=\"1\"><enumeration value=\"v\"/></other>"),
         "<other> element enumeration requires numberOfEl attribute", 1},
        {otherVariable("<other name=\"a\" numberOfEnumerations=\"1\"><enumeration numberOfEl=\"0\" value=\"v\"/>"
                       "<enumeration numberOfEl=\"0\" value=\"w\"/></other>"),
         "more <enumeration> elements than specified", 1},
        {otherVariable("<other name=\"a\" numberOfEnumerations=\"1\"><enumeration numberOfEl=\"1\" value=\"v\">"
                       "<el>-1</el></enumeration></other>"),
         "set <other> option enumeration failed", 1},
        // Declared enumerations that never come would be written as elements that do not read back.
        {otherVariable("<other name=\"a\" numberOfEnumerations=\"2\"><enumeration numberOfEl=\"0\" value=\"v\"/>"
                       "</other>"),
         "fewer <enumeration> elements than specified", 1},
        {otherVariable("<other name=\"a\" numberOfEnumerations=\"1\"/>"), "fewer <enumeration> elements than specified",
         1},
        {otherObjective("<other name=\"a\" numberOfObj=\"1\" numberOfEnumerations=\"1\"><obj idx=\"-1\"/></other>"),
         "fewer <enumeration> elements than specified", 1},
        // Solver options.
        {optimization("<solverOptions numberOfSolverOptions=\"1\"/>"),
         "expected at least one <solverOption> element", 1},
        {optimization("<solverOptions numberOfSolverOptions=\"2\"><solverOption name=\"a\"/></solverOptions>"),
         "fewer <solverOption> elements than specified", 1},
        {optimization("<solverOptions numberOfSolverOptions=\"-1\"/>"), "number of solver options cannot be negative",
         1},
        {optimization("<solverOptions numberOfSolverOptions=\"1\"><solverOption name=\"a\"/>"
                      "<solverOption name=\"b\"/></solverOptions>"),
         "setSolverOptionContent failed", 1},
        {optimization("<solverOptions numberOfSolverOptions=\"1\"><solverOption value=\"1\"/></solverOptions>"),
         "name attribute must be present", 1},
        {optimization("<solverOptions numberOfSolverOptions=\"1\"><solverOption/></solverOptions>"), "syntax error",
         1},
        {optimization("<solverOptions numberOfSolverOptions=\"1\"><solverOption name=\"a\" numberOfItems=\"1\">"
                      "<item>x</item><item>y</item></solverOption></solverOptions>"),
         "more <item> elements than specified", 1},
        {optimization("<solverOptions numberOfSolverOptions=\"1\"><solverOption name=\"a\" numberOfItems=\"2\">"
                      "<item>x</item></solverOption></solverOptions>"),
         "fewer <item> elements than specified", 1},
        {optimization("<solverOptions numberOfSolverOptions=\"1\"><solverOption name=\"a\" numberOfItems=\"1\"/>"
                      "</solverOptions>"),
         "expected at least one <item> element", 1},
        {optimization("<solverOptions numberOfSolverOptions=\"1\"><solverOption name=\"a\" numberOfItems=\"-1\"/>"
                      "</solverOptions>"),
         "number of items cannot be negative", 1},
        // Line numbers past comments, declarations and multi-line tokens.
        {"<?xml version=\"1.0\"?>\n<ksol>\n<!-- one\ntwo\n-->\n<general><jobID>1</jobID></general></ksol>",
         "syntax error", 6},
        {"<ksol\n  a=\"1\">\n<general>\n  <serviceName>x</serviceName>\n  <serviceName>y</serviceName>\n",
         "only one serviceName element allowed", 5},
    };
    for (const Case& c : cases) {
        const ReadOutcome outcome = readOutcome(c.document);
        const std::string& text = outcome.error;
        // Includes the line break and the fixed words after the message, so the message must match
        // in full; a longer message that merely begins the same way fails.
        const std::string start = kPrefix + c.message + "\nError occurred when reading: ";
        // Compared with the tail of the text, because the part before it varies with what was
        // being read.
        const std::string end = "\nSee line number: " + std::to_string(c.line) + "\n";
        // substr cuts to the length available, so an empty or short error text shows up as a plain
        // mismatch. The document is streamed to tell which row of the table failed.
        EXPECT_EQ(text.substr(0, start.size()), start) << c.document;
        // Must come before the subtraction below: the sizes are unsigned, so for a shorter text
        // the difference would wrap to a huge position and substr would throw std::out_of_range.
        // Being an ASSERT, it ends the whole test and the remaining cases are not run.
        ASSERT_GE(text.size(), end.size()) << c.document;
        EXPECT_EQ(text.substr(text.size() - end.size()), end) << c.document;
        // What a failed read prints last, in this order: the vectors are emptied, the error text
        // is assembled and shown, and the exception is announced. The echoed tokens precede it, so
        // it is compared with the tail of the output. The reader is destroyed within the capture,
        // so its destructor must print nothing after the "throw error" line.
        const std::string diagnostics =
            "empty ksol vectors in ksolerror\nempty ksgl vectors in ksolerror\nemptied all vectors in ksolerror\n"
            "error defined and assigned\nerror: " +
            text + "\nthrow error\n";
        // Guards the subtraction below against wrapping, just as for the error text.
        ASSERT_GE(outcome.out.size(), diagnostics.size()) << c.document;
        EXPECT_EQ(outcome.out.substr(outcome.out.size() - diagnostics.size()), diagnostics) << c.document;
    }
}

// The mends of the element lists, the integer tokens and the counts.
TEST(KsoLReader, CountsAndRunsThatWouldOverflowAreRefused) {
    // These documents carry numbers near or past the limits of a 32-bit int, count attributes
    // given twice, and counts that the entries do not fill. Each must end in a message; none may
    // be stored with a wrapped or half-filled count.
    struct Case {
        std::string document;
        // Held without its line break, which the loop adds. No line number is kept here, as these
        // documents all sit on one line.
        std::string message;
    };
    // In the first case one index is stored and two places are left; adding 2147483647 to 1 would
    // wrap in an int, so a check of that sum could miss the excess. The second runs 0, 2000000000,
    // 4000000000, past the maximum of 2147483647, and the third steps from -1 to -2147483649, one
    // below the minimum. 4294967297 is 2 to the power 32 plus 1 and would pass for 1 if cut to 32
    // bits. The seven base64 characters near the end hold five whole bytes, which is no whole
    // number of four-byte indexes.
    const std::vector<Case> cases = {
        {basis("<basic numberOfEl=\"3\"><el>0</el><el mult=\"2147483647\">1</el></basic>"),
         "more data elements than specified"},
        {basis("<basic numberOfEl=\"3\"><el mult=\"3\" incr=\"2000000000\">0</el></basic>"),
         "integer value out of range"},
        {basis("<basic numberOfEl=\"2\"><el mult=\"2\" incr=\"-2147483648\">-1</el></basic>"),
         "integer value out of range"},
        {basis("<basic numberOfEl=\"1\"><el mult=\"-1\">1</el></basic>"), "mult must be positive"},
        {variables("<initialVariableValues numberOfVar=\"4294967297\"/>"), "integer value out of range"},
        {basis("<basic numberOfEl=\"1\"><el>2147483648</el></basic>"), "integer value out of range"},
        {job("<requiredFiles numberOfPaths=\"99999999999999999999999\"/>"), "integer value out of range"},
        {ksol("<optimization numberOfVariables=\"-2147483649\"/>"), "integer value out of range"},
        // A second count attribute is refused before anything is reallocated for it.
        {otherVariable("<other name=\"a\" numberOfVar=\"1\" numberOfVar=\"2\"><var idx=\"0\"/></other>"),
         "numberOfVar attribute previously set"},
        {otherObjective("<other name=\"a\" numberOfEnumerations=\"0\" numberOfEnumerations=\"1\"/>"),
         "numberOfEnumerations attribute previously set"},
        {variables("<sosVariableBranchingWeights numberOfSOS=\"1\"><sos sosIdx=\"0\" numberOfVar=\"1\" "
                   "numberOfVar=\"5\"><var idx=\"1\"/></sos></sosVariableBranchingWeights>"),
         "numberOfVar attribute previously set"},
        {otherVariable("<other name=\"a\" numberOfEnumerations=\"1\"><enumeration numberOfEl=\"1\" numberOfEl=\"2\" "
                       "value=\"v\"><el>1</el></enumeration></other>"),
         "numberOfEl attribute previously set"},
        {optimization("<solverOptions numberOfSolverOptions=\"1\"><solverOption name=\"a\" numberOfItems=\"1\" "
                      "numberOfItems=\"2\"><item>x</item></solverOption></solverOptions>"),
         "only one numberOfItems attribute allowed"},
        // Declared counts that the entries do not fill are refused, not stored half set.
        {variables("<sosVariableBranchingWeights numberOfSOS=\"1\"><sos sosIdx=\"0\" numberOfVar=\"3\">"
                   "<var idx=\"1\"/></sos></sosVariableBranchingWeights>"),
         "fewer <var> elements than specified"},
        {variables("<sosVariableBranchingWeights numberOfSOS=\"1\"><sos sosIdx=\"0\" numberOfVar=\"2\"/>"
                   "</sosVariableBranchingWeights>"),
         "fewer <var> elements than specified"},
        {basis("<basic numberOfEl=\"2\"/>"), "fewer data elements than specified"},
        {basis("<superbasic numberOfEl=\"1\"><base64BinaryData sizeOf=\"4\"/></superbasic>"),
         "fewer data elements than specified"},
        {otherVariable("<other name=\"a\" numberOfEnumerations=\"1\"><enumeration numberOfEl=\"2\" value=\"v\"/>"
                       "</other>"),
         "fewer data elements than specified"},
        {basis("<basic numberOfEl=\"1\"><base64BinaryData sizeOf=\"4\">AQAAAAI</base64BinaryData></basic>"),
         "base 64 data length does not match numberOfEl"},
    };
    for (const Case& c : cases) {
        // The added line break makes the comparison cover the whole message while ignoring the
        // text that follows it.
        const std::string start = kPrefix + c.message + "\n";
        EXPECT_EQ(readOutcome(c.document).error.substr(0, start.size()), start) << c.document;
    }
}

// Arrays grow as entries arrive: a huge count in a few bytes allocates nothing
// for it, and the entries found are checked against it with the element's own
// message. Only the empty forms store entries the text does not hold, and no
// more than a bounded number of them.
TEST(KsoLReader, HugeCountsAllocateOnlyWhatTheDocumentGives) {
    // Close to the largest 32-bit int but below it, so the range check lets it through and the
    // outcome depends on how the element itself treats its count.
    const std::string huge = "2000000000";
    // Follows the attribute name in the message given when an empty form declares too many
    // entries. 100000 itself is still accepted, as the test of the compact forms shows with that
    // many path pairs.
    const std::string tooMany = " leaves more than 100000 entries empty\n";
    struct Case {
        std::string document;
        // Already ends in its line break, unlike in the table of the previous test, because the
        // shared ending above brings one along; the loop therefore adds none.
        std::string message;
    };
    // Two kinds of element behave differently. Where an empty form stores blank entries, as with
    // <dependencies> or the component options, a huge count alone runs into the bound; once a
    // jobID is present, the same element reports too few instead. Where entries are mandatory, as
    // with <solverOptions>, <var> or <el>, the count is compared with what arrived. The attribute
    // order varies on purpose in some rows, with the count before or after the name, so the result
    // must not depend on it.
    const std::vector<Case> cases = {
        {optimization("<solverOptions numberOfSolverOptions=\"" + huge + "\"/>"),
         "expected at least one <solverOption> element\n"},
        {optimization("<solverOptions numberOfSolverOptions=\"" + huge + "\"><solverOption name=\"a\"/>"
                      "</solverOptions>"),
         "fewer <solverOption> elements than specified\n"},
        {optimization("<solverOptions numberOfSolverOptions=\"1\"><solverOption name=\"a\"/><solverOption "
                      "name=\"b\"/></solverOptions>"),
         "setSolverOptionContent failed\n"},
        {optimization("<variables numberOfOtherVariableOptions=\"" + huge + "\"/>"),
         "numberOfOtherVariableOptions" + tooMany},
        {optimization("<objectives numberOfOtherObjectiveOptions=\"" + huge + "\"/>"),
         "numberOfOtherObjectiveOptions" + tooMany},
        {optimization("<constraints numberOfOtherConstraintOptions=\"" + huge + "\"/>"),
         "numberOfOtherConstraintOptions" + tooMany},
        {otherVariable("<other name=\"a\" numberOfVar=\"" + huge + "\"/>"), "fewer <var> elements than specified\n"},
        {otherObjective("<other numberOfObj=\"" + huge + "\" name=\"a\"><obj idx=\"-1\"/></other>"),
         "fewer <obj> elements than specified\n"},
        {optimization("<constraints numberOfOtherConstraintOptions=\"1\"><other name=\"a\" numberOfCon=\"" + huge +
                      "\"/></constraints>"),
         "fewer <con> elements than specified\n"},
        // An <other> holds items or enumerations: declared items cannot stand beside enumerations.
        {otherVariable("<other name=\"a\" numberOfVar=\"1\" numberOfEnumerations=\"1\"><enumeration numberOfEl=\"0\" "
                       "value=\"v\"/></other>"),
         "fewer <var> elements than specified\n"},
        {otherVariable("<other name=\"a\" numberOfEnumerations=\"" + huge + "\"/>"),
         "fewer <enumeration> elements than specified\n"},
        {basis("<basic numberOfEl=\"" + huge + "\"><el mult=\"1000\">0</el></basic>"),
         "fewer data elements than specified\n"},
        {basis("<basic numberOfEl=\"" + huge + "\"/>"), "fewer data elements than specified\n"},
        {otherVariable("<other name=\"a\" numberOfEnumerations=\"1\"><enumeration value=\"v\" numberOfEl=\"" + huge +
                       "\"><el mult=\"7\" incr=\"0\">1</el></enumeration></other>"),
         "fewer data elements than specified\n"},
        {variables("<initialVariableValues numberOfVar=\"" + huge + "\"><var idx=\"0\" value=\"1\"/>"
                   "</initialVariableValues>"),
         "too few initial values in <initialVariableValues> element\n"},
        {variables("<sosVariableBranchingWeights numberOfSOS=\"1\"><sos sosIdx=\"0\" numberOfVar=\"" + huge +
                   "\"/></sosVariableBranchingWeights>"),
         "fewer <var> elements than specified\n"},
        {job("<dependencies numberOfJobIDs=\"" + huge + "\"/>"), "numberOfJobIDs" + tooMany},
        {job("<dependencies numberOfJobIDs=\"" + huge + "\"><jobID>a</jobID></dependencies>"),
         "too few job IDs in <dependencies> element\n"},
        {job("<requiredFiles numberOfPaths=\"" + huge + "\"></requiredFiles>"), "numberOfPaths" + tooMany},
        {job("<directoriesToDelete numberOfPaths=\"" + huge + "\"/>"), "numberOfPaths" + tooMany},
        {job("<processesToKill numberOfProcesses=\"" + huge + "\"/>"), "numberOfProcesses" + tooMany},
        {job("<inputFilesToMove numberOfPathPairs=\"" + huge + "\"/>"), "numberOfPathPairs" + tooMany},
        {job("<outputDirectoriesToMove numberOfPathPairs=\"" + huge + "\"></outputDirectoriesToMove>"),
         "numberOfPathPairs" + tooMany},
    };
    for (const Case& c : cases) {
        const std::string start = kPrefix + c.message;
        // A read that tried to reserve room for the declared count could fail for lack of memory
        // instead, and its different text would show up here.
        EXPECT_EQ(readOutcome(c.document).error.substr(0, start.size()), start) << c.document;
    }
}

// The compact forms of valid documents: a run holds more indexes than its text
// is long, with or without the component's declared size, and the empty forms
// store the entries they declare.
TEST(KsoLReader, CompactFormsHoldMoreEntriesThanTheirText) {
    // One <el> stands for a whole run: the entry at position i is 0 + i * 1, so the list holds 0
    // to 99999 although the text is under two hundred characters long.
    const std::string run = "<initialBasisStatus><basic numberOfEl=\"100000\"><el mult=\"100000\" incr=\"1\">0</el>"
                            "</basic></initialBasisStatus>";
    // The run is read once without a declared number of variables and once with 100000, whose
    // highest valid index, 99999, is exactly the last one of the run. A limit derived from the
    // length of the document would refuse both.
    for (const std::string& document :
         {ksol("<optimization><variables>" + run + "</variables></optimization>"),
          ksol("<optimization numberOfVariables=\"100000\"><variables>" + run + "</variables></optimization>")}) {
        const ReadOutcome outcome = readOutcome(document, [](const KsOption& o) {
            const IntVector* basic = o.optimization->variables->initialBasisStatus->basic;
            // An ASSERT returns from the function it stands in without a value, so these lambdas
            // have to return void. It also protects the lines below from a null pointer.
            ASSERT_NE(basic, nullptr);
            ASSERT_EQ(basic->numberOfEl, 100000);
            // The last entry is looked at because it shows that the run was expanded to its end: 0
            // + 99999 * 1.
            EXPECT_EQ(basic->el[99999], 99999);
        });
        // Needed beside the checks in the lambda, which do not run at all when the document is
        // refused.
        EXPECT_EQ(outcome.error, "") << document;
    }
    // Empty forms with a count create that many blank entries. 100000 path pairs sit exactly on
    // the bound beyond which the count is refused, while 100 job IDs lie well inside it.
    const ReadOutcome empty = readOutcome(
        job("<dependencies numberOfJobIDs=\"100\"/><inputFilesToMove numberOfPathPairs=\"100000\"/>"),
        [](const KsOption& o) {
            ASSERT_EQ(o.job->dependencies->numberOfJobIDs, 100);
            EXPECT_EQ(o.job->dependencies->jobID[99], "");
            ASSERT_EQ(o.job->inputFilesToMove->numberOfPathPairs, 100000);
            // The last pair exists as an object with empty text, so code that walks the array up
            // to its count meets no null pointer there.
            EXPECT_EQ(o.job->inputFilesToMove->pathPair[99999]->from, "");
        });
    EXPECT_EQ(empty.error, "");
    // Three options are declared and one is given. This is accepted, and the places after the
    // given option are filled with blank ones, unlike in the lists of <var> or <el>, where too few
    // entries are an error.
    const ReadOutcome others = readOutcome(
        optimization("<variables numberOfOtherVariableOptions=\"3\"><other name=\"a\" numberOfVar=\"1\">"
                     "<var idx=\"1\" value=\"x\"/></other></variables>"),
        [](const KsOption& o) {
            const VariableOption* v = o.optimization->variables;
            ASSERT_EQ(v->numberOfOtherVariableOptions, 3);
            EXPECT_EQ(v->other[0]->name, "a");
            ASSERT_EQ(v->other[0]->numberOfVar, 1);
            EXPECT_EQ(v->other[0]->var[0]->idx, 1);
            EXPECT_EQ(v->other[0]->var[0]->value, "x");
            // The blank option at the end of the array has an empty name, although an <other>
            // written in a document must carry one.
            EXPECT_EQ(v->other[2]->name, "");
        });
    EXPECT_EQ(others.error, "");
}

// A character that fits no token stops the read in the scanner, before the grammar sees it. The
// message then has another form than the grammar errors: no common prefix and no excerpt of what
// was being read.
TEST(KsoLReader, SpuriousCharactersFailInTheScanner) {
    struct Case {
        std::string document;
        // The single offending byte, not a whole character: the é of the sixth-last row is two
        // bytes in UTF-8 and the first alone is shown. It is empty where the content is a
        // password, so that nothing of it reaches the message.
        std::string shown;
        int line;
    };
    const std::vector<Case> cases = {
        {general("<serviceURI>http://host/a?b</serviceURI>"), "?", 1},
        {general("<serviceURI>a=b</serviceURI>"), "=", 1},
        {"<ksol/>", "<", 1},
        {"<!DOCTYPE ksol>\n<ksol></ksol>", "<", 1},
        {"<ksol>\n<!-- a\nb\nc -->\n<general>%</general></ksol>", "%", 5},
        {general("<jobID>a&b</jobID>"), "&", 1},
        {basis("<basic numberOfEl=\"1\"><base64BinaryData sizeOf=\"4\">AQ+AAA==</base64BinaryData></basic>"), "+", 1},
        {general("<jobID>caf\xC3\xA9</jobID>"), "\xC3", 1},
        // A NUL byte is a character like any other, not the end of the document.
        {"<ksol><general><jobID>a" + std::string(1, '\0') + "b</jobID></general></ksol>", std::string(1, '\0'), 1},
        {ksol("<general/>") + std::string(1, '\0') + "<ksol>", std::string(1, '\0'), 1},
        // Inside a password the character is not shown.
        {general("<password>ab?cd</password>"), "", 1},
    };
    for (const Case& c : cases) {
        const ReadOutcome outcome = readOutcome(c.document);
        // The whole text is compared, unlike for grammar errors, since every part of it is known.
        // Comparing std::string values goes by length, so a NUL in the middle does not cut the
        // comparison short.
        EXPECT_EQ(outcome.error, "encountered a spurious character in the lexer\nThe first character is: " + c.shown +
                                     "\nSee line number: " + std::to_string(c.line) + "\n")
            << c.document;
        // The diagnostics of a grammar error name ksolerror; their absence shows that the error
        // came straight from the scanner and was not reported a second time.
        EXPECT_EQ(outcome.out.find("ksolerror"), std::string::npos) << c.document;
    }
}

// The scanner names the offending byte, which may be half a UTF-8 character or
// a control character; an error result carrying the message is still XML.
TEST(KsoLReader, SpuriousCharacterMessagesMakeWellFormedErrorResults) {
    // Both bytes are unfit for XML as they stand: 0xC3 without its second byte is not valid UTF-8,
    // and 0x01 is a control character XML 1.0 excludes. When adding a row, note that a hexadecimal
    // escape takes in all hexadecimal digits after it, so the next character must not be one; here
    // it is a backslash or an angle bracket.
    for (const std::string& document : {general("<jobID>caf\xC3\xA9</jobID>"), general("<jobID>a\x01</jobID>")}) {
        const std::string message = readOutcome(document).error;
        // Confirms that the read failed in the scanner; with an empty or different message the
        // check below would prove nothing about the offending byte.
        EXPECT_EQ(message.find("encountered a spurious character in the lexer\n"), 0u) << message;
        EXPECT_WELL_FORMED_XML(kstest::errorResultDocument(message));
    }
}

// The scanner writes the tokens to standard output as it goes. The cases settle what is repeated
// exactly and what is left out.
TEST(KsoLReader, TokensAreEchoedAsTheyAreScanned) {
    struct Case {
        std::string document;
        // Only the beginning of the output, so that a case may leave open what follows it.
        std::string echo;
    };
    // Spacing, line breaks and the kind of quotes come out as written, as in numberOfVar = '1'.
    // The XML declaration and comments are dropped. A plain <ksol> is not echoed either, though
    // one with an attribute is. The content of a password is missing while its tags remain; when
    // it is a number the read fails there, so the row ends at the opening tag.
    const std::vector<Case> cases = {
        {"<ksol><general><jobID>x</jobID></general></ksol>", "<general><jobID>x</jobID></general></ksol>"},
        {"<ksol>\n  <general>\n    <jobID>x</jobID>\n  </general>\n</ksol>\n",
         "\n  <general>\n    <jobID>x</jobID>\n  </general>\n</ksol>\n"},
        {"<?xml version=\"1.0\"?><ksol a=\"1\"><!-- c --><general/>  </ksol>", "<ksol a=\"1\"><general/>  </ksol>"},
        {optimization("<variables><initialVariableValues numberOfVar = '1'><var  idx = \"1\" value=\"2\"/>"
                      "</initialVariableValues></variables>"),
         "<optimization numberOfVariables=\"2\" numberOfObjectives=\"1\" numberOfConstraints=\"2\"><variables>"
         "<initialVariableValues numberOfVar = '1'><var  idx = \"1\" value=\"2\"/></initialVariableValues>"
         "</variables></optimization></ksol>"},
        // The content of a password is never shown, also when it reads as a number.
        {general("<password>secret word</password>"), "<general><password></password></general></ksol>"},
        {general("<password>1234</password>"), "<general><password>"},
    };
    for (const Case& c : cases) {
        const ReadOutcome outcome = readOutcome(c.document);
        // The error is not looked at here, as the last row is meant to fail. For that row the
        // diagnostics follow directly after the expected text.
        EXPECT_EQ(outcome.out.substr(0, c.echo.size()), c.echo) << c.document;
    }
}

// A numeric password is a syntax error, and grammar errors normally show what was being read. Here
// the place for that text must stay empty, both in the message and in the printed copy of it.
TEST(KsoLReader, PasswordGivenAsANumberStaysOutOfTheError) {
    const ReadOutcome outcome = readOutcome(general("<userName>me</userName><password>1234</password>"));
    EXPECT_EQ(outcome.error, kPrefix + "syntax error\nError occurred when reading: \nSee line number: 1\n");
    // Searches the whole output, so it covers the echoed tokens as well as the diagnostics, which
    // repeat the error text.
    EXPECT_EQ(outcome.out.find("1234"), std::string::npos);
}

// Documents that read, each with what it must leave in the option object.
TEST(KsoLReader, ElementsStoreWhatTheyHold) {
    // Each row pairs an accepted document with a check of the tree built from it. Together the
    // rows also record the defaults that apply when an attribute or a value is absent, on which
    // code using the tree may rely.
    struct Case {
        std::string document;
        // Called by readOutcome while the reader is alive, so it must not keep the reference or
        // any pointer taken from it.
        std::function<void(const KsOption&)> check;
    };
    const std::vector<Case> cases = {
        {ksol(""),
         [](const KsOption& o) {
             // An element that does not occur leaves a null pointer, not an empty object, so the
             // pointer has to be tested before it is followed.
             EXPECT_EQ(o.general, nullptr);
             EXPECT_EQ(o.optimization, nullptr);
         }},
        {ksol("<general/>"),
         [](const KsOption& o) {
             ASSERT_NE(o.general, nullptr);
             EXPECT_EQ(o.general->jobID, "");
             // Being present does not create an element's children: <general/> gives an object
             // with empty strings, but its optional parts stay null.
             EXPECT_EQ(o.general->instanceLocation, nullptr);
             EXPECT_EQ(o.general->contact, nullptr);
             EXPECT_EQ(o.general->otherOptions, nullptr);
         }},
        {ksol("<optionHeader><name>n</name><description>  a &lt; b </description><licence/></optionHeader>"),
         [](const KsOption& o) {
             ASSERT_NE(o.optionHeader, nullptr);
             EXPECT_EQ(o.optionHeader->name, "n");
             // Blanks before the text are dropped and those after it are kept, so "  a &lt; b "
             // becomes "a < b " with the entity resolved.
             EXPECT_EQ(o.optionHeader->description, "a < b ");
             EXPECT_EQ(o.optionHeader->licence, "");
         }},
        {general("<jobID> abc </jobID><contact transportType=\"smtp\">a@b</contact><instanceLocation/>"),
         [](const KsOption& o) {
             EXPECT_EQ(o.general->jobID, "abc ");
             EXPECT_EQ(o.general->contact->transportType, "smtp");
             EXPECT_EQ(o.general->contact->value, "a@b");
             // An empty <instanceLocation/> still creates the object and gives it the default
             // type, local.
             EXPECT_EQ(o.general->instanceLocation->locationType, "local");
             EXPECT_EQ(o.general->instanceLocation->value, "");
         }},
        {general("<serviceURI>a&amp;b &lt;c&gt;</serviceURI><otherOptions numberOfOtherOptions=\"1\">"
                 "<other name=\"x &quot;y&quot;\" value='&apos;1&apos; &amp; &lt;2&gt;'/></otherOptions>"),
         [](const KsOption& o) {
             EXPECT_EQ(o.general->serviceURI, "a&b <c>");
             // Entities are resolved in attribute values too, within both kinds of quotes: the
             // name is written in double quotes and the value in single ones.
             EXPECT_EQ(o.general->otherOptions->entries[0]->name, "x \"y\"");
             EXPECT_EQ(o.general->otherOptions->entries[0]->value, "'1' & <2>");
         }},
        {system("<minDiskSpace unit=\"kilobyte\">5</minDiskSpace><minCPUSpeed description=\"d\">1e9</minCPUSpeed>"
                "<minMemorySize>10000000000</minMemorySize><minCPUNumber>8</minCPUNumber>"),
         [](const KsOption& o) {
             EXPECT_EQ(o.system->minDiskSpace->unit, "kilobyte");
             EXPECT_EQ(o.system->minDiskSpace->value, 5);
             // The unit was not given, so this is the default; the description of the same element
             // shows that one attribute can be set without the other.
             EXPECT_EQ(o.system->minCPUSpeed->unit, "hertz");
             EXPECT_EQ(o.system->minCPUSpeed->description, "d");
             EXPECT_EQ(o.system->minCPUSpeed->value, 1e9);
             // Past the range of a 32-bit int, yet accepted: this value is read as a floating
             // point number, so the integer range check does not apply. minCPUNumber differs, as
             // 1.5 there is a syntax error.
             EXPECT_EQ(o.system->minMemorySize->value, 1e10);
             EXPECT_EQ(o.system->minCPUNumber->value, 8);
         }},
        {job("<maxTime unit=\"minute\"/><dependencies numberOfJobIDs=\"2\"/>"
             "<inputFilesToMove numberOfPathPairs=\"1\"><pathPair from=\"a\" to=\"b\" makeCopy=\"True\"/>"
             "</inputFilesToMove><outputFilesToMove numberOfPathPairs=\"1\"><pathPair makeCopy='true' to='d' "
             "from='c'></pathPair></outputFilesToMove>"),
         [](const KsOption& o) {
             EXPECT_EQ(o.job->maxTime->unit, "minute");
             // A <maxTime> without content means no limit in effect: the value becomes the largest
             // double while the unit is kept.
             EXPECT_EQ(o.job->maxTime->value, DBL_MAX);
             ASSERT_EQ(o.job->dependencies->numberOfJobIDs, 2);
             EXPECT_EQ(o.job->dependencies->jobID[1], "");
             // Letter case matters: "True" leaves the flag false, whereas "true" in the second
             // pair sets it.
             EXPECT_FALSE(o.job->inputFilesToMove->pathPair[0]->makeCopy);
             // The second pair names its attributes in another order and in single quotes, and
             // each must still land in its own field.
             EXPECT_EQ(o.job->outputFilesToMove->pathPair[0]->from, "c");
             EXPECT_TRUE(o.job->outputFilesToMove->pathPair[0]->makeCopy);
         }},
        {ksol("<optimization><variables><initialVariableValues numberOfVar=\"1\"><var idx=\"2\" value=\"1.5\"/>"
              "</initialVariableValues></variables></optimization>"),
         [](const KsOption& o) { EXPECT_EQ(o.optimization->variables->initialVariableValues->entries[0]->idx, 2); }},
        {variables("<initialVariableValues numberOfVar=\"2\"><var idx=\"1\" value=\"INF\"/><var idx=\"0\" "
                   "value=\" -2.5e1 \"></var></initialVariableValues>"
                   "<initialVariableValuesString numberOfVar=\"2\"><var idx=\"0\"/><var idx=\"1\" value=\"\"/>"
                   "</initialVariableValuesString>"
                   "<integerVariableBranchingWeights numberOfVar=\"1\"><var idx=\"1\"/>"
                   "</integerVariableBranchingWeights>"),
         [](const KsOption& o) {
             const VariableOption* v = o.optimization->variables;
             // INF is stored as the largest finite double, not as an infinity. Entries keep the
             // order of the document: the first one here has idx 1.
             EXPECT_EQ(v->initialVariableValues->entries[0]->value, DBL_MAX);
             // Blanks inside the quotes are skipped around the number, and -2.5e1 is -25 exactly.
             EXPECT_EQ(v->initialVariableValues->entries[1]->value, -25);
             EXPECT_EQ(v->initialVariableValuesString->entries[0]->value, "48r 87e WY EUV e7 df");
             EXPECT_EQ(v->initialVariableValuesString->entries[1]->value, "");
             EXPECT_EQ(v->integerVariableBranchingWeights->entries[0]->idx, 1);
             // A branching weight that is not given counts as 1.0.
             EXPECT_EQ(v->integerVariableBranchingWeights->entries[0]->value, 1.0);
         }},
        {objectives("<initialObjectiveValues numberOfObj=\"1\"><obj idx=\"-1\" value=\"NaN\"/>"
                    "</initialObjectiveValues><initialObjectiveBounds numberOfObj=\"1\"><obj idx=\"-1\"/>"
                    "</initialObjectiveBounds>"),
         [](const KsOption& o) {
             const ObjectiveOption* obj = o.optimization->objectives;
             // NaN compares unequal to everything, itself included, so EXPECT_EQ could not be
             // used.
             EXPECT_TRUE(std::isnan(obj->initialObjectiveValues->entries[0]->value));
             // With neither bound given the range is as wide as a double allows, from -DBL_MAX to
             // DBL_MAX.
             EXPECT_EQ(obj->initialObjectiveBounds->entries[0]->lbValue, -DBL_MAX);
             EXPECT_EQ(obj->initialObjectiveBounds->entries[0]->ubValue, DBL_MAX);
         }},
        {ksol("<optimization numberOfObjectives=\"2\"><objectives><initialObjectiveBounds numberOfObj=\"1\">"
              "<obj idx=\"-2\" ubValue=\"-INF\"/></initialObjectiveBounds></objectives></optimization>"),
         [](const KsOption& o) {
             // The default for this field is +DBL_MAX, so the negative value proves that the
             // attribute was read. The index -2 is valid because this document declares two
             // objectives.
             EXPECT_EQ(o.optimization->objectives->initialObjectiveBounds->entries[0]->ubValue, -DBL_MAX);
         }},
        {constraints("<initialDualValues numberOfCon=\"1\"><con idx=\"0\" ubDualValue=\"3\"/></initialDualValues>"),
         [](const KsOption& o) {
             // Dual values share the type used for bounds, but not its defaults: the missing lower
             // value is 0 here, where an objective bound would get -DBL_MAX.
             const IndexBounds* duals = o.optimization->constraints->initialDualValues->entries[0];
             EXPECT_EQ(duals->lbValue, 0);
             EXPECT_EQ(duals->ubValue, 3);
         }},
        {basis("<basic numberOfEl=\"4\"><el mult=\"2\">5</el><el mult=\"2\" incr=\"-1\">9</el></basic>"
               "<isFree numberOfEl=\"3\"><base64BinaryData sizeOf=\"4\">AQAAAAIAAAD///9/</base64BinaryData></isFree>"
               "<unknown numberOfEl=\"0\"/>"),
         [](const KsOption& o) {
             const BasisStatus* b = o.optimization->variables->initialBasisStatus;
             ASSERT_EQ(b->basic->numberOfEl, 4);
             // Two runs in one list. 5 with mult 2 and no incr repeats as 5, 5; 9 with mult 2 and
             // incr -1 gives 9, 8. The multiplicities add up to the declared 4.
             EXPECT_EQ(std::vector<int>(b->basic->el, b->basic->el + 4), (std::vector<int>{5, 5, 9, 8}));
             ASSERT_EQ(b->isFree->numberOfEl, 3);
             // The same kind of list given as base64: sixteen characters carry twelve bytes, three
             // ints of four bytes each, as sizeOf and numberOfEl declare. The largest int as the
             // last entry shows that its high byte is kept.
             EXPECT_EQ(std::vector<int>(b->isFree->el, b->isFree->el + 3), (std::vector<int>{1, 2, 2147483647}));
             // A status declared with no entries is an object whose count is 0, while one that
             // does not occur is null. Code that reads the statuses has to expect both.
             EXPECT_EQ(b->unknown->numberOfEl, 0);
             EXPECT_EQ(b->atLower, nullptr);
         }},
        {variables("<sosVariableBranchingWeights numberOfSOS=\"1\"><sos sosIdx=\"0\" numberOfVar=\"2\">"
                   "<var idx=\"1\"/><var idx=\"0\" value=\"2.5\"/></sos></sosVariableBranchingWeights>"),
         [](const KsOption& o) {
             const SOSWeights* sos = o.optimization->variables->sosVariableBranchingWeights->sos[0];
             // The weight of the set and that of its first variable are both missing in the
             // document, and each falls back to 1.0.
             EXPECT_EQ(sos->groupWeight, 1.0);
             EXPECT_EQ(sos->var[0]->value, 1.0);
             EXPECT_EQ(sos->var[1]->idx, 0);
             EXPECT_EQ(sos->var[1]->value, 2.5);
         }},
        {otherVariable("<other name=\"a\" numberOfVar=\"1\" type=\"numeric\"><var idx=\"0\" value=\"x\" "
                       "lbValue=\"0\"/></other>"),
         [](const KsOption& o) {
             const OtherComponentOption* other = o.optimization->variables->other[0];
             EXPECT_EQ(other->name, "a");
             EXPECT_EQ(other->type, "numeric");
             // Values and bounds of these options stay text and are not converted, even when the
             // option says its type is numeric; hence the comparison with "0".
             EXPECT_EQ(other->var[0]->value, "x");
             EXPECT_EQ(other->var[0]->lbValue, "0");
         }},
        {otherObjective("<other name=\"e\" numberOfEnumerations=\"1\"><enumeration numberOfEl=\"2\" value=\"v\" "
                        "description=\"d\"><el mult=\"2\" incr=\"-1\">-1</el></enumeration></other>"),
         [](const KsOption& o) {
             const OtherOptionEnumeration* e = o.optimization->objectives->other[0]->enumeration[0];
             EXPECT_EQ(e->value, "v");
             // The run starts at -1 and steps by -1, so its second entry is -2. Negative indexes
             // are right here because the enumeration belongs to an objective; for a variable, -1
             // is refused.
             EXPECT_EQ(e->el[1], -2);
         }},
        {optimization("<solverOptions numberOfSolverOptions=\"2\"><solverOption name=\"max_iter\" solver=\"ipopt\" "
                      "type=\"integer\" value=\"100\"/><solverOption name=\"cuts\" numberOfItems=\"3\">"
                      "<item>  a b </item><item/><item></item></solverOption></solverOptions>"),
         [](const KsOption& o) {
             ASSERT_EQ(o.getNumberOfSolverOptions(), 2);
             EXPECT_EQ(o.getSolverOptions("ipopt")[0]->value, "100");
             const SolverOption* cuts = o.optimization->solverOptions->solverOption[1];
             // Both ways of writing an empty item count towards the declared three.
             ASSERT_EQ(cuts->numberOfItems, 3);
             // Items follow the same rule as other text: the blanks in front go and the one at the
             // end stays.
             EXPECT_EQ(cuts->item[0], "a b ");
             EXPECT_EQ(cuts->item[2], "");
         }},
        {"<ksol><general><jobID>a</jobID></general><optimization numberOfVariables=|2'/></ksol>",
         [](const KsOption& o) { EXPECT_EQ(o.optimization->numberOfVariables, 2); }},
    };
    for (const Case& c : cases) {
        const ReadOutcome outcome = readOutcome(c.document, c.check);
        // Catches the documents that are refused, for which the row's check was never called.
        EXPECT_EQ(outcome.error, "") << c.document;
    }
}

// Works without readOutcome because the returned pointer must be compared with a member of the
// reader, and so both have to be alive together.
TEST(KsoLReader, OwnsTheOptionItReturns) {
    KsoLReader reader;
    testing::internal::CaptureStdout();
    const KsOption* option = reader.readKsoL(general("<jobID>j</jobID>"));
    // Ends the capture and drops the output. It has to come before the readOutcome call below,
    // which starts a capture of its own.
    testing::internal::GetCapturedStdout();
    // The same object, not a copy: the caller must not delete it and may use it only as long as
    // the reader lives.
    EXPECT_EQ(option, reader.m_option);
    EXPECT_EQ(option->general->jobID, "j");

    // A reader deleted after failing inside an index list, or without reading, leaves nothing behind.
    readOutcome(basis("<basic numberOfEl=\"3\"><el mult=\"2\">1</el><el>x</el></basic>"));
    // Destroyed at the end of the test without having read anything, so the destructor has to cope
    // with the state the constructor leaves.
    KsoLReader unused;
}

// An error the scanner cannot report in another way ends the process, so this cannot be checked
// within the test process itself.
TEST(KsoLScanner, FatalErrorsEndTheProcessWithTheScannerPrefix) {
    // Runs the block in a child process and passes if that process exits with status 2 and its
    // standard error matches the text. The scanner has been initialised but given no input buffer,
    // which makes setting a line number fatal. It is not released in the block, since the child
    // ends there.
    EXPECT_EXIT(
        {
            void* scanner = nullptr;
            ksollex_init(&scanner);
            ksolset_lineno(1, scanner);
        },
        ::testing::ExitedWithCode(2), "ksolset_lineno called with no buffer");
}

}  // namespace
