/*
 * Pins down the text handling around a SOAP call: a service location is split into host, port and
 * path, a request is built from such parts, and the return element is taken out of the reply.
 * Escaping and unescaping are also checked on their own, because arguments and results may
 * themselves be XML. Refusals are compared by their full message, so rewording one in the client
 * means changing these tables too. The last test feeds KsHttpReply in pieces and checks when it
 * reports a complete reply and what text it then hands on.
 */
#include "ErrorClass.h"
#include "ErrorResult.h"
#include "KsHttpReply.h"
#include "KsSolverAgent.h"
#include "KsWebServiceUtil.h"
#include "TextCheck.h"
#include "XmlCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace KsWebServiceUtil;
using kstest::errorMessageOf;

// A missing scheme means http, a missing port means 80 and a missing path becomes "/". Only a
// colon before the first slash starts a port: "h:8080" gives port 8080, while "h/a:b" keeps port
// 80 and the path "/a:b". The scheme is matched without regard to case, but the host keeps its
// spelling. Surrounding quotes are dropped, and so are the brackets of an IPv6 host, whose own
// colons must not be taken for the start of the port.
TEST(KsServiceLocation, SplitsIntoHostPortAndPath) {
    const struct {
        std::string url;
        std::string host;
        int port;
        std::string path;
    } cases[] = {
        {"http://h:8080/a/b", "h", 8080, "/a/b"},
        {"h/a/b", "h", 80, "/a/b"},
        {"http://h/a", "h", 80, "/a"},
        {"h/a:b", "h", 80, "/a:b"},
        {"http://h", "h", 80, "/"},
        {"h:8080", "h", 8080, "/"},
        {"http://h:1/", "h", 1, "/"},
        {"http://h:65535/x?y=1", "h", 65535, "/x?y=1"},
        {"HTTP://Host/x", "Host", 80, "/x"},
        {"\"http://h:81/x\"", "h", 81, "/x"},
        {"http://[::1]:8080/ks", "::1", 8080, "/ks"},
        {"[::1]/ks", "::1", 80, "/ks"},
        {"http://127.0.0.1:9/a/b:c", "127.0.0.1", 9, "/a/b:c"},
        {"http://h/a@b", "h", 80, "/a@b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const KsSolverAgent agent(c.url, KsTransportLimits());
        EXPECT_EQ(agent.m_sHost, c.host);
        EXPECT_EQ(agent.m_iPort, c.port);
        EXPECT_EQ(agent.m_sPath, c.path);
    }
}

// Each location here must stop the constructor with an exception, not be repaired. The port has to
// be checked before it is narrowed to 16 bits: 131152 is 2 * 65536 + 80 and would otherwise end up
// as port 80, and 65536 as port 0. A sign, a trailing letter or an empty port is refused as well,
// and so are blanks and line ends, which would break up the request line or add a header of their
// own.
TEST(KsServiceLocation, RefusesWhatWouldReachAnotherPlace) {
    const std::string badPort = "the port of the service location is not a number from 1 to 65535: ";
    const std::string blank = "the service location holds a blank or a control character";
    const std::string noHost = "the service location names no host";
    const std::string userInfo = "the service location names a user before its host; that is not supported";
    const struct {
        std::string url;
        std::string message;
    } cases[] = {
        {"http://h:65536/x", badPort + "65536"},
        {"http://h:131152/x", badPort + "131152"},
        {"http://h:0/x", badPort + "0"},
        {"http://h:-1/x", badPort + "-1"},
        {"http://h:+80/x", badPort + "+80"},
        {"http://h:80a/x", badPort + "80a"},
        {"http://h:/x", badPort},
        {"http://h:99999999999999999999/x", badPort + "99999999999999999999"},
        {"https://h/x", "https service locations are not supported"},
        {"HTTPS://h", "https service locations are not supported"},
        {"ftp://h/x", "the service location names the scheme ftp; only http service locations are supported"},
        {"http://h x/y", blank},
        {"http://h/x\r\nHost: other", blank},
        {"http://h/\tx", blank},
        {std::string("http://h/x\0y", 12), blank},
        {"http://h/\x7f", blank},
        {"", noHost},
        {"\"\"", noHost},
        {"http://", noHost},
        {"http:///x", noHost},
        {"http://:80/x", noHost},
        {"http://[]:80/x", noHost},
        // A password must not reach an error result through the port's message.
        {"http://user:secret@h:8080/x", userInfo},
        {"user@h/x", userInfo},
        {"http://[::1/x", "the service location has a [ without ] in its host"},
        {"http://[::1]x/y", "the service location has text after the ] of its host"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(errorMessageOf([&] { KsSolverAgent agent(c.url, KsTransportLimits()); }), c.message);
    }
}

const char kEnvelopeStart[] =
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "<SOAP-ENV:Body>\n";

// The request is compared byte for byte: header lines end in CRLF and an empty line closes the
// head, while the envelope uses bare LF. The argument "B\xc3\xa9\n" goes in unchanged, its
// accented letter counting as two bytes in Content-Length.
TEST(KsWebServiceUtil, BuildsTheRequestWithCrlfHeadersAndTheEnvelopeCounted) {
    const std::string names[] = {"ksil", "ksol"};
    const std::string values[] = {"A", "B\xc3\xa9\n"};
    const std::string body = std::string(kEnvelopeStart) +
                             "<ns1:solve xmlns:ns1=\"http://kssolverservice.example.org/KsSolverService\">\n"
                             "<ksil xsi:type=\"xsd:string\">A</ksil>\n"
                             "<ksol xsi:type=\"xsd:string\">B\xc3\xa9\n</ksol>\n"
                             "</ns1:solve>\n</SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n\n";
    // Ties the body assembled here to the literal 398 in the expected head below. An edit to the
    // envelope text has to change both numbers, and stopping here shows that sooner than a
    // mismatch in the whole request would.
    ASSERT_EQ(body.size(), 398u);
    EXPECT_EQ(buildSoapRequest("h", "/a/b", "solve", 2, names, values, "KsSolverService#solve"),
              "POST /a/b HTTP/1.0\r\n"
              "Content-Type: text/xml; charset=UTF-8\r\n"
              "Host: h\r\n"
              "Connection: close\r\n"
              "Accept: application/soap+xml, application/dime, multipart/related, text/*\r\n"
              "Cache-Control: no-cache\r\n"
              "Pragma: no-cache\r\n"
              "SOAPAction: \"KsSolverService#solve\"\r\n"
              "Content-Length: 398\r\n"
              "\r\n" +
                  body);

    // An IPv6 host goes into the Host line in brackets; NUL bytes are sent and counted.
    const std::string withNul[] = {std::string("a\0b", 3)};
    // names + 1 makes "ksol" the only argument name, which the search for the closing tag below
    // relies on.
    const std::string request = buildSoapRequest("::1", "/", "kill", 1, names + 1, withNul, "KsSolverService#kill");
    EXPECT_NE(request.find("\r\nHost: [::1]\r\n"), std::string::npos);
    const size_t bodyStart = request.find("\r\n\r\n") + 4;
    // The expected length is measured from the request itself, as everything after the first empty
    // line. A count that stopped at the NUL byte would come out too small.
    EXPECT_NE(request.find("Content-Length: " + std::to_string(request.size() - bodyStart) + "\r\n"),
              std::string::npos);
    // The explicit length 11 keeps the NUL and what follows it in the search text; without it the
    // string would end after ">a".
    EXPECT_NE(request.find(std::string(">a\0b</ksol>", 11)), std::string::npos);
}

// The texts concentrate on "]]>", the one sequence that a CDATA section cannot hold, on markup
// that already looks escaped, and on a section nested in the text. Whatever goes in must come back
// unchanged, the empty text included.
TEST(KsWebServiceUtil, EscapingRoundTripsEveryText) {
    const std::vector<std::string> texts = {
        "",
        "abc",
        "<ksrl a=\"1\">&amp; &lt;</ksrl>",
        "a]]>b",
        "]]>",
        "]]]]>>]]>",
        "<![CDATA[x]]>",
        std::string("nul\0inside", 10),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::string wrapped = escapeForSoap(text);
        EXPECT_EQ(unescapeFromSoap(wrapped), text);
        // XML 1.0 has no way to represent a NUL character, so the text holding one is only checked
        // for its round trip.
        if (text.find('\0') == std::string::npos) {
            EXPECT_WELL_FORMED_XML("<r>" + wrapped + "</r>");
        }
    }
    // The terminator is split over two sections: the first holds "a]]" and the second ">b", so
    // neither contains "]]>" and a reader that joins them gets "a]]>b" again.
    EXPECT_EQ(escapeForSoap("a]]>b"), "<![CDATA[a]]]]><![CDATA[>b]]>");
}

// Decoding is a single pass: "&amp;lt;" becomes "&lt;" and is not decoded again to "<". An entity
// that is unknown or cut off by the end of the text stays as it is, so "&g" must not be completed
// to ">". Inside CDATA entities are plain text, and a section that is never closed runs to the
// end.
TEST(KsWebServiceUtil, UnescapingDecodesEntitiesOutsideCdata) {
    const struct {
        std::string text;
        std::string value;
    } cases[] = {
        {"&lt;&gt;&quot;&amp;&apos;", "<>\"&'"},
        {"&#65;&#x42;", "AB"},
        {"&amp;lt;", "&lt;"},
        {"a&", "a&"},
        {"&g", "&g"},
        {"&q", "&q"},
        {"&l", "&l"},
        {"&unknown;", "&unknown;"},
        {"<![CDATA[&lt;]]>&lt;", "&lt;<"},
        {"x<![CDATA[a]]>y<![CDATA[b]]>z", "xaybz"},
        {"<![CDATA[open", "open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(unescapeFromSoap(c.text), c.value);
    }
}

// The answer when a reply holds neither the return element nor a fault. For the 404 reply the
// status line is added in parentheses; a 200 reply gets this text alone.
const char kUnknownProblem[] =
    "we had a problem contacting the server which we cannot figure out -- check address of server";
const char kFault[] = "There was a communication problem with server, SOAP error message: ";

// The element is found by its whole local name, with or without a prefix, so solveReturnValue is
// passed over. Its end is found by structure, not by the first matching text: end tags inside
// CDATA do not count, a nested element of the same name is stepped over, and a ">" within a quoted
// attribute does not close the start tag.
TEST(KsWebServiceUtil, PicksTheReturnElementOutOfTheBody) {
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n";
    const struct {
        const char* what;
        std::string reply;
        std::string returned;
    } cases[] = {
        {"plain", ok + "<solveReturn xsi:type=\"xsd:string\">abc</solveReturn>", "abc"},
        {"prefixed", ok + "<a><ns2:solveReturn>abc</ns2:solveReturn></a>", "abc"},
        {"CDATA holding end tags",
         ok + "<solveReturn><![CDATA[<ksrl></solveReturn></ksrl>]]></solveReturn>",
         "<![CDATA[<ksrl></solveReturn></ksrl>]]>"},
        {"escaped", ok + "<solveReturn>&lt;ksrl/&gt;</solveReturn>", "&lt;ksrl/&gt;"},
        {"an attribute holding >", ok + "<solveReturn note=\"a>b\">x</solveReturn>", "x"},
        {"empty element", ok + "<solveReturn xsi:type=\"xsd:string\"/>", ""},
        {"a longer name first", ok + "<solveReturnValue>no</solveReturnValue><solveReturn>yes</solveReturn>", "yes"},
        {"nested element of the same name", ok + "<solveReturn><solveReturn>a</solveReturn>b</solveReturn>",
         "<solveReturn>a</solveReturn>b"},
        {"bare LF head", "HTTP/1.0 200 OK\nA: b\n\n<solveReturn>x</solveReturn>", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // parseSoapReply hands back the content still escaped, which is why the CDATA markers and
        // "&lt;" remain in the expected texts.
        EXPECT_EQ(parseSoapReply(c.reply, "solve"), c.returned);
        // The agent's way, decoding inside the reply, gives the same text.
        EXPECT_EQ(takeSoapReturn(c.reply, "solve"), unescapeFromSoap(c.returned));
    }
}

// Three outcomes are kept apart: no return element at all, one that was begun but not finished,
// and a fault from the server. A cut return element is refused because part of a solution could
// pass for a whole one, while a fault without its end tag still yields the text that arrived. The
// search starts after the head, so a header that quotes the element is not a match.
TEST(KsWebServiceUtil, AReplyWithoutAWholeReturnElementThrowsAnErrorDocument) {
    const std::string ok = "HTTP/1.1 200 OK\r\n\r\n";
    const std::string cutOff = "the reply of the solver service was cut off inside its solveReturn element";
    const struct {
        const char* what;
        std::string reply;
        std::string message;
    } cases[] = {
        {"empty", "", kUnknownProblem},
        {"no return element", ok + "<solveResponse/>", kUnknownProblem},
        {"return element only in the head", "HTTP/1.1 200 OK\r\nX: <solveReturn>x</solveReturn>\r\n\r\n",
         kUnknownProblem},
        {"another method's return", ok + "<retrieveReturn>x</retrieveReturn>", kUnknownProblem},
        {"start tag cut", ok + "<solveReturn xsi:type=\"xsd", cutOff},
        {"no end tag", ok + "<solveReturn>abc", cutOff},
        {"CDATA cut", ok + "<solveReturn><![CDATA[abc</solveReturn>", cutOff},
        {"fault", "HTTP/1.1 500 Internal Server Error\r\n\r\n<faultstring>F &amp; G</faultstring>",
         std::string(kFault) + "F & G"},
        {"fault with prefix and attributes", ok + "<s:faultstring xml:lang=\"en\"><![CDATA[<F>]]></s:faultstring>",
         std::string(kFault) + "<F>"},
        {"fault without end", ok + "<faultstring>F", std::string(kFault) + "F"},
        {"HTML 404", "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html><body>no</body></html>",
         std::string(kUnknownProblem) + " (the server answered HTTP/1.1 404 Not Found)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The exception carries a complete error result document, not the bare message. Both ways
        // of reading a reply must fail with the same one.
        EXPECT_EQ(errorMessageOf([&] { parseSoapReply(c.reply, "solve"); }), kstest::errorResultDocument(c.message));
        EXPECT_EQ(errorMessageOf([&] { takeSoapReturn(c.reply, "solve"); }), kstest::errorResultDocument(c.message));
    }
}

// A head and a chunk trailer that arrive a byte at a time are read through
// once (each piece goes on where the last one left the search), and a
// trailer is held to the head's cap.
TEST(KsHttpReply, AHeadAndATrailerInManyPiecesAreReadOnce) {
    // The padding makes the head about 67,000 bytes long. Searching it from the front again for
    // every byte that arrives would look at over two billion bytes, so a lost search position
    // shows up as a very slow test.
    std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n";
    for (int i = 0; i < 4000; ++i) head += "X-Padding: " + std::to_string(i) + "\r\n";
    const std::string reply = head + "\r\n3\r\nabc\r\n0\r\nX-Trailer: 1\r\n\r\n";
    KsHttpReply pieces(size_t(1) << 30);
    for (size_t k = 0; k < reply.size(); ++k) {
        // add answers true only once the reply is complete. Here that is at the very last byte:
        // neither the zero-length chunk nor the trailer line after it may end the reply early.
        EXPECT_EQ(pieces.add(reply.data() + k, 1), k + 1 == reply.size()) << k;
    }
    // The chunk sizes and the trailer are gone from the result, while the head keeps its
    // Transfer-Encoding line.
    EXPECT_EQ(pieces.take(), head + "\r\nabc");

    // Each trailer line has 4013 bytes, so a thousand of them make about 4 MB, far below the 1 GiB
    // given here. The error must therefore come from the trailer's own cap and not from the limit
    // on the whole reply.
    KsHttpReply endless(size_t(1) << 30);
    endless.add("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n", 50);
    const std::string line = "X-Trailer: " + std::string(4000, 'x') + "\r\n";
    std::string message;
    try {
        // The loop is meant to be left by the exception. If none comes, message stays empty and
        // the comparison below fails.
        for (int i = 0; i < 1000; ++i) endless.add(line.data(), line.size());
    } catch (const ErrorClass& e) {
        message = e.m_sErrorMessage;
    }
    EXPECT_EQ(message, "the solver service sent a bad chunk trailer");
}

}  // namespace
