/*
 * Carries one request and its reply over a TCP connection of its own. exchangeWithService resolves
 * the host, connects to the first address that answers, then runs a single poll loop that sends
 * the request pieces and feeds received bytes to KsHttpReply until the reply is whole or the peer
 * closes. The socket is non-blocking, so poll is the only place that waits, and its timeouts come
 * from KsTransportLimits. Failures are thrown as ErrorClass, and the descriptor is closed by its
 * owner during unwinding.
 */
#include "KsSocketConnection.h"

#include "ErrorClass.h"
#include "KsHttpReply.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// The descriptor of one connection, closed on every way out.
class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // The source gives up its descriptor, so just one of the two objects closes it.
    // connectToService relies on this to return the connected socket by value.
    Socket(Socket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket& operator=(Socket&&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

constexpr size_t kReceivePiece = size_t(256) << 10;
// The most pieces handed to one sendmsg.
constexpr size_t kPiecesPerSend = 64;

// What is left to send of the request's pieces.
class PendingPieces {
public:
    // Keeps a reference to the vector, which must outlive this object, as must the text its views
    // point to. Between calls m_index is at a piece with bytes left or at the end, which is what
    // done relies on.
    explicit PendingPieces(const std::vector<std::string_view>& pieces) : m_pieces(pieces) { skipEmpty(); }

    bool done() const { return m_index == m_pieces.size(); }

    // Sends what the socket takes now; the count sent, or -1 with errno set.
    ssize_t sendSome(int fd) {
        iovec vectors[kPiecesPerSend];
        size_t count = 0;
        for (size_t i = m_index; i < m_pieces.size() && count < kPiecesPerSend; ++i) {
            // Only the first piece can be partly sent, so only it starts at an offset.
            const size_t skip = i == m_index ? m_offset : 0;
            vectors[count].iov_base = const_cast<char*>(m_pieces[i].data() + skip);
            vectors[count].iov_len = m_pieces[i].size() - skip;
            ++count;
        }
        msghdr message{};
        message.msg_iov = vectors;
        message.msg_iovlen = count;
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; without it SIGPIPE would
        // by default end the process.
        const ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (sent > 0) advance(static_cast<size_t>(sent));
        return sent;
    }

private:
    void advance(size_t sent) {
        // A send may stop inside any piece. With pieces of 10 and 5 bytes and 12 sent, the first
        // is used up and the second continues at offset 2.
        while (sent > 0) {
            const size_t left = m_pieces[m_index].size() - m_offset;
            const size_t used = std::min(left, sent);
            m_offset += used;
            sent -= used;
            if (m_offset == m_pieces[m_index].size()) {
                ++m_index;
                m_offset = 0;
            }
        }
        skipEmpty();
    }

    void skipEmpty() {
        while (m_index < m_pieces.size() && m_pieces[m_index].size() == m_offset) {
            ++m_index;
            m_offset = 0;
        }
    }

    const std::vector<std::string_view>& m_pieces;
    size_t m_index = 0;
    size_t m_offset = 0;
};

std::string secondsText(int ms) {
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        // Adding 1000 keeps the leading zeros: 1050 ms gives "1050", then "050", then "05", and so
        // "1.05". The fraction is not zero here, so the trimming stops at a digit.
        std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
        while (fraction.back() == '0') fraction.pop_back();
        text += "." + fraction;
    }
    return text;
}

std::string systemReason(int error) { return std::strerror(error); }

// Waits for the connect started on fd; 0 when it succeeded, otherwise errno
// of the failure or ETIMEDOUT.
int awaitConnect(int fd, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Computed anew each round, so signals do not prolong the wait. It is held at 0 or above
        // because poll takes a negative timeout as no limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return errno;
        if (ready == 0) return ETIMEDOUT;
        int error = 0;
        socklen_t length = sizeof error;
        // Writability only says that the connect has ended; SO_ERROR tells whether it succeeded,
        // with 0 for success.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
        return error;
    }
}

// Tries the addresses in order, each with the full timeoutMs, so several silent ones add up. The
// error names the reason of the last attempt.
Socket connectToService(const std::vector<KsSocketAddress>& addresses, const std::string& host, int timeoutMs) {
    bool madeSocket = false;
    std::string reason = "no address";
    for (const KsSocketAddress& address : addresses) {
        const int fd = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
        // An address whose family this system does not support is passed over, and the next one
        // may still work.
        if (fd < 0) continue;
        madeSocket = true;
        Socket socket(fd);
        int error = 0;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
            // After EINTR the connect goes on in the background just as after EINPROGRESS, so both
            // are waited for instead of being started again.
            error = errno == EINPROGRESS || errno == EINTR ? awaitConnect(fd, timeoutMs) : errno;
        }
        if (error == 0) return socket;
        reason = error == ETIMEDOUT ? "no answer within " + secondsText(timeoutMs) + " seconds" : systemReason(error);
    }
    if (!madeSocket) throw ErrorClass("failure creating socket");
    throw ErrorClass("failure connecting with remote socket at address: " + host + " (" + reason + ")");
}

}  // namespace

