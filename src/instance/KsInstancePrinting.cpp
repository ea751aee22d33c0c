// The instance as text for people: infix expressions, model rows and the
// model listing.

#include "ErrorClass.h"
#include "KsInstance.h"
#include "KsNumberText.h"

#include <cfloat>
#include <string>
#include <utility>
#include <vector>

namespace {

// Turns the instance's rows into readable text. infixOf walks one expression tree and takes the
// text around each operator's operands from a table, while leaves are written outright.
// printModelRow joins a row's linear terms, constant and tree text and puts the constraint bounds
// around them; printModel does so for every objective and constraint and then lists the variables.
// The row lookups depend on prepareDerivatives, which fills the tree maps. Invalid row numbers and
// malformed trees are reported by throwing ErrorClass.
const char kTreeError[] = "There is an error in the KsExpression Tree -- ";

// How an operator writes itself around its operands; message is the fault
// of a missing operand.
struct InfixForm {
    int code;
    const char* open;
    // Written before each operand except the first, so forms for a single operand leave it empty.
    const char* between;
    const char* close;
    const char* message;
};

// With operands x_0 and x_1, code 1005 gives "(x_0*x_1)" and code 1004 over x_0 gives "-x_0". The
// order of entries is free, but a code must appear once, because the lookup stops at the first
// match.
const InfixForm kInfixForms[] = {
    {1001, "(", " + ", ")", "Problem writing plus operater"},
    {1002, "(", " + ", ")", "Problem writing sum operater"},
    {1003, "(", " - ", ")", "Problem writing minus operater"},
    {1004, "-", "", "", "-- Problem writing negate operater"},
    {1005, "(", "*", ")", "Problem writing times operater"},
    {1006, "(", " / ", ")", "Problem writing divide operater"},
    {1009, "(", " ^ ", ")", "Problem writing power operater"},
    {1010, "(", " * ", ")", "Problem writing product operater"},
    {2001, "abs( ", "", ")", "Problem writing abs operater"},
    {2005, "(", "", ")^2", "Problem writing square operater "},
    {2006, "sqrt( ", "", ")", "Problem writing sqrt operater"},
    {2007, "ln( ", "", ")", "Problem writing ln operater"},
    {2010, "exp( ", "", ")", "Problem writing exp operater"},
    {3001, "sin( ", "", ")", "Problem writing sin operater"},
    {3002, "cos( ", "", ")", "Problem writing cos operater "},
    {4010, "min(", " , ", ")", "Problem writing min operater"},
    {4011, "max(", " , ", ")", "Problem writing max operater"},
    {4625, "erf( ", "", ")", "Problem writing erf operater"},
    {7001, "if(", ",", ")", "Problem writing if operater "},
};

// Null means the table has no form for the code; infixOf turns that into an error naming the
// operator's token.
const InfixForm* infixFormOf(int code) {
    for (const InfixForm& form : kInfixForms) {
        if (form.code == code) return &form;
    }
    return nullptr;
}

// Being noreturn matters to infixOf, which goes on to use the child pointer right after the null
// check that calls this.
[[noreturn]] void treeError(const std::string& what) { throw ErrorClass(kTreeError + what); }

// The text of a leaf; false for an operator.
bool appendLeaf(std::string& out, KsnLNode* node) {
    // The node code alone decides the casts below, so it must agree with the node's real class.
    switch (node->m_iNodeCode) {
        case KsnLNodeNumber::kNodeCode:
            out += doubleToString(static_cast<KsnLNodeNumber*>(node)->value);
            return true;
        case KsnLNodePI::kNodeCode:
            out += "PI";
            return true;
        case KsnLNodeE::kNodeCode:
            out += "E";
            return true;
        case KsnLNodeVariable::kNodeCode: {
            const auto* variable = static_cast<KsnLNodeVariable*>(node);
            // Any coefficient other than 1, NaN included, is shown.
            if (variable->coef == 1) {
                out += "x_" + std::to_string(variable->idx);
            } else {
                // The brackets keep coefficient and variable together as one operand. With
                // coefficient 2 on variable 3, a power reads "((2*x_3) ^ ...)"; without them the
                // exponent would seem to apply to x_3 alone.
                out += "(" + doubleToString(variable->coef) + "*x_" + std::to_string(variable->idx) + ")";
            }
            return true;
        }
        default:
            return false;
    }
}

// The tree in infix notation, written into one text in a single walk with an
// explicit stack, so that a deep chain costs linear time and no call depth.
std::string infixOf(KsnLNode* root) {
    // One operator still being written. next is the index of its next operand, and so also the
    // number of operands already started.
    struct Frame {
        KsnLNode* node;
        const InfixForm* form;
        unsigned int next;
    };
    std::string out;
    std::vector<Frame> stack;
    // A variable's children, which are no part of its value, left operands
    // over in the stack form, so such a tree ends with more than one text.
    bool operandsLeftOver = false;
    // Writes a leaf completely, or writes an operator's opening text and pushes a frame for the
    // loop below to finish. Children of a leaf are not walked, only noted.
    auto enter = [&](KsnLNode* node) {
        if (appendLeaf(out, node)) {
            if (node->m_iNumberOfChildren > 0) operandsLeftOver = true;
            return;
        }
        const InfixForm* form = infixFormOf(node->m_iNodeCode);
        if (form == nullptr) throw ErrorClass("operator " + node->getTokenName() + " not supported");
        // Only the if node has its operand count checked; other operators are written with as many
        // children as they report.
        if (form->code == KsnLNodeIf::kNodeCode && node->m_iNumberOfChildren != 3) {
            throw ErrorClass("The if node must have three children");
        }
        out += form->open;
        stack.push_back({node, form, 0u});
    };
    enter(root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        KsnLNode* node = top.node;
        // All operands are done. For code 1001 over x_0 and x_1 the passes add "(", "x_0", " +
        // x_1" and, once next reaches 2, ")", giving "(x_0 + x_1)".
        if (top.next == node->m_iNumberOfChildren) {
            out += top.form->close;
            stack.pop_back();
            continue;
        }
        // A missing child array and a null entry count as the same fault, reported with the
        // operator's own message.
        KsnLNode* child = node->m_children == nullptr ? nullptr : node->m_children[top.next];
        if (child == nullptr) treeError(top.form->message);
        if (top.next > 0) out += top.form->between;
        // Must come before enter, whose push_back can move the frames in memory and leave top
        // dangling.
        ++top.next;
        enter(child);
    }
    // Checked only after the walk, so a missing operand or an unsupported operator is reported in
    // preference to this.
    if (operandsLeftOver) treeError("stack size should be 1 at end");
    return out;
}

// Falls back to "x_" and the index when the variable is absent, out of range or unnamed. Linear
// terms and the variable listing use this name, whereas tree text writes the index form even for
// named variables.
std::string variableName(const KsInstance& instance, int j) {
    const Variables* variables = instance.instanceData != nullptr ? instance.instanceData->variables : nullptr;
    if (variables != nullptr && variables->var != nullptr && j >= 0 && j < variables->numberOfVariables &&
        variables->var[j] != nullptr && !variables->var[j]->name.empty()) {
        return variables->var[j]->name;
    }
    return "x_" + std::to_string(j);
}

// Terms of a row, joined by " + ".
class RowText {
public:
    // The flag, not the length of the text, decides on the separator, so an empty first term would
    // still be followed by " + ". Negative terms keep their sign after it, as in "2*x_0 + -5*x_1".
    void term(const std::string& text) {
        if (m_bWritten) m_sText += " + ";
        m_sText += text;
        m_bWritten = true;
    }
    void linear(const KsInstance& instance, double coefficient, int j) {
        term(doubleToString(coefficient) + "*" + variableName(instance, j));
    }
    std::string& text() { return m_sText; }

private:
    std::string m_sText;
    bool m_bWritten = false;
};

}  // namespace

