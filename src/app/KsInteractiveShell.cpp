/*
 * Runs a prompt loop over one option record. Each line is split into a word and a value, and the
 * word is looked up among the commands first, then among the options. An option passes through the
 * scanner into the record and may load a file's text; a command passes its checks and then calls a
 * function without arguments, which finds its inputs through g_options. The shell must therefore
 * work on that same record. A failure ends only its line, while the end of input sets the record's
 * quit flag and ends the loop.
 */
#include "KsInteractiveShell.h"

#include "ErrorClass.h"
#include "KsFileUtil.h"
#include "KsServiceMethods.h"
#include "KsSolverServiceMain.h"
#include "KsSolverServiceScanner.h"

#include <CoinError.hpp>

#include <exception>
#include <iostream>

namespace {

using Member = std::string KsSolverServiceOptions::*;

const char kInvalidLine[] = "You did not enter a valid option.";

enum class Check { none, instance, job, ksplInput };

// After a line the shell goes on with a line end, goes on without one (a line
// it could not take), or ends.
enum class Ending { goOn, refused, quit };

struct ShellCommand {
    const char* word;
    KsServiceMethods::Method method;
    // The checks run before the method, in this order.
    bool needsServiceLocation;
    Check check;
    // Printed for the job and ksplInput checks only; the instance check prints its own longer
    // text, so the solve row leaves this empty.
    const char* refusal;
};

// Declared ahead because the command table below takes their addresses.
void resetAndSay();
void printHelp();
void listCurrentOptions();

// quit and exit have neither a method nor a check: the loop ends on them.
const ShellCommand kCommands[] = {
    {"solve", KsServiceMethods::solve, false, Check::instance, ""},
    {"send", KsServiceMethods::send, true, Check::none, ""},
    {"getJobID", KsServiceMethods::getJobID, true, Check::none, ""},
    {"retrieve", KsServiceMethods::retrieve, true, Check::job, "Cannot retrieve: no JobID and no KsoL file"},
    {"kill", KsServiceMethods::kill, true, Check::job, "Cannot kill: no JobID and no KsoL file"},
    {"knock", KsServiceMethods::knock, true, Check::ksplInput, "Cannot knock -- no KsplInputFile specificed"},
    {"quit", nullptr, false, Check::none, ""},
    {"exit", nullptr, false, Check::none, ""},
    {"reset", resetAndSay, false, Check::none, ""},
    {"list", listCurrentOptions, false, Check::none, ""},
    {"?", printHelp, false, Check::none, ""},
    {"help", printHelp, false, Check::none, ""},
};

struct ShellOption {
    const char* word;
    const char* prompt;
    // The file whose text the option reads into text after scanning; null
    // members for options that only set their value.
    Member fileName;
    // Set or null together with fileName: setOption tests only this one before it uses both.
    Member text;
};

// The ksrl and ksplOutput files are written, not read, so like serviceLocation and solver they
// have no text to load.
const ShellOption kOptions[] = {
    {"ksil", "Please enter the name of an ksil file: ", &KsSolverServiceOptions::m_sKsilFile,
     &KsSolverServiceOptions::m_sKsil},
    {"ksrl", "Please enter the name of an ksrl file: ", nullptr, nullptr},
    {"ksol", "Please enter the name of an ksol file: ", &KsSolverServiceOptions::m_sKsolFile,
     &KsSolverServiceOptions::m_sKsol},
    {"mps", "Please enter the name of an mps file: ", &KsSolverServiceOptions::m_sMpsFile,
     &KsSolverServiceOptions::m_sMps},
    {"nl", "Please enter the name of an AMPL nl file: ", &KsSolverServiceOptions::m_sNlFile,
     &KsSolverServiceOptions::m_sNl},
    {"dat", "Please enter the name of an dat file: ", &KsSolverServiceOptions::m_sGamsControlFile,
     &KsSolverServiceOptions::m_sDat},
    {"serviceLocation", "Please enter the serviceLocation: ", nullptr, nullptr},
    {"solver", "Please enter the name of the solver: ", nullptr, nullptr},
    {"ksplInput", "Please enter the name of an ksplInput file: ", &KsSolverServiceOptions::m_sKsplInputFile,
     &KsSolverServiceOptions::m_sKsplInput},
    {"ksplOutput", "Please enter the name of an ksplOutput file: ", nullptr, nullptr},
};

struct ListedMember {
    Member member;
    const char* label;
};

const ListedMember kListing[] = {
    {&KsSolverServiceOptions::m_sConfigFile, "Config file = "},
    {&KsSolverServiceOptions::m_sKsilFile, "KsiL file = "},
    {&KsSolverServiceOptions::m_sKsolFile, "KsoL file = "},
    {&KsSolverServiceOptions::m_sKsrlFile, "KsrL file = "},
    {&KsSolverServiceOptions::m_sKsplInputFile, "KspL Input file = "},
    {&KsSolverServiceOptions::m_sServiceMethod, "Service Method = "},
    {&KsSolverServiceOptions::m_sMpsFile, "MPS File Name = "},
    {&KsSolverServiceOptions::m_sNlFile, "NL File Name = "},
    {&KsSolverServiceOptions::m_sSolverName, "Selected Solver = "},
    {&KsSolverServiceOptions::m_sServiceLocation, "Service Location = "},
    {&KsSolverServiceOptions::m_sJobID, "Job ID = "},
};

const char* const kHelpLines[] = {
    "",
    "***************** VALID COMMANDS AND OPTIONS ********************",
    "COMMANDS:",
    "quit/exit -- terminate the executable",
    "help/? -- produce this list of options",
    "reset -- erase all previous option settings",
    "list -- list the current option values",
    "solve -- call the solver synchronously",
    "send -- call the solver asynchronously",
    "kill -- end a job on the remote server",
    "retrieve -- get job result on the remote server",
    "knock -- get job information on the remote server",
    "getJobID -- get a job ID from the remote server",
    "",
    "OPTIONS (THESE REQUIRE A VALUE):",
    "ksil -- the location of the model instance in KsiL format",
    "mps  -- the location of the model instance in MPS format",
    "nl -- the location of the model instance in AMPL nl format",
    "ksol -- the location of the solver option file in KsoL format",
    "ksrl -- the location of the solver result file in KsrL format",
    "ksplInput -- the name of an input file in KspL format",
    "ksplOutput --  the name of an output file in the KspL format",
    "serviceLocation -- the  URL of a remote solver service",
    "solver -- specify the solver to invoke",
    "",
    "KsSolverService --help lists the command-line options; they set the",
    "same values as the options above (README.md tells more).",
    "*****************************************************************",
    "",
    "At the prompt enter a valid command or option value pair.",
    "Enter the \"solve\" command to optimize.",
    "Type \"quit/exit\" to leave the application.",
    "Type \"help\" or \"?\" for a list of valid options.",
};

const char kOpeningLines[] =
    "At the prompt enter a valid command or option value pair.\n"
    "Enter the \"solve\" command to optimize.\n"
    "Type \"quit\" or \"exit\" to leave the application. \n"
    "Type \"help\" or \"?\" for a list of valid options.\n\n";

void resetAndSay() {
    // The running shell holds a reference to the record, so the reset has to change the record in
    // place, not replace it.
    resetOptions();
    std::cout << "\nAll options reset.\n";
}

void printHelp() { std::cout << getShellHelpText() << '\n'; }

void listCurrentOptions() { listOptions(g_options); }

// One line of standard input into a fresh string, one trailing CR dropped;
// false at the end of input, where a last line without its line feed is
// not taken.
bool readLine(std::string& line) {
    line.clear();
    // Reading the buffer directly leaves the state flags of std::cin untouched.
    std::streambuf* input = std::cin.rdbuf();
    for (;;) {
        // Kept as an int so that a byte of value 255 stays distinct from the end-of-input value.
        const int c = input->sbumpc();
        if (c == std::char_traits<char>::eof()) return false;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool ask(const char* prompt, std::string& answer) {
    // The flush is needed: reading the buffer directly bypasses the automatic flush of std::cout
    // that std::cin's own read functions perform.
    std::cout << prompt << std::flush;
    return readLine(answer);
}

// The first two blank-separated words of the line; a tab belongs to a word.
void splitWords(const std::string& line, std::string& first, std::string& second) {
    // For "  ksil  a.xml extra" start is 2 and end is 6, giving "ksil"; the second search starts
    // at 8 and gives "a.xml", and the rest is ignored. When no blank follows a word, end is npos
    // and substr cuts the oversized length to what is left of the line.
    size_t start = line.find_first_not_of(' ');
    size_t end = start == std::string::npos ? std::string::npos : line.find(' ', start);
    first = start == std::string::npos ? std::string() : line.substr(start, end - start);
    start = end == std::string::npos ? std::string::npos : line.find_first_not_of(' ', end);
    end = start == std::string::npos ? std::string::npos : line.find(' ', start);
    second = start == std::string::npos ? std::string() : line.substr(start, end - start);
}

// Borrows the record, which must outlive the shell. The scanner is given a pointer to the same
// record, so what it stores is what the checks and the listing read next.
class Shell {
public:
    explicit Shell(KsSolverServiceOptions& options) : m_options(options), m_scanner(&options) {}

    void run() {
        std::cout << kOpeningLines;
        std::string line;
        // Tested before each prompt, so a record that already has either flag set gets no prompt
        // at all.
        while (!m_options.m_bQuit && !m_options.m_bExit) {
            if (!ask("Please enter a command, or an option followed by an option value: ", line)) {
                endOfInput();
                return;
            }
            Ending ending = Ending::goOn;
            // A failed line has printed its message and its line end already, so the rest of the
            // turn is skipped and the loop condition decides whether to go on.
            if (!runGuarded([&] { ending = handle(line); })) continue;
            if (ending == Ending::quit) return;
            // True when the input ran out at a further question, for a value or a service
            // location, inside the line's work.
            if (m_bInputEnded) {
                endOfInput();
                return;
            }
            if (ending == Ending::goOn) std::cout << '\n';
        }
    }

private:
    // Runs one line's work; a failure prints its message and line end and
    // answers false.
    template <typename Work>
    bool runGuarded(Work work) {
        // The handlers go from the known error types to the catch-all, so that even a thrown
        // object of some other type costs the user one line and not the session.
        try {
            work();
            return true;
        } catch (const ErrorClass& e) {
            std::cout << e.m_sErrorMessage << '\n';
        } catch (const CoinError& e) {
            std::cout << e.message() << " (in " << e.className() << "::" << e.methodName() << ")\n";
        } catch (const std::exception& e) {
            std::cout << e.what() << '\n';
        } catch (...) {
            std::cout << "an unknown exception ended the command\n";
        }
        if (m_bInputEnded) endOfInput();
        return false;
    }

    // May be called more than once: m_bEnded lets the closing line end out only the first time.
    // The quit flag lives in the shared record, so the holder of the record sees it too.
    void endOfInput() {
        if (!m_bEnded) std::cout << std::endl;
        m_bEnded = true;
        m_options.m_bQuit = true;
    }

    // Words must match whole and in the same case, so "solver clp" does not run the solve command
    // but reaches the solver option with the value "clp". A blank line gives an empty word, which
    // matches nothing and is refused.
    Ending handle(const std::string& line) {
        std::string word;
        std::string value;
        splitWords(line, word, value);
        for (const ShellCommand& command : kCommands) {
            if (word == command.word) return runCommand(command);
        }
        for (const ShellOption& option : kOptions) {
            if (word == option.word) {
                setOption(option, value);
                return Ending::goOn;
            }
        }
        std::cout << '\n' << kInvalidLine << '\n';
        return Ending::refused;
    }

    void setOption(const ShellOption& option, std::string value) {
        // The question is asked only when the line held no value. Its answer is taken whole,
        // blanks included, whereas a value on the command line itself ends at the first blank.
        if (value.empty() && !ask(option.prompt, value)) {
            m_bInputEnded = true;
            return;
        }
        // A file's text belongs to the name just given: a line that fails,
        // in the scanner or in the read, must not leave the previous file's
        // text to be solved under the new name.
        if (option.text != nullptr) (m_options.*option.text).clear();
        // Solver names are matched lower-cased; a line that fails after
        // storing one, or that sets it inside another option's value, keeps
        // the name, so it is lower-cased on every way out.
        try {
            // The line is rebuilt from its parts, so "ksil a.xml extra" reaches the scanner as
            // "ksil a.xml ", and a value typed at the prompt takes the same path.
            m_scanner.scan(std::string(option.word) + " " + value + " ");
            // Listed before the file is read, so the user sees the new name even when the read
            // then fails.
            listOptions(&m_options);
            if (option.text != nullptr) {
                // The name is taken from the record, not from value, so the file read is the one
                // the record now names.
                m_options.*option.text = m_fileUtil.readFileToString((m_options.*option.fileName).c_str());
            }
        } catch (...) {
            m_options.m_sSolverName = lowerCaseName(m_options.m_sSolverName);
            throw;
        }
        m_options.m_sSolverName = lowerCaseName(m_options.m_sSolverName);
    }

    // Gets the service location first, then applies the row's own check, and only then calls the
    // method. A refused check still answers goOn, so the usual line end follows its message.
    Ending runCommand(const ShellCommand& command) {
        // Must come first: quit and exit have no function to call below.
        if (command.method == nullptr) return Ending::quit;
        if (command.needsServiceLocation && m_options.m_sServiceLocation.empty()) {
            std::cout << "\nA service location is required\n";
            std::string location;
            if (!ask("Please the URL of the remote service: ", location)) {
                m_bInputEnded = true;
                return Ending::goOn;
            }
            // Stored without the scanner and kept for later lines, so a solve entered afterwards
            // goes to this service instead of running locally. An empty answer is not caught here;
            // the method itself then reports the lacking location as an error result.
            m_options.m_sServiceLocation = location;
        }
        if (!passes(command)) return Ending::goOn;
        command.method();
        // Also reached when the solve failed, since solve writes its error result to the same KsrL
        // file and returns normally.
        if (command.check == Check::instance && !m_options.m_sKsrlFile.empty()) {
            std::cout << "\nSolve command executed. Please see " << m_options.m_sKsrlFile << " for results.\n";
        }
        return Ending::goOn;
    }

    bool passes(const ShellCommand& command) const {
        switch (command.check) {
            case Check::none:
                return true;
            case Check::instance:
                // Looks at the loaded texts, not the file names, so a file that could not be read
                // does not count as an instance. Neither does a model given only through dat.
                if (!m_options.m_sKsil.empty() || !m_options.m_sMps.empty() || !m_options.m_sNl.empty()) return true;
                std::cout << "\nYou did not specify an optimization instance!!!\n"
                             "Please enter file format option (ksil, nl, or mps) \n"
                             "followed by the option value which is the file location. \n\n";
                return false;
            case Check::job:
                // The KsoL file's name is enough here; retrieve and kill test for its text or a
                // job identifier again themselves.
                if (!m_options.m_sKsolFile.empty() || !m_options.m_sJobID.empty()) return true;
                break;
            case Check::ksplInput:
                if (!m_options.m_sKsplInputFile.empty()) return true;
                break;
        }
        // Reached only by the job and ksplInput checks, whose cases break when nothing was found.
        std::cout << '\n' << command.refusal << '\n';
        return false;
    }

    KsSolverServiceOptions& m_options;
    KsSolverServiceScanner m_scanner;
    KsFileUtil m_fileUtil;
    // Set where a further question meets the end of input; run acts on it once the line's work is
    // over.
    bool m_bInputEnded = false;
    // Set once the closing line end has been printed.
    bool m_bEnded = false;
};

}  // namespace

std::string getShellHelpText() {
    std::string text;
    for (const char* line : kHelpLines) {
        text += line;
        text += '\n';
    }
    return text;
}

// Runs for the list command and after each option line the scanner accepts. With a null record
// only the heading appears.
void listOptions(const KsSolverServiceOptions* options) {
    std::cout << "HERE ARE THE OPTION VALUES SO FAR:" << '\n';
    if (options == nullptr) return;
    for (const ListedMember& entry : kListing) {
        const std::string& value = options->*entry.member;
        if (!value.empty()) std::cout << entry.label << value << '\n';
    }
}

void runInteractiveShell() {
    // Thrown outside the loop's own handlers, so it reaches the caller instead of being printed.
    if (g_options == nullptr) throw ErrorClass("the interactive shell has no option record");
    Shell shell(*g_options);
    shell.run();
}
