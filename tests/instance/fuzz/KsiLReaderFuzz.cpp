// Feeds arbitrary text to the KsiL reader, writes what it read, then asks
// the instance what the solver adapters ask, derivatives included. Parse
// errors and refused queries are normal outcomes; crashes, sanitizer
// reports, hangs and leaks are faults, and so is a written document that
// does not read back to the same text or that changes after the queries.

#include "ErrorClass.h"
#include "KsiLReader.h"
#include "KsiLWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

void query(const std::function<void()>& ask) {
    try {
        ask();
    } catch (const ErrorClass&) {
    }
}

// The dense arrays of a derivative evaluation (objective gradients of n
// entries each) stay small, so that every input runs well within the time
// and memory the fuzzer allows.
bool smallEnoughToDifferentiate(KsInstance& instance) {
    const long long n = instance.getVariableNumber();
    const long long m = instance.getConstraintNumber();
    const long long k = instance.getObjectiveNumber();
    return n <= 2000 && m <= 2000 && k <= 50;
}

// The derivative pipeline of the nonlinear adapters: preparation, both
// patterns, then one evaluation of each order at a fixed point.
void differentiate(KsInstance& instance) {
    query([&] { instance.prepareDerivatives(); });
    query([&] { instance.getJacobianSparsityPattern(); });
    query([&] { instance.getLagrangianHessianSparsityPattern(); });
    const int n = std::max(instance.getVariableNumber(), 0);
    const int m = std::max(instance.getConstraintNumber(), 0);
    const int k = std::max(instance.getObjectiveNumber(), 0);
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) x[static_cast<std::size_t>(j)] = 0.5 + 0.25 * (j % 3);
    std::vector<double> objLambda(static_cast<std::size_t>(std::max(k, 1)), 1.0);
    std::vector<double> conLambda(static_cast<std::size_t>(std::max(m, 1)), 0.5);
    for (int order = 0; order <= 2; ++order) {
        query([&] { instance.evaluateAtPoint(x.data(), objLambda.data(), conLambda.data(), true, order, k); });
    }
}

std::string writeKsiL(KsInstance& instance) {
    KsiLWriter writer;
    return writer.writeKsiL(&instance);
}

// Whether second is first but for true infinities: those are written
// "Infinity" and read back as the largest finite double, which is written
// "INF" (base64 data may hold them, and text of too large a number, 1e400).
bool sameButForInfinities(const std::string& first, const std::string& second) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < first.size() && j < second.size()) {
        if (first.compare(i, 8, "Infinity") == 0 && second.compare(j, 8, "Infinity") != 0 &&
            second.compare(j, 3, "INF") == 0) {
            i += 8;
            j += 3;
        } else if (first[i] == second[j]) {
            ++i;
            ++j;
        } else {
            return false;
        }
    }
    return i == first.size() && j == second.size();
}

// What the writer writes reads back and is written again to the same text,
// true infinities aside the first time (firstRound); the text written the
// second time then comes back exactly.
void expectRoundTrip(const std::string& written, bool firstRound = true) {
    KsiLReader reader;
    KsInstance* again = nullptr;
    try {
        again = reader.readKsiL(written);
    } catch (const ErrorClass& e) {
        // This build reads integers of at most 10000 in text, while a Base64
        // block may hold larger ones, which the writer writes as text.
        if (e.m_sErrorMessage.find("error in parsing an XSD:int") != std::string::npos) return;
        std::fprintf(stderr, "the written document does not read back: %s\n%s\n", e.m_sErrorMessage.c_str(),
                     written.c_str());
        std::abort();
    }
    const std::string rewritten = writeKsiL(*again);
    if (rewritten != written && !(firstRound && sameButForInfinities(written, rewritten))) {
        std::fprintf(stderr, "the document read back is written differently:\n%s\n%s\n", written.c_str(),
                     rewritten.c_str());
        std::abort();
    }
    if (rewritten != written) expectRoundTrip(rewritten, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    KsiLReader reader;
    KsInstance* instance = nullptr;
    try {
        instance = reader.readKsiL(text);
    } catch (const ErrorClass&) {
        return 0;
    }
    std::string written;
    query([&] { written = writeKsiL(*instance); });
    if (!written.empty()) expectRoundTrip(written);
    query([&] { instance->getVariableTypes(); });
    query([&] { instance->getDenseObjectiveCoefficients(); });
    query([&] { instance->getConstraintUpperBounds(); });
    query([&] { instance->getLinearConstraintCoefficientsInColumnMajor(); });
    query([&] { instance->getLinearConstraintCoefficientsInRowMajor(); });
    query([&] { instance->getQuadraticTerms(); });
    query([&] { instance->checkNonlinearExpressions(); });
    bool small = false;
    query([&] { small = smallEnoughToDifferentiate(*instance); });
    if (small) differentiate(*instance);
    // Evaluation builds the tree maps; the document written stays the same.
    std::string after;
    query([&] { after = writeKsiL(*instance); });
    if (after != written) {
        std::fprintf(stderr, "writing after the queries gives another document:\n%s\n%s\n", written.c_str(),
                     after.c_str());
        std::abort();
    }
    return 0;
}
