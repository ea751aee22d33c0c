/*
 * Keeps an optimization model in section objects under instanceData and hands it to callers as
 * flat arrays and sparse matrices. The setters write the sections and refuse bad input by
 * returning false; the getters run a process or build routine that checks a section, throws
 * ErrorClass on inconsistent data, and remembers its result behind a flag. Element counts are
 * cached at their first read and size the arrays, so the model must be given its sizes and
 * elements before a getter runs. Rows share one numbering across the sections: constraints count
 * up from 0 and objectives count down from -1. Returned pointers stay the property of this object,
 * whose destructor releases them.
 */
#include "KsInstance.h"

#include "ErrorClass.h"
#include "KsOwnedArrays.h"

#include <algorithm>
#include <cfloat>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The array's length is not recorded anywhere, so a second call with a larger length would keep
// the short array. Callers therefore pass a cached count that cannot change between calls. The
// trailing parentheses zero the new entries, which leaves pointer arrays full of nulls.
template <class T>
void allocateIfAbsent(T*& array, int length) {
    if (array == nullptr) array = new T[length]();
}

// Sizes an element array to newCount entries, keeping the elements below both
// counts and deleting those beyond the new one; no array for a count of 0.
template <class Element>
void resizeElementArray(Element**& array, int oldCount, int newCount) {
    // An equal count with no array yet still goes on, so that the array gets allocated.
    if (array != nullptr && oldCount == newCount) return;
    // Slots gained by growing start out null. Going from 3 to 5 moves elements 0 to 2 and leaves 3
    // and 4 null; going from 5 to 3 moves 0 to 2 and deletes 3 and 4.
    Element** resized = newCount > 0 ? new Element*[newCount]() : nullptr;
    if (array != nullptr) {
        for (int i = 0; i < oldCount; ++i) {
            if (i < newCount) {
                resized[i] = array[i];
            } else {
                delete array[i];
            }
        }
        // Only the pointer array goes here; the kept elements now belong to the resized array.
        delete[] array;
    }
    array = resized;
}

// Gives the vector the caller's array itself (begin 0) or a copy of count
// entries from begin; the vector owns the result.
template <class Vector, class T>
void takeOrCopy(Vector* vector, T* array, int begin, int count) {
    // With begin 0 the vector adopts the array, so it must come from new[] and the caller must not
    // free it afterwards. With any other begin the caller keeps its array, because a pointer into
    // the middle of an allocation could not be passed to delete[] later.
    T* data = array;
    if (begin != 0) {
        data = new T[count];
        std::copy(array + begin, array + begin + count, data);
    }
    // Handing in the array the vector already holds must not free it, since the same pointer is
    // stored again just below.
    if (vector->m_bOwnsArrays && vector->el != data) delete[] vector->el;
    vector->el = data;
    vector->numberOfEl = count;
    vector->m_bOwnsArrays = true;
}

// An inclusive range [begin, end] of exactly count entries.
bool isRangeOf(int begin, int end, int count) { return begin >= 0 && static_cast<long long>(end) - begin + 1 == count; }

// The comparison is exact, so "Max" or an empty text is refused.
bool isMaxOrMin(const std::string& text) { return text == "max" || text == "min"; }

// With 2 objectives and 3 constraints the valid rows are -2 to 2: -1 is the first objective, -2
// the second, and 0 to 2 are the constraints.
bool isRow(int row, int objectives, int constraints) { return row >= -objectives && row < constraints; }

bool isVariable(int index, int variables) { return index >= 0 && index < variables; }

std::string describeRow(int row) {
    return "row index " + std::to_string(row) + ", which is neither an objective nor a constraint";
}

std::string describeVariable(int index) {
    return "variable index " + std::to_string(index) + ", which is not a variable";
}

// The count a build routine read first must still be the section's count:
// its arrays were sized by it.
void requireSameCount(int cached, int section, const char* method, const char* what) {
    if (cached != section) {
        throw ErrorClass(std::string(method) + "(): the number of " + what + " changed after it was first read");
    }
}

struct VariableTypeEntry {
    char letter;
    int code;
};

// The codes also serve as positions in the counters table of processVariables, so a new code needs
// an entry there too. Code 0 is left free to mean an unknown letter.
const VariableTypeEntry kVariableTypes[] = {
    {'C', 1}, {'I', 2}, {'B', 3}, {'D', 4}, {'J', 5}, {'S', 6},
};

// The letter of a constraint from its bounds; the largest double stands for infinity.
char constraintTypeLetter(double lb, double ub) {
    // Bounds at or beyond the largest double count as absent, and so do true infinities. For
    // example, 0 and DBL_MAX give 'G', -DBL_MAX and 8 give 'L', 3 and 3 give 'E', 3 and 8 give
    // 'R', and two absent bounds give 'U'.
    const bool lowerFinite = lb > -DBL_MAX;
    const bool upperFinite = ub < DBL_MAX;
    if (lowerFinite && upperFinite) return lb == ub ? 'E' : 'R';
    if (lowerFinite) return 'G';
    if (upperFinite) return 'L';
    return 'U';
}

}  // namespace

