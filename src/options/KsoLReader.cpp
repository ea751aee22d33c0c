/*
 * Creates the option object, the parser state and the scanner, runs the generated parser over a
 * document and turns standard exceptions into ErrorClass. The constructor attaches the parser data
 * to the scanner; readKsoL passes all of it to parseKsoL, which loads a copy of the text, resets
 * the line number and flags, and calls ksolparse.
 */
#include "KsoLReader.h"

#include "ErrorClass.h"
#include "KsoLScanner.h"

#include <climits>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

KsoLReader::KsoLReader() : m_option(nullptr), m_parserData(nullptr), m_ksglData(nullptr) {
    // The objects stay in unique_ptr until the scanner exists, because the destructor does not run
    // for a constructor that throws.
    std::unique_ptr<KsOption> option(new KsOption());
    std::unique_ptr<KsoLParserData> parserData(new KsoLParserData());
    std::unique_ptr<KsgLParserData> ksglData(new KsgLParserData());
    if (ksollex_init(&parserData->scanner) != 0) throw ErrorClass("cannot create the KsoL scanner");
    ksolset_extra(parserData.get(), parserData->scanner);
    m_option = option.release();
    m_parserData = parserData.release();
    m_ksglData = ksglData.release();
}

KsoLReader::~KsoLReader() {
    delete m_option;
    m_option = nullptr;
    // The scanner handle is stored in the parser data, so it must be destroyed before that record
    // is deleted.
    ksollex_destroy(m_parserData->scanner);
    delete m_parserData;
    delete m_ksglData;
}

KsOption* KsoLReader::readKsoL(const std::string& text) {
    try {
        parseKsoL(text.data(), text.size(), m_option, m_parserData, m_ksglData);
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception, so its handler has to come first to give this
        // message.
        throw ErrorClass("KsoL input could not be read: out of memory");
    } catch (const std::exception& e) {
        throw ErrorClass(std::string("KsoL input could not be read: ") + e.what());
    }
    return m_option;
}

namespace {

// The scanner's copy of one document, released however the parse ends.
class ScannedText {
public:
    ScannedText(const char* text, int length, void* scanner)
        : m_scanner(scanner), m_buffer(ksol_scan_bytes(text, length, scanner)) {}
    ~ScannedText() { ksol_delete_buffer(m_buffer, m_scanner); }
    // A copy would delete the same scan buffer twice.
    ScannedText(const ScannedText&) = delete;
    ScannedText& operator=(const ScannedText&) = delete;

private:
    void* m_scanner;
    yy_buffer_state* m_buffer;
};

}  // namespace

void parseKsoL(const char* text, KsOption* option, KsoLParserData* parserData, KsgLParserData* ksglData) {
    if (text == nullptr) text = "";
    parseKsoL(text, std::strlen(text), option, parserData, ksglData);
}

void parseKsoL(const char* text, size_t length, KsOption* option, KsoLParserData* parserData,
               KsgLParserData* ksglData) {
    // flex keeps two end bytes after its copy of the text, counted in an int.
    if (length > static_cast<size_t>(INT_MAX) - 2) {
        throw ErrorClass("KsoL input could not be read: the text is too long");
    }
    // By length, so that a NUL byte meets the spurious-character rule instead
    // of silently ending the document.
    ScannedText scanned(text, static_cast<int>(length), parserData->scanner);
    // The scanner and the parser data outlive one call, so the line number and these flags must
    // start afresh for each document.
    ksolset_lineno(1, parserData->scanner);
    parserData->rootStarted = false;
    parserData->atEndOfInput = false;
    parserData->inPassword = false;
    parserData->lastTokenHidden = false;
    if (ksolparse(option, parserData, ksglData) != 0) throw ErrorClass("Error parsing the KsoL file");
}
