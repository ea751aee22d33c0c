/*
 * Turns integer and real arrays, document headers and basis lists into XML text, appended to a
 * string. Integer arrays take one of two forms: el elements, where getIncrementRun measures the
 * run at the current position and appendElRun writes it, or a single Base64 block of little-endian
 * bytes. The enumeration and basis writers share that choice through one helper, and a null record
 * yields no text.
 */
#include "KsXmlWriter.h"

#include "KsBase64.h"
#include "KsDocumentText.h"
#include "KsXmlText.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

// Differences of neighbours are taken in 64 bits: two ints far apart overflow an int.
int64_t step(const int* i, int k) { return static_cast<int64_t>(i[k]) - i[k - 1]; }

template <class T>
void appendLittleEndianElements(std::string& out, const T* el, int count) {
    static_assert(sizeof(T) == 4 || sizeof(T) == 8, "ints and doubles only");
    using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
    // A multiple of 3 bytes, so that only the last piece is padded.
    constexpr int kElementsAPiece = 3 * 512;
    unsigned char buffer[kElementsAPiece * sizeof(T)];
    // With 2000 ints the pieces hold 1536 and 464 elements; the first is 6144 bytes, which divides
    // by 3, so its Base64 text joins the next piece without padding between them.
    for (int first = 0; first < count; first += kElementsAPiece) {
        const int n = std::min(kElementsAPiece, count - first);
        for (int k = 0; k < n; ++k) {
            Bits bits;
            std::memcpy(&bits, el + first + k, sizeof bits);
            // Shifting takes the lowest byte first whatever the byte order of the machine, so the
            // int 1 becomes the bytes 01 00 00 00.
            for (std::size_t b = 0; b < sizeof bits; ++b) {
                buffer[k * sizeof bits + b] = static_cast<unsigned char>(bits >> (8 * b));
            }
        }
        appendBase64(out, buffer, n * static_cast<int>(sizeof(T)));
    }
}

void appendIntVectorData(std::string& out, const IntVector* v, bool addWhiteSpace, bool writeBase64) {
    if (v == nullptr || v->numberOfEl <= 0 || v->el == nullptr) return;
    const int n = v->numberOfEl;
    if (writeBase64) {
        out += "<base64BinaryData sizeOf=\"4\">";
        appendLittleEndianBase64(out, v->el, n);
        appendEndTag(out, "base64BinaryData");
        appendLineEnd(out, addWhiteSpace);
        return;
    }
    // A default step of 0 lets two equal neighbours form a run, while a progression with another
    // step needs three elements.
    appendIntRuns(out, v->el, n, 0, [&out, addWhiteSpace] { appendLineEnd(out, addWhiteSpace); });
}

}  // namespace

void appendElRun(std::string& out, int value, int mult, int incr) {
    out += "<el";
    appendMultAttribute(out, mult);
    // The test on mult matters because getIncrementRun can leave a nonzero step in incr while
    // reporting a single element.
    if (mult > 1 && incr != 0) appendIntegerAttribute(out, "incr", incr);
    out += '>';
    appendInteger(out, value);
    out += "</el>";
}

void appendRealElRun(std::string& out, double value, int mult) {
    out += "<el";
    appendMultAttribute(out, mult);
    out += '>';
    appendDoubleText(out, value);
    out += "</el>";
}

void appendLittleEndianBase64(std::string& out, const int* el, int count) {
    appendLittleEndianElements(out, el, count);
}

void appendLittleEndianBase64(std::string& out, const double* el, int count) {
    appendLittleEndianElements(out, el, count);
}

// With defaultIncr 0, the elements 5 5 5 7 give mult 3 and incr 0. The elements 3 5 7 8 fail the
// default step at once, then give mult 3 and incr 2.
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
    // Besides settling a default run, this return keeps step(i, 2) below from reading past a
    // two-element array.
    if (*mult > 1 || size == 2) return;
    const int64_t d = step(i, 1);
    if (d < INT_MIN || d > INT_MAX) return;
    *incr = static_cast<int>(d);
    // Two elements with a step other than the default are not joined: mult stays 1, and the second
    // element can start a run of its own, as the 4 does in 1 4 4 4.
    if (step(i, 2) != d) return;
    k = 3;
    while (k < size && step(i, k) == d) ++k;
    *mult = k;
}

int getRepeatRun(const double* a, int size) {
    if (a == nullptr || size < 2) return 1;
    // Counting starts at 1 without comparing a[0] to itself, so a leading NaN still gives 1 and a
    // caller that advances by the result moves on.
    int k = 1;
    while (k < size && a[k] == a[0]) ++k;
    return k;
}

std::string writeIntVectorData(const IntVector* v, bool addWhiteSpace, bool writeBase64) {
    std::string out;
    appendIntVectorData(out, v, addWhiteSpace, writeBase64);
    return out;
}

void appendDocumentHeader(std::string& out, const DocumentHeader* header, bool addWhiteSpace) {
    if (header == nullptr) return;
    // The table refers to the header's strings without copying them, and its order is the order of
    // the elements in the document.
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
        appendStartTag(out, element.tag);
        appendXmlText(out, element.text);
        appendEndTag(out, element.tag);
        appendLineEnd(out, addWhiteSpace);
    }
}

std::string writeDocumentHeader(const DocumentHeader* header, bool addWhiteSpace) {
    std::string out;
    appendDocumentHeader(out, header, addWhiteSpace);
    return out;
}

// Each attribute followed by one space reads the same as each preceded by one
// and a space before the ">".
std::string writeOtherOptionEnumeration(const OtherOptionEnumeration* e, bool addWhiteSpace, bool writeBase64) {
    std::string out;
    if (e == nullptr) return out;
    appendOpenStartTag(out, "enumeration");
    appendIntegerAttribute(out, "numberOfEl", e->numberOfEl);
    if (!e->value.empty()) appendAttribute(out, "value", e->value);
    if (!e->description.empty()) appendAttribute(out, "description", e->description);
    out += " >";
    appendIntVectorData(out, e, addWhiteSpace, writeBase64);
    appendEndTag(out, "enumeration");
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
        // Only a null list is left out; a list with no elements still gets its element, with
        // numberOfEl 0 and no content.
        if (entry.list == nullptr) continue;
        appendOpenStartTag(out, entry.tag);
        appendIntegerAttribute(out, "numberOfEl", entry.list->numberOfEl);
        out += '>';
        appendLineEnd(out, addWhiteSpace);
        appendIntVectorData(out, entry.list, addWhiteSpace, writeBase64);
        appendEndTag(out, entry.tag);
        appendLineEnd(out, addWhiteSpace);
    }
    return out;
}
