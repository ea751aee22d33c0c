// The whole program with -solver cbc against Debian's cbc on the sample MIPs
// that cbc solves within seconds: KsSolverService -mps M -solver cbc against
// cbc M -solve -quit, each run several times in turn as a process of its own.
// Prints the best wall time of each and the optimal objectives, which must
// agree, and last RATIO mip_solve <geometric mean of ours/cbc>.

#include "ErrorClass.h"
#include "KsFileUtil.h"
#include "ProgramRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 5;

using ProgramRun::runOnce;

struct Figures {
    double ours = 1e300;
    double cbc = 1e300;
    double objective = 0;
};

Figures measure(const std::string& model, const std::string& folder) {
    const std::string program = KS_SOLVER_SERVICE_PROGRAM;
    const std::string cbc = KS_CBC_PROGRAM;
    const std::vector<std::string> ours = {program, "-mps", model, "-solver", "cbc"};
    const std::vector<std::string> reference = {cbc, model, "-solve", "-quit"};
    // The two programs take turns, so that a busy machine slows them alike; the best round of each counts.
    Figures f;
    for (int round = 0; round < kRounds; ++round) {
        f.ours = std::min(f.ours, runOnce(ours).seconds);
        f.cbc = std::min(f.cbc, runOnce(reference).seconds);
    }
    // One more run of each keeps its result, and the objectives must agree.
    const std::string result = folder + "/result.ksrl";
    const std::string cbcOutput = folder + "/cbc.out";
    std::vector<std::string> checked = ours;
    checked.push_back("-ksrl");
    checked.push_back(result);
    runOnce(checked);
    runOnce(reference, cbcOutput);
    KsFileUtil files;
    const std::string cbcText = files.readFileToString(cbcOutput.c_str());
    if (cbcText.find("Optimal solution found") == std::string::npos) throw ErrorClass("cbc did not solve " + model);
    f.objective = ProgramRun::ksrlObjective(files.readFileToString(result.c_str()), model);
    const double theirs = ProgramRun::numberAfter(cbcText, "Objective value:", model);
    if (!ProgramRun::sameObjective(f.objective, theirs)) {
        throw ErrorClass(model + ": objective " + std::to_string(f.objective) + " against cbc's " +
                         std::to_string(theirs));
    }
    return f;
}

}  // namespace

int main() try {
    const std::string folder = KS_SAMPLE_FOLDER;
    ProgramRun::RunFolder run;
    double logSum = 0;
    int count = 0;
    for (const char* name : {"p0033", "p0201", "p0548", "lseu", "exmip1"}) {
        const Figures f = measure(folder + "/" + name + ".mps", run.path);
        const double ratio = f.ours / f.cbc;
        std::printf("%-8s ours %.3f s, cbc %.3f s, ratio %.3f; objective %.10g\n", name, f.ours, f.cbc, ratio,
                    f.objective);
        logSum += std::log(ratio);
        ++count;
    }
    std::printf("RATIO mip_solve %.3f\n", std::exp(logSum / count));
    return 0;
} catch (const ErrorClass& e) {
    std::fprintf(stderr, "%s\n", e.m_sErrorMessage.c_str());
    return 1;
}
