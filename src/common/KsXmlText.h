#ifndef KS_KSXMLTEXT_H
#define KS_KSXMLTEXT_H

#include <string>
#include <string_view>

// Messages of the system contain "<" and whole documents travel inside other
// documents' messages, so every string the writers copy into a document goes
// through these. A text without the special characters comes out unchanged.
// What no XML 1.0 document may hold (control characters other than tab, line
// feed and carriage return, U+FFFE, U+FFFF, and bytes that are no well-formed
// UTF-8: stray continuation bytes, cut or overlong sequences, surrogates) is
// written as U+FFFD, one for each maximal cut sequence or stray byte.

// & < > as &amp; &lt; &gt; (element text).
std::string escapeXmlText(std::string_view text);
// & < > " as &amp; &lt; &gt; &quot; (attribute values in double quotes).
std::string escapeXmlAttribute(std::string_view text);

// The same, appended to out without an intermediate string.
void appendXmlText(std::string& out, std::string_view text);
void appendXmlAttribute(std::string& out, std::string_view text);

// True when appendXmlText copies text unchanged.
bool isPlainXmlText(std::string_view text);

// Replaces the predefined entities &amp; &lt; &gt; &quot; &apos; and the character
// references &#NN; and &#xHH; (as UTF-8) of a text read from a document. Any other
// "&", including a reference to a character XML does not allow, stays as it is.
std::string decodeXmlEntities(std::string_view text);

// The length of the well-formed UTF-8 sequence of an XML character beginning
// with the byte text[at] >= 0x80, or 0 when there is none; then *invalid
// receives the number of bytes that one U+FFFD stands for.
size_t xmlCharacterSequence(std::string_view text, size_t at, size_t* invalid);

#endif
