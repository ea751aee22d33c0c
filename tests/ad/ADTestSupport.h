/*
 * Shared helpers for the AD tests: they turn a plain function of ADDouble into a recorded ADFun,
 * and a refused call into its message.
 */
#ifndef KS_TEST_ADTESTSUPPORT_H
#define KS_TEST_ADTESTSUPPORT_H

#include "ADFun.h"
#include "ErrorClass.h"

#include <functional>
#include <string>
#include <vector>

namespace adtest {

using ksad::ADDouble;
using ADFunction = std::function<std::vector<ADDouble>(const std::vector<ADDouble>&)>;

// Records F at the point x0.
inline ksad::ADFun record(const ADFunction& F, const std::vector<double>& x0) {
    // If F throws, no ADFun is built and the recording stays active.
    std::vector<ADDouble> x(x0.begin(), x0.end());
    ksad::Independent(x);
    const std::vector<ADDouble> y = F(x);
    return ksad::ADFun(x, y);
}

// The index j must be below n.
inline std::vector<double> unit(std::size_t n, std::size_t j) {
    std::vector<double> e(n, 0.0);
    e[j] = 1.0;
    return e;
}

// Exceptions other than ErrorClass pass through to the caller.
inline std::string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ErrorClass& e) {
        return e.m_sErrorMessage;
    }
    return "<no error>";
}

}  // namespace adtest

#endif