KsTransportLimits transportLimitsFromEnvironment() {
    KsTransportLimits limits;
    const char* value = std::getenv(kServiceTimeoutVariable);
    // Unset and empty both keep the default limits.
    if (value == nullptr || *value == '\0') return limits;
    const char* end = value + std::strlen(value);
    double seconds = 0;
    const std::from_chars_result read = std::from_chars(value, end, seconds);
    // The whole text must be a number, so "30s" is refused. from_chars also reads "inf" and "nan":
    // isfinite stops the first, and the negated comparison is true for the second.
    if (read.ec != std::errc() || read.ptr != end || !(seconds > 0) || !std::isfinite(seconds)) {
        throw ErrorClass(std::string(kServiceTimeoutVariable) + " is not a number of seconds above 0: " + value);
    }
    // Rounding up keeps tiny values from becoming a timeout of 0: 0.0004 seconds is 0.4 ms and
    // becomes 1. The clamp below comes before the cast because converting a double beyond int's
    // range is undefined.
    const double ms = std::ceil(seconds * 1000);
    const int timeoutMs = ms >= INT_MAX ? INT_MAX : static_cast<int>(ms);
    limits.idleTimeoutMs = timeoutMs;
    // The variable can shorten the connect timeout but not lengthen it, while the idle timeout
    // takes its value as given.
    limits.connectTimeoutMs = std::min(limits.connectTimeoutMs, timeoutMs);
    return limits;
}

std::vector<KsSocketAddress> resolveSocketAddresses(const std::string& host, uint16_t port) {
    const std::string failure = "cannot resolve the domain name:  " + host;
    // c_str() would end at an embedded NUL, and a different, shorter name would be looked up.
    if (host.empty() || host.find('\0') != std::string::npos) throw ErrorClass(failure);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr) {
        throw ErrorClass(failure);
    }
    std::vector<KsSocketAddress> addresses;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        KsSocketAddress address;
        // Copied out because freeaddrinfo releases the list; the size test above keeps the copy
        // within storage.
        std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
        address.length = a->ai_addrlen;
        addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return addresses;
}

std::string exchangeWithService(const std::vector<std::string_view>& request, const std::string& host,
                                uint16_t port, const KsTransportLimits& limits) {
    const Socket socket = connectToService(resolveSocketAddresses(host, port), host, limits.connectTimeoutMs);
    KsHttpReply reply(limits.maxReplyBytes);
    std::vector<char> buffer(kReceivePiece);
    PendingPieces pending(request);
    bool sending = !pending.done();
    // A service may refuse a request early and close; its answer is still read.
    std::string sendFailure;
    for (;;) {
        // POLLOUT is asked for only while there is something to send; an idle socket is nearly
        // always writable, and poll would return at once over and over.
        pollfd p{socket.fd(), static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
        const int ready = ::poll(&p, 1, limits.idleTimeoutMs);
        if (ready < 0) {
            if (errno == EINTR) continue;
            throw ErrorClass("socket error receiving data: " + systemReason(errno));
        }
        // The timeout starts again with every poll, so it limits the silence between events, not
        // the length of the whole exchange.
        if (ready == 0) {
            throw ErrorClass(std::string(sending ? "the solver service took no data for " : "the solver service sent nothing for ") +
                             secondsText(limits.idleTimeoutMs) + " seconds");
        }
        // Hang-ups and errors also go to recv, which first delivers data still queued and then
        // reports the close or the error.
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t got = ::recv(socket.fd(), buffer.data(), buffer.size(), 0);
            if (got > 0) {
                // A whole reply ends the exchange even if part of the request is still unsent.
                if (reply.add(buffer.data(), static_cast<size_t>(got))) break;
            } else if (got == 0) {
                reply.finishAtClose();
                break;
            } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
                throw ErrorClass("socket error receiving data: " + systemReason(errno));
            }
        }
        if (sending && (p.revents & POLLOUT) != 0) {
            const ssize_t out = pending.sendSome(socket.fd());
            if (out > 0) {
                sending = !pending.done();
            } else if (out < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
                // These two mean that the peer has stopped taking data. Sending ends, but the loop
                // keeps reading for an answer that may already be on its way.
                if (errno != EPIPE && errno != ECONNRESET) {
                    throw ErrorClass("send() sent a different number of bytes than expected (" + systemReason(errno) + ")");
                }
                sendFailure = systemReason(errno);
                sending = false;
            }
        }
    }
    // The failed send matters only when no byte came back; otherwise the reply that arrived is
    // returned.
    if (!sendFailure.empty() && reply.empty()) {
        throw ErrorClass("send() sent a different number of bytes than expected (" + sendFailure + ")");
    }
    return reply.take();
}
