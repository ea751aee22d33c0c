#include "KsInstance.h"

#include "ErrorClass.h"
#include "KsTreeEdits.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

namespace {

// Up to this many nonlinear variables the Hessian pattern is also kept as
// N x N booleans; beyond, only as rows, whose size follows the entries.
constexpr std::size_t kDenseHessianPatternLimit = 2048;

std::size_t sizeOf(int count) { return count > 0 ? static_cast<std::size_t>(count) : 0u; }

// A colouring may cost what this many sweeps of the whole tape, one per
// item, would: dense rows make the colouring cubic in their length, where
// one column per group is about as good.
constexpr double kColouringSweeps = 64.0;

double colouringWorkLimit(const ksad::ADFun* f, int items) {
    return kColouringSweeps * static_cast<double>(items) * static_cast<double>(f != nullptr ? f->size_var() : 0u);
}

// Calls f(i, j) for the entries j >= i of the pattern, row by row: the
// order of the Hessian record's entries.
template <class F>
void forEachUpperEntry(const ksad::SparsityRows& rows, F f) {
    for (std::size_t i = 0; i < rows.rowCount(); ++i) {
        for (std::size_t k = rows.starts[i]; k < rows.starts[i + 1]; ++k) {
            const std::size_t j = static_cast<std::size_t>(rows.columns[k]);
            if (j >= i) f(i, j);
        }
    }
}

}  // namespace

// ---- the tape ----

bool KsInstance::recordADFunction(const std::vector<double>& vdX) {
    if (m_bADFunctionRecorded) return true;
    prepareDerivatives();
    // The pattern moves linear terms into the trees, and the tape must hold them.
    getJacobianSparsityPattern();
    const std::size_t n = sizeOf(m_iNumberOfNonlinearVariables);
    // With no variable in any tree the rows are constants, taken from the trees.
    if (n == 0) return true;
    if (vdX.size() != n) {
        throw ErrorClass("recordADFunction(): the point must have " + std::to_string(n) +
                         " values, one per nonlinear variable");
    }
    std::unique_ptr<ksad::ADFun> function;
    try {
        std::vector<ksad::ADDouble> independents(vdX.begin(), vdX.end());
        ksad::Independent(independents);
        std::vector<ksad::ADDouble> rows;
        rows.reserve(m_vComponentTrees.size());
        for (KsExpressionTree* tree : m_vComponentTrees) {
            rows.push_back(tree->m_rootNode->buildADTape(m_mapNonlinearVariablePositions, independents));
        }
        function = std::make_unique<ksad::ADFun>(independents, rows);
    } catch (...) {
        ksad::AbortRecording();
        throw;
    }
    // Objective rows come first in row order. As two parts, objectives and
    // constraints, values, gradients and the Jacobian sweep only the
    // operations of their own rows; the Hessian sweeps them all.
    const std::size_t objectiveRows = static_cast<std::size_t>(std::count_if(
        m_viComponentRows.begin(), m_viComponentRows.end(), [](int row) { return row < 0; }));
    function->SplitRange(objectiveRows);
    m_iConstraintComponentOffset = static_cast<int>(objectiveRows);
    m_vdObjectiveRangeVector.assign(objectiveRows, 0.0);
    m_vdConstraintRangeVector.assign(m_vComponentTrees.size() - objectiveRows, 0.0);
    m_bObjectivePartAtPoint = false;
    m_bConstraintPartAtPoint = false;
    m_adFunction = function.release();
    m_iHighestForwardOrder = -1;
    m_bADFunctionRecorded = true;
    return true;
}

std::vector<double> KsInstance::forwardAD(int p, const std::vector<double>& vdX) {
    if (!m_bADFunctionRecorded) recordADFunction(vdX);
    if (p < 0 || p > m_iHighestForwardOrder + 1 || m_adFunction == nullptr) {
        throw ErrorClass("trying to calculate a p order forward when p-1 Taylor coefficient not available");
    }
    std::vector<double> result = m_adFunction->Forward(static_cast<std::size_t>(p), vdX);
    if (p == 0) {
        // Both parts are at the instance's point only when this was it.
        const bool atPoint = vdX == m_vdX;
        m_bObjectivePartAtPoint = atPoint;
        m_bConstraintPartAtPoint = atPoint;
        if (atPoint) m_vdZeroOrderResults = result;
    }
    m_iHighestForwardOrder = p;
    m_iHighestOrderEvaluated = p;
    return result;
}

