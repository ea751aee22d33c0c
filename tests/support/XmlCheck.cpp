/*
 * Checks a document by writing it to a temporary file, running xmllint on it through the shell and
 * turning the exit status into a gtest result.
 */
#include "XmlCheck.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kstest {

::testing::AssertionResult isWellFormedXml(const std::string& document) {
    char docPath[] = "/tmp/ks_xmlcheck_XXXXXX";
    const int fd = mkstemp(docPath);
    if (fd < 0) return ::testing::AssertionFailure() << "cannot create a temporary file";
    close(fd);
    {
        // Leaving this scope closes the stream, so the bytes are flushed before xmllint opens the
        // file.
        std::ofstream out(docPath, std::ios::binary);
        out << document;
    }
    const std::string errPath = std::string(docPath) + ".err";
    const std::string command = "xmllint --noout '" + std::string(docPath) + "' 2> '" + errPath + "'";
    const int status = std::system(command.c_str());
    std::ifstream errIn(errPath);
    std::stringstream complaint;
    complaint << errIn.rdbuf();
    // The complaint is already in memory, so both files can go before either return.
    std::remove(docPath);
    std::remove(errPath.c_str());
    if (status == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not well-formed XML:\n" << complaint.str() << "\ndocument:\n" << document;
}

}  // namespace kstest