// Counts that start at -1 have not been read yet, which keeps them apart from a real count of 0.
// Null array pointers tell allocateIfAbsent that there is still something to allocate, and they
// let the destructor run whichever steps were reached.
KsInstance::KsInstance()
    : instanceHeader(new DocumentHeader()),
      instanceData(new InstanceData()),
      m_bVariablesModified(false),
      m_bObjectivesModified(false),
      m_bConstraintsModified(false),
      m_bConstraintCoefficientsModified(false),
      m_bProcessVariables(false),
      m_iVariableNumber(-1),
      m_iNumberOfIntegerVariables(0),
      m_iNumberOfBinaryVariables(0),
      m_iNumberOfSemiContinuousVariables(0),
      m_iNumberOfSemiIntegerVariables(0),
      m_iNumberOfStringVariables(0),
      m_iNumberOfNonlinearExpressionTreeModIndexes(0),
      m_bNonlinearExpressionTreeModIndexesProcessed(false),
      m_miNonlinearExpressionTreeModIndexes(nullptr),
      m_msVariableNames(nullptr),
      m_mcVariableTypes(nullptr),
      m_mdVariableLowerBounds(nullptr),
      m_mdVariableUpperBounds(nullptr),
      m_bProcessObjectives(false),
      m_iObjectiveNumber(-1),
      m_iObjectiveNumberNonlinear(0),
      m_msObjectiveNames(nullptr),
      m_msMaxOrMins(nullptr),
      m_miNumberOfObjCoef(nullptr),
      m_mdObjectiveConstants(nullptr),
      m_mdObjectiveWeights(nullptr),
      m_objectiveCoefficients(nullptr),
      m_bDenseObjectivesBuilt(false),
      m_mmdObjectiveCoefficientsDense(nullptr),
      m_bProcessConstraints(false),
      m_iConstraintNumber(-1),
      m_iConstraintNumberNonlinear(0),
      m_msConstraintNames(nullptr),
      m_mdConstraintLowerBounds(nullptr),
      m_mdConstraintUpperBounds(nullptr),
      m_mdConstraintConstants(nullptr),
      m_mcConstraintTypes(nullptr),
      m_bProcessLinearConstraintCoefficients(false),
      m_iLinearConstraintCoefficientNumber(-1),
      m_bColumnMajor(true),
      m_bDerivativesPrepared(false),
      m_columnMajorCoefficients(nullptr),
      m_rowMajorCoefficients(nullptr),
      m_bProcessQuadraticTerms(false),
      m_iQuadraticTermNumber(-1),
      m_mdConstraintFunctionValues(nullptr),
      m_mdObjectiveFunctionValues(nullptr),
      m_iJacobianValueCount(0),
      m_miJacobianStarts(nullptr),
      m_miJacobianIndexes(nullptr),
      m_mdJacobianValues(nullptr),
      m_miJacobianConstantCounts(nullptr),
      m_jacobianPattern(nullptr),
      m_iHighestForwardOrder(-1),
      m_quadraticTerms(nullptr),
      m_bQuadraticTermsMerged(false),
      m_iNumberOfNonlinearVariables(0),
      m_iNumberOfNonlinearExpressions(-1),
      m_bExpressionTreesBuilt(false),
      m_bModifiedTreesBuilt(false),
      m_lagrangianHessianPattern(nullptr),
      m_bLagrangianHessianPatternBuilt(false),
      m_miNonlinearVariableIndexes(nullptr),
      m_bNonlinearVariableIndexesBuilt(false),
      m_bADFunctionRecorded(false),
      m_bRetapeEachPoint(false),
      m_bModifiedTreesCopied(false),
      m_bNonlinearStructuresReady(false),
      m_bJacobianPatternBuilt(false),
      m_iHighestOrderEvaluated(-1),
      m_mmdObjectiveGradients(nullptr),
      m_adFunction(nullptr),
      m_bUseExpressionTreeValues(false) {}

// Arrays are released wherever they exist, whichever build steps ran; the
// flags decide only what the tree maps own and which lines are printed.
KsInstance::~KsInstance() {
    freeArray(m_msVariableNames);
    freeArray(m_mcVariableTypes);
    freeArray(m_mdVariableLowerBounds);
    freeArray(m_mdVariableUpperBounds);

    freeArray(m_msConstraintNames);
    freeArray(m_mcConstraintTypes);
    freeArray(m_mdConstraintConstants);
    freeArray(m_mdConstraintLowerBounds);
    freeArray(m_mdConstraintUpperBounds);

    // The per-objective arrays were all sized by the cached objective count.
    const int objectives = m_iObjectiveNumber;
    // The cached count is used rather than getObjectiveNumber(), which can throw when the section
    // is missing, and an exception leaving a destructor ends the program. The section's own count
    // may also have changed since these arrays were sized.
    freeElements(m_objectiveCoefficients, objectives);
    freeArray(m_msObjectiveNames);
    freeArray(m_msMaxOrMins);
    freeArray(m_miNumberOfObjCoef);
    freeArray(m_mdObjectiveConstants);
    freeArray(m_mdObjectiveWeights);

    freeArrayRows(m_mmdObjectiveCoefficientsDense, objectives);

    // The matrix that wraps the section's arrays is marked as not owning them. They remain with
    // instanceData, which is released at the very end.
    freeObject(m_columnMajorCoefficients);
    freeObject(m_rowMajorCoefficients);

    freeArray(m_miNonlinearVariableIndexes);
    freeArrayRows(m_mmdObjectiveGradients, objectives);

    freeArray(m_mdObjectiveFunctionValues);
    freeArray(m_mdConstraintFunctionValues);

    freeArray(m_miJacobianStarts);
    freeArray(m_miJacobianIndexes);
    freeArray(m_mdJacobianValues);
    freeArray(m_miJacobianConstantCounts);

    freeObject(m_lagrangianHessianPattern);
    freeObject(m_jacobianPattern);

    freeObject(m_quadraticTerms);

    // At most one of the two loops below runs: the first needs m_bModifiedTreesCopied to be false,
    // the second needs it to be true. Running both could free a tree twice if the two maps share
    // it.
    if (m_bExpressionTreesBuilt && !m_bModifiedTreesCopied) {
        for (auto& entry : m_mapExpressionTrees) {
            std::cout << "Deleting an expression tree from the map for row  " << entry.first << std::endl;
            freeObject(entry.second);
        }
    }
    if (m_bModifiedTreesCopied) {
        for (auto& entry : m_mapExpressionTreesMod) freeObject(entry.second);
    }

    // The condition governs only the two messages; the array between them is released either way.
    const bool announce = m_bNonlinearExpressionTreeModIndexesProcessed && !m_mapExpressionTreesMod.empty();
    if (announce) std::cout << "Deleting  m_miNonlinearExpressionTreeModIndexes" << std::endl;
    freeArray(m_miNonlinearExpressionTreeModIndexes);
    if (announce) std::cout << "Done Deleting  m_miNonlinearExpressionTreeModIndexes" << std::endl;

    freeObject(m_adFunction);

    freeObject(instanceHeader);
    freeObject(instanceData);
}

// ---- counts ----

