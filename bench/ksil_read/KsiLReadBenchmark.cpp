// Reading a linear model of 1,000,000 nonzeros in 100,000 columns: our KsiL
// reader on the el form and on the Base64 form of the document, against
// CoinMpsIO on the same model as an MPS file. Every timed read ends with a
// checksum of the arrays read (matrix, costs, bounds), which must be the
// model's. Prints the time of each read, the peak heap use of ours against
// what the instance keeps and the text (at the capacity the file reading
// gives it), and last RATIO ksil_read <ours/CoinMpsIO> for the slower KsiL form.

#include "BenchSupport.h"
#include "ErrorClass.h"
#include "KsFileUtil.h"
#include "KsInstance.h"
#include "KsiLReader.h"
#include "LargeLinearModel.h"

#include <CoinMessageHandler.hpp>
#include <CoinMpsIO.hpp>
#include <CoinPackedMatrix.hpp>

#include <unistd.h>

#include <algorithm>
#include <cmath>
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

// An order-sensitive hash of the model's arrays: each column's entries, then
// the costs and the column and row upper bounds.
class Checksum {
public:
    void add(std::uint64_t word) { m_hash = (m_hash ^ word) * 1099511628211ULL; }
    // The model's values are whole hundredths; CoinMpsIO's number reading can
    // miss the nearest double by a unit in the last place, so hundredths count.
    void add(double x) { add(static_cast<std::uint64_t>(std::llround(x * 100))); }
    void addColumn(int column, const int* rows, const double* values, int count) {
        add(static_cast<std::uint64_t>(column));
        for (int k = 0; k < count; ++k) {
            add(static_cast<std::uint64_t>(rows[k]));
            add(values[k]);
        }
    }
    void addArray(const double* values, int count) {
        for (int k = 0; k < count; ++k) add(values[k]);
    }
    std::uint64_t value() const { return m_hash; }

private:
    std::uint64_t m_hash = 14695981039346656037ULL;
};

std::uint64_t modelChecksum(const LargeLinearModel::Model& model) {
    Checksum sum;
    for (int j = 0; j < kColumns; ++j) {
        const int start = model.starts[j];
        sum.addColumn(j, model.rows.data() + start, model.values.data() + start, model.starts[j + 1] - start);
    }
    sum.addArray(model.cost.data(), kColumns);
    sum.addArray(model.upper.data(), kColumns);
    sum.addArray(model.rowUpper.data(), kRows);
    return sum.value();
}

std::uint64_t instanceChecksum(KsInstance& instance) {
    if (instance.getVariableNumber() != kColumns || instance.getConstraintNumber() != kRows) {
        throw ErrorClass("wrong variable or constraint count");
    }
    Checksum sum;
    const SparseMatrix* matrix = instance.getLinearConstraintCoefficientsInColumnMajor();
    for (int j = 0; j < kColumns; ++j) {
        const int start = matrix->starts[j];
        sum.addColumn(j, matrix->indexes + start, matrix->values + start, matrix->starts[j + 1] - start);
    }
    sum.addArray(instance.getDenseObjectiveCoefficients()[0], kColumns);
    sum.addArray(instance.getVariableUpperBounds(), kColumns);
    sum.addArray(instance.getConstraintUpperBounds(), kRows);
    return sum.value();
}

std::uint64_t mpsChecksum(CoinMpsIO& mps) {
    if (mps.getNumCols() != kColumns || mps.getNumRows() != kRows) throw ErrorClass("CoinMpsIO: wrong counts");
    Checksum sum;
    const CoinPackedMatrix* matrix = mps.getMatrixByCol();
    for (int j = 0; j < kColumns; ++j) {
        const CoinBigIndex start = matrix->getVectorStarts()[j];
        sum.addColumn(j, matrix->getIndices() + start, matrix->getElements() + start, matrix->getVectorLengths()[j]);
    }
    sum.addArray(mps.getObjCoefficients(), kColumns);
    sum.addArray(mps.getColUpper(), kColumns);
    sum.addArray(mps.getRowUpper(), kRows);
    return sum.value();
}

// Set by main before the reads are timed.
std::uint64_t g_modelChecksum = 0;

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
    bool right = false;
    quietly([&] {
        spent = seconds([&] {
            KsFileUtil files;
            const std::string text = files.readFileToString(file.c_str());
            KsiLReader reader;
            right = instanceChecksum(*reader.readKsiL(text)) == g_modelChecksum;
        });
    });
    if (!right) throw ErrorClass("the KsiL reader read other arrays than the model's from " + file);
    return spent;
}

// The heap of a read of the text alone.
void measureKsiLHeap(const std::string& file, KsiLFigures& figures) {
    quietly([&] {
        KsFileUtil files;
        const std::string text = files.readFileToString(file.c_str());
        figures.text = text.capacity();
        const std::size_t before = benchsupport::liveBytes();
        benchsupport::restartPeak();
        KsiLReader reader;
        reader.readKsiL(text);
        figures.kept = benchsupport::liveBytes() - before;
        figures.peak = benchsupport::peakBytes() - before + figures.text;
    });
}

double timeMpsRead(const std::string& file) {
    return seconds([&] {
        CoinMpsIO mps;
        mps.messageHandler()->setLogLevel(0);
        const int errors = mps.readMps(file.c_str(), "");
        if (errors != 0 || mpsChecksum(mps) != g_modelChecksum) throw ErrorClass("CoinMpsIO could not read the model");
    });
}

}  // namespace

int main() try {
    const LargeLinearModel::Model model = LargeLinearModel::makeModel();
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
    writer.writeStringToFile(files.el, LargeLinearModel::writeKsiL(model, false));
    writer.writeStringToFile(files.base64, LargeLinearModel::writeKsiL(model, true));
    writer.writeStringToFile(files.mps, LargeLinearModel::writeMps(model));

    g_modelChecksum = modelChecksum(model);
    std::printf("model: %d columns, %d rows, %d nonzeros, checksum %016llx\n", kColumns, kRows, kNonzeros,
                static_cast<unsigned long long>(g_modelChecksum));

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
