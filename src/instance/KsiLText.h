#ifndef KS_INSTANCE_KSILTEXT_H
#define KS_INSTANCE_KSILTEXT_H

// Cursor helpers of the hand-written KsiL sections. The text is NUL-terminated
// and every helper stops at its end.

#include <climits>
#include <cstring>
#include <string>
#include <string_view>

namespace ksil {

// Fuzzing builds refuse larger integers, so that a mutated count or mult cannot
// ask for more memory than the fuzzer allows; a real document may describe
// billions of records with a few runs.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr long long kLargestIntegerRead = 10000;
constexpr long long kSmallestIntegerRead = -10000;
#else
constexpr long long kLargestIntegerRead = INT_MAX;
constexpr long long kSmallestIntegerRead = INT_MIN;
#endif

inline bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline void skipWhite(const char** cursor, int* line) {
    const char* p = *cursor;
    while (isWhite(*p)) {
        if (*p == '\n') ++*line;
        ++p;
    }
    *cursor = p;
}

// A comparison the compiler unrolls; it stops at the end of the text, whose
// NUL never matches a character of the literal.
template <std::size_t N>
inline bool startsWith(const char* text, const char (&literal)[N]) {
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (text[i] != literal[i]) return false;
    }
    return true;
}

inline bool startsWith(const char* text, std::string_view literal) {
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (text[i] != literal[i]) return false;
    }
    return true;
}

// The first c in text, or null at its end; values are short, so a plain loop beats strchr.
inline const char* findChar(const char* text, char c) {
    for (; *text != c; ++text) {
        if (*text == '\0') return nullptr;
    }
    return text;
}

// Moves past literal when the text begins with it.
template <std::size_t N>
inline bool consume(const char** cursor, const char (&literal)[N]) {
    if (!startsWith(*cursor, literal)) return false;
    *cursor += N - 1;
    return true;
}

inline void countLineFeeds(const char* begin, const char* end, int* line) {
    for (const char* p = begin; p < end; ++p) {
        if (*p == '\n') ++*line;
    }
}

// The value of an attribute in the text: [begin, end), end at the closing quote.
struct AttributeValue {
    const char* begin;
    const char* end;
};

// Reads "=" and the quoted value after an attribute name, skipping white space
// around "=" and at the start of the value; the cursor goes past the closing
// quote.
AttributeValue readAttributeValue(const char** cursor, int* line);

// The value as a string, with the predefined entities decoded.
std::string attributeText(const AttributeValue& value);

// The integer at text followed, after white space, by terminator: true with
// value, the terminator's position in *at and the line feeds skipped added to
// *line; false, changing nothing, otherwise.
bool scanXsdInt(int* line, const char* text, char terminator, int* value, const char** at);
// The real number at text and the position after it and the white space
// that follows (line feeds added to *line).
double scanXsdDouble(int* line, const char* text, const char** reached);

}  // namespace ksil

#endif
