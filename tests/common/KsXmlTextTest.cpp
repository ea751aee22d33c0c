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
    const std::vector<Case> cases = {
        {"", "", ""},
        {"plain words, 'quoted' and UTF-8 \xc3\xa9", "plain words, 'quoted' and UTF-8 \xc3\xa9",
         "plain words, 'quoted' and UTF-8 \xc3\xa9"},
        {"a<b", "a&lt;b", "a&lt;b"},
        {"x > 1 && y", "x &gt; 1 &amp;&amp; y", "x &gt; 1 &amp;&amp; y"},
        {"say \"hi\"", "say \"hi\"", "say &quot;hi&quot;"},
        {"&amp;", "&amp;amp;", "&amp;amp;"},
        {"<\"&>", "&lt;\"&amp;&gt;", "&lt;&quot;&amp;&gt;"},
        {std::string("nul\0inside", 10), std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeXmlText(c.input), c.text);
        EXPECT_EQ(escapeXmlAttribute(c.input), c.attribute);
        std::string appended = "pre:";
        appendXmlText(appended, c.input);
        EXPECT_EQ(appended, "pre:" + c.text);
        appended = "pre:";
        appendXmlAttribute(appended, c.input);
        EXPECT_EQ(appended, "pre:" + c.attribute);
    }
}

TEST(XmlText, DecodingEntities) {
    struct Case {
        std::string input;
        std::string expected;
    };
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
    const std::string nested =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ksrl><general><message>a &lt; b</message></general></ksrl>\n";
    for (const std::string& original : {message, nested}) {
        const std::string document = "<result><message>" + escapeXmlText(original) + "</message><status text=\"" +
                                     escapeXmlAttribute(original) + "\"/></result>";
        EXPECT_WELL_FORMED_XML(document);
        EXPECT_EQ(decodeXmlEntities(escapeXmlText(original)), original);
        EXPECT_EQ(decodeXmlEntities(escapeXmlAttribute(original)), original);
    }
}

}  // namespace
