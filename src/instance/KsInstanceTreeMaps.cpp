/*
 * Builds the maps from row number to expression tree, and the numberings that derivative
 * evaluation uses. The document's nl elements become one tree per row, the map is copied,
 * quadratic terms are merged into the copy, and the variables found in the trees are numbered.
 * initializeNonlinearStructures runs these steps in that order, and prepareDerivatives then gives
 * each tree a component number. Most steps keep a flag and return early once done, so the order of
 * first execution matters.
 */
#include "KsInstance.h"

#include "ErrorClass.h"
#include "KsTreeEdits.h"

#include <algorithm>
#include <string>
#include <vector>

using kstree::addToRoot;
using kstree::plusOf;
using kstree::variableOf;

// Takes the trees over from the nl elements and joins those that share a row. If elements 0 and 2
// both name row 0, the tree of element 2 gets a plus over both roots and stays in the map. The
// returned map is a copy, but its pointers lead to the instance's own trees.
std::map<int, KsExpressionTree*> KsInstance::getAllNonlinearExpressionTrees() {
    if (m_bExpressionTreesBuilt) return m_mapExpressionTrees;
    // Comes first because the loops below use each element and its tree without a null test.
    checkNonlinearExpressions();
    m_iObjectiveNumberNonlinear = 0;
    m_iConstraintNumberNonlinear = 0;
    const NonlinearExpressions* section = instanceData != nullptr ? instanceData->nonlinearExpressions : nullptr;
    const int count = section != nullptr && section->nl != nullptr ? section->numberOfNonlinearExpressions : 0;
    m_vNlDocumentRoots.clear();
    // Clears every deletion flag and notes each element's own root before the merge below replaces
    // roots.
    for (int i = 0; i < count; ++i) {
        section->nl[i]->m_bDeleteExpressionTree = false;
        m_vNlDocumentRoots.push_back(section->nl[i]->expressionTree->m_rootNode);
    }

    std::map<int, int> lastElementOfRow;
    for (int i = 0; i < count; ++i) {
        Nl* element = section->nl[i];
        const int row = element->idx;
        const auto seen = lastElementOfRow.find(row);
        if (seen != lastElementOfRow.end()) {
            KsExpressionTree* earlier = m_mapExpressionTrees[row];
            KsExpressionTree* tree = element->expressionTree;
            // The earlier root goes first, so three elements a, b and c of one row nest as (a + b)
            // + c in document order.
            tree->m_rootNode = plusOf(earlier->m_rootNode, tree->m_rootNode);
            // The tree now also contains the earlier element's variables, so an index map
            // collected before no longer fits.
            tree->m_bVariableIndexesBuilt = false;
            tree->m_bRetapeEachPoint = tree->m_bRetapeEachPoint || earlier->m_bRetapeEachPoint;
            // Its nodes now hang under the new root; the element deletes only the holder.
            earlier->m_bOwnsNodes = false;
            section->nl[seen->second]->m_bDeleteExpressionTree = true;
        }
        m_mapExpressionTrees[row] = element->expressionTree;
        lastElementOfRow[row] = i;
    }
    // Counts rows rather than elements; two elements of one row count once.
    for (const auto& entry : m_mapExpressionTrees) {
        if (entry.first < 0) {
            ++m_iObjectiveNumberNonlinear;
        } else {
            ++m_iConstraintNumberNonlinear;
        }
    }
    m_bExpressionTreesBuilt = true;
    return m_mapExpressionTrees;
}

// Returns null for a row without a tree, where the postfix variant below throws.
KsExpressionTree* KsInstance::getNonlinearExpressionTree(int rowIdx) {
    getAllNonlinearExpressionTrees();
    const auto found = m_mapExpressionTrees.find(rowIdx);
    return found != m_mapExpressionTrees.end() ? found->second : nullptr;
}

std::vector<KsnLNode*> KsInstance::getNonlinearExpressionTreeInPostfix(int rowIdx) {
    KsExpressionTree* tree = getNonlinearExpressionTree(rowIdx);
    if (tree == nullptr || tree->m_rootNode == nullptr) {
        throw ErrorClass("Error in getNonlinearExpressionTreeInPostfix, rowIdx not valid");
    }
    return tree->m_rootNode->getPostfixFromExpressionTree();
}

bool KsInstance::copyExpressionTreesForModification() {
    if (m_bModifiedTreesCopied) return true;
    getAllNonlinearExpressionTrees();
    // Copies pointers, not trees. A term later added to an existing row therefore shows through
    // both maps, while a row created by the quadratic merge enters only the modified one.
    m_mapExpressionTreesMod = m_mapExpressionTrees;
    m_bModifiedTreesCopied = true;
    return true;
}

