/*
 * Builds and owns a tree of solver run settings, whose sections are allocated when a setter first
 * needs them and freed by the destructor of the object above them. Refused input comes back as
 * false, while an unknown component or target code throws ErrorClass. Data for other options has
 * to arrive in order: the optimization section, the number of options, each option with its item
 * and enumeration counts, then the single items and enumerations. Repeated calls differ by list:
 * some replace the content, some are refused, and SOS sets accumulate.
 */
#include "KsOption.h"

#include "ErrorClass.h"
#include "KsOptionKeywords.h"
#include "KsPointerArray.h"
#include "KsResultKeywords.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <utility>

namespace {

// The constant true lets the plain text setters store and return in one expression; no text is
// refused here.
bool setText(std::string& field, std::string text) {
    field = std::move(text);
    return true;
}

// Both arguments are references, so the owner is left with a null array and a zero count. That
// state can be filled again by fillStrings and destroyed without a second release.
void deleteStrings(std::string*& array, int& count) {
    delete[] array;
    array = nullptr;
    count = 0;
}

// The set operation of the job's string lists; noun names the list in its messages.
bool fillStrings(std::string*& array, int& count, int n, const std::string* source, const char* noun) {
    // Filling works only on an empty list. Callers that want to replace strings go through
    // emptiedList first, otherwise the second call ends here with the old strings kept.
    if (array != nullptr) {
        std::cout << noun << " array previously used." << std::endl;
        return false;
    }
    if (n < 0) {
        std::cout << "length of " << noun << " array cannot be negative." << std::endl;
        // The array is known to be null at this point, so a zero count keeps the pair consistent.
        count = 0;
        return false;
    }
    if (n > 0 && source == nullptr) return false;
    if (n > 0) {
        // The unique_ptr holds the new strings until all are copied. If a string copy throws, they
        // are freed and the list still has its null array.
        std::unique_ptr<std::string[]> copy(new std::string[n]);
        std::copy(source, source + n, copy.get());
        array = copy.release();
    }
    // With n of 0 the array stays null and only the count is written, so a list set to zero
    // strings can still be filled by a later call.
    count = n;
    return true;
}

// A list of the job section emptied of its strings (created when absent), so
// that a second setter call replaces the first one's strings.
template <class List>
List* emptiedList(List*& list, std::string* List::*array, int List::*count) {
    created(list);
    // fillStrings refuses an array that is not null, so the old strings have to go before the
    // caller sets new ones. They are gone even if that following set operation is refused, for
    // example for a negative length.
    deleteStrings(list->*array, list->*count);
    return list;
}

// Runs fill on a new list when there is none yet; a list already present is refused.
template <class List, class Fill>
bool fillNewList(List*& list, Fill fill) {
    // This makes the fillNewList setters one-time operations: a second call returns false and
    // leaves the first list untouched.
    if (list != nullptr) return false;
    // The list is attached to its section before fill runs, so the section owns it from the start
    // and it stays there whatever fill returns.
    list = new List();
    return fill(*list);
}

// The parts of one component section (variables, objectives, constraints) that
// the component-generic setters reach.
struct ComponentParts {
    // Points at the count inside the section itself, so writing through it changes the section.
    // Null means that there is no section, which is what present() tests.
    int* numberOfOthers = nullptr;
    // Address of the section's array pointer rather than the array, because setNumberOfOthers has
    // to replace the whole array.
    OtherComponentOption*** other = nullptr;
    // Address of the section's basis pointer, so that setInitBasisStatus can create the object in
    // place when it is still null.
    BasisStatus** basis = nullptr;
    // Set for objectives only; it turns round the sign rule of validIndex and the starting index
    // that setOtherOption gives to new items.
    bool negativeIndexes = false;

