/*
 * Turns the bytes of an nl file, text or binary, into an NlModel, or throws ErrorClass with the
 * place and reason. The header is read as text and checked first, because the body's arrays are
 * sized from its counts. A parser templated on its byte source then consumes the segments, storing
 * expressions as flat prefix tokens and linear entries either directly in the columns or in
 * buffers. Completeness checks and the final column and objective arrays follow once the input
 * ends. Reading from disk adds names from neighbouring files afterwards.
 */
#include "NlReader.h"

#include "ErrorClass.h"
#include "KsFileUtil.h"
#include "NlOperators.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <type_traits>

namespace ksnl {

namespace {

// Stands for an absent bound: allocate gives all variables and rows the range from -kInfinity to
// kInfinity, and bound records then overwrite the sides they state.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Thrown inside the reader; readContent adds the file name and the place.
struct ReadFailure {
    std::string reason;
};

// Being noreturn, it can end a switch case or a checking branch without a break or a return value
// after it.
[[noreturn]] void fail(std::string reason) { throw ReadFailure{std::move(reason)}; }

std::string str(std::int64_t n) { return std::to_string(n); }

// The comparison is made against the maximum less b, so the test itself cannot wrap. A sum that
// does not fit sticks at the maximum, which keeps a huge expanded size huge and not a small
// wrapped number that would pass the limit in finish.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Line ends are left out on purpose of the field rules: skipping blanks must stop at the end of
// the record, so that a missing field is reported and not taken from the next line.
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
// Counting '\r' as an end lets lines closed by "\r\n" parse like those closed by '\n', and
// counting '#' lets a comment follow a number directly.
inline bool endsField(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '#'; }

// Text: one record per line, fields separated by blanks, anything after the
// fields a record needs ignored (writers put comments there).
class TextSource {
public:
    // Borrows the bytes between begin and end, which have to outlive the source. m_begin stays at
    // the start of the file for the line count in place.
    TextSource(const char* begin, const char* end) : m_begin(begin), m_p(begin), m_end(end) {}

    bool atEnd() const { return m_p == m_end; }
    const char* cursor() const { return m_p; }

    // Counts the line ends before the cursor. This walks the text from its start, which is
    // acceptable because it is asked for only after a failure.
    std::string place() const {
        return "line " + str(1 + std::count(m_begin, m_p, '\n'));
    }

    // The letter that starts a record.
    char letter() {
        if (m_p == m_end) fail("the file ends early");
        return *m_p++;
    }

    // Reads an optionally signed decimal integer that must be followed by the end of a field, so
    // "12x" is refused. m_p moves past the digits only on success, and a failure therefore still
    // reports the line the integer stands on.
    int readInt() {
        skipBlanks();
        const char* p = m_p;
        bool negative = false;
        if (p != m_end && (*p == '-' || *p == '+')) negative = *p++ == '-';
        const char* digits = p;
        std::int64_t value = 0;
        while (p != m_end && *p >= '0' && *p <= '9') {
            value = value * 10 + (*p++ - '0');
            // Allows one more than the largest int, because the sign is applied later: 2147483648
            // is needed to form -2147483648. Checking at every digit also keeps value far from
            // overflowing its 64 bits on a long run of digits.
            if (value > std::numeric_limits<int>::max() + std::int64_t(1)) fail("an integer is out of range");
        }
        if (p == digits || (p != m_end && !endsField(*p))) fail("an integer is expected");
        if (negative) value = -value;
        // Catches the one magnitude the loop let through without a minus sign, 2147483648.
        if (value > std::numeric_limits<int>::max()) fail("an integer is out of range");
        m_p = p;
        return static_cast<int>(value);
    }

    // Tries the fast decimal path first and falls back to the general one, which starts again from
    // m_p. The field end is checked here for both, so "1.5abc" is refused whichever path read it.
    double readReal() {
        skipBlanks();
        double value = 0.0;
        const char* next = exactShortDecimal(m_p, value);
        if (next == nullptr) next = generalReal(value);
        if (next != m_end && !endsField(*next)) fail("a number is expected");
        m_p = next;
        return value;
    }

    // Reads a full integer and then narrows it, so that in text a value such as 40000 is reported
    // instead of wrapping to a negative number.
    std::int16_t readShort() {
        const int value = readInt();
        if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max()) {
            fail("a short integer is out of range");
        }
        return static_cast<std::int16_t>(value);
    }

    std::string readName() {
        skipBlanks();
        const char* start = m_p;
        while (m_p != m_end && !endsField(*m_p)) ++m_p;
        if (m_p == start) fail("a name is expected");
        return std::string(start, m_p);
    }

    // True when another field stands on the line before its end or a comment.
    bool hasField() {
        skipBlanks();
        return m_p != m_end && *m_p != '\n' && *m_p != '\r' && *m_p != '#';
    }

    // Moves to the start of the next line, skipping trailing fields and comments. A record on a
    // last line without a line end is treated as a cut-off file, even when its fields were
    // complete.
    void endLine() {
        // Most records end right after their last field.
        if (m_p != m_end && *m_p == '\n') {
            ++m_p;
            return;
        }
        const void* nl = std::memchr(m_p, '\n', static_cast<size_t>(m_end - m_p));
        if (nl == nullptr) {
            // The rest of the text holds no line end, so moving to the end leaves the reported
            // line number unchanged.
            m_p = m_end;
            fail("the file ends early (its last line has no line end)");
        }
        m_p = static_cast<const char*>(nl) + 1;
    }

private:
    void skipBlanks() {
        while (m_p != m_end && isBlank(*m_p)) ++m_p;
    }

