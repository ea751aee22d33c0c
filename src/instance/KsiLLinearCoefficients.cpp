/*
 * Reads the linearConstraintCoefficients section, a sparse matrix held as start, index and value
 * arrays, from the text at the cursor into the instance. The count numberOfValues comes first,
 * then start, then one of colIdx and rowIdx, then value; the order matters because later arrays
 * are checked against what earlier steps stored. The four arrays share one reader, which accepts
 * either a list of el runs or a single base64 block and takes its tags, checks and messages from
 * an ArrayRule. A malformed text ends the read through the exception of reportParseError, and an
 * array is handed to the instance only once its own checks have passed.
 */
#include "ErrorClass.h"
#include "KsBase64.h"
#include "KsInstance.h"
#include "KsiLParserData.h"
#include "KsiLSections.h"
#include "KsiLText.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <type_traits>

using namespace ksil;

namespace {

// Which dimension fixes the length of the start array: one entry per column plus one when rowIdx
// is given, one per row plus one when colIdx is given. None skips the check.
enum class StartCheck { None, ByColumns, ByRows };

// What tells the four arrays of the section apart.
struct ArrayRule {
    const char* startTag;
    const char* endTag;
    StartCheck startCheck;
    // In the el form the last entry must be numberOfValues.
    bool endsAtNumberOfValues;
    const char* noGt;
    const char* noData;
    // Null where startCheck is None, since checkStartCount returns before using it.
    const char* startCountMessage;
    const char* incrName;
    const char* multName;
    // Reported when an el run would pass the limit, and also when a base64 block holds more
    // entries than an int can count.
    const char* capacityMessage;
    const char* missingEnd;
    const char* noGtAfterEnd;
    // This message and the next serve checkValueCount, which is not called for the start array, so
    // kStartRule leaves both null.
    const char* fewer;
    const char* more;
    const char* sizeOfMessage;
};

// The start array is read before its orientation is known, so it has no start check of its own;
// the index array that follows makes that check.
const ArrayRule kStartRule = {
    "<start", "</start", StartCheck::None, true, "improperly formed <start> element",
    "<start> must have children or base64 data", nullptr, "error in starts incr attribute",
    "error in starts mult attribute",
    "number of start elements exceeds the maximum number of rows or columns plus  1", "cannot find </start> tag",
    "improperly formed </start> tag", nullptr, nullptr,
    "base 64 encoded with a size of int different than on this machine",
};

// Row indices mean column-major storage, so start needs numberOfVariables + 1 entries.
const ArrayRule kRowIdxRule = {
    "<rowIdx", "</rowIdx", StartCheck::ByColumns, false, "improperly formed <rowIdx> element",
    "<rowIdx> must have children or base64 data",
    "we are storing in column major format, but number of start elements not equal number of variables + 1",
    "error in rowIdx incr attribute", "error in rowIdx mult attribute",
    "number of rowIdx elements exceeds the number declared", "cannot find </rowIdx> tag",
    "improperly formed </rowIdx> tag", "numberOfLinearCoefficients attribute greater than number of row indices found",
    "numberOfLinearCoefficients attribute less than number of row indices found",
    "base 64 encoded with a size of int different than on this machine",
};

// Column indices mean row-major storage, so start needs numberOfConstraints + 1 entries.
const ArrayRule kColIdxRule = {
    "<colIdx", "</colIdx", StartCheck::ByRows, false, "improperly formed <colIdx> element",
    "<colIdx> must have children or base64 data",
    "we are storing in row major format, but number of start elements not equal number of rows + 1",
    "error in colIdx incr attribute", "error in colIdx mult attribute",
    "number of colIdx elements exceeds the number declared", "cannot find </colIdx> tag",
    "improperly formed </colIdx> tag",
    "numberOfLinearCoefficients attribute greater than number of column indices found",
    "numberOfLinearCoefficients attribute less than number of column indices found",
    "base 64 encoded with a size of int different than on this machine",
};

const ArrayRule kValueRule = {
    "<value", "</value", StartCheck::None, false, "improperly formed <value> element",
    "<value> must have children or base64 data", nullptr, "error in values incr attribute",
    "error in values mult attribute", "number of nonzero elements exceeds the number declared",
    "cannot find </value> tag", "improperly formed </value> tag",
    "numberOfLinearCoefficients greater than number of values found",
    "numberOfLinearCoefficients less than the number of values found",
    "base 64 encoded with a size of double different than on this machine",
};

// What an el array gets before its runs show how long it is.
constexpr long long kFirstCapacity = 1 << 20;

// An array filled entry by entry up to a known limit; its storage grows with
// what the text holds, not with what it declares.
template <class T>
class FilledArray {
public:
    // The capacity is at least 1 even for a limit of 0, so that doubling it can make progress. The
    // entries stay uninitialized until the caller writes them.
    FilledArray(long long limit, long long firstCapacity)
        : m_limit(limit), m_capacity(std::max<long long>(1, std::min(limit, firstCapacity))),
          m_entries(new T[m_capacity]) {}

