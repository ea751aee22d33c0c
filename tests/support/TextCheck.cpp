/*
 * Loads fixtures, cuts a document down to its middle and turns a thrown ErrorClass into a
 * comparable string. File and document mismatches are non-fatal gtest failures, so the helpers
 * still return a value.
 */
#include "TextCheck.h"

#include "ErrorClass.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kstest {

std::string readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string documentBody(const std::string& document, const std::string& prolog, const std::string& end) {
    EXPECT_EQ(document.substr(0, prolog.size()), prolog);
    // With a 5-byte document, a 4-byte prolog and a 3-byte end, the length 5 - 4 - 3 below would
    // wrap around.
    if (document.size() < prolog.size() + end.size()) {
        ADD_FAILURE() << "document shorter than its prolog and end:\n" << document;
        return document;
    }
    EXPECT_EQ(document.substr(document.size() - end.size()), end);
    return document.substr(prolog.size(), document.size() - prolog.size() - end.size());
}

std::string errorMessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ErrorClass& e) {
        return e.m_sErrorMessage;
    }
    return "<no error>";
}

}  // namespace kstest
