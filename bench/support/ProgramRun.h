#ifndef KS_BENCH_PROGRAMRUN_H
#define KS_BENCH_PROGRAMRUN_H

#include "KsChildMeasure.h"

#include <string>
#include <vector>

// Running whole programs for the benchmarks that compare ours with another
// program (clp, cbc, curl) on the same files.
namespace ProgramRun {

using Measure = KsChildMeasure;

// Runs command (command[0] a path) to its end with standard input and error
// on /dev/null and standard output into outputFile, or /dev/null when it is
// empty; ErrorClass naming the command when it cannot start or does not exit
// with 0.
Measure runOnce(const std::vector<std::string>& command, const std::string& outputFile = "");

// The objective value a KsrL result reports; ErrorClass when the result is not optimal or has none.
double ksrlObjective(const std::string& result, const std::string& what);

// The number after marker in a program's output (clp's "objective value",
// cbc's "Objective value:"); ErrorClass when the marker is missing.
double numberAfter(const std::string& output, const std::string& marker, const std::string& what);

// Objectives agree to a relative 1e-6.
bool sameObjective(double a, double b);

// A folder for the run's files, removed at the end.
struct RunFolder {
    std::string path;
    RunFolder();
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
};

}  // namespace ProgramRun

#endif
