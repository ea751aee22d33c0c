/*
 * Runs a program as a child process and measures it, picks numbers out of its output text, and
 * keeps a temporary folder that lasts as long as its RunFolder object. runOnce discards the output
 * or leaves it in a file; ksrlObjective and numberAfter work on text already read.
 */
#include "ProgramRun.h"

#include "ErrorClass.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace ProgramRun {

Measure runOnce(const std::vector<std::string>& command, const std::string& outputFile) {
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::string what;
    for (const std::string& a : command) what += (what.empty() ? "" : " ") + a;
    // The clock starts before fork, so the time includes starting the process.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        const int out = outputFile.empty() ? null : open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(null, 0);
        dup2(out < 0 ? null : out, 1);
        dup2(null, 2);
        // execv does not search PATH, so command[0] must be a path. It returns on failure alone;
        // _exit then skips the exit handlers and buffers copied from the parent, and waitForChild
        // reports code 127 as an error.
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (child < 0) throw ErrorClass("cannot start " + command[0]);
    return waitForChild(child, start, what);
}

double ksrlObjective(const std::string& result, const std::string& what) {
    if (result.find("<status type=\"optimal\"") == std::string::npos) {
        throw ErrorClass("KsSolverService did not solve " + what + " to optimality");
    }
    // A failed search passes npos on, so one check covers the three steps. The space in "<obj "
    // keeps it from matching "<objectives" itself.
    const size_t section = result.find("<objectives");
    const size_t entry = section == std::string::npos ? section : result.find("<obj ", section);
    const size_t value = entry == std::string::npos ? entry : result.find('>', entry);
    if (value == std::string::npos) throw ErrorClass("KsSolverService gave no objective value for " + what);
    return std::strtod(result.c_str() + value + 1, nullptr);
}

double numberAfter(const std::string& output, const std::string& marker, const std::string& what) {
    const size_t at = output.find(marker);
    if (at == std::string::npos) throw ErrorClass("no \"" + marker + "\" in the output for " + what);
    // strtod skips leading white space and gives 0 when no number follows the marker.
    return std::strtod(output.c_str() + at + marker.size(), nullptr);
}

// The tolerance is relative to b above 1 and absolute below: 0.002 for b = 2000, 1e-6 for b = 0.
bool sameObjective(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); }

RunFolder::RunFolder() {
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char pattern[] = "/tmp/ks_bench_program_run_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) throw ErrorClass("cannot create a folder for the benchmark");
    path = made;
}

RunFolder::~RunFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace ProgramRun
