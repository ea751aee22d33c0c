// The whole program against Debian's clp on the same models in the same run:
// KsSolverService -mps M -solver clp (and -ksil for the large model written as
// KsiL) against clp M, each run several times in turn as a process of its own.
// Prints the best and the median wall time and the peak memory (resident set)
// of each, and last RATIO end_to_end <ours/clp> of the best times for the
// case where ours fares worst. On afiro, where starting the program is most
// of a run, programs that only return, linked with the libraries each side
// loads, take their turns too: their times are the loading alone.

#include "ErrorClass.h"
#include "KsFileUtil.h"
#include "LargeLinearModel.h"
#include "ProgramRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using ProgramRun::Measure;
using ProgramRun::runOnce;

struct Case {
    std::string name;
    std::vector<std::string> ours;
    std::vector<std::string> clp;
    int rounds;
    // Programs that only return, linked as ours and as clp; none when empty.
    std::vector<std::string> oursLoad = {};
    std::vector<std::string> clpLoad = {};
};

struct Figures {
    std::vector<double> ours;
    std::vector<double> clp;
    std::vector<double> oursLoad;
    std::vector<double> clpLoad;
    long oursPeakKilobytes = 0;
    long clpPeakKilobytes = 0;
};

double best(const std::vector<double>& seconds) { return *std::min_element(seconds.begin(), seconds.end()); }

double median(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    const size_t n = seconds.size();
    return n % 2 == 1 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
}

// The two programs take turns, so that a busy machine slows them alike; the
// best round of each counts, and the median round is printed beside it (on a
// run of a few milliseconds the best round is decided by a few lucky rounds).
// The timed runs write their result to standard output, as clp does; one more
// run of each writes it to a file, and the objectives must agree.
Figures measure(const Case& c, const std::string& folder) {
    Figures f;
    for (int round = 0; round < c.rounds; ++round) {
        const Measure ours = runOnce(c.ours);
        const Measure clp = runOnce(c.clp);
        f.ours.push_back(ours.seconds);
        f.clp.push_back(clp.seconds);
        if (!c.oursLoad.empty()) {
            f.oursLoad.push_back(runOnce(c.oursLoad).seconds);
            f.clpLoad.push_back(runOnce(c.clpLoad).seconds);
        }
        f.oursPeakKilobytes = std::max(f.oursPeakKilobytes, ours.peakKilobytes);
        f.clpPeakKilobytes = std::max(f.clpPeakKilobytes, clp.peakKilobytes);
    }
    const std::string result = folder + "/result.ksrl";
    const std::string clpOutput = folder + "/clp.out";
    std::vector<std::string> checked = c.ours;
    checked.push_back("-ksrl");
    checked.push_back(result);
    runOnce(checked);
    runOnce(c.clp, clpOutput);
    KsFileUtil files;
    const double ours = ProgramRun::ksrlObjective(files.readFileToString(result.c_str()), c.name);
    const double clp = ProgramRun::numberAfter(files.readFileToString(clpOutput.c_str()), "objective value", c.name);
    if (!ProgramRun::sameObjective(ours, clp)) {
        throw ErrorClass(c.name + ": objective " + std::to_string(ours) + " against clp's " + std::to_string(clp));
    }
    return f;
}

// Writes the large model in a process of its own: a child started by this
// process begins with this process's memory, and the peak measured for it
// would then count the model too.
void writeLargeModel(const std::string& mpsFile, const std::string& ksilFile) {
    const pid_t child = fork();
    if (child == 0) {
        try {
            LargeLinearModel::Model model = LargeLinearModel::makeModel();
            // With costs of mixed signs the model takes Clp minutes to solve;
            // with non-negative ones the runs measure what the programs do
            // around the solver.
            for (double& cost : model.cost) cost = std::fabs(cost);
            KsFileUtil writer;
            writer.writeStringToFile(mpsFile, LargeLinearModel::writeMps(model));
            writer.writeStringToFile(ksilFile, LargeLinearModel::writeKsiL(model, false));
        } catch (const ErrorClass& e) {
            std::fprintf(stderr, "%s\n", e.m_sErrorMessage.c_str());
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw ErrorClass("the large model could not be written");
    }
}

}  // namespace

int main() try {
    const std::string program = KS_SOLVER_SERVICE_PROGRAM;
    const std::string clp = KS_CLP_PROGRAM;
    ProgramRun::RunFolder folder;

    const std::string largeMps = folder.path + "/large.mps";
    const std::string largeKsil = folder.path + "/large.ksil";
    writeLargeModel(largeMps, largeKsil);

    const std::string sample = "/usr/share/coin/Data/Sample/afiro.mps";
#ifdef KS_LOAD_OURS_PROGRAM
    const std::vector<std::string> oursLoad = {KS_LOAD_OURS_PROGRAM};
    const std::vector<std::string> clpLoad = {KS_LOAD_CLP_PROGRAM};
#else
    const std::vector<std::string> oursLoad;
    const std::vector<std::string> clpLoad;
#endif
    const std::vector<Case> cases = {
        {"afiro (MPS)", {program, "-mps", sample, "-solver", "clp"}, {clp, sample}, 100, oursLoad, clpLoad},
        {"large LP (MPS)", {program, "-mps", largeMps, "-solver", "clp"}, {clp, largeMps}, 5},
        {"large LP (KsiL)",
         {program, "-ksil", largeKsil, "-solver", "clp"},
         {clp, largeMps},
         5},
    };

    std::printf("large LP: %d columns, %d rows, %d nonzeros\n", LargeLinearModel::kColumns, LargeLinearModel::kRows,
                LargeLinearModel::kNonzeros);
    double worst = 0;
    for (const Case& c : cases) {
        const Figures f = measure(c, folder.path);
        const double ratio = best(f.ours) / best(f.clp);
        worst = std::max(worst, ratio);
        std::printf(
            "%-16s ours %.4f s, clp %.4f s, ratio %.3f (median rounds %.4f s, %.4f s, ratio %.3f); "
            "peak memory ours %.1f MB, clp %.1f MB (%.2f x)\n",
            c.name.c_str(), best(f.ours), best(f.clp), ratio, median(f.ours), median(f.clp),
            median(f.ours) / median(f.clp), f.oursPeakKilobytes / 1024.0, f.clpPeakKilobytes / 1024.0,
            static_cast<double>(f.oursPeakKilobytes) / static_cast<double>(f.clpPeakKilobytes));
        if (!f.oursLoad.empty()) {
            // By median rounds: the best of a few milliseconds is too much luck to subtract.
            const double oursLoadSeconds = median(f.oursLoad);
            const double clpLoadSeconds = median(f.clpLoad);
            const double oursRest = median(f.ours) - oursLoadSeconds;
            const double clpRest = median(f.clp) - clpLoadSeconds;
            std::printf(
                "%-16s loading the libraries alone (median rounds): ours %.4f s, clp %.4f s, ratio %.3f; "
                "the rest of a run: ours %.4f s, clp %.4f s, ratio %.3f\n",
                "", oursLoadSeconds, clpLoadSeconds, oursLoadSeconds / clpLoadSeconds, oursRest, clpRest,
                oursRest / clpRest);
        }
    }
    std::printf("RATIO end_to_end %.3f\n", worst);
    return 0;
} catch (const ErrorClass& e) {
    std::fprintf(stderr, "%s\n", e.m_sErrorMessage.c_str());
    return 1;
}
