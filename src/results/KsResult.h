#ifndef KS_KSRESULT_H
#define KS_KSRESULT_H

#include "KsEntryLists.h"
#include "KsGeneral.h"

#include <string>

// The result document model (KsrL). A pointer field is null when its element is
// absent and otherwise owns its record; an array field is null or owns exactly as
// many slots as its companion count, each slot owning its record. Only the
// solution array and the entry arrays of IndexValueList and IndexStringList may
// hold null slots. Records that own others cannot be copied.

// A substatus of the general status or of a solution status.
class ResultSubstatus {
public:
    std::string name;
    std::string description;
};

// The general status and a solution's status.
class ResultStatus {
public:
    ResultStatus() = default;
    ~ResultStatus();
    ResultStatus(const ResultStatus&) = delete;
    ResultStatus& operator=(const ResultStatus&) = delete;

    int numberOfSubstatuses = 0;
    // A GeneralResultStatus word for the general status, a SolutionStatus word for a solution.
    std::string type;
    std::string description;
    ResultSubstatus** substatus = nullptr;
};

class GeneralResult {
public:
    GeneralResult() = default;
    ~GeneralResult();
    GeneralResult(const GeneralResult&) = delete;
    GeneralResult& operator=(const GeneralResult&) = delete;

    ResultStatus* generalStatus = nullptr;
    std::string message;
    std::string serviceURI;
    std::string serviceName;
    std::string instanceName;
    std::string jobID;
    std::string solverInvoked;
    std::string timeStamp;
    OtherEntryList* otherResults = nullptr;
};

class SystemResult {
public:
    SystemResult() = default;
    ~SystemResult();
    SystemResult(const SystemResult&) = delete;
    SystemResult& operator=(const SystemResult&) = delete;

    std::string systemInformation;
    StorageAmount* availableDiskSpace = nullptr;
    StorageAmount* availableMemory = nullptr;
    CPUSpeed* availableCPUSpeed = nullptr;
    CPUNumber* availableCPUNumber = nullptr;
    OtherEntryList* otherResults = nullptr;
};

// The time stamp that stands for "not set"; it is never written.
inline constexpr const char* kUnsetTimeStamp = "1970-01-01T00:00:00-00:00";

// Defaults are the writer's markers for absent values, so an untouched record
// writes no elements.
class ServiceResult {
public:
    ServiceResult() = default;
    ~ServiceResult();
    ServiceResult(const ServiceResult&) = delete;
    ServiceResult& operator=(const ServiceResult&) = delete;

    std::string currentState = "unknown";
    int currentJobCount = -1;
    int totalJobsSoFar = -1;
    std::string timeServiceStarted = kUnsetTimeStamp;
    double serviceUtilization = -1;
    OtherEntryList* otherResults = nullptr;
};

// One measured time; the TimeSpan part holds unit and value.
class TimeMeasurement : public TimeSpan {
public:
    std::string type = "elapsedTime";
    std::string category = "total";
    std::string description;
};

class TimingInformation {
public:
    TimingInformation() = default;
    ~TimingInformation();
    TimingInformation(const TimingInformation&) = delete;
    TimingInformation& operator=(const TimingInformation&) = delete;

    int numberOfTimes = 0;
    TimeMeasurement** times = nullptr;
};

class JobResult {
public:
    JobResult() = default;
    ~JobResult();
    JobResult(const JobResult&) = delete;
    JobResult& operator=(const JobResult&) = delete;

    // Written only when it is not "finished".
    std::string status = "finished";
    std::string submitTime = kUnsetTimeStamp;
    std::string scheduledStartTime = kUnsetTimeStamp;
    std::string actualStartTime = kUnsetTimeStamp;
    std::string endTime = kUnsetTimeStamp;
    TimingInformation* timingInformation = nullptr;
    StorageAmount* usedDiskSpace = nullptr;
    StorageAmount* usedMemory = nullptr;
    CPUSpeed* usedCPUSpeed = nullptr;
    CPUNumber* usedCPUNumber = nullptr;
    OtherEntryList* otherResults = nullptr;
};

// One <other> result of the variables, objectives or constraints.
class OtherComponentResult {
public:
    OtherComponentResult() = default;
    ~OtherComponentResult();
    OtherComponentResult(const OtherComponentResult&) = delete;
    OtherComponentResult& operator=(const OtherComponentResult&) = delete;

