#ifndef KS_APP_KSSOLVERSERVICEMAIN_H
#define KS_APP_KSSOLVERSERVICEMAIN_H

#include <string>

// The longest command line the driver accepts once joined.
constexpr size_t kMaxCommandLineLength = 4999;

// The arguments after the program name joined into one text for the option
// scanner: a blank, then each argument followed by a blank, so that a bare
// keyword given last is still followed by white space. Throws ErrorClass
// "the command line has too many characters" beyond kMaxCommandLineLength.
std::string joinCommandLine(int argc, const char* const argv[]);

// The name with the letters A to Z made lower case; every other byte,
// those above 127 included, stays as it is.
std::string lowerCaseName(const std::string& name);

// The whole program: prints the banner, fills the option record from the
// command line and the configuration file (or runs the shell when there are
// no arguments), answers help and version, reads the named files and runs
// one service method. Returns the exit code: 0 for a normal end, also when a
// service method wrote an error result, and 1 after an error caught here,
// whose error result has been written. A failure to write that error result,
// or any exception from a library, goes to standard error with exit code 1.
int runSolverService(int argc, const char* const argv[]);

#endif
