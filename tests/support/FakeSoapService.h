#ifndef KS_TEST_FAKESOAPSERVICE_H
#define KS_TEST_FAKESOAPSERVICE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kstest {

// What the fake service does on one connection.
enum class ReplyMode {
    whole,             // reads the request, sends the bytes, closes
    inPieces,          // the same, a few bytes at a time with a pause between
    resetBeforeReply,  // reads the request, then resets the connection
    resetDuringReply,  // reads the request, sends the first half of the bytes, resets
    silent,            // reads the request, then sends nothing until the client closes
    keptOpen,          // reads the request, sends the bytes, waits for the client to close
    early,             // reads only the request's head, sends the bytes and closes
};

struct ScriptedReply {
    ReplyMode mode = ReplyMode::whole;
    std::string bytes;
};

enum class Loopback { ipv4, ipv6 };

// A solver service on 127.0.0.1 (or ::1) for the client's tests: a thread that takes
// one connection after another, answers the n-th with the n-th scripted
// reply (connections beyond the script are closed at once) and records every
// request it read.
class FakeSoapService {
public:
    // Throws std::runtime_error when it cannot listen.
    explicit FakeSoapService(std::vector<ScriptedReply> replies, Loopback loopback = Loopback::ipv4);
    ~FakeSoapService();
    FakeSoapService(const FakeSoapService&) = delete;
    FakeSoapService& operator=(const FakeSoapService&) = delete;

    uint16_t port() const;
    // "http://127.0.0.1:<port>" + path, or "http://[::1]:<port>" + path.
    std::string location(const std::string& path = "/ks") const;
    // The requests read so far, one per connection, in order.
    std::vector<std::string> requests() const;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
    Loopback m_loopback;
};

// An HTTP reply with Content-Length.
std::string httpReply(const std::string& statusLine, const std::string& body,
                      const std::string& contentType = "text/xml; charset=utf-8");
// The same body sent as chunks of at most pieceSize bytes.
std::string chunkedHttpReply(const std::string& statusLine, const std::string& body, size_t pieceSize);
// A SOAP response envelope whose return element for method holds content as
// it stands (already escaped or wrapped).
std::string soapResponseEnvelope(const std::string& method, const std::string& content);
// HTTP 200 with the method's return element holding text, entities escaped.
std::string soapAnswer(const std::string& method, const std::string& text);
// HTTP 500 with a SOAP fault whose faultstring holds text, entities escaped.
std::string soapFault(const std::string& text);

}  // namespace kstest

#endif