    // Entries in var; written as numberOfVar, numberOfObj or numberOfCon by section.
    int numberOfVar = 0;
    int numberOfEnumerations = 0;
    std::string name;
    std::string value;
    std::string description;
    IndexString** var = nullptr;
    OtherOptionEnumeration** enumeration = nullptr;
};

class VariableSolution {
public:
    VariableSolution() = default;
    ~VariableSolution();
    VariableSolution(const VariableSolution&) = delete;
    VariableSolution& operator=(const VariableSolution&) = delete;

    int numberOfOtherVariableResults = 0;
    IndexValueList* values = nullptr;
    IndexStringList* valuesString = nullptr;
    BasisStatus* basisStatus = nullptr;
    OtherComponentResult** other = nullptr;
};

class ObjectiveSolution {
public:
    ObjectiveSolution() = default;
    ~ObjectiveSolution();
    ObjectiveSolution(const ObjectiveSolution&) = delete;
    ObjectiveSolution& operator=(const ObjectiveSolution&) = delete;

    int numberOfOtherObjectiveResults = 0;
    IndexValueList* values = nullptr;
    BasisStatus* basisStatus = nullptr;
    OtherComponentResult** other = nullptr;
};

class ConstraintSolution {
public:
    ConstraintSolution() = default;
    ~ConstraintSolution();
    ConstraintSolution(const ConstraintSolution&) = delete;
    ConstraintSolution& operator=(const ConstraintSolution&) = delete;

    int numberOfOtherConstraintResults = 0;
    IndexValueList* dualValues = nullptr;
    BasisStatus* basisStatus = nullptr;
    OtherComponentResult** other = nullptr;
};

// One <otherSolutionResult> of a solution or <solverOutput> of the optimization section.
class OtherSolutionResult {
public:
    OtherSolutionResult() = default;
    ~OtherSolutionResult();
    OtherSolutionResult(const OtherSolutionResult&) = delete;
    OtherSolutionResult& operator=(const OtherSolutionResult&) = delete;

    std::string name;
    std::string category;
    std::string description;
    int numberOfItems = 0;
    // One array of numberOfItems strings.
    std::string* item = nullptr;
};

class OtherSolutionResults {
public:
    OtherSolutionResults() = default;
    ~OtherSolutionResults();
    OtherSolutionResults(const OtherSolutionResults&) = delete;
    OtherSolutionResults& operator=(const OtherSolutionResults&) = delete;

    int numberOfEntries = 0;
    OtherSolutionResult** entries = nullptr;
};

class OptimizationSolution {
public:
    OptimizationSolution() = default;
    ~OptimizationSolution();
    OptimizationSolution(const OptimizationSolution&) = delete;
    OptimizationSolution& operator=(const OptimizationSolution&) = delete;

    int targetObjectiveIdx = -1;
    bool weightedObjectives = false;
    ResultStatus* status = nullptr;
    std::string message;
    VariableSolution* variables = nullptr;
    ObjectiveSolution* objectives = nullptr;
    ConstraintSolution* constraints = nullptr;
    OtherSolutionResults* otherSolutionResults = nullptr;
};

class OptimizationResult {
public:
    OptimizationResult() = default;
    ~OptimizationResult();
    OptimizationResult(const OptimizationResult&) = delete;
    OptimizationResult& operator=(const OptimizationResult&) = delete;

    int numberOfSolutions = 0;
    // The three dimensions are written only when not negative.
    int numberOfVariables = -1;
    int numberOfObjectives = -1;
    int numberOfConstraints = -1;
    OptimizationSolution** solution = nullptr;
    OtherSolutionResults* otherSolverOutput = nullptr;
};

// The root of a result document. Sections are created by the first setter that
// needs them. Setters report refused input by returning false and throw nothing,
// except addTimingInformation and setBasisStatus (ErrorClass).
//
// Variables and constraints are numbered from 0; objective i is written as
// idx -(i+1). A solIdx names a solution slot: the per-solution setters need the
// optimization section, its solution array and 0 <= solIdx < numberOfSolutions,
// and otherwise return false and change nothing.
class KsResult {
public:
    KsResult();
    ~KsResult();
    KsResult(const KsResult&) = delete;
    KsResult& operator=(const KsResult&) = delete;

    // General section; each creates it when absent.

