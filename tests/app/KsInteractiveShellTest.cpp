/*
 * Runs the solver program without arguments, so that it starts its interactive shell, feeds it
 * lines and compares what it prints. Most tests pipe the whole input in and examine the output
 * after the end; one talks to the shell over a pseudo-terminal, step by step. Each run works in
 * its own temporary folder, where relative file names end up. The texts are compared exactly, so
 * spaces and blank lines in the constants matter.
 */
#include "FakeSoapService.h"
#include "KsInteractiveShell.h"
#include "KsVersion.h"
#include "ProgramRun.h"
#include "ResultText.h"
#include "TextCheck.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace {

using apptest::ProgramRun;
using apptest::TempFolder;

// The prompt has no line end. Piped input is not echoed, so in a transcript the reply to a command
// follows directly after it.
const std::string kPrompt = "Please enter a command, or an option followed by an option value: ";
const std::string kOpening =
    "At the prompt enter a valid command or option value pair.\n"
    "Enter the \"solve\" command to optimize.\n"
    "Type \"quit\" or \"exit\" to leave the application. \n"
    "Type \"help\" or \"?\" for a list of valid options.\n\n";
const std::string kListing = "HERE ARE THE OPTION VALUES SO FAR:\n";
const std::string kInvalid = "\nYou did not enter a valid option.\n";
const std::string kNoInstance =
    "\nYou did not specify an optimization instance!!!\n"
    "Please enter file format option (ksil, nl, or mps) \n"
    "followed by the option value which is the file location. \n\n";

// The empty argument list is what leads to the prompt, and the folder is the working directory of
// the run.
ProgramRun runShell(const TempFolder& folder, const std::string& input) {
    return apptest::runProgram(KS_SOLVER_SERVICE_PROGRAM, {}, folder.path(), input, 60);
}

// What the shell printed after the banner.
std::string afterBanner(const ProgramRun& r) {
    const std::string banner = getVersionBanner();
    EXPECT_EQ(r.out.compare(0, banner.size(), banner), 0) << r.out;
    // substr throws if it starts beyond the end, so an output shorter than the banner is returned
    // whole and fails the comparison in the calling test instead.
    return r.out.size() >= banner.size() ? r.out.substr(banner.size()) : r.out;
}

// input holds whole lines as a user would type them, and output is the exact reply, including each
// prompt.
struct Transcript {
    const char* what;
    std::string input;
    // Everything after the banner and the opening lines.
    std::string output;
};