    // Most numbers of nl files are short decimals: with at most 15 digits and
    // a power of ten up to 10^22, both are exact doubles, so one
    // multiplication or division rounds correctly. Null for every other form.
    const char* exactShortDecimal(const char* p, double& value) const {
        static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        // The sign is kept apart from the mantissa and applied to the finished double, so "-0"
        // comes out as negative zero, which an integer mantissa could not hold.
        bool negative = false;
        if (p != m_end && (*p == '-' || *p == '+')) negative = *p++ == '-';
        std::int64_t mantissa = 0;
        int digits = 0, scale = 0;
        const char* start = p;
        while (p != m_end && *p >= '0' && *p <= '9') {
            mantissa = mantissa * 10 + (*p++ - '0');
            // Leading zeros are not counted, since the mantissa is still 0 while they are read. In
            // "0.00125" three digits count and scale is 5, giving 125 / 1e5.
            if (mantissa != 0 && ++digits > 15) return nullptr;
        }
        if (p != m_end && *p == '.') {
            ++p;
            while (p != m_end && *p >= '0' && *p <= '9') {
                mantissa = mantissa * 10 + (*p++ - '0');
                // A zero after the point raises scale even while the mantissa is 0, so scale needs
                // its own limit: it indexes kPowers, whose last entry is 1e22.
                if ((mantissa != 0 && ++digits > 15) || ++scale > 22) return nullptr;
            }
        }
        // Refuses a field without a digit, such as an empty one, a lone sign or a lone point. "5."
        // and ".5" both pass.
        if (p == start || (p == start + 1 && *start == '.')) return nullptr;
        // An exponent or an unexpected character sends the field to generalReal, which decides
        // whether it is a number at all.
        if (p != m_end && (*p == 'e' || *p == 'E' || !endsField(*p))) return nullptr;
        const double m = static_cast<double>(mantissa);
        value = scale == 0 ? m : m / kPowers[scale];
        if (negative) value = -value;
        return p;
    }

    // Handles exponents, long mantissas and the spellings of infinity and NaN that from_chars
    // accepts. It returns the first character after the number and leaves the cursor to readReal.
    const char* generalReal(double& value) const {
        const char* p = m_p;
        // from_chars does not accept a leading plus sign, so it is stepped over here.
        if (p != m_end && *p == '+') ++p;
        auto [next, ec] = std::from_chars(p, m_end, value);
        // Out of range: from_chars leaves the value alone; strtod's rounding gives what the writer meant.
        if (ec == std::errc::result_out_of_range) {
            // strtod needs a terminated string, hence the copy of just the matched characters. A
            // number too large becomes an infinity and one too small becomes zero or a value close
            // to it.
            value = std::strtod(std::string(p, next).c_str(), nullptr);
            ec = std::errc();
        }
        if (ec != std::errc()) fail("a number is expected");
        return next;
    }

    const char* m_begin;
    const char* m_p;
    const char* m_end;
};

// Binary: single-byte letters, int32 and double fields, no separators.
class BinarySource {
public:
    // fileBegin is the start of the whole file and begin the first byte after the header, so that
    // reported offsets count from the file's start while reading begins at the body.
    BinarySource(const char* fileBegin, const char* begin, const char* end, bool swapBytes)
        : m_fileBegin(fileBegin), m_p(begin), m_end(end), m_bSwap(swapBytes) {}

    bool atEnd() const { return m_p == m_end; }
    const char* cursor() const { return m_p; }
    std::string place() const { return "byte offset " + str(m_p - m_fileBegin); }

    char letter() {
        need(1);
        return *m_p++;
    }
    int readInt() { return fixed<std::int32_t>(); }
    double readReal() { return fixed<double>(); }
    std::int16_t readShort() { return fixed<std::int16_t>(); }
    // A name is stored as an int32 length followed by that many bytes. The sign is tested before
    // the cast to size_t, which would turn -1 into an enormous length.
    std::string readName() {
        const int length = readInt();
        if (length < 0) fail("a name has a negative length");
        need(static_cast<size_t>(length));
        std::string name(m_p, static_cast<size_t>(length));
        m_p += length;
        return name;
    }
    bool hasField() { return false; }
    void endLine() {}

private:
    // Compares against the bytes left and does not advance a pointer first, because forming a
    // pointer beyond the end would already be undefined.
    void need(size_t n) {
        if (static_cast<size_t>(m_end - m_p) < n) fail("the file ends early");
    }

    // Copies the bytes out because fields follow one another without padding and may be misaligned
    // for T. With m_bSwap set the bytes are reversed before they become a value, so a byte-swapped
    // double never exists as a double.
    template <class T>
    T fixed() {
        need(sizeof(T));
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, m_p, sizeof(T));
        if (m_bSwap) std::reverse(bytes, bytes + sizeof(T));
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        m_p += sizeof(T);
        return value;
    }

    const char* m_fileBegin;
    const char* m_p;
    const char* m_end;
    bool m_bSwap;
};

// The segment being read, for messages.
struct SegmentPlace {
    // A letter of 0 means that no segment is open, and an index of -1 that none is known yet.
    // Constraint 3 gives " (segment C 3)", while a k segment gives " (segment k)".
    char letter = 0;
    std::int64_t index = -1;

    std::string text() const {
        if (letter == 0) return "";
        std::string s = " (segment ";
        s += letter;
        if (index >= 0) s += " " + str(index);
        return s + ")";
    }
};

const char* const kSosSuffixes[] = {"sos", "sosno", "ref", "sosref", "sostype"};