    long long size() const { return m_size; }
    long long limit() const { return m_limit; }
    // The caller takes over the array and must free it with delete[]; size() still gives the
    // number of filled entries.
    T* release() { return m_entries.release(); }

    // Room for count more entries; the caller has checked them against the limit.
    T* extend(long long count) {
        // The sum is formed in long long, so adding a large mult to the size cannot overflow an
        // int.
        const long long needed = m_size + count;
        if (needed > m_capacity) {
            // Doubling keeps the total copying proportional to the final size, and the limit caps
            // it. With a limit of 3000000 and a full capacity of 1048576, one more entry gives
            // 2097152, and the next growth stops at 3000000.
            const long long capacity = std::min(m_limit, std::max(needed, 2 * m_capacity));
            std::unique_ptr<T[]> grown(new T[capacity]);
            std::copy(m_entries.get(), m_entries.get() + m_size, grown.get());
            m_entries = std::move(grown);
            m_capacity = capacity;
        }
        // The pointer is valid only until the next extend, which may move the entries. All count
        // slots already count as filled, so the caller has to write each of them.
        T* at = m_entries.get() + m_size;
        m_size = needed;
        return at;
    }

private:
    // m_capacity must stay declared before m_entries: members are initialized in declaration
    // order, and the allocation in the constructor uses m_capacity.
    long long m_limit;
    long long m_capacity;
    long long m_size = 0;
    std::unique_ptr<T[]> m_entries;
};

// The entry types of the arrays: how an el text and its incr are read and how
// a run continues.
template <class T>
struct Entry;

template <>
struct Entry<int> {
    // The entry at text, which must run up to a "<"; the cursor goes to the "<".
    static int read(const char** cursor, int* line) {
        int value = 0;
        const char* text = *cursor;
        if (!scanXsdInt(line, text, '<', &value, cursor)) {
            // A failed scan has two causes with separate messages: no "<" anywhere ahead means the
            // closing tag is missing, otherwise the number itself is malformed.
            if (findChar(text, '<') == nullptr) reportParseError(text, line, "cannot find an </el>");
            reportParseError(text, line, "error in parsing an XSD:int");
        }
        return value;
    }
    static int readIncr(int* line, const AttributeValue& value) { return parseXsdInt(line, value.begin, value.end); }
    static void run(int* out, int first, int incr, int mult, const char* position, int* line) {
        // The run is monotone, so if its first and last entries fit, those between fit too. The
        // product is taken in long long because incr * (mult - 1) can exceed an int. First 5, incr
        // -2 and mult 4 give last = -1 and the entries 5, 3, 1, -1.
        const long long last = first + static_cast<long long>(incr) * (mult - 1);
        if (last > kLargestIntegerRead || last < kSmallestIntegerRead) {
            reportParseError(position, line, "an el run goes beyond the range of an int");
        }
        for (int i = 0; i < mult; ++i) out[i] = static_cast<int>(first + static_cast<long long>(incr) * i);
    }
};

template <>
struct Entry<double> {
    static double read(const char** cursor, int* line) {
        const char* reached = nullptr;
        const double value = scanXsdDouble(line, *cursor, &reached);
        // The number has to end directly at the "<" of the closing tag; anything else left after
        // it is an error reported where the scan stopped.
        if (*reached != '<') {
            if (findChar(*cursor, '<') == nullptr) reportParseError(*cursor, line, "cannot find an </el>");
            reportParseError(reached, line, "error in parsing an XSD:double");
        }
        *cursor = reached;
        return value;
    }
    static double readIncr(int* line, const AttributeValue& value) {
        return parseXsdDouble(line, value.begin, value.end);
    }
    // Each entry is computed from first rather than from the entry before it, so rounding errors
    // do not build up along a long run. The range is not checked as it is for int, hence the
    // unused position and line.
    static void run(double* out, double first, double incr, int mult, const char*, int*) {
        // first itself where nothing is added: -0 + 0 would lose the sign of a -0.
        for (int i = 0; i < mult; ++i) out[i] = i == 0 || incr == 0 ? first : first + i * incr;
    }
};

// Reads the el runs at the cursor into entries.
template <class T>
void readElRuns(const char** cursor, FilledArray<T>& entries, const ArrayRule& rule, int* line) {
    while (consume(cursor, "<el")) {
        // An el without attributes is a run of one entry. The attributes may come in either order,
        // each at most once.
        int mult = 1;
        T incr = 0;
        bool multSeen = false;
        bool incrSeen = false;
        for (;;) {
            skipWhite(cursor, line);
            const char c = **cursor;
            if (c == '>') break;
            if (c == 'i') {
                if (!consume(cursor, "incr")) reportParseError(*cursor, line, rule.incrName);
                if (incrSeen) reportParseError(*cursor, line, "too many el incr attributes");
                incrSeen = true;
                incr = Entry<T>::readIncr(line, readAttributeValue(cursor, line));
            } else if (c == 'm') {
                if (!consume(cursor, "mult")) reportParseError(*cursor, line, rule.multName);
                if (multSeen) reportParseError(*cursor, line, "too many el mult attributes");
                multSeen = true;
                const AttributeValue value = readAttributeValue(cursor, line);
                mult = parseXsdInt(line, value.begin, value.end);
                // A mult of 0 or less would make extend shrink the array or leave the run without
                // its first entry, so it stops here.
                if (mult < 1) reportParseError(value.begin, line, "the mult attribute must be at least 1");
            } else if (c == '/') {
                reportParseError(*cursor, line, "improperly formed <el> tag");
            } else {
                reportParseError(*cursor, line, "invalid attribute character");
            }
        }
        ++*cursor;
        skipWhite(cursor, line);
        // Checked before any storage is requested, so a huge mult costs no memory. Subtracting
        // from the limit also avoids a sum: with limit 10 and size 8, a mult of 3 fails because 3
        // > 2.
        if (mult > entries.limit() - entries.size()) {
            if (findChar(*cursor, '<') == nullptr) reportParseError(*cursor, line, "cannot find an </el>");
            reportParseError(*cursor, line, rule.capacityMessage);
        }
        // Kept because read moves the cursor on to the "<", while a range error in the run should
        // point at the number.
        const char* position = *cursor;
        const T first = Entry<T>::read(cursor, line);
        Entry<T>::run(entries.extend(mult), first, incr, mult, position, line);
        if (!consume(cursor, "</el")) reportParseError(*cursor, line, "cannot find an </el>");
        skipWhite(cursor, line);
        if (**cursor != '>') reportParseError(*cursor, line, "improperly formed </el> tag");
        ++*cursor;
        skipWhite(cursor, line);
    }
}

// x as the default stream format writes it (six significant digits, as "%g").
// Most values of a model have at most six significant digits; for them the
// shortest digits that read back are the rounded digits, and only the layout
// is left to do.
char* formatDefault(char* out, char* end, double x) {
    // Subnormal numbers carry too few bits for that, and infinities and NaNs have no digits.
    if (!std::isfinite(x) || (x != 0 && std::fabs(x) < DBL_MIN)) {
        // Nothing has been written to out yet, here or at the second fallback below, so to_chars
        // can start from the beginning of the buffer.
        return std::to_chars(out, end, x, std::chars_format::general, 6).ptr;
    }
    // Shortest scientific form, such as "1.5e+02": at most 17 digits plus sign, point and
    // exponent, which fits in 32 characters.
    char shortest[32];
    const auto written = std::to_chars(shortest, shortest + sizeof shortest, x, std::chars_format::scientific);
    const char* p = shortest;
    const bool negative = *p == '-';
    if (negative) ++p;
    char digits[20];
    int count = 0;
    for (; p < written.ptr && *p != 'e'; ++p) {
        if (*p == '.') continue;
        // A seventh digit means real rounding is needed, which the general format does: 0.1234567
        // becomes 0.123457.
        if (count == 6) return std::to_chars(out, end, x, std::chars_format::general, 6).ptr;
        digits[count++] = *p;
    }
    int exponent = 0;
    // p stands at the "e". from_chars accepts a minus sign but no plus sign, so a "+" is stepped
    // over: "e+02" is read from "02" and "e-05" from "-05".
    std::from_chars(p + (p[1] == '+' ? 2 : 1), written.ptr, exponent);
    char* o = out;
    if (negative) *o++ = '-';
    // The bounds at which "%g" with six digits changes to scientific layout. 1500000 has digits 15
    // and exponent 6 and becomes 1.5e+06.
    if (exponent < -4 || exponent >= 6) {
        *o++ = digits[0];
        if (count > 1) {
            *o++ = '.';
            for (int i = 1; i < count; ++i) *o++ = digits[i];
        }
        *o++ = 'e';
        *o++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        // The exponent is written with at least two digits, as "%g" does.
        if (magnitude < 10) *o++ = '0';
        return std::to_chars(o, end, magnitude).ptr;
    }
    if (exponent < 0) {
        *o++ = '0';
        *o++ = '.';
        // Writes the zeros between the point and the first digit, one fewer than the size of the
        // exponent. 0.00015 has digits 15 and exponent -4, so three zeros come before the 15.
        for (int i = -1; i > exponent; --i) *o++ = '0';
        for (int i = 0; i < count; ++i) *o++ = digits[i];
        return o;
    }
    // Pads with zeros when the digits run out before the point: digits 15 with exponent 3 give
    // 1500. Digits 125 with exponent 1 give 12 here and .5 below. Zero arrives as the single digit
    // 0 and is written as 0.
    for (int i = 0; i <= exponent; ++i) *o++ = i < count ? digits[i] : '0';
    if (count > exponent + 1) {
        *o++ = '.';
        for (int i = exponent + 1; i < count; ++i) *o++ = digits[i];
    }
    return o;
}

// Writes each value of a block on a line of its own.
void printValues(const double* values, long long count) {
    std::string text;
    char number[64];
    for (long long i = 0; i < count; ++i) {
        // formatDefault writes no terminating null, so the end pointer it returns sets the length
        // to append.
        text.append(number, formatDefault(number, number + sizeof number, values[i]));
        text.push_back('\n');
        // Output is gathered into pieces of a little over 65536 characters, which keeps both the
        // number of stream writes and the buffer small for long blocks.
        if (text.size() > (1u << 16)) {
            std::cout << text;
            text.clear();
        }
    }
    std::cout << text;
}

// The entries of a base64BinaryData block of sizeOf-byte entries.
template <class T>
std::unique_ptr<T[]> decodeBlock(std::unique_ptr<char[]> text, int sizeOf, const ArrayRule& rule,
                                 const char* position, long long* count, int* line) {
    // The bytes are copied unconverted into T below, so the entry size of the text has to match
    // this machine's type exactly.
    if (sizeOf != static_cast<int>(sizeof(T))) reportParseError(position, line, rule.sizeOfMessage);
    bool wellFormed = false;
    const std::string bytes = decodeBase64(text.get(), &wellFormed);
    // Frees the encoded text before the entries are allocated, so that the two do not occupy
    // memory together.
    text.reset();
    if (!wellFormed) reportParseError(position, line, "the base64BinaryData text is not valid base 64");
    // With a four-byte int, 10 bytes would leave half an entry over, while 12 bytes give a count
    // of 3.
    if (bytes.size() % sizeof(T) != 0) {
        reportParseError(position, line, "the base64BinaryData byte count is not a multiple of sizeOf");
    }
    *count = static_cast<long long>(bytes.size() / sizeof(T));
    // Callers later narrow the count to int, which is lossless only within this bound.
    if (*count > kLargestIntegerRead) reportParseError(position, line, rule.capacityMessage);
    // An empty block yields a count of 0 and a non-null array with one unused entry.
    std::unique_ptr<T[]> entries(new T[std::max<long long>(*count, 1)]);
    std::memcpy(entries.get(), bytes.data(), bytes.size());
    return entries;
}

// The number of start entries the index array needs, by its orientation.
long long requiredStarts(StartCheck check, KsInstance* instance) {
    const InstanceData* data = instance->instanceData;
    // The extra entry marks the end of the last column or row: 3 variables stored by columns need
    // 4 starts. The 1LL makes the addition long long, so it cannot overflow.
    return 1LL + (check == StartCheck::ByColumns ? data->variables->numberOfVariables
                                                 : data->constraints->numberOfConstraints);
}

// Relies on iNumberOfStartElements, which parseStart sets, so start has to be read before an index
// array.
void checkStartCount(const ArrayRule& rule, KsInstance* instance, const char* position, int* line) {
    if (rule.startCheck == StartCheck::None) return;
    if (instance->instanceData->linearConstraintCoefficients->iNumberOfStartElements !=
        requiredStarts(rule.startCheck, instance)) {
        reportParseError(position, line, rule.startCountMessage);
    }
}

template <class Vector, class T>
void replaceElements(Vector* vector, T* entries, int count) {
    // Frees the old array only if the vector owns it. The new one must come from new[] or be null,
    // since the vector owns it from here on and a later replacement deletes it with delete[].
    if (vector->m_bOwnsArrays) delete[] vector->el;
    vector->el = entries;
    vector->numberOfEl = count;
    vector->m_bOwnsArrays = true;
}

// Reads one array of the section into entries and count; nothing is stored.
template <class T>
std::unique_ptr<T[]> readArray(const char** cursor, const ArrayRule& rule, long long elCapacity,
                               KsInstance* instance, long long* count, int* line) {
    *cursor += std::strlen(rule.startTag);
    // The caller must have found the start tag with atArray, since its length was skipped without
    // another look. The ">" test below then rejects longer names that merely begin with the tag.
    skipWhite(cursor, line);
    if (**cursor != '>') reportParseError(*cursor, line, rule.noGt);
    ++*cursor;
    skipWhite(cursor, line);
    std::unique_ptr<T[]> entries;
    if (startsWith(*cursor, "<el")) {
        // In this form the start count is checked before any entry is read; the base64 form checks
        // it after decoding.
        checkStartCount(rule, instance, *cursor, line);
        FilledArray<T> filled(elCapacity, kFirstCapacity);
        readElRuns(cursor, filled, rule, line);
        *count = filled.size();
        entries.reset(filled.release());
        // At least one run has been read here, since the branch needs an "<el" and readElRuns
        // either stores its entries or throws, so count - 1 is a valid index.
        if (rule.endsAtNumberOfValues &&
            entries[*count - 1] != instance->instanceData->linearConstraintCoefficients->numberOfValues) {
            reportParseError(*cursor, line, "the value of the last start element is not equal to numberOfValues");
        }
    } else {
        const char* position = *cursor;
        int sizeOf = 0;
        std::unique_ptr<char[]> block(parseBase64(cursor, &sizeOf, line));
        // A null block means that the element begins with neither an el nor a base64BinaryData
        // tag.
        if (block == nullptr) reportParseError(*cursor, line, rule.noData);
        entries = decodeBlock<T>(std::move(block), sizeOf, rule, position, count, line);
        // Among the four arrays only value holds doubles, so this prints the decoded coefficients
        // to standard output and compiles to nothing for the int arrays.
        if constexpr (std::is_same_v<T, double>) printValues(entries.get(), *count);
        checkStartCount(rule, instance, position, line);
    }
    if (!startsWith(*cursor, std::string_view(rule.endTag))) reportParseError(*cursor, line, rule.missingEnd);
    *cursor += std::strlen(rule.endTag);
    skipWhite(cursor, line);
    if (**cursor != '>') reportParseError(*cursor, line, rule.noGtAfterEnd);
    ++*cursor;
    return entries;
}

// Entries read against numberOfValues, for the index and value arrays.
void checkValueCount(const ArrayRule& rule, long long count, KsInstance* instance, const char* position, int* line) {
    const int values = instance->instanceData->linearConstraintCoefficients->numberOfValues;
    if (count < values) reportParseError(position, line, rule.fewer);
    // Reached only by base64 blocks: el runs are already capped at numberOfValues while being
    // read.
    if (count > values) reportParseError(position, line, rule.more);
}

// Skips white space but leaves the tag itself unread, so a caller that gets false can try another
// array at the same place.
bool atArray(const char** cursor, const ArrayRule& rule, int* line) {
    skipWhite(cursor, line);
    return startsWith(*cursor, std::string_view(rule.startTag));
}

bool parseIndexArray(const char** cursor, const ArrayRule& rule, KsInstance* instance, int* line) {
    // False means that the array is absent and nothing was changed in the instance; a malformed
    // array throws instead.
    if (!atArray(cursor, rule, line)) return false;
    LinearConstraintCoefficients* section = instance->instanceData->linearConstraintCoefficients;
    long long count = 0;
    std::unique_ptr<int[]> entries = readArray<int>(cursor, rule, section->numberOfValues, instance, &count, line);
    checkValueCount(rule, count, instance, *cursor, line);
    const bool byColumns = rule.startCheck == StartCheck::ByColumns;
    replaceElements(byColumns ? section->rowIdx : section->colIdx, entries.release(), static_cast<int>(count));
    // The other index array is emptied, so only the one that matches the storage order holds
    // entries. The cast gives the template a pointer type to deduce.
    replaceElements(byColumns ? section->colIdx : section->rowIdx, static_cast<int*>(nullptr), 0);
    section->start->numberOfEl = static_cast<int>(requiredStarts(rule.startCheck, instance));
    return true;
}

}  // namespace

