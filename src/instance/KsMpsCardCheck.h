#ifndef KS_INSTANCE_KSMPSCARDCHECK_H
#define KS_INSTANCE_KSMPSCARDCHECK_H

#include <cstddef>
#include <string>
#include <vector>

// A stretch of the cards CoinMpsIO gets: whole lines with their line ends,
// from the file's text as they stand or from the cards written anew.
struct MpsCardPiece {
    bool written;
    std::size_t begin;
    std::size_t size;
};

// What the card check makes of an MPS file's text.
struct MpsCardCheck {
    // Empty when CoinMpsIO may read the text; otherwise why not, naming the line.
    std::string error;
    // "max", "min", or empty when the file gives no OBJSENSE section.
    std::string maxOrMin;
    // When it may: the cards it gets, in order. A file's lines go as they
    // stand where they would be read as their check read them; the others
    // are written anew into `written`.
    std::vector<MpsCardPiece> pieces;
    std::string written;
};

// Checks every card of an MPS file before CoinMpsIO reads it, and refuses what
// that reader cannot read safely or would read as another model: bytes that are
// not text, cards and fields longer than its buffers, sections it would drop
// (QUADOBJ, CSECTION, SOS, ...), sections out of order and cards missing fields.
// The OBJSENSE section is handed on as comment cards, since CoinMpsIO
// mishandles it, and its sense is returned.
MpsCardCheck checkMpsCards(const std::string& text);

#endif
