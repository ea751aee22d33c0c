#include "KsInstance.h"

#include "ErrorClass.h"

#include <algorithm>
#include <string>

namespace {

double entryOr0(const double* array, int i) { return array != nullptr ? array[i] : 0.0; }

}  // namespace

// ---- the current point ----

void KsInstance::ensureEvaluationReady() {
    prepareDerivatives();
    getJacobianSparsityPattern();
}

// Without variables there is nothing to read, so no point is needed.
void KsInstance::checkPoint(const double* x) {
    if (x == nullptr && getVariableNumber() > 0) throw ErrorClass("the point to evaluate at is null");
}

void KsInstance::moveToPoint(const double* x) {
    checkPoint(x);
    leavePoint();
    m_vdX.resize(static_cast<std::size_t>(m_iNumberOfNonlinearVariables));
    for (int p = 0; p < m_iNumberOfNonlinearVariables; ++p) m_vdX[p] = x[m_miNonlinearVariableIndexes[p]];
    m_bPointSet = true;
}

// Nothing stored belongs to the point any more; until a point is set again
// the next call takes its point from its x.
void KsInstance::leavePoint() {
    m_bPointSet = false;
    m_iHighestOrderEvaluated = -1;
    m_iHighestForwardOrder = -1;
    m_bObjectivePartAtPoint = false;
    m_bConstraintPartAtPoint = false;
    m_bObjectiveValuesCurrent = false;
    m_bConstraintValuesCurrent = false;
    m_bJacobianCurrent = false;
    m_vbObjectiveGradientsCurrent.assign(m_vbObjectiveGradientsCurrent.size(), false);
}

void KsInstance::recordIfNeeded() {
    if ((!m_bADFunctionRecorded || m_bRetapeEachPoint) && !m_mapExpressionTreesMod.empty()) recordADFunction(m_vdX);
}

void KsInstance::startPointIfNeeded(const double* x, bool newX) {
    if (!newX && m_bPointSet) return;
    moveToPoint(x);
    recordIfNeeded();
}

// ---- by the trees ----

double KsInstance::treeFunctionValue(int idx, const double* x) {
    const int component = idx >= 0 ? m_viConstraintComponent[static_cast<std::size_t>(idx)]
                                    : m_viObjectiveComponent[static_cast<std::size_t>(-idx - 1)];
    double value =
        component >= 0 ? m_vComponentTrees[static_cast<std::size_t>(component)]->calculateFunction(x, true) : 0.0;
    if (idx >= 0) {
        for (int s = m_miJacobianStarts[idx]; s < m_miJacobianStarts[idx] + m_miJacobianConstantCounts[idx]; ++s) {
            value += x[m_miJacobianIndexes[s]] * m_mdJacobianValues[s];
        }
        return value + entryOr0(m_mdConstraintConstants, idx);
    }
    const int i = -idx - 1;
    const SparseVector* pairs = m_objectiveCoefficients != nullptr ? m_objectiveCoefficients[i] : nullptr;
    if (pairs != nullptr) {
        for (int j = 0; j < pairs->number; ++j) value += x[pairs->indexes[j]] * pairs->values[j];
    }
    value += entryOr0(m_mdObjectiveConstants, i);
    m_mdObjectiveFunctionValues[i] = value;
    return value;
}

double KsInstance::calculateFunctionValue(int idx, double* x, bool newX) {
    ensureEvaluationReady();
    if (idx >= 0) {
        if (idx >= getConstraintNumber()) {
            throw ErrorClass("constraint index not valid in KsInstance::calculateFunctionValue");
        }
        if (!newX && m_bConstraintValuesCurrent) return m_mdConstraintFunctionValues[idx];
    } else {
        if (-static_cast<long long>(idx) - 1 >= getObjectiveNumber()) {
            throw ErrorClass("objective function index not valid in KsInstance::calculateFunctionValue");
        }
        if (!newX && m_bObjectiveValuesCurrent) return m_mdObjectiveFunctionValues[-idx - 1];
    }
    checkPoint(x);
    // One row at a new point leaves every stored result behind; at the same
    // point a row not made there yet (an objectives-only sweep) is made now.
    if (newX) leavePoint();
    return treeFunctionValue(idx, x);
}

