// Reading a large sparse NLP in the nl format (10^6 variables, sums of
// products, powers and exps in every constraint, k, J and G segments; about
// 200 MB as text) into the data the converter uses: our reader on the text
// and on the binary form, against a floor that finds every number of the
// same text and converts it with std::from_chars. Prints MB/s of each, the
// peak heap of our reads against what the model keeps, and last
// RATIO nl_read <ours/floor> for the text.

#include "ErrorClass.h"
#include "BenchSupport.h"
#include "NlReader.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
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

void sumListOf(TwinWriter& w, int count) {
    token(w, 'o', 54);
    w.integer(count, true);
    w.endLine();
}

struct Files {
    std::string text;
    std::string binary;
};

Files makeModel() {
    const int n = kVariables, m = kConstraints;
    // Row i holds variables a = i mod n and the four after it; the fifth only linearly.
    std::vector<std::int64_t> columnCounts(n, 0);
    for (int i = 0; i < m; ++i) {
        for (int t = 0; t < 5; ++t) ++columnCounts[(i % n + t) % n];
    }
    const std::int64_t nzc = 5LL * m;
    int ranges = 0, equations = 0;
    for (int i = 0; i < m; ++i) {
        ranges += i % 3 == 0;
        equations += i % 3 == 2;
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
        const int a = i % n;
        token(w, 'C', i);
        // x_a x_b + x_c^2.5 + exp(0.001 x_d)
        sumListOf(w, 3);
        token(w, 'o', 2);
        token(w, 'v', a);
        token(w, 'v', (a + 1) % n);
        token(w, 'o', 5);
        token(w, 'v', (a + 2) % n);
        number(w, 2.5);
        token(w, 'o', 44);
        token(w, 'o', 2);
        number(w, 0.001);
        token(w, 'v', (a + 3) % n);
    }
    w.letter('O');
    w.integer(0, true);
    w.integer(0);
    w.endLine();
    sumListOf(w, 3);
    token(w, 'o', 5);
    token(w, 'v', 0);
    number(w, 2);
    token(w, 'o', 2);
    token(w, 'v', 1);
    token(w, 'v', 2);
    token(w, 'o', 44);
    token(w, 'v', 2);

    token(w, 'x', n);
    for (int j = 0; j < n; ++j) {
        w.integer(j, true);
        w.real(0.5);
        w.endLine();
    }
    w.letter('r');
    w.endLine();
    for (int i = 0; i < m; ++i) {
        if (i % 3 == 0) {
            w.boundType('0');
            w.real(-1);
            w.real(10);
        } else if (i % 3 == 1) {
            w.boundType('1');
            w.real(10);
        } else {
            w.boundType('4');
            w.real(2.5);
        }
        w.endLine();
    }
    w.letter('b');
    w.endLine();
    for (int j = 0; j < n; ++j) {
        w.boundType('0');
        w.real(-10);
        w.real(10);
        w.endLine();
    }
    token(w, 'k', n - 1);
    std::int64_t cumulative = 0;
    for (int j = 0; j < n - 1; ++j) {
        cumulative += columnCounts[j];
        w.integer(static_cast<int>(cumulative), true);
        w.endLine();
    }
    for (int i = 0; i < m; ++i) {
        const int a = i % n;
        w.letter('J');
        w.integer(i, true);
        w.integer(5);
        w.endLine();
        for (int t = 0; t < 5; ++t) {
            w.integer((a + t) % n, true);
            w.real(t == 4 ? 1.5 : 0.0);
            w.endLine();
        }
    }
    w.letter('G');
    w.integer(0, true);
    w.integer(4);
    w.endLine();
    for (int j = 0; j < 4; ++j) {
        w.integer(j, true);
        w.real(j == 3 ? 1.0 : 0.0);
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

struct ReadFigures {
    double best = 1e300;
    std::size_t peak = 0;
    std::size_t kept = 0;
};

void readOnce(const std::string& content, ReadFigures& figures) {
    const std::size_t before = benchsupport::liveBytes();
    benchsupport::restartPeak();
    std::size_t kept = 0;
    const double spent = seconds([&] {
        const ksnl::NlModel model = ksnl::NlReader::readContent(content, "bench.nl");
        if (model.header.nVar != kVariables || model.rowIndexes.size() != 5u * kConstraints) {
            throw ErrorClass("the model read is not the one written");
        }
        kept = benchsupport::liveBytes() - before;
    });
    figures.best = std::min(figures.best, spent);
    figures.peak = std::max(figures.peak, benchsupport::peakBytes() - before);
    figures.kept = kept;
}

}  // namespace

int main() try {
    const Files files = makeModel();
    std::printf("model: %d variables, %d constraints, %d nonzeros; text %.1f MB, binary %.1f MB\n", kVariables,
                kConstraints, 5 * kConstraints, megabytes(files.text.size()), megabytes(files.binary.size()));
    // The reads take turns, so that a busy machine slows them alike; the best round of each counts.
    ReadFigures text, binary;
    double floor = 1e300;
    double checksum = 0.0;
    for (int round = 0; round < kRounds; ++round) {
        readOnce(files.text, text);
        readOnce(files.binary, binary);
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
