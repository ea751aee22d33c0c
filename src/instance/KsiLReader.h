#ifndef KS_INSTANCE_KSILREADER_H
#define KS_INSTANCE_KSILREADER_H

#include "KsInstance.h"
#include "KsiLParserData.h"

#include <cstddef>
#include <string>

// Reads one KsiL document into the KsInstance it owns. The hand-written
// sections read the header and the regular sections, the generated scanner
// and grammar the rest of the text.
class KsiLReader {
public:
    // An empty instance and a scanner with the parser data attached.
    KsiLReader();
    // Deletes the instance, then the scanner with its input, then the parser data.
    ~KsiLReader();
    KsiLReader(const KsiLReader&) = delete;
    KsiLReader& operator=(const KsiLReader&) = delete;

    // The reader's own instance, filled from the text and valid until the
    // reader is deleted. A fault throws ErrorClass with the parse error
    // message; a reader reads one document, so a second call throws too.
    KsInstance* readKsiL(const std::string& ksil);

    KsInstance* m_instance;
    KsiLParserData* m_parserData;

private:
    bool m_bRead;
};

// Reads the length bytes of text into instance; throws ErrorClass on every
// fault, a NUL byte among the bytes included.
void parseKsiL(const char* text, size_t length, KsInstance* instance, KsiLParserData* parserData);
// The same for a NUL-terminated text.
void parseKsiL(const char* text, KsInstance* instance, KsiLParserData* parserData);

#endif