void KsInstance::storeTreeConstraintValues(const double* x) {
    const int m = getConstraintNumber();
    for (int i = 0; i < m; ++i) m_mdConstraintFunctionValues[i] = treeFunctionValue(i, x);
    m_bConstraintValuesCurrent = true;
}

void KsInstance::storeTreeObjectiveValues(const double* x) {
    const int k = getObjectiveNumber();
    for (int i = 0; i < k; ++i) treeFunctionValue(-(i + 1), x);
    m_bObjectiveValuesCurrent = true;
}

double* KsInstance::calculateAllConstraintFunctionValues(double* x, bool newX) {
    ensureEvaluationReady();
    if (newX || !m_bPointSet) moveToPoint(x);
    m_iHighestOrderEvaluated = -1;
    // Also without newX when the point holds no constraint values yet, so
    // that none of another point's come back.
    if (newX || !m_bConstraintValuesCurrent) storeTreeConstraintValues(x);
    return m_mdConstraintFunctionValues;
}

double* KsInstance::calculateAllObjectiveFunctionValues(double* x, bool newX) {
    ensureEvaluationReady();
    if (newX || !m_bPointSet) moveToPoint(x);
    m_iHighestOrderEvaluated = -1;
    if (newX || !m_bObjectiveValuesCurrent) storeTreeObjectiveValues(x);
    return m_mdObjectiveFunctionValues;
}

// ---- by the tape ----

double* KsInstance::calculateAllConstraintFunctionValues(double* x, double* objLambda, double* conLambda, bool newX,
                                                         int highestOrder, int numberOfObjLambda) {
    ensureEvaluationReady();
    // The values alone need no objective rows.
    if (highestOrder == 0 && !m_bUseExpressionTreeValues) {
        if (!newX && m_bPointSet && m_bConstraintValuesCurrent) return m_mdConstraintFunctionValues;
        startPointIfNeeded(x, newX);
        newX = false;
        if (constraintsAloneSuffice()) {
            evaluateConstraintsOnly(x);
            return m_mdConstraintFunctionValues;
        }
    }
    if (newX || m_iHighestOrderEvaluated < highestOrder) {
        evaluateAtPoint(x, objLambda, conLambda, newX, highestOrder, numberOfObjLambda);
    }
    return m_mdConstraintFunctionValues;
}

double* KsInstance::calculateAllObjectiveFunctionValues(double* x, double* objLambda, double* conLambda, bool newX,
                                                        int highestOrder, int numberOfObjLambda) {
    ensureEvaluationReady();
    const bool valuesKept = m_bPointSet && highestOrder == 0 && m_bObjectiveValuesCurrent;
    if (!newX && (m_iHighestOrderEvaluated >= highestOrder || valuesKept)) return m_mdObjectiveFunctionValues;
    if (highestOrder == 0 && objectivesAloneSuffice()) {
        startPointIfNeeded(x, newX);
        evaluateObjectivesOnly(x);
        return m_mdObjectiveFunctionValues;
    }
    evaluateAtPoint(x, objLambda, conLambda, newX, highestOrder, numberOfObjLambda);
    return m_mdObjectiveFunctionValues;
}

double* KsInstance::calculateObjectiveFunctionGradient(double* x, double* objLambda, double* conLambda, int objIdx,
                                                       bool newX, int highestOrder) {
    if (highestOrder < 1) {
        throw ErrorClass("When calling calculateObjectiveFunctionGradient highestOrder should be 1 or 2");
    }
    ensureEvaluationReady();
    const long long i = -static_cast<long long>(objIdx) - 1;
    if (objIdx >= 0 || i >= getObjectiveNumber()) {
        throw ErrorClass("objective function index not valid in KsInstance::calculateObjectiveFunctionGradient");
    }
    double* gradient = m_mmdObjectiveGradients[i];
    if (!newX && m_bPointSet && m_vbObjectiveGradientsCurrent[static_cast<std::size_t>(i)]) return gradient;
    // At a new point the values come first, so that the values kept are the
    // point's and what the order says was evaluated there really was.
    if (newX || !m_bPointSet) {
        startPointIfNeeded(x, true);
        if (objectivesAloneSuffice()) {
            evaluateObjectivesOnly(x);
        } else {
            getZeroOrderResults(x, objLambda, conLambda);
        }
    }
    const int evaluated = m_iHighestOrderEvaluated;
    if (m_adFunction != nullptr && m_viObjectiveComponent[static_cast<std::size_t>(i)] >= 0) {
        sweepObjectiveGradient(objIdx);
    }
    m_vbObjectiveGradientsCurrent[static_cast<std::size_t>(i)] = true;
    m_iHighestOrderEvaluated = evaluated;
    return gradient;
}