// Reads the map of document trees, not the modified one. A row whose tree has no root yields an
// empty string, while a row missing from the map throws.
std::string KsInstance::getNonlinearExpressionTreeInInfix(int rowIdx) {
    // Preparing merges the quadratic terms, which can add to the trees and, in an instance with no
    // nl elements, also adds rows to the map searched below.
    if (!m_bDerivativesPrepared) prepareDerivatives();
    if (!m_bExpressionTreesBuilt) getAllNonlinearExpressionTrees();
    if (m_mapExpressionTrees.find(rowIdx) == m_mapExpressionTrees.end()) {
        throw ErrorClass("Error in getNonlinearExpressionTreeInInfix, rowIdx not valid");
    }
    KsExpressionTree* tree = getNonlinearExpressionTree(rowIdx);
    if (tree == nullptr || tree->m_rootNode == nullptr) return std::string();
    return infixOf(tree->m_rootNode);
}

// The tree of the modified map carries the row's quadratic terms, and once
// the Jacobian pattern is built also the linear terms of its variables, so
// the row is printed from it and those linear terms are left out here.
std::string KsInstance::printModelRow(int rowIdx) {
    prepareDerivatives();
    const int constraints = getConstraintNumber();
    const int objectives = getObjectiveNumber();
    // With 3 constraints and 2 objectives the valid rows run from -2 to 2.
    if (rowIdx >= constraints || rowIdx < -objectives) throw ErrorClass("Error in printModelRow, rowIdx not valid");
    const auto found = m_mapExpressionTreesMod.find(rowIdx);
    KsExpressionTree* tree = found != m_mapExpressionTreesMod.end() ? found->second : nullptr;
    // A tree without a root counts as no tree: infixOf is never handed a null root, and no linear
    // term is left out on its account.
    if (tree != nullptr && tree->m_rootNode == nullptr) tree = nullptr;

    RowText row;
    std::string lower;
    std::string upper;
    if (rowIdx >= 0) {
        const double lb = getConstraintLowerBounds()[rowIdx];
        const double ub = getConstraintUpperBounds()[rowIdx];
        // Bounds 1 and 5 give "1 <= " before the row and " <= 5" after it; equal bounds of 4 give
        // only " = 4" after it. A bound at the largest finite double is infinite and is not
        // written.
        if (lb > -DBL_MAX && ub > lb) lower = doubleToString(lb) + " <= ";
        const Constraint* constraint = instanceData->constraints->con[rowIdx];
        if (ub < DBL_MAX) upper = (ub > lb ? " <= " : " = ") + doubleToString(ub) + "  " + constraint->name;
        if (getLinearConstraintCoefficientNumber() >= 1) {
            const SparseMatrix* matrix = getLinearConstraintCoefficientsInRowMajor();
            const std::map<int, int>* inTree =
                m_bJacobianPatternBuilt && tree != nullptr ? tree->collectVariableIndexes() : nullptr;
            // A row's entries end where the next row starts, so starts needs an entry at rowIdx +
            // 1. With starts 0, 2, 5, row 1 covers entries 2 to 4.
            if (matrix != nullptr && rowIdx + 1 < matrix->startSize) {
                for (int k = matrix->starts[rowIdx]; k < matrix->starts[rowIdx + 1]; ++k) {
                    const int j = matrix->indexes[k];
                    if (inTree != nullptr && inTree->count(j) != 0) continue;
                    row.linear(*this, matrix->values[k], j);
                }
            }
        }
        if (constraint->constant != 0) row.term(doubleToString(constraint->constant));
    } else {
        // Maps row -1 to objective 0 and row -2 to objective 1.
        const Objective* objective = instanceData->objectives->obj[-rowIdx - 1];
        // Unlike a constraint's, an objective's linear terms are all written, without looking them
        // up in the tree.
        for (int k = 0; objective != nullptr && objective->coef != nullptr && k < objective->numberOfObjCoef; ++k) {
            const ObjCoef* coef = objective->coef[k];
            if (coef != nullptr) row.linear(*this, coef->value, coef->idx);
        }
        if (objective != nullptr && objective->constant != 0) row.term(doubleToString(objective->constant));
    }
    if (tree != nullptr) row.term(infixOf(tree->m_rootNode));
    return lower + row.text() + upper + "\n";
}

std::string KsInstance::printModel() {
    const int constraints = getConstraintNumber();
    const int objectives = getObjectiveNumber();
    const int variables = getVariableNumber();
    prepareDerivatives();
    std::string out = "\nObjectives:\n";
    const std::string* senses = getObjectiveMaxOrMins();
    // Counts down, so the last objective comes first: two objectives print as row -2, then row -1.
    for (int k = objectives - 1; k >= 0; --k) {
        // Any sense other than exactly "min" is printed as "max".
        out += senses[k] == "min" ? "min " : "max ";
        out += printModelRow(-k - 1);
    }
    out += "\nConstraints:\n";
    for (int i = 0; i < constraints; ++i) out += printModelRow(i);
    out += "\nVariables:\n";
    const char* types = getVariableTypes();
    const double* lower = getVariableLowerBounds();
    const double* upper = getVariableUpperBounds();
    for (int j = 0; j < variables; ++j) {
        out += variableName(*this, j);
        out += " Type = ";
        out += types[j];
        out += "  Lower Bound =  " + doubleToString(lower[j]);
        out += "  Upper Bound =  " + doubleToString(upper[j]);
        out += '\n';
    }
    return out;
}
