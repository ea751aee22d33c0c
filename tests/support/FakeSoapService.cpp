/*
 * Plays scripted HTTP replies to a SOAP client from a background thread on a loopback port. The
 * constructor is already listening when the thread starts, so clients can connect as soon as it
 * returns. The thread handles one connection at a time: it records the request, then sends the
 * next reply in the way its mode asks. Waits for input also watch a wake pipe, which the
 * destructor writes to before it joins the thread. The recorded requests are shared with the
 * caller under a mutex, and the free functions at the end build the reply bytes.
 */
#include "FakeSoapService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace kstest {

namespace {

// Quotes stay as they are, which suits element content but not attribute values.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

void sendAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error; otherwise SIGPIPE could end
        // the whole test process.
        const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
        if (n <= 0) return;
        data += n;
        length -= static_cast<size_t>(n);
    }
}

void resetAndClose(int fd) {
    // Lingering with a zero timeout makes close reset the connection instead of ending it in the
    // orderly way.
    const linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(fd);
}

// Gives the index just past the first blank line, or npos. For "GET / HTTP/1.1" followed by two
// CRLFs the match is at 14 and the result 18. A missing form is npos, the largest size_t, so the
// comparison picks the other one.
size_t headEnd(const std::string& text) {
    const size_t crlf = text.find("\r\n\r\n");
    const size_t lf = text.find("\n\n");
    if (crlf == std::string::npos && lf == std::string::npos) return std::string::npos;
    return crlf < lf ? crlf + 4 : lf + 2;
}

size_t contentLengthOf(const std::string& head) {
    std::string lower = head;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The leading newline ties the name to the start of a line, so a header that merely ends in it
    // does not match. Newline, name and colon make the 16 characters skipped below. Without the
    // header the body counts as empty.
    const size_t at = lower.find("\ncontent-length:");
    return at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 16, nullptr, 10);
}

}  // namespace

class FakeSoapService::Impl {
public:
    Impl(std::vector<ScriptedReply> replies, Loopback loopback) : m_replies(std::move(replies)) {
        sockaddr_storage storage{};
        socklen_t length = 0;
        if (loopback == Loopback::ipv4) {
            auto* address = reinterpret_cast<sockaddr_in*>(&storage);
            address->sin_family = AF_INET;
            address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof *address;
        } else {
            auto* address = reinterpret_cast<sockaddr_in6*>(&storage);
            address->sin6_family = AF_INET6;
            address->sin6_addr = in6addr_loopback;
            length = sizeof *address;
        }
        m_listener = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is still 0, so bind takes a free one and getsockname puts its number into
        // storage. The pipe is created last, so a failure leaves only the listener to close.
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
            ::listen(m_listener, 16) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&storage), &length) != 0 || ::pipe(m_wake) != 0) {
            if (m_listener >= 0) ::close(m_listener);
            throw std::runtime_error("the fake SOAP service cannot listen on the loopback address");
        }
        m_port = ntohs(loopback == Loopback::ipv4 ? reinterpret_cast<sockaddr_in*>(&storage)->sin_port
                                                  : reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
        // Must come last, since run uses the listener and the pipe at once.
        m_thread = std::thread([this] { run(); });
    }

    // Nobody reads the byte, so the pipe stays readable and each later wait also reports the stop.
    // The descriptors are closed only after the join because the thread uses them until then.
    ~Impl() {
        const char stop = 's';
        (void)!::write(m_wake[1], &stop, 1);
        m_thread.join();
        ::close(m_listener);
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }

    // Set before the thread starts and not changed afterwards, so it is read without the lock.
    uint16_t m_port = 0;
    mutable std::mutex m_mutex;
    // Guarded by m_mutex; in the order the connections were served.
    std::vector<std::string> m_requests;