    bool present() const { return numberOfOthers != nullptr; }
    // Objective indexes are negative, variable and constraint indexes 0 or more.
    bool validIndex(int idx) const { return negativeIndexes ? idx < 0 : idx >= 0; }
    // Accepts a null idx as long as n is not positive, and stops at the first index with the wrong
    // sign. For objectives {-1, -2} passes and {-1, 0} fails at the second entry. Only the sign is
    // checked: neither duplicates nor an upper limit are looked at.
    bool validIndexes(const int* idx, int n) const {
        if (n > 0 && idx == nullptr) return false;
        for (int k = 0; k < n; ++k) {
            if (!validIndex(idx[k])) return false;
        }
        return true;
    }
    // The one guarded way to an option: an absent section, an array not yet allocated and a
    // position out of range all give null. With a count of 2, positions 0 and 1 reach the array
    // and 2 gives null. present() has to be tested first, since the other tests dereference its
    // pointers.
    OtherComponentOption* otherAt(int i) const {
        if (!present() || *other == nullptr || i < 0 || i >= *numberOfOthers) return nullptr;
        return (*other)[i];
    }
};

// The three section types name their option counts differently, so the count comes in as a pointer
// to member, while other and initialBasisStatus have the same name in each. The result points into
// the section and must not outlive it.
template <class Section>
ComponentParts partsOf(Section* section, int Section::*numberOfOthers, bool negativeIndexes) {
    ComponentParts parts;
    // An absent section yields parts with null pointers, which otherAt turns into a null option
    // and the setters into a false return.
    if (section == nullptr) return parts;
    parts.numberOfOthers = &(section->*numberOfOthers);
    parts.other = &section->other;
    parts.basis = &section->initialBasisStatus;
    parts.negativeIndexes = negativeIndexes;
    return parts;
}

// The component section of the code, created first when create is set; a code
// outside ProblemComponent throws with the name of the calling method.
ComponentParts componentParts(OptimizationOption* optimization, int component, bool create, const char* method) {
    // The section is passed to partsOf only after the optional creation, so with create set the
    // returned parts are present. Without it, a missing section is reported through present() and
    // not by an exception.
    switch (component) {
        case ProblemComponentVariables:
            if (create) created(optimization->variables);
            return partsOf(optimization->variables, &VariableOption::numberOfOtherVariableOptions, false);
        case ProblemComponentObjectives:
            if (create) created(optimization->objectives);
            return partsOf(optimization->objectives, &ObjectiveOption::numberOfOtherObjectiveOptions, true);
        case ProblemComponentConstraints:
            if (create) created(optimization->constraints);
            return partsOf(optimization->constraints, &ConstraintOption::numberOfOtherConstraintOptions, false);
        default:
            throw ErrorClass(std::string("target object not implemented in ") + method);
    }
}

// Discards the existing options with their content and installs n new ones, so it has to run
// before the options are filled. The caller must pass parts of an existing section, since the
// pointers are used without a test.
bool setNumberOfOthers(const ComponentParts& parts, int n) {
    if (n < 0) return false;
    // Allocated before the old array is deleted, so an exception here leaves the section as it
    // was.
    OtherComponentOption** fresh = newFilledPointerArray<OtherComponentOption>(n);
    deletePointerArray(*parts.other, *parts.numberOfOthers);
    *parts.other = fresh;
    *parts.numberOfOthers = n;
    return true;
}

// Replaces everything the option holds, including its items and enumerations, which start anew at
// the given counts. The items are then filled by setOtherOptionItem and the enumerations by
// setOtherOptionEnumeration, so calling this again loses what those two had stored.
bool setOtherOption(const ComponentParts& parts, int i, int numberOfItems, int numberOfEnumerations,
                    std::string name, std::string value, std::string solver, std::string category,
                    std::string type, std::string description) {
    OtherComponentOption* option = parts.otherAt(i);
    if (option == nullptr || numberOfItems < 0 || numberOfEnumerations < 0) return false;
    OtherComponentOptionItem** items = newFilledPointerArray<OtherComponentOptionItem>(numberOfItems);
    if (parts.negativeIndexes) {
        // An objective index has to be negative, so new items get -1, which validIndex accepts for
        // objectives. Items of variables and constraints keep the index that their constructor
        // gives them.
        for (int k = 0; k < numberOfItems; ++k) items[k]->idx = -1;
    }
    OtherOptionEnumeration** enumerations = nullptr;
    // Both arrays are obtained before the option is touched. If the second allocation fails, the
    // first one has no owner yet and must be freed here before the exception goes on.
    try {
        enumerations = newFilledPointerArray<OtherOptionEnumeration>(numberOfEnumerations);
    } catch (...) {
        deletePointerArray(items, numberOfItems);
        throw;
    }
    // The old arrays are released while the option still has their old counts, which
    // deletePointerArray is given; storing the new counts first would make it work with the wrong
    // length.
    deletePointerArray(option->var, option->numberOfVar);
    deletePointerArray(option->enumeration, option->numberOfEnumerations);
    option->numberOfVar = numberOfItems;
    option->var = items;
    option->numberOfEnumerations = numberOfEnumerations;
    option->enumeration = enumerations;
    option->name = std::move(name);
    option->value = std::move(value);
    option->solver = std::move(solver);
    option->category = std::move(category);
    option->type = std::move(type);
    option->description = std::move(description);
    return true;
}

// Fills one slot that setOtherOption allocated. After a call there with numberOfItems 3, pos may
// be 0, 1 or 2. The position and the sign of idx are both checked before the first write, so a
// refused call changes nothing in the item.
bool setOtherOptionItem(const ComponentParts& parts, int otherIdx, int pos, int idx, std::string value,
                        std::string lbValue, std::string ubValue) {
    const OtherComponentOption* option = parts.otherAt(otherIdx);
    if (option == nullptr || option->var == nullptr || pos < 0 || pos >= option->numberOfVar) return false;
    OtherComponentOptionItem* item = option->var[pos];
    if (item == nullptr || !parts.validIndex(idx)) return false;
    item->idx = idx;
    item->value = std::move(value);
    item->lbValue = std::move(lbValue);
    item->ubValue = std::move(ubValue);
    return true;
}

}  // namespace

