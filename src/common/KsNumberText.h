#ifndef KS_KSNUMBERTEXT_H
#define KS_KSNUMBERTEXT_H

#include <string>

// The text of a double as every document and printer writes it: the shortest
// digits that read back to the same double, "INF"/"-INF" for the largest
// finite double and its negative (they stand for unbounded values), "NaN",
// and "Infinity"/"-Infinity" for true infinities.
std::string doubleToString(double x);

// Room that writeDoubleText needs at out.
inline constexpr int kDoubleTextCapacity = 40;

// The text of doubleToString(x), written at out (which has room for
// kDoubleTextCapacity characters) without a string of its own; returns its end.
char* writeDoubleText(char* out, double x);

// The text of doubleToString(x), appended to out.
void appendDoubleText(std::string& out, double x);

// Reads a number at the start of text, rounding to the nearest double (ties
// to even). Leading blanks are skipped; "inf" and "infinity" in any case read
// as the largest finite double; "nan" may carry a "(hex)" payload. When
// endptr is given it receives the position just after the number, or text
// itself when nothing was read. errno becomes ERANGE on overflow to an
// infinity and on a nonzero value that rounds to zero, and is left alone
// otherwise.
double correctlyRoundedStringToDouble(const char* text, char** endptr = nullptr);

// The same reading of the text in [text, limit) only, for readers that know
// where the text ends: nothing at or beyond limit is looked at. A null text
// or limit, or a limit before text, reads nothing.
double correctlyRoundedStringToDouble(const char* text, const char* limit, char** endptr);

// The same conversions under the name the scanners and readers use.
inline double stringToDouble(const char* text, char** endptr = nullptr) {
    return correctlyRoundedStringToDouble(text, endptr);
}
inline double stringToDouble(const char* text, const char* limit, char** endptr) {
    return correctlyRoundedStringToDouble(text, limit, endptr);
}

// The digit generator behind doubleToString. Returns the digits d1..dn of x
// (no sign, no point, no trailing zeros) with *decpt = p such that
// |x| = 0.d1..dn * 10^p, and *sign set when the sign bit of x is set. Zero is
// "0" with p = 1; an infinity is "Infinity" and a NaN "NaN", both with
// p = 9999. Mode 0 (and 1) gives the shortest digits that read back to x;
// modes 2 and 4 round to max(ndigits, 1) significant digits, modes 3 and 5 to
// ndigits digits after the point (a value that rounds to nothing gives "0"
// with p = 1); modes 4 and 5 give the shortest digits instead when those are
// not longer. Modes 6 to 9 count as 2 to 5, other modes as 0. When rve is
// given it receives the position of the terminating NUL. The string must go
// back to freeDigitString; nullptr when no memory is left.
char* doubleToShortestDigits(double x, int mode, int ndigits, int* decpt, int* sign, char** rve);

// Releases a string from doubleToShortestDigits; nullptr is ignored.
void freeDigitString(char* digits);

#endif
