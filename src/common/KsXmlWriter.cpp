#include "KsXmlWriter.h"

#include "KsBase64.h"
#include "KsXmlText.h"

#include <climits>
#include <cstdint>

namespace {

// Differences of neighbours are taken in 64 bits: two ints far apart overflow an int.
int64_t step(const int* i, int k) { return static_cast<int64_t>(i[k]) - i[k - 1]; }

void appendInt(std::string& out, int value) { out += std::to_string(value); }

void appendLineEnd(std::string& out, bool addWhiteSpace) {
    if (addWhiteSpace) out += '\n';
}

void appendIntVectorData(std::string& out, const IntVector* v, bool addWhiteSpace, bool writeBase64) {
    if (v == nullptr || v->numberOfEl <= 0 || v->el == nullptr) return;
    const int n = v->numberOfEl;
    if (writeBase64) {
        // Each element as 32-bit two's complement, least significant byte first.
        std::string bytes(static_cast<size_t>(n) * 4, '\0');
        for (int k = 0; k < n; ++k) {
            const uint32_t u = static_cast<uint32_t>(v->el[k]);
            for (int b = 0; b < 4; ++b) bytes[4 * static_cast<size_t>(k) + b] = static_cast<char>(u >> (8 * b));
        }
        out += "<base64BinaryData sizeOf=\"4\">";
        out += encodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
        out += "</base64BinaryData>";
        appendLineEnd(out, addWhiteSpace);
        return;
    }
    for (int p = 0; p < n;) {
        int mult = 1;
        int incr = 0;
        getIncrementRun(v->el + p, &mult, &incr, n - p, 0);
        appendElRun(out, v->el[p], mult, incr);
        appendLineEnd(out, addWhiteSpace);
        p += mult;
    }
}

}  // namespace

void appendElRun(std::string& out, int value, int mult, int incr) {
    out += "<el";
    if (mult > 1) {
        out += " mult=\"";
        appendInt(out, mult);
        out += '"';
        if (incr != 0) {
            out += " incr=\"";
            appendInt(out, incr);
            out += '"';
        }
    }
    out += '>';
    appendInt(out, value);
    out += "</el>";
}

void getIncrementRun(const int* i, int* mult, int* incr, int size, int defaultIncr) {
    *incr = defaultIncr;
    if (i == nullptr || size < 1) {
        *mult = 0;
        return;
    }
    *mult = 1;
    if (size == 1) return;
    int k = 1;
    while (k < size && step(i, k) == defaultIncr) ++k;
    *mult = k;
    if (*mult > 1 || size == 2) return;
    const int64_t d = step(i, 1);
    if (d < INT_MIN || d > INT_MAX) return;
    *incr = static_cast<int>(d);
    if (step(i, 2) != d) return;
    k = 3;
    while (k < size && step(i, k) == d) ++k;
    *mult = k;
}

int getRepeatRun(const double* a, int size) {
    if (a == nullptr || size < 2) return 1;
    int k = 1;
    while (k < size && a[k] == a[0]) ++k;
    return k;
}

std::string writeIntVectorData(const IntVector* v, bool addWhiteSpace, bool writeBase64) {
    std::string out;
    appendIntVectorData(out, v, addWhiteSpace, writeBase64);
    return out;
}

std::string writeDocumentHeader(const DocumentHeader* header, bool addWhiteSpace) {
    std::string out;
    if (header == nullptr) return out;
    const struct {
        const char* tag;
        const std::string& text;
    } elements[] = {
        {"name", header->name},
        {"source", header->source},
        {"description", header->description},
        {"fileCreator", header->fileCreator},
        {"licence", header->licence},
    };
    for (const auto& element : elements) {
        if (element.text.empty()) continue;
        out += '<';
        out += element.tag;
        out += '>';
        appendXmlText(out, element.text);
        out += "</";
        out += element.tag;
        out += '>';
        appendLineEnd(out, addWhiteSpace);
    }
    return out;
}

std::string writeOtherOptionEnumeration(const OtherOptionEnumeration* e, bool addWhiteSpace, bool writeBase64) {
    std::string out;
    if (e == nullptr) return out;
    out += "<enumeration numberOfEl=\"";
    appendInt(out, e->numberOfEl);
    out += "\" ";
    if (!e->value.empty()) {
        out += "value=\"";
        appendXmlAttribute(out, e->value);
        out += "\" ";
    }
    if (!e->description.empty()) {
        out += "description=\"";
        appendXmlAttribute(out, e->description);
        out += "\" ";
    }
    out += '>';
    appendIntVectorData(out, e, addWhiteSpace, writeBase64);
    out += "</enumeration>";
    return out;
}

std::string writeBasisStatus(const BasisStatus* status, bool addWhiteSpace, bool writeBase64) {
    std::string out;
    if (status == nullptr) return out;
    const struct {
        const char* tag;
        const IntVector* list;
    } lists[] = {
        {"basic", status->basic},         {"atLower", status->atLower},       {"atUpper", status->atUpper},
        {"isFree", status->isFree},       {"superbasic", status->superbasic}, {"unknown", status->unknown},
    };
    for (const auto& entry : lists) {
        if (entry.list == nullptr) continue;
        out += '<';
        out += entry.tag;
        out += " numberOfEl=\"";
        appendInt(out, entry.list->numberOfEl);
        out += "\">";
        appendLineEnd(out, addWhiteSpace);
        appendIntVectorData(out, entry.list, addWhiteSpace, writeBase64);
        out += "</";
        out += entry.tag;
        out += '>';
        appendLineEnd(out, addWhiteSpace);
    }
    return out;
}
