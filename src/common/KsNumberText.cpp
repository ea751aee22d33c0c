#include "KsNumberText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr int kSpecialPoint = 9999;
// Exponents of kExponentLimit and more are read as kClampedExponent, which
// keeps every sum of exponents far from overflow.
constexpr long kExponentLimit = 20000;
constexpr long kClampedExponent = 19999;

// A view of decimal digits d1..dn in a caller's buffer with |x| = 0.d1..dn * 10^point.
struct Digits {
    char* text;
    int count;
    int point;
};

// The parts of a text of std::to_chars in scientific form: "d.ddd" or "d"
// before the 'e', then an exponent of a sign and two or three digits.
struct Scientific {
    char* e;
    int count;  // digits before the 'e'
    int negative;
    int magnitude;
    int point() const { return ((magnitude ^ -negative) + negative) + 1; }
};

// Computed without branches: on random data they would be mispredicted.
inline Scientific parseScientific(char* begin, char* end) {
    const int threeDigits = end[-4] == 'e' ? 0 : 1;
    Scientific s;
    s.e = end - 4 - threeDigits;
    s.count = s.e - begin > 1 ? static_cast<int>(s.e - begin) - 1 : 1;
    s.negative = s.e[1] == '-' ? 1 : 0;
    s.magnitude = (end[-3] - '0') * 100 * threeDigits + (end[-2] - '0') * 10 + (end[-1] - '0');
    return s;
}