std::vector<double> KsInstance::reverseAD(int p, const std::vector<double>& vlambda) {
    if (p < 1) throw ErrorClass("reverseAD must have p >= 1");
    if (p > m_iHighestForwardOrder + 1 || m_adFunction == nullptr) {
        throw ErrorClass("trying to calculate a p order reverse when p-1 Taylor coefficient not available");
    }
    std::vector<double> result = m_adFunction->Reverse(static_cast<std::size_t>(p), vlambda);
    m_iHighestOrderEvaluated = p;
    return result;
}

// ---- the Jacobian pattern ----

bool KsInstance::getSpareJacobianFromColumnMajor() { return buildJacobianArrays(true); }

bool KsInstance::getSpareJacobianFromRowMajor() { return buildJacobianArrays(false); }

bool KsInstance::buildJacobianArrays(bool columnMajor) {
    processLinearConstraintCoefficients();
    // Only coefficients stored the other way refuse; none at all is an empty matrix either way.
    const LinearConstraintCoefficients* section =
        instanceData != nullptr ? instanceData->linearConstraintCoefficients : nullptr;
    const bool hasValues = getLinearConstraintCoefficientNumber() > 0 && section != nullptr &&
                           section->value != nullptr && section->value->el != nullptr;
    const bool byColumns = hasValues && section->rowIdx != nullptr && section->rowIdx->el != nullptr;
    const bool byRows = hasValues && section->colIdx != nullptr && section->colIdx->el != nullptr;
    if (columnMajor ? byRows : byColumns) return false;
    const SparseMatrix* stored = !hasValues ? nullptr : (columnMajor ? m_columnMajorCoefficients : m_rowMajorCoefficients);
    // Building again would move the linear terms into the trees a second time.
    if (m_miJacobianStarts != nullptr) return true;
    initializeNonlinearStructures();

    const std::size_t m = sizeOf(getConstraintNumber());
    std::vector<KsExpressionTree*> tree(m, nullptr);
    std::vector<const std::map<int, int>*> treeVariables(m, nullptr);
    for (const auto& entry : m_mapExpressionTreesMod) {
        if (entry.first < 0 || static_cast<std::size_t>(entry.first) >= m) continue;
        tree[static_cast<std::size_t>(entry.first)] = entry.second;
        treeVariables[static_cast<std::size_t>(entry.first)] = entry.second->collectVariableIndexes();
    }
    auto inTree = [&](std::size_t r, int j) {
        return treeVariables[r] != nullptr && treeVariables[r]->count(j) != 0;
    };
    // Calls f(row, column, value) for the stored entries in stored order.
    auto forEachEntry = [&](auto f) {
        if (stored == nullptr) return;
        for (int major = 0; major + 1 < stored->startSize; ++major) {
            for (int k = stored->starts[major]; k < stored->starts[major + 1]; ++k) {
                const int minor = stored->indexes[k];
                f(static_cast<std::size_t>(columnMajor ? minor : major), columnMajor ? major : minor, stored->values[k]);
            }
        }
    };

    std::vector<int> constants(m, 0);
    forEachEntry([&](std::size_t r, int j, double v) {
        if (!inTree(r, j)) {
            ++constants[r];
        } else if (v != 0.0) {
            // The variable is in the tree already, so its variable-index map stays right.
            tree[r]->m_rootNode = kstree::plusOf(tree[r]->m_rootNode, kstree::variableOf(j, v));
        }
    });

    std::unique_ptr<int[]> starts(new int[m + 1]);
    std::unique_ptr<int[]> constantCounts(new int[m]);
    starts[0] = 0;
    for (std::size_t r = 0; r < m; ++r) {
        constantCounts[r] = constants[r];
        const int treeSlots = treeVariables[r] != nullptr ? static_cast<int>(treeVariables[r]->size()) : 0;
        starts[r + 1] = starts[r] + constants[r] + treeSlots;
    }
    const std::size_t total = static_cast<std::size_t>(starts[m]);
    std::unique_ptr<int[]> indexes(new int[total]);
    std::unique_ptr<double[]> values(new double[total]());
    std::vector<int> next(starts.get(), starts.get() + m);
    forEachEntry([&](std::size_t r, int j, double v) {
        if (inTree(r, j)) return;
        indexes[static_cast<std::size_t>(next[r])] = j;
        values[static_cast<std::size_t>(next[r]++)] = v;
    });
    for (std::size_t r = 0; r < m; ++r) {
        if (treeVariables[r] == nullptr) continue;
        for (const auto& variable : *treeVariables[r]) indexes[static_cast<std::size_t>(next[r]++)] = variable.first;
    }

    m_iJacobianValueCount = static_cast<int>(total);
    m_miJacobianStarts = starts.release();
    m_miJacobianConstantCounts = constantCounts.release();
    m_miJacobianIndexes = indexes.release();
    m_mdJacobianValues = values.release();
    return true;
}

