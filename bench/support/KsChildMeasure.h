#ifndef KS_BENCH_KSCHILDMEASURE_H
#define KS_BENCH_KSCHILDMEASURE_H

#include "ErrorClass.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

// Wall time and peak memory (resident set) of one program run. A child
// reports at least the peak of the process it was started from, so a
// benchmark that holds large data starts its runs from a small process.
struct KsChildMeasure {
    double seconds = 1e300;
    long peakKilobytes = 0;
};

// Waits for the child started at start; ErrorClass naming what and how it
// ended when it does not end with 0.
inline KsChildMeasure waitForChild(pid_t child, std::chrono::steady_clock::time_point start, const std::string& what) {
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) throw ErrorClass("lost " + what);
    KsChildMeasure m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peakKilobytes = usage.ru_maxrss;
    if (WIFSIGNALED(status)) throw ErrorClass(what + " ended on signal " + std::to_string(WTERMSIG(status)));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw ErrorClass(what + " failed with exit code " + std::to_string(WEXITSTATUS(status)));
    }
    return m;
}

#endif
