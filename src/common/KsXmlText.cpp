#include "KsXmlText.h"

namespace {

const char* replacementFor(char c) {
    switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        default: return nullptr;
    }
}

void appendEscaped(std::string& out, std::string_view text, const char* special) {
    size_t done = 0;
    for (size_t hit = text.find_first_of(special); hit != std::string_view::npos;
         hit = text.find_first_of(special, done)) {
        out.append(text.data() + done, hit - done);
        out.append(replacementFor(text[hit]));
        done = hit + 1;
    }
    out.append(text.data() + done, text.size() - done);
}

std::string escaped(std::string_view text, const char* special) {
    if (text.find_first_of(special) == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 8);
    appendEscaped(out, text, special);
    return out;
}

constexpr const char* kTextSpecials = "&<>";
constexpr const char* kAttributeSpecials = "&<>\"";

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

std::string escapeXmlText(std::string_view text) { return escaped(text, kTextSpecials); }

std::string escapeXmlAttribute(std::string_view text) { return escaped(text, kAttributeSpecials); }

void appendXmlText(std::string& out, std::string_view text) { appendEscaped(out, text, kTextSpecials); }

void appendXmlAttribute(std::string& out, std::string_view text) { appendEscaped(out, text, kAttributeSpecials); }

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
