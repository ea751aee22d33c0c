#include "KsXmlText.h"

namespace {

const char* entityFor(char c) {
    switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        default: return nullptr;
    }
}

// U+FFFD, written in place of whatever no document may hold.
constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";

enum class ByteKind : unsigned char { plain, special, forbidden, multiByte };

struct ByteKinds {
    ByteKind kind[256];
};

// Control characters other than tab, line feed and carriage return are no XML
// characters; bytes from 0x80 start (or continue) a UTF-8 sequence to check.
constexpr ByteKinds byteKinds(const char* specials) {
    ByteKinds table{};
    for (int c = 0; c < 256; ++c) {
        table.kind[c] = c < 0x20 && c != '\t' && c != '\n' && c != '\r' ? ByteKind::forbidden
                        : c >= 0x80                                    ? ByteKind::multiByte
                                                                       : ByteKind::plain;
    }
    for (const char* p = specials; *p != '\0'; ++p) table.kind[static_cast<unsigned char>(*p)] = ByteKind::special;
    return table;
}

constexpr ByteKinds kTextBytes = byteKinds("&<>");
constexpr ByteKinds kAttributeBytes = byteKinds("&<>\"");

// The first place from position from on where the text cannot go into a
// document as it is: its position (npos when there is none), how many bytes
// it spans and what replaces them.
struct Change {
    size_t at;
    size_t length;
    const char* replacement;
};

Change nextChange(std::string_view text, size_t from, const ByteKinds& kinds) {
    for (size_t at = from; at < text.size(); ++at) {
        const char c = text[at];
        switch (kinds.kind[static_cast<unsigned char>(c)]) {
            case ByteKind::plain: break;
            case ByteKind::special: return {at, 1, entityFor(c)};
            case ByteKind::forbidden: return {at, 1, kReplacementCharacter};
            case ByteKind::multiByte: {
                size_t invalid = 0;
                const size_t length = xmlCharacterSequence(text, at, &invalid);
                if (length == 0) return {at, invalid, kReplacementCharacter};
                at += length - 1;
                break;
            }
        }
    }
    return {std::string_view::npos, 0, nullptr};
}

void appendEscaped(std::string& out, std::string_view text, const ByteKinds& kinds) {
    size_t done = 0;
    for (Change change = nextChange(text, 0, kinds); change.at != std::string_view::npos;
         change = nextChange(text, done, kinds)) {
        out.append(text.data() + done, change.at - done);
        out.append(change.replacement);
        done = change.at + change.length;
    }
    out.append(text.data() + done, text.size() - done);
}

std::string escaped(std::string_view text, const ByteKinds& kinds) {
    const Change first = nextChange(text, 0, kinds);
    if (first.at == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 8);
    out.append(text.data(), first.at);
    appendEscaped(out, text.substr(first.at), kinds);
    return out;
}

// Characters a document may hold (the XML Char production).
bool isXmlChar(unsigned long c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

void appendUtf8(std::string& out, unsigned long c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

int digitValue(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A character reference "&#...;" at text[at]: appends the character and returns the
// length of the reference, or returns 0 when it is not a valid reference.
size_t decodeCharacterReference(std::string_view text, size_t at, std::string& out) {
    size_t p = at + 2;
    int base = 10;
    if (p < text.size() && text[p] == 'x') {
        base = 16;
        ++p;
    }
    const size_t firstDigit = p;
    unsigned long c = 0;
    for (; p < text.size(); ++p) {
        const int d = digitValue(text[p], base);
        if (d < 0) break;
        c = c * base + d;
        if (c > 0x10FFFF) return 0;
    }
    if (p == firstDigit || p >= text.size() || text[p] != ';' || !isXmlChar(c)) return 0;
    appendUtf8(out, c);
    return p + 1 - at;
}

struct NamedEntity {
    std::string_view name;
    char character;
};

constexpr NamedEntity kNamedEntities[] = {
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''},
};

size_t decodeEntity(std::string_view text, size_t at, std::string& out) {
    if (at + 1 < text.size() && text[at + 1] == '#') return decodeCharacterReference(text, at, out);
    for (const NamedEntity& entity : kNamedEntities) {
        if (text.compare(at, entity.name.size(), entity.name) == 0) {
            out.push_back(entity.character);
            return entity.name.size();
        }
    }
    return 0;
}

}  // namespace

// The length of the well-formed UTF-8 sequence of an XML character at text[at],
// or 0 when there is none; then *invalid receives the number of bytes that one
// replacement character stands for (the longest start of a sequence found).
size_t xmlCharacterSequence(std::string_view text, size_t at, size_t* invalid) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t continuations = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        // No overlong forms and no surrogates.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        // No overlong forms and nothing beyond U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        *invalid = 1;
        return 0;
    }
    for (size_t k = 1; k <= continuations; ++k) {
        const unsigned char next = at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0;
        if (next < low || next > high) {
            *invalid = k;
            return 0;
        }
        low = 0x80;
        high = 0xBF;
    }
    // U+FFFE and U+FFFF are well-formed UTF-8 but no XML characters.
    if (lead == 0xEF && static_cast<unsigned char>(text[at + 1]) == 0xBF &&
        static_cast<unsigned char>(text[at + 2]) >= 0xBE) {
        *invalid = 3;
        return 0;
    }
    return continuations + 1;
}

std::string escapeXmlText(std::string_view text) { return escaped(text, kTextBytes); }

std::string escapeXmlAttribute(std::string_view text) { return escaped(text, kAttributeBytes); }

void appendXmlText(std::string& out, std::string_view text) { appendEscaped(out, text, kTextBytes); }

void appendXmlAttribute(std::string& out, std::string_view text) { appendEscaped(out, text, kAttributeBytes); }

bool isPlainXmlText(std::string_view text) {
    for (char c : text) {
        if (kTextBytes.kind[static_cast<unsigned char>(c)] != ByteKind::plain) {
            return nextChange(text, 0, kTextBytes).at == std::string_view::npos;
        }
    }
    return true;
}

std::string decodeXmlEntities(std::string_view text) {
    size_t amp = text.find('&');
    if (amp == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t done = 0;
    while (amp != std::string_view::npos) {
        out.append(text.data() + done, amp - done);
        const size_t used = decodeEntity(text, amp, out);
        if (used == 0) {
            out.push_back('&');
            done = amp + 1;
        } else {
            done = amp + used;
        }
        amp = text.find('&', done);
    }
    out.append(text.data() + done, text.size() - done);
    return out;
}
