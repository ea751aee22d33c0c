#ifndef KS_KSDOCUMENTTEXT_H
#define KS_KSDOCUMENTTEXT_H

#include "KsDocumentSettings.h"
#include "KsNumberText.h"
#include "KsXmlText.h"

#include <charconv>
#include <string>
#include <string_view>
#include <utility>

// The pieces every element of the written formats is made of, appended to the
// text in place: writers that fill one string of a measured size build no
// string of their own for an attribute or a number.

inline void appendInteger(std::string& out, int value) {
    char digits[16];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// The line end that writers put after elements only when asked for white space.
inline void appendLineEnd(std::string& out, bool whiteSpace) {
    if (whiteSpace) out += '\n';
}

// lead (one blank, or two where a format has them), name="value", the value escaped.
inline void appendAttributeStart(std::string& out, std::string_view name, std::string_view lead) {
    out += lead;
    out += name;
    out += "=\"";
}
inline void appendAttribute(std::string& out, std::string_view name, std::string_view value,
                            std::string_view lead = " ") {
    appendAttributeStart(out, name, lead);
    appendXmlAttribute(out, value);
    out += '"';
}
inline void appendIntegerAttribute(std::string& out, std::string_view name, int value, std::string_view lead = " ") {
    appendAttributeStart(out, name, lead);
    appendInteger(out, value);
    out += '"';
}
inline void appendNumberAttribute(std::string& out, std::string_view name, double value,
                                  std::string_view lead = " ") {
    appendAttributeStart(out, name, lead);
    appendDoubleText(out, value);
    out += '"';
}

// "<tag", to be followed by attributes and ">".
inline void appendOpenStartTag(std::string& out, std::string_view tag) {
    out += '<';
    out += tag;
}
inline void appendStartTag(std::string& out, std::string_view tag) {
    appendOpenStartTag(out, tag);
    out += '>';
}
inline void appendEndTag(std::string& out, std::string_view tag) {
    out += "</";
    out += tag;
    out += '>';
}

// The root start tag with the namespace and schema location every written
// document carries, ending in " >", without a line end.
inline void appendRootStartTag(std::string& out, std::string_view root, std::string_view schemaFile) {
    using namespace KsDocumentSettings;
    appendOpenStartTag(out, root);
    out += " xmlns=\"";
    out += kNamespaceName;
    out += "\"   xmlns:xsi=\"";
    out += kSchemaInstanceNamespace;
    out += "\" xsi:schemaLocation=\"";
    out += kNamespaceName;
    out += ' ';
    out += kSchemaBaseUrl;
    out += kSchemaVersion;
    out += '/';
    out += schemaFile;
    out += "\" >";
}

// The text of a document under construction, with the pieces every element of
// the written formats is made of: strings escaped for XML, doubles through
// doubleToString, attributes as one blank, name, ="value".
class KsDocumentText {
public:
    KsDocumentText(bool whiteSpace, bool base64) : m_bWhiteSpace(whiteSpace), m_bWriteBase64(base64) {}

    void raw(std::string_view text) { m_sText += text; }
    void line(std::string_view text) {
        m_sText += text;
        m_sText += '\n';
    }
    void text(std::string_view value) { appendXmlText(m_sText, value); }
    void number(int value) { appendInteger(m_sText, value); }
    void number(double value) { appendDoubleText(m_sText, value); }

    // name="value" after one blank.
    void attribute(std::string_view name, std::string_view value) { appendAttribute(m_sText, name, value); }
    void attributeIfSet(std::string_view name, const std::string& value) {
        if (!value.empty()) attribute(name, value);
    }
    void countAttribute(std::string_view name, int value) { appendIntegerAttribute(m_sText, name, value); }
    void numberAttribute(std::string_view name, double value) { appendNumberAttribute(m_sText, name, value); }

    // "<tag", to be followed by attributes and ">".
    void openStartTag(std::string_view tag) { appendOpenStartTag(m_sText, tag); }
    // "</tag>" and the line end.
    void endTagLine(std::string_view tag) {
        appendEndTag(m_sText, tag);
        m_sText += '\n';
    }

    // One line <tag>text</tag>.
    void textElement(std::string_view tag, const std::string& value) {
        appendStartTag(m_sText, tag);
        text(value);
        endTagLine(tag);
    }
    template <class Number>
    void numberElement(std::string_view tag, Number value) {
        appendStartTag(m_sText, tag);
        number(value);
        endTagLine(tag);
    }
    void textElementIfSet(std::string_view tag, const std::string& value) {
        if (!value.empty()) textElement(tag, value);
    }

    // <?xml-stylesheet type="text/xsl" href="...stylesheetFile"?>, without a line end.
    void stylesheetInstruction(std::string_view stylesheetFile) {
        m_sText += "<?xml-stylesheet type=\"text/xsl\" href=\"";
        m_sText += KsDocumentSettings::kStylesheetBaseUrl;
        m_sText += stylesheetFile;
        m_sText += "\"?>";
    }

    void rootStartTag(std::string_view root, std::string_view schemaFile) {
        appendRootStartTag(m_sText, root, schemaFile);
    }

    // Room for a document of about size characters, so that it is not copied while it grows.
    void reserve(size_t size) { m_sText.reserve(size); }

    bool whiteSpace() const { return m_bWhiteSpace; }
    bool base64() const { return m_bWriteBase64; }
    std::string release() { return std::move(m_sText); }

private:
    std::string m_sText;
    bool m_bWhiteSpace;
    bool m_bWriteBase64;
};

#endif
