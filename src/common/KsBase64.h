#ifndef KS_KSBASE64_H
#define KS_KSBASE64_H

#include <cstddef>
#include <string>

// Standard Base64 (alphabet A-Z a-z 0-9 + /, "=" padding) of size bytes, without
// line breaks. A null array or a size of 0 or less gives the empty string.
std::string encodeBase64(const unsigned char* bytes, int size);

// The same text appended to out. Texts of byte counts that are multiples of 3
// join into the text of the joined bytes, so large arrays can be encoded piece
// by piece.
void appendBase64(std::string& out, const unsigned char* bytes, int size);

// The length of the Base64 text of a number of bytes.
constexpr std::size_t base64Length(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

// The bytes a NUL-terminated Base64 text encodes. Space, tab, CR and LF are
// skipped wherever they stand, since documents may break Base64 element text.
// Decoding ends at the end of the text, at "=" padding, or at the first other
// character outside the alphabet; a last incomplete group gives the whole bytes
// it carries. A null text gives the empty string.
// When wellFormed is given it is set to whether the text was complete, padded
// Base64 with nothing but white space after the padding.
std::string decodeBase64(const char* text, bool* wellFormed = nullptr);

#endif
