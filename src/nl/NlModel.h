#ifndef KS_NL_NLMODEL_H
#define KS_NL_NLMODEL_H

#include <cstdint>
#include <string>
#include <vector>

namespace ksnl {

// One token of an expression in prefix order: an operator followed by its
// operands, each a complete expression. Operators keep the file's opcode.
struct NlToken {
    static constexpr int kNumber = -1;
    static constexpr int kVariable = -2;

    // An opcode (0 and up), kNumber or kVariable.
    int op;
    // Operators: the number of operands; variables: the index, where indexes
    // from the number of variables on are defined variables; numbers: the
    // position of the constant in NlModel::numbers.
    int arg;
};

// Tokens [begin, end) of NlModel::tokens.
struct NlRange {
    std::int64_t begin = 0;
    std::int64_t end = 0;

    bool isNumber(const std::vector<NlToken>& tokens) const {
        return end == begin + 1 && tokens[begin].op == NlToken::kNumber;
    }
};

struct NlLinearTerm {
    int var;
    double coef;
};

// A defined variable: the sum of its linear terms and its expression.
struct NlDefinedVariable {
    NlRange expression;
    // Terms [termsBegin, termsEnd) of NlModel::definedTerms.
    std::int64_t termsBegin = 0;
    std::int64_t termsEnd = 0;
    // Nodes of its tree once every defined variable in it is written out.
    std::uint64_t expandedSize = 0;
};

// The ten header lines; counts a file leaves out are 0.
struct NlHeader {
    char format = 'g';
    std::vector<int> options;
    double vbtol = 0.0;
    int nVar = 0, nCon = 0, nObj = 0, nRanges = 0, nEqn = 0, nLcon = 0;
    int nlc = 0, nlo = 0;
    std::int64_t nComplementarity = 0;
    int nlnc = 0, lnc = 0;
    int nlvc = 0, nlvo = 0, nlvb = 0;
    int nwv = 0, nfunc = 0, arith = 0, flags = 0;
    int nbv = 0, niv = 0, nlvbi = 0, nlvci = 0, nlvoi = 0;
    std::int64_t nzc = 0, nzo = 0;
    int maxRowNameLength = 0, maxColNameLength = 0;
    int comb = 0, comc = 0, como = 0, comc1 = 0, como1 = 0;

    // Summed wide: a malformed header may hold counts whose sum no int holds.
    std::int64_t definedVariableCount() const {
        return static_cast<std::int64_t>(comb) + comc + como + comc1 + como1;
    }
    // Defined variables of the groups used by several rows, which come first.
    int sharedDefinedVariableCount() const { return comb + comc + como; }
};

// What an nl file says about its model. Infinite bounds are infinities.
struct NlModel {
    NlHeader header;

    std::vector<double> variableLower, variableUpper;
    std::vector<double> constraintLower, constraintUpper;

    std::vector<NlToken> tokens;
    std::vector<double> numbers;
    std::vector<NlRange> constraintExpressions;
    std::vector<NlRange> objectiveExpressions;
    // Per objective: 1 to maximise, 0 to minimise.
    std::vector<int> objectiveMaximise;
    // Objective k's linear terms are [objectiveTermStarts[k], objectiveTermStarts[k+1]).
    std::vector<std::int64_t> objectiveTermStarts;
    std::vector<NlLinearTerm> objectiveTerms;

    // The constraint coefficients by columns, rows ascending within a column;
    // zeros kept as the file gives them.
    std::vector<int> columnStarts;
    std::vector<int> rowIndexes;
    std::vector<double> values;

    std::vector<NlDefinedVariable> definedVariables;
    std::vector<NlLinearTerm> definedTerms;

    // The starting point: a value per variable, and whether the file gave it.
    std::vector<double> startingPoint;
    std::vector<char> startingPointGiven;

    // From stub.col and stub.row when present; empty strings otherwise.
    std::vector<std::string> variableNames, constraintNames, objectiveNames;

    // Nodes of all constraint and objective trees with defined variables written out.
    std::uint64_t expandedSize = 0;

    double numberOf(const NlToken& token) const { return numbers[token.arg]; }
    // The expression's value when it is a lone number, else 0.
    double constantOf(const NlRange& r) const { return r.isNumber(tokens) ? numberOf(tokens[r.begin]) : 0.0; }
    double objectiveConstant(int k) const { return constantOf(objectiveExpressions[k]); }
};

}  // namespace ksnl

#endif
