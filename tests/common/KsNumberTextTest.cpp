/*
 * Checks the conversion of doubles to number text, the reading of such text back, and a digit
 * generator with selectable modes. Hand-written tables fix the exact texts, end pointers, errno
 * values and roundings; random sweeps then compare the results with strtod and std::to_chars, or
 * read the written text back. Values pass through bitsOf wherever the sign of zero, a NaN's
 * payload or the last bit matters. The sweeps use fixed seeds and count their own mismatches, so
 * that a broken conversion gives about ten reports rather than thousands. The largest finite
 * double is a special value throughout, because it is written as a word, not as digits.
 */
#include "KsNumberText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// This is the double written as INF, and the value that words for infinity read as. A decimal text
// that overflows, such as 1e400, gives kInfinity instead.
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Copies the object representation, which avoids a pointer cast that would break the aliasing
// rules. Comparing bits tells -0.0 (0x8000000000000000) from 0.0 and lets a NaN equal itself,
// neither of which == on doubles can do.
std::uint64_t bitsOf(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// The inverse of bitsOf. Any pattern is accepted, infinities and NaNs included, so callers that
// feed it random bits filter the result with std::isfinite.
double fromBits(std::uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// The table fixes a compact form: no zero before the point (.5), and a point after the first digit
// whenever there is an exponent (1.e5). Plain and exponent forms meet at places such as 10000
// against 1.e5, or 20 against 1.1e2 for 110. A NaN loses its sign, while zero keeps it.
TEST(KsNumberText, WrittenForms) {
    struct Case {
        double value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {-2.5, "-2.5"},
        {0.5, ".5"},
        {0.1, ".1"},
        {1.0 / 3.0, ".3333333333333333"},
        {0.05, "5.e-2"},
        {0.0012, "1.2e-3"},
        {12.5, "12.5"},
        {20.0, "20"},
        {110.0, "1.1e2"},
        {250.0, "2.5e2"},
        {1200.0, "1.2e3"},
        {10000.0, "10000"},
        {99999.0, "99999"},
        {100000.0, "1.e5"},
        {123456789.0, "123456789"},
        {1e20, "1.e20"},
        {1e22, "1.e22"},
        {-1e-300, "-1.e-300"},
        {0.1 + 0.2, ".30000000000000004"},
        {5e-324, "5.e-324"},
        {std::nextafter(kLargest, 0.0), "1.7976931348623155e308"},
        {kLargest, "INF"},
        {-kLargest, "-INF"},
        {kInfinity, "Infinity"},
        {-kInfinity, "-Infinity"},
        {std::nan(""), "NaN"},
        {-std::nan(""), "NaN"},
    };
    for (const Case& c : cases) {
        // The bits are shown because a stream prints six significant digits by default: 0.1 + 0.2
        // would appear as 0.3.
        EXPECT_EQ(doubleToString(c.value), c.text) << "bits " << std::hex << bitsOf(c.value);
    }
}

// Runs one table through both overloads of the reader and checks three results for each text: the
// value's bits, the number of characters used, and errno.
TEST(KsNumberText, Reading) {
    // All exponent bits and the top fraction bit are set. A hexadecimal payload in parentheses is
    // ORed into the fraction: nan(1f) ends in 0x1F, and of the 16 digits in 123456789abcdef0 the
    // low 13 remain. An unclosed or non-hexadecimal payload is not read, so the number ends after
    // the three letters.
    const std::uint64_t quietNaN = 0x7FF8000000000000ULL;
    const std::uint64_t signBit = 0x8000000000000000ULL;
    const double smallest = 5e-324;
    struct Case {
        std::string text;
        std::uint64_t bits;
        size_t end;  // kWhole: the whole text
        // True where errno must become ERANGE, false where the reader must leave errno alone.
        bool range;
    };
    // No text can have this length, so it can mark the generated cases, whose sizes would be
    // awkward to write out.
    const size_t kWhole = std::string::npos;
    // With "0." in front and a 1 behind, these zeros give 10^-19991. Exponent 19998 then yields
    // 10^7, while 20000 is held at 19999 and yields 10^8, which shows the limit in a finite
    // result.
    const std::string manyZeros(19990, '0');
    // The tie cases rest on 2^53 = 9007199254740992, above which doubles are 2 apart.
    // 9007199254740993 is halfway and goes to the even ...992, but a 1 two thousand places after
    // the point lifts it to ...994, so the reader may not ignore distant digits.
    const std::vector<Case> cases = {
        {"0", bitsOf(0.0), 1, false},
        {"-0", bitsOf(-0.0), 2, false},
        {"  12abc", bitsOf(12.0), 4, false},
        {"\t\n\v\f\r 7", bitsOf(7.0), 7, false},
        {"+1.5", bitsOf(1.5), 4, false},
        {".5", bitsOf(0.5), 2, false},
        {"5.", bitsOf(5.0), 2, false},
        {"1.5E+3", bitsOf(1500.0), 6, false},
        {"1e-0", bitsOf(1.0), 4, false},
        {"1e0000000000000000005", bitsOf(1e5), kWhole, false},
        {"0.1", bitsOf(0.1), 3, false},
        // An exponent marker without digits is not part of the number.
        {"1e", bitsOf(1.0), 1, false},
        {"1e+", bitsOf(1.0), 1, false},
        {"1E-x", bitsOf(1.0), 1, false},
        // Nothing read: the end stays at the very start, blanks and sign included.
        {"e5", bitsOf(0.0), 0, false},
        {".", bitsOf(0.0), 0, false},
        {"-", bitsOf(0.0), 0, false},
        {"+", bitsOf(0.0), 0, false},
        {"", bitsOf(0.0), 0, false},
        {"  -x", bitsOf(0.0), 0, false},
        {"-.e1", bitsOf(0.0), 0, false},
        {"0x1p3", bitsOf(0.0), 1, false},
        // Words for infinity stand for the largest finite double.
        {"INF", bitsOf(kLargest), 3, false},
        {"inf", bitsOf(kLargest), 3, false},
        {"Infinity", bitsOf(kLargest), 8, false},
        {"INFINITY", bitsOf(kLargest), 8, false},
        {"-INF", bitsOf(-kLargest), 4, false},
        {" +iNf", bitsOf(kLargest), 5, false},
        {"infinite", bitsOf(kLargest), 3, false},
        {"infin", bitsOf(kLargest), 3, false},
        {"nan", quietNaN, 3, false},
        {"NaN", quietNaN, 3, false},
        {"-nan", quietNaN | signBit, 4, false},
        {"nan(1f)", quietNaN | 0x1F, 7, false},
        {"NAN(123456789abcdef0)", quietNaN | 0x456789ABCDEF0ULL, 21, false},
        {"nan()", quietNaN, 3, false},
        {"nan(12", quietNaN, 3, false},
        {"nan(xyz)", quietNaN, 3, false},
        // Out of range.
        {"1e400", bitsOf(kInfinity), 5, true},
        {"-1e400", bitsOf(-kInfinity), 6, true},
        {"1e-400", bitsOf(0.0), 6, true},
        {"-1e-400", bitsOf(-0.0), 7, true},
        {"1.7976931348623158e308", bitsOf(kLargest), 22, false},
        {"1.7976931348623159e308", bitsOf(kInfinity), 22, true},
        {"0e-400", bitsOf(0.0), 6, false},
        {"0.000e99999", bitsOf(0.0), 11, false},
        // Subnormal results are not out of range; only a nonzero value that rounds to zero is.
        {"5e-324", bitsOf(smallest), 6, false},
        {"1e-320", bitsOf(1e-320), 6, false},
        {"2.4703282292062328e-324", bitsOf(smallest), 23, false},
        {"2.4703282292062327e-324", bitsOf(0.0), 23, true},
        {"2.2250738585072011e-308", 0x000FFFFFFFFFFFFFULL, 23, false},
        // Exponents of 20000 and more count as 19999.
        {"1e20000", bitsOf(kInfinity), 7, true},
        {"1e-99999999999", bitsOf(0.0), 14, true},
        {"0." + manyZeros + "1e19998", bitsOf(1e7), kWhole, false},
        {"0." + manyZeros + "1e20000", bitsOf(1e8), kWhole, false},
        {"0." + manyZeros + "1e123456789", bitsOf(1e8), kWhole, false},
        {"1" + std::string(20000, '0') + "e-20005", bitsOf(10.0), kWhole, false},
        // Ties go to even, however far the deciding digit lies.
        {"9007199254740993", bitsOf(9007199254740992.0), 16, false},
        {"9007199254740993." + std::string(2000, '0') + "1", bitsOf(9007199254740994.0), kWhole, false},
        {"9007199254740995", bitsOf(9007199254740996.0), 16, false},
    };
    // Read from the NUL-ended text, and with its end given.
    for (const bool bounded : {false, true}) {
        for (const Case& c : cases) {
            // EDOM is a marker that differs from ERANGE, so the check below can tell an untouched
            // errno from one that was set. It is stored again for each case because the one before
            // may have left ERANGE.
            errno = EDOM;
            char* end = nullptr;
            const char* text = c.text.c_str();
            const double value = bounded ? correctlyRoundedStringToDouble(text, text + c.text.size(), &end)
                                         : correctlyRoundedStringToDouble(text, &end);
            // Some texts run to about 20000 characters, so the message shows the first 40 only.
            const std::string shown = c.text.substr(0, 40) + (bounded ? " (end given)" : "");
            EXPECT_EQ(bitsOf(value), c.bits) << shown << " read as " << value;
            EXPECT_EQ(static_cast<size_t>(end - text), c.end == kWhole ? c.text.size() : c.end) << shown;
            EXPECT_EQ(errno, c.range ? ERANGE : EDOM) << shown;
        }
    }
    // Pointing end at itself gives it a non-null start, so the last check proves that a null text
    // stores null there.
    char* end = reinterpret_cast<char*>(&end);
    EXPECT_EQ(bitsOf(correctlyRoundedStringToDouble(nullptr, &end)), bitsOf(0.0));
    EXPECT_EQ(end, nullptr);
}

// With the end given nothing at or beyond it counts, even where the text goes on.
TEST(KsNumberText, ReadingStopsAtTheGivenEnd) {
    struct Case {
        const char* text;
        size_t limit;
        double value;
        size_t end;
    };
    // The limit cuts tokens in the middle: four characters of 1.5e10 are "1.5e", whose marker has
    // no digits, so 1.5 is read and the end is 3. Three letters of infinity still make the word
    // inf, two make nothing.
    const std::vector<Case> cases = {
        {"12345", 3, 123.0, 3},
        {"1.5e10", 4, 1.5, 3},
        {"-7<", 2, -7.0, 2},
        {"  9", 2, 0.0, 0},
        {"-", 1, 0.0, 0},
        {"5", 0, 0.0, 0},
        {"infinity", 3, kLargest, 3},
        {"infinity", 2, 0.0, 0},
        {"-inf", 4, -kLargest, 4},
    };
    for (const Case& c : cases) {
        char* end = nullptr;
        const double value = stringToDouble(c.text, c.text + c.limit, &end);
        EXPECT_EQ(bitsOf(value), bitsOf(c.value)) << c.text << " up to " << c.limit;
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.end) << c.text << " up to " << c.limit;
    }
    // A NaN's payload is read only when its closing parenthesis lies before the end.
    const char* nan = "nan(1f)";
    char* end = nullptr;
    // Six characters leave out the closing parenthesis, so the payload is dropped and the end
    // falls after "nan". The seventh brings in payload 0x1F.
    EXPECT_EQ(bitsOf(stringToDouble(nan, nan + 6, &end)), 0x7FF8000000000000ULL);
    EXPECT_EQ(end, nan + 3);
    EXPECT_EQ(bitsOf(stringToDouble(nan, nan + 7, &end)), 0x7FF800000000001FULL);
    EXPECT_EQ(end, nan + 7);
    const char* text = "12";
    // An end that lies before the start counts as empty text: the value is zero and the end
    // pointer stays at the start.
    EXPECT_EQ(stringToDouble(text + 1, text, &end), 0.0);
    EXPECT_EQ(end, text + 1);
    // A number longer than a look-ahead window reads whole from a NUL-ended text too.
    const std::string longNumber = "1." + std::string(100, '0') + "1e2<";
    // The 1 stands at the 101st decimal place, far below half a unit in the last place, so the
    // value is exactly 100. The end stops before the '<'.
    EXPECT_EQ(stringToDouble(longNumber.c_str(), &end), 100.0);
    EXPECT_EQ(static_cast<size_t>(end - longNumber.c_str()), longNumber.size() - 1);
}

// On texts of digits, points, exponent marks, signs and blanks the C library
// reads the same values and stops at the same places (its errno differs on
// subnormal results, so only values and ends are compared).
TEST(KsNumberText, ReadsDecimalTextsLikeTheCLibrary) {
    // Long numbers whose digits, point or exponent lie on both sides of the
    // 64 characters looked at first.
    for (size_t digits = 56; digits <= 68; ++digits) {
        // The text before the tail is digits + 3 characters long, 59 to 71, so the 64-character
        // mark falls inside the digits, the tail or the text after it. Some tails extend the
        // number; "e", "e+" and "x" must leave the end before them.
        for (const char* tail : {"", "e5", "e+5", "E-12", ".5e3", "e", "e+", "x"}) {
            const std::string text = "1." + std::string(digits, '0') + "7" + tail + " rest";
            char* ours;
            char* theirs;
            const double value = stringToDouble(text.c_str(), &ours);
            // strtod takes its decimal point from the current locale, so this comparison needs one
            // that uses '.', as the C locale does.
            const double expected = std::strtod(text.c_str(), &theirs);
            EXPECT_EQ(bitsOf(value), bitsOf(expected)) << text;
            EXPECT_EQ(ours, theirs) << text;
        }
    }
    std::mt19937_64 random(5);
    // Letters other than e and E are left out because strtod would also read hexadecimal: it takes
    // 0x1p3 as 8, while this reader stops after the 0. The two extra zeros make leading and
    // trailing zeros more frequent.
    const std::string alphabet = "0123456789.eE+- \t00";
    int failures = 0;
    for (int i = 0; i < 200000 && failures < 10; ++i) {
        std::string text;
        // Lengths run from 0 to 11, so the empty text is drawn too.
        for (size_t k = random() % 12; k > 0; --k) text += alphabet[random() % alphabet.size()];
        char* ours;
        char* theirs;
        const double value = stringToDouble(text.c_str(), &ours);
        const double expected = std::strtod(text.c_str(), &theirs);
        if (bitsOf(value) != bitsOf(expected) || ours != theirs) {
            ++failures;
            ADD_FAILURE() << "[" << text << "] read " << value << " ending at " << ours - text.c_str()
                          << ", C library " << expected << " ending at " << theirs - text.c_str();
        }
    }
}

// Infinity does not survive a round trip: it is written as Infinity, and that word reads as the
// largest finite double. The largest double itself does survive, through INF.
TEST(KsNumberText, SpecialValuesReadBack) {
    struct Case {
        double written;
        double read;
    };
    const std::vector<Case> cases = {
        {kLargest, kLargest},
        {-kLargest, -kLargest},
        {kInfinity, kLargest},
        {-kInfinity, -kLargest},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stringToDouble(doubleToString(c.written).c_str()), c.read) << c.written;
    }
    EXPECT_TRUE(std::isnan(stringToDouble(doubleToString(std::nan("")).c_str())));
    // Cleared first so that an ERANGE left by earlier code cannot satisfy the check below.
    errno = 0;
    EXPECT_EQ(doubleToString(stringToDouble("1e400")), "Infinity");
    EXPECT_EQ(errno, ERANGE);
    // Compared as text because == would accept a zero that had lost its sign.
    EXPECT_EQ(doubleToString(stringToDouble("-0")), "-0");
}

