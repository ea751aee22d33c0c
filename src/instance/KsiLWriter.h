#ifndef KS_INSTANCE_KSILWRITER_H
#define KS_INSTANCE_KSILWRITER_H

#include "KsInstance.h"
#include "KsXmlWriter.h"

#include <string>

// Writes a KsInstance as a KsiL document: repeated neighbours as runs (mult,
// incr), doubles through doubleToString, texts escaped. With m_bWhiteSpace
// each element ends its own line; otherwise the document is one line.
class KsiLWriter : public KsXmlWriter<KsInstance> {
public:
    // The whole document; empty for a null instance. The instance is only
    // read. Arrays that contradict their counts (a start or index array
    // shorter than the section says, values without indexes) throw ErrorClass
    // naming the array.
    std::string writeKsiL(KsInstance* instance);
};

#endif