bool KsInstance::mergeQuadraticTermsIntoTrees() {
    if (m_bQuadraticTermsMerged) return true;
    const int t = getNumberOfQuadraticTerms();
    if (t <= 0) return true;
    copyExpressionTreesForModification();
    const QuadraticTerms* terms = getQuadraticTerms();
    for (int i = 0; i < t; ++i) {
        const int row = terms->rowIndexes[i];
        KsnLNode* term = new KsnLNodeTimes();
        // The coefficient sits on the first variable and the second gets 1, so 3*x_0*x_1 is built
        // as (3*x_0) times x_1.
        term->m_children[0] = variableOf(terms->varOneIndexes[i], terms->coefficients[i]);
        term->m_children[1] = variableOf(terms->varTwoIndexes[i], 1.0);
        // The first term of a row without a tree creates one and raises the nonlinear count;
        // further terms of that row find it here and are added to its root, so the row is counted
        // once.
        const auto found = m_mapExpressionTreesMod.find(row);
        if (found == m_mapExpressionTreesMod.end()) {
            auto* tree = new KsExpressionTree();
            tree->m_rootNode = term;
            m_mapExpressionTreesMod[row] = tree;
            tree->collectVariableIndexes();
            if (row < 0) {
                ++m_iObjectiveNumberNonlinear;
            } else {
                ++m_iConstraintNumberNonlinear;
            }
        } else {
            addToRoot(found->second, term);
        }
    }
    // With no nl elements the first map is empty, so it takes over the rows made here and lookups
    // through it find the quadratic rows.
    if (getNumberOfNonlinearExpressions() < 1) m_mapExpressionTrees = m_mapExpressionTreesMod;
    m_bQuadraticTermsMerged = true;
    return true;
}

// Gives each variable that occurs in a tree its rank in ascending index order. With 4 variables
// and trees using 3, 1, 7 and -2, the outside list is -2 and 7, and the positions are -2 at 0, 1
// at 1, 3 at 2 and 7 at 3.
void KsInstance::numberNonlinearVariables() {
    if (m_bNonlinearVariableIndexesBuilt) return;
    m_mapNonlinearVariablePositions.clear();
    // Every tree's variables, marked in a table over the variables' indexes
    // (sorted where an index lies outside them) and entered in order at the map's end.
    const int variables = std::max(getVariableNumber(), 0);
    std::vector<char> marked(static_cast<std::size_t>(variables), 0);
    std::vector<int> outside;
    for (const auto& entry : m_mapExpressionTreesMod) {
        for (const auto& variable : *entry.second->collectVariableIndexes()) {
            const int idx = variable.first;
            if (idx >= 0 && idx < variables) {
                marked[static_cast<std::size_t>(idx)] = 1;
            } else {
                outside.push_back(idx);
            }
        }
    }
    std::sort(outside.begin(), outside.end());
    outside.erase(std::unique(outside.begin(), outside.end()), outside.end());
    // The end hint is cheap only while indexes arrive in ascending order, hence the three passes
    // below: negative indexes, those in the table, then those above it.
    auto enter = [this](int idx) { m_mapNonlinearVariablePositions.emplace_hint(m_mapNonlinearVariablePositions.end(), idx, 0); };
    // No index in outside lies within the table, so the first one not below 0 is already past the
    // table's end.
    const auto firstAbove = std::lower_bound(outside.begin(), outside.end(), 0);
    std::for_each(outside.begin(), firstAbove, enter);
    for (int idx = 0; idx < variables; ++idx) {
        if (marked[static_cast<std::size_t>(idx)]) enter(idx);
    }
    std::for_each(firstAbove, outside.end(), enter);
    const int n = static_cast<int>(m_mapNonlinearVariablePositions.size());
    delete[] m_miNonlinearVariableIndexes;
    m_miNonlinearVariableIndexes = new int[static_cast<std::size_t>(n)];
    int position = 0;
    // Fills both directions at once: the array leads from position to variable index, the map from
    // index to position.
    for (auto& entry : m_mapNonlinearVariablePositions) {
        m_miNonlinearVariableIndexes[position] = entry.first;
        entry.second = position++;
    }
    m_iNumberOfNonlinearVariables = n;
    m_bNonlinearVariableIndexesBuilt = true;
}

// Numbering before the quadratic terms are merged would miss their variables,
// so the numbering is only ever made as the last step of the initialisation.
std::map<int, int> KsInstance::getNonlinearVariablePositions() {
    initializeNonlinearStructures();
    return m_mapNonlinearVariablePositions;
}

bool KsInstance::initializeNonlinearStructures() {
    // The flag is set only at the end, so a call that throws midway is not taken for finished and
    // a later call goes through the steps again.
    if (m_bNonlinearStructuresReady) return true;
    processVariables();
    processObjectives();
    processConstraints();
    // The cached counts stay as first read: the per-row arrays were sized by them.
    const int m = getConstraintNumber();
    const int k = getObjectiveNumber();
    copyExpressionTreesForModification();
    for (const auto& entry : m_mapExpressionTreesMod) entry.second->collectVariableIndexes();
    if (getNumberOfQuadraticTerms() > 0) mergeQuadraticTermsIntoTrees();
    numberNonlinearVariables();
    getDenseObjectiveCoefficients();
    // The empty parentheses set the values to zero; arrays that already exist are kept.
    if (m_mdConstraintFunctionValues == nullptr && m > 0) m_mdConstraintFunctionValues = new double[m]();
    if (m_mdObjectiveFunctionValues == nullptr && k > 0) m_mdObjectiveFunctionValues = new double[k]();
    m_bNonlinearStructuresReady = true;
    m_bProcessVariables = true;
    m_bProcessObjectives = true;
    m_bProcessConstraints = true;
    m_bExpressionTreesBuilt = true;
    m_bModifiedTreesCopied = true;
    return true;
}

