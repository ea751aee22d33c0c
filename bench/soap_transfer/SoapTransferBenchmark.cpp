// A remote solve of a 64 MB KsiL document answered by a 64 MB KsrL document:
// the program (KsSolverService -ksil F -serviceLocation U -ksrl R) against
// curl posting the same request bytes to the same fake service on loopback,
// each run several times in turn as a process of its own; the program's
// result and curl's status and answer must be what the service sent. Prints
// the best wall time as MB/s of both documents, the peak memory (resident
// set) of each, and last RATIO soap_transfer <ours/curl> of the times.

#include "ErrorClass.h"
#include "FakeSoapService.h"
#include "KsFileUtil.h"
#include "KsWebServiceUtil.h"
#include "ProgramRun.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr size_t kDocumentBytes = size_t(64) << 20;
constexpr int kRounds = 5;

// A KsiL document of about that many bytes: one variable after another.
std::string largeKsil(size_t bytes) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ksil><instanceHeader/><instanceData><variables>\n";
    for (int i = 0; text.size() < bytes; ++i) text += "<var name=\"x" + std::to_string(i) + "\" lb=\"0\" ub=\"10\"/>\n";
    return text + "</variables></instanceData></ksil>\n";
}

// A KsrL document of about that many bytes: one variable value after another.
std::string largeKsrl(size_t bytes) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ksrl><optimization><solution><variables><values>\n";
    for (int i = 0; text.size() < bytes; ++i) text += "<var idx=\"" + std::to_string(i) + "\">1.25e-3</var>\n";
    return text + "</values></variables></solution></optimization></ksrl>\n";
}

using ProgramRun::Measure;

// A child started from this large process would report this process's peak
// memory as its own, so each run is started by a small copy of the benchmark
// (--measure OUTPUT COMMAND...) that runs the command with its standard
// output into OUTPUT and prints the time and peak memory of that run, or why
// it failed.
const char* g_self = nullptr;

int measureChild(const std::string& output, const std::vector<std::string>& command) try {
    const Measure m = ProgramRun::runOnce(command, output);
    std::printf("%.9g %ld\n", m.seconds, m.peakKilobytes);
    return 0;
} catch (const ErrorClass& e) {
    std::printf("%s", e.m_sErrorMessage.c_str());
    return 1;
}

// The files of one run: the client's standard output ("" for /dev/null),
// what the measuring copy reports, and the answer the client keeps.
struct RunFiles {
    std::string output;
    std::string report;
    std::string answer;
};

// The file's text, or "" when there is none.
std::string textOf(const std::string& file) {
    try {
        return KsFileUtil().readFileToString(file.c_str());
    } catch (const ErrorClass&) {
        return "";
    }
}

// Runs the client against a fresh service holding the one reply; the request
// it receives must be the one given. The run's files are removed first, so
// that none is left from the run before.
Measure runAgainstService(const RunFiles& run, const std::string& reply, const std::string& expectedRequest,
                          const std::vector<std::string>& command) {
    for (const std::string* f : {&run.output, &run.report, &run.answer}) {
        if (!f->empty()) std::remove(f->c_str());
    }
    kstest::FakeSoapService service({{kstest::ReplyMode::whole, reply}});
    std::vector<std::string> launched = {g_self, "--measure", run.output};
    for (const std::string& a : command) launched.push_back(a == "URL" ? service.location() : a);
    try {
        ProgramRun::runOnce(launched, run.report);
    } catch (const ErrorClass& e) {
        const std::string why = textOf(run.report);
        throw ErrorClass(why.empty() ? e.m_sErrorMessage : why);
    }
    Measure m;
    if (std::sscanf(textOf(run.report).c_str(), "%lf %ld", &m.seconds, &m.peakKilobytes) != 2) {
        throw ErrorClass("no measure of " + command[0]);
    }
    const std::vector<std::string> requests = service.requests();
    if (requests.size() != 1 || requests[0].size() < expectedRequest.size() / 2) {
        throw ErrorClass(command[0] + " did not send the request");
    }
    const size_t body = requests[0].find("\r\n\r\n");
    if (requests[0].compare(body, std::string::npos, expectedRequest, expectedRequest.find("\r\n\r\n")) != 0) {
        throw ErrorClass(command[0] + " sent another body");
    }
    return m;
}