// The sections own their records through raw pointers. A record that was never set is null, and
// deleting null does nothing, so no tests are needed here or in the destructors below.
GeneralOption::~GeneralOption() {
    delete instanceLocation;
    delete contact;
    delete otherOptions;
}

SystemOption::~SystemOption() {
    delete minDiskSpace;
    delete minMemorySize;
    delete minCPUSpeed;
    delete minCPUNumber;
    delete otherOptions;
}

ServiceOption::~ServiceOption() { delete otherOptions; }

// Uses the array form of delete because fillStrings allocates the strings with new[]; the lists of
// pointers further down are released by deletePointerArray instead.
JobIDList::~JobIDList() { delete[] jobID; }

bool JobIDList::setJobIDs(int n, const std::string* ids) {
    return fillStrings(jobID, numberOfJobIDs, n, ids, "jobID");
}

PathList::~PathList() { delete[] path; }

// Refuses a list that already has strings, as fillStrings does; the setters of KsOption empty the
// list beforehand.
bool PathList::setPaths(int n, const std::string* paths) { return fillStrings(path, numberOfPaths, n, paths, "path"); }

ProcessList::~ProcessList() { delete[] process; }

bool ProcessList::setProcesses(int n, const std::string* ids) {
    return fillStrings(process, numberOfProcesses, n, ids, "process");
}

PathPairList::~PathPairList() { deletePointerArray(pathPair, numberOfPathPairs); }

// Takes three parallel arrays of length n and, unlike the string lists, replaces an existing
// content by itself. From {"a"}, to {"b"} and makeCopy {true} give one pair a, b, true.
bool PathPairList::setPairs(const std::string* from, const std::string* to, const bool* makeCopy, int n) {
    if (n < 0) return false;
    if (n > 0 && (from == nullptr || to == nullptr || makeCopy == nullptr)) return false;
    PathPair** pairs = newFilledPointerArray<PathPair>(n);
    for (int k = 0; k < n; ++k) {
        pairs[k]->from = from[k];
        pairs[k]->to = to[k];
        pairs[k]->makeCopy = makeCopy[k];
    }
    // The old pairs are dropped only once the new ones are complete. A refused argument or an
    // exception while copying strings therefore leaves the earlier pairs in force.
    deletePointerArray(pathPair, numberOfPathPairs);
    pathPair = pairs;
    numberOfPathPairs = n;
    return true;
}

JobOption::~JobOption() {
    delete maxTime;
    delete dependencies;
    delete requiredDirectories;
    delete requiredFiles;
    delete directoriesToMake;
    delete filesToMake;
    delete inputDirectoriesToMove;
    delete inputFilesToMove;
    delete outputFilesToMove;
    delete outputDirectoriesToMove;
    delete filesToDelete;
    delete directoriesToDelete;
    delete processesToKill;
    delete otherOptions;
}

IndexBoundsList::~IndexBoundsList() { deletePointerArray(entries, numberOfEntries); }

// Takes three parallel arrays and can fill the list only while entries is null. With n of 2, idx
// {0, 3}, lb {1, 2} and ub {5, 6}, the entries become (0, 1, 5) and (3, 2, 6). Neither the sign of
// an index nor the order of the two bounds is checked.
bool IndexBoundsList::setIndexBounds(int n, const int* idx, const double* lb, const double* ub) {
    if (entries != nullptr || n < 0) return false;
    if (n > 0 && (idx == nullptr || lb == nullptr || ub == nullptr)) return false;
    IndexBounds** fresh = newFilledPointerArray<IndexBounds>(n);
    for (int k = 0; k < n; ++k) {
        fresh[k]->idx = idx[k];
        fresh[k]->lbValue = lb[k];
        fresh[k]->ubValue = ub[k];
    }
    entries = fresh;
    numberOfEntries = n;
    return true;
}

SOSWeights::~SOSWeights() { deletePointerArray(var, numberOfVar); }

SOSWeightsList::~SOSWeightsList() { deletePointerArray(sos, numberOfSOS); }