private:
    // Waits until fd is readable; false when the service is being stopped.
    bool awaitReadable(int fd) {
        pollfd p[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // A signal can interrupt poll, so a failed call is repeated.
        while (::poll(p, 2, -1) < 0) {
        }
        // Only the pipe decides: a hang-up or error on fd also counts as ready and shows in the
        // caller's next call on it. When both are ready, stopping wins.
        return (p[1].revents & POLLIN) == 0;
    }

    void run() {
        size_t next = 0;
        for (;;) {
            if (!awaitReadable(m_listener)) return;
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            // Once the script is used up, further clients are closed without an answer and leave
            // no recorded request.
            if (next >= m_replies.size()) {
                ::close(client);
                continue;
            }
            if (!serve(client, m_replies[next++])) return;
        }
    }

    // Reads the head, and the body unless only the head is wanted; records it.
    bool readRequest(int client, bool headOnly) {
        std::string request;
        // Stays npos, and so keeps the loop reading, until the head is complete. A 120-byte head
        // announcing 30 bytes then makes it 150.
        size_t wanted = std::string::npos;
        char buffer[65536];
        while (request.size() < wanted) {
            if (!awaitReadable(client)) return false;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            // If the client closes early or the read fails, the part received so far is still
            // recorded.
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
            if (wanted == std::string::npos) {
                const size_t end = headEnd(request);
                if (end != std::string::npos) {
                    wanted = headOnly ? end : end + contentLengthOf(request.substr(0, end));
                    request.reserve(wanted);
                }
            }
        }
        // One recv may bring body bytes along with the head; cutting them keeps the record
        // independent of how the data arrived.
        if (headOnly && wanted != std::string::npos) request.resize(wanted);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(std::move(request));
        return true;
    }

    // Waits for the client to close; false when the service is being stopped.
    bool awaitClientClose(int client) {
        char buffer[4096];
        for (;;) {
            if (!awaitReadable(client)) return false;
            if (::recv(client, buffer, sizeof buffer, 0) <= 0) return true;
        }
    }

    // Returns false only when the service is being stopped, which ends run. The reset modes return
    // directly because resetAndClose has already closed the descriptor; a second close could hit
    // one that another thread has just opened.
    bool serve(int client, const ScriptedReply& reply) {
        bool goOn = readRequest(client, reply.mode == ReplyMode::early);
        const std::string& bytes = reply.bytes;
        if (goOn) {
            switch (reply.mode) {
            case ReplyMode::whole:
                sendAll(client, bytes.data(), bytes.size());
                break;
            case ReplyMode::inPieces:
                // Small pieces with pauses make it likely that the client needs several reads: 16
                // bytes go out as 7, 7 and 2.
                for (size_t at = 0; at < bytes.size(); at += 7) {
                    sendAll(client, bytes.data() + at, std::min<size_t>(7, bytes.size() - at));
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                }
                break;
            case ReplyMode::resetBeforeReply:
                resetAndClose(client);
                return true;
            case ReplyMode::resetDuringReply:
                sendAll(client, bytes.data(), bytes.size() / 2);
                resetAndClose(client);
                return true;
            case ReplyMode::silent:
                goOn = awaitClientClose(client);
                break;
            case ReplyMode::keptOpen:
                // The reply is complete but the connection stays open, so a client that waits for
                // the close instead of counting bytes gets stuck.
                sendAll(client, bytes.data(), bytes.size());
                goOn = awaitClientClose(client);
                break;
            case ReplyMode::early:
                sendAll(client, bytes.data(), bytes.size());
                ::shutdown(client, SHUT_WR);
                break;
            }
        }
        ::close(client);
        return goOn;
    }

    std::vector<ScriptedReply> m_replies;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

FakeSoapService::FakeSoapService(std::vector<ScriptedReply> replies, Loopback loopback)
    : m_impl(std::make_unique<Impl>(std::move(replies), loopback)), m_loopback(loopback) {}

// Defined here, where Impl is a complete type, as destroying it through the pointer requires.
FakeSoapService::~FakeSoapService() = default;

uint16_t FakeSoapService::port() const { return m_impl->m_port; }

std::string FakeSoapService::location(const std::string& path) const {
    // An IPv6 address needs brackets in a URL, or its colons would run into the one before the
    // port.
    const char* host = m_loopback == Loopback::ipv4 ? "127.0.0.1" : "[::1]";
    return "http://" + std::string(host) + ":" + std::to_string(port()) + path;
}

// Returns a copy made under the lock, so the caller can inspect it while the thread goes on
// recording.
std::vector<std::string> FakeSoapService::requests() const {
    std::lock_guard<std::mutex> lock(m_impl->m_mutex);
    return m_impl->m_requests;
}

std::string httpReply(const std::string& statusLine, const std::string& body, const std::string& contentType) {
    return statusLine + "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// pieceSize must be above 0, or the loop would not advance. A 24-byte body in pieces of 10 gives
// chunks of hexadecimal size a, a and 4, then the closing 0 chunk; an empty body gives just the
// last.
std::string chunkedHttpReply(const std::string& statusLine, const std::string& body, size_t pieceSize) {
    std::string reply = statusLine + "\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n";
    char size[32];
    for (size_t at = 0; at < body.size(); at += pieceSize) {
        const size_t n = std::min(pieceSize, body.size() - at);
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        reply += size;
        reply.append(body, at, n);
        reply += "\r\n";
    }
    return reply + "0\r\n\r\n";
}

// The content goes in unescaped, so a caller can place markup there; soapAnswer escapes its text
// first.
std::string soapResponseEnvelope(const std::string& method, const std::string& content) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<soapenv:Body><ns1:" +
           method + "Response soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:ns1=\"urn:ks\">"
           "<" + method + "Return xsi:type=\"xsd:string\">" + content + "</" + method + "Return></ns1:" + method +
           "Response></soapenv:Body></soapenv:Envelope>";
}

std::string soapAnswer(const std::string& method, const std::string& text) {
    return httpReply("HTTP/1.1 200 OK", soapResponseEnvelope(method, escaped(text)));
}

// Uses status 500, which SOAP 1.1 prescribes for a fault sent over HTTP.
std::string soapFault(const std::string& text) {
    return httpReply("HTTP/1.1 500 Internal Server Error",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
                     "<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring xml:lang=\"en\">" +
                         escaped(text) + "</faultstring></soapenv:Fault></soapenv:Body></soapenv:Envelope>");
}

}  // namespace kstest