SparseJacobianMatrix* KsInstance::getJacobianSparsityPattern() {
    if (m_bJacobianPatternBuilt) return m_jacobianPattern;
    processLinearConstraintCoefficients();
    initializeNonlinearStructures();
    if (m_bColumnMajor) {
        if (!getSpareJacobianFromColumnMajor()) throw ErrorClass("An error occurred in getSpareJacobianFromColumnMajor");
    } else if (!getSpareJacobianFromRowMajor()) {
        throw ErrorClass("An error occurred in getSpareJacobianFromRowMajor");
    }
    auto* pattern = new SparseJacobianMatrix();
    pattern->m_bOwnsArrays = false;
    pattern->startSize = getConstraintNumber() + 1;
    pattern->valueSize = m_iJacobianValueCount;
    pattern->starts = m_miJacobianStarts;
    pattern->conVals = m_miJacobianConstantCounts;
    pattern->indexes = m_miJacobianIndexes;
    pattern->values = m_mdJacobianValues;
    m_jacobianPattern = pattern;
    m_bJacobianPatternBuilt = true;
    return m_jacobianPattern;
}

// ---- the Hessian pattern ----

int KsInstance::getLagrangianHessianSparsityCount() {
    prepareDerivatives();
    const std::size_t n = sizeOf(m_iNumberOfNonlinearVariables);
    m_vbHessianPattern.clear();
    m_hessianPatternRows = ksad::SparsityRows();
    if (n == 0) return 0;
    if (!m_bADFunctionRecorded) recordADFunction(std::vector<double>(n, 1.0));
    m_hessianPatternRows = m_adFunction->HessianSparsityRows(std::vector<bool>(m_adFunction->Range(), true));
    const ksad::SparsityRows& rows = m_hessianPatternRows;
    if (n <= kDenseHessianPatternLimit) m_vbHessianPattern.assign(n * n, false);
    int count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = rows.starts[i]; k < rows.starts[i + 1]; ++k) {
            const std::size_t j = static_cast<std::size_t>(rows.columns[k]);
            if (!m_vbHessianPattern.empty()) m_vbHessianPattern[i * n + j] = true;
            count += j >= i ? 1 : 0;
        }
    }
    return count;
}

