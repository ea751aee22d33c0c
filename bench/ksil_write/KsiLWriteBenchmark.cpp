// Writing a linear model of 1,000,000 nonzeros in 100,000 columns: our KsiL
// writer in the el form and in the Base64 form, against CoinMpsIO writing the
// same model as MPS. Each text we write is read back and its arrays compared
// with the model's by a checksum. Prints the time of each write, the peak
// heap of ours against the text written, and last
// RATIO ksil_write <ours/CoinMpsIO> for the slower KsiL form.

#include "BenchSupport.h"
#include "ErrorClass.h"
#include "KsiLReader.h"
#include "KsiLWriter.h"
#include "LargeLinearModel.h"
#include "LinearModelChecksum.h"

#include <CoinMessageHandler.hpp>
#include <CoinMpsIO.hpp>
#include <CoinPackedMatrix.hpp>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using benchsupport::megabytes;
using benchsupport::quietly;
using benchsupport::seconds;
using LargeLinearModel::kColumns;
using LargeLinearModel::kNonzeros;
using LargeLinearModel::kRows;

constexpr int kRounds = 5;

template <class T>
T* copyOf(const std::vector<T>& v) {
    T* array = new T[v.size()];
    std::copy(v.begin(), v.end(), array);
    return array;
}

// The model as an instance, as a converter builds one.
void fillInstance(const LargeLinearModel::Model& model, KsInstance& instance) {
    instance.setInstanceName("bench");
    instance.setVariableNumber(kColumns);
    for (int j = 0; j < kColumns; ++j) instance.addVariable(j, "x" + std::to_string(j), 0, model.upper[j], 'C');
    SparseVector cost(kColumns);
    for (int j = 0; j < kColumns; ++j) {
        cost.indexes[j] = j;
        cost.values[j] = model.cost[j];
    }
    instance.setObjectiveNumber(1);
    instance.addObjective(-1, "", "min", 0, 1.0, &cost);
    instance.setConstraintNumber(kRows);
    for (int i = 0; i < kRows; ++i) instance.addConstraint(i, "r" + std::to_string(i), -DBL_MAX, model.rowUpper[i], 0);
    instance.setLinearConstraintCoefficients(kNonzeros, true, copyOf(model.values), 0, kNonzeros - 1,
                                             copyOf(model.rows), 0, kNonzeros - 1, copyOf(model.starts), 0,
                                             kColumns);
}

// Our writer and reader must carry every double through unchanged.
constexpr ksbench::ArrayChecksum::Values kValues = ksbench::ArrayChecksum::Values::exact;

uint64_t readBackChecksum(const std::string& text) {
    uint64_t value = 0;
    quietly([&] {
        KsiLReader reader;
        value = ksbench::linearModelChecksum(ksbench::arraysOf(*reader.readKsiL(text)), kValues);
    });
    return value;
}

struct KsiLFigures {
    double best = 1e300;
    std::size_t text = 0;
    // Heap taken at the peak of a write, the returned text included.
    std::size_t peak = 0;
    bool readsBack = false;
};

std::string writeKsiL(KsInstance& instance, bool base64) {
    KsiLWriter writer;
    writer.m_bWriteBase64 = base64;
    return writer.writeKsiL(&instance);
}

void measureKsiL(KsInstance& instance, bool base64, uint64_t expected, KsiLFigures& figures) {
    const std::size_t before = benchsupport::liveBytes();
    benchsupport::restartPeak();
    const std::string text = writeKsiL(instance, base64);
    figures.peak = benchsupport::peakBytes() - before;
    figures.text = text.size();
    figures.readsBack = readBackChecksum(text) == expected;
}

}  // namespace

int main() try {
    const LargeLinearModel::Model model = LargeLinearModel::makeModel();
    const uint64_t expected = ksbench::linearModelChecksum(ksbench::arraysOf(model), kValues);
    KsInstance instance;
    fillInstance(model, instance);

    std::vector<int> lengths(kColumns);
    for (int j = 0; j < kColumns; ++j) lengths[j] = model.starts[j + 1] - model.starts[j];
    const CoinPackedMatrix matrix(true, kRows, kColumns, kNonzeros, model.values.data(), model.rows.data(),
                                  model.starts.data(), lengths.data());
    std::vector<std::string> columnNames;
    std::vector<std::string> rowNames;
    for (int j = 0; j < kColumns; ++j) columnNames.push_back("x" + std::to_string(j));
    for (int i = 0; i < kRows; ++i) rowNames.push_back("r" + std::to_string(i));
    const std::vector<double> columnLower(kColumns, 0.0);
    const std::vector<double> rowLower(kRows, -DBL_MAX);
    CoinMpsIO mps;
    mps.messageHandler()->setLogLevel(0);
    mps.setMpsData(matrix, DBL_MAX, columnLower.data(), model.upper.data(), model.cost.data(), nullptr,
                   rowLower.data(), model.rowUpper.data(), columnNames, rowNames);

    std::printf("model: %d columns, %d rows, %d nonzeros\n", kColumns, kRows, kNonzeros);

    // The three writes take turns, so that a busy machine slows them alike; the best round of each counts.
    KsiLFigures el;
    KsiLFigures base64;
    double mpsBest = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        el.best = std::min(el.best, seconds([&] { writeKsiL(instance, false); }));
        base64.best = std::min(base64.best, seconds([&] { writeKsiL(instance, true); }));
        mpsBest = std::min(mpsBest, seconds([&] {
                               if (mps.writeMps("/dev/null") != 0) throw ErrorClass("CoinMpsIO could not write");
                           }));
    }
    measureKsiL(instance, false, expected, el);
    measureKsiL(instance, true, expected, base64);

    for (const auto& [name, f] : {std::pair<const char*, const KsiLFigures&>{"el", el}, {"base64", base64}}) {
        std::printf("ksil %-6s write %.3f s; text %.1f MB, peak heap of the write %.1f MB = %.2f x text "
                    "(goal 1.2); reads back to the model: %s\n",
                    name, f.best, megabytes(f.text), megabytes(f.peak),
                    static_cast<double>(f.peak) / static_cast<double>(f.text), f.readsBack ? "yes" : "NO");
    }
    std::printf("CoinMpsIO write %.3f s\n", mpsBest);
    if (!el.readsBack || !base64.readsBack) throw ErrorClass("the written text does not read back to the model");
    const double slower = std::max(el.best, base64.best);
    std::printf("RATIO ksil_write %.3f\n", slower / mpsBest);
    return 0;
} catch (const ErrorClass& e) {
    std::fprintf(stderr, "%s\n", e.m_sErrorMessage.c_str());
    return 1;
}
