/*
 * Converts between bytes and Base64 text with two tables: the alphabet for encoding and its
 * inverse, built at compile time, for decoding. Encoding grows the text once to its final length
 * and turns three bytes into four characters; decoding gathers four characters into 24 bits and
 * gives back three bytes. Both directions put the first byte in the highest bits.
 */
#include "KsBase64.h"

#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Negative, so that one sign test separates these classes from the values 0 to 63.
enum : signed char { kWhiteSpace = -1, kPad = -2, kOther = -3 };

struct DecodeTable {
    signed char code[256] = {};
    constexpr DecodeTable() {
        // This has to come first: 0 is the value of 'A', so an entry left at 0 would decode as a
        // letter.
        for (int c = 0; c < 256; ++c) code[c] = kOther;
        for (int k = 0; k < 64; ++k) code[static_cast<unsigned char>(kAlphabet[k])] = static_cast<signed char>(k);
        code[static_cast<unsigned char>(' ')] = kWhiteSpace;
        code[static_cast<unsigned char>('\t')] = kWhiteSpace;
        code[static_cast<unsigned char>('\r')] = kWhiteSpace;
        code[static_cast<unsigned char>('\n')] = kWhiteSpace;
        code[static_cast<unsigned char>('=')] = kPad;
    }
};

constexpr DecodeTable kDecode;

}  // namespace

std::string encodeBase64(const unsigned char* bytes, int size) {
    std::string text;
    appendBase64(text, bytes, size);
    return text;
}

void appendBase64(std::string& text, const unsigned char* bytes, int size) {
    if (bytes == nullptr || size <= 0) return;
    const size_t n = static_cast<size_t>(size);
    const size_t at = text.size();
    // Filling with '=' provides the padding, as the tail below overwrites only characters that
    // carry data: 4 bytes give 8 characters, of which the last two stay '='.
    text.resize(at + base64Length(n), '=');
    char* out = &text[at];
    size_t k = 0;
    for (; k + 3 <= n; k += 3) {
        // The bytes of "Man", 77, 97 and 110, split into 19, 22, 5 and 46, which gives "TWFu".
        const unsigned group = (unsigned(bytes[k]) << 16) | (unsigned(bytes[k + 1]) << 8) | bytes[k + 2];
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = kAlphabet[(group >> 6) & 63];
        *out++ = kAlphabet[group & 63];
    }
    if (n - k == 1) {
        const unsigned group = unsigned(bytes[k]) << 16;
        out[0] = kAlphabet[(group >> 18) & 63];
        out[1] = kAlphabet[(group >> 12) & 63];
    } else if (n - k == 2) {
        const unsigned group = (unsigned(bytes[k]) << 16) | (unsigned(bytes[k + 1]) << 8);
        out[0] = kAlphabet[(group >> 18) & 63];
        out[1] = kAlphabet[(group >> 12) & 63];
        out[2] = kAlphabet[(group >> 6) & 63];
    }
}

std::string decodeBase64(const char* text, bool* wellFormed) {
    std::string bytes;
    if (text == nullptr) {
        if (wellFormed != nullptr) *wellFormed = true;
        return bytes;
    }
    // An upper bound: three bytes for each full group and at most two from a partial one.
    bytes.reserve(std::strlen(text) / 4 * 3 + 2);
    unsigned group = 0;
    int held = 0;  // characters of the current group read so far
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    signed char code = kWhiteSpace;
    for (; *p != 0; ++p) {
        code = kDecode.code[*p];
        if (code == kWhiteSpace) continue;
        if (code < 0) break;
        group = (group << 6) | static_cast<unsigned>(code);
        if (++held == 4) {
            // The cast keeps the low eight bits, so the higher bits need no mask.
            bytes.push_back(static_cast<char>(group >> 16));
            bytes.push_back(static_cast<char>(group >> 8));
            bytes.push_back(static_cast<char>(group));
            group = 0;
            held = 0;
        }
    }
    // A partial group carries one whole byte per character beyond the first.
    if (held == 2) {
        // Two characters hold 12 bits, of which the lowest four are dropped: "TQ" gives 19 * 64 +
        // 16 = 1232, and 1232 >> 4 is 77, 'M'. A single leftover character holds too few bits for
        // a byte and gives nothing.
        bytes.push_back(static_cast<char>(group >> 4));
    } else if (held == 3) {
        bytes.push_back(static_cast<char>(group >> 10));
        bytes.push_back(static_cast<char>(group >> 2));
    }
    if (wellFormed != nullptr) {
        bool complete = false;
        if (*p == 0) {
            complete = held == 0;
        } else if (code == kPad && (held == 2 || held == 3)) {
            // "xx==" or "xxx=", with nothing but white space after it.
            int pads = 0;
            for (; *p != 0; ++p) {
                const signed char c = kDecode.code[*p];
                if (c == kPad)
                    ++pads;
                else if (c != kWhiteSpace)
                    break;
            }
            // The pads must fill the group to four: "TQ=" still yields its byte but is not well
            // formed.
            complete = *p == 0 && pads == 4 - held;
        }
        *wellFormed = complete;
    }
    return bytes;
}
