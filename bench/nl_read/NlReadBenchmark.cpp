// Reading a large sparse NLP in the nl format (10^6 variables, sums of
// products, powers and exps in every constraint, k, J and G segments; about
// 200 MB as text) into the data the converter uses: our reader on the text
// and on the binary form, against a floor that finds every number of the
// same text and converts it with std::from_chars. Every read is checked by a
// checksum of the values read (bounds, starting point, trees, objective
// terms, matrix) against the model's own. Prints MB/s of each, the
// peak heap of our reads against what the model keeps, and last
// RATIO nl_read <ours/floor> for the text.

#include "ArrayChecksum.h"
#include "BenchSupport.h"
#include "ErrorClass.h"
#include "NlReader.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using benchsupport::megabytes;
using benchsupport::seconds;

constexpr int kVariables = 1000000;
constexpr int kConstraints = 1400000;
constexpr int kRounds = 3;

// Writes the same records as text and as binary.
class TwinWriter {
public:
    void letter(char c) {
        m_text.push_back(c);
        m_binary.push_back(c);
    }
    // An int field; the text puts a blank before every field but the first of a line.
    void integer(int v, bool first = false) {
        if (!first) m_text.push_back(' ');
        char buffer[16];
        m_text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
        const std::int32_t i = v;
        m_binary.append(reinterpret_cast<const char*>(&i), sizeof i);
    }
    void real(double v, bool first = false) {
        if (!first) m_text.push_back(' ');
        char buffer[32];
        m_text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
        m_binary.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void endLine() { m_text.push_back('\n'); }
    // A bound record: its type is a letter of its own in both forms.
    void boundType(char type) { letter(type); }
    void headerLine(const std::string& line) {
        m_text += line;
        m_binary += line;
    }

    std::string m_text;
    std::string m_binary;
};

void token(TwinWriter& w, char letter, int value) {
    w.letter(letter);
    w.integer(value, true);
    w.endLine();
}

void number(TwinWriter& w, double value) {
    w.letter('n');
    w.real(value, true);
    w.endLine();
}

// The model's parts, shared by the writing and by the values the reads must give.

// Row i holds variables a = i mod n and the four after it, the fifth only linearly.
int rowVariable(int i, int t) { return (i % kVariables + t) % kVariables; }
double jacobianValue(int t) { return t == 4 ? 1.5 : 0.0; }

struct Bound {
    char type;
    double lower, upper;
};

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr Bound kVariableBound = {'0', -10, 10};
constexpr double kStartingValue = 0.5;

// Ranges, upper bounds alone and equations in turn.
Bound constraintBound(int i) {
    if (i % 3 == 0) return {'0', -1, 10};
    if (i % 3 == 1) return {'1', -kInfinity, 10};
    return {'4', 2.5, 2.5};
}

// The objective's linear terms.
constexpr int kObjectiveTerms = 4;
double objectiveCoefficient(int j) { return j == 3 ? 1.0 : 0.0; }

// A tree token as the reader keeps it: an operator with its operand count, a variable or a number.
struct TreeToken {
    int op;
    int arg;
    double number;
};

constexpr int kSumList = 54;

TreeToken op(int code, int operands) { return {code, operands, 0.0}; }
TreeToken var(int index) { return {ksnl::NlToken::kVariable, index, 0.0}; }
TreeToken num(double value) { return {ksnl::NlToken::kNumber, 0, value}; }

// x_a x_b + x_c^2.5 + exp(0.001 x_d)
std::vector<TreeToken> constraintTree(int i) {
    return {op(kSumList, 3), op(2, 2),  var(rowVariable(i, 0)), var(rowVariable(i, 1)), op(5, 2), var(rowVariable(i, 2)),
            num(2.5),        op(44, 1), op(2, 2),               num(0.001),             var(rowVariable(i, 3))};
}

// x_0^2 + x_1 x_2 + exp(x_2)
std::vector<TreeToken> objectiveTree() {
    return {op(kSumList, 3), op(5, 2), var(0), num(2), op(2, 2), var(1), var(2), op(44, 1), var(2)};
}

void writeTree(TwinWriter& w, const std::vector<TreeToken>& tree) {
    for (const TreeToken& t : tree) {
        if (t.op == ksnl::NlToken::kNumber) {
            number(w, t.number);
        } else if (t.op == ksnl::NlToken::kVariable) {
            token(w, 'v', t.arg);
        } else {
            token(w, 'o', t.op);
            if (t.op == kSumList) {
                w.integer(t.arg, true);
                w.endLine();
            }
        }
    }
}

void writeBound(TwinWriter& w, const Bound& b) {
    w.boundType(b.type);
    if (b.type == '0') {
        w.real(b.lower);
        w.real(b.upper);
    } else {
        w.real(b.type == '1' ? b.upper : b.lower);
    }
    w.endLine();
}

struct Files {
    std::string text;
    std::string binary;
};

Files makeModel() {
    const int n = kVariables, m = kConstraints;
    std::vector<std::int64_t> columnCounts(n, 0);
    for (int i = 0; i < m; ++i) {
        for (int t = 0; t < 5; ++t) ++columnCounts[rowVariable(i, t)];
    }
    const std::int64_t nzc = 5LL * m;
    int ranges = 0, equations = 0;
    for (int i = 0; i < m; ++i) {
        ranges += constraintBound(i).type == '0';
        equations += constraintBound(i).type == '4';
    }
    TwinWriter w;
    w.m_text.reserve(230u << 20);
    w.m_binary.reserve(200u << 20);
    auto line = [](std::initializer_list<std::int64_t> fields) {
        std::string s;
        for (std::int64_t f : fields) s += " " + std::to_string(f);
        return s + "\n";
    };
    w.m_text += "g3 1 1 0\t# a large sparse NLP\n";
    w.m_binary += "b3 1 1 0\t# a large sparse NLP\n";
    w.headerLine(line({n, m, 1, ranges, equations}));
    w.headerLine(line({m, 1}));
    w.headerLine(line({0, 0}));
    w.headerLine(line({n, 3, 3}));
    w.headerLine(line({0, 0, 0, 1}));
    w.headerLine(line({0, 0, 0, 0, 0}));
    w.headerLine(line({nzc, 4}));
    w.headerLine(line({0, 0}));
    w.headerLine(line({0, 0, 0, 0, 0}));

    for (int i = 0; i < m; ++i) {
        token(w, 'C', i);
        writeTree(w, constraintTree(i));
    }
    w.letter('O');
    w.integer(0, true);
    w.integer(0);
    w.endLine();
    writeTree(w, objectiveTree());

    token(w, 'x', n);
    for (int j = 0; j < n; ++j) {
        w.integer(j, true);
        w.real(kStartingValue);
        w.endLine();
    }
    w.letter('r');
    w.endLine();
    for (int i = 0; i < m; ++i) writeBound(w, constraintBound(i));
    w.letter('b');
    w.endLine();
    for (int j = 0; j < n; ++j) writeBound(w, kVariableBound);
    token(w, 'k', n - 1);
    std::int64_t cumulative = 0;
    for (int j = 0; j < n - 1; ++j) {
        cumulative += columnCounts[j];
        w.integer(static_cast<int>(cumulative), true);
        w.endLine();
    }
    for (int i = 0; i < m; ++i) {
        w.letter('J');
        w.integer(i, true);
        w.integer(5);
        w.endLine();
        for (int t = 0; t < 5; ++t) {
            w.integer(rowVariable(i, t), true);
            w.real(jacobianValue(t));
            w.endLine();
        }
    }
    w.letter('G');
    w.integer(0, true);
    w.integer(kObjectiveTerms);
    w.endLine();
    for (int j = 0; j < kObjectiveTerms; ++j) {
        w.integer(j, true);
        w.real(objectiveCoefficient(j));
        w.endLine();
    }
    return {std::move(w.m_text), std::move(w.m_binary)};
}

// Every number of the text converted with from_chars, nothing else.
double floorPass(const std::string& text) {
    const char* p = text.data();
    const char* end = p + text.size();
    double sum = 0.0;
    while (p < end) {
        const char c = *p;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            double value = 0.0;
            const auto [next, ec] = std::from_chars(p, end, value);
            if (ec == std::errc()) {
                sum += value;
                p = next;
                continue;
            }
        }
        ++p;
    }
    return sum;
}

