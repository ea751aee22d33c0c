/*
 * Serialises an NlModel as a binary nl file, so that tests can read one model in both formats.
 * writeBinaryNl appends the segments to a Bytes buffer and puts in front a header that
 * binaryHeader derives from the text, so the model and the text passed in must belong together.
 * Byte order is settled once, in the buffer, and applies to each number written; the header stays
 * text in either order. binaryNlOfFile does the reading and parsing first.
 */
#include "NlBinaryWriter.h"

#include "KsFileUtil.h"
#include "NlOperators.h"
#include "NlReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

namespace {

// Byte buffer for fixed-width fields without separators. Fields are appended with an explicit
// length, so zero bytes are kept.
class Bytes {
public:
    explicit Bytes(bool bigEndian) : m_bBigEndian(bigEndian) {}

    void letter(char c) { m_s.push_back(c); }
    void i32(std::int32_t v) { fixed(v); }
    void i16(std::int16_t v) { fixed(v); }
    void real(double v) { fixed(v); }
    std::string& text() { return m_s; }

private:
    template <class T>
    void fixed(T v) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        // The copied bytes are in host order, so the reversal yields big-endian on a little-endian
        // host: 1 as a 32-bit field changes from 01 00 00 00 to 00 00 00 01.
        if (m_bBigEndian) std::reverse(b, b + sizeof(T));
        m_s.append(b, sizeof(T));
    }

    bool m_bBigEndian;
    std::string m_s;
};

// Writes the half-open token range in sequence. The tokens already stand in prefix order, operator
// before operands, so no tree walk is needed.
void writeExpression(Bytes& out, const ksnl::NlModel& model, const ksnl::NlRange& range, bool integerConstants) {
    for (std::int64_t t = range.begin; t < range.end; ++t) {
        const ksnl::NlToken& token = model.tokens[t];
        if (token.op == ksnl::NlToken::kNumber) {
            const double v = model.numberOf(token);
            // With integerConstants 7 goes out as s, 40000 as l and 0.5 as n. The limits apply to
            // the magnitude, so -32768 takes the l form; NaN and infinities fail the tests and
            // take n.
            if (integerConstants && v == std::floor(v) && std::fabs(v) <= 32767) {
                out.letter('s');
                out.i16(static_cast<std::int16_t>(v));
            } else if (integerConstants && v == std::floor(v) && std::fabs(v) <= 2147483647.0) {
                out.letter('l');
                out.i32(static_cast<std::int32_t>(v));
            } else {
                out.letter('n');
                out.real(v);
            }
        } else if (token.op == ksnl::NlToken::kVariable) {
            out.letter('v');
            out.i32(token.arg);
        } else {
            out.letter('o');
            out.i32(token.op);
            // Only operators of listed arity carry a count; for the others the code alone tells
            // how many operands follow.
            if (ksnl::nlOperator(token.op).arity == ksnl::NlOperator::kListed) {
                // For code 64 the count written is half the stored one, so an arg of 6 goes out as
                // 3.
                out.i32(token.op == 64 ? token.arg / 2 : token.arg);
            }
        }
    }
}

// An infinite value means no bound on that side, and the leading digit tells how many reals
// follow. Lower -infinity with upper 4 gives '1' and 4.
void writeBounds(Bytes& out, double lower, double upper) {
    const bool hasLower = lower > -std::numeric_limits<double>::infinity();
    const bool hasUpper = upper < std::numeric_limits<double>::infinity();
    // Tested before the two-sided case, which would otherwise take equal bounds and write the
    // value twice.
    if (hasLower && hasUpper && lower == upper) {
        out.letter('4');
        out.real(lower);
    } else if (hasLower && hasUpper) {
        out.letter('0');
        out.real(lower);
        out.real(upper);
    } else if (hasUpper) {
        out.letter('1');
        out.real(upper);
    } else if (hasLower) {
        out.letter('2');
        out.real(lower);
    } else {
        out.letter('3');
    }
}

// Copies the first ten lines, comments included, and changes only what the binary form needs.
std::string binaryHeader(const std::string& textFile, bool bigEndian) {
    std::istringstream in(textFile);
    std::string header, line;
    for (int i = 0; i < 10 && std::getline(in, line); ++i) {
        if (i == 0) line[0] = 'b';
        // The third field of the sixth line is the arithmetic kind: " 0 0 0 1" becomes " 0 0 2 1".
        // Fields the line lacks are written as 0, and a comment on it is dropped.
        if (i == 5 && bigEndian) {
            std::istringstream fields(line);
            int nwv = 0, nfunc = 0, arith = 0, flags = 0;
            fields >> nwv >> nfunc >> arith >> flags;
            line = " " + std::to_string(nwv) + " " + std::to_string(nfunc) + " 2 " + std::to_string(flags);
        }
        header += line + "\n";
    }
    return header;
}

}  // namespace