double megabytes(size_t bytes) { return bytes / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    g_self = argv[0];
    try {
        if (argc > 3 && std::string(argv[1]) == "--measure") {
            return measureChild(argv[2], std::vector<std::string>(argv + 3, argv + argc));
        }
        const ProgramRun::RunFolder folder;
        const std::string ksilFile = folder.path + "/model.ksil";
        const std::string bodyFile = folder.path + "/request-body.xml";
        const std::string report = folder.path + "/measure.txt";
        // Only curl's standard output is kept: the status it prints.
        const RunFiles oursRun = {"", report, folder.path + "/result.ksrl"};
        const RunFiles curlRun = {folder.path + "/curl-status.txt", report, folder.path + "/curl-reply.xml"};

        KsFileUtil files;
        const std::string ksil = largeKsil(kDocumentBytes);
        const std::string ksrl = largeKsrl(kDocumentBytes);
        files.writeStringToFile(ksilFile, ksil);

        // The request the program makes: the instance and the minimal option document.
        const std::string minimalKsol =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ksol xmlns=\"kssolverservice.example.org\" "
            "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xsi:schemaLocation=\"kssolverservice.example.org "
            "http://kssolverservice.example.org/schemas/2.0/KsoL.xsd\"></ksol>";
        const std::string names[] = {"ksil", "ksol"};
        const std::string values[] = {KsWebServiceUtil::escapeForSoap(ksil), KsWebServiceUtil::escapeForSoap(minimalKsol)};
        const std::string request =
            KsWebServiceUtil::buildSoapRequest("127.0.0.1", "/ks", "solve", 2, names, values, "KsSolverService#solve");
        files.writeStringToFile(bodyFile, request.substr(request.find("\r\n\r\n") + 4));
        const std::string reply =
            kstest::httpReply("HTTP/1.0 200 OK", kstest::soapResponseEnvelope("solve", KsWebServiceUtil::escapeForSoap(ksrl)));

        const std::vector<std::string> ours = {KS_SOLVER_SERVICE_PROGRAM, "-ksil", ksilFile, "-serviceLocation", "URL",
                                               "-ksrl", oursRun.answer};
        const std::vector<std::string> curl = {KS_CURL_PROGRAM, "-s", "-S", "--http1.0", "-X", "POST",
                                               "-H", "Content-Type: text/xml; charset=UTF-8",
                                               "-H", "Connection: close",
                                               "-H", "Accept: application/soap+xml, application/dime, multipart/related, text/*",
                                               "-H", "Cache-Control: no-cache", "-H", "Pragma: no-cache",
                                               "-H", "SOAPAction: \"KsSolverService#solve\"", "-H", "Expect:",
                                               "--data-binary", "@" + bodyFile, "-o", curlRun.answer,
                                               "-w", "%{http_code}", "URL"};
        const std::string answer = reply.substr(reply.find("\r\n\r\n") + 4);
        Measure best[2];
        for (int round = 0; round < kRounds; ++round) {
            const Measure o = runAgainstService(oursRun, reply, request, ours);
            if (textOf(oursRun.answer) != ksrl) throw ErrorClass("the program wrote another result");
            const Measure c = runAgainstService(curlRun, reply, request, curl);
            const std::string status = textOf(curlRun.output);
            if (status != "200") throw ErrorClass("curl got the HTTP status \"" + status + "\" where 200 was sent");
            if (textOf(curlRun.answer) != answer) throw ErrorClass("curl received another answer than the service sent");
            if (o.seconds < best[0].seconds) best[0].seconds = o.seconds;
            if (c.seconds < best[1].seconds) best[1].seconds = c.seconds;
            best[0].peakKilobytes = std::max(best[0].peakKilobytes, o.peakKilobytes);
            best[1].peakKilobytes = std::max(best[1].peakKilobytes, c.peakKilobytes);
        }

        const double moved = megabytes(request.size() + reply.size());
        const size_t larger = std::max(ksil.size(), ksrl.size());
        std::printf("request %.1f MB (KsiL %.1f MB), reply %.1f MB (KsrL %.1f MB)\n", megabytes(request.size()),
                    megabytes(ksil.size()), megabytes(reply.size()), megabytes(ksrl.size()));
        const char* labels[] = {"ours", "curl"};
        for (int i = 0; i < 2; ++i) {
            std::printf("%-5s best %.3f s  %.0f MB/s  peak memory %.1f MB (%.2f x the larger document)\n", labels[i],
                        best[i].seconds, moved / best[i].seconds, best[i].peakKilobytes / 1024.0,
                        best[i].peakKilobytes * 1024.0 / larger);
        }
        std::printf("RATIO soap_transfer %.3f\n", best[0].seconds / best[1].seconds);
        return 0;
    } catch (const ErrorClass& e) {
        std::printf("soap_transfer failed: %s\n", e.m_sErrorMessage.c_str());
        return 1;
    }
}
