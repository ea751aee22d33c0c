/*
 * Runs KsSolverAgent against a scripted service on the loopback interface and checks the bytes it
 * sends, the answer it returns and the text of its errors. A typical case starts a FakeSoapService
 * with one prepared reply, builds an agent from the service's location and a set of time limits,
 * and makes one call. Failures are turned into text by errorMessageOf, which gives "<no error>"
 * when the call succeeds. The last test works on the process environment instead and removes its
 * variable when it ends.
 */
#include "ErrorResult.h"
#include "FakeSoapService.h"
#include "KsSolverAgent.h"
#include "KsWebServiceUtil.h"
#include "TextCheck.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using kstest::errorMessageOf;
using kstest::ReplyMode;
using kstest::ScriptedReply;

// This text is expected alone when the service closes without a byte, and with the HTTP status
// line added when the reply is an HTTP error without a SOAP fault.
const char kUnknownProblem[] =
    "we had a problem contacting the server which we cannot figure out -- check address of server";

// Waits a busy machine never reaches while the fake service answers; only
// the cases of a service that stays silent wait briefly (silentLimits).
KsTransportLimits shortLimits() {
    KsTransportLimits limits;
    limits.connectTimeoutMs = 2000;
    limits.idleTimeoutMs = 60 * 1000;
    return limits;
}

KsTransportLimits silentLimits() {
    KsTransportLimits limits = shortLimits();
    // The 200 milliseconds show up as "0.2 seconds" in the expected messages, so the two have to
    // change together.
    limits.idleTimeoutMs = 200;
    return limits;
}

