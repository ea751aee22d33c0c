/*
 * Splits a service location into host, port and path once, in the constructor, and then makes each
 * operation one SOAP call to that place. The operations differ only in the method name and in the
 * names and order of their parts. The shared call wraps the texts as CDATA pieces, builds and
 * sends the request, and decodes the return text inside the reply. A malformed location throws
 * while the agent is being constructed, before anything is sent. No reply or connection is kept
 * between calls, so this side sets no order for them.
 */
#include "KsSolverAgent.h"

#include "ErrorClass.h"
#include "KsWebServiceUtil.h"

#include <charconv>
#include <vector>

namespace {

// Folds A to Z only, whatever the locale; bytes of UTF-8 sequences pass through unchanged.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (lowerAscii(text[i]) != prefix[i]) return false;
    }
    return true;
}

bool isSchemeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

// The whole text must be the number: from_chars takes no leading blank or sign, the check on
// read.ptr refuses "80x", and a value too large for unsigned sets read.ec. An empty text, as in
// "host:", throws too and does not fall back to 80.
int portOf(const std::string& text) {
    unsigned port = 0;
    const char* end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(text.data(), end, port);
    if (text.empty() || read.ec != std::errc() || read.ptr != end || port < 1 || port > 65535) {
        throw ErrorClass("the port of the service location is not a number from 1 to 65535: " + text);
    }
    return static_cast<int>(port);
}

}  // namespace

KsServiceLocation splitServiceLocation(const std::string& serviceLocation) {
    std::string rest = serviceLocation;
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
    for (char c : rest) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as control characters. The check matters because host and path are later pasted
        // into the request's header lines, where a CR or LF would start a new line.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == 0x7f) throw ErrorClass("the service location holds a blank or a control character");
    }
    if (startsWithIgnoringCase(rest, "http://")) {
        rest.erase(0, 7);
    } else if (startsWithIgnoringCase(rest, "https://")) {
        throw ErrorClass("https service locations are not supported");
    } else {
        const size_t scheme = rest.find("://");
        if (scheme != std::string::npos && scheme > 0 && rest.find('/') > scheme) {
            bool isScheme = true;
            for (size_t i = 0; i < scheme; ++i) isScheme = isScheme && isSchemeChar(rest[i]);
            if (isScheme) {
                throw ErrorClass("the service location names the scheme " + rest.substr(0, scheme) +
                                 "; only http service locations are supported");
            }
        }
    }
    KsServiceLocation location;
    const size_t slash = rest.find('/');
    // The path keeps its leading slash and whatever follows it, a query included.
    location.path = slash == std::string::npos ? "/" : rest.substr(slash);
    const std::string authority = rest.substr(0, slash);
    // A user and password before the host would end up in the port's error
    // message, and the service could not be told them anyway.
    if (authority.find('@') != std::string::npos) {
        throw ErrorClass("the service location names a user before its host; that is not supported");
    }
    std::string portText;
    bool hasPort = false;
    // An IPv6 address holds colons itself, so the port is looked for only after the bracket:
    // "[::1]:81" gives host "::1" and port text "81". The host is stored without brackets;
    // buildSoapRequestPieces puts them back for the Host header.
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) throw ErrorClass("the service location has a [ without ] in its host");
        location.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') throw ErrorClass("the service location has text after the ] of its host");
            hasPort = true;
            portText = authority.substr(close + 2);
        }
    } else {
        // The first colon ends the host, so an IPv6 address without brackets does not get through:
        // "fe80::1" leaves ":1" as the port text, which portOf refuses.
        const size_t colon = authority.find(':');
        location.host = authority.substr(0, colon);
        if (colon != std::string::npos) {
            hasPort = true;
            portText = authority.substr(colon + 1);
        }
    }
    if (location.host.empty()) throw ErrorClass("the service location names no host");
    // Without a port the default of KsServiceLocation, 80, stays.
    if (hasPort) location.port = portOf(portText);
    return location;
}

// The split runs in the body because one result fills three members; the 80 given first is
// overwritten. Every later call reads these members.
KsSolverAgent::KsSolverAgent(const std::string& serviceLocation, const KsTransportLimits& limits)
    : m_iPort(80), m_limits(limits) {
    KsServiceLocation location = splitServiceLocation(serviceLocation);
    m_sHost = std::move(location.host);
    m_iPort = location.port;
    m_sPath = std::move(location.path);
}

std::string KsSolverAgent::callService(const std::string& method, int numberOfParts, const std::string* partNames,
                                       const std::string* const* partTexts) {
    // The documents go out from where they lie, wrapped as pieces, and the
    // answer is decoded inside the reply: large documents are never copied.
    std::vector<std::vector<std::string_view>> wrapped;
    // The pieces are views of the caller's texts, which therefore have to stay alive and unchanged
    // until the exchange is over. partNames and partTexts must both hold numberOfParts entries in
    // the same order.
    for (int i = 0; i < numberOfParts; ++i) wrapped.push_back(KsWebServiceUtil::escapeForSoapPieces(*partTexts[i]));
    std::string reply;
    {
        // The block ends the request's life before the reply is decoded, so its own texts are
        // freed by then.
        const KsWebServiceUtil::KsSoapRequest request = KsWebServiceUtil::buildSoapRequestPieces(
            m_sHost, m_sPath, method, numberOfParts, partNames, wrapped.data(), "KsSolverService#" + method);
        reply = KsWebServiceUtil::sendAndReceive(request, m_sHost, static_cast<uint16_t>(m_iPort), m_limits);
    }
    // Moving the reply in lets the decoding reuse its buffer.
    return KsWebServiceUtil::takeSoapReturn(std::move(reply), method);
}

std::string KsSolverAgent::solve(const std::string& ksil, const std::string& ksol) {
    // The two arrays run in parallel: names[i] labels texts[i], and the count passed on must equal
    // their length.
    const std::string names[] = {"ksil", "ksol"};
    const std::string* texts[] = {&ksil, &ksol};
    return callService("solve", 2, names, texts);
}

std::string KsSolverAgent::getJobID(const std::string& ksol) {
    const std::string names[] = {"ksol"};
    const std::string* texts[] = {&ksol};
    return callService("getJobID", 1, names, texts);
}

bool KsSolverAgent::send(const std::string& ksil, const std::string& ksol) {
    const std::string names[] = {"ksil", "ksol"};
    const std::string* texts[] = {&ksil, &ksol};
    // The search is case-sensitive and looks anywhere in the decoded text: " true" counts as yes,
    // "TRUE" as no. A reply without a return element throws and is not reported as false.
    return callService("send", 2, names, texts).find("true") != std::string::npos;
}

std::string KsSolverAgent::kill(const std::string& ksol) {
    const std::string names[] = {"ksol"};
    const std::string* texts[] = {&ksol};
    return callService("kill", 1, names, texts);
}

std::string KsSolverAgent::retrieve(const std::string& ksol) {
    const std::string names[] = {"ksol"};
    const std::string* texts[] = {&ksol};
    return callService("retrieve", 1, names, texts);
}

std::string KsSolverAgent::knock(const std::string& kspl, const std::string& ksol) {
    const std::string names[] = {"kspl", "ksol"};
    const std::string* texts[] = {&kspl, &ksol};
    return callService("knock", 2, names, texts);
}
