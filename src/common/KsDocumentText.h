#ifndef KS_KSDOCUMENTTEXT_H
#define KS_KSDOCUMENTTEXT_H

#include "KsDocumentSettings.h"
#include "KsNumberText.h"
#include "KsXmlText.h"

#include <string>
#include <string_view>
#include <utility>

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
    void number(int value) { m_sText += std::to_string(value); }
    void number(double value) { m_sText += doubleToString(value); }

    // name="value" after one blank.
    void attribute(std::string_view name, std::string_view value) {
        m_sText += ' ';
        m_sText += name;
        m_sText += "=\"";
        appendXmlAttribute(m_sText, value);
        m_sText += '"';
    }
    void attributeIfSet(std::string_view name, const std::string& value) {
        if (!value.empty()) attribute(name, value);
    }
    void countAttribute(std::string_view name, int value) { attribute(name, std::to_string(value)); }
    void numberAttribute(std::string_view name, double value) { attribute(name, doubleToString(value)); }

    // "<tag", to be followed by attributes and ">".
    void openStartTag(std::string_view tag) {
        m_sText += '<';
        m_sText += tag;
    }
    // "</tag>" and the line end.
    void endTagLine(std::string_view tag) {
        m_sText += "</";
        m_sText += tag;
        m_sText += ">\n";
    }

    // One line <tag>text</tag>.
    void textElement(std::string_view tag, const std::string& value) {
        startTag(tag);
        text(value);
        endTagLine(tag);
    }
    template <class Number>
    void numberElement(std::string_view tag, Number value) {
        startTag(tag);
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

    // The root start tag with the namespace and schema location every written
    // document carries, ending in " >", without a line end.
    void rootStartTag(std::string_view root, std::string_view schemaFile) {
        using namespace KsDocumentSettings;
        openStartTag(root);
        m_sText += " xmlns=\"";
        m_sText += kNamespaceName;
        m_sText += "\"   xmlns:xsi=\"";
        m_sText += kSchemaInstanceNamespace;
        m_sText += "\" xsi:schemaLocation=\"";
        m_sText += kNamespaceName;
        m_sText += ' ';
        m_sText += kSchemaBaseUrl;
        m_sText += kSchemaVersion;
        m_sText += '/';
        m_sText += schemaFile;
        m_sText += "\" >";
    }

    bool whiteSpace() const { return m_bWhiteSpace; }
    bool base64() const { return m_bWriteBase64; }
    std::string release() { return std::move(m_sText); }

private:
    void startTag(std::string_view tag) {
        m_sText += '<';
        m_sText += tag;
        m_sText += '>';
    }

    std::string m_sText;
    bool m_bWhiteSpace;
    bool m_bWriteBase64;
};

#endif