// Adds one set to those already present, so it may be called many times; a repeated sosIdx is not
// looked for. For numberOfVar 2, idx {4, 7} and w {0.5, 1.5}, the new set holds the pairs (4, 0.5)
// and (7, 1.5).
bool SOSWeightsList::addSOS(int sosIdx, int numberOfVar, double groupWeight, const int* idx, const double* w) {
    if (sosIdx < 0) {
        std::cout << "the index of the SOS cannot be negative." << std::endl;
        return false;
    }
    if (numberOfVar < 0) {
        std::cout << "the number of variables in the SOS cannot be negative." << std::endl;
        return false;
    }
    if (numberOfVar > 0 && (idx == nullptr || w == nullptr)) return false;
    // Holds the set while its members are allocated, so that an exception frees it. Ownership
    // passes on at the release below, when the set is complete.
    std::unique_ptr<SOSWeights> set(new SOSWeights());
    set->sosIdx = sosIdx;
    set->groupWeight = groupWeight;
    // The array is assigned before the count, so if this allocation throws, the set being
    // destroyed does not have a count for an array it never received.
    set->var = newFilledPointerArray<IndexValue>(numberOfVar);
    set->numberOfVar = numberOfVar;
    for (int k = 0; k < numberOfVar; ++k) {
        set->var[k]->idx = idx[k];
        set->var[k]->value = w[k];
    }
    appendPointer(sos, numberOfSOS, set.release());
    return true;
}

// Releases the items and enumerations with the counts stored beside them, which is why
// setOtherOption has to change each array and its count together.
OtherComponentOption::~OtherComponentOption() {
    deletePointerArray(var, numberOfVar);
    deletePointerArray(enumeration, numberOfEnumerations);
}

VariableOption::~VariableOption() {
    delete initialVariableValues;
    delete initialVariableValuesString;
    delete initialBasisStatus;
    delete integerVariableBranchingWeights;
    delete sosVariableBranchingWeights;
    deletePointerArray(other, numberOfOtherVariableOptions);
}

ObjectiveOption::~ObjectiveOption() {
    delete initialObjectiveValues;
    delete initialObjectiveBounds;
    delete initialBasisStatus;
    deletePointerArray(other, numberOfOtherObjectiveOptions);
}

ConstraintOption::~ConstraintOption() {
    delete initialConstraintValues;
    delete initialDualValues;
    delete initialBasisStatus;
    deletePointerArray(other, numberOfOtherConstraintOptions);
}

// item is a plain array of strings allocated with new[] in setSolverOptionContent, and null when
// the option has no items.
SolverOption::~SolverOption() { delete[] item; }

SolverOptionList::~SolverOptionList() { deletePointerArray(solverOption, numberOfSolverOptions); }

OptimizationOption::~OptimizationOption() {
    delete variables;
    delete objectives;
    delete constraints;
    delete solverOptions;
}

// Deleting the sections releases the whole tree, so pointers handed out by the section methods and
// the getters are invalid afterwards.
KsOption::~KsOption() {
    delete optionHeader;
    delete general;
    delete system;
    delete service;
    delete job;
    delete optimization;
}

// The section methods return the existing section or a new one, so setters can be called in any
// order among the sections. The KsOption object keeps ownership of what is returned.
GeneralOption* KsOption::generalSection() { return created(general); }
SystemOption* KsOption::systemSection() { return created(system); }
JobOption* KsOption::jobSection() { return created(job); }
OptimizationOption* KsOption::optimizationSection() { return created(optimization); }

// Header and general section.

bool KsOption::setHeader(std::string name, std::string source, std::string description, std::string fileCreator,
                         std::string licence) {
    return created(optionHeader)
        ->setHeader(std::move(name), std::move(source), std::move(description), std::move(fileCreator),
                    std::move(licence));
}

// Like the other text setters of the general section, it creates the section on first use and
// overwrites an earlier text.
bool KsOption::setServiceURI(std::string text) { return setText(generalSection()->serviceURI, std::move(text)); }

bool KsOption::setServiceName(std::string text) { return setText(generalSection()->serviceName, std::move(text)); }

bool KsOption::setInstanceName(std::string text) { return setText(generalSection()->instanceName, std::move(text)); }

bool KsOption::setJobID(std::string text) { return setText(generalSection()->jobID, std::move(text)); }

bool KsOption::setSolverToInvoke(std::string text) {
    return setText(generalSection()->solverToInvoke, std::move(text));
}

bool KsOption::setLicense(std::string text) { return setText(generalSection()->license, std::move(text)); }

bool KsOption::setUsername(std::string text) { return setText(generalSection()->userName, std::move(text)); }

bool KsOption::setPassword(std::string text) { return setText(generalSection()->password, std::move(text)); }

bool KsOption::setInstanceLocation(std::string location, std::string locationType) {
    // The type is checked before generalSection() is called, so a refused call creates neither the
    // section nor the record. setContact keeps the same order.
    if (!isValidLocationType(locationType)) return false;
    InstanceLocation* record = created(generalSection()->instanceLocation);
    record->value = std::move(location);
    record->locationType = std::move(locationType);
    return true;
}

bool KsOption::setContact(std::string contact, std::string transportType) {
    if (!isValidTransportType(transportType)) return false;
    Contact* record = created(generalSection()->contact);
    record->value = std::move(contact);
    record->transportType = std::move(transportType);
    return true;
}

