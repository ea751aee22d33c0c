/*
 * Turns the program's arguments into one run: they are joined into one text, scanned into the
 * option record together with a configuration file, and followed by loading the named input files
 * and calling one service method. Without arguments the interactive shell runs instead. The
 * service method is called without parameters, so the record must be complete before the call.
 * Failures while the options are prepared become an error result document; what escapes that is
 * reported on standard error with exit code 1.
 */
#include "KsSolverServiceMain.h"

#include "ErrorClass.h"
#include "KsFileUtil.h"
#include "KsInteractiveShell.h"
#include "KsPlatform.h"
#include "KsServiceMethods.h"
#include "KsServiceOutput.h"
#include "KsSolverServiceOptions.h"
#include "KsSolverServiceScanner.h"
#include "KsSolverServiceTexts.h"
#include "KsVersion.h"

#include <CoinError.hpp>

#include <cstdio>
#include <exception>
#include <iostream>

namespace {

// main alone owns the run's option record: created here, deleted once, with
// g_options null again afterwards, however the run ends.
class OptionRecordOwner {
public:
    OptionRecordOwner() {
        g_options = new KsSolverServiceOptions();
        resetOptions();
    }
    ~OptionRecordOwner() {
        delete g_options;
        g_options = nullptr;
    }
    // A copy would delete the same record a second time.
    OptionRecordOwner(const OptionRecordOwner&) = delete;
    OptionRecordOwner& operator=(const OptionRecordOwner&) = delete;
};

// Two pointers to members of the option record: the first holds a file's name, the second receives
// that file's content.
struct NamedFile {
    std::string KsSolverServiceOptions::*fileName;
    std::string KsSolverServiceOptions::*text;
};

// Read in this order; the KspL output file is only ever written.
const NamedFile kInputFiles[] = {
    {&KsSolverServiceOptions::m_sKsolFile, &KsSolverServiceOptions::m_sKsol},
    {&KsSolverServiceOptions::m_sKsilFile, &KsSolverServiceOptions::m_sKsil},
    {&KsSolverServiceOptions::m_sKsplInputFile, &KsSolverServiceOptions::m_sKsplInput},
};

// Returns 0 when a service method ran or help or version was printed, and 1
// when an error result stands for the run.
int runCommandLine(KsSolverServiceOptions& options, int argc, const char* const argv[]) {
    KsServiceMethods::Method method = nullptr;
    try {
        // Joining happens inside the try block, so an overlong command line also ends as an error
        // result; no option is set yet, so that document goes to standard output.
        scanSolverServiceOptions(joinCommandLine(argc, argv), &options);
        KsFileUtil fileUtil;
        // Scanned after the command line, so its values are the ones that stay.
        if (!options.m_sConfigFile.empty()) {
            scanSolverServiceOptions(fileUtil.readFileToString(options.m_sConfigFile.c_str()), &options);
        }
        // Help wins over version when both are set, and both return before any input file is read,
        // so a bad input file name does not matter here.
        if (options.m_bInvokeHelp) {
            std::cout << "\n\n" << getHelpText() << std::endl;
            return 0;
        }
        if (options.m_bWriteVersion) {
            std::cout << "\n\n" << getVersionText() << std::endl;
            return 0;
        }
        options.m_sSolverName = lowerCaseName(options.m_sSolverName);
        for (const NamedFile& file : kInputFiles) {
            const std::string& name = options.*file.fileName;
            if (!name.empty()) options.*file.text = fileUtil.readFileToString(name.c_str());
        }
        options.m_bDropInstanceText = true;
        method = KsServiceMethods::chooseServiceMethod(options.m_sServiceMethod);
        if (method == nullptr) throw ErrorClass("there is no service method " + options.m_sServiceMethod);
    } catch (const ErrorClass& e) {
        writeResultDocument(options, newErrorResult(e.m_sErrorMessage), RunBrowser::yes);
        return 1;
    }
    // Called outside the try block: an ErrorClass thrown here is not written as a result document
    // but reaches runSolverService, which reports it and returns 1.
    method();
    return 0;
}

int runWithOptionRecord(int argc, const char* const argv[]) {
    OptionRecordOwner owner;
    KsSolverServiceOptions& options = *g_options;
    if (argc < 2) {
        try {
            runInteractiveShell();
        } catch (const ErrorClass& e) {
            writeResultDocument(options, newErrorResult(e.m_sErrorMessage), RunBrowser::yes);
            return 1;
        }
        return 0;
    }
    return runCommandLine(options, argc, argv);
}

void reportStop(const std::string& message) {
    // Flushed first so that output already printed comes before the message when both streams go
    // to the same place.
    std::cout.flush();
    std::cerr << "KsSolverService stopped: " << message << std::endl;
}

}  // namespace

std::string joinCommandLine(int argc, const char* const argv[]) {
    std::string joined = " ";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Tested before appending, with the trailing blank counted: a single argument may have
        // 4997 characters, since 1 + 4997 + 1 is 4999.
        if (joined.size() + argument.size() + 1 > kMaxCommandLineLength) {
            throw ErrorClass("the command line has too many characters");
        }
        joined += argument;
        joined += ' ';
    }
    return joined;
}

std::string lowerCaseName(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

int runSolverService(int argc, const char* const argv[]) {
    try {
        suppressErrorDialogs();
        std::cout << getVersionBanner();
        // The option record is already deleted when a handler below runs, so the handlers must not
        // use g_options. ErrorClass and CoinError do not derive from std::exception and therefore
        // need handlers of their own.
        return runWithOptionRecord(argc, argv);
    } catch (const ErrorClass& e) {
        reportStop(e.m_sErrorMessage);
    } catch (const CoinError& e) {
        reportStop(e.message() + " (in " + e.className() + "::" + e.methodName() + ")");
    } catch (const std::exception& e) {
        reportStop(e.what());
    } catch (...) {
        reportStop("an unknown exception");
    }
    return 1;
}