namespace {

// The cached count, read from the section on first use.
int cachedCount(int& cache, const int* sectionCount, const char* method) {
    // Once a count is cached the section is not looked at again, so later changes to the section
    // do not show here and a missing section no longer throws. The callers pass a pointer to the
    // count so that null can stand for a missing section, which is different from a section with a
    // count of 0.
    if (cache != -1) return cache;
    if (sectionCount == nullptr) throw ErrorClass(std::string("data object undefined in method ") + method + "()");
    cache = *sectionCount;
    return cache;
}

}  // namespace

// The section is looked up on each call, but its count is used only while the cache still holds
// -1.
int KsInstance::getVariableNumber() {
    const Variables* s = instanceData != nullptr ? instanceData->variables : nullptr;
    return cachedCount(m_iVariableNumber, s != nullptr ? &s->numberOfVariables : nullptr, "getVariableNumber");
}

int KsInstance::getObjectiveNumber() {
    const Objectives* s = instanceData != nullptr ? instanceData->objectives : nullptr;
    return cachedCount(m_iObjectiveNumber, s != nullptr ? &s->numberOfObjectives : nullptr, "getObjectiveNumber");
}

int KsInstance::getConstraintNumber() {
    const Constraints* s = instanceData != nullptr ? instanceData->constraints : nullptr;
    return cachedCount(m_iConstraintNumber, s != nullptr ? &s->numberOfConstraints : nullptr, "getConstraintNumber");
}

int KsInstance::getLinearConstraintCoefficientNumber() {
    // A model without variables or constraints can have no coefficients, so the answer is 0 even
    // when the coefficient section is missing. This 0 is not cached.
    if (getVariableNumber() < 1 || getConstraintNumber() < 1) return 0;
    const LinearConstraintCoefficients* s =
        instanceData != nullptr ? instanceData->linearConstraintCoefficients : nullptr;
    return cachedCount(m_iLinearConstraintCoefficientNumber, s != nullptr ? &s->numberOfValues : nullptr,
                       "getLinearConstraintCoefficientNumber");
}

int KsInstance::getNumberOfQuadraticTerms() {
    const QuadraticCoefficients* s = instanceData != nullptr ? instanceData->quadraticCoefficients : nullptr;
    return cachedCount(m_iQuadraticTermNumber, s != nullptr ? &s->numberOfQuadraticTerms : nullptr,
                       "getNumberOfQuadraticTerms");
}

int KsInstance::getNumberOfNonlinearExpressions() {
    const NonlinearExpressions* s = instanceData != nullptr ? instanceData->nonlinearExpressions : nullptr;
    return cachedCount(m_iNumberOfNonlinearExpressions, s != nullptr ? &s->numberOfNonlinearExpressions : nullptr,
                       "getNumberOfNonlinearExpressions");
}

std::string KsInstance::getInstanceName() {
    // An empty string doubles as the mark for a name not read yet, so an unnamed model simply
    // reads the header again on each call.
    if (m_sInstanceName.empty()) {
        if (instanceHeader == nullptr) throw ErrorClass("instanceHeader object undefined in method getInstanceName()");
        m_sInstanceName = instanceHeader->name;
    }
    return m_sInstanceName;
}

// ---- variables ----

bool KsInstance::processVariables() {
    // While m_bVariablesModified is set, each call rebuilds the data. The arrays are reused rather
    // than replaced, so pointers already handed out remain valid and see the new values.
    if (m_bProcessVariables && !m_bVariablesModified) return true;
    const int n = getVariableNumber();
    // The counters are only ever incremented in the loop below, so a rebuild that did not clear
    // them would add to the earlier totals.
    m_iNumberOfIntegerVariables = 0;
    m_iNumberOfBinaryVariables = 0;
    m_iNumberOfSemiContinuousVariables = 0;
    m_iNumberOfSemiIntegerVariables = 0;
    m_iNumberOfStringVariables = 0;
    // Without variables the arrays remain null, and the getters return null. The processed flag
    // stays unset, which costs nothing but this short path on later calls.
    if (n <= 0) return true;
    const Variables* section = instanceData != nullptr ? instanceData->variables : nullptr;
    if (section == nullptr) throw ErrorClass("data object undefined in method processVariables()");
    requireSameCount(n, section->numberOfVariables, "processVariables", "variables");

    allocateIfAbsent(m_mcVariableTypes, n);
    allocateIfAbsent(m_mdVariableLowerBounds, n);
    allocateIfAbsent(m_mdVariableUpperBounds, n);
    // The type code picks the counter: 'I' has code 2 and so raises the integer count, 'B' has
    // code 3 and raises the binary count. Position 0 is never reached because an unknown letter
    // throws first, and position 1 is null because continuous variables are not counted.
    int* const counters[] = {nullptr,
                             nullptr,
                             &m_iNumberOfIntegerVariables,
                             &m_iNumberOfBinaryVariables,
                             &m_iNumberOfSemiContinuousVariables,
                             &m_iNumberOfSemiIntegerVariables,
                             &m_iNumberOfStringVariables};
    for (int i = 0; i < n; ++i) {
        const Variable* v = section->var != nullptr ? section->var[i] : nullptr;
        // An element is null when the size was set but the variable at that position was never
        // added.
        if (v == nullptr) throw ErrorClass("processVariables(): var element was never defined");
        const int code = getVariableTypeCode(v->type);
        if (code == 0) throw ErrorClass("unknown variable type");
        if (counters[code] != nullptr) ++*counters[code];
        m_mcVariableTypes[i] = v->type;
        m_mdVariableLowerBounds[i] = v->lb;
        m_mdVariableUpperBounds[i] = v->ub;
    }
    // The flag is set only after the whole loop has succeeded. An exception part of the way
    // through leaves it unset, so the next call starts over instead of serving half-filled arrays.
    m_bProcessVariables = true;
    return true;
}

// Names are copied only when asked for: a large model's solve has no use for a second copy.
std::string* KsInstance::getVariableNames() {
    // This run checks that the var elements exist, which the copying loop below takes for granted.
    processVariables();
    const int n = getVariableNumber();
    if (n <= 0) return nullptr;
    // The array is allocated once, but its strings are copied again on each call, so a name
    // changed in the section shows up through a pointer returned earlier.
    allocateIfAbsent(m_msVariableNames, n);
    for (int i = 0; i < n; ++i) m_msVariableNames[i] = instanceData->variables->var[i]->name;
    return m_msVariableNames;
}

