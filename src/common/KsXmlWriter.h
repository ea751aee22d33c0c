#ifndef KS_KSXMLWRITER_H
#define KS_KSXMLWRITER_H

#include "KsDocumentText.h"
#include "KsGeneral.h"

#include <string>

// The record behind the instance, option and result writers; each writer is
// this record for its model plus its write operation
// (class KsrLWriter : public KsXmlWriter<KsResult>).
template <class Document>
class KsXmlWriter {
public:
    // The model being written, set at the start of each write; not owned.
    Document* m_document = nullptr;
    // Arrays as Base64 blocks instead of <el> runs.
    bool m_bWriteBase64 = false;
    // A line feed after the elements where the writers consult it.
    bool m_bWhiteSpace = false;
    std::string m_sWriterText;
};

// The run starting at i[0] among the first size elements: *mult receives its
// length and *incr its step. A run with step defaultIncr needs two elements, any
// other run three; a step that does not fit in an int makes no run. size below 1
// gives *mult 0.
void getIncrementRun(const int* i, int* mult, int* incr, int size, int defaultIncr);

// mult="n" for a run of more than one element; nothing for a single one.
inline void appendMultAttribute(std::string& out, int mult) {
    if (mult > 1) appendIntegerAttribute(out, "mult", mult);
}

// One <el> element holding value: plain for mult 1, with mult for a run of
// equal values (incr 0), with mult and incr otherwise.
void appendElRun(std::string& out, int value, int mult, int incr);
// The same for a run of mult equal reals, the value written by doubleToString.
void appendRealElRun(std::string& out, double value, int mult);

// The count elements of el as <el> runs found by getIncrementRun with
// defaultIncr, afterEach() called after each element (a line end, or a
// writer's own bookkeeping).
template <class AfterEach>
void appendIntRuns(std::string& out, const int* el, int count, int defaultIncr, AfterEach afterEach) {
    for (int p = 0; p < count;) {
        int mult = 1;
        int incr = defaultIncr;
        getIncrementRun(el + p, &mult, &incr, count - p, defaultIncr);
        appendElRun(out, el[p], mult, incr);
        afterEach();
        p += mult;
    }
}

// The Base64 text of the bytes of count elements, each in little-endian order
// (ints as 32-bit two's complement, doubles as IEEE 754), encoded piece by
// piece without a copy of the whole array.
void appendLittleEndianBase64(std::string& out, const int* el, int count);
void appendLittleEndianBase64(std::string& out, const double* el, int count);

// The number of leading elements equal to a[0] (1 when size is below 2; a NaN stands alone).
int getRepeatRun(const double* a, int size);

// The elements as <el> runs (mult, incr) or one <base64BinaryData sizeOf="4">
// block; empty when the vector is null or has no elements.
std::string writeIntVectorData(const IntVector* v, bool addWhiteSpace, bool writeBase64);

// The non-empty header strings as <name>, <source>, <description>, <fileCreator>,
// <licence> elements, their text escaped; empty for a null header.
std::string writeDocumentHeader(const DocumentHeader* header, bool addWhiteSpace);
void appendDocumentHeader(std::string& out, const DocumentHeader* header, bool addWhiteSpace);

// One <enumeration numberOfEl="n" value="..." description="..." > element with
// its indexes; value and description are left out when empty.
std::string writeOtherOptionEnumeration(const OtherOptionEnumeration* e, bool addWhiteSpace, bool writeBase64);

// The present lists of the record in the order basic, atLower, atUpper, isFree,
// superbasic, unknown, each with its numberOfEl.
std::string writeBasisStatus(const BasisStatus* status, bool addWhiteSpace, bool writeBase64);

#endif