TEST(KsInteractiveShell, TranscriptsMatchLineForLine) {
    const std::string good = apptest::testFile("data/lp_two_variables.ksil");
    const std::string missing = " Could not read the given file: missing.ksil\n\n";
    // Matching is strict about case and leading blanks: "Solve", an empty line, a line of spaces
    // and one led by a tab each count as invalid. After an accepted option the shell lists the
    // values, but ksplOutput does not appear in that list. End of input adds a line end after the
    // open prompt, while quit adds nothing. Where a line fails in the lexer, what was read before
    // the bad character is kept and no listing follows: "ksil a,b" leaves the file name a.
    const std::vector<Transcript> cases = {
        {"quit at once", "quit\n", kPrompt},
        {"exit at once", "exit\n", kPrompt},
        {"end of input at the prompt", "", kPrompt + "\n"},
        {"a last line without its line end is not taken", "list", kPrompt + "\n"},
        {"an empty listing", "list\nquit\n", kPrompt + kListing + "\n" + kPrompt},
        {"lines the shell does not know", "Solve\n\n   \n\tlist\nquit\n",
         kPrompt + kInvalid + kPrompt + kInvalid + kPrompt + kInvalid + kPrompt + kInvalid + kPrompt},
        {"a CRLF line", "list\r\nquit\r\n", kPrompt + kListing + "\n" + kPrompt},
        {"an option with its value, listed before the value is lower-cased",
         "solver IPOPT\nlist\nquit\n",
         kPrompt + kListing + "Selected Solver = IPOPT\n\n" + kPrompt + kListing + "Selected Solver = ipopt\n\n" +
             kPrompt},
        {"an option asking for its value", "ksplOutput\nout.kspl\nserviceLocation\nhttp://127.0.0.1:9/s\nquit\n",
         kPrompt + "Please enter the name of an ksplOutput file: " + kListing + "\n" + kPrompt +
             "Please enter the serviceLocation: " + kListing + "Service Location = http://127.0.0.1:9/s\n\n" +
             kPrompt},
        {"end of input inside a value prompt", "ksil\n", kPrompt + "Please enter the name of an ksil file: \n"},
        {"reset, then list", "solver clp\nreset\nlist\nquit\n",
         kPrompt + kListing + "Selected Solver = clp\n\n" + kPrompt + "\nAll options reset.\n\n" + kPrompt + kListing +
             "\n" + kPrompt},
        {"solve without an instance", "solve\nquit\n", kPrompt + kNoInstance + "\n" + kPrompt},
        {"a spurious character stores what came before it", "ksil a,b\nlist\nquit\n",
         kPrompt + kListing.substr(0, 0) +
             "encountered a spurious character in the lexer\nThe first character is: ,\n\n" + kPrompt + kListing +
             "KsiL file = a\n\n" + kPrompt},
        {"a solver name is lower-cased even when its line fails", "solver IPOPT,\nlist\nquit\n",
         kPrompt + "encountered a spurious character in the lexer\nThe first character is: ,\n\n" + kPrompt + kListing +
             "Selected Solver = ipopt\n\n" + kPrompt},
        {"a solver name set inside another option's value is lower-cased", "ksplOutput\nout.kspl -solver IPOPT\nlist\nquit\n",
         kPrompt + "Please enter the name of an ksplOutput file: " + kListing + "Selected Solver = IPOPT\n\n" + kPrompt +
             kListing + "Selected Solver = ipopt\n\n" + kPrompt},
        {"a file that cannot be read", "ksil missing.ksil\nquit\n",
         kPrompt + kListing + "KsiL file = missing.ksil\n" + missing + kPrompt},
        {"a failed read leaves no text of the previous file to solve",
         "ksil " + good + "\nksil missing.ksil\nsolve\nquit\n",
         kPrompt + kListing + "KsiL file = " + good + "\n\n" + kPrompt + kListing + "KsiL file = missing.ksil\n" +
             missing + kPrompt + kNoInstance + "\n" + kPrompt},
        {"retrieve and kill need a job", "serviceLocation http://127.0.0.1:9/s\nretrieve\nkill\nknock\nquit\n",
         kPrompt + kListing + "Service Location = http://127.0.0.1:9/s\n\n" + kPrompt +
             "\nCannot retrieve: no JobID and no KsoL file\n\n" + kPrompt +
             "\nCannot kill: no JobID and no KsoL file\n\n" + kPrompt +
             "\nCannot knock -- no KsplInputFile specificed\n\n" + kPrompt},
        {"help", "help\n?\nquit\n",
         kPrompt + getShellHelpText() + "\n\n" + kPrompt + getShellHelpText() + "\n\n" + kPrompt},
    };
    for (const Transcript& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps files written by one transcript from being found by the
        // next.
        TempFolder folder;
        const ProgramRun r = runShell(folder, c.input);
        // Failed commands do not affect the exit code, and their messages go to standard output,
        // so the error stream has to stay empty.
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(afterBanner(r), kOpening + c.output);
        EXPECT_EQ(r.err, "");
    }
}

// The instance text stays for later commands: a second solve solves it again.
TEST(KsInteractiveShell, SolveWritesTheResultFileAndSaysWhere) {
    TempFolder folder;
    const std::string good = apptest::testFile("data/lp_two_variables.ksil");
    // The result file name is relative, so the file is looked for in the run's folder below.
    const ProgramRun r = runShell(folder, "ksil " + good + "\nksrl out.ksrl\nsolve\nsolve\nquit\n");
    EXPECT_EQ(r.exitCode, 0);
    const std::string out = afterBanner(r);
    const std::string said = "\nSolve command executed. Please see out.ksrl for results.\n\n" + kPrompt;
    // This has to stop the test: with a shorter output the unsigned subtraction in the next check
    // would wrap around and substr would throw.
    ASSERT_GE(out.size(), 2 * said.size());
    // Two reports directly in a row show that nothing else, such as a complaint about a missing
    // instance, was printed between the two solves.
    EXPECT_EQ(out.substr(out.size() - 2 * said.size()), said + said);
    const std::string result = kstest::readTextFile(folder.file("out.ksrl"));
    EXPECT_EQ(apptest::attributeOf(result, "status", "type"), "optimal");
    EXPECT_EQ(apptest::elementText(result, "obj"), "21");
}