std::string writeBinaryNl(const ksnl::NlModel& model, const std::string& textFile, NlBinaryForm form) {
    const ksnl::NlHeader& h = model.header;
    Bytes out(form.bigEndian);
    // Defined variables come first, because the reader refuses a use before the V segment.
    for (size_t k = 0; k < model.definedVariables.size(); ++k) {
        const ksnl::NlDefinedVariable& v = model.definedVariables[k];
        out.letter('V');
        // Their numbers follow the model's own variables: with six variables the first is 6.
        out.i32(h.nVar + static_cast<int>(k));
        out.i32(static_cast<std::int32_t>(v.termsEnd - v.termsBegin));
        out.i32(0);
        for (std::int64_t t = v.termsBegin; t < v.termsEnd; ++t) {
            out.i32(model.definedTerms[t].var);
            out.real(model.definedTerms[t].coef);
        }
        writeExpression(out, model, v.expression, form.integerConstants);
    }
    for (int i = 0; i < h.nCon; ++i) {
        out.letter('C');
        out.i32(i);
        writeExpression(out, model, model.constraintExpressions[i], form.integerConstants);
    }
    for (int i = 0; i < h.nObj; ++i) {
        out.letter('O');
        out.i32(i);
        out.i32(model.objectiveMaximise[i]);
        writeExpression(out, model, model.objectiveExpressions[i], form.integerConstants);
    }
    // The count looks for flags equal to 1 while the loop takes any nonzero flag, so the flags
    // must be 0 or 1 for the two to agree.
    const int given = static_cast<int>(std::count(model.startingPointGiven.begin(), model.startingPointGiven.end(), 1));
    if (given > 0) {
        out.letter('x');
        out.i32(given);
        for (int j = 0; j < h.nVar; ++j) {
            if (!model.startingPointGiven[j]) continue;
            out.i32(j);
            out.real(model.startingPoint[j]);
        }
    }
    if (h.nCon > 0) {
        out.letter('r');
        for (int i = 0; i < h.nCon; ++i) writeBounds(out, model.constraintLower[i], model.constraintUpper[i]);
    }
    out.letter('b');
    for (int j = 0; j < h.nVar; ++j) writeBounds(out, model.variableLower[j], model.variableUpper[j]);
    out.letter('k');
    // Only the inner starts are written: {0, 3, 6} for two variables gives the count 1 and then 3.
    out.i32(h.nVar - 1);
    for (int j = 1; j < h.nVar; ++j) out.i32(model.columnStarts[j]);
    // Rows from the columns.
    std::vector<std::vector<std::pair<int, double>>> rows(static_cast<size_t>(h.nCon));
    // Going through the columns in ascending order leaves each row's variables ascending. Stored
    // zeros are kept, since the header's nonzero count includes them.
    for (int j = 0; j < h.nVar; ++j) {
        for (int p = model.columnStarts[j]; p < model.columnStarts[j + 1]; ++p) {
            rows[model.rowIndexes[p]].push_back({j, model.values[p]});
        }
    }
    for (int i = 0; i < h.nCon; ++i) {
        // A segment with the count 0 would be refused on reading, so an empty row gets none.
        if (rows[i].empty()) continue;
        out.letter('J');
        out.i32(i);
        out.i32(static_cast<std::int32_t>(rows[i].size()));
        for (const auto& [var, coef] : rows[i]) {
            out.i32(var);
            out.real(coef);
        }
    }
    for (int k = 0; k < h.nObj; ++k) {
        const std::int64_t b = model.objectiveTermStarts[k], e = model.objectiveTermStarts[k + 1];
        if (b == e) continue;
        out.letter('G');
        out.i32(k);
        out.i32(static_cast<std::int32_t>(e - b));
        for (std::int64_t t = b; t < e; ++t) {
            out.i32(model.objectiveTerms[t].var);
            out.real(model.objectiveTerms[t].coef);
        }
    }
    return binaryHeader(textFile, form.bigEndian) + out.text();
}

// The text is loaded once and serves both as parser input and as source of the header.
std::string binaryNlOfFile(const std::string& textFileName, NlBinaryForm form) {
    const std::string text = KsFileUtil().readFileToString(textFileName.c_str());
    return writeBinaryNl(ksnl::NlReader::readContent(text, textFileName), text, form);
}
