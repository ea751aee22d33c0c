// Feeds arbitrary bytes to the nl reader, text and binary alike (the first
// byte of the header decides). A refused file is a normal outcome; only
// crashes, sanitizer reports, hangs and leaks are faults.

#include "ErrorClass.h"
#include "NlReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    try {
        const ksnl::NlModel model = ksnl::NlReader::readContent(content, "fuzz.nl");
        // What the converter walks must hold together: every expression ends inside the tokens.
        for (const ksnl::NlRange& r : model.constraintExpressions) {
            if (r.begin > r.end || r.end > static_cast<std::int64_t>(model.tokens.size())) __builtin_trap();
        }
        if (model.columnStarts.back() != static_cast<int>(model.rowIndexes.size())) __builtin_trap();
    } catch (const ErrorClass&) {
    }
    return 0;
}