// Builds the request exactly as it should arrive, byte for byte. The parts go out in the order of
// the vector, so a call that swaps two documents fails the comparison.
std::string expectedRequest(uint16_t port, const std::string& method,
                            const std::vector<std::pair<std::string, std::string>>& parts) {
    std::string body =
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        "<SOAP-ENV:Body>\n<ns1:" +
        method + " xmlns:ns1=\"http://kssolverservice.example.org/KsSolverService\">\n";
    // The documents stand in CDATA sections and so keep their markup unescaped. An empty part is
    // still sent, as an empty section.
    for (const auto& part : parts) {
        body += "<" + part.first + " xsi:type=\"xsd:string\"><![CDATA[" + part.second + "]]></" + part.first + ">\n";
    }
    body += "</ns1:" + method + ">\n</SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n\n";
    (void)port;
    // The head can be put together only once the body is complete, because Content-Length counts
    // its bytes, including the two line ends at the close. The Host line has the address without a
    // port, so the port does not enter the text.
    return "POST /ks/service HTTP/1.0\r\nContent-Type: text/xml; charset=UTF-8\r\nHost: 127.0.0.1\r\n"
           "Connection: close\r\nAccept: application/soap+xml, application/dime, multipart/related, text/*\r\n"
           "Cache-Control: no-cache\r\nPragma: no-cache\r\nSOAPAction: \"KsSolverService#" +
           method + "\"\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(KsSolverAgent, EachOperationSendsItsPartsAndDecodesTheReturn) {
    using Call = std::function<std::string(KsSolverAgent&)>;
    // The method name serves three purposes: it labels the case, shapes the scripted answer, and
    // is expected in both the SOAPAction line and the body.
    const struct {
        const char* method;
        Call call;
        std::vector<std::pair<std::string, std::string>> parts;
        std::string answer;
        // Results are compared as text, so the case for send, which returns a bool, maps it to yes
        // or no.
        std::string returned;
    } cases[] = {
        {"solve", [](KsSolverAgent& a) { return a.solve("<ksil/>", "<ksol/>"); },
         {{"ksil", "<ksil/>"}, {"ksol", "<ksol/>"}}, "<ksrl>r & s</ksrl>", "<ksrl>r & s</ksrl>"},
        {"getJobID", [](KsSolverAgent& a) { return a.getJobID(""); }, {{"ksol", ""}}, "job-17", "job-17"},
        {"send", [](KsSolverAgent& a) { return std::string(a.send("<ksil/>", "<ksol/>") ? "yes" : "no"); },
         {{"ksil", "<ksil/>"}, {"ksol", "<ksol/>"}}, "true", "yes"},
        {"kill", [](KsSolverAgent& a) { return a.kill("<ksol>k</ksol>"); }, {{"ksol", "<ksol>k</ksol>"}},
         "<kspl/>", "<kspl/>"},
        {"retrieve", [](KsSolverAgent& a) { return a.retrieve("<ksol/>"); }, {{"ksol", "<ksol/>"}}, "<ksrl/>",
         "<ksrl/>"},
        // The process document goes before the option document.
        {"knock", [](KsSolverAgent& a) { return a.knock("<kspl/>", "<ksol/>"); },
         {{"kspl", "<kspl/>"}, {"ksol", "<ksol/>"}}, "<kspl>answer</kspl>", "<kspl>answer</kspl>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        // The service has to exist before the agent, since its location contains the port it
        // listens on.
        kstest::FakeSoapService service({{ReplyMode::whole, kstest::soapAnswer(c.method, c.answer)}});
        KsSolverAgent agent(service.location("/ks/service"), shortLimits());
        EXPECT_EQ(c.call(agent), c.returned);
        const std::vector<std::string> requests = service.requests();
        // This check is fatal because the next line reads the first element. It also shows that
        // one call makes exactly one request.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0], expectedRequest(service.port(), c.method, c.parts));
    }
}

TEST(KsSolverAgent, SendIsTrueWhenTheAnswerHoldsTrueAnywhere) {
    const struct {
        // The word is searched for within the answer and not compared with the whole of it, so
        // "<trueValue/>" counts as sent while an empty answer does not.
        std::string answer;
        bool sent;
    } cases[] = {{"true", true}, {"false", false}, {"<trueValue/>", true}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        kstest::FakeSoapService service({{ReplyMode::whole, kstest::soapAnswer("send", c.answer)}});
        KsSolverAgent agent(service.location(), shortLimits());
        EXPECT_EQ(agent.send("", ""), c.sent);
    }
}

// The envelope is that of a solve answer, so the tests that use this helper call solve.
std::string okReply(const std::string& content) {
    return kstest::httpReply("HTTP/1.1 200 OK", kstest::soapResponseEnvelope("solve", content));
}

// Every way a service may answer or fail to, through a solve.
TEST(KsSolverAgent, EveryKindOfReplyEndsInTheAnswerOrAClearError) {
    const std::string longText(5000, 'x');
    // The length is given explicitly because a string built from the literal alone would end at
    // the NUL and hold just "a".
    const std::string withNul("a\0b", 3);
    const std::string whole = okReply("<![CDATA[" + longText + "]]>");
    const std::string closeDelimited =
        "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n" + kstest::soapResponseEnvelope("solve", "open");
    // Codings listed over two headers read as one list.
    std::string twoCodingHeaders =
        kstest::chunkedHttpReply("HTTP/1.1 200 OK", kstest::soapResponseEnvelope("solve", "two"), 7);
    // The 26 characters replaced are the length of "Transfer-Encoding: chunked". The new text
    // spreads the codings over two headers and writes Chunked with a capital, so the comparison
    // has to ignore case.
    twoCodingHeaders.replace(twoCodingHeaders.find("Transfer-Encoding: chunked"), 26,
                             "Transfer-Encoding: identity\r\nTransfer-Encoding: Chunked");
    const std::string reset = "socket error receiving data: Connection reset by peer";
    const std::string fault = "There was a communication problem with server, SOAP error message: ";
    // An empty error means that the call has to succeed. In the truncated case the body starts 4
    // bytes after the position of the blank line, and 10 bytes are cut off, hence 14 less for what
    // arrived and 4 less for what was announced. In the cut chunked case the size 10 is
    // hexadecimal, so 16 bytes are promised and 3 arrive.
    const struct {
        const char* what;
        ScriptedReply reply;
        std::string returned;
        // The error's message, when the call fails instead.
        std::string error;
    } cases[] = {
        {"whole", {ReplyMode::whole, whole}, longText, ""},
        {"small delayed pieces", {ReplyMode::inPieces, whole}, longText, ""},
        {"a NUL byte inside", {ReplyMode::whole, okReply("<![CDATA[" + withNul + "]]>")}, withNul, ""},
        {"reset before the reply", {ReplyMode::resetBeforeReply, whole}, "", reset},
        {"reset during the reply", {ReplyMode::resetDuringReply, whole}, "", reset},
        {"truncated against Content-Length",
         {ReplyMode::whole, whole.substr(0, whole.size() - 10)},
         "",
         "the reply of the solver service was cut off: " + std::to_string(whole.size() - whole.find("\r\n\r\n") - 14) +
             " of the " + std::to_string(whole.size() - whole.find("\r\n\r\n") - 4) + " bytes of its body arrived"},
        {"cut inside the head", {ReplyMode::whole, "HTTP/1.1 200 OK\r\nContent-"}, "",
         "the reply of the solver service was cut off inside its HTTP head"},
        {"empty", {ReplyMode::whole, ""}, "", kstest::errorResultDocument(kUnknownProblem)},
        {"silent", {ReplyMode::silent, ""}, "", "the solver service sent nothing for 0.2 seconds"},
        {"kept open after Content-Length", {ReplyMode::keptOpen, whole}, longText, ""},
        {"kept open without Content-Length", {ReplyMode::keptOpen, closeDelimited}, "",
         "the solver service sent nothing for 0.2 seconds"},
        {"closed without Content-Length", {ReplyMode::whole, closeDelimited}, "open", ""},
        {"chunked",
         {ReplyMode::inPieces, kstest::chunkedHttpReply("HTTP/1.1 200 OK", kstest::soapResponseEnvelope("solve", "c&amp;d"), 10)},
         "c&d",
         ""},
        {"chunked and cut", {ReplyMode::whole, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc"}, "",
         "the reply of the solver service was cut off inside its chunked body"},
        {"a bad chunk size", {ReplyMode::whole, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"}, "",
         "the solver service sent a bad chunk size"},
        {"chunked after identity, over two headers", {ReplyMode::whole, twoCodingHeaders}, "two", ""},
        {"a gzip body", {ReplyMode::whole, "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n"}, "",
         "the solver service sent its reply in the transfer coding gzip, which is not read"},
        {"chunked twice, over two headers",
         {ReplyMode::whole,
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"},
         "",
         "the solver service sent a coding after chunked: chunked"},
        {"a bad Content-Length", {ReplyMode::whole, "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n"}, "",
         "the solver service sent a bad Content-Length: -5"},
        {"an interim 100 first", {ReplyMode::whole, "HTTP/1.1 100 Continue\r\n\r\n" + okReply("late")}, "late", ""},
        {"an interim 100 and then the close", {ReplyMode::whole, "HTTP/1.1 100 Continue\r\n\r\n"}, "",
         "the reply of the solver service was cut off inside its HTTP head"},
        {"not HTTP", {ReplyMode::whole, "<solveReturn>x</solveReturn>"}, "",
         "the reply of the solver service is not HTTP: <solveReturn>x</solveReturn>"},
        {"larger than the cap", {ReplyMode::whole, okReply(std::string(3000, 'y'))}, "",
         "the reply of the solver service is larger than 2000 bytes"},
        {"SOAP fault with HTTP 500", {ReplyMode::whole, kstest::soapFault("no <solver> here")}, "",
         kstest::errorResultDocument(fault + "no <solver> here")},
        {"HTML 404 page",
         {ReplyMode::whole, kstest::httpReply("HTTP/1.1 404 Not Found", "<html><body>Not here</body></html>", "text/html")},
         "",
         kstest::errorResultDocument(std::string(kUnknownProblem) + " (the server answered HTTP/1.1 404 Not Found)")},
        {"CDATA return",
         {ReplyMode::whole, okReply("<![CDATA[<ksrl><a>&amp;</a></ksrl>]]>")},
         "<ksrl><a>&amp;</a></ksrl>",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kstest::FakeSoapService service({c.reply});
        // The short wait is chosen from the expected message. The other cases keep the long one,
        // so that a reply sent in delayed pieces is not taken for silence.
        const bool waitsForSilence = c.error.find("sent nothing for") != std::string::npos;
        KsTransportLimits limits = waitsForSilence ? silentLimits() : shortLimits();
        // The cap is tied to the name of the case, so the two must be renamed together. It can't
        // apply to the others, because several of them return a text of 5000 characters.
        if (std::string(c.what) == "larger than the cap") limits.maxReplyBytes = 2000;
        KsSolverAgent agent(service.location(), limits);
        if (c.error.empty()) {
            std::string returned;
            // The error is checked before the answer, so a call that fails shows its message and
            // not merely an empty result.
            EXPECT_EQ(errorMessageOf([&] { returned = agent.solve("<ksil/>", ""); }), "<no error>");
            EXPECT_EQ(returned, c.returned);
        } else {
            EXPECT_EQ(errorMessageOf([&] { agent.solve("<ksil/>", ""); }), c.error);
        }
    }
}

// The service refuses the request after its head and closes while the
// client is still sending: its answer is read, and no SIGPIPE ends the test.
TEST(KsSolverAgent, AnEarlyRefusalIsReadWhileTheRequestIsStillGoingOut) {
    kstest::FakeSoapService service(
        {{ReplyMode::early, kstest::httpReply("HTTP/1.1 413 Payload Too Large", "", "text/plain")}});
    KsSolverAgent agent(service.location(), shortLimits());
    // This makes 16,777,216 bytes, meant to be far more than the socket buffers take at once, so
    // that the client is still writing when the refusal arrives.
    const std::string ksil(16 << 20, 'k');
    EXPECT_EQ(errorMessageOf([&] { agent.solve(ksil, ""); }),
              kstest::errorResultDocument(std::string(kUnknownProblem) +
                                          " (the server answered HTTP/1.1 413 Payload Too Large)"));
}

TEST(KsSolverAgent, ReachesAServiceOnIpv6Loopback) {
    std::unique_ptr<kstest::FakeSoapService> service;
    try {
        // Only the start of the service is inside the try block. A failure of the agent further
        // down is thus reported and not mistaken for a machine without IPv6.
        service = std::make_unique<kstest::FakeSoapService>(
            std::vector<ScriptedReply>{{ReplyMode::whole, kstest::soapAnswer("getJobID", "six")}},
            kstest::Loopback::ipv6);
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "this machine has no IPv6 loopback";
    }
    KsSolverAgent agent(service->location(), shortLimits());
    // The agent keeps the address without brackets, while the Host header checked below has to put
    // them back around it.
    EXPECT_EQ(agent.m_sHost, "::1");
    EXPECT_EQ(agent.getJobID(""), "six");
    ASSERT_EQ(service->requests().size(), 1u);
    EXPECT_NE(service->requests()[0].find("\r\nHost: [::1]\r\n"), std::string::npos);
}

// Returns a port on which nobody listens: the socket is bound to learn a free number but never
// listens, and is closed before the number is used. Connecting to it is then refused at once,
// without waiting for a timeout.
uint16_t portWithoutListener() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed structure leaves the port at 0, which asks the system to choose a free one.
    // getsockname then reads back which one it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST(KsSolverAgent, ConnectionFailuresNameTheHost) {
    // A label of 64 characters is refused by the resolver before any query.
    const std::string unresolvable = std::string(64, 'a') + ".invalid";
    // The port is fetched once and shared by both cases, so they differ just in how the host is
    // written.
    const std::string refused = std::to_string(portWithoutListener());
    // The messages repeat the host as the URL gives it: localhost is reported by that name and not
    // by the address it resolves to.
    const struct {
        std::string url;
        std::string message;
    } cases[] = {
        {"http://" + unresolvable + "/ks", "cannot resolve the domain name:  " + unresolvable},
        {"http://127.0.0.1:" + refused + "/ks",
         "failure connecting with remote socket at address: 127.0.0.1 (Connection refused)"},
        {"http://localhost:" + refused + "/ks",
         "failure connecting with remote socket at address: localhost (Connection refused)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The agent is built outside the error check, so a bad host has to show up at the call and
        // not in the constructor.
        KsSolverAgent agent(c.url, shortLimits());
        EXPECT_EQ(errorMessageOf([&] { agent.getJobID(""); }), c.message);
    }
}

TEST(KsTransportLimits, TheEnvironmentSetsTheWait) {
    // The setting becomes the idle wait in full, while the connect wait is the smaller of it and
    // 30 seconds. So 0.25 gives 250 for both, and 7200 gives 30000 and 7200000. Unset and empty
    // both mean the defaults. The zeros in the failing cases are not compared.
    const struct {
        const char* value;
        int connectMs;
        int idleMs;
        std::string error;
    } cases[] = {
        {nullptr, 30000, 3600000, ""},
        {"", 30000, 3600000, ""},
        {"0.25", 250, 250, ""},
        {"60", 30000, 60000, ""},
        {"7200", 30000, 7200000, ""},
        {"0", 0, 0, "KS_SERVICE_TIMEOUT is not a number of seconds above 0: 0"},
        {"-3", 0, 0, "KS_SERVICE_TIMEOUT is not a number of seconds above 0: -3"},
        {"5s", 0, 0, "KS_SERVICE_TIMEOUT is not a number of seconds above 0: 5s"},
        {"nan", 0, 0, "KS_SERVICE_TIMEOUT is not a number of seconds above 0: nan"},
    };
    for (const auto& c : cases) {
        // A null pointer can't be printed as text, so the unset case gets a word of its own.
        SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
        if (c.value == nullptr) {
            ::unsetenv(kServiceTimeoutVariable);
        } else {
            ::setenv(kServiceTimeoutVariable, c.value, 1);
        }
        KsTransportLimits limits;
        // The limits are assigned inside the call, so one run yields both the values and the error
        // text.
        const std::string error = errorMessageOf([&] { limits = transportLimitsFromEnvironment(); });
        if (c.error.empty()) {
            EXPECT_EQ(error, "<no error>");
            EXPECT_EQ(limits.connectTimeoutMs, c.connectMs);
            EXPECT_EQ(limits.idleTimeoutMs, c.idleMs);
            // The variable affects just the waits; the cap on the reply stays at 1,073,741,824
            // bytes whatever its value.
            EXPECT_EQ(limits.maxReplyBytes, size_t(1) << 30);
        } else {
            EXPECT_EQ(error, c.error);
        }
    }
    ::unsetenv(kServiceTimeoutVariable);
}

}  // namespace
