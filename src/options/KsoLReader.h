#ifndef KS_KSOLREADER_H
#define KS_KSOLREADER_H

#include "KsOption.h"
#include "KsoLParserData.h"

#include <cstddef>
#include <string>

// Reads one KsoL option document into a KsOption. The reader owns the option
// object it fills, the parser state and the scanner; the pointer readKsoL
// returns stays valid until the reader is deleted.
class KsoLReader {
public:
    // Throws ErrorClass when the scanner cannot be created.
    KsoLReader();
    ~KsoLReader();
    KsoLReader(const KsoLReader&) = delete;
    KsoLReader& operator=(const KsoLReader&) = delete;

    // Parses text into the reader's option object and returns it. Every failure,
    // running out of memory included, arrives as ErrorClass; after one the reader
    // may only be deleted.
    KsOption* readKsoL(const std::string& text);

    KsOption* m_option;
    KsoLParserData* m_parserData;
    KsgLParserData* m_ksglData;
};

// Runs the grammar over the length bytes of text (NUL bytes included): the
// scanner gets a copy of them, starting at line 1.
void parseKsoL(const char* text, size_t length, KsOption* option, KsoLParserData* parserData,
               KsgLParserData* ksglData);
// The same for a NUL-terminated text (null reads as empty).
void parseKsoL(const char* text, KsOption* option, KsoLParserData* parserData, KsgLParserData* ksglData);

#endif