SparseJacobianMatrix* KsInstance::calculateAllConstraintFunctionGradients(double* x, double* objLambda,
                                                                          double* conLambda, bool newX,
                                                                          int highestOrder, int numberOfObjLambda) {
    if (highestOrder < 1) {
        throw ErrorClass("When calling calculateAllConstraintFunctionGradients highestOrder should be 1 or 2");
    }
    ensureEvaluationReady();
    // The Jacobian alone needs neither the objective rows nor a Hessian.
    if (highestOrder == 1 && !m_bUseExpressionTreeValues) {
        if (!newX && m_bPointSet && (m_iHighestOrderEvaluated >= 1 || m_bJacobianCurrent)) return m_jacobianPattern;
        startPointIfNeeded(x, newX);
        newX = false;
        if (constraintsAloneSuffice()) {
            if (!m_bConstraintValuesCurrent) evaluateConstraintsOnly(x);
            sweepJacobianRows();
            m_bJacobianCurrent = true;
            return m_jacobianPattern;
        }
    }
    if (newX || m_iHighestOrderEvaluated < highestOrder) {
        evaluateAtPoint(x, objLambda, conLambda, newX, highestOrder, numberOfObjLambda);
    }
    return m_jacobianPattern;
}

SparseHessianMatrix* KsInstance::calculateLagrangianHessian(double* x, double* objLambda, double* conLambda,
                                                            bool newX, int highestOrder, int numberOfObjLambda) {
    if (highestOrder != 2) throw ErrorClass("When calling calculateLagrangianHessian highestOrder should be 2");
    ensureEvaluationReady();
    if (newX || m_iHighestOrderEvaluated < 2 || multipliersDiffer(objLambda, conLambda, numberOfObjLambda)) {
        evaluateAtPoint(x, objLambda, conLambda, newX, 2, numberOfObjLambda);
    }
    return m_lagrangianHessianPattern;
}

bool KsInstance::evaluateAtPoint(double* x, double* objLambda, double* conLambda, bool newX, int highestOrder,
                                 int numberOfObjLambda) {
    ensureEvaluationReady();
    if (highestOrder < 0 || highestOrder > 2) throw ErrorClass("Derivative should be order 0, 1, or 2");
    startPointIfNeeded(x, newX);
    const int e = m_iHighestOrderEvaluated;
    if (highestOrder == 0) {
        if (e < 0) {
            if (m_bUseExpressionTreeValues) {
                // A tree-form call may have made one kind of rows at this
                // point already, after the point moved; the other is made now.
                if (!m_bConstraintValuesCurrent) storeTreeConstraintValues(x);
                if (!m_bObjectiveValuesCurrent) storeTreeObjectiveValues(x);
                m_iHighestOrderEvaluated = -1;
            } else {
                getZeroOrderResults(x, objLambda, conLambda);
            }
        }
        return true;
    }
    if (e < 0) getZeroOrderResults(x, objLambda, conLambda);
    if (highestOrder == 1) {
        if (e < 1) getFirstOrderResults(x, objLambda, conLambda);
    } else if (e < 2 || multipliersDiffer(objLambda, conLambda, numberOfObjLambda)) {
        getSecondOrderResults(x, objLambda, conLambda, numberOfObjLambda);
    }
    return true;
}

bool KsInstance::getZeroOrderResults(double* x, double* /*objLambda*/, double* /*conLambda*/) {
    ensureEvaluationReady();
    startPointIfNeeded(x, false);
    if (m_adFunction != nullptr) {
        // A part already swept here, for the objective values alone, is not swept again.
        sweepPartAtPoint(ksad::RangePart::First);
        sweepPartAtPoint(ksad::RangePart::Second);
        // Both parts at the point are the whole function's values there.
        m_iHighestForwardOrder = 0;
    } else {
        // No tape: the trees hold no variable, so they are constants.
        m_vdZeroOrderResults.resize(m_vComponentTrees.size());
        for (std::size_t c = 0; c < m_vComponentTrees.size(); ++c) {
            m_vdZeroOrderResults[c] = m_vComponentTrees[c]->calculateFunction(x, true);
        }
    }
    storeConstraintValues(m_vdZeroOrderResults, x);
    storeObjectiveValues(m_vdZeroOrderResults, x);
    m_iHighestOrderEvaluated = 0;
    return true;
}

