// Feeds arbitrary text to the KsoL reader. A parse error is a normal outcome;
// an option the reader accepts must be written, read back and written again
// to the same text. Crashes, sanitizer reports, hangs, leaks and an accepted
// option that does not come back are faults.

#include "ErrorClass.h"
#include "KsoLReader.h"
#include "KsoLWriter.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A run (mult) or count (numberOf...) above this asks for memory in
// proportion, which is the reader's to give but not worth the fuzzer's time.
const long long kMostDeclaredEntries = 100000;

bool isQuote(char c) { return c == '"' || c == '\'' || c == '|'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// True when some mult or numberOf attribute of the text declares more entries
// than the bound; the scan is looser than the scanner, so it may skip more.
bool declaresTooManyEntries(const std::string& text) {
    for (const char* name : {"mult", "numberOf"}) {
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
            std::size_t p = at + std::strlen(name);
            while (p < text.size() && std::isalpha(static_cast<unsigned char>(text[p]))) ++p;
            while (p < text.size() && isBlank(text[p])) ++p;
            if (p >= text.size() || text[p] != '=') continue;
            ++p;
            while (p < text.size() && isBlank(text[p])) ++p;
            if (p >= text.size() || !isQuote(text[p])) continue;
            ++p;
            while (p < text.size() && isBlank(text[p])) ++p;
            long long value = 0;
            for (; p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])); ++p) {
                value = value * 10 + (text[p] - '0');
                if (value > kMostDeclaredEntries) return true;
            }
        }
    }
    return false;
}

[[noreturn]] void fault(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (declaresTooManyEntries(text)) return -1;
    KsoLReader reader;
    KsOption* option = nullptr;
    try {
        option = reader.readKsoL(text);
    } catch (const ErrorClass&) {
        return 0;
    }
    KsoLWriter writer;
    const std::string once = writer.writeKsoL(option);
    std::string twice;
    try {
        KsoLReader again;
        twice = writer.writeKsoL(again.readKsoL(once));
    } catch (const ErrorClass& e) {
        fault("an accepted option was written as text that does not read back:", e.m_sErrorMessage + "\n" + once);
    }
    if (twice != once) fault("an accepted option read back differs:", once + "\n----\n" + twice);
    return 0;
}
