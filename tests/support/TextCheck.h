#ifndef KS_TEST_TEXTCHECK_H
#define KS_TEST_TEXTCHECK_H

#include <functional>
#include <string>

namespace kstest {

// The bytes of a fixture file; a test failure and the empty string when it cannot be opened.
std::string readTextFile(const std::string& path);

// The text of a written document between its prolog and its end; a test failure
// and the whole document when it does not start and end with them.
std::string documentBody(const std::string& document, const std::string& prolog, const std::string& end);

// The message of the ErrorClass that call throws, "<no error>" when it throws none.
std::string errorMessageOf(const std::function<void()>& call);

}  // namespace kstest

#endif