std::map<int, KsExpressionTree*> KsInstance::getAllNonlinearExpressionTreesMod() {
    if (!m_bModifiedTreesBuilt) {
        initializeNonlinearStructures();
        m_bModifiedTreesBuilt = true;
    }
    return m_mapExpressionTreesMod;
}

// Lists the rows of the modified map in ascending order, so objectives come before constraints,
// for example -2, -1, 0, 3. The instance keeps the array and callers must not delete it.
int* KsInstance::getNonlinearExpressionTreeModIndexes() {
    if (m_bNonlinearExpressionTreeModIndexesProcessed) return m_miNonlinearExpressionTreeModIndexes;
    const std::map<int, KsExpressionTree*> trees = getAllNonlinearExpressionTreesMod();
    m_bNonlinearExpressionTreeModIndexesProcessed = true;
    m_iNumberOfNonlinearExpressionTreeModIndexes = static_cast<int>(trees.size());
    delete[] m_miNonlinearExpressionTreeModIndexes;
    m_miNonlinearExpressionTreeModIndexes = new int[trees.size()];
    int i = 0;
    for (const auto& entry : trees) m_miNonlinearExpressionTreeModIndexes[i++] = entry.first;
    return m_miNonlinearExpressionTreeModIndexes;
}

int KsInstance::getNumberOfNonlinearExpressionTreeModIndexes() {
    // Called for its effect: it sets the count returned below.
    getNonlinearExpressionTreeModIndexes();
    return m_iNumberOfNonlinearExpressionTreeModIndexes;
}

// Starts each objective's gradient from its dense linear coefficients. Arrays are allocated once,
// but the coefficients are copied again on every call, overwriting whatever the gradients held.
bool KsInstance::allocateObjectiveGradients() {
    double** dense = getDenseObjectiveCoefficients();
    const int k = getObjectiveNumber();
    const int n = getVariableNumber();
    if (k <= 0) {
        m_mmdObjectiveGradients = nullptr;
        return true;
    }
    if (m_mmdObjectiveGradients == nullptr) m_mmdObjectiveGradients = new double*[k]();
    for (int i = 0; i < k; ++i) {
        double*& gradient = m_mmdObjectiveGradients[i];
        // A negative variable count is raised to 0, since converting it to size_t would ask for an
        // enormous array.
        if (gradient == nullptr) gradient = new double[static_cast<std::size_t>(std::max(n, 0))]();
        if (dense != nullptr) std::copy(dense[i], dense[i] + std::max(n, 0), gradient);
    }
    return true;
}

// Numbers the trees of the modified map in row order as components. For rows -1, 0 and 2 with 3
// constraints and 1 objective, the components are 0, 1 and 2, the constraint table holds 1, -1, 2
// and the objective table holds 0. An entry of -1 marks a row without a tree.
bool KsInstance::prepareDerivatives() {
    if (m_bDerivativesPrepared) return true;
    initializeNonlinearStructures();
    allocateObjectiveGradients();
    numberNonlinearVariables();
    const int m = getConstraintNumber();
    const int k = getObjectiveNumber();
    m_viConstraintComponent.assign(static_cast<std::size_t>(std::max(m, 0)), -1);
    m_viObjectiveComponent.assign(static_cast<std::size_t>(std::max(k, 0)), -1);
    int component = 0;
    for (const auto& entry : m_mapExpressionTreesMod) {
        const int row = entry.first;
        // One tree that needs it sets the flag for the whole instance.
        if (entry.second->m_bRetapeEachPoint) m_bRetapeEachPoint = true;
        m_mapADFunctionRowIndex.emplace(row, component);
        if (row >= 0) {
            // The row is used directly as an index, so map rows must lie below the constraint
            // count and, for objectives, not below minus the objective count.
            m_viConstraintComponent[static_cast<std::size_t>(row)] = component;
        } else {
            m_viObjectiveComponent[static_cast<std::size_t>(-row - 1)] = component;
        }
        // These two vectors are indexed by component and lead back to tree and row. They are only
        // appended to, so the early return above also keeps them from growing twice.
        m_vComponentTrees.push_back(entry.second);
        m_viComponentRows.push_back(row);
        ++component;
    }
    // The domain has one entry per numbered nonlinear variable, the range one per component.
    m_vdZeroDomainVector.assign(static_cast<std::size_t>(m_iNumberOfNonlinearVariables), 0.0);
    m_vdZeroRangeVector.assign(m_mapExpressionTreesMod.size(), 0.0);
    m_vbObjectiveGradientsCurrent.assign(static_cast<std::size_t>(std::max(k, 0)), false);
    m_bDerivativesPrepared = true;
    return true;
}
