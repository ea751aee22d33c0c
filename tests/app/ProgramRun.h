#ifndef KS_TEST_APP_PROGRAMRUN_H
#define KS_TEST_APP_PROGRAMRUN_H

#include <string>
#include <vector>

namespace apptest {

// A folder of its own for one test, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_sPath; }
    std::string file(const std::string& name) const { return m_sPath + "/" + name; }
    // Writes text into the named file of the folder and returns its path.
    std::string write(const std::string& name, const std::string& text) const;
    bool exists(const std::string& name) const;

private:
    std::string m_sPath;
};

struct ProgramRun {
    // The exit code, or 1000 plus the signal that ended the program.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the program with these arguments in the folder, standard input
// holding input (empty by default), and collects what it printed. A program
// still running after deadlineSeconds is killed and the test fails.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
                      const std::string& input = std::string(), int deadlineSeconds = 120);

// The absolute path of a file beside the tests.
std::string testFile(const std::string& relativePath);

}  // namespace apptest

#endif
