#ifndef KS_AD_AD_H
#define KS_AD_AD_H

#include "ADOp.h"

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

// Operator-overloading automatic differentiation: AD values record their
// operations onto the active recording, which an ADFun (ADFun.h) then owns.
namespace ksad {

// A scalar that is either a parameter (a constant of the recording: no
// derivative, nothing recorded) or a variable of the recording that made it.
// Trivially copyable; the default value is the parameter 0.
class ADDouble {
public:
    ADDouble() = default;
    // Implicit, so that double constants mix with AD values in expressions.
    ADDouble(double value) : m_value(value) {}

    // For a variable, the value it had while being recorded.
    double value() const { return m_value; }
    bool isVariable() const { return m_index >= 0; }

    ADDouble& operator+=(const ADDouble& other);
    ADDouble& operator-=(const ADDouble& other);
    ADDouble& operator*=(const ADDouble& other);
    ADDouble& operator/=(const ADDouble& other);

private:
    friend struct ADAccess;

    double m_value = 0.0;
    std::int32_t m_index = -1;       // tape variable, -1 for a parameter
    std::uint32_t m_recording = 0;   // the recording a variable belongs to
};

// The spelling the expression-tree code uses: AD<double>.
template <class Base>
using AD = std::enable_if_t<std::is_same<Base, double>::value, ADDouble>;

// Starts a recording on x: x[j] becomes independent variable j, keeping its
// value. There is one active recording per process (the system is single
// threaded). Any unfinished recording is discarded first, so one abandoned
// by an exception never disturbs the next. x may be empty.
void Independent(std::vector<ADDouble>& x);

// Discards the active recording, if any; its variables can no longer be used.
void AbortRecording();

// True between Independent and the ADFun that ends the recording.
bool isRecording();

namespace detail {
// Append one operation with result value z to the active recording; they
// throw ErrorClass when an operand variable belongs to no active recording.
ADDouble recordBinary(Op op, const ADDouble& a, const ADDouble& b, double z);
ADDouble recordWithParameter(Op op, const ADDouble& v, double p, double z);
ADDouble recordUnary(Op op, const ADDouble& v, double z);

inline ADDouble unary(Op op, const ADDouble& x, double z) {
    return x.isVariable() ? recordUnary(op, x, z) : ADDouble(z);
}
}  // namespace detail

// Parameter operands that leave the result unchanged (adding 0, multiplying
// by 1) or fixed (multiplying by 0) record nothing, so such terms never show
// up in derivatives or sparsity patterns. Operations among parameters are
// plain arithmetic.

inline ADDouble operator+(const ADDouble& a, const ADDouble& b) {
    const double z = a.value() + b.value();
    if (!a.isVariable()) {
        if (!b.isVariable()) return ADDouble(z);
        if (a.value() == 0.0) return b;
        return detail::recordWithParameter(Op::AddVP, b, a.value(), z);
    }
    if (!b.isVariable()) {
        if (b.value() == 0.0) return a;
        return detail::recordWithParameter(Op::AddVP, a, b.value(), z);
    }
    return detail::recordBinary(Op::AddVV, a, b, z);
}

inline ADDouble operator-(const ADDouble& a, const ADDouble& b) {
    const double z = a.value() - b.value();
    if (!a.isVariable()) {
        if (!b.isVariable()) return ADDouble(z);
        if (a.value() == 0.0) return detail::recordUnary(Op::Neg, b, -b.value());
        return detail::recordWithParameter(Op::SubPV, b, a.value(), z);
    }
    if (!b.isVariable()) {
        if (b.value() == 0.0) return a;
        return detail::recordWithParameter(Op::SubVP, a, b.value(), z);
    }
    return detail::recordBinary(Op::SubVV, a, b, z);
}

inline ADDouble operator*(const ADDouble& a, const ADDouble& b) {
    if (!a.isVariable()) {
        if (!b.isVariable()) return ADDouble(a.value() * b.value());
        if (a.value() == 0.0) return ADDouble(0.0);
        if (a.value() == 1.0) return b;
        return detail::recordWithParameter(Op::MulVP, b, a.value(), a.value() * b.value());
    }
    if (!b.isVariable()) {
        if (b.value() == 0.0) return ADDouble(0.0);
        if (b.value() == 1.0) return a;
        return detail::recordWithParameter(Op::MulVP, a, b.value(), a.value() * b.value());
    }
    return detail::recordBinary(Op::MulVV, a, b, a.value() * b.value());
}

inline ADDouble operator/(const ADDouble& a, const ADDouble& b) {
    const double z = a.value() / b.value();
    if (!a.isVariable()) {
        if (!b.isVariable()) return ADDouble(z);
        if (a.value() == 0.0) return ADDouble(0.0);
        return detail::recordWithParameter(Op::DivPV, b, a.value(), z);
    }
    if (!b.isVariable()) {
        if (b.value() == 1.0) return a;
        return detail::recordWithParameter(Op::DivVP, a, b.value(), z);
    }
    return detail::recordBinary(Op::DivVV, a, b, z);
}

inline ADDouble operator-(const ADDouble& a) { return detail::unary(Op::Neg, a, -a.value()); }

inline ADDouble& ADDouble::operator+=(const ADDouble& other) { return *this = *this + other; }
inline ADDouble& ADDouble::operator-=(const ADDouble& other) { return *this = *this - other; }
inline ADDouble& ADDouble::operator*=(const ADDouble& other) { return *this = *this * other; }
inline ADDouble& ADDouble::operator/=(const ADDouble& other) { return *this = *this / other; }

inline ADDouble pow(const ADDouble& x, const ADDouble& y) {
    const double z = std::pow(x.value(), y.value());
    if (!x.isVariable()) {
        if (!y.isVariable()) return ADDouble(z);
        return detail::recordWithParameter(Op::PowPV, y, x.value(), z);
    }
    if (!y.isVariable()) return detail::recordWithParameter(Op::PowVP, x, y.value(), z);
    return detail::recordBinary(Op::PowVV, x, y, z);
}

inline ADDouble log(const ADDouble& x) { return detail::unary(Op::Log, x, std::log(x.value())); }
inline ADDouble sqrt(const ADDouble& x) { return detail::unary(Op::Sqrt, x, std::sqrt(x.value())); }
inline ADDouble sin(const ADDouble& x) { return detail::unary(Op::Sin, x, std::sin(x.value())); }
inline ADDouble cos(const ADDouble& x) { return detail::unary(Op::Cos, x, std::cos(x.value())); }
inline ADDouble exp(const ADDouble& x) { return detail::unary(Op::Exp, x, std::exp(x.value())); }
// Derivative sign(x), with sign(0) = 0.
inline ADDouble abs(const ADDouble& x) { return detail::unary(Op::Abs, x, std::fabs(x.value())); }
inline ADDouble sinh(const ADDouble& x) { return detail::unary(Op::Sinh, x, std::sinh(x.value())); }
inline ADDouble cosh(const ADDouble& x) { return detail::unary(Op::Cosh, x, std::cosh(x.value())); }
// Equal to sinh(x) / cosh(x), but finite where sinh and cosh overflow.
inline ADDouble tanh(const ADDouble& x) { return detail::unary(Op::Tanh, x, std::tanh(x.value())); }

}  // namespace ksad

#endif
