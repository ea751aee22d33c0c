#ifndef KS_AD_AD_H
#define KS_AD_AD_H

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

ADDouble operator+(const ADDouble& a, const ADDouble& b);
ADDouble operator-(const ADDouble& a, const ADDouble& b);
ADDouble operator*(const ADDouble& a, const ADDouble& b);
ADDouble operator/(const ADDouble& a, const ADDouble& b);
ADDouble operator-(const ADDouble& a);

ADDouble pow(const ADDouble& x, const ADDouble& y);
ADDouble log(const ADDouble& x);
ADDouble sqrt(const ADDouble& x);
ADDouble sin(const ADDouble& x);
ADDouble cos(const ADDouble& x);
ADDouble exp(const ADDouble& x);
// Derivative sign(x), with sign(0) = 0.
ADDouble abs(const ADDouble& x);
ADDouble sinh(const ADDouble& x);
ADDouble cosh(const ADDouble& x);

// Starts a recording on x: x[j] becomes independent variable j, keeping its
// value. Any unfinished recording is discarded first, so one abandoned by an
// exception never disturbs the next. x may be empty.
void Independent(std::vector<ADDouble>& x);

// Discards the active recording, if any; its variables can no longer be used.
void AbortRecording();

// True between Independent and the ADFun that ends the recording.
bool isRecording();

}  // namespace ksad

#endif
