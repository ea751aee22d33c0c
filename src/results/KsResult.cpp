/*
 * Builds a result document in memory as a tree of owned records, which setters create when first
 * needed and destructors release from the top down. Per-solution setters find their slot through
 * solutionSlot, so setSolutionNumber has to come before them. The value setters take their array
 * lengths from the counts stored by setVariableNumber, setObjectiveNumber and setConstraintNumber,
 * which therefore also come first. Bad input mostly gives false, but an invalid time unit or an
 * unknown basis component throws ErrorClass.
 */
#include "KsResult.h"

#include "ErrorClass.h"
#include "KsPointerArray.h"
#include "KsNumberText.h"
#include "KsResultKeywords.h"

#include <utility>

namespace {

// Stores values[0..n-1] in the list (created when absent) with the index of
// entry i given by indexOf(i). An entry array of another length is replaced, so
// a list never has fewer slots than its count.
template <class IndexOf>
void storeIndexValues(IndexValueList*& list, int n, const double* values, IndexOf indexOf) {
    if (list == nullptr) list = new IndexValueList();
    // Runs while numberOfEntries still holds the old length, because deletePointerArray needs it
    // to release every old entry. It leaves the pointer null, which makes the next line allocate.
    if (list->entries != nullptr && list->numberOfEntries != n)
        deletePointerArray(list->entries, list->numberOfEntries);
    // For n = 0 this stays null, so an empty list is a count of 0 with no array.
    if (list->entries == nullptr) list->entries = newPointerArray<IndexValue>(n);
    list->numberOfEntries = n;
    for (int i = 0; i < n; ++i) {
        // Entries of a list of the same length are reused and overwritten, so storing values again
        // allocates nothing.
        if (list->entries[i] == nullptr) list->entries[i] = new IndexValue();
        list->entries[i]->idx = indexOf(i);
        list->entries[i]->value = values[i];
    }
}

}  // namespace

// The count must match the slots really allocated, since deletePointerArray deletes that many
// records before the array itself. A null array is accepted.
ResultStatus::~ResultStatus() { deletePointerArray(substatus, numberOfSubstatuses); }

// Deleting a null pointer does nothing, so records that were never created need no test here or in
// the destructors below.
GeneralResult::~GeneralResult() {
    delete generalStatus;
    delete otherResults;
}

SystemResult::~SystemResult() {
    delete availableDiskSpace;
    delete availableMemory;
    delete availableCPUSpeed;
    delete availableCPUNumber;
    delete otherResults;
}

ServiceResult::~ServiceResult() { delete otherResults; }

TimingInformation::~TimingInformation() { deletePointerArray(times, numberOfTimes); }

JobResult::~JobResult() {
    delete timingInformation;
    delete usedDiskSpace;
    delete usedMemory;
    delete usedCPUSpeed;
    delete usedCPUNumber;
    delete otherResults;
}

OtherComponentResult::~OtherComponentResult() {
    deletePointerArray(var, numberOfVar);
    deletePointerArray(enumeration, numberOfEnumerations);
}

VariableSolution::~VariableSolution() {
    deletePointerArray(other, numberOfOtherVariableResults);
    delete values;
    delete valuesString;
    delete basisStatus;
}

ObjectiveSolution::~ObjectiveSolution() {
    deletePointerArray(other, numberOfOtherObjectiveResults);
    delete values;
    delete basisStatus;
}

ConstraintSolution::~ConstraintSolution() {
    deletePointerArray(other, numberOfOtherConstraintResults);
    delete dualValues;
    delete basisStatus;
}

// item is a single array of objects rather than an array of owned pointers, so delete[] alone
// releases it.
OtherSolutionResult::~OtherSolutionResult() { delete[] item; }

OtherSolutionResults::~OtherSolutionResults() { deletePointerArray(entries, numberOfEntries); }

OptimizationSolution::~OptimizationSolution() {
    delete status;
    delete variables;
    delete objectives;
    delete constraints;
    delete otherSolutionResults;
}

// Deleting each solution runs ~OptimizationSolution, which in turn releases its status, variables,
// objectives and constraints.
OptimizationResult::~OptimizationResult() {
    deletePointerArray(solution, numberOfSolutions);
    delete otherSolverOutput;
}

