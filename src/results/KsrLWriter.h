#ifndef KS_KSRLWRITER_H
#define KS_KSRLWRITER_H

#include "KsResult.h"
#include "KsXmlWriter.h"

#include <string>

// Writes result documents (KsrL): no indentation, a line feed after every line,
// doubles through doubleToString, strings escaped for XML.
class KsrLWriter : public KsXmlWriter<const KsResult> {
public:
    // The whole document for result, which is left unchanged and may be written
    // again; the empty string for a null result.
    std::string writeKsrL(const KsResult* result);
};

#endif