bool parseStart(const char** cursor, KsInstance* instance, int* line) {
    if (!atArray(cursor, kStartRule, line)) return false;
    const InstanceData* data = instance->instanceData;
    // Whether the matrix is stored by rows or columns is known only at the index array, so the
    // larger dimension sets the limit. With 3 variables and 5 constraints up to 6 entries pass
    // here, and a later rowIdx then insists on 4.
    const long long capacity =
        1LL + std::max(data->variables->numberOfVariables, data->constraints->numberOfConstraints);
    long long count = 0;
    std::unique_ptr<int[]> entries = readArray<int>(cursor, kStartRule, capacity, instance, &count, line);
    LinearConstraintCoefficients* section = data->linearConstraintCoefficients;
    replaceElements(section->start, entries.release(), static_cast<int>(count));
    section->iNumberOfStartElements = static_cast<int>(count);
    return true;
}

bool parseRowIdx(const char** cursor, KsInstance* instance, int* line) {
    return parseIndexArray(cursor, kRowIdxRule, instance, line);
}

bool parseColIdx(const char** cursor, KsInstance* instance, int* line) {
    return parseIndexArray(cursor, kColIdxRule, instance, line);
}

bool parseValue(const char** cursor, KsInstance* instance, int* line) {
    if (!atArray(cursor, kValueRule, line)) return false;
    LinearConstraintCoefficients* section = instance->instanceData->linearConstraintCoefficients;
    long long count = 0;
    std::unique_ptr<double[]> entries =
        readArray<double>(cursor, kValueRule, section->numberOfValues, instance, &count, line);
    // Once this passes, count equals numberOfValues, which is why the latter can be stored as the
    // length below.
    checkValueCount(kValueRule, count, instance, *cursor, line);
    replaceElements(section->value, entries.release(), section->numberOfValues);
    return true;
}