// The values a read must give, and what one gave, hashed alike: bounds,
// starting point, trees, objective terms, then the matrix by columns.
using ksbench::ArrayChecksum;

void addBounds(ArrayChecksum& sum, const std::vector<Bound>& bounds) {
    for (const Bound& b : bounds) sum.addValue(b.lower);
    for (const Bound& b : bounds) sum.addValue(b.upper);
}

// A number counts by its value, wherever the reader keeps it.
void addToken(ArrayChecksum& sum, int op, int arg, double number) {
    sum.addWord(static_cast<std::uint64_t>(op));
    if (op == ksnl::NlToken::kNumber) {
        sum.addValue(number);
    } else {
        sum.addWord(static_cast<std::uint64_t>(arg));
    }
}

void addTree(ArrayChecksum& sum, const std::vector<TreeToken>& tree) {
    for (const TreeToken& t : tree) addToken(sum, t.op, t.arg, t.number);
}

std::uint64_t expectedChecksum() {
    const int n = kVariables, m = kConstraints;
    ArrayChecksum sum(ArrayChecksum::Values::exact);
    addBounds(sum, std::vector<Bound>(n, kVariableBound));
    std::vector<Bound> rowBounds;
    for (int i = 0; i < m; ++i) rowBounds.push_back(constraintBound(i));
    addBounds(sum, rowBounds);
    for (int j = 0; j < n; ++j) sum.addValue(kStartingValue);
    for (int j = 0; j < n; ++j) sum.addWord(1);
    for (int i = 0; i < m; ++i) addTree(sum, constraintTree(i));
    addTree(sum, objectiveTree());
    sum.addWord(0);
    for (int j = 0; j < kObjectiveTerms; ++j) {
        sum.addWord(static_cast<std::uint64_t>(j));
        sum.addValue(objectiveCoefficient(j));
    }
    // Column j holds the rows i with rowVariable(i, t) == j, ascending.
    std::vector<std::pair<int, double>> entries;
    std::vector<int> rows;
    std::vector<double> values;
    for (int j = 0; j < n; ++j) {
        entries.clear();
        for (int t = 0; t < 5; ++t) {
            for (int i = ((j - t) % n + n) % n; i < m; i += n) entries.emplace_back(i, jacobianValue(t));
        }
        std::sort(entries.begin(), entries.end());
        rows.clear();
        values.clear();
        for (const auto& [row, value] : entries) {
            rows.push_back(row);
            values.push_back(value);
        }
        sum.addColumn(j, rows.data(), values.data(), static_cast<int>(rows.size()));
    }
    return sum.value();
}

