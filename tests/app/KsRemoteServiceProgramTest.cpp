/*
 * Runs the program against a scripted SOAP service and checks the requests it sends, what it
 * prints and what it writes to files. The first tests work from tables of cases: runAgainst starts
 * the program as a process of its own in a fresh folder with the input files, and methodOf and
 * partOf take the recorded requests apart afterwards. The tests near the end call the service
 * methods inside the test process instead. They point g_options at a record on the stack, so the
 * pointer has to be set before the first call and cleared before the record goes away.
 */
#include "ErrorResult.h"
#include "KsServiceMethods.h"
#include "KsSolverServiceOptions.h"
#include "FakeSoapService.h"
#include "KsMpsConverter.h"
#include "KsNlConverter.h"
#include "KsOption.h"
#include "KsVersion.h"
#include "KsiLWriter.h"
#include "KsoLWriter.h"
#include "ProgramRun.h"
#include "ResultText.h"
#include "TextCheck.h"
#include "XmlCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using apptest::ProgramRun;
using apptest::TempFolder;
using kstest::ReplyMode;
using kstest::ScriptedReply;

// The test process sets this just before a run, and the program gets it through the environment it
// inherits.
const char kTimeoutVariable[] = "KS_SERVICE_TIMEOUT";

// The document a solve sends as its ksol part when no options are given. It is spelled out rather
// than built with KsoLWriter, so a change to a single byte of what the program sends shows up as a
// failure.
const char kMinimalKsol[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ksol xmlns=\"kssolverservice.example.org\" "
    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"kssolverservice.example.org http://kssolverservice.example.org/schemas/2.0/KsoL.xsd\">"
    "</ksol>";

// These short documents are compared as text with what the service received or what the program
// wrote, so the program has to pass them on unchanged.
const char kKsil[] = "<ksil><instanceHeader/></ksil>";
// With this document retrieve and kill have a job to name; without one they fail with "there is no
// JobID". A send that is given it also skips the getJobID request.
const char kKsol[] = "<ksol><general><jobID>mine</jobID></general></ksol>";
const char kKspl[] = "<kspl><request/></kspl>";
const char kKsrl[] = "<ksrl><general><generalStatus type=\"normal\"/></general></ksrl>";

// This sample model has to be installed at this path. The expected documents are converted from
// the same file that the program is told to read.
const std::string kAfiro = "/usr/share/coin/Data/Sample/afiro.mps";

// What the MPS reader prints while it reads afiro.
const char kAfiroReadNotice[] =
    "Coin0001I At line 1 NAME          AFIRO\nCoin0001I At line 2 ROWS\nCoin0001I At line 31 COLUMNS\n"
    "Coin0001I At line 78 RHS\nCoin0001I At line 83 ENDATA\nCoin0002I Problem AFIRO has 27 rows, 32 columns and "
    "83 elements\n";

// The KsiL text of the MPS or nl file as the program converts it.
template <typename Converter>
std::string ksilOf(const std::string& file) {
    // The instance is created first and only then written as text. Since the expected text comes
    // from the converter classes themselves, the tests that use it check that the model is
    // converted and sent, not that the conversion is right.
    Converter converter(file);
    converter.createKsInstance();
    KsiLWriter writer;
    return writer.writeKsiL(converter.m_instance);
}

std::string ksilOfMps(const std::string& file) { return ksilOf<KsMpsConverter>(file); }

// Builds the ksol text expected when the program makes its own options. An empty identifier is
// left unset instead of being set to an empty string, which gives the document that knock sends
// without -ksol.
std::string jobDocument(const std::string& jobID) {
    KsOption option;
    if (!jobID.empty()) option.setJobID(jobID);
    KsoLWriter writer;
    return writer.writeKsoL(&option);
}

// The text of the named string part of a recorded request; "<none>" when it has none.
std::string partOf(const std::string& request, const std::string& name) {
    // A part is found by its exact opening tag, type attribute and CDATA start included, so a part
    // written in another form counts as absent.
    const std::string open = "<" + name + " xsi:type=\"xsd:string\"><![CDATA[";
    const size_t start = request.find(open);
    const size_t end = request.find("]]></" + name + ">", start);
    // When the opening tag is missing, start is npos, the second search begins past the end and
    // finds nothing either. A part that is there but empty gives an empty string instead, so the
    // two can be told apart: a getJobID request has an empty ksol part and no ksil part.
    if (start == std::string::npos || end == std::string::npos) return "<none>";
    return request.substr(start + open.size(), end - start - open.size());
}

// Takes the method from the SOAPAction header: the text between the # and the closing quote, for
// example send from "KsSolverService#send".
std::string methodOf(const std::string& request) {
    const size_t at = request.find("SOAPAction: \"KsSolverService#");
    if (at == std::string::npos) return "<none>";
    // 29 is the length of the text searched for above: 12 for the header name with its colon and
    // blank, 1 for the quote, 15 for KsSolverService and 1 for the #. It has to change along with
    // that text.
    const size_t start = at + 29;
    return request.substr(start, request.find('"', start) - start);
}

// One request the service should have recorded. Only the parts listed here are compared, so an
// additional part in the request goes unnoticed.
struct Sent {
    std::string method;
    // The parts expected, name and text.
    std::vector<std::pair<std::string, std::string>> parts;
};

// One run that should succeed. Both replies and sent follow the order of the calls, so a send
// without options has its getJobID entry ahead of its own in each list. An empty file name means
// that no output file is checked.
struct RemoteCase {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<ScriptedReply> replies;
    std::vector<Sent> sent;
    // What follows the banner on standard output.
    std::string out;
    // A file the run leaves, with its text.
    std::string file;
    std::string fileText;
};

// The input files the cases name: in.ksil, in.ksol and in.kspl.
void writeInputFiles(const TempFolder& folder) {
    folder.write("in.ksil", kKsil);
    folder.write("in.ksol", kKsol);
    folder.write("in.kspl", kKspl);
}

// Runs the program in folder, which is why names such as in.ksil work without a path. The address
// is known only once the service exists, so the cases write URL in its place. The arguments are a
// copy, and filling in the address leaves the case table as it was.
ProgramRun runAgainst(const kstest::FakeSoapService& service, std::vector<std::string> arguments,
                      const TempFolder& folder) {
    for (std::string& a : arguments) {
        if (a == "URL") a = service.location();
        // The scanner keeps the quotes of a quoted value; the agent drops them.
        if (a == "\"URL\"") a = "\"" + service.location() + "\"";
    }
    return apptest::runProgram(KS_SOLVER_SERVICE_PROGRAM, arguments, folder.path());
}

// An answer goes to the file named by -ksrl or -ksplOutput where a case gives one, byte for byte,
// and otherwise to standard output with a line break added. Standard output is compared whole, so
// nothing else may be printed. The answer to a send is printed as 1 or 0, not as true or false.
TEST(KsRemoteServiceProgram, EachMethodSendsItsDocumentsAndWritesTheAnswerWhereItGoes) {
    // Cases without -serviceMethod are solves. For an MPS model the notices of the reader come out
    // ahead of the answer, so out starts with kAfiroReadNotice there.
    const std::vector<RemoteCase> cases = {
        {"solve to standard output",
         {"-serviceLocation", "URL", "-ksil", "in.ksil", "-ksol", "in.ksol"},
         {{ReplyMode::whole, kstest::soapAnswer("solve", kKsrl)}},
         {{"solve", {{"ksil", kKsil}, {"ksol", kKsol}}}},
         std::string(kKsrl) + "\n", "", ""},
        {"solve without options sends the minimal document",
         {"-serviceLocation", "URL", "-ksil", "in.ksil", "-ksrl", "r.ksrl"},
         {{ReplyMode::whole, kstest::soapAnswer("solve", kKsrl)}},
         {{"solve", {{"ksil", kKsil}, {"ksol", kMinimalKsol}}}},
         "", "r.ksrl", kKsrl},
        {"solve of an MPS file sends it as KsiL",
         {"-serviceLocation", "URL", "-mps", kAfiro},
         {{ReplyMode::whole, kstest::soapAnswer("solve", kKsrl)}},
         {{"solve", {{"ksil", ksilOfMps(kAfiro)}, {"ksol", kMinimalKsol}}}},
         kAfiroReadNotice + std::string(kKsrl) + "\n", "", ""},
        {"send of an MPS file with options",
         {"-serviceLocation", "URL", "-serviceMethod", "send", "-mps", kAfiro, "-ksol", "in.ksol"},
         {{ReplyMode::whole, kstest::soapAnswer("send", "true")}},
         {{"send", {{"ksil", ksilOfMps(kAfiro)}, {"ksol", kKsol}}}},
         kAfiroReadNotice + std::string("Result of send: 1\n"), "", ""},
        {"getJobID",
         {"-serviceLocation", "URL", "-serviceMethod", "getJobID"},
         {{ReplyMode::whole, kstest::soapAnswer("getJobID", "job-17")}},
         {{"getJobID", {{"ksol", ""}}}},
         "job-17\n", "", ""},
        {"send asks for a job identifier first",
         {"-serviceLocation", "URL", "-serviceMethod", "send", "-ksil", "in.ksil"},
         {{ReplyMode::whole, kstest::soapAnswer("getJobID", "job-17")},
          {ReplyMode::whole, kstest::soapAnswer("send", "true")}},
         {{"getJobID", {{"ksol", ""}}}, {"send", {{"ksil", kKsil}, {"ksol", jobDocument("job-17")}}}},
         "Result of send: 1\n", "", ""},
        {"send with options",
         {"-serviceLocation", "URL", "-serviceMethod", "send", "-ksil", "in.ksil", "-ksol", "in.ksol"},
         {{ReplyMode::whole, kstest::soapAnswer("send", "false")}},
         {{"send", {{"ksil", kKsil}, {"ksol", kKsol}}}},
         "Result of send: 0\n", "", ""},
        {"knock to the KspL output file",
         {"-serviceLocation", "URL", "-serviceMethod", "knock", "-ksplInput", "in.kspl", "-ksplOutput", "out.kspl"},
         {{ReplyMode::whole, kstest::soapAnswer("knock", "<kspl>jobs</kspl>")}},
         {{"knock", {{"kspl", kKspl}, {"ksol", jobDocument("")}}}},
         "", "out.kspl", "<kspl>jobs</kspl>"},
        {"knock to standard output",
         {"-serviceLocation", "URL", "-serviceMethod", "knock", "-ksol", "in.ksol"},
         {{ReplyMode::whole, kstest::soapAnswer("knock", "<kspl>jobs</kspl>")}},
         {{"knock", {{"kspl", ""}, {"ksol", kKsol}}}},
         "<kspl>jobs</kspl>\n", "", ""},
        {"retrieve to the KsrL file",
         {"-serviceLocation", "URL", "-serviceMethod", "retrieve", "-ksol", "in.ksol", "-ksrl", "r.ksrl"},
         {{ReplyMode::whole, kstest::soapAnswer("retrieve", kKsrl)}},
         {{"retrieve", {{"ksol", kKsol}}}},
         "", "r.ksrl", kKsrl},
        {"kill to standard output",
         {"-serviceLocation", "URL", "-serviceMethod", "kill", "-ksol", "in.ksol"},
         {{ReplyMode::whole, kstest::soapAnswer("kill", "<kspl>killed</kspl>")}},
         {{"kill", {{"ksol", kKsol}}}},
         "<kspl>killed</kspl>\n", "", ""},
        {"a location in double quotes",
         {"-serviceLocation", "\"URL\"", "-serviceMethod", "getJobID"},
         {{ReplyMode::whole, kstest::soapAnswer("getJobID", "q")}},
         {{"getJobID", {{"ksol", ""}}}},
         "q\n", "", ""},
    };
    for (const RemoteCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder and a new service for each case keep the files and requests of one run out
        // of the checks of the next.
        TempFolder folder;
        writeInputFiles(folder);
        kstest::FakeSoapService service(c.replies);
        const ProgramRun r = runAgainst(service, c.arguments, folder);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, getVersionBanner() + c.out);
        if (!c.file.empty()) {
            EXPECT_EQ(kstest::readTextFile(folder.file(c.file)), c.fileText);
        }
        const std::vector<std::string> requests = service.requests();
        // This has to be an assertion that ends the test, because the loop below indexes requests
        // by position in sent. It also catches a getJobID request that was not called for.
        ASSERT_EQ(requests.size(), c.sent.size());
        for (size_t i = 0; i < c.sent.size(); ++i) {
            EXPECT_EQ(methodOf(requests[i]), c.sent[i].method);
            for (const auto& part : c.sent[i].parts) {
                EXPECT_EQ(partOf(requests[i], part.first), part.second) << part.first;
            }
        }
    }
}