// Splits a scientific text of std::to_chars into digits without trailing
// zeros and the point position; the digits are moved next to each other
// inside the same buffer.
Digits splitScientific(char* begin, char* end) {
    const Scientific s = parseScientific(begin, end);
    Digits d{begin, s.count, s.point()};
    if (s.count > 1) {
        begin[1] = begin[0];
        d.text = begin + 1;
    }
    while (d.count > 1 && d.text[d.count - 1] == '0') --d.count;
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

// Writes an exponent of a double (at most three digits). A leading digit that
// is not needed is overwritten by the next one; with random data any branch
// here would be mispredicted half the time.
char* writeExponent(char* out, int negative, unsigned magnitude) {
    *out = '-';
    out += negative;
    const unsigned hundreds = (magnitude + 900) / 1000;  // 1 when three digits
    const unsigned tens = (magnitude + 990) / 1000;      // 1 when two or more
    *out = static_cast<char>('0' + magnitude / 100);
    out += hundreds;
    *out = static_cast<char>('0' + magnitude / 10 % 10);
    out += tens;
    *out = static_cast<char>('0' + magnitude % 10);
    return out + 1;
}

// Rewrites the scientific text of std::to_chars at begin..end ("d.ddde+xx" or
// "de-xx", shortest digits) in place into the written form of the documents
// and returns its new end. Working in place keeps the hot path to one copy.
char* layoutScientific(char* begin, char* end) {
    const Scientific s = parseScientific(begin, end);
    const int n = s.count;
    const int p = s.point();
    // One unsigned test for 0 <= p <= n, so that exponent forms cost one predictable branch.
    if (static_cast<unsigned>(p) <= static_cast<unsigned>(n)) {
        if (p == n) {
            if (n > 1) std::memmove(begin + 1, begin + 2, static_cast<size_t>(n - 1));
            return begin + n;
        }
        if (p == 0) {
            begin[1] = begin[0];
            begin[0] = '.';
        } else {
            std::memmove(begin + 1, begin + 2, static_cast<size_t>(p - 1));
            begin[p] = '.';
        }
        return begin + n + 1;
    }
    if (n == 1 && p > 1 && p <= 5) {
        std::memset(begin + 1, '0', static_cast<size_t>(p - 1));
        return begin + p;
    }
    char* out = s.e;
    if (n == 1) *out++ = '.';
    *out++ = 'e';
    return writeExponent(out, s.negative, static_cast<unsigned>(s.magnitude));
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

// The exponent part of a number text that ends at end: where its 'e' stands
// (end when there is none) and its value, with 20000 and more read as 19999.
struct Exponent {
    const char* mark;
    long value;
};

Exponent findExponent(const char* begin, const char* end) {
    const char* e = begin;
    while (e < end && (*e | 0x20) != 'e') ++e;
    Exponent exponent{e, 0};
    if (e == end) return exponent;
    const char* q = e + 1;
    const bool negativeExponent = *q == '-';
    if (*q == '-' || *q == '+') ++q;
    for (; q < end; ++q) {
        if (exponent.value < kExponentLimit) exponent.value = exponent.value * 10 + (*q - '0');
    }
    if (exponent.value >= kExponentLimit) exponent.value = kClampedExponent;
    if (negativeExponent) exponent.value = -exponent.value;
    return exponent;
}

// Characters that can stand in a decimal number: digits, point, exponent marks and signs.
struct NumberCharacters {
    bool in[256];
    constexpr NumberCharacters() : in() {
        for (int c = '0'; c <= '9'; ++c) in[c] = true;
        in[static_cast<unsigned char>('.')] = true;
        in[static_cast<unsigned char>('e')] = true;
        in[static_cast<unsigned char>('E')] = true;
        in[static_cast<unsigned char>('+')] = true;
        in[static_cast<unsigned char>('-')] = true;
    }
};
constexpr NumberCharacters kNumberCharacters;

}  // namespace

namespace {

// The powers of ten that doubles hold exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestExactPower = 22;
// Short decimals are looked for below 2^34 (see shortDecimal).
constexpr int kProbeExponent = 34;
constexpr double kProbeLimit = 17179869184.0;  // 2^34
// Smaller numbers (below 2^-30) are left to the general algorithm, so that
// numbers of every size meet one branch that is seldom mispredicted.
constexpr int kSmallestExponent = -30;

// For x below 2^e (e from kSmallestExponent), the most digits d with
// 10^d <= 2^(kProbeExponent - e), so that x * 10^d < 2^kProbeExponent.
struct ProbeDecimals {
    signed char decimals[kProbeExponent - kSmallestExponent];
    constexpr ProbeDecimals() : decimals() {
        for (int e = kSmallestExponent; e < kProbeExponent; ++e) {
            const int d = static_cast<int>((kProbeExponent - e) * 0.30102999566398114);
            decimals[e - kSmallestExponent] = static_cast<signed char>(d < kLargestExactPower ? d : kLargestExactPower);
        }
    }
};
constexpr ProbeDecimals kProbeDecimals;

// Most numbers in results are short decimals (prices, 0.61, 4.58), whose
// shortest digits come cheaper than from the general algorithm. Take the most
// digits d after the point for which x * 10^d (x positive, finite) stays below
// 2^34. The product is then within 2^-19 of its exact value, and every
// decimal with d digits after the point that reads back to x lies within
// 2^-19 of it too (half a unit in the last place of x, times 10^d): the
// integer k nearest to the product is the only one that can. When k / 10^d
// reads back to x it is therefore the shortest decimal that does (which,
// having fewer digits, is one of these too) and the only one of its length.
// The division of exact operands rounds as reading the decimal does, so the
// test is exact. False when x is zero or no such decimal (more than about ten
// digits); the general algorithm then answers.
bool shortDecimal(double x, std::uint64_t* k, int* d) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int binaryExponent = static_cast<int>((bits >> 52) & 0x7FF) - 1022;  // x < 2^binaryExponent
    const unsigned slot = static_cast<unsigned>(binaryExponent - kSmallestExponent);
    if (slot >= static_cast<unsigned>(kProbeExponent - kSmallestExponent)) return false;
    *d = kProbeDecimals.decimals[slot];
    const double power = kExactPowersOfTen[*d];
    const double product = x * power;
    if (!(product < kProbeLimit)) return false;
    // Signed conversions are single instructions; the product is far below 2^63.
    const std::int64_t rounded = static_cast<std::int64_t>(product + 0.5);
    *k = static_cast<std::uint64_t>(rounded);
    const double nearest = static_cast<double>(rounded);
    // Reading back needs k within half a unit of x times 10^d, so within twice
    // that of the product: numbers of more digits end here, before the division.
    if (!(std::fabs(product - nearest) <= product * 0x1p-51)) return false;
    return *k != 0 && nearest / power == x;
}

// The text std::to_chars gives in scientific form for the shortest digits
// k / 10^d, laid out as the documents write it.
char* writeShortDecimal(char* begin, std::uint64_t k, int d) {
    while (k % 100 == 0) {
        k /= 100;
        d -= 2;
    }
    if (k % 10 == 0) {
        k /= 10;
        d -= 1;
    }
    char digits[24];
    digits[0] = '0';
    const char* end = std::to_chars(digits, digits + sizeof digits, k).ptr;
    const int exponent = static_cast<int>(end - digits) - 1 - d;
    char* out = begin;
    *out++ = digits[0];
    if (end > digits + 1) {
        *out++ = '.';
        out = std::copy(static_cast<const char*>(digits) + 1, end, out);
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) *out++ = '0';
    out = std::to_chars(out, out + 3, magnitude).ptr;
    return layoutScientific(begin, out);
}

}  // namespace

char* writeDoubleText(char* out, double x) {
    const double magnitude = std::fabs(x);
    if (!(magnitude < kLargest)) {
        const std::string_view word = std::isnan(x)           ? "NaN"
                                      : magnitude == kLargest ? (x > 0 ? "INF" : "-INF")
                                                              : (x > 0 ? "Infinity" : "-Infinity");
        return std::copy(word.begin(), word.end(), out);
    }
    *out = '-';
    char* begin = out + (std::signbit(x) ? 1 : 0);
    // Zero, the most frequent value in solutions, needs no digits worked out.
    if (magnitude == 0) {
        *begin = '0';
        return begin + 1;
    }
    std::uint64_t k;
    int d;
    if (shortDecimal(magnitude, &k, &d)) return writeShortDecimal(begin, k, d);
    const auto r = std::to_chars(begin, begin + 32, magnitude, std::chars_format::scientific);
    return layoutScientific(begin, r.ptr);
}

