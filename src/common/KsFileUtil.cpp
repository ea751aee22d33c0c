#include "KsFileUtil.h"

#include "ErrorClass.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

std::string KsFileUtil::readFileToString(const char* fileName) {
    const std::string nameText = std::string(fileName == nullptr ? "" : fileName) + "\n";
    std::FILE* file = fileName == nullptr ? nullptr : std::fopen(fileName, "r");
    if (file == nullptr) throw ErrorClass(" Could not read the given file: " + nameText);

    // A regular file is read in one piece into text of its length; whatever
    // else there is (a pipe, a file that grows meanwhile) by appending.
    std::string content;
    struct stat status {};
    if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        content.resize(static_cast<size_t>(status.st_size));
        content.resize(std::fread(content.data(), 1, content.size(), file));
    }
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
    const bool reachedEnd = std::feof(file) != 0 && std::ferror(file) == 0;
    std::fclose(file);
    if (!reachedEnd) throw ErrorClass(" There was a problem reading the file: " + nameText);
    return content;
}

bool KsFileUtil::writeStringToFile(const std::string& fileName, const std::string& text) {
    const std::string nameText = fileName + "\n";
    std::FILE* file = std::fopen(fileName.c_str(), "w");
    if (file == nullptr) throw ErrorClass(" There was a problem opening the file: " + nameText);

    // NUL characters are left out; everything between them goes out in one piece.
    bool written = true;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && written) {
        const char* nul = static_cast<const char*>(std::memchr(p, '\0', static_cast<size_t>(end - p)));
        const char* stop = nul == nullptr ? end : nul;
        const size_t length = static_cast<size_t>(stop - p);
        if (length > 0 && std::fwrite(p, 1, length, file) != length) written = false;
        p = nul == nullptr ? end : nul + 1;
    }
    if (std::fflush(file) != 0) written = false;
    if (std::fclose(file) != 0) written = false;
    if (!written) throw ErrorClass(" There was a problem writing the file: " + nameText);
    return true;
}