// The value -1 in the three cached counts means "not read yet"; cachedDimension replaces it on
// first use.
KsResult::KsResult()
    : resultHeader(nullptr),
      general(nullptr),
      system(nullptr),
      service(nullptr),
      job(nullptr),
      optimization(nullptr),
      m_iVariableNumber(-1),
      m_iObjectiveNumber(-1),
      m_iConstraintNumber(-1) {}

KsResult::~KsResult() {
    delete resultHeader;
    delete general;
    delete system;
    delete service;
    delete job;
    delete optimization;
}

GeneralResult* KsResult::generalSection() { return created(general); }

OptimizationResult* KsResult::optimizationSection() { return created(optimization); }

// Returns the address of the slot rather than its content, so a caller can create a record in
// place. Null means there is no such slot; a valid slot may still hold null. With 2 solutions,
// solIdx 0 and 1 are accepted, and -1 and 2 are not.
OptimizationSolution** KsResult::solutionSlot(int solIdx) const {
    if (optimization == nullptr || optimization->solution == nullptr) return nullptr;
    if (optimization->numberOfSolutions <= 0 || solIdx < 0 || solIdx >= optimization->numberOfSolutions) return nullptr;
    return &optimization->solution[solIdx];
}

// A null result means a bad solIdx, since an empty slot in range is filled with a new solution.
OptimizationSolution* KsResult::solutionToFill(int solIdx) {
    OptimizationSolution** slot = solutionSlot(solIdx);
    return slot == nullptr ? nullptr : created(*slot);
}

// The pointer to member lets one check serve all three counts. A negative n is refused before the
// optimization section is created.
bool KsResult::setDimension(int OptimizationResult::*dimension, int n) {
    if (n < 0) return false;
    optimizationSection()->*dimension = n;
    return true;
}

// Once the cache holds something other than -1, the section is no longer consulted. After
// setVariableNumber(3) and a setVariableValues call, a later setVariableNumber(5) changes the
// section, but setVariableValues still copies 3 values.
int KsResult::cachedDimension(int& cache, int OptimizationResult::*dimension) {
    if (cache == -1 && optimization != nullptr) cache = optimization->*dimension;
    return cache;
}

// The general section is created even when the type is refused, but generalStatus is not, and an
// earlier status keeps its type.
bool KsResult::setGeneralStatusType(std::string type) {
    GeneralResult* section = generalSection();
    if (!isValidGeneralStatus(type)) return false;
    created(section->generalStatus)->type = std::move(type);
    return true;
}

// Free text is stored without a check, replacing any earlier text, so this setter and the three
// after it always return true.
bool KsResult::setGeneralMessage(std::string message) {
    generalSection()->message = std::move(message);
    return true;
}

bool KsResult::setServiceName(std::string name) {
    generalSection()->serviceName = std::move(name);
    return true;
}

bool KsResult::setInstanceName(std::string name) {
    generalSection()->instanceName = std::move(name);
    return true;
}

bool KsResult::setSolverInvoked(std::string name) {
    generalSection()->solverInvoked = std::move(name);
    return true;
}

bool KsResult::addTimingInformation(std::string type, std::string category, std::string unit,
                                    std::string description, double value) {
    // Checked before anything is created, so a bad unit leaves the document unchanged.
    if (!isValidTimeUnit(unit)) throw ErrorClass("Invalid unit of time in addTimingInformation()");
    TimingInformation* timing = created(created(job)->timingInformation);
    TimeMeasurement* measurement = new TimeMeasurement();
    measurement->type = std::move(type);
    measurement->category = std::move(category);
    measurement->unit = std::move(unit);
    measurement->description = std::move(description);
    measurement->value = value;
    // The list takes ownership of measurement. Each call adds an entry, even if type and category
    // repeat.
    appendPointer(timing->times, timing->numberOfTimes, measurement);
    return true;
}

bool KsResult::setElapsedTime(double seconds) {
    return addTimingInformation("elapsedTime", "total", "second", "", seconds);
}

bool KsResult::setVariableNumber(int n) { return setDimension(&OptimizationResult::numberOfVariables, n); }

bool KsResult::setObjectiveNumber(int n) { return setDimension(&OptimizationResult::numberOfObjectives, n); }