// Each constraint: its tree's value among the components given, its
// constant linear terms and its constant.
void KsInstance::storeConstraintValues(const std::vector<double>& treeValues, const double* x) {
    const int m = getConstraintNumber();
    for (int i = 0; i < m; ++i) {
        const int component = m_viConstraintComponent[static_cast<std::size_t>(i)];
        double value = component >= 0 ? treeValues[static_cast<std::size_t>(component)] : 0.0;
        for (int s = m_miJacobianStarts[i]; s < m_miJacobianStarts[i] + m_miJacobianConstantCounts[i]; ++s) {
            value += x[m_miJacobianIndexes[s]] * m_mdJacobianValues[s];
        }
        m_mdConstraintFunctionValues[i] = value + entryOr0(m_mdConstraintConstants, i);
    }
    m_bConstraintValuesCurrent = true;
}

// Each objective: its tree's value among the components given, its dense
// linear part and its constant.
void KsInstance::storeObjectiveValues(const std::vector<double>& treeValues, const double* x) {
    const int k = getObjectiveNumber();
    const int n = getVariableNumber();
    for (int i = 0; i < k; ++i) {
        const int component = m_viObjectiveComponent[static_cast<std::size_t>(i)];
        double value = component >= 0 ? treeValues[static_cast<std::size_t>(component)] : 0.0;
        const double* dense = m_mmdObjectiveCoefficientsDense != nullptr ? m_mmdObjectiveCoefficientsDense[i] : nullptr;
        if (dense != nullptr) {
            for (int j = 0; j < n; ++j) value += dense[j] * x[j];
        }
        m_mdObjectiveFunctionValues[i] = value + entryOr0(m_mdObjectiveConstants, i);
    }
    m_bObjectiveValuesCurrent = true;
}

// The objective values alone, from the objective part: a caller that wants
// only them does not pay for the constraint rows, whose values wait until
// they are asked for (the order stays below 0).
void KsInstance::evaluateObjectivesOnly(const double* x) {
    sweepPartAtPoint(ksad::RangePart::First);
    storeObjectiveValues(m_vdZeroOrderResults, x);
}

// Sweeps the part at the current point unless that is done, keeping its
// values among m_vdZeroOrderResults.
void KsInstance::sweepPartAtPoint(ksad::RangePart part) {
    const bool objectives = part == ksad::RangePart::First;
    bool& atPoint = objectives ? m_bObjectivePartAtPoint : m_bConstraintPartAtPoint;
    if (atPoint) return;
    const std::vector<double> values = m_adFunction->Forward(0, m_vdX, part);
    m_vdZeroOrderResults.resize(m_vComponentTrees.size());
    std::copy(values.begin(), values.end(),
              m_vdZeroOrderResults.begin() + (objectives ? 0 : m_iConstraintComponentOffset));
    atPoint = true;
}

// The constraint values alone, from the constraint part, as the objective
// values above.
void KsInstance::evaluateConstraintsOnly(const double* x) {
    sweepPartAtPoint(ksad::RangePart::Second);
    storeConstraintValues(m_vdZeroOrderResults, x);
}

bool KsInstance::constraintsAloneSuffice() const { return m_adFunction != nullptr; }

bool KsInstance::objectivesAloneSuffice() const {
    return m_adFunction != nullptr && m_iConstraintComponentOffset > 0 && !m_bUseExpressionTreeValues;
}

bool KsInstance::getFirstOrderResults(double* x, double* /*objLambda*/, double* /*conLambda*/) {
    ensureEvaluationReady();
    startPointIfNeeded(x, false);
    if (m_adFunction != nullptr) sweepJacobianRows();
    m_iHighestOrderEvaluated = 1;
    return true;
}