// The header's ten text lines, read before the body in either format.
void readHeader(TextSource& src, NlHeader& h) {
    // Reads one header line into the given fields, stopping at the line end or at maximum, and
    // fails below minimum. Fields that are not reached keep their initial 0: with a minimum of 3,
    // the line " 5 3 1" sets three counts and leaves the other four.
    auto ints = [&src](int minimum, int maximum, std::initializer_list<int*> fields, const char* what) {
        int count = 0;
        for (int* field : fields) {
            if (count >= maximum || !src.hasField()) break;
            *field = src.readInt();
            ++count;
        }
        if (count < minimum) fail(std::string("the header line of ") + what + " has fewer than " + str(minimum) + " fields");
        src.endLine();
        return count;
    };

    // The format letter decides only how the body is read; the header itself is text in both
    // formats. Capitals are folded so that later tests need to compare with 'g' and 'b' alone.
    h.format = src.letter();
    if (h.format == 'G') h.format = 'g';
    if (h.format == 'B') h.format = 'b';
    if (h.format != 'g' && h.format != 'b') fail("the file starts neither with g (text) nor with b (binary)");
    int optionCount = 0;
    if (src.hasField() && !isBlank(*src.cursor())) {
        optionCount = src.readInt();
        if (optionCount < 0 || optionCount > 9) fail("the first header line gives " + str(optionCount) + " options");
    }
    for (int i = 0; i < optionCount; ++i) h.options.push_back(src.readInt());
    // The tolerance is present only when the second option is 3: "g3 1 3 0 0.5" gives the options
    // 1, 3, 0 and a vbtol of 0.5.
    if (optionCount >= 2 && h.options[1] == 3) h.vbtol = src.readReal();
    src.endLine();

    // Header fields the model does not keep still need a destination, because the fields of a line
    // are taken by position.
    int nRandomVariables = 0, nRandomConstraints = 0, nRandomObjectives = 0, nStages = 0, nRandomCalls = 0,
        nRandomCommon = 0;
    int nccLin = 0, nlcc = 0, ndcc = 0, nzlb = 0;
    ints(3, 7, {&h.nVar, &h.nCon, &h.nObj, &h.nRanges, &h.nEqn, &h.nLcon, &nRandomVariables}, "counts");
    ints(2, 8, {&h.nlc, &h.nlo, &nccLin, &nlcc, &ndcc, &nzlb, &nRandomConstraints, &nRandomObjectives},
         "nonlinear rows");
    h.nComplementarity = static_cast<std::int64_t>(nccLin) + nlcc;
    ints(2, 3, {&h.nlnc, &h.lnc, &nStages}, "network constraints");
    // The line may hold two fields as far as ints is concerned, but without the third the nesting
    // of the variable groups cannot be checked, so it is refused with its own message.
    const int groupFields = ints(2, 3, {&h.nlvc, &h.nlvo, &h.nlvb}, "nonlinear variables");
    if (groupFields < 3) fail("the header gives no count of variables nonlinear in both constraints and objectives");
    ints(2, 5, {&h.nwv, &h.nfunc, &h.arith, &h.flags, &nRandomCalls}, "network variables and functions");
    ints(5, 5, {&h.nbv, &h.niv, &h.nlvbi, &h.nlvci, &h.nlvoi}, "integer variables");
    int nzc = 0, nzo = 0;
    ints(2, 2, {&nzc, &nzo}, "nonzeros");
    // Both were read as int, so the wider header fields still hold values that fit an int.
    // buildColumns relies on this when it narrows column ends.
    h.nzc = nzc;
    h.nzo = nzo;
    ints(2, 2, {&h.maxRowNameLength, &h.maxColNameLength}, "name lengths");
    ints(5, 6, {&h.comb, &h.comc, &h.como, &h.comc1, &h.como1, &nRandomCommon}, "defined variables");
}

// Has to run between readHeader and the body parser: allocate and the index checks use these
// counts without testing them again. Features the model cannot represent are refused here as well,
// before any segment is read.
void checkHeader(const NlHeader& h, std::int64_t bodySize) {
    for (int n : {h.nVar, h.nCon, h.nObj, h.nlc, h.nlo, h.nlvc, h.nlvo, h.nlvb, h.nwv, h.nfunc, h.nbv, h.niv, h.nlvbi,
                  h.nlvci, h.nlvoi, h.comb, h.comc, h.como, h.comc1, h.como1}) {
        if (n < 0) fail("the header holds a negative count");
    }
    if (h.nzc < 0 || h.nzo < 0) fail("the header holds a negative count");
    if (h.nVar == 0) fail("the model has no variables");
    // Every variable has a bound record, every row and defined variable a segment, every nonzero an entry.
    const std::int64_t most = bodySize + 1;
    // Ties the counts to the size of the body before anything is allocated: a 200-byte body allows
    // at most 201, so a header announcing a million variables fails at once. The last condition
    // keeps variable and defined variable indexes together within an int.
    if (h.nVar > most || h.nCon > most || h.nObj > most || h.nzc > most || h.definedVariableCount() > most ||
        static_cast<std::int64_t>(h.nVar) + h.definedVariableCount() > std::numeric_limits<int>::max()) {
        fail("the header's counts are larger than the file can hold");
    }
    if (h.nLcon > 0) fail("the model has " + str(h.nLcon) + " logical constraints, which are not supported");
    if (h.nComplementarity > 0) {
        fail("the model has " + str(h.nComplementarity) + " complementarity conditions, which are not supported");
    }
    if (h.nfunc > 0) fail("the model calls " + str(h.nfunc) + " imported functions, which are not supported");
    if (h.format == 'b' && (h.arith < 0 || h.arith > 2)) {
        fail("the binary file's arithmetic kind " + str(h.arith) + " is not IEEE little- or big-endian");
    }
    if (h.nlc > h.nCon || h.nlo > h.nObj) fail("the header counts more nonlinear rows than rows");
    // The variable groups must nest as their ordering implies.
    const int nlv = std::max(h.nlvc, h.nlvo);
    const bool groupsFit = h.nlvb <= h.nlvc && h.nlvb <= h.nlvo && h.nlvbi <= h.nlvb && h.nlvci <= h.nlvc - h.nlvb &&
                           h.nlvoi <= std::max(0, h.nlvo - h.nlvc) &&
                           static_cast<std::int64_t>(nlv) + h.nwv + h.nbv + h.niv <= h.nVar;
    if (!groupsFit) fail("the header's variable groups do not fit together or into the " + str(h.nVar) + " variables");
}

// Reads the segments after the header from either source, which must offer the same reading calls.
// An object serves one parse call, since its seen flags and buffers are not reset. It writes into
// the caller's model, which is complete only when parse returns normally.
template <class Source>
class BodyParser {
public:
    // Keeps references only, so the arguments must outlive the parser. The model's header must be
    // filled and checked beforehand; m_h is an alias of it.
    BodyParser(Source& src, NlModel& model, const NlReadLimits& limits, SegmentPlace& place, const std::string& name)
        : m_src(src), m_model(model), m_limits(limits), m_place(place), m_name(name), m_h(model.header) {}

