/*
 * Gives a test a temporary folder that is removed with its object, and runs a program in such a
 * folder with standard input, output and error tied to files. runProgram writes the input, forks,
 * waits up to a deadline, then reads both outputs back and removes the three helper files, so the
 * folder keeps only what the test and the program put there.
 */
#include "ProgramRun.h"

#include "TextCheck.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace apptest {

TempFolder::TempFolder() {
    // An array and not a pointer to a literal, as mkdtemp writes the made name over the six X's.
    char pattern[] = "/tmp/ks_app_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    m_sPath = made != nullptr ? made : "/tmp";
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // /tmp is the fallback after a failed mkdtemp and must not be removed.
    if (m_sPath != "/tmp") std::filesystem::remove_all(m_sPath, ignored);
}

std::string TempFolder::write(const std::string& name, const std::string& text) const {
    const std::string path = file(name);
    std::ofstream out(path, std::ios::binary);
    out << text;
    EXPECT_TRUE(out) << path;
    return path;
}

bool TempFolder::exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder, const std::string& input, int deadlineSeconds) {
    const std::string inPath = folder + "/.program-stdin";
    const std::string outPath = folder + "/.program-stdout";
    const std::string errPath = folder + "/.program-stderr";
    {
        std::ofstream in(inPath, std::ios::binary);
        in << input;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    ProgramRun run;
    const pid_t child = fork();
    if (child == 0) {
        const int in = open(inPath.c_str(), O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The files are opened before chdir, so a relative folder still works. _exit leaves the
        // parent's copied stream buffers and exit handlers alone; 126 means the set-up failed, 127
        // below that the program could not be started.
        if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    EXPECT_GT(child, 0) << "fork failed";
    if (child <= 0) return run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadlineSeconds);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << program << " was still running after " << deadlineSeconds << " s and was killed";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A signal is kept apart from exit codes, which end at 255: SIGKILL, number 9, gives 1009.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    run.out = kstest::readTextFile(outPath);
    run.err = kstest::readTextFile(errPath);
    std::remove(inPath.c_str());
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}

std::string testFile(const std::string& relativePath) { return std::filesystem::absolute(relativePath).string(); }

}  // namespace apptest