bool KsInstance::getSecondOrderResults(double* x, double* objLambda, double* conLambda, int numberOfObjLambda) {
    ensureEvaluationReady();
    getLagrangianHessianSparsityPattern();
    if (objLambda == nullptr) {
        throw ErrorClass(
            "must have a multiplier for the objective function even if zero when calling getSecondOrderResults");
    }
    if (conLambda == nullptr) {
        throw ErrorClass(
            "cannot have a null vector of lagrange multipliers when calling getSecondOrderResults -- okay if  zero");
    }
    startPointIfNeeded(x, false);
    m_vdLambda = lagrangeWeights(objLambda, conLambda, numberOfObjLambda);
    if (m_adFunction != nullptr) {
        if (m_iHighestForwardOrder < 0) forwardAD(0, m_vdX);
        // A gradient already made at this point (as a solver asks for it before the Hessian) stands.
        for (int row : m_viComponentRows) {
            if (row < 0 && !m_vbObjectiveGradientsCurrent[static_cast<std::size_t>(-row - 1)]) sweepObjectiveGradient(row);
        }
        planHessianSweeps();
        if (!m_bHessianSweepsFillJacobian) sweepJacobianRows();
        sweepHessianColumns();
    }
    m_vbObjectiveGradientsCurrent.assign(m_vbObjectiveGradientsCurrent.size(), true);
    m_iHighestOrderEvaluated = 2;
    return true;
}

// ---- the sweeps ----

// The weight of each recorded row: its multiplier, 0 for objectives beyond
// the multipliers given.
std::vector<double> KsInstance::lagrangeWeights(const double* objLambda, const double* conLambda,
                                                int numberOfObjLambda) const {
    std::vector<double> weights;
    weights.reserve(m_viComponentRows.size());
    for (int row : m_viComponentRows) {
        if (row >= 0) {
            weights.push_back(conLambda[row]);
        } else {
            weights.push_back(-row - 1 < numberOfObjLambda ? objLambda[-row - 1] : 0.0);
        }
    }
    return weights;
}

// A Hessian kept for the point is only good for the multipliers it was made with.
bool KsInstance::multipliersDiffer(const double* objLambda, const double* conLambda, int numberOfObjLambda) const {
    if (objLambda == nullptr || conLambda == nullptr || m_iHighestOrderEvaluated < 2) return false;
    return lagrangeWeights(objLambda, conLambda, numberOfObjLambda) != m_vdLambda;
}

void KsInstance::sweepJacobianRows() {
    planJacobianSweeps();
    const KsSweepGroups& g = m_jacobianSweeps;
    sweepPartAtPoint(ksad::RangePart::Second);
    // The constraint part's components are the whole range's less the objectives.
    const int offset = m_iConstraintComponentOffset;
    ksad::ADFun& f = *m_adFunction;
    if (!m_bJacobianByForwardSweeps) {
        // Every group that reads in one pass over the tape, lane l the l-th such group.
        if (m_jacobianPaths.paths.empty()) {
            std::vector<std::vector<std::int32_t>> rowSets;
            for (int group = 0; group < g.groupCount(); ++group) {
                if (g.readStarts[group + 1] == g.readStarts[group]) continue;
                rowSets.emplace_back(g.seeds.begin() + g.seedStarts[group], g.seeds.begin() + g.seedStarts[group + 1]);
            }
            m_jacobianPaths = f.PathsOf(rowSets, ksad::RangePart::Second);
        }
        const double* gradients = f.ReverseOverPathsHeld(m_jacobianPaths);
        const std::size_t lanes = m_jacobianPaths.disjoint ? m_jacobianPaths.laneStride : m_jacobianPaths.paths.size();
        std::size_t lane = 0;
        for (int group = 0; group < g.groupCount(); ++group) {
            if (g.readStarts[group + 1] == g.readStarts[group]) continue;
            for (int k = g.readStarts[group]; k < g.readStarts[group + 1]; ++k) {
                m_mdJacobianValues[g.targets[k]] = gradients[static_cast<std::size_t>(g.sources[k]) * lanes + lane];
            }
            ++lane;
        }
        return;
    }
    std::vector<double>& seeds = m_vdZeroDomainVector;
    for (int group = 0; group < g.groupCount(); ++group) {
        if (g.readStarts[group + 1] == g.readStarts[group]) continue;
        for (int k = g.seedStarts[group]; k < g.seedStarts[group + 1]; ++k) seeds[g.seeds[k]] = 1.0;
        m_vdFirstOrderResults = f.Forward(1, seeds, ksad::RangePart::Second);
        for (int k = g.seedStarts[group]; k < g.seedStarts[group + 1]; ++k) seeds[g.seeds[k]] = 0.0;
        for (int k = g.readStarts[group]; k < g.readStarts[group + 1]; ++k) {
            m_mdJacobianValues[g.targets[k]] = m_vdFirstOrderResults[static_cast<std::size_t>(g.sources[k] - offset)];
        }
    }
}

