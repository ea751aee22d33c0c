#include "KsiLReader.h"

#include "ErrorClass.h"
#include "KsiLSections.h"

#include "KsiLParser.h"
#define YYSTYPE KSILSTYPE
#define YYLTYPE KSILLTYPE
#include "KsiLScanner.h"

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
        parseKsiL(ksil.c_str(), m_instance, m_parserData);
    } catch (const ErrorClass& e) {
        throw ErrorClass(e.m_sErrorMessage);
    }
    return m_instance;
}

void parseKsiL(const char* text, KsInstance* instance, KsiLParserData* parserData) {
    try {
        const char* cursor = text;
        parseInstanceHeader(&cursor, instance, &parserData->m_iLineNumber);
        parseInstanceData(&cursor, instance, &parserData->m_iLineNumber);
        ksil_scan_string(cursor, parserData->m_scanner);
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