// Other options are added one at a time to a list that is created on the first call, unlike the
// single-valued settings above.
bool KsOption::setOtherGeneralOption(std::string name, std::string value, std::string description) {
    return created(generalSection()->otherOptions)
        ->addOtherOption(std::move(name), std::move(value), std::move(description));
}

// System section.

namespace {

// Shared by the records that have a unit, a description and a value. It checks nothing itself, so
// each caller has to validate the unit first, by the rule that fits its quantity. An existing
// record is overwritten in place.
template <class Amount>
bool setAmount(Amount*& amount, std::string unit, std::string description, double value) {
    created(amount);
    amount->unit = std::move(unit);
    amount->description = std::move(description);
    amount->value = value;
    return true;
}

}  // namespace

bool KsOption::setMinDiskSpace(std::string unit, std::string description, double value) {
    if (!isValidStorageUnit(unit)) return false;
    return setAmount(systemSection()->minDiskSpace, std::move(unit), std::move(description), value);
}

bool KsOption::setMinMemorySize(std::string unit, std::string description, double value) {
    if (!isValidStorageUnit(unit)) return false;
    return setAmount(systemSection()->minMemorySize, std::move(unit), std::move(description), value);
}

// Speed has its own set of units, so this does not use the storage unit check of the two setters
// above.
bool KsOption::setMinCPUSpeed(std::string unit, std::string description, double value) {
    if (!isValidCPUSpeedUnit(unit)) return false;
    return setAmount(systemSection()->minCPUSpeed, std::move(unit), std::move(description), value);
}

// A processor count has no unit to validate, so the record is filled directly and not through
// setAmount.
bool KsOption::setMinCPUNumber(int number, std::string description) {
    CPUNumber* record = created(systemSection()->minCPUNumber);
    record->value = number;
    record->description = std::move(description);
    return true;
}

bool KsOption::setOtherSystemOption(std::string name, std::string value, std::string description) {
    return created(systemSection()->otherOptions)
        ->addOtherOption(std::move(name), std::move(value), std::move(description));
}

// Service section.

bool KsOption::setServiceType(std::string type) {
    // The section is created before the type is checked, so it exists even after a refused type;
    // the type stored earlier is then kept.
    ServiceOption* section = created(service);
    if (!isValidServiceType(type)) {
        std::cout << "service type not recognized." << std::endl;
        return false;
    }
    section->type = std::move(type);
    return true;
}

bool KsOption::setOtherServiceOption(std::string name, std::string value, std::string description) {
    return created(created(service)->otherOptions)
        ->addOtherOption(std::move(name), std::move(value), std::move(description));
}

// Job section.

bool KsOption::setMaxTime(double value, std::string unit) {
    // Checked before any creation, so an unknown unit leaves an earlier time limit as it was.
    if (!isValidTimeUnit(unit)) return false;
    TimeSpan* record = created(jobSection()->maxTime);
    record->value = value;
    record->unit = std::move(unit);
    return true;
}

bool KsOption::setRequestedStartTime(std::string time) {
    return setText(jobSection()->requestedStartTime, std::move(time));
}

bool KsOption::setJobDependencies(int n, const std::string* ids) {
    // Emptying comes before the set operation, so the new identifiers replace the old ones. A call
    // with n of 0 therefore clears the list, and a refused call leaves it empty as well.
    return emptiedList(jobSection()->dependencies, &JobIDList::jobID, &JobIDList::numberOfJobIDs)->setJobIDs(n, ids);
}

namespace {

// Takes the list pointer by reference, because the list itself may have to be created in the job
// section. After a call with 3 paths, a second one with 2 leaves exactly those 2.
bool setPathList(PathList*& list, int n, const std::string* paths) {
    return emptiedList(list, &PathList::path, &PathList::numberOfPaths)->setPaths(n, paths);
}

}  // namespace

bool KsOption::setRequiredDirectories(int n, const std::string* paths) {
    return setPathList(jobSection()->requiredDirectories, n, paths);
}

bool KsOption::setRequiredFiles(int n, const std::string* paths) {
    return setPathList(jobSection()->requiredFiles, n, paths);
}

bool KsOption::setDirectoriesToMake(int n, const std::string* paths) {
    return setPathList(jobSection()->directoriesToMake, n, paths);
}

bool KsOption::setFilesToMake(int n, const std::string* paths) {
    return setPathList(jobSection()->filesToMake, n, paths);
}

bool KsOption::setFilesToDelete(int n, const std::string* paths) {
    return setPathList(jobSection()->filesToDelete, n, paths);
}

bool KsOption::setDirectoriesToDelete(int n, const std::string* paths) {
    return setPathList(jobSection()->directoriesToDelete, n, paths);
}

