/*
 * Reads whole files into strings and writes strings to files through C stdio, turning failures
 * into ErrorClass with the file name in the message. Reading uses the size of a regular file to
 * fill the string in one piece, then goes on until the end of the file or a byte limit. Writing
 * counts as successful only once flush and close have succeeded too.
 */
#include "KsFileUtil.h"

#include "ErrorClass.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// Closes the file however the reading ends.
struct OpenFile {
    std::FILE* file;
    ~OpenFile() {
        if (file != nullptr) std::fclose(file);
    }
};

}  // namespace

std::string KsFileUtil::readFileToString(const char* fileName) {
    return readFileToString(fileName, kMostUnsizedBytes);
}

std::string KsFileUtil::readFileToString(const char* fileName, std::size_t mostUnsizedBytes) {
    const std::string nameText = std::string(fileName == nullptr ? "" : fileName) + "\n";
    OpenFile open{fileName == nullptr ? nullptr : std::fopen(fileName, "r")};
    if (open.file == nullptr) throw ErrorClass(" Could not read the given file: " + nameText);

    struct stat status {};
    // A regular file that reports size 0 counts as unsized, so anything it still gives is read by
    // the loop below.
    const bool sized = fstat(fileno(open.file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
    const std::size_t size = sized ? static_cast<std::size_t>(status.st_size) : 0;
    // An unsigned sum that overflows wraps to less than size; the limit is then the largest
    // size_t.
    const std::size_t most = size + mostUnsizedBytes < size ? SIZE_MAX : size + mostUnsizedBytes;
    std::string content;
    try {
        // A regular file goes in one piece into text of its length; the rest
        // (a pipe, a file that grows meanwhile) is appended.
        if (sized) {
            content.resize(size);
            // The second resize cuts the text to the bytes really read, in case the file became
            // shorter.
            content.resize(std::fread(content.data(), 1, size, open.file));
        }
        char buffer[65536];
        size_t got;
        // Needed after a full sized read too: reading exactly size bytes need not set the
        // end-of-file mark that is tested below.
        while ((got = std::fread(buffer, 1, sizeof buffer, open.file)) > 0) {
            // Subtracting avoids an overflowing sum. With size 10 and an allowance of 5, the limit
            // is 15, and 6 bytes after the first 10 throw.
            if (got > most - content.size()) {
                throw ErrorClass(" The file gives more than " + std::to_string(most) +
                                 " bytes and is not read: " + nameText);
            }
            content.append(buffer, got);
        }
    } catch (const std::bad_alloc&) {
        throw ErrorClass(" There was not enough memory to read the file: " + nameText);
    } catch (const std::length_error&) {
        throw ErrorClass(" There was not enough memory to read the file: " + nameText);
    }
    // fread gives 0 both at the end and on an error; only these marks tell them apart.
    if (std::feof(open.file) == 0 || std::ferror(open.file) != 0) {
        throw ErrorClass(" There was a problem reading the file: " + nameText);
    }
    return content;
}

bool KsFileUtil::writeStringToFile(const std::string& fileName, const std::string& text) {
    const std::string nameText = fileName + "\n";
    // Opening empties an existing file at once, so a later failure leaves it incomplete.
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
    // Buffered bytes may fail only here or at the close, which runs even after a failed write so
    // that the file is released.
    if (std::fflush(file) != 0) written = false;
    if (std::fclose(file) != 0) written = false;
    if (!written) throw ErrorClass(" There was a problem writing the file: " + nameText);
    return true;
}