TEST(KsNumberText, RandomDoublesRoundTripBitIdentically) {
    std::mt19937_64 random(20240611);
    int failures = 0;
    for (int i = 0; i < 1000000 && failures < 10; ++i) {
        // Random bits spread the values evenly over the exponents, from subnormals to the largest,
        // which a uniform range of numbers would not. About one pattern in 2048 is an infinity or
        // NaN and is skipped.
        const double x = fromBits(random());
        if (!std::isfinite(x)) continue;
        const std::string text = doubleToString(x);
        char* end = nullptr;
        const double back = stringToDouble(text.c_str(), &end);
        // The end must also match, so the written text has to be one number with nothing left
        // over.
        if (bitsOf(back) != bitsOf(x) || end != text.c_str() + text.size()) {
            ++failures;
            ADD_FAILURE() << std::hex << bitsOf(x) << " written " << text << " read back "
                          << bitsOf(back);
        }
    }
}

// The sign, the significant digits and the decimal exponent (value = 0.digits
// * 10^exponent) of a number text, in the written form or in std::to_chars's
// scientific form.
struct Significand {
    // For zero, digits stays empty and exponent stays 0, so "0" and "0e+00" compare equal while
    // the sign still counts.
    bool negative = false;
    std::string digits;
    int exponent = 0;
    bool operator==(const Significand& o) const {
        return negative == o.negative && digits == o.digits && exponent == o.exponent;
    }
};