// Preparing first: before it the number of nonlinear variables is not known
// yet, and a nonlinear instance would answer with no pattern.
SparseHessianMatrix* KsInstance::getLagrangianHessianSparsityPattern() {
    if (m_bLagrangianHessianPatternBuilt) return m_lagrangianHessianPattern;
    prepareDerivatives();
    const std::size_t n = sizeOf(m_iNumberOfNonlinearVariables);
    if (n == 0) return nullptr;
    if (!m_bADFunctionRecorded || m_bRetapeEachPoint) recordADFunction(std::vector<double>(n, 1.0));
    const int count = getLagrangianHessianSparsityCount();
    auto pattern = std::make_unique<SparseHessianMatrix>();
    pattern->hessDimension = count;
    pattern->hessRowIdx = new int[sizeOf(count)];
    pattern->hessColIdx = new int[sizeOf(count)];
    pattern->hessValues = new double[sizeOf(count)]();
    int entry = 0;
    forEachUpperEntry(m_hessianPatternRows, [&](std::size_t i, std::size_t j) {
        pattern->hessRowIdx[entry] = m_miNonlinearVariableIndexes[i];
        pattern->hessColIdx[entry] = m_miNonlinearVariableIndexes[j];
        ++entry;
    });
    m_lagrangianHessianPattern = pattern.release();
    m_bLagrangianHessianPatternBuilt = true;
    return m_lagrangianHessianPattern;
}

// ---- sweep groups ----

namespace {

// The tree slots of the constraint rows that have a tree: for each such row
// its range component and, per slot, the slot and its variable's position.
struct TreeSlots {
    std::vector<int> rowComponent;
    std::vector<int> rowStarts{0};
    std::vector<int> slot;
    std::vector<int> position;

    int rowCount() const { return static_cast<int>(rowComponent.size()); }
};

// The rows come in increasing order, so their components are read off one
// walk of the map; the variables' positions off a table over the span of
// their indexes where that is not much larger than their count (the map
// otherwise), with no map search per slot.
TreeSlots treeSlotsOf(const std::map<int, KsExpressionTree*>& trees, const std::map<int, int>& components,
                      const std::map<int, int>& positions, const SparseJacobianMatrix& jacobian) {
    const long long low = positions.empty() ? 0 : positions.begin()->first;
    const long long span = positions.empty() ? 0 : positions.rbegin()->first - low + 1;
    const bool byTable = span <= 4 * static_cast<long long>(positions.size()) + 1024;
    std::vector<int> positionOf(byTable ? static_cast<std::size_t>(span) : 0u, -1);
    if (byTable) {
        for (const auto& entry : positions) positionOf[static_cast<std::size_t>(entry.first - low)] = entry.second;
    }
    auto positionAt = [&](int idx) {
        int p = -1;
        if (byTable) {
            const long long k = idx - low;
            if (k >= 0 && k < span) p = positionOf[static_cast<std::size_t>(k)];
        } else {
            const auto found = positions.find(idx);
            if (found != positions.end()) p = found->second;
        }
        if (p < 0) throw ErrorClass("a tree's variable has no position among the nonlinear variables");
        return p;
    };
    TreeSlots t;
    auto component = components.begin();
    for (const auto& entry : trees) {
        const int r = entry.first;
        if (r < 0) continue;
        while (component != components.end() && component->first < r) ++component;
        if (component == components.end() || component->first != r) {
            throw ErrorClass("a row's tree has no range component");
        }
        t.rowComponent.push_back(component->second);
        for (int s = jacobian.starts[r] + jacobian.conVals[r]; s < jacobian.starts[r + 1]; ++s) {
            t.slot.push_back(s);
            t.position.push_back(positionAt(jacobian.indexes[s]));
        }
        t.rowStarts.push_back(static_cast<int>(t.slot.size()));
    }
    return t;
}

// Per row, the positions of its tree slots.
KsConflictSets positionsPerRow(const TreeSlots& t) {
    KsConflictSets sets;
    for (int row = 0; row < t.rowCount(); ++row) {
        sets.addSet(std::vector<int>(t.position.begin() + t.rowStarts[row], t.position.begin() + t.rowStarts[row + 1]));
    }
    return sets;
}

// Forward reads: slot <- the row's component, in the group of the slot's column.
std::vector<KsSweepRead> columnReads(const TreeSlots& t, const std::vector<int>& columnColour) {
    std::vector<KsSweepRead> reads;
    reads.reserve(t.slot.size());
    for (int row = 0; row < t.rowCount(); ++row) {
        for (int k = t.rowStarts[row]; k < t.rowStarts[row + 1]; ++k) {
            reads.push_back({columnColour[static_cast<std::size_t>(t.position[k])], t.slot[k], t.rowComponent[row]});
        }
    }
    return reads;
}

}  // namespace

