/*
 * Builds expression trees from the leaves up and hangs them in an instance. number and variable
 * make leaves, node<T> joins finished children under a new T, and setTrees stores the roots with
 * their row indexes. Nodes are handed on as raw pointers from new, not copied.
 */
#ifndef KS_BENCH_EXPRESSIONNODES_H
#define KS_BENCH_EXPRESSIONNODES_H

// Expression trees built node by node, for the generated models of the benchmarks.

#include "KsInstance.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace ksbench {

inline KsnLNode* number(double value) {
    auto* node = new KsnLNodeNumber();
    node->value = value;
    return node;
}

inline KsnLNode* variable(int idx) {
    auto* node = new KsnLNodeVariable();
    node->idx = idx;
    return node;
}

template <class T>
KsnLNode* node(std::vector<KsnLNode*> children) {
    KsnLNode* n = new T();
    // A negative arity marks a node that takes any number of children, so its count and array are
    // set here. For other nodes the copy below writes into the array they already have, so
    // children must not outnumber the arity.
    if (n->m_iNodeArity < 0) {
        n->m_iNumberOfChildren = static_cast<unsigned int>(children.size());
        n->m_children = new KsnLNode*[children.size()];
    }
    std::copy(children.begin(), children.end(), n->m_children);
    return n;
}

// One nl element per (row, tree), in this order.
inline void setTrees(KsInstance& instance, const std::vector<std::pair<int, KsnLNode*>>& trees) {
    NonlinearExpressions* s = instance.instanceData->nonlinearExpressions;
    s->numberOfNonlinearExpressions = static_cast<int>(trees.size());
    s->nl = new Nl*[trees.size()];
    for (std::size_t k = 0; k < trees.size(); ++k) {
        Nl* element = s->nl[k] = new Nl();
        element->idx = trees[k].first;
        element->expressionTree = new KsExpressionTree();
        element->expressionTree->m_rootNode = trees[k].second;
    }
}

}  // namespace ksbench

#endif
