// Reading a linear model of 1,000,000 nonzeros in 100,000 columns: our KsiL
// reader on the el form and on the Base64 form of the document, against
// CoinMpsIO on the same model as an MPS file. Prints the time of each read,
// the peak heap use of ours against what the instance keeps and the text, and
// last RATIO ksil_read <ours/CoinMpsIO> for the slower KsiL form.

#include "ErrorClass.h"
#include "KsBase64.h"
#include "KsFileUtil.h"
#include "KsNumberText.h"
#include "KsiLReader.h"

#include <CoinMessageHandler.hpp>
#include <CoinMpsIO.hpp>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

// ---- heap accounting: every operator new of the process goes through here ----

namespace {
std::size_t g_liveBytes = 0;
std::size_t g_peakBytes = 0;

void* allocate(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    g_liveBytes += malloc_usable_size(p);
    g_peakBytes = std::max(g_peakBytes, g_liveBytes);
    return p;
}

void release(void* p) {
    if (p == nullptr) return;
    g_liveBytes -= malloc_usable_size(p);
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace {

constexpr int kColumns = 100000;
constexpr int kRows = 50000;
constexpr int kNonzeros = 1000000;
constexpr int kRounds = 5;

struct Model {
    std::vector<int> starts;
    std::vector<int> rows;
    std::vector<double> values;
    std::vector<double> cost;
    std::vector<double> upper;
    std::vector<double> rowUpper;
};

// Values with a few decimals, as models usually carry them.
double shortValue(std::mt19937& random, int scale) {
    return static_cast<int>(random() % (2 * scale) + 1 - scale) / 100.0;
}

Model makeModel() {
    std::mt19937 random(20240601);
    Model model;
    // Between 5 and 15 entries a column, 1,000,000 in all.
    std::vector<int> counts(kColumns, kNonzeros / kColumns);
    for (int j = 0; j + 1 < kColumns; j += 2) {
        const int shift = static_cast<int>(random() % 6);
        counts[j] += shift;
        counts[j + 1] -= shift;
    }
    model.starts.push_back(0);
    std::vector<int> column;
    for (int j = 0; j < kColumns; ++j) {
        column.clear();
        while (static_cast<int>(column.size()) < counts[j]) {
            const int row = static_cast<int>(random() % kRows);
            if (std::find(column.begin(), column.end(), row) == column.end()) column.push_back(row);
        }
        std::sort(column.begin(), column.end());
        for (int row : column) {
            model.rows.push_back(row);
            double v = shortValue(random, 1000);
            if (v == 0) v = 1;
            model.values.push_back(v);
        }
        model.starts.push_back(static_cast<int>(model.rows.size()));
        model.cost.push_back(shortValue(random, 500));
        model.upper.push_back(static_cast<double>(random() % 100 + 1));
    }
    for (int i = 0; i < kRows; ++i) model.rowUpper.push_back(static_cast<double>(random() % 1000 + 10));
    return model;
}

std::string number(double x) { return doubleToString(x); }

std::string base64Of(const void* data, std::size_t bytes) {
    return encodeBase64(static_cast<const unsigned char*>(data), static_cast<int>(bytes));
}

std::string writeKsiL(const Model& model, bool base64) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ksil>\n<instanceHeader><name>bench</name>"
                       "</instanceHeader>\n<instanceData>\n";
    text += "<variables numberOfVariables=\"" + std::to_string(kColumns) + "\">\n";
    for (int j = 0; j < kColumns; ++j) {
        text += "<var name=\"x" + std::to_string(j) + "\" ub=\"" + number(model.upper[j]) + "\"/>\n";
    }
    text += "</variables>\n<objectives numberOfObjectives=\"1\">\n<obj maxOrMin=\"min\" numberOfObjCoef=\"" +
            std::to_string(kColumns) + "\">\n";
    for (int j = 0; j < kColumns; ++j) {
        text += "<coef idx=\"" + std::to_string(j) + "\">" + number(model.cost[j]) + "</coef>\n";
    }
    text += "</obj>\n</objectives>\n<constraints numberOfConstraints=\"" + std::to_string(kRows) + "\">\n";
    for (int i = 0; i < kRows; ++i) {
        text += "<con name=\"r" + std::to_string(i) + "\" ub=\"" + number(model.rowUpper[i]) + "\"/>\n";
    }
    text += "</constraints>\n<linearConstraintCoefficients numberOfValues=\"" + std::to_string(kNonzeros) + "\">\n";
    if (base64) {
        text += "<start><base64BinaryData sizeOf=\"4\">" +
                base64Of(model.starts.data(), model.starts.size() * sizeof(int)) + "</base64BinaryData></start>\n";
        text += "<rowIdx><base64BinaryData sizeOf=\"4\">" +
                base64Of(model.rows.data(), model.rows.size() * sizeof(int)) + "</base64BinaryData></rowIdx>\n";
        text += "<value><base64BinaryData sizeOf=\"8\">" +
                base64Of(model.values.data(), model.values.size() * sizeof(double)) + "</base64BinaryData></value>\n";
    } else {
        text += "<start>\n";
        for (int s : model.starts) text += "<el>" + std::to_string(s) + "</el>\n";
        text += "</start>\n<rowIdx>\n";
        for (int r : model.rows) text += "<el>" + std::to_string(r) + "</el>\n";
        text += "</rowIdx>\n<value>\n";
        for (double v : model.values) text += "<el>" + number(v) + "</el>\n";
        text += "</value>\n";
    }
    text += "</linearConstraintCoefficients>\n</instanceData>\n</ksil>\n";
    return text;
}

// One line of fixed-format MPS: the fields start in columns 2, 5, 15 and 25.
std::string mpsLine(const char* code, const std::string& name, const std::string& row, double value) {
    char line[80];
    std::snprintf(line, sizeof line, " %-2s %-8s  %-8s  %-12s\n", code, name.c_str(), row.c_str(), number(value).c_str());
    return line;
}

std::string writeMps(const Model& model) {
    std::string text = "NAME          BENCH\nROWS\n N  COST\n";
    for (int i = 0; i < kRows; ++i) text += " L  r" + std::to_string(i) + "\n";
    text += "COLUMNS\n";
    for (int j = 0; j < kColumns; ++j) {
        const std::string name = "x" + std::to_string(j);
        if (model.cost[j] != 0) text += mpsLine("", name, "COST", model.cost[j]);
        for (int k = model.starts[j]; k < model.starts[j + 1]; ++k) {
            text += mpsLine("", name, "r" + std::to_string(model.rows[k]), model.values[k]);
        }
    }
    text += "RHS\n";
    for (int i = 0; i < kRows; ++i) text += mpsLine("", "RHS", "r" + std::to_string(i), model.rowUpper[i]);
    text += "BOUNDS\n";
    for (int j = 0; j < kColumns; ++j) text += mpsLine("UP", "BND", "x" + std::to_string(j), model.upper[j]);
    text += "ENDATA\n";
    return text;
}

double seconds(const std::function<void()>& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Standard output goes to /dev/null while body runs: a Base64 value block is
// echoed value by value.
void quietly(const std::function<void()>& body) {
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    body();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
}

struct KsiLFigures {
    double best = 1e300;
    // Heap in use at the peak of the read, the text included, and what the instance keeps.
    std::size_t peak = 0;
    std::size_t kept = 0;
    std::size_t text = 0;
};

// Reading the file into text and the text into an instance, as the driver does.
double timeKsiLRead(const std::string& file) {
    double spent = 0;
    quietly([&] {
        spent = seconds([&] {
            KsFileUtil files;
            const std::string text = files.readFileToString(file.c_str());
            KsiLReader reader;
            if (reader.readKsiL(text)->getVariableNumber() != kColumns) throw ErrorClass("wrong variable count");
        });
    });
    return spent;
}

// The heap of a read of the text alone.
void measureKsiLHeap(const std::string& file, KsiLFigures& figures) {
    quietly([&] {
        KsFileUtil files;
        std::string text = files.readFileToString(file.c_str());
        text.shrink_to_fit();
        figures.text = text.size();
        const std::size_t before = g_liveBytes;
        g_peakBytes = g_liveBytes;
        KsiLReader reader;
        reader.readKsiL(text);
        figures.kept = g_liveBytes - before;
        figures.peak = g_peakBytes - before + figures.text;
    });
}

double timeMpsRead(const std::string& file) {
    return seconds([&] {
        CoinMpsIO mps;
        mps.messageHandler()->setLogLevel(0);
        const int errors = mps.readMps(file.c_str(), "");
        if (errors != 0 || mps.getNumCols() != kColumns) throw ErrorClass("CoinMpsIO could not read the model");
    });
}

double megabytes(std::size_t bytes) { return bytes / 1048576.0; }

}  // namespace

int main() try {
    const Model model = makeModel();
    // The three files live for the run only.
    struct Files {
        std::string el, base64, mps;
        ~Files() {
            for (const std::string* f : {&el, &base64, &mps}) std::remove(f->c_str());
        }
    } files;
    const std::string stem = "/tmp/ks_bench_ksil_read_" + std::to_string(getpid());
    files.el = stem + "_el.ksil";
    files.base64 = stem + "_base64.ksil";
    files.mps = stem + ".mps";
    KsFileUtil writer;
    writer.writeStringToFile(files.el, writeKsiL(model, false));
    writer.writeStringToFile(files.base64, writeKsiL(model, true));
    writer.writeStringToFile(files.mps, writeMps(model));

    std::printf("model: %d columns, %d rows, %d nonzeros\n", kColumns, kRows, kNonzeros);

    // The three reads take turns, so that a busy machine slows them alike; the best round of each counts.
    KsiLFigures el;
    KsiLFigures base64;
    double mps = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        el.best = std::min(el.best, timeKsiLRead(files.el));
        base64.best = std::min(base64.best, timeKsiLRead(files.base64));
        mps = std::min(mps, timeMpsRead(files.mps));
    }
    measureKsiLHeap(files.el, el);
    measureKsiLHeap(files.base64, base64);

    for (const auto& [name, f] : {std::pair<const char*, const KsiLFigures&>{"el", el}, {"base64", base64}}) {
        std::printf("ksil %-6s read %.3f s; text %.1f MB, instance %.1f MB, peak heap of the read %.1f MB "
                    "(goal: 2 x instance + text = %.1f MB)\n",
                    name, f.best, megabytes(f.text), megabytes(f.kept), megabytes(f.peak),
                    megabytes(2 * f.kept + f.text));
    }
    std::printf("CoinMpsIO read %.3f s\n", mps);
    const double slower = std::max(el.best, base64.best);
    std::printf("RATIO ksil_read %.3f\n", slower / mps);
    return 0;
} catch (const ErrorClass& e) {
    std::fprintf(stderr, "%s\n", e.m_sErrorMessage.c_str());
    return 1;
}
