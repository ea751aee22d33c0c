/*
 * Picks single values out of XML text by plain string search, without a parser, so that they can
 * be compared as strings. elementText and attributeOf both locate the start tag through
 * startTagOf, cut out the raw piece behind it and pass it through decoded. The two functions for
 * result documents search for fixed markers instead. Nothing is kept between calls, and nesting is
 * not followed: the first match in the text counts.
 */
#include "ResultText.h"

namespace apptest {

namespace {

// Where the start tag of the first element of that name begins, or npos.
size_t startTagOf(const std::string& document, const std::string& name) {
    const std::string open = "<" + name;
    // The character after the name must end it, so a search for "time" passes over "<timeLimit>"
    // and goes on one character later.
    for (size_t at = document.find(open); at != std::string::npos; at = document.find(open, at + 1)) {
        const size_t next = at + open.size();
        if (next < document.size() && (document[next] == ' ' || document[next] == '>' || document[next] == '\n')) {
            return at;
        }
    }
    return std::string::npos;
}

std::string decoded(const std::string& text) {
    static const struct {
        const char* entity;
        char c;
    } kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        // Text already replaced is not looked at again: "&amp;lt;" becomes "&lt;" and not "<".
        for (const auto& e : kEntities) {
            const std::string entity = e.entity;
            if (text.compare(i, entity.size(), entity) == 0) {
                out += e.c;
                i += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

}  // namespace

std::string elementText(const std::string& document, const std::string& name) {
    const size_t start = startTagOf(document, name);
    if (start == std::string::npos) return "<none>";
    const size_t textStart = document.find('>', start);
    // A search from npos finds nothing, so one check after both searches is enough. For
    // "<a>xy</a>" textStart is 2 and end is 5, which leaves 2 characters.
    const size_t end = document.find("</" + name + ">", textStart);
    if (textStart == std::string::npos || end == std::string::npos) return "<none>";
    return decoded(document.substr(textStart + 1, end - textStart - 1));
}

std::string attributeOf(const std::string& document, const std::string& element, const std::string& attribute) {
    const size_t start = startTagOf(document, element);
    if (start == std::string::npos) return "<none>";
    const size_t tagEnd = document.find('>', start);
    const std::string tag = document.substr(start, tagEnd - start);
    // The leading blank keeps "name" from matching the tail of "filename".
    const std::string key = " " + attribute + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string::npos) return "<none>";
    const size_t valueStart = at + key.size();
    return decoded(tag.substr(valueStart, tag.find('"', valueStart) - valueStart));
}

std::string resultDocumentIn(const std::string& output) {
    const size_t start = output.find("<?xml");
    const std::string end = "</ksrl>";
    const size_t stop = output.find(end, start == std::string::npos ? 0 : start);
    if (start == std::string::npos || stop == std::string::npos) return "";
    return output.substr(start, stop + end.size() - start);
}

int countOfResultDocuments(const std::string& text) {
    int count = 0;
    // The blank after the name leaves out the end tag and names that merely begin alike.
    for (size_t at = text.find("<ksrl "); at != std::string::npos; at = text.find("<ksrl ", at + 1)) ++count;
    return count;
}

}  // namespace apptest
