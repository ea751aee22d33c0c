#ifndef KS_ERRORCLASS_H
#define KS_ERRORCLASS_H

#include <string>

// The one exception type of the system. Thrown by value, caught by reference;
// a layer that adds nothing rethrows a new ErrorClass with the same message.
class ErrorClass {
public:
    explicit ErrorClass(std::string message) : m_sErrorMessage(std::move(message)) {}

    std::string m_sErrorMessage;
};

#endif
