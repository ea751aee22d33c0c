#ifndef KS_NL_NLREADER_H
#define KS_NL_NLREADER_H

#include "NlModel.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ksnl {

struct NlReadLimits {
    // Nodes that writing out defined variables at every use may add to the
    // trees beyond the tokens of the file itself.
    std::uint64_t expansionGrowth = 10'000'000;
};

// Reads AMPL nl files, text ("g") and binary ("b"). Every failure is an
// ErrorClass naming the file, where in it (line or byte offset), the segment
// and the reason; nothing of a refused file is kept.
class NlReader {
public:
    // Reads the file, and the names in stub.col and stub.row beside it when they exist.
    static NlModel readFile(const std::string& fileName, const NlReadLimits& limits = NlReadLimits());
    // Reads nl content held in memory; name stands for the file in messages.
    static NlModel readContent(std::string_view content, const std::string& name,
                               const NlReadLimits& limits = NlReadLimits());
};

}  // namespace ksnl

#endif