char* KsInstance::getVariableTypes() {
    processVariables();
    return m_mcVariableTypes;
}

// Like the other array getters, it returns this object's own array, which the caller must not
// delete and which is null for a model without variables.
double* KsInstance::getVariableLowerBounds() {
    processVariables();
    return m_mdVariableLowerBounds;
}

double* KsInstance::getVariableUpperBounds() {
    processVariables();
    return m_mdVariableUpperBounds;
}

int KsInstance::getNumberOfIntegerVariables() {
    processVariables();
    return m_iNumberOfIntegerVariables;
}

int KsInstance::getNumberOfBinaryVariables() {
    processVariables();
    return m_iNumberOfBinaryVariables;
}

int KsInstance::getNumberOfSemiContinuousVariables() {
    processVariables();
    return m_iNumberOfSemiContinuousVariables;
}

int KsInstance::getNumberOfSemiIntegerVariables() {
    processVariables();
    return m_iNumberOfSemiIntegerVariables;
}

int KsInstance::getNumberOfStringVariables() {
    processVariables();
    return m_iNumberOfStringVariables;
}

// ---- objectives ----

bool KsInstance::processObjectives() {
    if (m_bProcessObjectives && !m_bObjectivesModified) return true;
    const int k = getObjectiveNumber();
    const Objectives* section = instanceData != nullptr ? instanceData->objectives : nullptr;
    // No objectives is a valid model, so this returns true and leaves the arrays null.
    if (k <= 0 || section == nullptr || section->obj == nullptr) return true;
    requireSameCount(k, section->numberOfObjectives, "processObjectives", "objectives");
    // Missing elements are reported before anything is allocated or overwritten.
    for (int i = 0; i < k; ++i) {
        if (section->obj[i] == nullptr) throw ErrorClass("processObjectives(): obj element was never defined");
    }
    const int n = getVariableNumber();

    allocateIfAbsent(m_msObjectiveNames, k);
    allocateIfAbsent(m_msMaxOrMins, k);
    allocateIfAbsent(m_miNumberOfObjCoef, k);
    allocateIfAbsent(m_mdObjectiveConstants, k);
    allocateIfAbsent(m_mdObjectiveWeights, k);
    allocateIfAbsent(m_objectiveCoefficients, k);

    // Position of the latest pair of each variable in the objective at hand.
    std::vector<int> latest(n > 0 ? static_cast<std::size_t>(n) : 0u, -1);
    for (int i = 0; i < k; ++i) {
        const Objective* o = section->obj[i];
        // Objectives read into the section by another route than addObjective have not passed its
        // check, so the sense is tested here as well.
        if (!isMaxOrMin(o->maxOrMin)) throw ErrorClass("wrong objective maxOrMin");
        if (o->numberOfObjCoef < 0) {
            throw ErrorClass("processObjectives(): objective " + std::to_string(i) +
                             " has a negative number of coefficients");
        }
        if (o->coef == nullptr && o->numberOfObjCoef != 0) {
            throw ErrorClass("objective coefficient number inconsistent with objective coefficient array");
        }
        // The reference names the slot in the array itself, so a vector of the wrong length can be
        // dropped and replaced in place. The creation on the next line but one relies on
        // freeObject leaving the slot null. A vector of the right length is kept and overwritten.
        SparseVector*& pairs = m_objectiveCoefficients[i];
        if (pairs != nullptr && pairs->number != o->numberOfObjCoef) freeObject(pairs);
        if (pairs == nullptr) pairs = new SparseVector(o->numberOfObjCoef);

        m_msMaxOrMins[i] = o->maxOrMin;
        m_miNumberOfObjCoef[i] = o->numberOfObjCoef;
        m_mdObjectiveConstants[i] = o->constant;
        m_mdObjectiveWeights[i] = o->weight;
        for (int j = 0; j < pairs->number; ++j) {
            const ObjCoef* c = o->coef[j];
            if (c == nullptr) {
                throw ErrorClass("processObjectives(): coef element " + std::to_string(j) + " of objective " +
                                 std::to_string(i) + " was never defined");
            }
            // The check must come before the index is used, because it also addresses the latest
            // table below. The dense coefficients later use the stored indexes without testing
            // them again.
            if (!isVariable(c->idx, n)) {
                throw ErrorClass("processObjectives(): objective " + std::to_string(i) + " has a coefficient for " +
                                 describeVariable(c->idx));
            }
            pairs->indexes[j] = c->idx;
            pairs->values[j] = c->value;
            // A repeated index keeps its last value, as in the dense coefficients.
            int& previous = latest[static_cast<std::size_t>(c->idx)];
            // The earlier pair stays in place with a value of 0, so the number of pairs does not
            // change. Indexes 3, 7, 3 with values 2, 5, 4 become values 0, 5, 4: at j = 2,
            // latest[3] is 0, so values[0] is cleared.
            if (previous >= 0) pairs->values[previous] = 0.0;
            previous = j;
        }
        // Only the entries this objective touched are reset, so the next objective starts with a
        // clean table. The work follows the number of coefficients rather than the number of
        // variables.
        for (int j = 0; j < pairs->number; ++j) latest[static_cast<std::size_t>(pairs->indexes[j])] = -1;
        m_msObjectiveNames[i] = o->name;
    }
    m_bProcessObjectives = true;
    return true;
}

std::string* KsInstance::getObjectiveMaxOrMins() {
    processObjectives();
    return m_msMaxOrMins;
}

double* KsInstance::getObjectiveConstants() {
    processObjectives();
    return m_mdObjectiveConstants;
}

SparseVector** KsInstance::getObjectiveCoefficients() {
    processObjectives();
    return m_objectiveCoefficients;
}

