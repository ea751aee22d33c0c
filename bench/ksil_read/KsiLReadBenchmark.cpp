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
#include "LinearModelChecksum.h"

#include <CoinMessageHandler.hpp>
#include <CoinMpsIO.hpp>
#include <CoinPackedMatrix.hpp>

#include <unistd.h>

#include <algorithm>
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

using ksbench::ArrayChecksum;
using ksbench::LinearArrays;

// The model's values are whole hundredths; CoinMpsIO's number reading can
// miss the nearest double by a unit in the last place, so hundredths count.
constexpr ArrayChecksum::Values kValues = ArrayChecksum::Values::hundredths;

std::uint64_t instanceChecksum(KsInstance& instance) {
    if (instance.getVariableNumber() != kColumns || instance.getConstraintNumber() != kRows) {
        throw ErrorClass("wrong variable or constraint count");
    }
    return ksbench::linearModelChecksum(ksbench::arraysOf(instance), kValues);
}

std::uint64_t mpsChecksum(CoinMpsIO& mps) {
    if (mps.getNumCols() != kColumns || mps.getNumRows() != kRows) throw ErrorClass("CoinMpsIO: wrong counts");
    const CoinPackedMatrix* matrix = mps.getMatrixByCol();
    LinearArrays a;
    a.columns = kColumns;
    a.rows = kRows;
    a.starts = matrix->getVectorStarts();
    a.lengths = matrix->getVectorLengths();
    a.rowIndexes = matrix->getIndices();
    a.values = matrix->getElements();
    a.cost = mps.getObjCoefficients();
    a.upper = mps.getColUpper();
    a.rowUpper = mps.getRowUpper();
    return ksbench::linearModelChecksum(a, kValues);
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

    g_modelChecksum = ksbench::linearModelChecksum(ksbench::arraysOf(model), kValues);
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
