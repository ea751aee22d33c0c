#ifndef KS_NL_NLOPERATORS_H
#define KS_NL_NLOPERATORS_H

namespace ksnl {

// The operand rule of one opcode of the file.
struct NlOperator {
    // Fixed operand count, or kListed for operators whose count follows the opcode.
    int arity;
    // For listed operators, the least count the format allows.
    int minimumCount;
    const char* name;

    static constexpr int kInvalid = -1;
    static constexpr int kListed = -2;
};

constexpr int kNlOperatorCount = 76;

// The rule of opcode code; arity kInvalid for codes the format does not define.
const NlOperator& nlOperator(int code);

}  // namespace ksnl

#endif
