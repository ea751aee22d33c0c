#include "KsWebServiceUtil.h"

#include "ErrorClass.h"
#include "KsDocumentSettings.h"
#include "KsHttpReply.h"
#include "KsResult.h"
#include "KsXmlText.h"
#include "KsrLWriter.h"

namespace KsWebServiceUtil {

namespace {

constexpr std::string_view kCdataStart = "<![CDATA[";
constexpr std::string_view kCdataEnd = "]]>";
const char kSoapEnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";
const char kUnknownProblem[] =
    "we had a problem contacting the server which we cannot figure out -- check address of server";
const char kFaultMessage[] = "There was a communication problem with server, SOAP error message: ";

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

bool endsName(std::string_view text, size_t at) {
    if (at >= text.size()) return true;
    const char c = text[at];
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/';
}

// Position of the ">" that ends the tag whose name ends at from, skipping
// quoted attribute values; npos when the text ends first.
size_t tagEnd(std::string_view text, size_t from) {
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
        if (at == 0 || !endsName(body, at + localName.size())) continue;
        size_t open = at - 1;
        if (body[open] == ':') {
            size_t prefixStart = open;
            while (prefixStart > 0 && isNameChar(body[prefixStart - 1])) --prefixStart;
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
    const auto skipTo = [&](size_t start, std::string_view close) {
        const size_t at = body.find(close, start);
        return at == std::string_view::npos ? at : at + close.size();
    };
    int depth = 0;
    size_t p = from;
    while (p != std::string_view::npos) {
        const size_t open = body.find('<', p);
        if (open == std::string_view::npos) return open;
        const std::string_view rest = body.substr(open);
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
    if (element.cutOff || element.empty) return {};
    const size_t end = matchingEndTag(body, element.contentStart, element.qualifiedName);
    return body.substr(element.contentStart, end == std::string_view::npos ? end : end - element.contentStart);
}

}  // namespace

std::string buildSoapRequest(const std::string& host, const std::string& path, const std::string& method,
                             int numberOfParts, const std::string* partNames, const std::string* partValues,
                             const std::string& soapAction) {
    const std::string envelopeStart = std::string("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"") + kSoapEnvelopeNamespace +
                                      "\" xmlns:xsd=\"" + KsDocumentSettings::kSchemaNamespace + "\" xmlns:xsi=\"" +
                                      KsDocumentSettings::kSchemaInstanceNamespace + "\">\n<SOAP-ENV:Body>\n<ns1:" +
                                      method + " xmlns:ns1=\"" + kServiceNamespaceUri + "\">\n";
    const std::string envelopeEnd = "</ns1:" + method + ">\n</SOAP-ENV:Body>\n</SOAP-ENV:Envelope>\n\n";
    const std::string partTypeAttribute = " xsi:type=\"xsd:string\">";
    size_t bodyLength = envelopeStart.size() + envelopeEnd.size();
    for (int i = 0; i < numberOfParts; ++i) {
        bodyLength += 2 * partNames[i].size() + partTypeAttribute.size() + partValues[i].size() + 5;
    }
    const std::string hostText = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    std::string request = "POST " + path + " HTTP/1.0\r\n" + "Content-Type: text/xml; charset=UTF-8\r\n" + "Host: " +
                          hostText + "\r\nConnection: close\r\n" +
                          "Accept: application/soap+xml, application/dime, multipart/related, text/*\r\n" +
                          "Cache-Control: no-cache\r\nPragma: no-cache\r\n" + "SOAPAction: \"" + soapAction +
                          "\"\r\nContent-Length: " + std::to_string(bodyLength) + "\r\n\r\n";
    request.reserve(request.size() + bodyLength);
    request += envelopeStart;
    for (int i = 0; i < numberOfParts; ++i) {
        request += '<';
        request += partNames[i];
        request += partTypeAttribute;
        request += partValues[i];
        request += "</";
        request += partNames[i];
        request += ">\n";
    }
    request += envelopeEnd;
    return request;
}

std::string sendAndReceive(std::string request, const std::string& host, uint16_t port,
                           const KsTransportLimits& limits) {
    return exchangeWithService(std::move(request), host, port, limits);
}

std::vector<KsSocketAddress> resolveHostAddress(const std::string& host, uint16_t port) {
    return resolveSocketAddresses(host, port);
}

std::string parseSoapReply(std::string_view reply, const std::string& method) {
    const size_t headLength = reply.compare(0, 5, "HTTP/") == 0 ? httpHeadLength(reply) : 0;
    const std::string_view statusLine = reply.substr(0, headLength == 0 ? 0 : reply.find_first_of("\r\n"));
    const std::string_view body = reply.substr(headLength);

    const std::string returnName = method + "Return";
    const Element returned = findElement(body, returnName);
    if (returned.found) {
        if (returned.empty) return std::string();
        const size_t end = returned.cutOff ? std::string_view::npos
                                           : matchingEndTag(body, returned.contentStart, returned.qualifiedName);
        if (end == std::string_view::npos) {
            throwErrorDocument("the reply of the solver service was cut off inside its " + returnName + " element");
        }
        return std::string(body.substr(returned.contentStart, end - returned.contentStart));
    }
    const Element fault = findElement(body, "faultstring");
    if (fault.found) throwErrorDocument(kFaultMessage + unescapeFromSoap(contentToEnd(body, fault)));
    std::string message = kUnknownProblem;
    if (statusLine.size() >= 12 && statusLine.compare(9, 3, "200") != 0) {
        message += " (the server answered " + std::string(statusLine) + ")";
    }
    throwErrorDocument(message);
}

std::string escapeForSoap(std::string_view text) {
    std::string wrapped;
    wrapped.reserve(text.size() + kCdataStart.size() + kCdataEnd.size());
    wrapped += kCdataStart;
    size_t done = 0;
    // "]]>" cannot stand inside a section: "]]" ends one and ">" starts the next.
    for (size_t at = text.find(kCdataEnd); at != std::string_view::npos; at = text.find(kCdataEnd, done)) {
        wrapped.append(text.data() + done, at + 2 - done);
        wrapped += kCdataEnd;
        wrapped += kCdataStart;
        done = at + 2;
    }
    wrapped.append(text.data() + done, text.size() - done);
    wrapped += kCdataEnd;
    return wrapped;
}

std::string unescapeFromSoap(std::string_view text) {
    size_t section = text.find(kCdataStart);
    if (section == std::string_view::npos) return decodeXmlEntities(text);
    std::string value;
    value.reserve(text.size());
    size_t done = 0;
    while (section != std::string_view::npos) {
        if (section > done) value += decodeXmlEntities(text.substr(done, section - done));
        const size_t start = section + kCdataStart.size();
        const size_t end = text.find(kCdataEnd, start);
        // An unclosed section runs to the end of the text.
        const size_t stop = end == std::string_view::npos ? text.size() : end;
        value.append(text.data() + start, stop - start);
        done = end == std::string_view::npos ? text.size() : end + kCdataEnd.size();
        section = text.find(kCdataStart, done);
    }
    if (done < text.size()) value += decodeXmlEntities(text.substr(done));
    return value;
}

}  // namespace KsWebServiceUtil