// Brings differently laid out texts to one form: "5.e-2" and "5e-02" both become digits 5 and
// exponent -1, that is 0.5 * 10^-1. The text must be a finite number in digits, since the letters
// of INF or NaN would be taken for digits.
Significand significandOf(const std::string& text) {
    Significand s;
    size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        s.negative = true;
        ++i;
    }
    const size_t e = text.find('e', i);
    const std::string mantissa = text.substr(i, e == std::string::npos ? std::string::npos : e - i);
    const size_t point = mantissa.find('.');
    std::string digits;
    for (char c : mantissa) {
        if (c != '.') digits += c;
    }
    // The number of digits before the point; without a point all of them count, as in an integer.
    int position = static_cast<int>(point == std::string::npos ? digits.size() : point);
    const size_t nonzero = digits.find_first_not_of('0');
    if (nonzero == std::string::npos) return s;  // zero: no digits
    digits.erase(0, nonzero);
    // Each leading zero dropped moves the point one place left. For 0.0012 the digits 00012 lose
    // three zeros, so position goes from 1 to -2, and 0.12 * 10^-2 is the same value.
    position -= static_cast<int>(nonzero);
    // Trailing zeros carry no value in 0.digits form, so 10000 and 1.e4 both give digits 1 and
    // exponent 5.
    digits.erase(digits.find_last_not_of('0') + 1);
    s.digits = digits;
    s.exponent = position + (e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1));
    return s;
}