double** KsInstance::getDenseObjectiveCoefficients() {
    // The dense table costs one double for each variable and objective, so it is built only on
    // request and kept apart from the sparse pairs.
    if (m_bDenseObjectivesBuilt && !m_bObjectivesModified) return m_mmdObjectiveCoefficientsDense;
    // The dense rows are filled from the sparse pairs, so those must be up to date first; their
    // indexes have been checked against the number of variables by then.
    processObjectives();
    const int k = getObjectiveNumber();
    const Objectives* section = instanceData != nullptr ? instanceData->objectives : nullptr;
    if (k <= 0 || section == nullptr || section->obj == nullptr || m_objectiveCoefficients == nullptr) return nullptr;
    const int n = getVariableNumber();
    if (n < 0) throw ErrorClass("getDenseObjectiveCoefficients(): the number of variables is negative");

    allocateIfAbsent(m_mmdObjectiveCoefficientsDense, k);
    for (int i = 0; i < k; ++i) {
        double*& row = m_mmdObjectiveCoefficientsDense[i];
        allocateIfAbsent(row, n);
        // A row reused by a rebuild still holds old values, and the loop below writes only the
        // variables that have a coefficient.
        std::fill(row, row + n, 0.0);
        const SparseVector* pairs = m_objectiveCoefficients[i];
        // Values are assigned, not added. For a repeated index the cleared earlier pair is
        // overwritten by the last one, which gives the same result as summing the sparse pairs.
        for (int j = 0; j < pairs->number; ++j) row[pairs->indexes[j]] = pairs->values[j];
    }
    m_bDenseObjectivesBuilt = true;
    return m_mmdObjectiveCoefficientsDense;
}

// ---- constraints ----

bool KsInstance::processConstraints() {
    if (m_bProcessConstraints && !m_bConstraintsModified) return true;
    const int m = getConstraintNumber();
    const Constraints* section = instanceData != nullptr ? instanceData->constraints : nullptr;
    // A model without constraints is valid; the arrays stay null and the getters return null.
    if (m <= 0 || section == nullptr || section->con == nullptr) return true;
    requireSameCount(m, section->numberOfConstraints, "processConstraints", "constraints");

    allocateIfAbsent(m_mdConstraintLowerBounds, m);
    allocateIfAbsent(m_mdConstraintUpperBounds, m);
    allocateIfAbsent(m_mdConstraintConstants, m);
    allocateIfAbsent(m_mcConstraintTypes, m);
    for (int i = 0; i < m; ++i) {
        const Constraint* c = section->con[i];
        if (c == nullptr) throw ErrorClass("processConstraints(): con element was never defined");
        m_mdConstraintLowerBounds[i] = c->lb;
        m_mdConstraintUpperBounds[i] = c->ub;
        m_mdConstraintConstants[i] = c->constant;
        // This rejects a lower bound of plus infinity, an upper bound of minus infinity, and
        // crossed bounds such as 5 and 3. It has to come before the type letter is chosen, because
        // that choice looks at each bound's finiteness and at equality but not at their order.
        if (c->lb >= DBL_MAX || c->ub <= -DBL_MAX || c->lb > c->ub) {
            throw ErrorClass("Constraint  " + std::to_string(i) + " is infeasible");
        }
        m_mcConstraintTypes[i] = constraintTypeLetter(c->lb, c->ub);
    }
    // As for the variables, a throw above leaves the flag unset, so an infeasible constraint is
    // reported again on the next call.
    m_bProcessConstraints = true;
    return true;
}

std::string* KsInstance::getConstraintNames() {
    processConstraints();
    const int m = getConstraintNumber();
    const Constraints* section = instanceData != nullptr ? instanceData->constraints : nullptr;
    // Under these same conditions processConstraints returns true without looking at any element,
    // so they must be tested again before the loop reads the section.
    if (m <= 0 || section == nullptr || section->con == nullptr) return nullptr;
    allocateIfAbsent(m_msConstraintNames, m);
    for (int i = 0; i < m; ++i) m_msConstraintNames[i] = section->con[i]->name;
    return m_msConstraintNames;
}

double* KsInstance::getConstraintLowerBounds() {
    processConstraints();
    return m_mdConstraintLowerBounds;
}

double* KsInstance::getConstraintUpperBounds() {
    processConstraints();
    return m_mdConstraintUpperBounds;
}

// ---- linear constraint coefficients ----

