#ifndef KS_AD_ADRECORDING_H
#define KS_AD_ADRECORDING_H

// The operation sequence as it is recorded; shared by the recorder (AD.cpp)
// and the function object that takes it over (ADFun.cpp). Not for callers.

#include "AD.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ksad {

// One code per recorded operation. Each operation has two argument slots;
// V is a variable index, P an index into the parameter values. Operations
// with one parameter operand keep the variable in the first slot, so the
// first slot always names a variable. Unary operations leave the second
// slot unused.
enum class Op : std::uint8_t {
    AddVV,  // a + b
    AddVP,  // a + p
    SubVV,  // a - b
    SubVP,  // a - p
    SubPV,  // p - a
    MulVV,  // a * b
    MulVP,  // a * p
    DivVV,  // a / b
    DivVP,  // a / p
    DivPV,  // p / a
    PowVV,  // a ^ b
    PowVP,  // a ^ p
    PowPV,  // p ^ a
    Neg,
    Abs,
    Log,
    Sqrt,
    Exp,
    Sin,
    Cos,
    Sinh,
    Cosh,
};

// Whether the second argument slot of op names a variable.
inline bool secondIsVariable(Op op) {
    return op == Op::AddVV || op == Op::SubVV || op == Op::MulVV || op == Op::DivVV ||
           op == Op::PowVV;
}

// Whether the second argument slot of op names a parameter.
inline bool secondIsParameter(Op op) {
    switch (op) {
    case Op::AddVP: case Op::SubVP: case Op::SubPV: case Op::MulVP: case Op::DivVP:
    case Op::DivPV: case Op::PowVP: case Op::PowPV:
        return true;
    default:
        return false;
    }
}

struct Recording {
    std::uint32_t id = 0;
    std::int32_t independentCount = 0;
    std::vector<Op> ops;
    std::vector<std::int32_t> args;  // two per operation
    std::vector<double> params;
};

struct ADAccess {
    static std::int32_t index(const ADDouble& v) { return v.m_index; }
    static std::uint32_t recording(const ADDouble& v) { return v.m_recording; }
    static ADDouble variable(double value, std::int32_t index, std::uint32_t recording) {
        ADDouble v(value);
        v.m_index = index;
        v.m_recording = recording;
        return v;
    }
};

// Hands the active recording over to its new owner; null when none is active.
std::unique_ptr<Recording> takeActiveRecording();

}  // namespace ksad

#endif