// One run that should end in an error result. The last argument may be a TIMEOUT= entry, which the
// test takes out and turns into the environment variable, so the program does not get it as an
// argument.
struct ErrorCase {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<ScriptedReply> replies;
    // The message of the error result, or the whole result when it starts with "<?xml".
    std::string message;
    // Where the error result goes; standard output when empty.
    std::string resultFile;
    // The number of requests the service should have recorded. 0 stands for a failure found before
    // the service is reached, such as a missing job or a bad port, and 1 for one that comes from
    // its reply or its silence.
    size_t connections;
    // What the run prints before the error result.
    std::string printed;
};

// The exit code is 0 and standard error stays empty for these failures too. A caller learns of
// them from the error result, on standard output or in the -ksrl file, and not from the way the
// program ends.
TEST(KsRemoteServiceProgram, FailuresBecomeErrorResultsAndTheRunEndsWithZero) {
    const std::string fault = "There was a communication problem with server, SOAP error message: ";
    // A label in a domain name may have at most 63 characters, so one of 64 fails to resolve
    // whatever name server the machine uses.
    const std::string unresolvable = std::string(64, 'b') + ".invalid";
    const std::string gams = "trying to convert Gams control file to ksil without GAMSUTILS configured";
    // The cut-off reply announces 100 bytes in Content-Length but carries only a 16-character tag,
    // hence "16 of the 100 bytes" in its message. The send whose getJobID gets a 404 expects 1
    // connection, so no send request may follow. The GAMS and missing MPS cases also print their
    // message before the result, and printed holds that text.
    const std::vector<ErrorCase> cases = {
        {"retrieve without a job", {"-serviceLocation", "URL", "-serviceMethod", "retrieve"}, {}, "there is no JobID",
         "", 0, ""},
        {"kill without a job", {"-serviceLocation", "URL", "-serviceMethod", "kill", "-ksrl", "e.ksrl"}, {},
         "there is no JobID", "e.ksrl", 0, ""},
        {"send without a location", {"-serviceMethod", "send", "-ksil", "in.ksil"}, {},
         "please specify service location (url)", "", 0, ""},
        {"knock without a location", {"-serviceMethod", "knock"}, {}, "please specify service location (url)", "",
         0, ""},
        {"kill without a location", {"-serviceMethod", "kill"}, {}, "please specify service location (url)", "", 0,
         ""},
        {"a fault to a solve",
         {"-serviceLocation", "URL", "-ksil", "in.ksil", "-ksrl", "e.ksrl"},
         {{ReplyMode::whole, kstest::soapFault("no solver")}},
         kstest::errorResultDocument(fault + "no solver"), "e.ksrl", 1, ""},
        {"a fault to getJobID: nothing is kept as the job",
         {"-serviceLocation", "URL", "-serviceMethod", "getJobID"},
         {{ReplyMode::whole, kstest::soapFault("busy")}},
         kstest::errorResultDocument(fault + "busy"), "", 1, ""},
        {"send stops when getJobID fails",
         {"-serviceLocation", "URL", "-serviceMethod", "send", "-ksil", "in.ksil"},
         {{ReplyMode::whole, kstest::httpReply("HTTP/1.1 404 Not Found", "<html/>", "text/html")}},
         kstest::errorResultDocument("we had a problem contacting the server which we cannot figure out -- check "
                                     "address of server (the server answered HTTP/1.1 404 Not Found)"),
         "", 1, ""},
        {"a cut-off reply",
         {"-serviceLocation", "URL", "-serviceMethod", "retrieve", "-ksol", "in.ksol"},
         {{ReplyMode::whole, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<retrieveReturn>"}},
         "the reply of the solver service was cut off: 16 of the 100 bytes of its body arrived", "", 1, ""},
        {"a name that cannot resolve",
         {"-serviceLocation", "http://" + unresolvable + ":8080/ks", "-serviceMethod", "getJobID"},
         {},
         "cannot resolve the domain name:  " + unresolvable, "", 0, ""},
        {"an https location", {"-serviceLocation", "https://localhost/ks", "-ksil", "in.ksil"}, {},
         "https service locations are not supported", "", 0, ""},
        {"a port out of range", {"-serviceLocation", "http://localhost:70000/ks", "-serviceMethod", "knock"}, {},
         "the port of the service location is not a number from 1 to 65535: 70000", "", 0, ""},
        {"a remote solve from a GAMS control file", {"-serviceLocation", "URL", "-dat", "m.gms"}, {}, gams, "", 0,
         gams + "\n"},
        {"an MPS file that cannot be read", {"-serviceLocation", "URL", "-mps", "missing.mps"}, {},
         "the MPS file missing.mps could not be read (Coin6001E Unable to open mps input file missing.mps)", "", 0,
         "Coin6001E Unable to open mps input file missing.mps\nthe MPS file missing.mps could not be read "
         "(Coin6001E Unable to open mps input file missing.mps)\n"},
        {"a silent service", {"-serviceLocation", "URL", "-ksil", "in.ksil", "TIMEOUT=0.3"},
         {{ReplyMode::silent, ""}}, "the solver service sent nothing for 0.3 seconds", "", 1, ""},
        {"a bad timeout", {"-serviceLocation", "URL", "-ksil", "in.ksil", "TIMEOUT=soon"}, {},
         "KS_SERVICE_TIMEOUT is not a number of seconds above 0: soon", "", 0, ""},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        writeInputFiles(folder);
        kstest::FakeSoapService service(c.replies);
        std::vector<std::string> arguments = c.arguments;
        // 8 is the length of TIMEOUT=, so TIMEOUT=0.3 sets the variable to 0.3. A case needs at
        // least one argument for back() to be valid. The variable is removed again after the run,
        // or the cases that follow would run with it.
        if (arguments.back().rfind("TIMEOUT=", 0) == 0) {
            ::setenv(kTimeoutVariable, arguments.back().substr(8).c_str(), 1);
            arguments.pop_back();
        }
        const ProgramRun r = runAgainst(service, arguments, folder);
        ::unsetenv(kTimeoutVariable);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        // Both forms of message end up as a full document. One that already starts with an XML
        // declaration is taken as it is, since wrapping it again would put a whole document inside
        // the message of another.
        const std::string expected =
            c.message.rfind("<?xml", 0) == 0 ? c.message : kstest::errorResultDocument(c.message);
        EXPECT_WELL_FORMED_XML(expected);
        // On standard output the result follows the banner and the printed text and ends with a
        // line break. In a file it stands alone, without that line break.
        if (c.resultFile.empty()) {
            EXPECT_EQ(r.out, getVersionBanner() + c.printed + expected + "\n");
        } else {
            EXPECT_EQ(kstest::readTextFile(folder.file(c.resultFile)), expected);
            EXPECT_EQ(r.out, getVersionBanner() + c.printed);
        }
        EXPECT_EQ(service.requests().size(), c.connections);
    }
}

// A solve opens the browser on its result even when that result is an error, while retrieve and
// getJobID do not open it for an error. The script given as the browser leaves browser-arguments
// in the working folder, and the test takes that file as the sign that it ran.
TEST(KsRemoteServiceProgram, TheBrowserOpensRemoteResultsButNotTheOtherMethodsErrors) {
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::vector<ScriptedReply> replies;
        bool browserRuns;
    } cases[] = {
        {"a remote solve's result", {"-serviceLocation", "URL", "-ksil", "in.ksil"},
         {{ReplyMode::whole, kstest::soapAnswer("solve", kKsrl)}}, true},
        {"a remote solve's error", {"-serviceLocation", "URL", "-ksil", "in.ksil"},
         {{ReplyMode::whole, kstest::soapFault("no")}}, true},
        {"retrieve's answer", {"-serviceLocation", "URL", "-serviceMethod", "retrieve", "-ksol", "in.ksol"},
         {{ReplyMode::whole, kstest::soapAnswer("retrieve", kKsrl)}}, true},
        {"retrieve's error", {"-serviceLocation", "URL", "-serviceMethod", "retrieve"}, {}, false},
        {"getJobID's error", {"-serviceLocation", "URL", "-serviceMethod", "getJobID"},
         {{ReplyMode::whole, kstest::soapFault("no")}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        writeInputFiles(folder);
        kstest::FakeSoapService service(c.replies);
        std::vector<std::string> arguments = c.arguments;
        // The result goes to r.ksrl in all of these cases, error or not. The script path added
        // next is the value of -browser, so that option has to stay last in this list.
        for (const char* extra : {"-ksrl", "r.ksrl", "-browser"}) arguments.push_back(extra);
        arguments.push_back(apptest::testFile("data/record-browser-arguments.sh"));
        const ProgramRun r = runAgainst(service, arguments, folder);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_WELL_FORMED_XML(kstest::readTextFile(folder.file("r.ksrl")));
        EXPECT_EQ(folder.exists("browser-arguments"), c.browserRuns);
    }
}

// The service methods called one after another on one record, as the shell
// calls them: what a call converts or generates is made afresh each time and
// never left in the record; only the job identifier stays.
TEST(KsRemoteServiceMethods, ConvertedAndGeneratedDocumentsAreNotKeptForLaterCalls) {
    const std::string p0033 = "/usr/share/coin/Data/Sample/p0033.mps";
    // Five replies serve four calls: the first send has no job identifier and uses two, one for
    // getJobID and one for itself, while the second send finds job-1 in the record and uses one.
    kstest::FakeSoapService service({{ReplyMode::whole, kstest::soapAnswer("solve", kKsrl)},
                                     {ReplyMode::whole, kstest::soapAnswer("solve", kKsrl)},
                                     {ReplyMode::whole, kstest::soapAnswer("getJobID", "job-1")},
                                     {ReplyMode::whole, kstest::soapAnswer("send", "true")},
                                     {ReplyMode::whole, kstest::soapAnswer("send", "true")}});
    KsSolverServiceOptions record;
    // The service methods work on the record that g_options points to, so this comes before the
    // first call. It is set back to nullptr after the last one, because record ends with this test
    // and the pointer would dangle.
    g_options = &record;
    record.m_sServiceLocation = service.location();
    record.m_sMpsFile = kAfiro;
    testing::internal::CaptureStdout();
    KsServiceMethods::solve();
    // Read between the two solves, since a look after the last call could not tell what the first
    // one left behind.
    const bool nothingKept = record.m_sKsil.empty() && record.m_sKsol.empty();
    // Changing the model is what exposes a kept document: KsiL left over from afiro would not
    // match the text expected for p0033.
    record.m_sMpsFile = p0033;
    KsServiceMethods::solve();
    KsServiceMethods::send();
    const std::string jobAfterSend = record.m_sJobID;
    KsServiceMethods::send();
    const std::string out = testing::internal::GetCapturedStdout();
    g_options = nullptr;

    EXPECT_TRUE(nothingKept);
    EXPECT_EQ(record.m_sKsil, "");
    EXPECT_EQ(record.m_sKsol, "");
    EXPECT_EQ(jobAfterSend, "job-1");
    // Searched for within the output, because the solve answers are printed there as well.
    EXPECT_NE(out.find("Result of send: 1\n"), std::string::npos) << out;
    const std::vector<std::string> requests = service.requests();
    ASSERT_EQ(requests.size(), 5u);
    // The columns are the method, the ksil part and the ksol part, in the order of the requests.
    // The loop picks rows by request number, so the assertion on five requests also keeps it
    // inside this array.
    const std::string expected[][3] = {
        {"solve", ksilOfMps(kAfiro), kMinimalKsol},
        {"solve", ksilOfMps(p0033), kMinimalKsol},
        {"getJobID", "<none>", ""},
        {"send", ksilOfMps(p0033), jobDocument("job-1")},
        {"send", ksilOfMps(p0033), jobDocument("job-1")},
    };
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(methodOf(requests[i]), expected[i][0]);
        EXPECT_EQ(partOf(requests[i], "ksil"), expected[i][1]);
        EXPECT_EQ(partOf(requests[i], "ksol"), expected[i][2]);
    }
}

// Because m_sKsol is filled in, solve sends it instead of the minimal document and send goes out
// without a getJobID request. That leaves two requests with the same two parts. m_sKsil has to be
// empty after both calls, so the converted text was not left in the record.
TEST(KsRemoteServiceMethods, AnNlModelIsSentAsTheKsiLOfItsConversion) {
    const std::string nlFile = apptest::testFile("../nl/data/linear.nl");
    kstest::FakeSoapService service({{ReplyMode::whole, kstest::soapAnswer("solve", kKsrl)},
                                     {ReplyMode::whole, kstest::soapAnswer("send", "true")}});
    KsSolverServiceOptions record;
    g_options = &record;
    record.m_sServiceLocation = service.location();
    record.m_sNlFile = nlFile;
    record.m_sKsol = kKsol;
    testing::internal::CaptureStdout();
    KsServiceMethods::solve();
    KsServiceMethods::send();
    const std::string out = testing::internal::GetCapturedStdout();
    g_options = nullptr;

    EXPECT_NE(out.find(std::string(kKsrl) + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Result of send: 1\n"), std::string::npos) << out;
    EXPECT_EQ(record.m_sKsil, "");
    const std::vector<std::string> requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const std::string& request : requests) {
        EXPECT_EQ(partOf(request, "ksil"), ksilOf<KsNlConverter>(nlFile));
        EXPECT_EQ(partOf(request, "ksol"), kKsol);
    }
}

}  // namespace