// The shortest digits of every kind of double are those of std::to_chars:
// short decimals (which take a quicker road), their neighbours, which do not,
// values of every length, and the edges of that road.
TEST(KsNumberText, WrittenDigitsAreThoseOfToChars) {
    std::mt19937_64 random(20261227);
    std::vector<double> values;
    for (int i = 0; i < 50000; ++i) values.push_back(fromBits(random()));
    std::uniform_real_distribution<double> uniform(0.0, 1000.0);
    for (int i = 0; i < 50000; ++i) values.push_back(uniform(random));
    for (int i = 0; i < 100000; ++i) {
        const int decimals = static_cast<int>(random() % 23);
        // The bound is a power of two from 1 to 2^53, so short and long integers are both common
        // and k converts to double exactly.
        const std::uint64_t k = random() % (std::uint64_t{1} << (random() % 54));
        // decimals is at most 22, and 10^22 is the largest power of ten that a double holds
        // exactly.
        const double x = static_cast<double>(k) / std::pow(10.0, decimals);
        const double sign = (random() & 1) != 0 ? -1.0 : 1.0;
        // A neighbour one unit away usually needs 16 or 17 digits, where x itself may need only a
        // few.
        for (double v : {x, std::nextafter(x, 0.0), std::nextafter(x, kInfinity)}) values.push_back(sign * v);
    }
    for (int p = -30; p <= 30; ++p) {
        const double power = std::pow(10.0, p);
        for (double m : {1.0, 0.5, 1.125899906842624, 1.1258999068426241, 2.5, 9.999999999999998}) {
            for (double v : {m * power, std::nextafter(m * power, 0.0), std::nextafter(m * power, kInfinity)})
                values.push_back(v);
        }
    }
    // 1125899906842624 is 2^50, taken with the integers on both sides. The last two values are the
    // smallest subnormal and the smallest normal double.
    for (double v : {1125899906842623.0, 1125899906842624.0, 1125899906842625.0, 4503599627370495.5, 0.5,
                     1.5, 2.5, 0.05, 0.15, 0.25, 0.35, 1e-5, 5e-324, 2.2250738585072014e-308})
        values.push_back(v);

    int failures = 0;
    for (double x : values) {
        // Infinities, NaNs and the largest double are written as words, so they have no digits to
        // compare.
        if (!std::isfinite(x) || std::fabs(x) == kLargest || failures >= 10) continue;
        char buffer[64];
        // Without a precision, to_chars gives the shortest digits that read back to the same
        // double. It writes no terminating NUL, so the strings are built up to r.ptr.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific);
        const std::string text = doubleToString(x);
        if (!(significandOf(text) == significandOf(std::string(buffer, r.ptr)))) {
            ++failures;
            ADD_FAILURE() << std::hex << bitsOf(x) << " written " << text << ", to_chars "
                          << std::string(buffer, r.ptr);
        }
    }
}

