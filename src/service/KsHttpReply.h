#ifndef KS_SERVICE_KSHTTPREPLY_H
#define KS_SERVICE_KSHTTPREPLY_H

#include <cstddef>
#include <string>
#include <string_view>

// The framing of one HTTP reply, fed the bytes as they arrive: the status
// line and headers, then a body delimited by Content-Length, by chunks or by
// the end of the connection. Interim 1xx replies are skipped. Every fault
// of the framing (a cut-off reply, a bad length or chunk, more bytes than the
// cap) throws ErrorClass.
class KsHttpReply {
public:
    explicit KsHttpReply(size_t maxBytes);

    // Takes the next bytes of the connection; true once the reply is whole
    // (bytes after its end are ignored).
    bool add(const char* data, size_t length);

    // The peer closed the connection: a body delimited by the close ends
    // here; a reply cut short throws. No byte at all is an empty reply.
    void finishAtClose();

    bool complete() const { return m_bComplete; }
    // No byte at all arrived (an interim 1xx reply alone is a cut-off one).
    bool empty() const { return m_received == 0; }

    // The reply as the client hands it on: the head as received, through its
    // empty line, followed by the body with any chunk framing removed.
    std::string take();

private:
    void readHead();
    void readBody();
    void readChunks();

    size_t m_maxBytes;
    size_t m_received = 0;
    std::string m_sRaw;
    size_t m_headLength = 0;
    bool m_bHeadDone = false;
    bool m_bComplete = false;
    enum class Framing { length, chunked, close } m_framing = Framing::close;
    size_t m_contentLength = 0;
    // Chunked bodies are decoded into m_sBody; m_chunkCursor is the first
    // byte of m_sRaw not decoded yet.
    std::string m_sBody;
    size_t m_chunkCursor = 0;
    // Where the searches for the head's and the trailer's ends go on.
    size_t m_headScan = 0;
    size_t m_trailerScan = 0;
};

// Where the head of a reply text ends (just after its empty line), or 0 when
// the text has no complete head. Lines end in LF, with or without CR.
size_t httpHeadLength(std::string_view reply);

#endif
