/*
 * Checks escaping for XML text and attributes, the replacement of characters XML forbids, and the
 * decoding of references. The escaping functions are tried both as returning a new string and as
 * appending to an existing one. Escaped samples are also placed in small documents that must be
 * well formed, and decoding must give the original back.
 */
#include "KsXmlText.h"
#include "XmlCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(XmlText, Escaping) {
    struct Case {
        std::string input;
        std::string text;
        std::string attribute;
    };
    // Double quotes are escaped only for attributes, and apostrophes in neither form. Input that
    // already looks escaped is escaped again, so &amp; becomes &amp;amp; and one decoding restores
    // it.
    const std::vector<Case> cases = {
        {"", "", ""},
        {"plain words, 'quoted' and UTF-8 \xc3\xa9", "plain words, 'quoted' and UTF-8 \xc3\xa9",
         "plain words, 'quoted' and UTF-8 \xc3\xa9"},
        {"a<b", "a&lt;b", "a&lt;b"},
        {"x > 1 && y", "x &gt; 1 &amp;&amp; y", "x &gt; 1 &amp;&amp; y"},
        {"say \"hi\"", "say \"hi\"", "say &quot;hi&quot;"},
        {"&amp;", "&amp;amp;", "&amp;amp;"},
        {"<\"&>", "&lt;\"&amp;&gt;", "&lt;&quot;&amp;&gt;"},
        {"tab\tline\ncr\r", "tab\tline\ncr\r", "tab\tline\ncr\r"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeXmlText(c.input), c.text);
        EXPECT_EQ(escapeXmlAttribute(c.input), c.attribute);
        // The prefix shows that the append functions keep what the string already holds.
        std::string appended = "pre:";
        appendXmlText(appended, c.input);
        EXPECT_EQ(appended, "pre:" + c.text);
        appended = "pre:";
        appendXmlAttribute(appended, c.input);
        EXPECT_EQ(appended, "pre:" + c.attribute);
    }
}

// Bytes no XML 1.0 document may hold become U+FFFD; well-formed UTF-8 of XML
// characters stays byte for byte.
TEST(XmlText, ForbiddenCharactersBecomeReplacementCharacters) {
    // U+FFFD in UTF-8.
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string input;
        std::string written;
    };
    // The number of replacements depends on the error. A valid start that is cut short, like E2
    // 82, gives one for the whole piece, and so does a complete but forbidden character such as
    // U+FFFE. Bytes that can't begin or continue a valid sequence give one each, so the surrogate
    // ED A0 80 gives three. The NUL case passes its length because the constructor would otherwise
    // stop at the NUL.
    const std::vector<Case> cases = {
        {std::string("nul\0inside", 10), "nul" + r + "inside"},
        {"\x01\x08\x0B\x0C\x1F", r + r + r + r + r},
        {"\x7F and C1 \xC2\x80\xC2\x9F", "\x7F and C1 \xC2\x80\xC2\x9F"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF \xEF\xBF\xBD",
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF \xEF\xBF\xBD"},
        // The first byte of a two-byte character, as a scanner's message names it.
        {"is: \xC3\n", "is: " + r + "\n"},
        {"\xC3", r},
        {"\xA9 stray", r + " stray"},
        {"\xE2\x82 cut", r + " cut"},
        {"\xF0\x9F\x98", r},
        {"\xC0\xAF \xC1\xBF", r + r + " " + r + r},
        {"\xE0\x80\xAF", r + r + r},
        {"\xED\xA0\x80", r + r + r},
        {"\xF4\x90\x80\x80 \xF5\x80", r + r + r + r + " " + r + r},
        {"\xEF\xBF\xBE\xEF\xBF\xBF", r + r},
        {"\xFE\xFF", r + r},
        {"a<\x02>&\"\xC3", "a&lt;" + r + "&gt;&amp;\"" + r},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(escapeXmlText(c.input), c.written);
        std::string appended = "pre:";
        appendXmlAttribute(appended, c.input);
        std::string attribute = c.written;
        // The attribute form differs from the text form only in its quotes, so it is derived here.
        // Stepping by 6, the length of &quot;, continues the search after the inserted text.
        for (size_t at = 0; (at = attribute.find('"', at)) != std::string::npos; at += 6) {
            attribute.replace(at, 1, "&quot;");
        }
        EXPECT_EQ(appended, "pre:" + attribute);
        EXPECT_WELL_FORMED_XML("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<m a=\"" + escapeXmlAttribute(c.input) +
                               "\">" + escapeXmlText(c.input) + "</m>\n");
    }
}

TEST(XmlText, DecodingEntities) {
    struct Case {
        std::string input;
        std::string expected;
    };
    // A reference is replaced only if it is complete, known and names a character XML allows;
    // otherwise its characters stay. The 23-digit number must not wrap round to a valid code
    // point. In "&&amp;" the first & stands alone, and decoding still picks up the reference right
    // behind it.
    const std::vector<Case> cases = {
        {"", ""},
        {"no references", "no references"},
        {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"a &lt;b&gt; c", "a <b> c"},
        {"&amp;lt;", "&lt;"},                   // decoded once only
        {"&#65;&#x42;&#x6a;&#X41;", "ABj&#X41;"},  // the hex marker is a lower-case x
        {"&#0065;", "A"},
        {"&#233;&#x20AC;&#x1F600;", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"&#x10FFFF;", "\xf4\x8f\xbf\xbf"},
        {"&#9;&#10;&#13;", "\t\n\r"},
        // Not references to characters a document may hold: left as they are.
        {"&#0;", "&#0;"},
        {"&#x8;", "&#x8;"},
        {"&#xD800;", "&#xD800;"},
        {"&#xFFFE;", "&#xFFFE;"},
        {"&#x110000;", "&#x110000;"},
        {"&#99999999999999999999999;", "&#99999999999999999999999;"},
        {"&#;&#x;&#12a;&#65", "&#;&#x;&#12a;&#65"},
        {"&nbsp; &amp &AMP; & alone", "&nbsp; &amp &AMP; & alone"},
        {"trailing &", "trailing &"},
        {"&&amp;", "&&"},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeXmlEntities(c.input), c.expected) << c.input;
}

TEST(XmlText, EscapedTextSurvivesReadingBack) {
    const std::string message = "PARSER ERROR:  Input is either not valid or well formed: <el> \"x\" & y";
    // This sample already contains &lt;, so the round trip fails if escaping skips existing
    // references or decoding runs twice.
    const std::string nested =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ksrl><general><message>a &lt; b</message></general></ksrl>\n";
    for (const std::string& original : {message, nested}) {
        const std::string document = "<result><message>" + escapeXmlText(original) + "</message><status text=\"" +
                                     escapeXmlAttribute(original) + "\"/></result>";
        EXPECT_WELL_FORMED_XML(document);
        // Equality holds because the samples contain no forbidden characters; those turn into
        // U+FFFD and could not be recovered.
        EXPECT_EQ(decodeXmlEntities(escapeXmlText(original)), original);
        EXPECT_EQ(decodeXmlEntities(escapeXmlAttribute(original)), original);
    }
}

}  // namespace