char* parseBase64(const char** cursor, int* sizeOf, int* line) {
    // Works on a copy of the cursor, so a null return leaves the caller's cursor where it was.
    const char* p = *cursor;
    if (!consume(&p, "<base64BinaryData")) return nullptr;
    skipWhite(&p, line);
    if (!consume(&p, "sizeOf")) {
        reportParseError(p, line, "incorrect sizeOf attribute in <base64BinaryData> element");
    }
    const AttributeValue value = readAttributeValue(&p, line);
    *sizeOf = parseXsdInt(line, value.begin, value.end);
    skipWhite(&p, line);
    if (*p != '>') reportParseError(p, line, "<base64BinaryData> element does not have a proper closing >");
    ++p;
    // Base 64 text contains no "<", so the first one found has to begin the end tag.
    const char* end = std::strchr(p, '<');
    if (end == nullptr || !startsWith(end, "</base64BinaryData")) {
        reportParseError(p, line, " problem with <base64BinaryData> element");
    }
    const std::size_t length = static_cast<std::size_t>(end - p);
    // The copy carries its own terminating null because decodeBase64 receives only a pointer, with
    // no length. The caller owns the array and frees it with delete[].
    std::unique_ptr<char[]> copy(new char[length + 1]);
    std::memcpy(copy.get(), p, length);
    copy[length] = '\0';
    p = end + std::strlen("</base64BinaryData");
    skipWhite(&p, line);
    if (*p != '>') reportParseError(p, line, "</base64BinaryData> element does not have a proper closing >");
    ++p;
    skipWhite(&p, line);
    *cursor = p;
    return copy.release();
}

