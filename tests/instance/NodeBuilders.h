#ifndef KS_TEST_NODEBUILDERS_H
#define KS_TEST_NODEBUILDERS_H

// Small builders for expression trees in tests, in the shape the instance
// grammar leaves them: variable-arity nodes get a children array of their
// child count.

#include "ErrorMessage.h"
#include "KsnLNode.h"

#include <functional>
#include <memory>
#include <vector>

namespace nodetest {

using NodePtr = std::unique_ptr<KsnLNode>;

inline KsnLNode* number(double value) {
    auto* n = new KsnLNodeNumber();
    n->value = value;
    return n;
}

inline KsnLNode* variable(int idx, double coef = 1.0) {
    auto* v = new KsnLNodeVariable();
    v->idx = idx;
    v->coef = coef;
    return v;
}

// Gives node the children in order, allocating the array of a variable-arity node.
inline KsnLNode* withChildren(KsnLNode* node, const std::vector<KsnLNode*>& children) {
    if (node->m_iNodeArity < 0 && !children.empty()) {
        node->m_iNumberOfChildren = static_cast<unsigned int>(children.size());
        node->m_children = new KsnLNode*[children.size()]();
    }
    for (std::size_t k = 0; k < children.size(); ++k) node->m_children[k] = children[k];
    return node;
}

template <class T>
KsnLNode* node(const std::vector<KsnLNode*>& children = {}) {
    return withChildren(new T(), children);
}

// Builds a fresh tree; used where a table case needs its own copy.
using TreeBuilder = std::function<KsnLNode*()>;

using kstest::errorMessageOf;

}  // namespace nodetest

#endif
