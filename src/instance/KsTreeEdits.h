#ifndef KS_INSTANCE_KSTREEEDITS_H
#define KS_INSTANCE_KSTREEEDITS_H

// The few edits the instance makes to its expression trees: joining a row's
// pieces and adding terms under a new plus root.

#include "KsExpressionTree.h"

namespace kstree {

inline KsnLNode* plusOf(KsnLNode* left, KsnLNode* right) {
    auto* plus = new KsnLNodePlus();
    plus->m_children[0] = left;
    plus->m_children[1] = right;
    return plus;
}

inline KsnLNode* variableOf(int index, double coefficient) {
    auto* variable = new KsnLNodeVariable();
    variable->idx = index;
    variable->coef = coefficient;
    return variable;
}

// The tree becomes plus(old root, term).
inline void addToRoot(KsExpressionTree* tree, KsnLNode* term) {
    tree->m_rootNode = plusOf(tree->m_rootNode, term);
    // The variable-index map described the old root.
    tree->m_bVariableIndexesBuilt = false;
}

}  // namespace kstree

#endif