bool KsOption::setProcessesToKill(int n, const std::string* ids) {
    return emptiedList(jobSection()->processesToKill, &ProcessList::process, &ProcessList::numberOfProcesses)
        ->setProcesses(n, ids);
}

// The target code selects one of four lists in the job section. A negative n is refused before the
// section is created, while an unknown target throws.
bool KsOption::setPathPairs(int target, const std::string* from, const std::string* to, const bool* makeCopy,
                            int n) {
    if (n < 0) return false;
    JobOption* section = jobSection();
    // Holds the address of the section's pointer and not its value, so that created() below can
    // store a new list in the section itself.
    PathPairList** list = nullptr;
    switch (target) {
        case PathPairInputDirectoriesToMove: list = &section->inputDirectoriesToMove; break;
        case PathPairInputFilesToMove: list = &section->inputFilesToMove; break;
        case PathPairOutputFilesToMove: list = &section->outputFilesToMove; break;
        case PathPairOutputDirectoriesToMove: list = &section->outputDirectoriesToMove; break;
        default: throw ErrorClass("target object not implemented in setPathPairs");
    }
    return created(*list)->setPairs(from, to, makeCopy, n);
}

bool KsOption::setOtherJobOption(std::string name, std::string value, std::string description) {
    return created(jobSection()->otherOptions)
        ->addOtherOption(std::move(name), std::move(value), std::move(description));
}

// Optimization section.

bool KsOption::setNumberOfVariables(int n) {
    // The three counts are stored as given. The index checks of ComponentParts do not consult
    // them, so they may be set before or after the lists.
    optimizationSection()->numberOfVariables = n;
    return true;
}

bool KsOption::setNumberOfObjectives(int n) {
    optimizationSection()->numberOfObjectives = n;
    return true;
}

bool KsOption::setNumberOfConstraints(int n) {
    optimizationSection()->numberOfConstraints = n;
    return true;
}

// Works once per object: fillNewList refuses as soon as a list is present. The variables section
// is created on the way, even if the values are then refused.
bool KsOption::setInitialVariableValues(int n, const int* idx, const double* value) {
    return fillNewList(created(optimizationSection()->variables)->initialVariableValues,
                       [&](IndexValueList& list) { return list.setIndexValues(n, idx, value); });
}

bool KsOption::setInitialVariableValuesString(int n, const int* idx, const std::string* value) {
    return fillNewList(created(optimizationSection()->variables)->initialVariableValuesString,
                       [&](IndexStringList& list) { return list.setIndexStrings(n, idx, value); });
}

bool KsOption::setIntegerVariableBranchingWeights(int n, const int* idx, const double* weight) {
    return fillNewList(created(optimizationSection()->variables)->integerVariableBranchingWeights,
                       [&](IndexValueList& list) { return list.setIndexValues(n, idx, weight); });
}

// Does not go through fillNewList, because each call is meant to append a further set to the same
// list.
bool KsOption::addSOSVariableBranchingWeights(int sosIdx, int numberOfVar, double groupWeight, const int* idx,
                                              const double* weight) {
    return created(created(optimizationSection()->variables)->sosVariableBranchingWeights)
        ->addSOS(sosIdx, numberOfVar, groupWeight, idx, weight);
}

bool KsOption::setInitialObjectiveValues(int n, const int* idx, const double* value) {
    return fillNewList(created(optimizationSection()->objectives)->initialObjectiveValues,
                       [&](IndexValueList& list) { return list.setIndexValues(n, idx, value); });
}

bool KsOption::setInitialObjectiveBounds(int n, const int* idx, const double* lb, const double* ub) {
    return fillNewList(created(optimizationSection()->objectives)->initialObjectiveBounds,
                       [&](IndexBoundsList& list) { return list.setIndexBounds(n, idx, lb, ub); });
}

bool KsOption::setInitialConstraintValues(int n, const int* idx, const double* value) {
    return fillNewList(created(optimizationSection()->constraints)->initialConstraintValues,
                       [&](IndexValueList& list) { return list.setIndexValues(n, idx, value); });
}

// Dual values are given as a lower and an upper value per constraint, so they use the bounds list
// and not the index and value list of setInitialConstraintValues.
bool KsOption::setInitialDualValues(int n, const int* idx, const double* lb, const double* ub) {
    return fillNewList(created(optimizationSection()->constraints)->initialDualValues,
                       [&](IndexBoundsList& list) { return list.setIndexBounds(n, idx, lb, ub); });
}

bool KsOption::setNumberOfSolverOptions(int n) {
    // Unlike the setters above, this does not create the optimization section, so another call has
    // to have done so. The number can be set once only; a second call is refused and the options
    // already there stay.
    if (optimization == nullptr || optimization->solverOptions != nullptr || n < 0) return false;
    // Keeps the list out of the section until its options are allocated. If that throws, the list
    // is freed and solverOptions stays null, so the call can be repeated.
    std::unique_ptr<SolverOptionList> list(new SolverOptionList());
    list->solverOption = newFilledPointerArray<SolverOption>(n);
    list->numberOfSolverOptions = n;
    optimization->solverOptions = list.release();
    return true;
}