void KsInstance::planJacobianSweeps() {
    if (m_bJacobianSweepsPlanned) return;
    const TreeSlots t =
        treeSlotsOf(m_mapExpressionTreesMod, m_mapADFunctionRowIndex, m_mapNonlinearVariablePositions,
                    *getJacobianSparsityPattern());
    const int n = m_iNumberOfNonlinearVariables;

    // Forward: columns that share no row sweep together.
    const KsConflictSets rows = positionsPerRow(t);
    std::vector<int> columnColour;
    const int columnGroups = colourItems(n, rows, columnColour, colouringWorkLimit(m_adFunction, n));

    // Reverse: rows that share no column sweep together.
    std::vector<std::vector<int>> rowsOfPosition(static_cast<std::size_t>(n));
    for (int row = 0; row < t.rowCount(); ++row) {
        for (int k = t.rowStarts[row]; k < t.rowStarts[row + 1]; ++k) {
            rowsOfPosition[static_cast<std::size_t>(t.position[k])].push_back(row);
        }
    }
    KsConflictSets columns;
    for (const std::vector<int>& set : rowsOfPosition) columns.addSet(set);
    std::vector<int> rowColour;
    const int rowGroups =
        colourItems(t.rowCount(), columns, rowColour, colouringWorkLimit(m_adFunction, t.rowCount()));

    // The fewer sweeps; with no two columns or rows sharing a sweep this is
    // forward exactly when there are fewer nonlinear variables than rows.
    m_bJacobianByForwardSweeps = columnGroups < rowGroups;
    if (!m_bJacobianByForwardSweeps) {
        // Once, when the sweeps are laid out: the tape is recorded once and the
        // sweeps read only these slots, so a tree changed later changes nothing they give.
        for (std::size_t c = 0; c < m_viComponentRows.size(); ++c) {
            const int r = m_viComponentRows[c];
            if (r < 0) continue;
            const int treeSlots = m_miJacobianStarts[r + 1] - m_miJacobianStarts[r] - m_miJacobianConstantCounts[r];
            if (static_cast<int>(m_vComponentTrees[c]->collectVariableIndexes()->size()) != treeSlots) {
                throw ErrorClass("number of partials not consistent");
            }
        }
    }
    if (m_bJacobianByForwardSweeps) {
        m_jacobianSweeps = groupByColour(columnColour, columnGroups, columnReads(t, columnColour));
    } else {
        std::vector<KsSweepRead> reads;
        reads.reserve(t.slot.size());
        for (int row = 0; row < t.rowCount(); ++row) {
            for (int k = t.rowStarts[row]; k < t.rowStarts[row + 1]; ++k) {
                reads.push_back({rowColour[static_cast<std::size_t>(row)], t.slot[k], t.position[k]});
            }
        }
        m_jacobianSweeps = groupByColour(rowColour, rowGroups, reads);
        // The sweeps weigh range components, not rows.
        for (int& seed : m_jacobianSweeps.seeds) seed = t.rowComponent[static_cast<std::size_t>(seed)];
    }
    m_bJacobianSweepsPlanned = true;
}