bool KsInstance::processLinearConstraintCoefficients() {
    if (m_bProcessLinearConstraintCoefficients && !m_bConstraintCoefficientsModified) return true;
    static const char* const kMethod = "processLinearConstraintCoefficients(): ";
    const int c = getLinearConstraintCoefficientNumber();
    const LinearConstraintCoefficients* section =
        instanceData != nullptr ? instanceData->linearConstraintCoefficients : nullptr;
    // A missing matrix is not an error: the matrix getters then return null.
    if (section == nullptr || c == 0 || section->value == nullptr) return true;
    // The orientation is not stored as a flag in the section but follows from which index array is
    // present. Row indexes mean the values are stored column by column, column indexes mean row by
    // row.
    const bool byColumns = section->rowIdx != nullptr && section->rowIdx->el != nullptr;
    const bool byRows = section->colIdx != nullptr && section->colIdx->el != nullptr;
    if (byColumns && byRows) throw ErrorClass("ambiguous linear constraint coefficient major");
    if (section->value->el == nullptr) return true;

    // What the reader and the converters hand over is checked once here, so
    // that no caller of the matrix reads outside its arrays.
    if (c < 0) throw ErrorClass(std::string(kMethod) + "the number of values is negative");
    // The cached number of values may be older than the section, and the loops below run up to it.
    requireSameCount(c, section->numberOfValues, "processLinearConstraintCoefficients", "values");
    if (!byColumns && !byRows) throw ErrorClass(std::string(kMethod) + "the values have no row or column indexes");
    const int n = getVariableNumber();
    const int m = getConstraintNumber();
    // The major dimension is the one the start array steps through, and the minor one limits the
    // indexes. With 3 variables and 2 constraints stored by columns, there must be 4 starts and
    // the indexes must be 0 or 1.
    const int major = byColumns ? n : m;
    const int minor = byColumns ? m : n;
    const IntVector* start = section->start;
    const IntVector* index = byColumns ? section->rowIdx : section->colIdx;
    if (start == nullptr || start->el == nullptr || start->numberOfEl != major + 1) {
        throw ErrorClass(std::string(kMethod) + "the start array must have " + std::to_string(major + 1) +
                         " entries, one more than the " + (byColumns ? "variables" : "constraints"));
    }
    if (index->numberOfEl != c || section->value->numberOfEl != c) {
        throw ErrorClass(std::string(kMethod) + "the index and value arrays must have " + std::to_string(c) +
                         " entries, the number of values");
    }
    // Entry k is where vector k begins, and the extra last entry closes the final vector. Starts
    // 0, 2, 2, 4 for 3 columns and 4 values put values 0 and 1 in column 0, none in column 1, and
    // values 2 and 3 in column 2.
    if (start->el[0] != 0 || start->el[major] != c) {
        throw ErrorClass(std::string(kMethod) + "the start array must run from 0 to the number of values");
    }
    // Equal neighbours are allowed, since they mark an empty vector. Together with the fixed first
    // and last entries, a start array that never falls keeps its entries between 0 and c.
    for (int k = 0; k < major; ++k) {
        if (start->el[k + 1] < start->el[k]) {
            throw ErrorClass(std::string(kMethod) + "start entry " + std::to_string(k + 1) +
                             " is less than the one before it");
        }
    }
    for (int v = 0; v < c; ++v) {
        if (index->el[v] < 0 || index->el[v] >= minor) {
            throw ErrorClass(std::string(kMethod) + "index " + std::to_string(index->el[v]) + " of value " +
                             std::to_string(v) + " is not a " + (byColumns ? "constraint" : "variable"));
        }
    }

    // Nothing in this object is changed until the checks have passed, so a rejected section leaves
    // the earlier orientation and matrix as they were.
    m_bColumnMajor = byColumns;
    SparseMatrix*& wrapped = byColumns ? m_columnMajorCoefficients : m_rowMajorCoefficients;
    if (wrapped == nullptr) {
        // The wrapper borrows the section's arrays instead of copying them, which avoids a second
        // copy of a large matrix. It must not own them, or they would be freed both with it and
        // with the section.
        wrapped = new SparseMatrix();
        wrapped->m_bOwnsArrays = false;
    }
    wrapped->isColumnMajor = byColumns;
    wrapped->valueSize = c;
    wrapped->startSize = major + 1;
    // The pointers are set again on each run, so an existing wrapper follows arrays that have been
    // replaced in the section.
    wrapped->starts = start->el;
    wrapped->indexes = index->el;
    wrapped->values = section->value->el;
    m_bProcessLinearConstraintCoefficients = true;
    return true;
}

// The matrix must be processed first, because the member holds only its starting value of true
// until the index arrays have been examined. That value is also the answer when there is no
// matrix.
bool KsInstance::getLinearConstraintCoefficientMajor() {
    processLinearConstraintCoefficients();
    return m_bColumnMajor;
}

SparseMatrix* KsInstance::otherOrientation(bool columnMajor) {
    // The stored orientation is returned as the wrapper itself, and the other one is built at the
    // first request and then kept. Because wanted is a reference to the member, assigning it below
    // is what keeps the result.
    SparseMatrix*& wanted = columnMajor ? m_columnMajorCoefficients : m_rowMajorCoefficients;
    if (wanted != nullptr) return wanted;
    const SparseMatrix* stored = columnMajor ? m_rowMajorCoefficients : m_columnMajorCoefficients;
    // Without a stored matrix there is nothing to transpose.
    if (m_bColumnMajor == columnMajor || stored == nullptr) return nullptr;
    // The result needs one vector for each variable when columns are wanted and one for each
    // constraint when rows are wanted. The stored starts describe the opposite dimension, so this
    // count cannot be derived from them.
    const int dimension = columnMajor ? getVariableNumber() : getConstraintNumber();
    wanted = transposeSparseMatrix(stored->isColumnMajor, stored->startSize, stored->valueSize, stored->starts,
                                   stored->indexes, stored->values, dimension);
    return wanted;
}

SparseMatrix* KsInstance::getLinearConstraintCoefficientsInColumnMajor() {
    processLinearConstraintCoefficients();
    if (getVariableNumber() <= 0) return nullptr;
    return otherOrientation(true);
}

SparseMatrix* KsInstance::getLinearConstraintCoefficientsInRowMajor() {
    processLinearConstraintCoefficients();
    return otherOrientation(false);
}

// ---- quadratic terms ----

QuadraticTerms* KsInstance::getQuadraticTerms() {
    // A flag is used rather than a null test because null is a possible result. It is set after
    // the build, so a build that throws is tried again on the next call.
    if (!m_bProcessQuadraticTerms) {
        buildQuadraticTerms();
        m_bProcessQuadraticTerms = true;
    }
    return m_quadraticTerms;
}

void KsInstance::buildQuadraticTerms() {
    const int t = getNumberOfQuadraticTerms();
    const QuadraticCoefficients* section = instanceData != nullptr ? instanceData->quadraticCoefficients : nullptr;
    if (section == nullptr) throw ErrorClass("data object undefined in method getQuadraticTerms()");
    // No term array together with a count of 0 leaves the result null. A present array with a
    // count of 0 instead gives an object without terms, so callers must be ready for both.
    if (section->qTerm == nullptr) {
        if (t > 0) throw ErrorClass("quadratic term number inconsistent with quadratic term array");
        return;
    }
    requireSameCount(t, section->numberOfQuadraticTerms, "getQuadraticTerms", "quadratic terms");
    const int n = getVariableNumber();
    const int m = getConstraintNumber();
    const int k = getObjectiveNumber();
    // The terms are checked in a pass of their own, so an invalid one throws before anything has
    // been allocated.
    for (int i = 0; i < t; ++i) {
        const QuadraticTerm* q = section->qTerm[i];
        const std::string term = "getQuadraticTerms(): qTerm " + std::to_string(i);
        if (q == nullptr) throw ErrorClass(term + " was never defined");
        // A term may belong to an objective as well as a constraint, so -1 is accepted here when
        // the model has at least one objective.
        if (!isRow(q->idx, k, m)) throw ErrorClass(term + " has " + describeRow(q->idx));
        if (!isVariable(q->idxOne, n)) throw ErrorClass(term + " has idxOne " + describeVariable(q->idxOne));
        if (!isVariable(q->idxTwo, n)) throw ErrorClass(term + " has idxTwo " + describeVariable(q->idxTwo));
    }

    // Until the end the object is held by a local owner, and m_quadraticTerms is assigned only
    // once the arrays are complete. An allocation that throws therefore never leaves a partly
    // filled result in the member.
    auto terms = std::make_unique<QuadraticTerms>();
    if (t >= 1) {
        terms->rowIndexes = new int[t];
        terms->varOneIndexes = new int[t];
        terms->varTwoIndexes = new int[t];
        terms->coefficients = new double[t];
        for (int i = 0; i < t; ++i) {
            const QuadraticTerm* q = section->qTerm[i];
            terms->rowIndexes[i] = q->idx;
            terms->varOneIndexes[i] = q->idxOne;
            terms->varTwoIndexes[i] = q->idxTwo;
            terms->coefficients[i] = q->coef;
        }
    }
    m_quadraticTerms = terms.release();
}

