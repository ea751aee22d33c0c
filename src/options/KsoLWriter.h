#ifndef KS_KSOLWRITER_H
#define KS_KSOLWRITER_H

#include "KsOption.h"
#include "KsXmlWriter.h"

#include <string>

// Writes option documents (KsoL): no indentation, a line feed after every line,
// doubles through doubleToString, strings escaped for XML.
class KsoLWriter : public KsXmlWriter<KsOption> {
public:
    // The whole document for option; the empty string for a null option. The
    // one change made to the option: a maxTime without unit gets "second".
    std::string writeKsoL(KsOption* option);
};

#endif