// The exact decimal value of the point halfway between a double and the next
// one up, in scientific form with a '.' and trailing zeros. Both neighbours
// have 53-bit significands, so the midpoint is exact in a long double, and
// 1100 digits hold the whole expansion of any of them.
std::string exactMidpoint(double x) {
    // x must be finite, not negative and below the largest double, or there is no finite upper
    // neighbour. The long double must have at least 54 significand bits and reach below the range
    // of double, as the midpoint of 0 and 5e-324 does.
    const long double low = x;
    const long double high = std::nextafter(x, kInfinity);
    const long double mid = low + (high - low) / 2;
    char buffer[1200];
    // One digit, the point, 1100 decimals and the exponent fit in the 1200 characters.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, mid, std::chars_format::scientific, 1100);
    return std::string(buffer, r.ptr);
}

// The same text made slightly smaller: the last nonzero digit lowered by one,
// every digit after it a 9, and more 9s appended.
std::string justBelow(const std::string& text, size_t e, size_t extraNines) {
    // e is the index of the exponent mark, and the mantissa needs a nonzero digit. With two extra
    // nines, 2.50e3 becomes 2.4999e3.
    std::string mantissa = text.substr(0, e);
    size_t last = mantissa.find_last_not_of("0.");
    // The digit found is at least 1, so lowering it never needs a borrow from the digit before.
    mantissa[last] = static_cast<char>(mantissa[last] - 1);
    for (size_t i = last + 1; i < mantissa.size(); ++i) {
        if (mantissa[i] == '0') mantissa[i] = '9';
    }
    return mantissa + std::string(extraNines, '9') + text.substr(e);
}

