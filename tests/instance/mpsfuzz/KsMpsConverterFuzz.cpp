// Writes arbitrary bytes to a file, converts it as an MPS model, then asks
// the instance what the solver adapters ask. Refused files are normal
// outcomes; only crashes, sanitizer reports, hangs and leaks are faults.

#include "ErrorClass.h"
#include "KsInstance.h"
#include "KsMpsConverter.h"

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace {

void query(const std::function<void()>& ask) {
    try {
        ask();
    } catch (const ErrorClass&) {
    }
}

// One file for each fuzzing process, in memory where the system has it.
const std::string& inputFile() {
    static const std::string name = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/ks_mps_fuzz_" +
                                    std::to_string(getpid()) + ".mps";
    return name;
}

bool writeFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& name = inputFile();
    if (!writeFile(name, data, size)) return 0;
    try {
        KsMpsConverter converter(name);
        converter.createKsInstance();
        KsInstance* instance = converter.m_instance;
        query([&] { instance->getVariableTypes(); });
        query([&] { instance->getVariableUpperBounds(); });
        query([&] { instance->getDenseObjectiveCoefficients(); });
        query([&] { instance->getConstraintLowerBounds(); });
        query([&] { instance->getLinearConstraintCoefficientsInColumnMajor(); });
        query([&] { instance->getLinearConstraintCoefficientsInRowMajor(); });
    } catch (const ErrorClass&) {
    }
    std::remove(name.c_str());
    return 0;
}
