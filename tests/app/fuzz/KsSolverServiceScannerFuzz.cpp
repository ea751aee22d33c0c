// Feeds arbitrary text to the option scanner of the command line and the
// configuration file, once whole and once line by line through one scanner as
// the shell does. A spurious character is a normal outcome; a crash, a
// sanitizer report, a leak, a keyword the scanner matched but could not
// store, or a stored value that is not a piece of the text are faults.

#include "ErrorClass.h"
#include "KsSolverServiceOptions.h"
#include "KsSolverServiceScanner.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string KsSolverServiceOptions::*const kScannedValues[] = {
    &KsSolverServiceOptions::m_sConfigFile,      &KsSolverServiceOptions::m_sKsilFile,
    &KsSolverServiceOptions::m_sKsrlFile,        &KsSolverServiceOptions::m_sInsListFile,
    &KsSolverServiceOptions::m_sKsolFile,        &KsSolverServiceOptions::m_sKsplInputFile,
    &KsSolverServiceOptions::m_sKsplOutputFile,  &KsSolverServiceOptions::m_sServiceMethod,
    &KsSolverServiceOptions::m_sServiceLocation, &KsSolverServiceOptions::m_sMpsFile,
    &KsSolverServiceOptions::m_sNlFile,          &KsSolverServiceOptions::m_sGamsControlFile,
    &KsSolverServiceOptions::m_sSolverName,      &KsSolverServiceOptions::m_sBrowser,
};

[[noreturn]] void fault(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
    std::abort();
}

const std::string kSpurious = "encountered a spurious character in the lexer\n";

void scanned(KsSolverServiceScanner& scanner, const std::string& text) {
    try {
        scanner.scan(text);
    } catch (const ErrorClass& e) {
        if (e.m_sErrorMessage.compare(0, kSpurious.size(), kSpurious) != 0) {
            fault("the scanner failed other than on a spurious character:", e.m_sErrorMessage);
        }
    }
}

void checkValuesComeFrom(const KsSolverServiceOptions& options, const std::string& text) {
    for (const std::string KsSolverServiceOptions::*member : kScannedValues) {
        const std::string& value = options.*member;
        if (!value.empty() && text.find(value) == std::string::npos) fault("a value that the text does not hold:", value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        KsSolverServiceOptions options;
        KsSolverServiceScanner scanner(&options);
        scanned(scanner, text);
        checkValuesComeFrom(options, text);
    }
    KsSolverServiceOptions options;
    KsSolverServiceScanner scanner(&options);
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        scanned(scanner, text.substr(start, end - start));
        start = end + 1;
    }
    checkValuesComeFrom(options, text);
    return 0;
}
