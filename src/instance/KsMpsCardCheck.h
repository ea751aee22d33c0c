#ifndef KS_INSTANCE_KSMPSCARDCHECK_H
#define KS_INSTANCE_KSMPSCARDCHECK_H

#include <string>

// What the card check makes of an MPS file's text.
struct MpsCardCheck {
    // Empty when CoinMpsIO may read the text; otherwise why not, naming the line.
    std::string error;
    // "max", "min", or empty when the file gives no OBJSENSE section.
    std::string maxOrMin;
};

// Checks every card of an MPS file before CoinMpsIO reads it, and refuses what
// that reader cannot read safely or would read as another model: bytes that are
// not text, cards and fields longer than its buffers, sections it would drop
// (QUADOBJ, CSECTION, SOS, ...), sections out of order and cards missing fields.
// The OBJSENSE section is turned into comment cards in text, since CoinMpsIO
// mishandles it, and its sense is returned.
MpsCardCheck checkMpsCards(std::string& text);

#endif
