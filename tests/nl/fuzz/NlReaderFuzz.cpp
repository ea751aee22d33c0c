// Feeds arbitrary bytes to the nl reader, text and binary alike (the first
// byte of the header decides), and what it accepts to the converter. A
// refused file is a normal outcome; only crashes, sanitizer reports, hangs
// and leaks are faults.

#include "ErrorClass.h"
#include "KsInstance.h"
#include "KsNlConverter.h"
#include "NlReader.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The converter reads files: accepted inputs go through one of this process's
// own, in TMPDIR (the CI step points it into the fuzz build).
const std::string& scratchFile() {
    static const std::string name = [] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/ks_nl_fuzz_" +
               std::to_string(::getpid()) + ".nl";
    }();
    return name;
}

void convert(std::string_view content) {
    std::FILE* f = std::fopen(scratchFile().c_str(), "wb");
    if (f == nullptr) return;
    const bool written = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    if (std::fclose(f) != 0 || !written) return;
    try {
        KsNlConverter converter(scratchFile());
        converter.createKsInstance();
        // Evaluate the trees once at a fixed point.
        KsInstance* instance = converter.m_instance;
        std::vector<double> x(static_cast<std::size_t>(instance->getVariableNumber()));
        for (std::size_t j = 0; j < x.size(); ++j) x[j] = 0.5 + 0.25 * static_cast<double>(j % 3);
        for (int row = -instance->getObjectiveNumber(); row < instance->getConstraintNumber(); ++row) {
            instance->calculateFunctionValue(row, x.data(), true);
        }
    } catch (const ErrorClass&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    try {
        const ksnl::NlModel model = ksnl::NlReader::readContent(content, "fuzz.nl");
        // What the converter walks must hold together: every expression ends inside the tokens.
        for (const ksnl::NlRange& r : model.constraintExpressions) {
            if (r.begin > r.end || r.end > static_cast<std::int64_t>(model.tokens.size())) __builtin_trap();
        }
        if (model.columnStarts.back() != static_cast<int>(model.rowIndexes.size())) __builtin_trap();
        // Small models only, so that every input runs well within the fuzzer's time.
        if (model.expandedSize <= 100000) convert(content);
    } catch (const ErrorClass&) {
    }
    return 0;
}
