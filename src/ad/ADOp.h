#ifndef KS_AD_ADOP_H
#define KS_AD_ADOP_H

#include <cstddef>
#include <cstdint>

namespace ksad {

// One code per recorded operation. Each operation has two operands: V a
// variable, P a parameter. Operations with one parameter operand keep the
// variable first, so the first operand always is a variable. Unary
// operations have no second operand.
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
    Tanh,
};

constexpr std::size_t kOpCodes = static_cast<std::size_t>(Op::Tanh) + 1;

enum class Operand : std::uint8_t { Variable, Parameter, None };

// What the second operand of op is.
constexpr Operand secondOperand(Op op) {
    switch (op) {
    case Op::AddVV: case Op::SubVV: case Op::MulVV: case Op::DivVV: case Op::PowVV:
        return Operand::Variable;
    case Op::AddVP: case Op::SubVP: case Op::SubPV: case Op::MulVP: case Op::DivVP:
    case Op::DivPV: case Op::PowVP: case Op::PowPV:
        return Operand::Parameter;
    default:
        return Operand::None;
    }
}

}  // namespace ksad

#endif