void addTree(ArrayChecksum& sum, const ksnl::NlModel& model, const ksnl::NlRange& range) {
    for (std::int64_t k = range.begin; k < range.end; ++k) {
        const ksnl::NlToken& t = model.tokens[static_cast<std::size_t>(k)];
        addToken(sum, t.op, t.arg, t.op == ksnl::NlToken::kNumber ? model.numberOf(t) : 0.0);
    }
}

std::uint64_t readChecksum(const ksnl::NlModel& model) {
    const std::size_t columns = model.variableLower.size();
    if (model.columnStarts.size() != columns + 1 || model.rowIndexes.size() != model.values.size() ||
        static_cast<std::size_t>(model.columnStarts.back()) != model.rowIndexes.size()) {
        throw ErrorClass("the matrix read does not match its column starts");
    }
    ArrayChecksum sum(ArrayChecksum::Values::exact);
    sum.addArray(model.variableLower.data(), model.variableLower.size());
    sum.addArray(model.variableUpper.data(), model.variableUpper.size());
    sum.addArray(model.constraintLower.data(), model.constraintLower.size());
    sum.addArray(model.constraintUpper.data(), model.constraintUpper.size());
    sum.addArray(model.startingPoint.data(), model.startingPoint.size());
    sum.addArray(model.startingPointGiven.data(), model.startingPointGiven.size());
    for (const ksnl::NlRange& r : model.constraintExpressions) addTree(sum, model, r);
    for (const ksnl::NlRange& r : model.objectiveExpressions) addTree(sum, model, r);
    sum.addArray(model.objectiveMaximise.data(), model.objectiveMaximise.size());
    for (const ksnl::NlLinearTerm& term : model.objectiveTerms) {
        sum.addWord(static_cast<std::uint64_t>(term.var));
        sum.addValue(term.coef);
    }
    for (std::size_t j = 0; j < columns; ++j) {
        const int start = model.columnStarts[j];
        sum.addColumn(static_cast<int>(j), model.rowIndexes.data() + start, model.values.data() + start,
                      model.columnStarts[j + 1] - start);
    }
    return sum.value();
}