    // Stores a GeneralResultStatus word ("error", "warning", "normal"); false for
    // any other word, leaving the general section without a status.
    bool setGeneralStatusType(std::string type);
    bool setGeneralMessage(std::string message);
    bool setServiceName(std::string name);
    bool setInstanceName(std::string name);
    bool setSolverInvoked(std::string name);

    // Job section. Appends one measurement to the timing list (created when
    // absent); throws ErrorClass "Invalid unit of time in addTimingInformation()"
    // for a unit outside TimeUnit, adding nothing.
    bool addTimingInformation(std::string type, std::string category, std::string unit, std::string description,
                              double value);
    // A measurement of type "elapsedTime", category "total", unit "second".
    bool setElapsedTime(double seconds);

    // Optimization section; each refuses a negative count and creates the section
    // otherwise.
    bool setVariableNumber(int n);
    bool setObjectiveNumber(int n);
    bool setConstraintNumber(int n);
    // n > 0 replaces the solutions by n new empty ones; n = 0 does nothing at all.
    bool setSolutionNumber(int n);

    // Per solution; each creates the solution slot's record when it is null.

    // Creates the status record; stores type and description only for a
    // SolutionStatus word and returns false for any other word.
    bool setSolutionStatus(int solIdx, std::string type, std::string description);
    bool setSolutionMessage(int solIdx, std::string message);

    // The value setters take their length from the dimension as it was at their
    // first call that found it set; later dimension changes do not reach them.
    // With the dimension unset they return false.

    // x[0..n-1] as variables 0..n-1. False when x is null and the length is above 0.
    bool setVariableValues(int solIdx, const double* x);
    // z[i] as objective -(i+1). A length of 0 returns true and stores nothing;
    // a null z otherwise gives false.
    bool setObjectiveValues(int solIdx, const double* z);
    // y[i] as constraint i. A length of 0 returns true and stores nothing; a null y
    // drops the solution's dual values and returns true.
    bool setDualValues(int solIdx, const double* y);

    // Replaces the list of basis-status code status (BasisStatusCode) of the
    // component (ProblemComponent) with idx[0..n-1]. Indexes must be 0 or more for
    // variables and constraints and negative for objectives, else false with no
    // list changed. Throws ErrorClass "target object not implemented in
    // setBasisStatus" for another component, and BasisStatus::setIntVector's
    // ErrorClass for a status outside 1..6.
    bool setBasisStatus(int solIdx, int component, int status, const int* idx, int n);

    // Creates the solution's n other variable results, once: false when they were
    // created before.
    bool setNumberOfOtherVariableResults(int solIdx, int n);
    // Fills other variable result otherIdx, created before by
    // setNumberOfOtherVariableResults, with n entries (idx[k], s[k]); creates
    // nothing else. A call with another n replaces the entries.
    bool setOtherVariableResult(int solIdx, int otherIdx, std::string name, std::string value,
                                std::string description, const int* idx, const std::string* s, int n);
    // The same with the texts of the numbers v[k] as doubleToString writes them,
    // made in place in the entries.
    bool setOtherVariableResult(int solIdx, int otherIdx, std::string name, std::string value,
                                std::string description, const int* idx, const double* v, int n);

    DocumentHeader* resultHeader;
    GeneralResult* general;
    SystemResult* system;
    ServiceResult* service;
    JobResult* job;
    OptimizationResult* optimization;

    // The dimensions the value setters use, copied from the optimization section
    // by their first call that finds it; -1 until then.
    int m_iVariableNumber;
    int m_iObjectiveNumber;
    int m_iConstraintNumber;

private:
    GeneralResult* generalSection();
    OptimizationResult* optimizationSection();
    // Refuses a negative n before anything is created.
    bool setDimension(int OptimizationResult::*dimension, int n);
    // The slot of solution solIdx, or null when the solution checks fail.
    OptimizationSolution** solutionSlot(int solIdx) const;
    // The solution of slot solIdx, created when the slot is null; null when the
    // solution checks fail.
    OptimizationSolution* solutionToFill(int solIdx);
    // Copies the dimension into the cache while the cache is unset and the
    // optimization section exists; returns the cached value.
    int cachedDimension(int& cache, int OptimizationResult::*dimension);
    // Other variable result otherIdx of solution solIdx, when the checks of
    // setOtherVariableResult for n entries from idx and data pass; else null.
    OtherComponentResult* otherVariableResultToFill(int solIdx, int otherIdx, int n, const int* idx,
                                                    const void* data) const;
};

#endif