// Each midpoint gives three probes: the exact tie must go to the even neighbour, a slightly larger
// text to the upper one and a slightly smaller text to the lower one.
TEST(KsNumberText, HalfwayCasesRoundToNearestEven) {
    std::mt19937_64 random(77);
    int failures = 0;
    for (int i = 0; i < 5000 && failures < 10; ++i) {
        // Clearing the sign bit keeps x non-negative, so that the step towards infinity below
        // makes it larger in magnitude.
        std::uint64_t bits = random() & 0x7FFFFFFFFFFFFFFFULL;
        // Random bits alone would hit the zero exponent field only about once in 2048 tries.
        if (i % 10 == 0) bits &= 0x000FFFFFFFFFFFFFULL;  // subnormals
        const double x = fromBits(bits);
        if (!std::isfinite(x) || x == kLargest) continue;
        const double up = std::nextafter(x, kInfinity);
        // Adjacent doubles have consecutive bit patterns, so exactly one of the two has a zero
        // last bit.
        const double even = (bitsOf(x) & 1) == 0 ? x : up;

        const std::string mid = exactMidpoint(x);
        const size_t e = mid.find('e');
        const size_t padding = random() % 300;
        // The 1 goes in before the exponent, after more than 1100 digits, so only a reader that
        // takes the whole tail into account rounds up.
        const std::string above = mid.substr(0, e) + std::string(padding, '0') + "1" + mid.substr(e);
        const std::string below = justBelow(mid, e, padding);
        struct Probe {
            const std::string* text;
            double expected;
        };
        for (const Probe& p : {Probe{&mid, even}, Probe{&above, up}, Probe{&below, x}}) {
            const double got = stringToDouble(p.text->c_str());
            if (bitsOf(got) != bitsOf(p.expected)) {
                ++failures;
                ADD_FAILURE() << p.text->substr(0, 60) << " read as " << std::hex << bitsOf(got)
                              << " instead of " << bitsOf(p.expected);
            }
        }
    }
}