// ---- nonlinear expressions ----

bool KsInstance::checkNonlinearExpressions() {
    const NonlinearExpressions* section = instanceData != nullptr ? instanceData->nonlinearExpressions : nullptr;
    // A model without nonlinear expressions passes without its variable, constraint and objective
    // counts being read, so those sections may be missing in that case.
    if (section == nullptr || section->nl == nullptr || section->numberOfNonlinearExpressions <= 0) return true;
    const int n = getVariableNumber();
    const int m = getConstraintNumber();
    const int k = getObjectiveNumber();
    // The trees are walked with an explicit stack rather than by recursion, so a very deep
    // expression cannot exhaust the call stack. The vector is shared by the expressions to reuse
    // its memory.
    std::vector<KsnLNode*> pending;
    for (int i = 0; i < section->numberOfNonlinearExpressions; ++i) {
        const Nl* e = section->nl[i];
        // The element's name is made only for a message.
        const auto element = [i] { return "checkNonlinearExpressions(): nl element " + std::to_string(i); };
        if (e == nullptr) throw ErrorClass(element() + " was never defined");
        if (!isRow(e->idx, k, m)) throw ErrorClass(element() + " has " + describeRow(e->idx));
        if (e->expressionTree == nullptr || e->expressionTree->m_rootNode == nullptr) {
            throw ErrorClass(element() + " has no expression tree");
        }
        pending.assign(1, e->expressionTree->m_rootNode);
        while (!pending.empty()) {
            KsnLNode* node = pending.back();
            pending.pop_back();
            // A positive arity is an exact number of children: a node of arity 2 with one child is
            // refused. Other nodes may have any number, except that max and min need at least one
            // operand. The conversion to unsigned is sound only because the arity is known to be
            // positive at that point.
            const bool fixedArity = node->m_iNodeArity > 0;
            if ((fixedArity && node->m_iNumberOfChildren != static_cast<unsigned int>(node->m_iNodeArity)) ||
                ((node->m_iNodeCode == KsnLNodeMax::kNodeCode || node->m_iNodeCode == KsnLNodeMin::kNodeCode) &&
                 node->m_iNumberOfChildren == 0) ||
                (node->m_iNumberOfChildren > 0 && node->m_children == nullptr)) {
                throw ErrorClass(element() + " has a " + node->getTokenName() +
                                 " node with the wrong number of children");
            }
            // Only a variable node carries its code.
            if (node->m_iNodeCode == KsnLNodeVariable::kNodeCode) {
                // The cast is unchecked at run time and depends entirely on the node code tested
                // just above.
                const int index = static_cast<const KsnLNodeVariable*>(node)->idx;
                if (!isVariable(index, n)) throw ErrorClass(element() + " uses " + describeVariable(index));
            }
            for (unsigned int c = 0; c < node->m_iNumberOfChildren; ++c) {
                // Null children are refused before they are pushed, so a node taken from the stack
                // can be used without a test.
                if (node->m_children[c] == nullptr) throw ErrorClass(element() + " has a missing node");
                pending.push_back(node->m_children[c]);
            }
        }
    }
    return true;
}

// ---- section builders and setters ----

bool KsInstance::setInstanceName(std::string name) {
    if (instanceHeader == nullptr) instanceHeader = new DocumentHeader();
    instanceHeader->name = std::move(name);
    return true;
}

bool KsInstance::setInstanceDescription(std::string description) {
    if (instanceHeader == nullptr) instanceHeader = new DocumentHeader();
    instanceHeader->description = std::move(description);
    return true;
}

// Variables below both the old and the new count are kept, and added slots stay null until
// addVariable fills them. The cached count is not refreshed here, so the size must be settled
// before a getter reads it; processVariables throws if it finds a different one.
bool KsInstance::setVariableNumber(int number) {
    if (number < 0) return false;
    if (instanceData == nullptr) instanceData = new InstanceData();
    if (instanceData->variables == nullptr) instanceData->variables = new Variables();
    Variables* s = instanceData->variables;
    // The old count is still needed here to know which elements exist, so it is overwritten only
    // afterwards.
    resizeElementArray(s->var, s->numberOfVariables, number);
    s->numberOfVariables = number;
    return true;
}

// Unlike the variable and constraint counterparts, this discards the existing objectives, even
// when the number stays the same. They must be added again afterwards.
bool KsInstance::setObjectiveNumber(int number) {
    if (number < 0) return false;
    if (instanceData == nullptr) instanceData = new InstanceData();
    if (instanceData->objectives == nullptr) instanceData->objectives = new Objectives();
    Objectives* s = instanceData->objectives;
    // This has to precede the assignment of the new count, because the old one says how many
    // elements there are to free.
    freeElements(s->obj, s->numberOfObjectives);
    s->obj = number > 0 ? new Objective*[number]() : nullptr;
    s->numberOfObjectives = number;
    return true;
}

// Existing constraints below the new count survive, as variables do in setVariableNumber.
bool KsInstance::setConstraintNumber(int number) {
    if (number < 0) return false;
    if (instanceData == nullptr) instanceData = new InstanceData();
    if (instanceData->constraints == nullptr) instanceData->constraints = new Constraints();
    Constraints* s = instanceData->constraints;
    resizeElementArray(s->con, s->numberOfConstraints, number);
    s->numberOfConstraints = number;
    return true;
}

