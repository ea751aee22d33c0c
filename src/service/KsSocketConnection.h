#ifndef KS_SERVICE_KSSOCKETCONNECTION_H
#define KS_SERVICE_KSSOCKETCONNECTION_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <sys/socket.h>

// The client's side of one TCP exchange with a solver service, on POSIX
// sockets: every address of the host tried in turn, a connect that gives up
// after a time, the request sent by length while the reply is read, and the
// reply framed as HTTP. Every failure is an ErrorClass.

// How long the client waits and how much it takes. A remote solve answers
// only when the solve is done, hence the long wait for further bytes.
struct KsTransportLimits {
    int connectTimeoutMs = 30 * 1000;
    int idleTimeoutMs = 3600 * 1000;
    size_t maxReplyBytes = size_t(1) << 30;
};

// The environment variable that sets the wait, in seconds (a decimal
// number above 0): it replaces the wait for further bytes and caps the wait
// for the connection.
inline constexpr const char* kServiceTimeoutVariable = "KS_SERVICE_TIMEOUT";

// The defaults, with the environment variable applied when it is set; a
// value that is no positive number throws ErrorClass.
KsTransportLimits transportLimitsFromEnvironment();

struct KsSocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

// Every address of the host for a TCP connection to the port, in the
// resolver's order (IPv4 and IPv6). A name that does not resolve throws
// "cannot resolve the domain name:  " + host.
std::vector<KsSocketAddress> resolveSocketAddresses(const std::string& host, uint16_t port);

// Connects to the first address of the host that answers, sends the pieces
// of the request one after another (never joined, so a large document goes
// out from where it lies) and returns the whole reply as KsHttpReply gives
// it; an empty text when the service closed without a byte.
std::string exchangeWithService(const std::vector<std::string_view>& request, const std::string& host,
                                uint16_t port, const KsTransportLimits& limits);

#endif
