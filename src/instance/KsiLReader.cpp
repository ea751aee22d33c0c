#include "KsiLReader.h"

#include "ErrorClass.h"
#include "KsiLSections.h"

#include "KsiLParser.h"
#define YYSTYPE KSILSTYPE
#define YYLTYPE KSILLTYPE
#include "KsiLScanner.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <new>

KsiLReader::KsiLReader() : m_instance(new KsInstance()), m_parserData(new KsiLParserData()), m_bRead(false) {
    ksillex_init(&m_parserData->m_scanner);
    ksilset_extra(m_parserData, m_parserData->m_scanner);
}

KsiLReader::~KsiLReader() {
    delete m_instance;
    m_instance = nullptr;
    ksillex_destroy(m_parserData->m_scanner);
    delete m_parserData;
    m_parserData = nullptr;
}

KsInstance* KsiLReader::readKsiL(const std::string& ksil) {
    if (m_bRead) throw ErrorClass("readKsiL: a KsiLReader reads one document; use a new reader for another");
    m_bRead = true;
    try {
        parseKsiL(ksil.c_str(), ksil.size(), m_instance, m_parserData);
    } catch (const ErrorClass& e) {
        throw ErrorClass(e.m_sErrorMessage);
    } catch (const std::bad_alloc&) {
        throw ErrorClass("KsiL input could not be read: out of memory");
    } catch (const std::exception& e) {
        throw ErrorClass(std::string("KsiL input could not be read: ") + e.what());
    }
    return m_instance;
}

void parseKsiL(const char* text, KsInstance* instance, KsiLParserData* parserData) {
    parseKsiL(text, std::strlen(text), instance, parserData);
}

void parseKsiL(const char* text, size_t length, KsInstance* instance, KsiLParserData* parserData) {
    try {
        const char* cursor = text;
        parseInstanceHeader(&cursor, instance, &parserData->m_iLineNumber);
        parseInstanceData(&cursor, instance, &parserData->m_iLineNumber);
        // The hand-written half stops at a NUL byte at the latest; the scanner
        // gets the rest by length, so that a NUL byte there is a spurious
        // character instead of the end of the document. flex counts its copy
        // and two end bytes in an int.
        const size_t rest = length - std::min(length, static_cast<size_t>(cursor - text));
        if (rest > static_cast<size_t>(INT_MAX) - 2) {
            throw ErrorClass("PARSER ERROR:  Input is either not valid or well formed: the text is too long to read");
        }
        ksil_scan_bytes(cursor, static_cast<int>(rest), parserData->m_scanner);
        ksilset_lineno(parserData->m_iLineNumber, parserData->m_scanner);
        if (ksilparse(instance, parserData) != 0) {
            // Nodes of an nl element cut short belong to no tree.
            parserData->releasePendingNodes();
            if (parserData->m_bErrorReported) throw ErrorClass(parserData->m_sErrorMessage);
            throw ErrorClass("Error parsing the KsiL");
        }
    } catch (const ErrorClass& e) {
        throw ErrorClass(e.m_sErrorMessage);
    }
}