    void parse(std::int64_t bodySize) {
        allocate(bodySize);
        while (!m_src.atEnd()) {
            // Cleared before the letter is read, so that a failure there is not blamed on the
            // previous segment.
            m_place = SegmentPlace();
            const char letter = m_src.letter();
            m_place.letter = letter;
            switch (letter) {
                case 'C': readConstraintExpression(); break;
                case 'O': readObjectiveExpression(); break;
                case 'V': readDefinedVariable(); break;
                case 'J': readLinearPart(true); break;
                case 'G': readLinearPart(false); break;
                case 'r': readBounds(true); break;
                case 'b': readBounds(false); break;
                case 'k': readColumnCounts(true); break;
                case 'K': readColumnCounts(false); break;
                case 'x': readStartingPoint(); break;
                case 'd': readDualStart(); break;
                case 'S': readSuffix(); break;
                // Stops at the letter even when the header announced none of these, since their
                // contents could not be skipped without parsing them.
                case 'L': fail("logical constraints are not supported");
                case 'F': fail("imported functions are not supported");
                default: fail(std::string("the segment letter '") + printable(letter) + "' is unknown");
            }
        }
        // The checks in finish concern the whole file, so their messages must not name the last
        // segment read.
        m_place = SegmentPlace();
        finish();
    }

private:
    // Shows a control or non-ASCII byte as hexadecimal, so byte 10 becomes "\x0a". The masks with
    // 15 keep the digit index in range when char is signed and the value negative.
    static std::string printable(char c) {
        if (c >= 0x20 && c < 0x7f) return std::string(1, c);
        return "\\x" + std::string(1, "0123456789abcdef"[(c >> 4) & 15]) + "0123456789abcdef"[c & 15];
    }

    // Sizes the arrays that are indexed by header counts and sets the defaults for what the file
    // may leave out. A linear start of -1 means that the row has no J or G segment yet, and a last
    // row of -1 that the variable has appeared in none.
    void allocate(std::int64_t bodySize) {
        const int n = m_h.nVar, m = m_h.nCon, k = m_h.nObj;
        m_model.variableLower.assign(n, -kInfinity);
        m_model.variableUpper.assign(n, kInfinity);
        m_model.constraintLower.assign(m, -kInfinity);
        m_model.constraintUpper.assign(m, kInfinity);
        m_model.constraintExpressions.assign(m, NlRange());
        m_model.objectiveExpressions.assign(k, NlRange());
        m_model.objectiveMaximise.assign(k, 0);
        m_model.startingPoint.assign(n, 0.0);
        m_model.startingPointGiven.assign(n, 0);
        m_model.definedVariables.reserve(static_cast<size_t>(m_h.definedVariableCount()));
        m_conSeen.assign(m, 0);
        m_objSeen.assign(k, 0);
        m_rowLinearStart.assign(m, -1);
        m_objLinearStart.assign(k, -1);
        m_lastRowOfVariable.assign(n, -1);
        // Text expressions take about six bytes a token, binary ones five or more.
        m_model.tokens.reserve(static_cast<size_t>(bodySize / (m_h.format == 'g' ? 8 : 10)));
    }

    int index(int value, int count, const char* what) {
        if (value < 0 || value >= count) {
            fail(std::string(what) + " " + str(value) + " is out of range (" + str(count) + " " + what + "s)");
        }
        return value;
    }

    // Records the index before checking it, so that the message for an index out of range also
    // names the segment as the file wrote it.
    int segmentIndex(int count, const char* what) {
        const int i = m_src.readInt();
        m_place.index = i;
        return index(i, count, what);
    }

    int positiveCount() {
        const int n = m_src.readInt();
        if (n < 1) fail("the count " + str(n) + " must be at least 1");
        return n;
    }

    // Every constraint needs one C segment, a purely linear one included; finish reports those
    // without. The node count of the expression is added to the model's total.
    void readConstraintExpression() {
        const int i = segmentIndex(m_h.nCon, "constraint");
        m_src.endLine();
        if (m_conSeen[i]) fail("the constraint has a second C segment");
        m_conSeen[i] = 1;
        m_model.constraintExpressions[i] = readExpression(m_model.expandedSize);
    }

    void readObjectiveExpression() {
        const int i = segmentIndex(m_h.nObj, "objective");
        const int sense = m_src.readInt();
        m_src.endLine();
        if (m_objSeen[i]) fail("the objective has a second O segment");
        m_objSeen[i] = 1;
        // Any nonzero sense counts as maximise and is stored as 1.
        m_model.objectiveMaximise[i] = sense != 0 ? 1 : 0;
        m_model.objectiveExpressions[i] = readExpression(m_model.expandedSize);
    }

    // Reads the linear terms and then the expression. The entry joins definedVariables only at the
    // end, so readExpression does not yet accept the variable inside its own definition, and
    // definitions cannot form a cycle.
    void readDefinedVariable() {
        const int k = m_src.readInt();
        m_place.index = k;
        const int linearCount = m_src.readInt();
        m_src.readInt();
        m_src.endLine();
        const int expected = m_h.nVar + static_cast<int>(m_model.definedVariables.size());
        if (static_cast<std::int64_t>(m_model.definedVariables.size()) >= m_h.definedVariableCount()) {
            fail("the header announces only " + str(m_h.definedVariableCount()) + " defined variables");
        }
        // Defined variables must come in ascending order without gaps, because other code finds
        // number k at position k - nVar. With 10 variables the first must be 10 and the next 11.
        if (k != expected) fail("defined variable " + str(k) + " comes where " + str(expected) + " belongs");
        if (linearCount < 0) fail("the count " + str(linearCount) + " is negative");
        NlDefinedVariable v;
        v.termsBegin = static_cast<std::int64_t>(m_model.definedTerms.size());
        for (int t = 0; t < linearCount; ++t) {
            const int var = index(m_src.readInt(), m_h.nVar, "variable");
            const double coef = m_src.readReal();
            m_src.endLine();
            m_model.definedTerms.push_back({var, coef});
        }
        v.termsEnd = static_cast<std::int64_t>(m_model.definedTerms.size());
        // Linear terms count as one node each plus one for their sum. Three terms start the size
        // at 4, and an expression of 5 nodes brings it to 9.
        std::uint64_t size = linearCount > 0 ? static_cast<std::uint64_t>(linearCount) + 1 : 0;
        v.expression = readExpression(size);
        v.expandedSize = size;
        m_model.definedVariables.push_back(v);
    }

