// Feeds arbitrary text to the KsiL reader, then asks the instance what the
// solver adapters ask. Parse errors and refused queries are normal outcomes;
// only crashes, sanitizer reports and leaks are faults.

#include "ErrorClass.h"
#include "KsiLReader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace {

void query(const std::function<void()>& ask) {
    try {
        ask();
    } catch (const ErrorClass&) {
    }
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
    query([&] { instance->getVariableTypes(); });
    query([&] { instance->getDenseObjectiveCoefficients(); });
    query([&] { instance->getConstraintUpperBounds(); });
    query([&] { instance->getLinearConstraintCoefficientsInColumnMajor(); });
    query([&] { instance->getLinearConstraintCoefficientsInRowMajor(); });
    query([&] { instance->getQuadraticTerms(); });
    query([&] { instance->checkNonlinearExpressions(); });
    return 0;
}
