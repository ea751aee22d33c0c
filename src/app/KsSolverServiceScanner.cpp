#include "KsSolverServiceScanner.h"

#include "ErrorClass.h"
#include "KsSolverServiceLexer.h"

#include <climits>
#include <cstring>

namespace {

struct OptionKeyword {
    const char* keyword;
    std::string KsSolverServiceOptions::*member;
};

// Which forms of a keyword are accepted is the scanner rules' business; this
// table only says where each keyword's value goes.
const OptionKeyword kOptionKeywords[] = {
    {"config", &KsSolverServiceOptions::m_sConfigFile},
    {"ksil", &KsSolverServiceOptions::m_sKsilFile},
    {"ksrl", &KsSolverServiceOptions::m_sKsrlFile},
    {"insList", &KsSolverServiceOptions::m_sInsListFile},
    {"ksol", &KsSolverServiceOptions::m_sKsolFile},
    {"ksplInput", &KsSolverServiceOptions::m_sKsplInputFile},
    {"ksplOutput", &KsSolverServiceOptions::m_sKsplOutputFile},
    {"serviceMethod", &KsSolverServiceOptions::m_sServiceMethod},
    {"serviceLocation", &KsSolverServiceOptions::m_sServiceLocation},
    {"mps", &KsSolverServiceOptions::m_sMpsFile},
    {"nl", &KsSolverServiceOptions::m_sNlFile},
    {"dat", &KsSolverServiceOptions::m_sGamsControlFile},
    {"solver", &KsSolverServiceOptions::m_sSolverName},
    {"browser", &KsSolverServiceOptions::m_sBrowser},
};

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Deletes the scanner's copy of one text however the scan ends.
class BufferGuard {
public:
    BufferGuard(YY_BUFFER_STATE buffer, yyscan_t scanner) : m_buffer(buffer), m_scanner(scanner) {}
    ~BufferGuard() { ksss_delete_buffer(m_buffer, m_scanner); }
    BufferGuard(const BufferGuard&) = delete;
    BufferGuard& operator=(const BufferGuard&) = delete;

private:
    YY_BUFFER_STATE m_buffer;
    yyscan_t m_scanner;
};

}  // namespace

KsSolverServiceScanner::KsSolverServiceScanner(KsSolverServiceOptions* options) : m_scanner(nullptr) {
    if (options == nullptr) throw ErrorClass("there is no option record to scan the options into");
    if (kssslex_init(&m_scanner) != 0) throw ErrorClass("the option scanner could not be created");
    ksssset_extra(options, m_scanner);
}

KsSolverServiceScanner::~KsSolverServiceScanner() { kssslex_destroy(m_scanner); }

void KsSolverServiceScanner::scan(const std::string& text) {
    // flex keeps two sentinel bytes after its copy of the text, counted in an int.
    if (text.size() > static_cast<size_t>(INT_MAX) - 2) throw ErrorClass("the option text is too long to scan");
    // By length, so that a NUL character in a configuration file is reported
    // as spurious instead of silently ending the text.
    BufferGuard guard(ksss_scan_bytes(text.data(), static_cast<int>(text.size()), m_scanner), m_scanner);
    kssslex(m_scanner);
}

void scanSolverServiceOptions(const std::string& text, KsSolverServiceOptions* options) {
    KsSolverServiceScanner scanner(options);
    scanner.scan(text);
}

void ksssStoreOption(KsSolverServiceOptions* options, const char* matched, int length, bool hasValue) {
    const char* p = matched;
    const char* end = matched + length;
    if (p < end && *p == '-') ++p;
    const char* keyword = p;
    while (p < end && !isWhiteSpace(*p)) ++p;
    const size_t keywordLength = static_cast<size_t>(p - keyword);
    while (p < end && isWhiteSpace(*p)) ++p;
    for (const OptionKeyword& entry : kOptionKeywords) {
        if (std::strlen(entry.keyword) == keywordLength && std::memcmp(entry.keyword, keyword, keywordLength) == 0) {
            options->*entry.member = hasValue ? std::string(p, end) : std::string();
            return;
        }
    }
    throw ErrorClass("the option scanner met the unknown keyword " + std::string(keyword, keywordLength));
}

void ksssSpuriousCharacter(char c) {
    throw ErrorClass(std::string("encountered a spurious character in the lexer\nThe first character is: ") + c + "\n");
}
