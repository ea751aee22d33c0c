/*
 * Parses one HTTP reply as its bytes arrive. add appends each piece to the raw text, readHead
 * waits for a complete final head and picks the body's framing from it, and readBody then compares
 * sizes or hands over to readChunks. Progress is kept as offsets into the raw text, so a call that
 * runs out of bytes returns and the next one resumes; whatever erases from the raw text must also
 * reset the offsets behind the cut. The caller feeds add until it returns true, or calls
 * finishAtClose when the connection ends, and calls take last.
 */
#include "KsHttpReply.h"

#include "ErrorClass.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

const char kHttpPrefix[] = "HTTP/";
// A chunk-size line or a trailer longer than this is no HTTP we should read.
constexpr size_t kMaxFramingLine = 8192;
constexpr size_t kMaxHeadBytes = size_t(1) << 20;
// Decoded chunks are dropped from the raw text once this much has gathered.
constexpr size_t kCompactAfter = size_t(1) << 20;

[[noreturn]] void throwTooLarge(size_t maxBytes) {
    throw ErrorClass("the reply of the solver service is larger than " + std::to_string(maxBytes) + " bytes");
}

// Quotes only the first line, at most 80 bytes of it; without a line feed find gives npos, and one
// of the other two bounds decides.
[[noreturn]] void throwNotHttp(std::string_view raw) {
    const size_t lineEnd = std::min({raw.find('\n'), raw.size(), size_t(80)});
    std::string line(raw.substr(0, lineEnd));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    throw ErrorClass("the reply of the solver service is not HTTP: " + line);
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The status code of a line "HTTP/d.d ddd reason"; 0 when it is no status line.
int statusCodeOf(std::string_view line) {
    // The shortest match has 12 bytes, as in "HTTP/1.1 200", so this length test must come before
    // the fixed indexes up to 11 below.
    if (line.size() < 12 || line.compare(0, 5, kHttpPrefix) != 0) return 0;
    if (!isDigit(line[5]) || line[6] != '.' || !isDigit(line[7]) || line[8] != ' ') return 0;
    if (!isDigit(line[9]) || !isDigit(line[10]) || !isDigit(line[11])) return 0;
    // A longer line needs a space or CR after the code, so "HTTP/1.1 2000" is refused instead of
    // being read as 200.
    if (line.size() > 12 && line[12] != ' ' && line[12] != '\r') return 0;
    return (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
}

// A decimal length of digits only, refusing what does not fit.
bool readLength(std::string_view text, size_t& value) {
    if (text.empty()) return false;
    value = 0;
    for (char c : text) {
        if (!isDigit(c)) return false;
        const size_t digit = static_cast<size_t>(c - '0');
        // Tested before multiplying: value * 10 + digit fits exactly when value is at most
        // (SIZE_MAX - digit) / 10, so the next line cannot wrap around.
        if (value > (SIZE_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

int hexDigit(char c) {
    if (isDigit(c)) return c - '0';
    const char lower = lowerAscii(c);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

// Takes the codings of one Transfer-Encoding header, in the order they were
// applied, after those of the headers before it. Only chunked is read, and
// only as the last coding; a body coded otherwise (gzip, ...) would reach the
// document reader as bytes it cannot read.
void takeTransferCodings(std::string_view codings, bool& chunked) {
    size_t start = 0;
    // After the last comma the end of the text stands in for one, and start becomes size + 1,
    // which ends the loop. "gzip, chunked" throws at gzip, "chunked, chunked" at the second
    // coding.
    while (start <= codings.size()) {
        const size_t comma = std::min(codings.find(',', start), codings.size());
        const std::string_view coding = trimmed(codings.substr(start, comma - start));
        start = comma + 1;
        if (coding.empty() || equalsIgnoringCase(coding, "identity")) continue;
        if (chunked) throw ErrorClass("the solver service sent a coding after chunked: " + std::string(codings));
        if (!equalsIgnoringCase(coding, "chunked")) {
            throw ErrorClass("the solver service sent its reply in the transfer coding " + std::string(coding) +
                             ", which is not read");
        }
        chunked = true;
    }
}

}  // namespace

// The head's length once its empty line has come, else 0; *lineStart is
// where the search goes on, the first line not yet seen whole, so that a head
// arriving in many pieces is read through once.
size_t headLengthFrom(std::string_view reply, size_t* lineStart) {
    while (*lineStart < reply.size()) {
        const size_t lineEnd = reply.find('\n', *lineStart);
        if (lineEnd == std::string_view::npos) return 0;
        const size_t length = lineEnd - *lineStart;
        // An empty line has length 0, or 1 when it is a lone CR; the first line is exempt because
        // it has to be the status line. For "HTTP/1.1 200 OK", CR LF, CR LF, the second search
        // starts at 17, finds the line feed at 18 and returns 19.
        if (*lineStart > 0 && (length == 0 || (length == 1 && reply[*lineStart] == '\r'))) return lineEnd + 1;
        *lineStart = lineEnd + 1;
    }
    return 0;
}

size_t httpHeadLength(std::string_view reply) {
    size_t lineStart = 0;
    return headLengthFrom(reply, &lineStart);
}

KsHttpReply::KsHttpReply(size_t maxBytes) : m_maxBytes(maxBytes) {}

bool KsHttpReply::add(const char* data, size_t length) {
    if (m_bComplete) return true;
    // m_received never exceeds m_maxBytes, so the subtraction cannot wrap. The cap counts
    // everything received, including interim heads and chunk framing that are erased later.
    if (length > m_maxBytes - m_received) throwTooLarge(m_maxBytes);
    m_received += length;
    m_sRaw.append(data, length);
    // One piece can hold the end of the head and the start of the body, so readBody runs in the
    // same call as soon as readHead has finished.
    if (!m_bHeadDone) readHead();
    if (m_bHeadDone) readBody();
    return m_bComplete;
}

void KsHttpReply::readHead() {
    for (;;) {
        // Compares as many bytes as have arrived, up to five, so a reply that is not HTTP fails at
        // its first wrong byte instead of waiting for an empty line.
        const size_t known = std::min(m_sRaw.size(), std::strlen(kHttpPrefix));
        if (m_sRaw.compare(0, known, kHttpPrefix, known) != 0) throwNotHttp(m_sRaw);
        const size_t headLength = headLengthFrom(m_sRaw, &m_headScan);
        if (headLength == 0) {
            if (m_sRaw.size() > kMaxHeadBytes) throw ErrorClass("the HTTP head of the solver service's reply is too long");
            return;
        }
        const std::string_view head(m_sRaw.data(), headLength);
        const size_t statusEnd = head.find('\n');
        const int status = statusCodeOf(head.substr(0, statusEnd));
        if (status == 0) throwNotHttp(m_sRaw);
        // An interim head is cut off and the loop starts over, since the final head may already
        // follow in the same piece. The scan offset returns to 0 because it pointed into the
        // erased text.
        if (status >= 100 && status < 200) {
            m_sRaw.erase(0, headLength);
            m_headScan = 0;
            if (m_sRaw.empty()) return;
            continue;
        }
        bool haveLength = false;
        bool chunked = false;
        size_t lineStart = statusEnd + 1;
        while (lineStart < headLength) {
            const size_t lineEnd = head.find('\n', lineStart);
            const std::string_view line = head.substr(lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 1;
            const size_t colon = line.find(':');
            if (colon == std::string_view::npos) continue;
            const std::string_view name = trimmed(line.substr(0, colon));
            const std::string_view value = trimmed(line.substr(colon + 1));
            if (equalsIgnoringCase(name, "Transfer-Encoding")) {
                takeTransferCodings(value, chunked);
            } else if (equalsIgnoringCase(name, "Content-Length")) {
                size_t length = 0;
                // A repeated Content-Length passes only with the same number, as two different
                // ones would leave the body's end ambiguous. A list such as "5, 5" fails in
                // readLength at the comma.
                if (!readLength(value, length) || (haveLength && length != m_contentLength)) {
                    throw ErrorClass("the solver service sent a bad Content-Length: " + std::string(value));
                }
                haveLength = true;
                m_contentLength = length;
            }
        }
        m_headLength = headLength;
        m_bHeadDone = true;
        // These statuses carry no body, so the reply ends with its head whatever the headers say.
        // Otherwise chunked wins over a Content-Length, and with neither of them the framing stays
        // close.
        if (status == 204 || status == 304) {
            m_framing = Framing::length;
            m_contentLength = 0;
        } else if (chunked) {
            m_framing = Framing::chunked;
            m_chunkCursor = headLength;
        } else if (haveLength) {
            m_framing = Framing::length;
        }
        if (m_framing == Framing::length) {
            // The head's bytes are already counted against the cap, so the subtraction cannot
            // wrap, and too large a declared length is refused before memory is reserved for it.
            if (m_contentLength > m_maxBytes - headLength) throwTooLarge(m_maxBytes);
            m_sRaw.reserve(headLength + m_contentLength);
        }
        return;
    }
}

void KsHttpReply::readBody() {
    // Surplus bytes after the declared length are cut off here. A body framed by close matches
    // neither branch and stays incomplete until finishAtClose.
    if (m_framing == Framing::length) {
        if (m_sRaw.size() >= m_headLength + m_contentLength) {
            m_sRaw.resize(m_headLength + m_contentLength);
            m_bComplete = true;
        }
    } else if (m_framing == Framing::chunked) {
        readChunks();
    }
}

// Each round decodes one whole chunk. m_chunkCursor moves only once the chunk's data and line end
// are there, so an early return leaves nothing half done and the next call reads the same size
// line again.
void KsHttpReply::readChunks() {
    for (;;) {
        const size_t lineEnd = m_sRaw.find('\n', m_chunkCursor);
        if (lineEnd == std::string::npos) {
            if (m_sRaw.size() - m_chunkCursor > kMaxFramingLine) throw ErrorClass("the solver service sent a bad chunk size");
            return;
        }
        size_t size = 0;
        size_t p = m_chunkCursor;
        for (int digit; p < lineEnd && (digit = hexDigit(m_sRaw[p])) >= 0; ++p) {
            // Keeps size within m_maxBytes as it grows. The digits 1a give 1, then 1 * 16 + 10 =
            // 26.
            if (size > (m_maxBytes - static_cast<size_t>(digit)) / 16) throwTooLarge(m_maxBytes);
            size = size * 16 + static_cast<size_t>(digit);
        }
        const char after = p < lineEnd ? m_sRaw[p] : '\n';
        // At least one hex digit is required, and only a separator may follow the digits; a chunk
        // extension after a semicolon is ignored with the rest of its line.
        if (p == m_chunkCursor || (after != ';' && after != ' ' && after != '\t' && after != '\r' && after != '\n')) {
            throw ErrorClass("the solver service sent a bad chunk size");
        }
        const size_t dataStart = lineEnd + 1;
        if (size == 0) {
            // Trailer lines up to an empty one end the body; the search goes on
            // where the last piece left it, and the trailer is held to the head's cap.
            size_t trailer = std::max(m_trailerScan, dataStart);
            for (;;) {
                const size_t end = m_sRaw.find('\n', trailer);
                if (end == std::string::npos) {
                    if (m_sRaw.size() - trailer > kMaxFramingLine || m_sRaw.size() - dataStart > kMaxHeadBytes) {
                        throw ErrorClass("the solver service sent a bad chunk trailer");
                    }
                    m_trailerScan = trailer;
                    return;
                }
                if (end == trailer || (end == trailer + 1 && m_sRaw[trailer] == '\r')) {
                    m_bComplete = true;
                    return;
                }
                trailer = end + 1;
            }
        }
        // Waits for the data and at least one byte of its line end. For "5", CR LF, "hello", CR LF
        // with the cursor at 0, dataStart is 3, the CR is at 8, the line feed at 9, and the cursor
        // moves on to 10.
        if (m_sRaw.size() - dataStart < size + 1) return;
        size_t next = dataStart + size;
        if (m_sRaw[next] == '\r') {
            if (m_sRaw.size() - next < 2) return;
            ++next;
        }
        if (m_sRaw[next] != '\n') throw ErrorClass("the solver service sent a chunk longer than its size");
        m_sBody.append(m_sRaw, dataStart, size);
        m_chunkCursor = next + 1;
        // The erase keeps the head in front, so the cursor falls back to m_headLength.
        // m_trailerScan needs no reset: it is set only at the final zero-size chunk, after which
        // no further chunk is decoded.
        if (m_chunkCursor - m_headLength > kCompactAfter) {
            m_sRaw.erase(m_headLength, m_chunkCursor - m_headLength);
            m_chunkCursor = m_headLength;
        }
    }
}

void KsHttpReply::finishAtClose() {
    if (m_bComplete) return;
    // The raw text is empty here, so take then returns an empty string.
    if (empty()) {
        m_bComplete = true;
        return;
    }
    if (!m_bHeadDone) throw ErrorClass("the reply of the solver service was cut off inside its HTTP head");
    if (m_framing == Framing::length) {
        throw ErrorClass("the reply of the solver service was cut off: " + std::to_string(m_sRaw.size() - m_headLength) +
                         " of the " + std::to_string(m_contentLength) + " bytes of its body arrived");
    }
    if (m_framing == Framing::chunked) throw ErrorClass("the reply of the solver service was cut off inside its chunked body");
    m_bComplete = true;
}

std::string KsHttpReply::take() {
    // With the other framings the raw text already is the head and body. For chunks, everything
    // after the head is replaced by the decoded body, while the head still names the chunked
    // coding. The text is moved out, so this can be called only once per reply.
    if (m_framing != Framing::chunked) return std::move(m_sRaw);
    m_sRaw.resize(m_headLength);
    m_sRaw += m_sBody;
    m_sBody = std::string();
    return std::move(m_sRaw);
}