// The objective's dense linear coefficients plus the tree's gradient.
void KsInstance::sweepObjectiveGradient(int objectiveRow) {
    const int i = -objectiveRow - 1;
    const std::size_t component = static_cast<std::size_t>(m_viObjectiveComponent[static_cast<std::size_t>(i)]);
    sweepPartAtPoint(ksad::RangePart::First);
    m_vdObjectiveRangeVector[component] = 1.0;
    m_vdFirstOrderResults = m_adFunction->Reverse(1, m_vdObjectiveRangeVector, ksad::RangePart::First);
    m_vdObjectiveRangeVector[component] = 0.0;
    m_iHighestOrderEvaluated = 1;
    double* gradient = m_mmdObjectiveGradients[i];
    const double* dense = m_mmdObjectiveCoefficientsDense != nullptr ? m_mmdObjectiveCoefficientsDense[i] : nullptr;
    for (int p = 0; p < m_iNumberOfNonlinearVariables; ++p) {
        const int v = m_miNonlinearVariableIndexes[p];
        gradient[v] = (dense != nullptr ? dense[v] : 0.0) + m_vdFirstOrderResults[static_cast<std::size_t>(p)];
    }
    m_vbObjectiveGradientsCurrent[static_cast<std::size_t>(i)] = true;
}

// Each group's direction is the sum of its columns' unit vectors; every entry
// read from its product belongs to one column of the group. Up to
// kHessianLanes groups are swept together, one forward and one reverse pass
// carrying all their directions, each giving what its own sweeps would.
void KsInstance::sweepHessianColumns() {
    constexpr std::size_t kHessianLanes = 8;
    const KsSweepGroups& h = m_hessianSweeps;
    const KsSweepGroups& jac = m_hessianJacobianReads;
    double* hessian = m_lagrangianHessianPattern->hessValues;
    std::vector<int> groups;
    for (int group = 0; group < h.groupCount(); ++group) {
        const bool readsHessian = h.readStarts[group + 1] > h.readStarts[group];
        const bool readsJacobian = jac.readStarts[group + 1] > jac.readStarts[group];
        if (readsHessian || readsJacobian) groups.push_back(group);
    }
    const std::size_t n = static_cast<std::size_t>(m_iNumberOfNonlinearVariables);
    ksad::ADFun& f = *m_adFunction;
    for (std::size_t first = 0; first < groups.size(); first += kHessianLanes) {
        const std::size_t q = std::min(kHessianLanes, groups.size() - first);
        std::vector<double>& directions = m_vdHessianDirections;
        directions.assign(n * q, 0.0);
        bool readsHessian = false;
        for (std::size_t lane = 0; lane < q; ++lane) {
            const int group = groups[first + lane];
            for (int k = h.seedStarts[group]; k < h.seedStarts[group + 1]; ++k) {
                directions[static_cast<std::size_t>(h.seeds[k]) * q + lane] = 1.0;
            }
            readsHessian = readsHessian || h.readStarts[group + 1] > h.readStarts[group];
        }
        const std::vector<double> tangents = f.ForwardDirections(q, directions);
        for (std::size_t lane = 0; lane < q; ++lane) {
            const int group = groups[first + lane];
            for (int k = jac.readStarts[group]; k < jac.readStarts[group + 1]; ++k) {
                m_mdJacobianValues[jac.targets[k]] = tangents[static_cast<std::size_t>(jac.sources[k]) * q + lane];
            }
        }
        if (!readsHessian) continue;
        const double* products = f.ReverseTwoDirectionsHeld(m_vdLambda);
        for (std::size_t lane = 0; lane < q; ++lane) {
            const int group = groups[first + lane];
            for (int k = h.readStarts[group]; k < h.readStarts[group + 1]; ++k) {
                hessian[h.targets[k]] = products[static_cast<std::size_t>(h.sources[k]) * q + lane];
            }
        }
    }
}