bool parseLinearConstraintCoefficients(const char** cursor, KsInstance* instance, int* line) {
    skipWhite(cursor, line);
    // The section is optional: without it the function succeeds and leaves the instance as it was.
    if (!consume(cursor, "<linearConstraintCoefficients")) return true;
    skipWhite(cursor, line);
    if (!consume(cursor, "numberOfValues")) {
        reportParseError(*cursor, line, "incorrect numberOfValues attribute in <linearConstraintCoefficients> tag");
    }
    const AttributeValue value = readAttributeValue(cursor, line);
    const int n = parseXsdInt(line, value.begin, value.end);
    if (n > 0 && instance->instanceData->variables->numberOfVariables == 0) {
        reportParseError(*cursor, line, "we have zero variables, but A matrix coefficients");
    }
    if (n < 1) reportParseError(*cursor, line, "the number of nonlinear nonzeros must be positive");
    // Has to be stored before the arrays are read: it limits the index and value runs, and the
    // last start entry is compared with it.
    instance->instanceData->linearConstraintCoefficients->numberOfValues = n;
    skipWhite(cursor, line);
    // An element closed by "/>" is an error in either case, because the count is known to be at
    // least 1 here.
    if (**cursor == '/') {
        ++*cursor;
        if (**cursor != '>') {
            reportParseError(*cursor, line, "the linearConstraintCoefficients element does not have a proper closing");
        }
        reportParseError(*cursor, line, "numberOfValues positive, but there are no values");
    }
    if (**cursor != '>') {
        reportParseError(*cursor, line, "the <linearConstraintCoefficients> element does not have a proper closing");
    }
    ++*cursor;
    skipWhite(cursor, line);
    if (!parseStart(cursor, instance, line)) reportParseError(*cursor, line, "error processing <start> element");
    // The index array may be colIdx or rowIdx but not both. Whichever comes first is stored, and a
    // further call looks for the other one just to reject it.
    if (parseColIdx(cursor, instance, line)) {
        if (parseRowIdx(cursor, instance, line)) reportParseError(*cursor, line, "cannot store by both row and column");
    } else {
        if (!parseRowIdx(cursor, instance, line)) reportParseError(*cursor, line, "must have either RowIdx or ColIdx");
        if (parseColIdx(cursor, instance, line)) reportParseError(*cursor, line, "cannot store by both row and column");
    }
    if (!parseValue(cursor, instance, line)) reportParseError(*cursor, line, "could not parse <value> element");
    skipWhite(cursor, line);
    if (!consume(cursor, "</linearConstraintCoefficients")) {
        reportParseError(*cursor, line, "cannot find </linearConstraintCoefficients> tag");
    }
    skipWhite(cursor, line);
    if (**cursor != '>') reportParseError(*cursor, line, "improperly formed </linearConstraintCoefficients> tag");
    ++*cursor;
    return true;
}
