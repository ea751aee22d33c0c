/*
 * Swaps the generic yy prefix in a scanner's error text for the scanner's own, then prints the
 * result and ends the process.
 */
#include "KsScannerFatal.h"

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>

std::string ksScannerFatalMessage(const char* prefix, const char* message) {
    // Names such as yy_scan_buffer() and yyensure_buffer_stack() take the
    // scanner's prefix; the internal yy_get_next_buffer() keeps its own name.
    static const char kKeep[] = "yy_get_next_buffer";
    std::string out;
    const char* p = message;
    while (*p != '\0') {
        // Only a yy that begins a word is replaced: with prefix ksil, yyensure_buffer_stack
        // becomes ksilensure_buffer_stack, while the yy in my_yytext stays because an underscore
        // precedes it.
        const bool wordStart = p == message || !(std::isalnum(static_cast<unsigned char>(p[-1])) || p[-1] == '_');
        if (wordStart && p[0] == 'y' && p[1] == 'y' && std::strncmp(p, kKeep, sizeof kKeep - 1) != 0) {
            out += prefix;
            p += 2;
        } else {
            out += *p++;
        }
    }
    return out;
}

void ksScannerFatalError(const char* prefix, const char* message) {
    const std::string text = ksScannerFatalMessage(prefix, message);
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::exit(2);
}
