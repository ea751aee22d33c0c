#ifndef KS_APP_KSSOLVERSERVICESCANNER_H
#define KS_APP_KSSOLVERSERVICESCANNER_H

#include "KsSolverServiceOptions.h"

#include <string>

// One scanner of the option syntax (kssslex) bound to one option record: the
// command line and the configuration file each take a scanner for one text;
// the shell keeps one for all its option lines.
class KsSolverServiceScanner {
public:
    // ErrorClass when options is null or the scanner cannot be created.
    explicit KsSolverServiceScanner(KsSolverServiceOptions* options);
    ~KsSolverServiceScanner();
    KsSolverServiceScanner(const KsSolverServiceScanner&) = delete;
    KsSolverServiceScanner& operator=(const KsSolverServiceScanner&) = delete;

    // Scans the whole text into the record, a later value for a member
    // replacing an earlier one. A character that no rule accepts throws
    // ErrorClass "encountered a spurious character in the lexer\nThe first
    // character is: X\n"; what was stored before it stays, and the scanner
    // takes the next text normally. The scanner's copy of the text is freed
    // before scan returns, on both paths.
    void scan(const std::string& text);

private:
    void* m_scanner;
};

// Scans one text into options with a scanner of its own.
void scanSolverServiceOptions(const std::string& text, KsSolverServiceOptions* options);

// ---- called by the scanner's rules ----

// matched is a keyword (with or without its dash), white space and, when
// hasValue, the value, which goes unchanged into the keyword's member;
// without a value the member is emptied.
void ksssStoreOption(KsSolverServiceOptions* options, const char* matched, int length, bool hasValue);

[[noreturn]] void ksssSpuriousCharacter(char c);

#endif