TEST(KsNumberText, DigitGenerator) {
    struct Case {
        double value;
        // Mode 0 asks for the shortest digits, 2 limits the significant digits and 3 the digits
        // after the point. The table also expects an unusual mode, 17, to act like 0.
        int mode;
        int ndigits;
        const char* digits;
        // The value is 0.digits * 10^point: 0.05 has digits 5 and point -1, 1e20 has digits 1 and
        // point 21. Infinity and NaN carry 9999.
        int point;
        int sign;
    };
    // Rounding can shorten the digits: 9.96 to two places becomes 10, given as "1" with point 2. A
    // negative count in mode 3 rounds left of the point, so 1250 at -2 is a tie between 12 and 13
    // hundreds and goes to the even 12.
    const std::vector<Case> cases = {
        {0.0, 0, 0, "0", 1, 0},
        {-0.0, 0, 0, "0", 1, 1},
        {1e20, 0, 0, "1", 21, 0},
        {0.05, 0, 0, "5", -1, 0},
        {-2.5, 0, 5, "25", 1, 1},
        {1.0 / 3.0, 0, 0, "3333333333333333", 0, 0},
        {kInfinity, 0, 0, "Infinity", 9999, 0},
        {-kInfinity, 0, 0, "Infinity", 9999, 1},
        {std::nan(""), 0, 0, "NaN", 9999, 0},
        {-std::nan(""), 0, 0, "NaN", 9999, 1},
        {0.1, 17, 3, "1", 0, 0},
        // Significant digits, ties to even.
        {1.0 / 3.0, 2, 3, "333", 0, 0},
        {2.5, 2, 1, "2", 1, 0},
        {3.5, 2, 1, "4", 1, 0},
        {0.125, 2, 2, "12", 0, 0},
        {9.96, 2, 2, "1", 2, 0},
        {1.5, 2, 0, "2", 1, 0},
        {0.1, 2, 20, "10000000000000000555", 0, 0},
        // Digits after the point.
        {1234.5678, 3, 2, "123457", 4, 0},
        {0.0004, 3, 3, "0", 1, 0},
        {0.6, 3, 0, "1", 1, 0},
        {0.5, 3, 0, "0", 1, 0},
        {1250.0, 3, -2, "12", 4, 0},
        {1350.0, 3, -2, "14", 4, 0},
        // The shortest digits when they fit.
        {0.1, 4, 5, "1", 0, 0},
        {1.0 / 3.0, 4, 5, "33333", 0, 0},
        {0.1, 5, 3, "1", 0, 0},
        {0.1, 7, 3, "1", 0, 0},
    };
    for (const Case& c : cases) {
        int point = 0;
        // Neither expected sign is -1, so a sign that was never stored fails the check.
        int sign = -1;
        char* end = nullptr;
        char* digits = doubleToShortestDigits(c.value, c.mode, c.ndigits, &point, &sign, &end);
        ASSERT_NE(digits, nullptr);
        EXPECT_STREQ(digits, c.digits) << c.value << " mode " << c.mode << " ndigits " << c.ndigits;
        EXPECT_EQ(point, c.point) << c.value << " mode " << c.mode << " ndigits " << c.ndigits;
        EXPECT_EQ(sign, c.sign) << c.value;
        EXPECT_EQ(end, digits + std::strlen(digits));
        // The generator's string is handed back here once the checks that read it are done; the
        // call after the loop shows that null is accepted too.
        freeDigitString(digits);
    }
    freeDigitString(nullptr);
}

}  // namespace