    // Reads one expression in prefix order without recursion: each operator
    // raises the number of operands still to come, each token lowers it.
    NlRange readExpression(std::uint64_t& expandedSize) {
        std::vector<NlToken>& tokens = m_model.tokens;
        NlRange range;
        range.begin = static_cast<std::int64_t>(tokens.size());
        const int variableEnd = m_h.nVar + static_cast<int>(m_model.definedVariables.size());
        // Counts the operands still owed, starting with the expression itself. For a plus of v0
        // and 2, it goes from 1 to 0, up to 2 at the operator, then to 1 and 0, which ends the
        // loop after three tokens. The 64-bit type leaves room for the sum of many large operand
        // counts.
        std::int64_t pending = 1;
        std::uint64_t size = 0;
        while (pending > 0) {
            --pending;
            const char letter = m_src.letter();
            switch (letter) {
                case 'n':
                    // The three number forms differ only in how they are stored in the file. All
                    // become a double behind a kNumber token, so later code sees one kind of
                    // constant.
                    pushNumber(m_src.readReal());
                    ++size;
                    break;
                case 'l':
                    pushNumber(static_cast<double>(m_src.readInt()));
                    ++size;
                    break;
                case 's':
                    pushNumber(static_cast<double>(m_src.readShort()));
                    ++size;
                    break;
                case 'v': {
                    const int var = m_src.readInt();
                    if (var < 0 || var >= m_h.nVar + m_h.definedVariableCount()) {
                        fail("variable " + str(var) + " is out of range (" + str(m_h.nVar) + " variables and " +
                             str(m_h.definedVariableCount()) + " defined variables)");
                    }
                    // Accepting only variables already defined also guarantees that expandedSize
                    // is known for the sum below.
                    if (var >= variableEnd) fail("defined variable " + str(var) + " is used before its V segment");
                    tokens.push_back({NlToken::kVariable, var});
                    // A use of a defined variable costs its whole written-out size. If one has 3
                    // nodes, the sum of two uses has 1 + 3 + 3 = 7, and a chain of such
                    // definitions roughly doubles at each step, which is why the addition
                    // saturates.
                    size = saturatingAdd(size, var < m_h.nVar ? 1 : m_model.definedVariables[var - m_h.nVar].expandedSize);
                    break;
                }
                case 'o': {
                    const int code = m_src.readInt();
                    const NlOperator& op = nlOperator(code);
                    if (op.arity == NlOperator::kInvalid) fail("the operator code " + str(code) + " is not defined");
                    int operands = op.arity;
                    if (op.arity == NlOperator::kListed) {
                        // In text the count of a listed operator stands on the line after the
                        // opcode, so that line is finished first. In binary this call does nothing
                        // and the count follows directly.
                        m_src.endLine();
                        const int count = m_src.readInt();
                        if (count < op.minimumCount) {
                            fail(std::string("the operator ") + op.name + " has " + str(count) + " operands, fewer than " +
                                 str(op.minimumCount));
                        }
                        // A piecewise-linear term lists 2m-1 slopes and breakpoints, then its argument.
                        if (code == 64 && count > std::numeric_limits<int>::max() / 2) fail("the count is too large");
                        // For a count of 2 there are 3 slopes and breakpoints plus the argument,
                        // which makes 4 operands. The check above keeps the doubling within an
                        // int.
                        operands = code == 64 ? 2 * count : count;
                    }
                    tokens.push_back({code, operands});
                    // Nothing is reserved from the operand count, so a count larger than the file
                    // can supply simply runs into the end of the input.
                    pending += operands;
                    ++size;
                    break;
                }
                case 'f':
                case 'h':
                    fail("imported functions and their string arguments are not supported");
                default:
                    fail(std::string("the expression token '") + printable(letter) + "' is unknown");
            }
            m_src.endLine();
        }
        range.end = static_cast<std::int64_t>(tokens.size());
        // The total is updated only after the expression is complete, and the amount is added to
        // what the caller passed in: the linear part for a defined variable, the running model
        // total for rows.
        expandedSize = saturatingAdd(expandedSize, size);
        return range;
    }

    void pushNumber(double value) {
        std::vector<double>& numbers = m_model.numbers;
        // The token refers to its constant by an int position, so there can be no more constants
        // than an int can number.
        if (numbers.size() >= static_cast<size_t>(std::numeric_limits<int>::max())) fail("the file holds too many constants");
        m_model.tokens.push_back({NlToken::kNumber, static_cast<int>(numbers.size())});
        numbers.push_back(value);
    }

    // Serves J segments for constraints and G segments for objectives, which differ in their
    // buffers and in whether entries can go directly into the columns. At most one segment per row
    // is accepted, which the marks and the segment bounds computed later depend on.
    void readLinearPart(bool constraint) {
        const int i = segmentIndex(constraint ? m_h.nCon : m_h.nObj, constraint ? "constraint" : "objective");
        const int n = positiveCount();
        m_src.endLine();
        std::vector<std::int64_t>& starts = constraint ? m_rowLinearStart : m_objLinearStart;
        if (starts[i] >= 0) fail(std::string("a second ") + (constraint ? "J" : "G") + " segment for the row");
        std::vector<int>& vars = constraint ? m_jVars : m_gVars;
        std::vector<double>& coefs = constraint ? m_jCoefs : m_gCoefs;
        std::vector<int>& rows = constraint ? m_jRows : m_gRows;
        // Also serves as the seen flag of the row. When entries are placed directly the buffer
        // stays empty and this is 0, which still differs from -1.
        starts[i] = static_cast<std::int64_t>(vars.size());
        // Marks rows by a number no earlier segment used, so repeats show up without clearing.
        const int mark = constraint ? i : m_h.nCon + i;
        // With the column counts known, entries go straight to their place in the columns.
        const bool placed = constraint && m_bKSeen;
        for (int t = 0; t < n; ++t) {
            const int var = index(m_src.readInt(), m_h.nVar, "variable");
            const double coef = m_src.readReal();
            m_src.endLine();
            // With 4 constraints, rows mark with 0 to 3 and objective 0 with 4, so one array
            // serves both kinds of segment. Duplicates are refused and not added up.
            if (m_lastRowOfVariable[var] == mark) fail("variable " + str(var) + " is listed twice");
            m_lastRowOfVariable[var] = mark;
            if (placed) {
                place(var, i, coef);
            } else {
                vars.push_back(var);
                coefs.push_back(coef);
            }
        }
        // Recorded even when the entries were placed directly; the buffered path uses this order
        // to find where segments end.
        rows.push_back(i);
    }