struct ReadFigures {
    double best = 1e300;
    std::size_t peak = 0;
    std::size_t kept = 0;
};

void readOnce(const std::string& content, const char* form, std::uint64_t expected, ReadFigures& figures) {
    const std::size_t before = benchsupport::liveBytes();
    benchsupport::restartPeak();
    std::size_t kept = 0;
    std::uint64_t read = 0;
    double checking = 0;
    const double spent = seconds([&] {
        const ksnl::NlModel model = ksnl::NlReader::readContent(content, "bench.nl");
        if (model.header.nVar != kVariables || model.rowIndexes.size() != 5u * kConstraints) {
            throw ErrorClass("the model read is not the one written");
        }
        kept = benchsupport::liveBytes() - before;
        // The check's time is left out, so the figure stays the read's and the freeing of the model.
        checking = seconds([&] { read = readChecksum(model); });
    });
    if (read != expected) {
        char message[160];
        std::snprintf(message, sizeof message, "ours (%s) read other values than the model written: checksum %016llx, "
                      "the model's %016llx", form, static_cast<unsigned long long>(read),
                      static_cast<unsigned long long>(expected));
        throw ErrorClass(message);
    }
    figures.best = std::min(figures.best, spent - checking);
    figures.peak = std::max(figures.peak, benchsupport::peakBytes() - before);
    figures.kept = kept;
}

}  // namespace

int main() try {
    const Files files = makeModel();
    std::printf("model: %d variables, %d constraints, %d nonzeros; text %.1f MB, binary %.1f MB\n", kVariables,
                kConstraints, 5 * kConstraints, megabytes(files.text.size()), megabytes(files.binary.size()));
    // The reads take turns, so that a busy machine slows them alike; the best round of each counts.
    const std::uint64_t expected = expectedChecksum();
    ReadFigures text, binary;
    double floor = 1e300;
    double checksum = 0.0;
    for (int round = 0; round < kRounds; ++round) {
        readOnce(files.text, "text", expected, text);
        readOnce(files.binary, "binary", expected, binary);
        floor = std::min(floor, seconds([&] { checksum += floorPass(files.text); }));
    }
    const double textMB = megabytes(files.text.size());
    const double binaryMB = megabytes(files.binary.size());
    std::printf("floor (from_chars over every number of the text) %.3f s, %.0f MB/s (checksum %g)\n", floor,
                textMB / floor, checksum);
    for (const auto& [name, f, mb] : {std::tuple<const char*, const ReadFigures&, double>{"text", text, textMB},
                                      {"binary", binary, binaryMB}}) {
        std::printf("ours %-6s %.3f s, %.0f MB/s; model %.1f MB, peak heap of the read %.1f MB (%.2f x the model)\n",
                    name, f.best, mb / f.best, megabytes(f.kept), megabytes(f.peak),
                    static_cast<double>(f.peak) / static_cast<double>(f.kept));
    }
    std::printf("goals: text at most 1.5 x the floor and 150 MB/s, binary 500 MB/s, peak at most 2 x the model\n");
    std::printf("RATIO nl_read %.3f\n", text.best / floor);
    return 0;
} catch (const ErrorClass& e) {
    std::fprintf(stderr, "%s\n", e.m_sErrorMessage.c_str());
    return 1;
}