std::string doubleToString(double x) {
    char text[kDoubleTextCapacity];
    return std::string(text, writeDoubleText(text, x));
}

void appendDoubleText(std::string& out, double x) {
    char text[kDoubleTextCapacity];
    out.append(text, writeDoubleText(text, x));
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

namespace {

// The number in [s, limit) after blanks and sign. When bounded, limit may
// cut a word ("inf", "nan(...)"), which is then read from a NUL-ended copy;
// otherwise limit only ends the run of number characters. *outOfRange tells
// the caller to set errno to ERANGE: the caller may read again and must not
// have touched errno for a first reading it drops.
double readNumber(const char* text, const char* s, const char* limit, bool bounded, bool negative, char** endptr,
                  bool* outOfRange) {
    const char* mantissa = s;
    double value = 0.0;
    std::from_chars_result r{mantissa, std::errc::invalid_argument};
    if (s < limit && (isDigit(*s) || *s == '.')) r = std::from_chars(mantissa, limit, value);
    if (r.ec == std::errc::invalid_argument) {
        const char* end;
        if (bounded) {
            const std::string word(mantissa, limit);
            value = readWord(word.c_str(), word.c_str(), negative, &end);
            end = end == word.c_str() ? text : mantissa + (end - word.c_str());
        } else {
            value = readWord(text, mantissa, negative, &end);
        }
        if (endptr != nullptr) *endptr = const_cast<char*>(end);
        return value;
    }
    const char* end = r.ptr;
    if (endptr != nullptr) *endptr = const_cast<char*>(end);

    // Only an exponent of five or more digits can need the clamp, and when
    // the value is in range only with a mantissa of thousands of digits that
    // makes up for it (a shorter one ends out of range, below).
    const bool longExponent = end - mantissa > kExponentLimit - 1000 && isDigit(end[-1]) && isDigit(end[-2]) &&
                              isDigit(end[-3]) && isDigit(end[-4]) && isDigit(end[-5]);
    if (longExponent || r.ec == std::errc::result_out_of_range) {
        const Exponent exponent = findExponent(mantissa, end);
        if (exponent.value == kClampedExponent || exponent.value == -kClampedExponent) {
            std::string clamped(mantissa, exponent.mark);
            clamped += exponent.value > 0 ? "e19999" : "e-19999";
            r = std::from_chars(clamped.data(), clamped.data() + clamped.size(), value);
        }
        if (r.ec == std::errc::result_out_of_range) {
            // Out of range is either beyond the largest double or below half the smallest.
            *outOfRange = true;
            const bool overflow = leadingExponent(mantissa, exponent.mark) + exponent.value > 0;
            value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
        }
    }
    return negative ? -value : value;
}

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

double correctlyRoundedStringToDouble(const char* text, char** endptr) {
    if (text == nullptr) {
        if (endptr != nullptr) *endptr = nullptr;
        return 0.0;
    }
    const char* s = text;
    while (isBlank(*s)) ++s;
    bool negative = false;
    if (*s == '-' || *s == '+') {
        negative = *s == '-';
        ++s;
    }
    // std::from_chars stops by itself where the number ends; it needs only a
    // readable end. The text's next kWindow characters (fewer at its NUL) do
    // for every number that ends within them; where the run of number
    // characters goes on past them (a window may end inside an exponent,
    // where the number would seem to end before its "e"), the number gets
    // the whole run, found in a pass over it.
    constexpr size_t kWindow = 64;
    const char* limit = s + strnlen(s, kWindow);
    char* end = nullptr;
    bool outOfRange = false;
    double value = readNumber(text, s, limit, false, negative, &end, &outOfRange);
    if (limit - s == static_cast<std::ptrdiff_t>(kWindow) && kNumberCharacters.in[static_cast<unsigned char>(*limit)]) {
        while (kNumberCharacters.in[static_cast<unsigned char>(*limit)]) ++limit;
        outOfRange = false;
        value = readNumber(text, s, limit, false, negative, &end, &outOfRange);
    }
    if (outOfRange) errno = ERANGE;
    if (endptr != nullptr) *endptr = end;
    return value;
}

double correctlyRoundedStringToDouble(const char* text, const char* limit, char** endptr) {
    if (text == nullptr || limit == nullptr || limit < text) {
        if (endptr != nullptr) *endptr = const_cast<char*>(text);
        return 0.0;
    }
    const char* s = text;
    while (s < limit && isBlank(*s)) ++s;
    bool negative = false;
    if (s < limit && (*s == '-' || *s == '+')) {
        negative = *s == '-';
        ++s;
    }
    bool outOfRange = false;
    const double value = readNumber(text, s, limit, true, negative, endptr, &outOfRange);
    if (outOfRange) errno = ERANGE;
    return value;
}
