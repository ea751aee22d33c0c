#ifndef KS_KSSCANNERFATAL_H
#define KS_KSSCANNERFATAL_H

#include <string>

// The message of a scanner's fatal error with the scanner's own prefix in
// place of flex's generic "yy" names (yy_scan_buffer() -> ksil_scan_buffer()).
std::string ksScannerFatalMessage(const char* prefix, const char* message);

// The fatal-error routine of every generated scanner (their YY_FATAL_ERROR):
// writes ksScannerFatalMessage and a line feed to standard error and ends the
// process with exit code 2.
[[noreturn]] void ksScannerFatalError(const char* prefix, const char* message);

#endif
