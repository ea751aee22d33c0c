#ifndef KS_INSTANCE_KSEXPRESSIONTREE_H
#define KS_INSTANCE_KSEXPRESSIONTREE_H

#include "KsnLNode.h"

#include <map>

// One nonlinear expression (the tree of an objective or constraint row) with
// the data the instance's evaluation keeps beside it.
class KsExpressionTree {
public:
    KsExpressionTree();
    ~KsExpressionTree();
    KsExpressionTree(const KsExpressionTree&) = delete;
    KsExpressionTree& operator=(const KsExpressionTree&) = delete;

    // With newX, evaluates the root at x and keeps the value; otherwise
    // returns the value kept from the last evaluation (NaN before the first).
    double calculateFunction(const double* x, bool newX);

    // The variable-index map (index -> rank of first appearance), built on the
    // first call and returned unchanged afterwards; owned by the tree.
    std::map<int, int>* collectVariableIndexes();

    KsnLNode* m_rootNode;
    std::map<int, int>* m_mapVariableIndexes;
    bool m_bVariableIndexesBuilt;
    // The tree holds an operator whose recording depends on the point.
    bool m_bRetapeEachPoint;
    // The destructor deletes the root and with it the whole tree.
    bool m_bOwnsNodes;
    double m_dCachedValue;
};

#endif