    // Puts one entry at the next free position of its column. Requires the column counts to have
    // been read, as they set m_columnFill and m_columnEnds.
    void place(int var, int row, double coef) {
        std::int64_t& position = m_columnFill[var];
        // Without this test a column that is too long would write over the start of the next one.
        if (position >= m_columnEnds[var]) fail("column " + str(var) + " has more J entries than the column counts say");
        // Comparing with the entry just before is enough to notice any descent within a column.
        // Segments in ascending row order leave the flag false, and sortColumns is then not
        // needed.
        if (position > columnBegin(var) && m_model.rowIndexes[position - 1] > row) m_bPlacedOutOfOrder = true;
        m_model.rowIndexes[position] = row;
        m_model.values[position] = coef;
        ++position;
        ++m_iPlacedCount;
    }

    std::int64_t columnBegin(int var) const { return var == 0 ? 0 : m_columnEnds[var - 1]; }

    // Reads one record per row or variable in index order, so the records carry no index of their
    // own. The segment's index is set to the current record for messages.
    void readBounds(bool constraints) {
        m_src.endLine();
        bool& seen = constraints ? m_bRSeen : m_bBSeen;
        if (seen) fail("a second bounds segment");
        seen = true;
        const int count = constraints ? m_h.nCon : m_h.nVar;
        std::vector<double>& lower = constraints ? m_model.constraintLower : m_model.variableLower;
        std::vector<double>& upper = constraints ? m_model.constraintUpper : m_model.variableUpper;
        for (int j = 0; j < count; ++j) {
            m_place.index = j;
            const char type = m_src.letter();
            switch (type) {
                case '0':
                    lower[j] = m_src.readReal();
                    upper[j] = m_src.readReal();
                    break;
                // Types 1 and 2 state one side and type 3 none; the sides left out keep the
                // infinite default from allocate.
                case '1': upper[j] = m_src.readReal(); break;
                case '2': lower[j] = m_src.readReal(); break;
                case '3': break;
                case '4': lower[j] = upper[j] = m_src.readReal(); break;
                case '5':
                    if (constraints) fail("complementarity conditions are not supported");
                    [[fallthrough]];
                default: fail(std::string("the bound type '") + printable(type) + "' is not defined");
            }
            // NaN can arrive as a spelled-out word in text or as a bit pattern in binary, and it
            // would make later comparisons with the bound false.
            if (std::isnan(lower[j]) || std::isnan(upper[j])) fail("a bound is not a number");
            m_src.endLine();
        }
        m_place.index = -1;
    }

    // Turns either form into column ends. For 4 variables and 8 nonzeros, the cumulative 2, 5, 6
    // and the plain 2, 3, 1 both give ends of 2, 5, 6 and 8.
    void readColumnCounts(bool cumulative) {
        const int m = m_src.readInt();
        m_src.endLine();
        if (m_bKSeen) fail("a second column count segment");
        m_bKSeen = true;
        // Entries read earlier would sit in the buffers while later ones went into the columns,
        // and neither way of building the columns handles such a mixture.
        if (!m_jRows.empty()) fail("the column counts come after J segments");
        if (m != m_h.nVar - 1) fail("the segment holds " + str(m) + " counts where " + str(m_h.nVar - 1) + " belong");
        m_columnEnds.assign(static_cast<size_t>(m_h.nVar), 0);
        std::int64_t total = 0;
        for (int j = 0; j < m; ++j) {
            const int value = m_src.readInt();
            m_src.endLine();
            const std::int64_t previous = total;
            total = cumulative ? value : total + value;
            if (value < 0 || total < previous) fail("the column counts decrease at column " + str(j));
            if (total > m_h.nzc) fail("the column counts exceed the " + str(m_h.nzc) + " nonzeros");
            m_columnEnds[static_cast<size_t>(j)] = total;
        }
        // The file gives counts for all columns but the last, whose end follows from the header's
        // nonzero count. The check against nzc in the loop ensures that it does not lie before its
        // beginning.
        m_columnEnds[static_cast<size_t>(m_h.nVar - 1)] = m_h.nzc;
        m_columnFill.resize(static_cast<size_t>(m_h.nVar));
        for (int j = 0; j < m_h.nVar; ++j) m_columnFill[j] = columnBegin(j);
        m_model.rowIndexes.assign(static_cast<size_t>(m_h.nzc), 0);
        m_model.values.assign(static_cast<size_t>(m_h.nzc), 0.0);
    }

    // The segment is sparse: variables it omits keep 0.0 with a given flag of 0, which tells them
    // apart from a stated zero. When an index is repeated, the later value stands.
    void readStartingPoint() {
        const int n = m_src.readInt();
        m_src.endLine();
        if (n < 0 || n > m_h.nVar) fail("the segment gives " + str(n) + " values for " + str(m_h.nVar) + " variables");
        for (int t = 0; t < n; ++t) {
            const int var = index(m_src.readInt(), m_h.nVar, "variable");
            m_model.startingPoint[var] = m_src.readReal();
            m_model.startingPointGiven[var] = 1;
            m_src.endLine();
        }
    }

    // The dual values are not kept, but segments do not state their length in bytes, so the
    // records must be read to reach the next segment. Their indexes are still checked.
    void readDualStart() {
        const int n = m_src.readInt();
        m_src.endLine();
        if (n < 0 || n > m_h.nCon) fail("the segment gives " + str(n) + " values for " + str(m_h.nCon) + " constraints");
        for (int t = 0; t < n; ++t) {
            index(m_src.readInt(), m_h.nCon, "constraint");
            m_src.readReal();
            m_src.endLine();
        }
    }

    // Parses and checks suffix values without storing them. The special ordered set names produce
    // a notice on standard output, since dropping them changes what the model means.
    void readSuffix() {
        const int kind = m_src.readInt();
        const int n = positiveCount();
        const std::string suffix = m_src.readName();
        m_src.endLine();
        if (kind < 0 || kind > 7) fail("the suffix kind " + str(kind) + " is not defined");
        const int targets[] = {m_h.nVar, m_h.nCon + m_h.nLcon, m_h.nObj, 1};
        const char* names[] = {"variable", "constraint", "objective", "problem"};
        // The two low bits of the kind choose the target and the bit of value 4 says that the
        // values are reals: kind 5 is a real suffix on constraints. The range check above comes
        // first, so the result indexes the arrays of four.
        const int target = kind & 3;
        if (n > targets[target]) fail("the suffix " + suffix + " gives more values than there are targets");
        for (int t = 0; t < n; ++t) {
            index(m_src.readInt(), targets[target], names[target]);
            if (kind & 4) {
                m_src.readReal();
            } else {
                m_src.readInt();
            }
            m_src.endLine();
        }
        for (const char* sos : kSosSuffixes) {
            if (suffix == sos) {
                std::cout << "the nl file " << m_name << " has the suffix " << suffix
                          << " of special ordered sets, which is not carried over" << std::endl;
                break;
            }
        }
    }