void KsInstance::planHessianSweeps() {
    if (m_bHessianSweepsPlanned) return;
    planJacobianSweeps();
    getLagrangianHessianSparsityPattern();
    const std::size_t n = sizeOf(m_iNumberOfNonlinearVariables);

    // Row q of the symmetric pattern, the pattern's row q and column q
    // together; two columns in one row never share a group.
    const ksad::SparsityRows& pattern = m_hessianPatternRows;
    std::vector<std::size_t> columnStarts(n + 1, 0);
    for (std::int32_t j : pattern.columns) ++columnStarts[static_cast<std::size_t>(j) + 1];
    for (std::size_t j = 0; j < n; ++j) columnStarts[j + 1] += columnStarts[j];
    std::vector<int> columnRows(pattern.columns.size());
    std::vector<std::size_t> nextInColumn(columnStarts.begin(), columnStarts.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = pattern.starts[i]; k < pattern.starts[i + 1]; ++k) {
            columnRows[nextInColumn[static_cast<std::size_t>(pattern.columns[k])]++] = static_cast<int>(i);
        }
    }
    KsConflictSets hessianRows;
    std::vector<int> row;
    for (std::size_t q = 0; q < n; ++q) {
        row.clear();
        std::set_union(pattern.columns.begin() + static_cast<std::ptrdiff_t>(pattern.starts[q]),
                       pattern.columns.begin() + static_cast<std::ptrdiff_t>(pattern.starts[q + 1]),
                       columnRows.begin() + static_cast<std::ptrdiff_t>(columnStarts[q]),
                       columnRows.begin() + static_cast<std::ptrdiff_t>(columnStarts[q + 1]), std::back_inserter(row));
        hessianRows.addSet(row);
    }
    std::vector<int> hessianColour;
    const double workLimit = colouringWorkLimit(m_adFunction, static_cast<int>(n));
    const int hessianGroups = colourItems(static_cast<int>(n), hessianRows, hessianColour, workLimit);

    // Groups that are also Jacobian groups give the Jacobian from the same
    // forward sweeps; worth it unless they need many more sweeps than the
    // Jacobian alone (a forward and a reverse sweep cost about three forward ones).
    const TreeSlots t =
        treeSlotsOf(m_mapExpressionTreesMod, m_mapADFunctionRowIndex, m_mapNonlinearVariablePositions,
                    *m_jacobianPattern);
    KsConflictSets bothRows = hessianRows;
    const KsConflictSets jacobianRows = positionsPerRow(t);
    for (int r = 0; r < jacobianRows.setCount(); ++r) {
        bothRows.addSet(std::vector<int>(jacobianRows.items.begin() + jacobianRows.starts[r],
                                         jacobianRows.items.begin() + jacobianRows.starts[r + 1]));
    }
    std::vector<int> bothColour;
    const int bothGroups = colourItems(static_cast<int>(n), bothRows, bothColour, workLimit);
    m_bHessianSweepsFillJacobian = 3 * bothGroups <= m_jacobianSweeps.groupCount() + 3 * hessianGroups;
    const std::vector<int>& colour = m_bHessianSweepsFillJacobian ? bothColour : hessianColour;
    const int groups = m_bHessianSweepsFillJacobian ? bothGroups : hessianGroups;

    // Entry (i, j), i <= j, is row j of the product with the group of column i.
    std::vector<KsSweepRead> reads;
    reads.reserve(sizeOf(m_lagrangianHessianPattern->hessDimension));
    int entry = 0;
    forEachUpperEntry(pattern, [&](std::size_t i, std::size_t j) {
        reads.push_back({colour[i], entry++, static_cast<int>(j)});
    });
    m_hessianSweeps = groupByColour(colour, groups, reads);
    m_hessianJacobianReads = groupByColour(colour, groups,
                                           m_bHessianSweepsFillJacobian ? columnReads(t, colour)
                                                                        : std::vector<KsSweepRead>());
    m_bHessianSweepsPlanned = true;
}

namespace {

// Groups whose sweep reads anything.
int groupsWithReads(const KsSweepGroups& a, const KsSweepGroups* b) {
    int count = 0;
    for (int g = 0; g < a.groupCount(); ++g) {
        const bool readsA = a.readStarts[g + 1] > a.readStarts[g];
        const bool readsB = b != nullptr && b->readStarts[g + 1] > b->readStarts[g];
        count += (readsA || readsB) ? 1 : 0;
    }
    return count;
}

}  // namespace

KsInstance::DerivativeSweepCounts KsInstance::getDerivativeSweepCounts() const {
    DerivativeSweepCounts counts{0, m_bJacobianByForwardSweeps, 0, m_bHessianSweepsFillJacobian};
    if (m_bJacobianSweepsPlanned) counts.jacobianSweeps = m_jacobianSweeps.groupCount();
    if (m_bHessianSweepsPlanned) {
        counts.hessianSweeps =
            groupsWithReads(m_hessianSweeps, m_bHessianSweepsFillJacobian ? &m_hessianJacobianReads : nullptr);
    }
    return counts;
}
