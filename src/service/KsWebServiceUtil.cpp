/*
 * Builds a SOAP request as a list of pieces, passes it to the socket layer and picks the return
 * text out of the reply. Documents go out as views set between CDATA markup. On the way back the
 * return element is located by searching the text, without an XML parser, and is handed on as
 * offsets, so that decoding can write over the reply's own buffer. A reply without a complete
 * return element ends in an ErrorClass whose message is itself a result document. The variants
 * that take or give whole strings run through the same code as those working on pieces or in
 * place.
 */
#include "KsWebServiceUtil.h"

#include "ErrorClass.h"
#include "KsDocumentSettings.h"
#include "KsHttpReply.h"
#include "KsResult.h"
#include "KsXmlText.h"
#include "KsrLWriter.h"

#include <cstring>

namespace KsWebServiceUtil {

namespace {

constexpr std::string_view kCdataStart = "<![CDATA[";
constexpr std::string_view kCdataEnd = "]]>";
const char kSoapEnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";
const char kUnknownProblem[] =
    "we had a problem contacting the server which we cannot figure out -- check address of server";
const char kFaultMessage[] = "There was a communication problem with server, SOAP error message: ";

// A caller can read the message of this exception the way it reads a normal result, with the
// status "error" in it. Because the function never returns, returnContent can end with a call to
// it.
[[noreturn]] void throwErrorDocument(const std::string& message) {
    KsResult result;
    result.setGeneralMessage(message);
    result.setGeneralStatusType("error");
    KsrLWriter writer;
    throw ErrorClass(writer.writeKsrL(&result));
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

// Keeps a search for "solveReturn" from stopping at "solveReturnCode". The end of the text counts
// as the end of a name, so a tag cut right after its name is still found and can be reported as
// cut off.
bool endsName(std::string_view text, size_t at) {
    if (at >= text.size()) return true;
    const char c = text[at];
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/';
}

// Position of the ">" that ends the tag whose name ends at from, skipping
// quoted attribute values; npos when the text ends first.
size_t tagEnd(std::string_view text, size_t from) {
    // Holds the open quote character, or NUL outside quotes. In <a b="x>y"> the first ">" is
    // passed over, and an apostrophe inside double quotes does not close them.
    char quote = '\0';
    for (size_t p = from; p < text.size(); ++p) {
        const char c = text[p];
        if (quote != '\0') {
            if (c == quote) quote = '\0';
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return p;
        }
    }
    return std::string_view::npos;
}

// What findElement learned from a start tag. cutOff means the tag has no closing ">", and
// contentStart is then not set; empty means it closes itself with "/>". The qualified name keeps
// the prefix because the end tag has to repeat it. contentStart counts from the start of the body
// searched.
struct Element {
    bool found = false;
    bool cutOff = false;
    bool empty = false;
    std::string qualifiedName;
    size_t contentStart = 0;
};

// The first start tag whose local name is localName, with or without prefix.
Element findElement(std::string_view body, const std::string& localName) {
    Element element;
    for (size_t at = body.find(localName); at != std::string_view::npos; at = body.find(localName, at + 1)) {
        // A match at 0 has no room for the "<" before it.
        if (at == 0 || !endsName(body, at + localName.size())) continue;
        size_t open = at - 1;
        // Steps back over a prefix to reach the "<". In "<ns1:solveReturn>" the name is found at
        // 5, the colon at 4 and the prefix starts at 1, so open becomes 0 and the qualified name
        // "ns1:solveReturn". In an end tag the walk stops at "/" instead, and the search goes on.
        if (body[open] == ':') {
            size_t prefixStart = open;
            while (prefixStart > 0 && isNameChar(body[prefixStart - 1])) --prefixStart;
            // A colon with nothing before it is no prefix, and a prefix at the very start of the
            // body leaves no room for "<".
            if (prefixStart == open || prefixStart == 0) continue;
            open = prefixStart - 1;
        }
        if (body[open] != '<') continue;
        element.found = true;
        element.qualifiedName = std::string(body.substr(open + 1, at + localName.size() - open - 1));
        const size_t end = tagEnd(body, at + localName.size());
        if (end == std::string_view::npos) {
            element.cutOff = true;
        } else {
            element.empty = body[end - 1] == '/';
            element.contentStart = end + 1;
        }
        return element;
    }
    return element;
}

// Where the end tag matching an element of that name starts, its content
// beginning at from; CDATA sections, comments and nested elements of the same
// name are passed over. npos when the text ends first.
size_t matchingEndTag(std::string_view body, size_t from, const std::string& name) {
    // Gives the position after the closing mark, or npos when there is none; npos ends the loop
    // below and becomes the result.
    const auto skipTo = [&](size_t start, std::string_view close) {
        const size_t at = body.find(close, start);
        return at == std::string_view::npos ? at : at + close.size();
    };
    // Counts elements of the same name opened inside the content. In "<a><a></a></a>", searched
    // from 3, the inner start tag raises it to 1, the first end tag lowers it to 0, and the second
    // is the match.
    int depth = 0;
    size_t p = from;
    while (p != std::string_view::npos) {
        const size_t open = body.find('<', p);
        if (open == std::string_view::npos) return open;
        const std::string_view rest = body.substr(open);
        // Sections, comments and processing instructions are skipped whole before tags are
        // compared, because a returned document inside CDATA may itself contain text that looks
        // like the end tag.
        if (rest.compare(0, kCdataStart.size(), kCdataStart) == 0) {
            p = skipTo(open + kCdataStart.size(), kCdataEnd);
        } else if (rest.compare(0, 4, "<!--") == 0) {
            p = skipTo(open + 4, "-->");
        } else if (rest.compare(0, 2, "<?") == 0) {
            p = skipTo(open + 2, "?>");
        } else if (rest.compare(0, 2, "</") == 0 && rest.compare(2, name.size(), name) == 0 &&
                   endsName(body, open + 2 + name.size())) {
            if (depth == 0) return open;
            --depth;
            p = open + 2;
        } else if (rest.compare(1, name.size(), name) == 0 && endsName(body, open + 1 + name.size())) {
            const size_t end = tagEnd(body, open + 1 + name.size());
            if (end == std::string_view::npos) return end;
            // A self-closing element has no end tag to wait for, so it must not raise the depth.
            if (body[end - 1] != '/') ++depth;
            p = end + 1;
        } else {
            p = open + 1;
        }
    }
    return p;
}

// The raw content of an element found in the body, to the end of the body
// when its end tag is missing.
std::string_view contentToEnd(std::string_view body, const Element& element) {
    // Used for fault texts, where part of a message still tells more than none; a return element
    // that is cut off is refused in returnContent instead.
    if (element.cutOff || element.empty) return {};
    const size_t end = matchingEndTag(body, element.contentStart, element.qualifiedName);
    return body.substr(element.contentStart, end == std::string_view::npos ? end : end - element.contentStart);
}

}  // namespace

void KsSoapRequest::appendText(std::string text) {
    m_texts.push_back(std::move(text));
    // The view is taken from the stored string, not from the argument: a short string keeps its
    // characters inside the object, so a view of the argument would dangle after the move.
    m_pieces.push_back(m_texts.back());
}

void KsSoapRequest::prependText(std::string text) {
    m_texts.push_back(std::move(text));
    // The text itself is stored last; only its view goes to the front. The order of m_pieces alone
    // decides what is sent first.
    m_pieces.insert(m_pieces.begin(), m_texts.back());
}

size_t KsSoapRequest::size() const {
    size_t total = 0;
    for (std::string_view piece : m_pieces) total += piece.size();
    return total;
}

std::string KsSoapRequest::joined() const {
    std::string text;
    text.reserve(size());
    for (std::string_view piece : m_pieces) text += piece;
    return text;
}

KsSoapRequest buildSoapRequestPieces(const std::string& host, const std::string& path, const std::string& method,
                                     int numberOfParts, const std::string* partNames,
                                     const std::vector<std::string_view>* partValues, const std::string& soapAction) {
    // The envelope is built first and the head put before it afterwards, since Content-Length
    // needs the finished size. Method, part names, host and path are inserted as given, so they
    // must already be fit for XML and for header lines.
    KsSoapRequest body;
    body.appendText(std::string("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"") + kSoapEnvelopeNamespace + "\" xmlns:xsd=\"" +
                    KsDocumentSettings::kSchemaNamespace + "\" xmlns:xsi=\"" +
                    KsDocumentSettings::kSchemaInstanceNamespace + "\">\n<SOAP-ENV:Body>\n<ns1:" + method +
                    " xmlns:ns1=\"" + kServiceNamespaceUri + "\">\n");
    for (int i = 0; i < numberOfParts; ++i) {
        body.appendText("<" + partNames[i] + " xsi:type=\"xsd:string\">");
        for (std::string_view piece : partValues[i]) body.appendView(piece);
        body.appendText("</" + partNames[i] + ">\n");
    }
    body.appendText("</ns1:" + method + ">\n</SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n\n");

    const std::string hostText = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    // body.size() is worked out while the argument is built, before prependText adds the head, so
    // the head does not count itself.
    body.prependText("POST " + path + " HTTP/1.0\r\n" + "Content-Type: text/xml; charset=UTF-8\r\n" + "Host: " +
                       hostText + "\r\nConnection: close\r\n" +
                       "Accept: application/soap+xml, application/dime, multipart/related, text/*\r\n" +
                       "Cache-Control: no-cache\r\nPragma: no-cache\r\n" + "SOAPAction: \"" + soapAction +
                       "\"\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
    return body;
}

std::string buildSoapRequest(const std::string& host, const std::string& path, const std::string& method,
                             int numberOfParts, const std::string* partNames, const std::string* partValues,
                             const std::string& soapAction) {
    std::vector<std::vector<std::string_view>> values;
    for (int i = 0; i < numberOfParts; ++i) values.push_back({partValues[i]});
    // joined() copies the bytes while the temporary request and the views in values are still
    // alive, so the result depends on neither.
    return buildSoapRequestPieces(host, path, method, numberOfParts, partNames, values.data(), soapAction).joined();
}

std::string sendAndReceive(std::string request, const std::string& host, uint16_t port,
                           const KsTransportLimits& limits) {
    // The view made here points into the by-value parameter, which lives until the exchange
    // returns.
    return exchangeWithService({request}, host, port, limits);
}

std::string sendAndReceive(const KsSoapRequest& request, const std::string& host, uint16_t port,
                           const KsTransportLimits& limits) {
    return exchangeWithService(request.pieces(), host, port, limits);
}

std::vector<KsSocketAddress> resolveHostAddress(const std::string& host, uint16_t port) {
    return resolveSocketAddresses(host, port);
}

namespace {

// Offsets instead of a view, because decodeInPlace writes to the very string they refer to.
struct Span {
    size_t start = 0;
    size_t length = 0;
};

// Where the content of the method's return element lies in the reply; every
// reply without a whole one throws its error document.
Span returnContent(std::string_view reply, const std::string& method) {
    // A reply that does not begin with "HTTP/" is treated as body from its first byte, and its
    // status line is then empty.
    const size_t headLength = reply.compare(0, 5, "HTTP/") == 0 ? httpHeadLength(reply) : 0;
    const std::string_view statusLine = reply.substr(0, headLength == 0 ? 0 : reply.find_first_of("\r\n"));
    const std::string_view body = reply.substr(headLength);

    const std::string returnName = method + "Return";
    const Element returned = findElement(body, returnName);
    if (returned.found) {
        // A self-closed return element is a valid empty answer, not an error.
        if (returned.empty) return Span();
        // A missing ">" of the start tag and a missing end tag are treated alike, so a partial
        // document is never passed on as a whole one.
        const size_t end = returned.cutOff ? std::string_view::npos
                                           : matchingEndTag(body, returned.contentStart, returned.qualifiedName);
        if (end == std::string_view::npos) {
            throwErrorDocument("the reply of the solver service was cut off inside its " + returnName + " element");
        }
        // Positions found in the body are moved by the length of the head: content at 40 behind a
        // head of 100 bytes starts at 140 in the reply.
        return Span{headLength + returned.contentStart, end - returned.contentStart};
    }
    const Element fault = findElement(body, "faultstring");
    if (fault.found) throwErrorDocument(kFaultMessage + unescapeFromSoap(contentToEnd(body, fault)));
    std::string message = kUnknownProblem;
    // In "HTTP/1.1 500 Error" the code stands at positions 9 to 11, hence the minimum of 12
    // characters. With an empty reply the message stays without a status.
    if (statusLine.size() >= 12 && statusLine.compare(9, 3, "200") != 0) {
        message += " (the server answered " + std::string(statusLine) + ")";
    }
    throwErrorDocument(message);
}

// Decodes the content at span of text into the start of text itself and
// drops the rest: CDATA sections as they stand, entities elsewhere decoded.
// Decoding never lengthens a text, so what is written never overtakes what
// is still to be read.
void decodeInPlace(std::string& text, Span span) {
    // For "a&amp;b<![CDATA[<c>]]>d" the loop writes "a&b", then "<c>" untouched, then "d", and
    // leaves "a&b<c>d".
    size_t written = 0;
    const auto put = [&](const char* from, size_t length) {
        // Source and target lie in the same string and may overlap, which memcpy does not allow.
        std::memmove(&text[written], from, length);
        written += length;
    };
    const auto putDecoded = [&](size_t from, size_t length) {
        const std::string_view plain(text.data() + from, length);
        if (plain.find('&') == std::string_view::npos) {
            put(plain.data(), length);
        } else {
            // The decoded text is a string of its own, so put may overwrite the place it came
            // from. Without an "&" the detour and its allocation are spared.
            const std::string decoded = decodeXmlEntities(plain);
            put(decoded.data(), decoded.size());
        }
    };
    size_t done = span.start;
    const size_t end = span.start + span.length;
    while (done < end) {
        const std::string_view rest(text.data() + done, end - done);
        const size_t section = rest.find(kCdataStart);
        if (section == std::string_view::npos) {
            putDecoded(done, rest.size());
            break;
        }
        putDecoded(done, section);
        const size_t start = done + section + kCdataStart.size();
        const size_t close = std::string_view(text.data() + start, end - start).find(kCdataEnd);
        // An unclosed section runs to the end of the content.
        const size_t stop = close == std::string_view::npos ? end : start + close;
        put(text.data() + start, stop - start);
        // Reading goes on right behind the section, so adjoining sections join without a gap:
        // "x]]" and ">y" become "x]]>y" again, which undoes the split made by escapeForSoapPieces.
        done = close == std::string_view::npos ? end : stop + kCdataEnd.size();
    }
    // Shortened only now, since the loop still reads beyond what it has written.
    text.resize(written);
}

}  // namespace

std::string parseSoapReply(std::string_view reply, const std::string& method) {
    const Span span = returnContent(reply, method);
    return std::string(reply.substr(span.start, span.length));
}

std::string takeSoapReturn(std::string reply, const std::string& method) {
    // The span is computed in full before decoding starts to change the reply. If returnContent
    // throws, nothing has been decoded.
    decodeInPlace(reply, returnContent(reply, method));
    return reply;
}

std::vector<std::string_view> escapeForSoapPieces(std::string_view text) {
    // "]]>" cannot stand inside a section: "]]" ends one and ">" starts the next.
    static constexpr std::string_view kSplit = "]]><![CDATA[";
    // For "a]]>b" the pieces are the section start, "a]]", the split, ">b" and the section end.
    // The middle ones view text, so they are valid only as long as its storage is.
    std::vector<std::string_view> pieces = {kCdataStart};
    size_t done = 0;
    for (size_t at = text.find(kCdataEnd); at != std::string_view::npos; at = text.find(kCdataEnd, done)) {
        pieces.push_back(text.substr(done, at + 2 - done));
        pieces.push_back(kSplit);
        done = at + 2;
    }
    // Added even when nothing is left, so an empty text becomes an empty section.
    pieces.push_back(text.substr(done));
    pieces.push_back(kCdataEnd);
    return pieces;
}

std::string escapeForSoap(std::string_view text) {
    std::string wrapped;
    // Exact for a text without "]]>"; each one inside adds the 12 bytes of the split.
    wrapped.reserve(text.size() + kCdataStart.size() + kCdataEnd.size());
    for (std::string_view piece : escapeForSoapPieces(text)) wrapped += piece;
    return wrapped;
}

std::string unescapeFromSoap(std::string_view text) {
    // Decoding needs a string it can write to, so this variant works on a copy and leaves the
    // caller's text alone.
    std::string value(text);
    decodeInPlace(value, Span{0, value.size()});
    return value;
}

}  // namespace KsWebServiceUtil