    // Checks what can be known only at the end of the input, then builds the final arrays. The
    // entry count must be confirmed before buildColumns, which takes it as proof that directly
    // placed columns have no gaps.
    void finish() {
        for (int i = 0; i < m_h.nCon; ++i) {
            if (!m_conSeen[i]) fail("constraint " + str(i) + " has no C segment");
        }
        for (int i = 0; i < m_h.nObj; ++i) {
            if (!m_objSeen[i]) fail("objective " + str(i) + " has no O segment");
        }
        if (!m_bBSeen) fail("the variable bounds (segment b) are missing");
        if (m_h.nCon > 0 && !m_bRSeen) fail("the constraint bounds (segment r) are missing");
        // One of the two summands is 0, because column counts are refused once a J segment has
        // been read.
        const std::int64_t entries = static_cast<std::int64_t>(m_jVars.size()) + m_iPlacedCount;
        if (entries != m_h.nzc) {
            fail("the J segments hold " + str(entries) + " entries where the header gives " + str(m_h.nzc));
        }
        buildColumns();
        buildObjectiveTerms();
        const std::uint64_t tokenCount = m_model.tokens.size();
        // The limit is relative to the file: 1000 tokens with an allowed growth of 500 permit 1500
        // expanded nodes. Both sums saturate, so an overflowing size still exceeds any limit below
        // the maximum.
        if (m_model.expandedSize > saturatingAdd(tokenCount, m_limits.expansionGrowth)) {
            fail("writing out its defined variables at every use would make " + std::to_string(m_model.expandedSize) +
                 " expression nodes from the file's " + std::to_string(tokenCount) + ", more than the limit of " +
                 std::to_string(saturatingAdd(tokenCount, m_limits.expansionGrowth)));
        }
    }

    // Column-wise, rows ascending within each column: rows in order, each
    // row's entries dropped into their columns.
    void buildColumns() {
        const int n = m_h.nVar;
        std::vector<int>& starts = m_model.columnStarts;
        starts.assign(static_cast<size_t>(n) + 1, 0);
        if (m_bKSeen) {
            // No column overflowed and the entries add up to nzc, so every column is full.
            for (int j = 0; j < n; ++j) starts[j + 1] = static_cast<int>(m_columnEnds[j]);
            if (m_bPlacedOutOfOrder) sortColumns();
            return;
        }
        // Counts are stored one place to the right so that the running sum turns them into starts.
        // The variables 0, 2, 0 among three give 0, 2, 0, 1 and then 0, 2, 2, 3, where column 1 is
        // empty.
        for (int var : m_jVars) ++starts[static_cast<size_t>(var) + 1];
        for (int j = 0; j < n; ++j) starts[j + 1] += starts[j];
        const size_t nz = m_jVars.size();
        m_model.rowIndexes.assign(nz, 0);
        m_model.values.assign(nz, 0.0);
        // Holds the next free position of each column; starts itself must stay unchanged as it is
        // part of the model.
        std::vector<int> fill(starts.begin(), starts.end() - 1);
        // Segment s covers positions [m_rowLinearStart[row], next segment's start).
        std::vector<std::int64_t> segmentEnd(m_jRows.size());
        // Buffered segments lie one after another in reading order, so each ends where the next
        // one read begins, and the last at the end of the buffer. This has to be worked out before
        // the segments are sorted by row.
        for (size_t s = 0; s < m_jRows.size(); ++s) {
            segmentEnd[s] = s + 1 < m_jRows.size() ? m_rowLinearStart[m_jRows[s + 1]] : static_cast<std::int64_t>(nz);
        }
        // Segments in the order of their rows.
        std::vector<size_t> order(m_jRows.size());
        for (size_t s = 0; s < order.size(); ++s) order[s] = s;
        // Visiting rows in ascending order is what makes the rows ascend in every column without
        // sorting the columns themselves. No row occurs twice, so the order is unique.
        std::sort(order.begin(), order.end(), [this](size_t a, size_t b) { return m_jRows[a] < m_jRows[b]; });
        for (size_t s : order) {
            const int row = m_jRows[s];
            for (std::int64_t p = m_rowLinearStart[row]; p < segmentEnd[s]; ++p) {
                const int position = fill[m_jVars[p]]++;
                m_model.rowIndexes[position] = row;
                m_model.values[position] = m_jCoefs[p];
            }
        }
    }