TEST(KsInteractiveShell, ARemoteCommandAsksForTheServiceLocationFirst) {
    // The answers are queued in the order the shell is expected to ask: first for a job, then for
    // the sending.
    kstest::FakeSoapService service({{kstest::ReplyMode::whole, kstest::soapAnswer("getJobID", "job-7")},
                                     {kstest::ReplyMode::whole, kstest::soapAnswer("send", "true")}});
    TempFolder folder;
    const std::string good = apptest::testFile("data/lp_two_variables.ksil");
    // No location is set before send, so the line after it is taken as the answer to the shell's
    // question and not as a command.
    const ProgramRun r = runShell(folder, "ksil " + good + "\nsend\n" + service.location() + "\nlist\nquit\n");
    EXPECT_EQ(r.exitCode, 0);
    const std::string out = afterBanner(r);
    const std::string asked = kPrompt + "\nA service location is required\nPlease the URL of the remote service: ";
    EXPECT_NE(out.find(asked), std::string::npos) << out;
    // send asked for a job first, and the job stays for the next commands.
    EXPECT_EQ(service.requests().size(), 2u);
    // The listing shows that both the location typed at the question and the job received from the
    // service were stored.
    EXPECT_NE(out.find(kListing + "KsiL file = " + good + "\nService Location = " + service.location() +
                       "\nJob ID = job-7\n"),
              std::string::npos)
        << out;
}

// The service's failure is printed as an error document and the loop continues with the next line.
TEST(KsInteractiveShell, AnUnreachableServiceIsReportedAndTheShellGoesOn) {
    TempFolder folder;
    const ProgramRun r = runShell(folder, "serviceLocation http://127.0.0.1:9/service\ngetJobID\nlist\nquit\n");
    EXPECT_EQ(r.exitCode, 0);
    const std::string out = afterBanner(r);
    EXPECT_NE(out.find("<generalStatus type=\"error\""), std::string::npos) << out;
    // The location is still listed and is followed directly by the blank line and the prompt, so
    // no job was stored.
    EXPECT_NE(out.find(kListing + "Service Location = http://127.0.0.1:9/service\n\n" + kPrompt), std::string::npos)
        << out;
}

// Reads what the terminal shows until it holds text or the deadline passes.
bool readUntil(int terminal, std::string& shown, const std::string& text) {
    // One deadline covers the whole wait, however many pieces arrive. The steady clock keeps it
    // unaffected by changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (shown.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pollfd ready = {terminal, POLLIN, 0};
        // Waiting at most 100 ms at a time brings the loop back to the deadline check when the
        // shell is silent; an interrupted poll is simply tried again.
        if (poll(&ready, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        // End of file or a read error means that no more can arrive, so the wait ends at once
        // instead of running to the deadline.
        if (got <= 0) return shown.find(text) != std::string::npos;
        // The pieces are collected because a read can end in the middle of the text sought.
        shown.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

TEST(KsInteractiveShell, RunsOnATerminal) {
    TempFolder folder;
    int terminal = -1;
    // The child gets the other end of a pseudo-terminal as its standard input, output and error,
    // so the shell sees a real terminal.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child must not return into the test program, or the remaining tests would run twice.
        // It therefore leaves with _exit on failure, with 126 for the folder and 127 for a program
        // that did not start.
        if (chdir(folder.path().c_str()) != 0) _exit(126);
        execl(KS_SOLVER_SERVICE_PROGRAM, KS_SOLVER_SERVICE_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string shown;
    EXPECT_TRUE(readUntil(terminal, shown, kPrompt)) << shown;
    // The terminal echoes what is typed, so the wait below is for the listing's wording, which the
    // echo cannot contain. The name is still in capitals there because it is listed before it is
    // lower-cased.
    const std::string typed = "solver CLP\n";
    EXPECT_EQ(write(terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    EXPECT_TRUE(readUntil(terminal, shown, "Selected Solver = CLP")) << shown;
    // Everything before the listing is removed, so that the next wait finds the prompt after it
    // and not the one already seen at the start.
    shown.erase(0, shown.find("Selected Solver = CLP"));
    EXPECT_TRUE(readUntil(terminal, shown, kPrompt)) << shown;
    // ^D at the start of a line is the end of input on a terminal.
    EXPECT_EQ(write(terminal, "\x04", 1), 1);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // WNOHANG lets the loop look for the exit and keep reading in turns. A plain wait could hang
    // if the shell were blocked on output that nobody takes.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The second waitpid collects the killed child, so none is left behind, and its status
            // then fails the final check too.
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the shell did not end at ^D";
            break;
        }
        char buffer[4096];
        // What is read here is thrown away. When nothing can be read, a pause of 1 ms keeps the
        // loop from spinning until the child has ended.
        if (read(terminal, buffer, sizeof buffer) <= 0) usleep(1000);
    }
    close(terminal);
    // Being ended by a signal is a failure as well, so the status must show a normal exit before
    // its code is looked at.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
