#include "KsNumberText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr int kSpecialPoint = 9999;
// Exponents from here on are read as this many, so that no exponent sum can overflow.
constexpr long kExponentLimit = 20000;
constexpr long kClampedExponent = 19999;

// A view of decimal digits d1..dn in a caller's buffer with |x| = 0.d1..dn * 10^point.
struct Digits {
    char* text;
    int count;
    int point;
};

// Splits the scientific text of std::to_chars ("d.ddde+xx" or "de-xx") into
// digits without trailing zeros and the point position. The digits are moved
// next to each other inside the same buffer.
Digits splitScientific(char* begin, char* end) {
    char* e = static_cast<char*>(std::memchr(begin, 'e', static_cast<size_t>(end - begin)));
    Digits d{begin, 1, 0};
    if (e - begin > 1) {
        begin[1] = begin[0];
        d.text = begin + 1;
        d.count = static_cast<int>(e - begin) - 1;
    }
    while (d.count > 1 && d.text[d.count - 1] == '0') --d.count;
    int exponent = 0;
    for (const char* q = e + 2; q < end; ++q) exponent = exponent * 10 + (*q - '0');
    d.point = (e[1] == '-' ? -exponent : exponent) + 1;
    return d;
}

// Shortest round-trip digits of a finite, nonnegative x; buffer needs 32 characters.
Digits shortestDigits(double x, char* buffer) {
    const auto r = std::to_chars(buffer, buffer + 32, x, std::chars_format::scientific);
    return splitScientific(buffer, r.ptr);
}

// Every finite double has at most 767 significant decimal digits, so this
// precision gives its exact expansion.
constexpr int kExactPrecision = 770;
constexpr int kExactBuffer = kExactPrecision + 16;

Digits exactDigits(double x, char* buffer) {
    const auto r = std::to_chars(buffer, buffer + kExactBuffer, x, std::chars_format::scientific,
                                 kExactPrecision);
    return splitScientific(buffer, r.ptr);
}

// Rounds exact digits to their first `keep` digits, ties to an even last digit.
// A value that rounds to nothing becomes "0" with point 1.
void roundDigits(Digits& d, long keep) {
    if (keep >= d.count) return;
    bool up;
    if (keep < 0) {
        up = false;
    } else {
        const char next = d.text[keep];
        const bool pastHalf = next > '5' || (next == '5' && d.count > keep + 1);
        const bool tie = next == '5' && d.count == keep + 1;
        const bool lastOdd = keep > 0 && ((d.text[keep - 1] - '0') & 1) != 0;
        up = pastHalf || (tie && lastOdd);
    }
    if (keep <= 0) {
        if (up) {
            d.text[0] = '1';
            d.count = 1;
            d.point += 1;
        } else {
            d.text[0] = '0';
            d.count = 1;
            d.point = 1;
        }
        return;
    }
    d.count = static_cast<int>(keep);
    if (up) {
        int i = d.count - 1;
        while (i >= 0 && d.text[i] == '9') --i;
        if (i < 0) {
            d.text[0] = '1';
            d.count = 1;
            d.point += 1;
            return;
        }
        d.text[i] += 1;
        d.count = i + 1;
    }
    while (d.count > 1 && d.text[d.count - 1] == '0') --d.count;
}

char* copyDigitString(const char* text, int count, char** rve) {
    char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(count) + 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, static_cast<size_t>(count));
    copy[count] = '\0';
    if (rve != nullptr) *rve = copy + count;
    return copy;
}

char* writeExponent(char* out, int exponent) {
    if (exponent < 0) {
        *out++ = '-';
        exponent = -exponent;
    }
    char reversed[8];
    int n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + exponent % 10);
        exponent /= 10;
    } while (exponent > 0);
    while (n > 0) *out++ = reversed[--n];
    return out;
}

// Lays out digits with point position p in the written forms of the documents.
char* layoutDigits(char* out, const Digits& d) {
    const int n = d.count;
    const int p = d.point;
    const char* digits = d.text;
    if (p == n) {
        std::memcpy(out, digits, static_cast<size_t>(n));
        return out + n;
    }
    if (p >= 0 && p < n) {
        std::memcpy(out, digits, static_cast<size_t>(p));
        out += p;
        *out++ = '.';
        std::memcpy(out, digits + p, static_cast<size_t>(n - p));
        return out + (n - p);
    }
    if (p > n && n == 1 && p <= 5) {
        *out++ = digits[0];
        for (int i = 1; i < p; ++i) *out++ = '0';
        return out;
    }
    *out++ = digits[0];
    *out++ = '.';
    std::memcpy(out, digits + 1, static_cast<size_t>(n - 1));
    out += n - 1;
    *out++ = 'e';
    return writeExponent(out, p - 1);
}

bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

char lowerCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Length of word at s ignoring letter case, 0 when s does not start with it.
size_t matchWord(const char* s, const char* word) {
    size_t i = 0;
    for (; word[i] != '\0'; ++i) {
        if (lowerCase(s[i]) != word[i]) return 0;
    }
    return i;
}

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    const char l = lowerCase(c);
    return (l >= 'a' && l <= 'f') ? l - 'a' + 10 : -1;
}