bool KsInstance::addVariable(int index, std::string name, double lowerBound, double upperBound, char type) {
    Variables* s = instanceData != nullptr ? instanceData->variables : nullptr;
    // The number of variables must have been set first, since there are no slots before that. A
    // position outside 0 to the count minus 1 is refused without any change.
    if (s == nullptr || s->var == nullptr || index < 0 || index >= s->numberOfVariables) return false;
    auto* v = new Variable();
    v->name = std::move(name);
    v->lb = lowerBound;
    v->ub = upperBound;
    // An unknown letter is replaced by continuous instead of being refused, so variables added
    // here do not trigger the unknown type error in processVariables.
    v->type = verifyVariableType(type) ? type : 'C';
    // A position may be filled more than once; the later variable replaces the earlier one.
    // Deleting null is harmless for a slot being filled for the first time.
    delete s->var[index];
    s->var[index] = v;
    return true;
}

bool KsInstance::addObjective(int index, std::string name, std::string maxOrMin, double constant, double weight,
                              SparseVector* objectiveCoefficients) {
    Objectives* s = instanceData != nullptr ? instanceData->objectives : nullptr;
    // Objectives are addressed by negative numbers, so with 2 of them only -1 and -2 are accepted.
    // The negation is done in a wider type because the smallest int has no positive counterpart.
    if (s == nullptr || s->obj == nullptr || index >= 0 || s->numberOfObjectives <= 0 ||
        -static_cast<long long>(index) > s->numberOfObjectives) {
        return false;
    }
    // Every refusal comes before the old objective is touched.
    if (!isMaxOrMin(maxOrMin)) return false;
    const SparseVector* pairs = objectiveCoefficients;
    // An objective without coefficients still needs a vector, one whose number is 0; a null
    // pointer is refused.
    if (pairs == nullptr || pairs->number < 0 ||
        (pairs->number > 0 && (pairs->indexes == nullptr || pairs->values == nullptr))) {
        return false;
    }
    auto o = std::make_unique<Objective>();
    o->name = std::move(name);
    o->maxOrMin = std::move(maxOrMin);
    o->constant = constant;
    o->weight = weight;
    if (pairs->number > 0) {
        o->coef = new ObjCoef*[pairs->number]();
        o->numberOfObjCoef = pairs->number;
        for (int j = 0; j < pairs->number; ++j) {
            o->coef[j] = new ObjCoef();
            // The pairs are copied one by one, so the vector passed in still belongs to the
            // caller. The variable indexes are not tested here, since that is left to
            // processObjectives.
            o->coef[j]->idx = pairs->indexes[j];
            o->coef[j]->value = pairs->values[j];
        }
    }
    // Index -1 maps to slot 0 and -2 to slot 1. The new objective is complete by now, so the old
    // one can be deleted and replaced.
    Objective*& entry = s->obj[-index - 1];
    delete entry;
    entry = o.release();
    return true;
}

// Bounds are stored as given, even when they cross; processConstraints is what throws for an
// infeasible pair. A second call for the same position replaces the earlier constraint.
bool KsInstance::addConstraint(int index, std::string name, double lowerBound, double upperBound, double constant) {
    Constraints* s = instanceData != nullptr ? instanceData->constraints : nullptr;
    if (s == nullptr || s->con == nullptr || index < 0 || index >= s->numberOfConstraints) return false;
    auto* c = new Constraint();
    c->name = std::move(name);
    c->lb = lowerBound;
    c->ub = upperBound;
    c->constant = constant;
    delete s->con[index];
    s->con[index] = c;
    return true;
}

bool KsInstance::setLinearConstraintCoefficients(int numberOfValues, bool isColumnMajor, double* values,
                                                 int valuesBegin, int valuesEnd, int* indexes, int indexesBegin,
                                                 int indexesEnd, int* starts, int startsBegin, int startsEnd) {
    if (numberOfValues < 0) return false;
    if (instanceData == nullptr) instanceData = new InstanceData();
    if (instanceData->linearConstraintCoefficients == nullptr) {
        instanceData->linearConstraintCoefficients = new LinearConstraintCoefficients();
    }
    // The section has been created by now, so a model without coefficients still has one for
    // getLinearConstraintCoefficientNumber to read.
    if (numberOfValues == 0) return true;
    // The ends are inclusive, so 5 values starting at position 2 must end at 6. Only the starts
    // may have a length of their own, with at least two entries; whether it fits the number of
    // variables or constraints is checked when the matrix is processed. After a refusal the arrays
    // still belong to the caller.
    if (values == nullptr || indexes == nullptr || starts == nullptr ||
        !isRangeOf(valuesBegin, valuesEnd, numberOfValues) || !isRangeOf(indexesBegin, indexesEnd, numberOfValues) ||
        startsBegin < 0 || startsBegin >= startsEnd) {
        return false;
    }
    LinearConstraintCoefficients* s = instanceData->linearConstraintCoefficients;
    s->numberOfValues = numberOfValues;
    if (s->start == nullptr) s->start = new IntVector();
    if (s->value == nullptr) s->value = new DoubleVector();
    if (s->rowIdx == nullptr) s->rowIdx = new IntVector();
    if (s->colIdx == nullptr) s->colIdx = new IntVector();
    // From here on, an array passed with a begin of 0 belongs to the section, while one passed
    // with a later begin is copied and stays with the caller. This is decided separately for each
    // of the three arrays.
    takeOrCopy(s->start, starts, startsBegin, startsEnd - startsBegin + 1);
    takeOrCopy(s->value, values, valuesBegin, numberOfValues);
    // Only the index vector that matches the orientation receives the array, because
    // processLinearConstraintCoefficients recognises the orientation by which of the two is
    // filled.
    takeOrCopy(isColumnMajor ? s->rowIdx : s->colIdx, indexes, indexesBegin, numberOfValues);
    return true;
}

// The match is case sensitive, so 'B' gives 3 while 'b' gives 0, the code for an unknown letter.
int KsInstance::getVariableTypeCode(char vt) {
    for (const VariableTypeEntry& entry : kVariableTypes) {
        if (entry.letter == vt) return entry.code;
    }
    return 0;
}

bool KsInstance::verifyVariableType(char vt) { return getVariableTypeCode(vt) != 0; }
