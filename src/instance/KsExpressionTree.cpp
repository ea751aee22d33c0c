/*
 * Evaluates an expression through its root node and keeps two results beside it, the last value
 * and the map of variable indexes, so that repeated requests need not walk the tree again.
 */
#include "KsExpressionTree.h"

#include <limits>

KsExpressionTree::KsExpressionTree()
    : m_rootNode(nullptr),
      m_mapVariableIndexes(nullptr),
      m_bVariableIndexesBuilt(false),
      m_bRetapeEachPoint(false),
      m_bOwnsNodes(true),
      m_dCachedValue(std::numeric_limits<double>::quiet_NaN()) {}

KsExpressionTree::~KsExpressionTree() {
    // When m_bOwnsNodes is false the nodes must be released elsewhere; the index map is deleted
    // either way.
    if (m_bOwnsNodes) delete m_rootNode;
    m_rootNode = nullptr;
    delete m_mapVariableIndexes;
    m_mapVariableIndexes = nullptr;
}

double KsExpressionTree::calculateFunction(const double* x, bool newX) {
    if (newX) {
        m_dCachedValue =
            m_rootNode != nullptr ? m_rootNode->calculateFunction(x) : std::numeric_limits<double>::quiet_NaN();
    }
    return m_dCachedValue;
}

std::map<int, int>* KsExpressionTree::collectVariableIndexes() {
    // Clearing the flag forces a rebuild, which deletes the old map and invalidates pointers
    // returned earlier.
    if (m_bVariableIndexesBuilt && m_mapVariableIndexes != nullptr) return m_mapVariableIndexes;
    delete m_mapVariableIndexes;
    m_mapVariableIndexes = new std::map<int, int>();
    if (m_rootNode != nullptr) m_rootNode->collectVariableIndexes(*m_mapVariableIndexes);
    m_bVariableIndexesBuilt = true;
    return m_mapVariableIndexes;
}