// The words that stand where no digit was seen: "inf"/"infinity" and "nan".
double readWord(const char* text, const char* s, bool negative, const char** end) {
    if (size_t n = matchWord(s, "inf")) {
        *end = s + n + matchWord(s + n, "inity");
        return negative ? -kLargest : kLargest;
    }
    if (size_t n = matchWord(s, "nan")) {
        const char* q = s + n;
        *end = q;
        std::uint64_t payload = 0;
        if (*q == '(') {
            const char* h = q + 1;
            int v;
            while ((v = hexValue(*h)) >= 0) {
                payload = (payload << 4) | static_cast<std::uint64_t>(v);
                ++h;
            }
            if (h > q + 1 && *h == ')') *end = h + 1;
            else payload = 0;
        }
        constexpr std::uint64_t kQuietNaN = 0x7FF8000000000000ULL;
        constexpr std::uint64_t kFractionBits = 0x000FFFFFFFFFFFFFULL;
        std::uint64_t bits = kQuietNaN | (payload & kFractionBits);
        if (negative) bits |= 0x8000000000000000ULL;
        double nan;
        std::memcpy(&nan, &bits, sizeof nan);
        return nan;
    }
    *end = text;
    return 0.0;
}

// Decimal exponent of the first nonzero digit of a mantissa ("0.00123" -> -2,
// "12.5" -> 2); only asked for when the result is out of range, so the mantissa
// is known to hold a nonzero digit.
long leadingExponent(const char* begin, const char* end) {
    long integerDigits = 0;
    const char* q = begin;
    while (q < end && *q == '0') ++q;
    while (q < end && isDigit(*q)) {
        ++q;
        ++integerDigits;
    }
    if (integerDigits > 0) return integerDigits;
    if (q < end && *q == '.') ++q;
    long zeros = 0;
    while (q < end && *q == '0') {
        ++q;
        ++zeros;
    }
    return -zeros;
}

}  // namespace

std::string doubleToString(double x) {
    if (x == kLargest) return "INF";
    if (x == -kLargest) return "-INF";
    if (std::isnan(x)) return "NaN";
    char text[40];
    char* out = text;
    if (std::signbit(x)) {
        *out++ = '-';
        x = -x;
    }
    if (std::isinf(x)) {
        std::memcpy(out, "Infinity", 8);
        out += 8;
    } else {
        char buffer[32];
        out = layoutDigits(out, shortestDigits(x, buffer));
    }
    return std::string(text, static_cast<size_t>(out - text));
}

char* doubleToShortestDigits(double x, int mode, int ndigits, int* decpt, int* sign, char** rve) {
    *sign = std::signbit(x) ? 1 : 0;
    if (std::isnan(x) || std::isinf(x)) {
        *decpt = kSpecialPoint;
        return std::isnan(x) ? copyDigitString("NaN", 3, rve) : copyDigitString("Infinity", 8, rve);
    }
    x = std::fabs(x);
    if (mode >= 6 && mode <= 9) mode -= 4;
    if (mode < 2 || mode > 5) mode = 0;

    char shortBuffer[32];
    const Digits shortest = shortestDigits(x, shortBuffer);
    Digits result = shortest;
    char exactBuffer[kExactBuffer];
    if (mode != 0) {
        Digits exact = exactDigits(x, exactBuffer);
        const long keep = (mode == 2 || mode == 4) ? (ndigits < 1 ? 1L : static_cast<long>(ndigits))
                                                   : static_cast<long>(exact.point) + ndigits;
        const bool shortestFits = (mode == 4 || mode == 5) && shortest.count <= keep;
        if (!shortestFits) {
            roundDigits(exact, keep);
            result = exact;
        }
    }
    *decpt = result.point;
    return copyDigitString(result.text, result.count, rve);
}

void freeDigitString(char* digits) { std::free(digits); }

double correctlyRoundedStringToDouble(const char* text, char** endptr) {
    const char* s = text;
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
    bool negative = false;
    if (*s == '-' || *s == '+') {
        negative = *s == '-';
        ++s;
    }
    const char* mantissa = s;
    while (isDigit(*s)) ++s;
    bool sawDigit = s > mantissa;
    if (*s == '.') {
        const char* fraction = ++s;
        while (isDigit(*s)) ++s;
        sawDigit = sawDigit || s > fraction;
    }
    if (!sawDigit) {
        const char* end;
        const double value = readWord(text, mantissa, negative, &end);
        if (endptr != nullptr) *endptr = const_cast<char*>(end);
        return value;
    }
    const char* mantissaEnd = s;
    long exponent = 0;
    if (*s == 'e' || *s == 'E') {
        const char* q = s + 1;
        const bool negativeExponent = *q == '-';
        if (*q == '-' || *q == '+') ++q;
        if (isDigit(*q)) {
            while (isDigit(*q)) {
                if (exponent < kExponentLimit) exponent = exponent * 10 + (*q - '0');
                ++q;
            }
            if (exponent >= kExponentLimit) exponent = kClampedExponent;
            if (negativeExponent) exponent = -exponent;
            s = q;
        }
    }
    if (endptr != nullptr) *endptr = const_cast<char*>(s);

    double value = 0.0;
    std::from_chars_result r;
    if (exponent == kClampedExponent || exponent == -kClampedExponent) {
        // The exponent as written may have been clamped: read the mantissa with the exponent in force.
        std::string clamped(mantissa, mantissaEnd);
        clamped += exponent > 0 ? "e19999" : "e-19999";
        r = std::from_chars(clamped.data(), clamped.data() + clamped.size(), value);
    } else {
        r = std::from_chars(mantissa, s, value);
    }
    if (r.ec == std::errc::result_out_of_range) {
        // Out of range is either beyond the largest double or below half the smallest.
        errno = ERANGE;
        const bool overflow = leadingExponent(mantissa, mantissaEnd) + exponent > 0;
        value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}
