#ifndef KS_TEST_ERRORMESSAGE_H
#define KS_TEST_ERRORMESSAGE_H

#include "ErrorClass.h"

#include <functional>
#include <string>

namespace kstest {

// The message of the ErrorClass the action throws, or "<no error>".
inline std::string errorMessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ErrorClass& e) {
        return e.m_sErrorMessage;
    }
    return "<no error>";
}

}  // namespace kstest

#endif