bool KsResult::setConstraintNumber(int n) { return setDimension(&OptimizationResult::numberOfConstraints, n); }

bool KsResult::setSolutionNumber(int n) {
    if (n < 0) return false;
    // Zero is accepted as a no-op: no section is created and existing solutions stay.
    if (n == 0) return true;
    OptimizationResult* section = optimizationSection();
    // The new array is complete before the old one is deleted, so a failed allocation leaves the
    // old solutions intact. On success everything stored in them is gone, so this call belongs
    // before the per-solution setters.
    OptimizationSolution** fresh = newFilledPointerArray<OptimizationSolution>(n);
    deletePointerArray(section->solution, section->numberOfSolutions);
    section->solution = fresh;
    section->numberOfSolutions = n;
    return true;
}

bool KsResult::setSolutionStatus(int solIdx, std::string type, std::string description) {
    OptimizationSolution* solution = solutionToFill(solIdx);
    if (solution == nullptr) return false;
    ResultStatus* status = created(solution->status);
    // A refused type leaves the old type and description together, though the solution and its
    // status record may have just been created.
    if (!isValidSolutionStatus(type)) return false;
    status->type = std::move(type);
    status->description = std::move(description);
    return true;
}

bool KsResult::setSolutionMessage(int solIdx, std::string message) {
    OptimizationSolution* solution = solutionToFill(solIdx);
    if (solution == nullptr) return false;
    solution->message = std::move(message);
    return true;
}

bool KsResult::setVariableValues(int solIdx, const double* x) {
    const int n = cachedDimension(m_iVariableNumber, &OptimizationResult::numberOfVariables);
    // A null x is allowed only for n = 0, which still creates a value list, with no entries.
    if (n < 0 || (n > 0 && x == nullptr)) return false;
    OptimizationSolution* solution = solutionToFill(solIdx);
    if (solution == nullptr) return false;
    storeIndexValues(created(solution->variables)->values, n, x, [](int i) { return i; });
    return true;
}

bool KsResult::setObjectiveValues(int solIdx, const double* z) {
    const int n = cachedDimension(m_iObjectiveNumber, &OptimizationResult::numberOfObjectives);
    if (n < 0) return false;
    if (n == 0) return true;
    if (z == nullptr) return false;
    OptimizationSolution* solution = solutionToFill(solIdx);
    if (solution == nullptr) return false;
    // Objectives are numbered downwards from -1: z[0] gets index -1 and z[1] gets -2.
    // setBasisStatus relies on the same sign rule.
    storeIndexValues(created(solution->objectives)->values, n, z, [](int i) { return -(i + 1); });
    return true;
}

bool KsResult::setDualValues(int solIdx, const double* y) {
    const int n = cachedDimension(m_iConstraintNumber, &OptimizationResult::numberOfConstraints);
    if (n < 0) return false;
    if (n == 0) return true;
    OptimizationSolution* solution = solutionToFill(solIdx);
    if (solution == nullptr) return false;
    ConstraintSolution* constraints = created(solution->constraints);
    // A null y removes dual values stored earlier. The pointer must be cleared too, or the
    // destructor would delete the list again and storeIndexValues would write into it. With 0
    // constraints the method has already returned, so nothing is removed.
    if (y == nullptr) {
        delete constraints->dualValues;
        constraints->dualValues = nullptr;
        return true;
    }
    storeIndexValues(constraints->dualValues, n, y, [](int i) { return i; });
    return true;
}

bool KsResult::setBasisStatus(int solIdx, int component, int status, const int* idx, int n) {
    if (n < 0 || (n > 0 && idx == nullptr)) return false;
    OptimizationSolution* solution = solutionToFill(solIdx);
    if (solution == nullptr) return false;
    BasisStatus* target = nullptr;
    switch (component) {
        case ProblemComponentVariables: target = created(created(solution->variables)->basisStatus); break;
        case ProblemComponentObjectives: target = created(created(solution->objectives)->basisStatus); break;
        case ProblemComponentConstraints: target = created(created(solution->constraints)->basisStatus); break;
        // Reached only with a valid solIdx; a bad one returns false first, whatever the component.
        default: throw ErrorClass("target object not implemented in setBasisStatus");
    }
    const bool objectiveIndexes = component == ProblemComponentObjectives;
    for (int k = 0; k < n; ++k) {
        // Objective indexes must be negative, variable and constraint indexes 0 or more. For
        // objectives -1 passes and 0 fails; for variables it is the reverse. The whole array is
        // checked before setIntVector, so one bad index stores none of them.
        if ((idx[k] < 0) != objectiveIndexes) return false;
    }
    return target->setIntVector(status, idx, n);
}

