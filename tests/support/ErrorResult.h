#ifndef KS_TEST_ERRORRESULT_H
#define KS_TEST_ERRORRESULT_H

// For tests that link the results library: the KsrL document of an error
// result carrying message, as a service method writes it.

#include "KsResult.h"
#include "KsrLWriter.h"

#include <string>

namespace kstest {

inline std::string errorResultDocument(const std::string& message) {
    KsResult result;
    result.setGeneralStatusType("error");
    result.setGeneralMessage(message);
    KsrLWriter writer;
    return writer.writeKsrL(&result);
}

}  // namespace kstest

#endif
