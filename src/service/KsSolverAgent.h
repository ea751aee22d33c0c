#ifndef KS_SERVICE_KSSOLVERAGENT_H
#define KS_SERVICE_KSSOLVERAGENT_H

#include "KsSocketConnection.h"
#include "KshL.h"

#include <string>

// Host, port and path of a service location "http://host[:port][/path]".
struct KsServiceLocation {
    std::string host;
    int port = 80;
    std::string path;
};

// Splits a service location as the user gave it: one pair of enclosing
// double quotes is dropped, "http://" is optional, a host in brackets is an
// IPv6 address, the port defaults to 80 and the path to "/". Anything that
// would put another host, port or request line on the wire than the text
// says (another scheme, a port outside 1-65535, blanks or control
// characters, no host) throws ErrorClass.
KsServiceLocation splitServiceLocation(const std::string& serviceLocation);

// The client of a solver service reached by SOAP over HTTP: each operation
// is one request over a new connection. When the reply holds no return
// element the operation throws ErrorClass whose message is a KsrL error
// document; network failures throw their own messages.
class KsSolverAgent : public KshL {
public:
    explicit KsSolverAgent(const std::string& serviceLocation,
                           const KsTransportLimits& limits = transportLimitsFromEnvironment());

    std::string solve(const std::string& ksil, const std::string& ksol) override;
    std::string getJobID(const std::string& ksol) override;
    // Whether the service's answer contains "true".
    bool send(const std::string& ksil, const std::string& ksol) override;
    std::string kill(const std::string& ksol) override;
    std::string retrieve(const std::string& ksol) override;
    std::string knock(const std::string& kspl, const std::string& ksol) override;

    std::string m_sHost;
    int m_iPort;
    std::string m_sPath;

private:
    // One exchange: the texts wrapped as the named string parts of method,
    // the return text decoded.
    std::string callService(const std::string& method, int numberOfParts, const std::string* partNames,
                            const std::string* const* partTexts);

    KsTransportLimits m_limits;
};

#endif
