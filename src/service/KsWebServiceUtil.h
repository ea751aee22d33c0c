#ifndef KS_SERVICE_KSWEBSERVICEUTIL_H
#define KS_SERVICE_KSWEBSERVICEUTIL_H

#include "KsSocketConnection.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One remote call of the solver-service client as SOAP 1.1 over HTTP/1.0:
// the request, the exchange over one connection, the return text picked out
// of the reply, and the conversion of texts for the trip.
namespace KsWebServiceUtil {

// The service's own namespace, named in every request.
inline constexpr const char* kServiceNamespaceUri = "http://kssolverservice.example.org/KsSolverService";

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

// Every address of the host; see resolveSocketAddresses.
std::vector<KsSocketAddress> resolveHostAddress(const std::string& host, uint16_t port);

// The content of the method's return element (method + "Return", with any
// prefix and attributes) in the body of the reply, up to its matching end
// tag, still in its XML form (see unescapeFromSoap). Without such an
// element, or with one cut off, throws ErrorClass whose message is a KsrL
// error document: the SOAP fault's text when the reply is a fault, else
// what is known of the reply, its HTTP status line included.
std::string parseSoapReply(std::string_view reply, const std::string& method);

// The text as CDATA; a "]]>" inside it is split across two sections.
std::string escapeForSoap(std::string_view text);

// The value of XML element content: CDATA sections unwrapped, entities and
// character references decoded elsewhere.
std::string unescapeFromSoap(std::string_view text);

}  // namespace KsWebServiceUtil

#endif