bool KsResult::setNumberOfOtherVariableResults(int solIdx, int n) {
    if (n < 0) return false;
    OptimizationSolution* solution = solutionToFill(solIdx);
    if (solution == nullptr) return false;
    VariableSolution* variables = created(solution->variables);
    // The array can be sized only once, which protects results already filled in. n = 0 leaves it
    // null, so a later call can still size it.
    if (variables->other != nullptr) return false;
    variables->other = newFilledPointerArray<OtherComponentResult>(n);
    variables->numberOfOtherVariableResults = n;
    return true;
}

// Shared check for both setOtherVariableResult overloads; data is void because only its being null
// matters. Unlike solutionToFill it creates nothing, so setNumberOfOtherVariableResults must have
// run for this solution.
OtherComponentResult* KsResult::otherVariableResultToFill(int solIdx, int otherIdx, int n, const int* idx,
                                                          const void* data) const {
    if (n < 0 || (n > 0 && (idx == nullptr || data == nullptr))) return nullptr;
    OptimizationSolution** slot = solutionSlot(solIdx);
    if (slot == nullptr || *slot == nullptr) return nullptr;
    const VariableSolution* variables = (*slot)->variables;
    if (variables == nullptr || variables->other == nullptr) return nullptr;
    if (otherIdx < 0 || otherIdx >= variables->numberOfOtherVariableResults) return nullptr;
    return variables->other[otherIdx];
}

namespace {

// Names the entry and gives it n entries idx[k], with valueOf(k, text) filling each text.
template <class ValueOf>
void fillOtherComponent(OtherComponentResult& entry, std::string name, std::string value, std::string description,
                        const int* idx, int n, ValueOf valueOf) {
    entry.name = std::move(name);
    entry.value = std::move(value);
    entry.description = std::move(description);
    // A different length gets a new array: writing n entries into the old one would run past its end.
    if (entry.var != nullptr && entry.numberOfVar != n) deletePointerArray(entry.var, entry.numberOfVar);
    // An array of the same length is kept and its entries are overwritten; n = 0 leaves no array.
    if (entry.var == nullptr) entry.var = newPointerArray<IndexString>(n);
    entry.numberOfVar = n;
    for (int k = 0; k < n; ++k) {
        if (entry.var[k] == nullptr) entry.var[k] = new IndexString();
        entry.var[k]->idx = idx[k];
        // valueOf writes straight into the entry's string, so the loop is the same for text and
        // numbers.
        valueOf(k, entry.var[k]->value);
    }
}

}  // namespace

bool KsResult::setOtherVariableResult(int solIdx, int otherIdx, std::string name, std::string value,
                                      std::string description, const int* idx, const std::string* s, int n) {
    OtherComponentResult* entry = otherVariableResultToFill(solIdx, otherIdx, n, idx, s);
    if (entry == nullptr) return false;
    // The lambda holds only the pointer s, which is enough because it is used before this call
    // returns; the strings themselves are copied.
    fillOtherComponent(*entry, std::move(name), std::move(value), std::move(description), idx, n,
                       [s](int k, std::string& text) { text = s[k]; });
    return true;
}

bool KsResult::setOtherVariableResult(int solIdx, int otherIdx, std::string name, std::string value,
                                      std::string description, const int* idx, const double* v, int n) {
    OtherComponentResult* entry = otherVariableResultToFill(solIdx, otherIdx, n, idx, v);
    if (entry == nullptr) return false;
    fillOtherComponent(*entry, std::move(name), std::move(value), std::move(description), idx, n,
                       [v](int k, std::string& text) {
                           // The numbers are stored as text, since the entries are IndexString.
                           // The buffer lives for one entry only, and assign copies the characters
                           // out, bounded by what writeDoubleText returns.
                           char digits[kDoubleTextCapacity];
                           text.assign(digits, writeDoubleText(digits, v[k]));
                       });
    return true;
}
