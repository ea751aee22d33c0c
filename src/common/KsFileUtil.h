#ifndef KS_KSFILEUTIL_H
#define KS_KSFILEUTIL_H

#include <cstddef>
#include <string>

// Whole-file reading and writing for the documents the driver handles.
class KsFileUtil {
public:
    // What a file may give beyond its size on disk: all of a pipe or device,
    // which has no size and may never end (/dev/zero), and the growth of a
    // regular file while it is read.
    static constexpr std::size_t kMostUnsizedBytes = std::size_t{1} << 30;

    // The whole content of the named file. Throws ErrorClass when the file
    // cannot be opened, a read fails before the end of the file, the file
    // gives more than its size and mostUnsizedBytes together, or memory runs
    // out while it is read.
    std::string readFileToString(const char* fileName);
    std::string readFileToString(const char* fileName, std::size_t mostUnsizedBytes);

    // Replaces the content of the named file by text, leaving out NUL
    // characters. Throws ErrorClass when the file cannot be opened or when
    // any part of the text does not reach the file (short write, failed close).
    bool writeStringToFile(const std::string& fileName, const std::string& text);
};

#endif