    // Moves rows and values together through a scratch list. Rows within a column are distinct,
    // because a variable listed twice in a row was refused, so comparing the row alone is
    // sufficient.
    void sortColumns() {
        std::vector<std::pair<int, double>> column;
        for (int j = 0; j < m_h.nVar; ++j) {
            const int begin = m_model.columnStarts[j], end = m_model.columnStarts[j + 1];
            column.clear();
            for (int p = begin; p < end; ++p) column.emplace_back(m_model.rowIndexes[p], m_model.values[p]);
            std::sort(column.begin(), column.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            for (int p = begin; p < end; ++p) {
                m_model.rowIndexes[p] = column[p - begin].first;
                m_model.values[p] = column[p - begin].second;
            }
        }
    }

    // Copies the G entries in objective order, whatever order the segments came in. An objective
    // without a segment gets an empty range: 2 terms for objective 0, none for 1 and one for 2
    // give the starts 0, 2, 2, 3.
    void buildObjectiveTerms() {
        const int k = m_h.nObj;
        m_model.objectiveTermStarts.assign(static_cast<size_t>(k) + 1, 0);
        m_model.objectiveTerms.reserve(m_gVars.size());
        std::vector<std::int64_t> segmentEnd(static_cast<size_t>(k), 0);
        for (size_t s = 0; s < m_gRows.size(); ++s) {
            segmentEnd[m_gRows[s]] =
                s + 1 < m_gRows.size() ? m_objLinearStart[m_gRows[s + 1]] : static_cast<std::int64_t>(m_gVars.size());
        }
        for (int obj = 0; obj < k; ++obj) {
            if (m_objLinearStart[obj] >= 0) {
                for (std::int64_t p = m_objLinearStart[obj]; p < segmentEnd[obj]; ++p) {
                    m_model.objectiveTerms.push_back({m_gVars[p], m_gCoefs[p]});
                }
            }
            m_model.objectiveTermStarts[obj + 1] = static_cast<std::int64_t>(m_model.objectiveTerms.size());
        }
    }

    Source& m_src;
    NlModel& m_model;
    const NlReadLimits& m_limits;
    // Belongs to readContent, which still needs it for the message after the parser is gone.
    SegmentPlace& m_place;
    const std::string& m_name;
    const NlHeader& m_h;

    std::vector<char> m_conSeen, m_objSeen;
    // m_bKSeen also selects the storage of J entries: directly in the model when set, in the
    // buffers below otherwise.
    bool m_bRSeen = false, m_bBSeen = false, m_bKSeen = false;
    // Column j's entries end at m_columnEnds[j]; the next one goes to m_columnFill[j].
    std::vector<std::int64_t> m_columnEnds, m_columnFill;
    std::int64_t m_iPlacedCount = 0;
    // Stays false while the rows arrive in ascending order within their columns; buildColumns then
    // skips the sort.
    bool m_bPlacedOutOfOrder = false;
    // J and G entries as read; each segment's first position per row, and the rows in segment order.
    std::vector<int> m_jVars, m_gVars;
    std::vector<double> m_jCoefs, m_gCoefs;
    std::vector<int> m_jRows, m_gRows;
    std::vector<std::int64_t> m_rowLinearStart, m_objLinearStart;
    // The mark of the last J or G segment that listed the variable, used to detect repeats.
    std::vector<int> m_lastRowOfVariable;
};

// The lines of a names file, at most count of them; none when it does not exist.
std::vector<std::string> readNames(const std::string& fileName, size_t count) {
    std::vector<std::string> names;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return names;
    std::string line;
    while (names.size() < count && std::getline(in, line)) {
        // Lines are read in binary mode, so the '\r' of a "\r\n" line end is still there and would
        // become part of the name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        names.push_back(line);
    }
    return names;
}

// Looks for the names beside the model: "a/model.nl" leads to "a/model.col" and "a/model.row". A
// missing or short file is no error; the resizing fills the remaining names with empty strings, so
// the name vectors keep the length of what they describe.
void readNameFiles(const std::string& fileName, NlModel& model) {
    const NlHeader& h = model.header;
    std::string stub = fileName;
    if (stub.size() > 3 && stub.compare(stub.size() - 3, 3, ".nl") == 0) stub.resize(stub.size() - 3);
    model.variableNames = readNames(stub + ".col", static_cast<size_t>(h.nVar));
    model.variableNames.resize(static_cast<size_t>(h.nVar));
    std::vector<std::string> rows =
        readNames(stub + ".row", static_cast<size_t>(h.nCon) + static_cast<size_t>(h.nLcon) + static_cast<size_t>(h.nObj));
    rows.resize(static_cast<size_t>(h.nCon) + static_cast<size_t>(h.nLcon) + static_cast<size_t>(h.nObj));
    // The row file lists constraints first, then logical constraints, then objectives. With 3
    // constraints, no logical ones and 1 objective, its fourth line names the objective.
    model.constraintNames.assign(rows.begin(), rows.begin() + h.nCon);
    model.objectiveNames.assign(rows.begin() + h.nCon + h.nLcon, rows.end());
}

}  // namespace

// Parses a complete file held in memory, which is needed only during the call. The name serves in
// messages and is not opened. Internal read failures and a lack of memory both leave as
// ErrorClass, and the partly filled model is then dropped.
NlModel NlReader::readContent(std::string_view content, const std::string& name, const NlReadLimits& limits) {
    NlModel model;
    const char* begin = content.data();
    const char* end = begin + content.size();
    TextSource header(begin, end);
    SegmentPlace place;
    // Filled while the source in use still exists, since the outer handler can no longer reach it.
    // A failure in checkHeader leaves it empty, and the message then has no position.
    std::string where;
    try {
        try {
            readHeader(header, model.header);
        } catch (const ReadFailure&) {
            where = header.place();
            throw;
        }
        const std::int64_t bodySize = end - header.cursor();
        checkHeader(model.header, bodySize);
        // Gives empty names to all variables and rows, so that a model read from memory can be
        // indexed by name like one read from disk.
        model.variableNames.resize(static_cast<size_t>(model.header.nVar));
        model.constraintNames.resize(static_cast<size_t>(model.header.nCon));
        model.objectiveNames.resize(static_cast<size_t>(model.header.nObj));
        auto parseBody = [&](auto& body) {
            BodyParser<std::remove_reference_t<decltype(body)>> parser(body, model, limits, place, name);
            try {
                parser.parse(bodySize);
            } catch (const ReadFailure&) {
                where = body.place();
                throw;
            }
        };
        if (model.header.format == 'g') {
            // Copying the header's source keeps both its cursor and its beginning, so line numbers
            // go on counting from the top of the file.
            TextSource body = header;
            parseBody(body);
        } else {
            // Only arithmetic kind 2 has the bytes of its numbers reversed; 0 and 1 are taken as
            // they stand.
            BinarySource body(begin, header.cursor(), end, model.header.arith == 2);
            parseBody(body);
        }
    } catch (const ReadFailure& f) {
        throw ErrorClass("the nl file " + name + " cannot be read" + (where.empty() ? "" : " at " + where) +
                         place.text() + ": " + f.reason);
    } catch (const std::bad_alloc&) {
        throw ErrorClass("the nl file " + name + " cannot be read: there is not enough memory for its model");
    }
    return model;
}

// Adds disk access around readContent. The name files are read last, because their expected
// lengths come from the checked header.
NlModel NlReader::readFile(const std::string& fileName, const NlReadLimits& limits) {
    std::string content;
    try {
        content = KsFileUtil().readFileToString(fileName.c_str());
    } catch (const ErrorClass& e) {
        // Rewords the failure so that unreadable files and malformed ones are reported in the same
        // form.
        throw ErrorClass("the nl file " + fileName + " cannot be read: " + e.m_sErrorMessage);
    }
    NlModel model = readContent(content, fileName, limits);
    readNameFiles(fileName, model);
    return model;
}

}  // namespace ksnl