// Fills one of the options allocated by setNumberOfSolverOptions, replacing its earlier content as
// a whole. With a number of 3, i may be 0, 1 or 2.
bool KsOption::setSolverOptionContent(int i, int numberOfItems, std::string name, std::string value,
                                      std::string solver, std::string category, std::string type,
                                      std::string description, const std::string* items) {
    if (optimization == nullptr || optimization->solverOptions == nullptr) return false;
    const SolverOptionList* list = optimization->solverOptions;
    if (list->solverOption == nullptr || i < 0 || i >= list->numberOfSolverOptions) return false;
    SolverOption* option = list->solverOption[i];
    if (option == nullptr || numberOfItems < 0 || (numberOfItems > 0 && items == nullptr)) return false;
    // Stays null for zero items, which gives the option a null item array together with a zero
    // count.
    std::unique_ptr<std::string[]> copy;
    if (numberOfItems > 0) {
        copy.reset(new std::string[numberOfItems]);
        std::copy(items, items + numberOfItems, copy.get());
    }
    // The old strings are deleted only after the copy succeeded, so an exception while copying
    // leaves the option unchanged, and items may even point at the option's own strings.
    delete[] option->item;
    option->item = copy.release();
    option->numberOfItems = numberOfItems;
    option->name = std::move(name);
    option->value = std::move(value);
    option->solver = std::move(solver);
    option->category = std::move(category);
    option->type = std::move(type);
    option->description = std::move(description);
    return true;
}

// Basis statuses, other options and enumerations.

bool KsOption::setInitBasisStatus(int component, int status, const int* idx, int n) {
    if (optimization == nullptr) return false;
    // Creates the component section if needed, so parts.basis is not null below. This happens
    // before the indexes are checked, hence a call refused for a wrong sign can leave an empty
    // section behind.
    const ComponentParts parts = componentParts(optimization, component, true, "setInitBasisStatus");
    if (!parts.validIndexes(idx, n)) return false;
    // The basis object is created once and kept, so calls with different status codes work on the
    // same object.
    return created(*parts.basis)->setIntVector(status, idx, n);
}

bool KsOption::setNumberOfOtherVariableOptions(int n) {
    if (optimization == nullptr) return false;
    // The method name can stay empty here and in the calls below, because the component is a fixed
    // valid code and the throwing branch is not reached.
    return setNumberOfOthers(componentParts(optimization, ProblemComponentVariables, true, ""), n);
}

bool KsOption::setNumberOfOtherObjectiveOptions(int n) {
    if (optimization == nullptr) return false;
    return setNumberOfOthers(componentParts(optimization, ProblemComponentObjectives, true, ""), n);
}

bool KsOption::setNumberOfOtherConstraintOptions(int n) {
    if (optimization == nullptr) return false;
    return setNumberOfOthers(componentParts(optimization, ProblemComponentConstraints, true, ""), n);
}

bool KsOption::setOtherVariableOption(int i, int numberOfVar, int numberOfEnumerations, std::string name,
                                      std::string value, std::string solver, std::string category, std::string type,
                                      std::string description) {
    if (optimization == nullptr) return false;
    // Asks for the section without creating it. If setNumberOfOtherVariableOptions has not run,
    // there is no option at position i and the result is false.
    return setOtherOption(componentParts(optimization, ProblemComponentVariables, false, ""), i, numberOfVar,
                          numberOfEnumerations, std::move(name), std::move(value), std::move(solver),
                          std::move(category), std::move(type), std::move(description));
}

// The steps are those for variables, but the parts carry the negative index rule, so the new items
// start with index -1.
bool KsOption::setOtherObjectiveOption(int i, int numberOfObj, int numberOfEnumerations, std::string name,
                                       std::string value, std::string solver, std::string category,
                                       std::string type, std::string description) {
    if (optimization == nullptr) return false;
    return setOtherOption(componentParts(optimization, ProblemComponentObjectives, false, ""), i, numberOfObj,
                          numberOfEnumerations, std::move(name), std::move(value), std::move(solver),
                          std::move(category), std::move(type), std::move(description));
}

bool KsOption::setOtherConstraintOption(int i, int numberOfCon, int numberOfEnumerations, std::string name,
                                        std::string value, std::string solver, std::string category,
                                        std::string type, std::string description) {
    if (optimization == nullptr) return false;
    return setOtherOption(componentParts(optimization, ProblemComponentConstraints, false, ""), i, numberOfCon,
                          numberOfEnumerations, std::move(name), std::move(value), std::move(solver),
                          std::move(category), std::move(type), std::move(description));
}

