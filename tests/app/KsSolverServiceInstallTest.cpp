/*
 * Installs the build into a temporary prefix, copies the program and its modules to a second
 * place, and solves small models from both. Each solve runs with the dynamic linker's tracing
 * turned on, and the trace on standard error is searched for the paths of the loaded files. The
 * steps build on each other: the moved copy is made from the installed files, not from the build
 * folder.
 */
#include "ProgramRun.h"
#include "ResultText.h"
#include "TextCheck.h"
#include "XmlCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using apptest::attributeOf;
using apptest::elementText;
using apptest::ProgramRun;
using apptest::TempFolder;

// A place to run from: the program and the folder its modules should be loaded from.
struct Layout {
    const char* what;
    std::string program;
    std::string modules;
};

// A model with its expected objective. An empty module, as for clp, means that no module load is
// looked for.
struct Solve {
    std::string solver;
    std::string ksil;
    std::string module;
    double objective;
};

// Installed into a prefix of its own, and moved from there with its modules
// beside it, the program solves with those modules. The dynamic linker's own
// record of what it loads shows that nothing comes from the build folder, so
// the build folder could as well be gone.
TEST(KsSolverServiceInstall, AnInstalledOrMovedProgramSolvesWithItsOwnModules) {
    TempFolder prefix;
    const ProgramRun install =
        apptest::runProgram(KS_CMAKE_COMMAND, {"--install", KS_BUILD_DIR, "--prefix", prefix.path()}, prefix.path());
    // Everything below needs the installed files, so a failed install ends the test here and shows
    // its output.
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;

    const std::string installedModules = prefix.file(KS_INSTALL_MODULE_DIR);
    // Every module the build makes is installed, whoever added it.
    for (const fs::directory_entry& built : fs::directory_iterator(KS_BUILD_DIR "/modules")) {
        // Other files in the build's module folder are passed over; only shared objects have to be
        // installed.
        if (built.path().extension() != ".so") continue;
        EXPECT_TRUE(fs::is_regular_file(installedModules + "/" + built.path().filename().string())) << built.path();
    }

    const std::string moved = prefix.file("moved");
    fs::create_directories(moved + "/modules");
    fs::copy_file(prefix.file("bin/KsSolverService"), moved + "/KsSolverService");
    for (const fs::directory_entry& module : fs::directory_iterator(installedModules)) {
        fs::copy_file(module.path(), moved + "/modules/" + module.path().filename().string());
    }

    const std::vector<Layout> layouts = {
        {"installed", prefix.file("bin/KsSolverService"), installedModules},
        {"moved", moved + "/KsSolverService", moved + "/modules"},
    };
    const std::vector<Solve> solves = {
        {"cbc", "data/mip_two_integer_variables.ksil", "libks_cbc_module.so", 20},
        {"symphony", "data/mip_two_integer_variables.ksil", "libks_symphony_module.so", 20},
        {"clp", "data/lp_two_variables.ksil", "", 21},
    };
    for (const Layout& layout : layouts) {
        for (const Solve& s : solves) {
            SCOPED_TRACE(std::string(layout.what) + " " + s.solver);
            TempFolder folder;
            // env sets LD_DEBUG=files for this one run, which makes the dynamic linker report the
            // files it loads on standard error. That is why r.err is searched here and not
            // expected to be empty.
            const ProgramRun r = apptest::runProgram(
                "/usr/bin/env",
                {"LD_DEBUG=files", layout.program, "-ksil", apptest::testFile(s.ksil), "-solver", s.solver, "-ksrl",
                 "r.ksrl"},
                folder.path());
            EXPECT_EQ(r.exitCode, 0) << r.err;
            const std::string result = kstest::readTextFile(folder.file("r.ksrl"));
            EXPECT_WELL_FORMED_XML(result);
            EXPECT_EQ(attributeOf(result, "status", "type"), "optimal") << result;
            EXPECT_EQ(elementText(result, "solverInvoked"), "Quillon " + s.solver);
            EXPECT_NEAR(std::stod(elementText(result, "obj")), s.objective, 1e-9);
            if (!s.module.empty()) {
                EXPECT_NE(r.err.find("file=" + layout.modules + "/" + s.module + " "), std::string::npos) << r.err;
            }
            // The prefix itself must lie outside the build folder for this to hold, since its own
            // paths would match otherwise.
            EXPECT_EQ(r.err.find(KS_BUILD_DIR "/"), std::string::npos) << r.err;
        }
    }
}

}  // namespace
