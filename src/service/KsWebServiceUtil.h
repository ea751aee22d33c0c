#ifndef KS_SERVICE_KSWEBSERVICEUTIL_H
#define KS_SERVICE_KSWEBSERVICEUTIL_H

#include "KsSocketConnection.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// One remote call of the solver-service client as SOAP 1.1 over HTTP/1.0:
// the request, the exchange over one connection, the return text picked out
// of the reply, and the conversion of texts for the trip.
namespace KsWebServiceUtil {

// The service's own namespace, named in every request.
inline constexpr const char* kServiceNamespaceUri = "http://kssolverservice.example.org/KsSolverService";

// A request as the pieces it is sent in: the texts it made itself and views
// of the documents it carries, which must outlive it.
class KsSoapRequest {
public:
    KsSoapRequest() = default;
    // Moving keeps the made texts where they lie; a copy would view the original's.
    KsSoapRequest(KsSoapRequest&&) = default;
    KsSoapRequest& operator=(KsSoapRequest&&) = default;
    KsSoapRequest(const KsSoapRequest&) = delete;
    KsSoapRequest& operator=(const KsSoapRequest&) = delete;

    void appendText(std::string text);
    void prependText(std::string text);
    void appendView(std::string_view text) { m_pieces.push_back(text); }
    const std::vector<std::string_view>& pieces() const { return m_pieces; }
    size_t size() const;
    std::string joined() const;

private:
    // A deque keeps the made texts in place as it grows.
    std::deque<std::string> m_texts;
    std::vector<std::string_view> m_pieces;
};

// The request of buildSoapRequest, each part value given as the pieces it is
// made of (see escapeForSoapPieces), none of them copied.
KsSoapRequest buildSoapRequestPieces(const std::string& host, const std::string& path, const std::string& method,
                                     int numberOfParts, const std::string* partNames,
                                     const std::vector<std::string_view>* partValues, const std::string& soapAction);

// The POST request for the method: header lines ending in CRLF, then the
// envelope with one string part per name and value (inserted unchanged, so
// already wrapped by escapeForSoap). Content-Length counts the envelope's
// bytes. A host holding ":" (an IPv6 address) is written in brackets.
std::string buildSoapRequest(const std::string& host, const std::string& path, const std::string& method,
                             int numberOfParts, const std::string* partNames, const std::string* partValues,
                             const std::string& soapAction);

// Sends the request to the host and returns the reply: its HTTP head as
// received and its body without chunk framing; empty when the service
// closed without a byte. The request is released once it is sent. Every
// failure of the network or of the framing throws ErrorClass.
std::string sendAndReceive(std::string request, const std::string& host, uint16_t port,
                           const KsTransportLimits& limits = transportLimitsFromEnvironment());
std::string sendAndReceive(const KsSoapRequest& request, const std::string& host, uint16_t port,
                           const KsTransportLimits& limits);

// Every address of the host; see resolveSocketAddresses.
std::vector<KsSocketAddress> resolveHostAddress(const std::string& host, uint16_t port);

// The content of the method's return element (method + "Return", with any
// prefix and attributes) in the body of the reply, up to its matching end
// tag, still in its XML form (see unescapeFromSoap). Without such an
// element, or with one cut off, throws ErrorClass whose message is a KsrL
// error document: the SOAP fault's text when the reply is a fault, else
// what is known of the reply, its HTTP status line included.
std::string parseSoapReply(std::string_view reply, const std::string& method);

// The decoded return text (parseSoapReply, then unescapeFromSoap), made in
// the reply's own storage.
std::string takeSoapReturn(std::string reply, const std::string& method);

// The text as CDATA; a "]]>" inside it is split across two sections.
std::string escapeForSoap(std::string_view text);
// The same as pieces: the CDATA markup and views of the text.
std::vector<std::string_view> escapeForSoapPieces(std::string_view text);

// The value of XML element content: CDATA sections unwrapped, entities and
// character references decoded elsewhere.
std::string unescapeFromSoap(std::string_view text);

}  // namespace KsWebServiceUtil

#endif