// otherIdx selects the option, pos the slot in it, and idx is the variable index to store there.
// For example, (0, 2, 5, ...) writes variable 5 into the third slot of the first option.
bool KsOption::setOtherVariableOptionVar(int otherIdx, int pos, int idx, std::string value, std::string lbValue,
                                         std::string ubValue) {
    if (optimization == nullptr) return false;
    return setOtherOptionItem(componentParts(optimization, ProblemComponentVariables, false, ""), otherIdx, pos, idx,
                              std::move(value), std::move(lbValue), std::move(ubValue));
}

// Here idx has to be negative, while otherIdx and pos are still positions counted from 0.
bool KsOption::setOtherObjectiveOptionObj(int otherIdx, int pos, int idx, std::string value, std::string lbValue,
                                          std::string ubValue) {
    if (optimization == nullptr) return false;
    return setOtherOptionItem(componentParts(optimization, ProblemComponentObjectives, false, ""), otherIdx, pos,
                              idx, std::move(value), std::move(lbValue), std::move(ubValue));
}

bool KsOption::setOtherConstraintOptionCon(int otherIdx, int pos, int idx, std::string value, std::string lbValue,
                                           std::string ubValue) {
    if (optimization == nullptr) return false;
    return setOtherOptionItem(componentParts(optimization, ProblemComponentConstraints, false, ""), otherIdx, pos,
                              idx, std::move(value), std::move(lbValue), std::move(ubValue));
}

// Fills an enumeration slot allocated by setOtherOption for any of the three components. The
// indexes in el follow the sign rule of the component, so an objective enumeration takes {-1, -2}
// and refuses {1, 2}.
bool KsOption::setOtherOptionEnumeration(int component, int otherIdx, int enumIdx, int n, std::string value,
                                         std::string description, const int* el) {
    if (optimization == nullptr || n < 0) return false;
    // An unknown component throws here, whereas a valid component whose section is absent gives
    // empty parts and leads to false below.
    const ComponentParts parts = componentParts(optimization, component, false, "setOtherOptionEnumeration");
    const OtherComponentOption* option = parts.otherAt(otherIdx);
    if (option == nullptr || !parts.validIndexes(el, n)) return false;
    if (option->enumeration == nullptr || enumIdx < 0 || enumIdx >= option->numberOfEnumerations) return false;
    OtherOptionEnumeration* enumeration = option->enumeration[enumIdx];
    if (enumeration == nullptr) return false;
    return enumeration->setOtherOptionEnumeration(std::move(value), std::move(description), el, n);
}

// Getters.

namespace {

const char* const kOptimizationMissing = "<optimization> object must be defined before getting the data";

}  // namespace

// Returns -1 when no list was set up, which callers can tell from 0, the result for a list made
// with no options. It does not throw, so it can serve as a test before getSolverOptions.
int KsOption::getNumberOfSolverOptions() const {
    if (optimization == nullptr || optimization->solverOptions == nullptr) return -1;
    return optimization->solverOptions->numberOfSolverOptions;
}

// Returns the options whose solver text equals solverName exactly, in their stored order; no match
// gives an empty vector and not an exception. The pointers still belong to this object and must
// not be deleted by the caller.
std::vector<SolverOption*> KsOption::getSolverOptions(const std::string& solverName) const {
    if (optimization == nullptr) throw ErrorClass(kOptimizationMissing);
    const SolverOptionList* list = optimization->solverOptions;
    if (list == nullptr) throw ErrorClass("<solverOptions> object must be defined before getting the data");
    std::vector<SolverOption*> options;
    if (list->solverOption == nullptr) return options;
    for (int i = 0; i < list->numberOfSolverOptions; ++i) {
        SolverOption* option = list->solverOption[i];
        if (option != nullptr && option->solver == solverName) options.push_back(option);
    }
    return options;
}

// Walks down the tree and returns -1 as soon as a level is absent; otherwise the result is the
// length of the array from getInitialVariableValues.
int KsOption::getNumberOfInitialVariableValues() const {
    if (optimization == nullptr || optimization->variables == nullptr ||
        optimization->variables->initialVariableValues == nullptr)
        return -1;
    return optimization->variables->initialVariableValues->numberOfEntries;
}

// Throws for the first missing level, so the message tells how far the data was built.
IndexValue** KsOption::getInitialVariableValues() const {
    if (optimization == nullptr) throw ErrorClass(kOptimizationMissing);
    if (optimization->variables == nullptr)
        throw ErrorClass("<variables> object must be defined before getting the data");
    if (optimization->variables->initialVariableValues == nullptr)
        throw ErrorClass("<initialVariableValues> object must be defined before getting the data");
    // This is the stored array and not a copy, so changes made through it reach the option itself,
    // and it remains owned by the list.
    return optimization->variables->initialVariableValues->entries;
}
