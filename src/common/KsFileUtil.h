#ifndef KS_KSFILEUTIL_H
#define KS_KSFILEUTIL_H

#include <string>

// Whole-file reading and writing for the documents the driver handles.
class KsFileUtil {
public:
    // The whole content of the named file. Throws ErrorClass when the file
    // cannot be opened or a read fails before the end of the file.
    std::string readFileToString(const char* fileName);

    // Replaces the content of the named file by text, leaving out NUL
    // characters. Throws ErrorClass when the file cannot be opened or when
    // any part of the text does not reach the file (short write, failed close).
    bool writeStringToFile(const std::string& fileName, const std::string& text);
};

#endif
