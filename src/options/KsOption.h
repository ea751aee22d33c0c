#ifndef KS_KSOPTION_H
#define KS_KSOPTION_H

#include "KsEntryLists.h"
#include "KsGeneral.h"

#include <string>
#include <vector>

// The option document model (KsoL). A pointer field is null when its element is
// absent and otherwise owns its record; an array field is null or owns exactly as
// many slots as its companion count, each slot owning its record. String arrays
// are single new[] arrays of that many strings. Records that own others cannot
// be copied.

class InstanceLocation {
public:
    std::string locationType = "local";
    // The location text.
    std::string value;
};

class Contact {
public:
    std::string transportType = "ksp";
    // The contact address text.
    std::string value;
};

class GeneralOption {
public:
    GeneralOption() = default;
    ~GeneralOption();
    GeneralOption(const GeneralOption&) = delete;
    GeneralOption& operator=(const GeneralOption&) = delete;

    std::string serviceURI;
    std::string serviceName;
    std::string instanceName;
    InstanceLocation* instanceLocation = nullptr;
    std::string jobID;
    std::string solverToInvoke;
    std::string license;
    std::string userName;
    std::string password;
    Contact* contact = nullptr;
    OtherEntryList* otherOptions = nullptr;
};

class SystemOption {
public:
    SystemOption() = default;
    ~SystemOption();
    SystemOption(const SystemOption&) = delete;
    SystemOption& operator=(const SystemOption&) = delete;

    StorageAmount* minDiskSpace = nullptr;
    StorageAmount* minMemorySize = nullptr;
    CPUSpeed* minCPUSpeed = nullptr;
    CPUNumber* minCPUNumber = nullptr;
    OtherEntryList* otherOptions = nullptr;
};

class ServiceOption {
public:
    ServiceOption() = default;
    ~ServiceOption();
    ServiceOption(const ServiceOption&) = delete;
    ServiceOption& operator=(const ServiceOption&) = delete;

    std::string type = "solver";
    OtherEntryList* otherOptions = nullptr;
};

// The string lists of the job section. Each set operation fills a list that has
// no strings yet: a list with strings prints "<noun> array previously used.", a
// negative length "length of <noun> array cannot be negative.", and both return
// false.
class JobIDList {
public:
    JobIDList() = default;
    ~JobIDList();
    JobIDList(const JobIDList&) = delete;
    JobIDList& operator=(const JobIDList&) = delete;

    bool setJobIDs(int n, const std::string* ids);

    int numberOfJobIDs = 0;
    std::string* jobID = nullptr;
};

class PathList {
public:
    PathList() = default;
    ~PathList();
    PathList(const PathList&) = delete;
    PathList& operator=(const PathList&) = delete;

    bool setPaths(int n, const std::string* paths);

    int numberOfPaths = 0;
    std::string* path = nullptr;
};

class ProcessList {
public:
    ProcessList() = default;
    ~ProcessList();
    ProcessList(const ProcessList&) = delete;
    ProcessList& operator=(const ProcessList&) = delete;

    bool setProcesses(int n, const std::string* ids);

    int numberOfProcesses = 0;
    std::string* process = nullptr;
};

class PathPair {
public:
    std::string from;
    std::string to;
    bool makeCopy = false;
};

class PathPairList {
public:
    PathPairList() = default;
    ~PathPairList();
    PathPairList(const PathPairList&) = delete;
    PathPairList& operator=(const PathPairList&) = delete;

    // Replaces the pairs by n new ones (from[k], to[k], makeCopy[k]). False,
    // changing nothing, for a negative n or a null array with n above 0.
    bool setPairs(const std::string* from, const std::string* to, const bool* makeCopy, int n);

    int numberOfPathPairs = 0;
    PathPair** pathPair = nullptr;
};

class JobOption {
public:
    JobOption() = default;
    ~JobOption();
    JobOption(const JobOption&) = delete;
    JobOption& operator=(const JobOption&) = delete;

    TimeSpan* maxTime = nullptr;
    std::string requestedStartTime;
    JobIDList* dependencies = nullptr;
    PathList* requiredDirectories = nullptr;
    PathList* requiredFiles = nullptr;
    PathList* directoriesToMake = nullptr;
    PathList* filesToMake = nullptr;
    PathPairList* inputDirectoriesToMove = nullptr;
    PathPairList* inputFilesToMove = nullptr;
    PathPairList* outputFilesToMove = nullptr;
    PathPairList* outputDirectoriesToMove = nullptr;
    PathList* filesToDelete = nullptr;
    PathList* directoriesToDelete = nullptr;
    ProcessList* processesToKill = nullptr;
    OtherEntryList* otherOptions = nullptr;
};

// Initial objective bounds (lbValue/ubValue) or initial dual values
// (lbDualValue/ubDualValue) of one component.
class IndexBounds {
public:
    int idx = -1;
    double lbValue = 0;
    double ubValue = 0;
};

class IndexBoundsList {
public:
    IndexBoundsList() = default;
    ~IndexBoundsList();
    IndexBoundsList(const IndexBoundsList&) = delete;
    IndexBoundsList& operator=(const IndexBoundsList&) = delete;

    // As IndexValueList::setIndexValues, with the entries (idx[k], lb[k], ub[k]).
    bool setIndexBounds(int n, const int* idx, const double* lb, const double* ub);

    int numberOfEntries = 0;
    IndexBounds** entries = nullptr;
};

// The branching weights of one special ordered set.
class SOSWeights {
public:
    SOSWeights() = default;
    ~SOSWeights();
    SOSWeights(const SOSWeights&) = delete;
    SOSWeights& operator=(const SOSWeights&) = delete;

    int sosIdx = 0;
    double groupWeight = 1.0;
    int numberOfVar = 0;
    // Index and branching weight of each member variable.
    IndexValue** var = nullptr;
};

class SOSWeightsList {
public:
    SOSWeightsList() = default;
    ~SOSWeightsList();
    SOSWeightsList(const SOSWeightsList&) = delete;
    SOSWeightsList& operator=(const SOSWeightsList&) = delete;

    // Appends one set with the members (idx[k], w[k]). A negative sosIdx prints
    // "the index of the SOS cannot be negative.", a negative numberOfVar "the
    // number of variables in the SOS cannot be negative."; both return false
    // with nothing added, as does a null array with numberOfVar above 0.
    bool addSOS(int sosIdx, int numberOfVar, double groupWeight, const int* idx, const double* w);

    int numberOfSOS = 0;
    SOSWeights** sos = nullptr;
};

// One <var>, <obj> or <con> of an <other> option.
class OtherComponentOptionItem {
public:
    // 0 under variables and constraints, -1 under objectives when created.
    int idx = 0;
    std::string value;
    std::string lbValue;
    std::string ubValue;
};

// One <other> option of the variables, objectives or constraints.
class OtherComponentOption {
public:
    OtherComponentOption() = default;
    ~OtherComponentOption();
    OtherComponentOption(const OtherComponentOption&) = delete;
    OtherComponentOption& operator=(const OtherComponentOption&) = delete;

    // Entries in var; written as numberOfVar, numberOfObj or numberOfCon by section.
    int numberOfVar = 0;
    int numberOfEnumerations = 0;
    std::string name;
    std::string value;
    std::string solver;
    std::string category;
    std::string type = "string";
    std::string description;
    OtherComponentOptionItem** var = nullptr;
    OtherOptionEnumeration** enumeration = nullptr;
};

class VariableOption {
public:
    VariableOption() = default;
    ~VariableOption();
    VariableOption(const VariableOption&) = delete;
    VariableOption& operator=(const VariableOption&) = delete;

    int numberOfOtherVariableOptions = 0;
    IndexValueList* initialVariableValues = nullptr;
    IndexStringList* initialVariableValuesString = nullptr;
    BasisStatus* initialBasisStatus = nullptr;
    IndexValueList* integerVariableBranchingWeights = nullptr;
    SOSWeightsList* sosVariableBranchingWeights = nullptr;
    OtherComponentOption** other = nullptr;
};

class ObjectiveOption {
public:
    ObjectiveOption() = default;
    ~ObjectiveOption();
    ObjectiveOption(const ObjectiveOption&) = delete;
    ObjectiveOption& operator=(const ObjectiveOption&) = delete;

    int numberOfOtherObjectiveOptions = 0;
    IndexValueList* initialObjectiveValues = nullptr;
    IndexBoundsList* initialObjectiveBounds = nullptr;
    BasisStatus* initialBasisStatus = nullptr;
    OtherComponentOption** other = nullptr;
};

class ConstraintOption {
public:
    ConstraintOption() = default;
    ~ConstraintOption();
    ConstraintOption(const ConstraintOption&) = delete;
    ConstraintOption& operator=(const ConstraintOption&) = delete;

    int numberOfOtherConstraintOptions = 0;
    IndexValueList* initialConstraintValues = nullptr;
    IndexBoundsList* initialDualValues = nullptr;
    // The statuses of the constraints' slacks.
    BasisStatus* initialBasisStatus = nullptr;
    OtherComponentOption** other = nullptr;
};

class SolverOption {
public:
    SolverOption() = default;
    ~SolverOption();
    SolverOption(const SolverOption&) = delete;
    SolverOption& operator=(const SolverOption&) = delete;

    std::string name;
    std::string value;
    std::string solver;
    std::string category;
    std::string type;
    std::string description;
    int numberOfItems = 0;
    std::string* item = nullptr;
};

class SolverOptionList {
public:
    SolverOptionList() = default;
    ~SolverOptionList();
    SolverOptionList(const SolverOptionList&) = delete;
    SolverOptionList& operator=(const SolverOptionList&) = delete;

    int numberOfSolverOptions = 0;
    SolverOption** solverOption = nullptr;
};

class OptimizationOption {
public:
    OptimizationOption() = default;
    ~OptimizationOption();
    OptimizationOption(const OptimizationOption&) = delete;
    OptimizationOption& operator=(const OptimizationOption&) = delete;

    int numberOfVariables = -1;
    int numberOfObjectives = -1;
    int numberOfConstraints = -1;
    VariableOption* variables = nullptr;
    ObjectiveOption* objectives = nullptr;
    ConstraintOption* constraints = nullptr;
    SolverOptionList* solverOptions = nullptr;
};

// The root of an option document. Setters create the sections and records they
// need and return false, creating nothing more, for data they refuse.
class KsOption {
public:
    KsOption() = default;
    ~KsOption();
    KsOption(const KsOption&) = delete;
    KsOption& operator=(const KsOption&) = delete;

    // Header and general section.
    bool setHeader(std::string name, std::string source, std::string description, std::string fileCreator,
                   std::string licence);
    bool setServiceURI(std::string serviceURI);
    bool setServiceName(std::string serviceName);
    bool setInstanceName(std::string instanceName);
    bool setJobID(std::string jobID);
    bool setSolverToInvoke(std::string solverToInvoke);
    bool setLicense(std::string license);
    bool setUsername(std::string userName);
    bool setPassword(std::string password);
    // False, creating nothing, for a type outside LocationType.
    bool setInstanceLocation(std::string location, std::string locationType);
    // False, creating nothing, for a type outside TransportType.
    bool setContact(std::string contact, std::string transportType);
    bool setOtherGeneralOption(std::string name, std::string value, std::string description);

    // System section; a unit outside its list gives false with nothing created.
    bool setMinDiskSpace(std::string unit, std::string description, double value);
    bool setMinMemorySize(std::string unit, std::string description, double value);
    bool setMinCPUSpeed(std::string unit, std::string description, double value);
    bool setMinCPUNumber(int number, std::string description);
    bool setOtherSystemOption(std::string name, std::string value, std::string description);

    // Service section. A type outside ServiceType prints "service type not
    // recognized." and returns false; the section stays with its previous type.
    bool setServiceType(std::string type);
    bool setOtherServiceOption(std::string name, std::string value, std::string description);

    // Job section. The string-list setters replace the list's strings.
    bool setMaxTime(double value, std::string unit);
    bool setRequestedStartTime(std::string time);
    bool setJobDependencies(int n, const std::string* ids);
    bool setRequiredDirectories(int n, const std::string* paths);
    bool setRequiredFiles(int n, const std::string* paths);
    bool setDirectoriesToMake(int n, const std::string* paths);
    bool setFilesToMake(int n, const std::string* paths);
    bool setFilesToDelete(int n, const std::string* paths);
    bool setDirectoriesToDelete(int n, const std::string* paths);
    bool setProcessesToKill(int n, const std::string* ids);
    // target is a PathPairTarget; another value throws ErrorClass.
    bool setPathPairs(int target, const std::string* from, const std::string* to, const bool* makeCopy, int n);
    bool setOtherJobOption(std::string name, std::string value, std::string description);

    // Optimization section. A list of initial values, bounds or strings can be
    // set once; the list stays attached even when its entries are refused.
    bool setNumberOfVariables(int n);
    bool setNumberOfObjectives(int n);
    bool setNumberOfConstraints(int n);
    bool setInitialVariableValues(int n, const int* idx, const double* value);
    bool setInitialVariableValuesString(int n, const int* idx, const std::string* value);
    bool setIntegerVariableBranchingWeights(int n, const int* idx, const double* weight);
    bool addSOSVariableBranchingWeights(int sosIdx, int numberOfVar, double groupWeight, const int* idx,
                                        const double* weight);
    bool setInitialObjectiveValues(int n, const int* idx, const double* value);
    bool setInitialObjectiveBounds(int n, const int* idx, const double* lb, const double* ub);
    bool setInitialConstraintValues(int n, const int* idx, const double* value);
    bool setInitialDualValues(int n, const int* idx, const double* lb, const double* ub);
    // Needs the optimization section; creates n empty solver options once.
    bool setNumberOfSolverOptions(int n);
    bool setSolverOptionContent(int i, int numberOfItems, std::string name, std::string value, std::string solver,
                                std::string category, std::string type, std::string description,
                                const std::string* items);

    // component is a ProblemComponent, status a BasisStatusCode; indexes must be
    // 0 or more for variables and constraints and negative for objectives.
    // Another component throws ErrorClass, as does a status outside 1..6.
    bool setInitBasisStatus(int component, int status, const int* idx, int n);
    bool setNumberOfOtherVariableOptions(int n);
    bool setNumberOfOtherObjectiveOptions(int n);
    bool setNumberOfOtherConstraintOptions(int n);
    bool setOtherVariableOption(int i, int numberOfVar, int numberOfEnumerations, std::string name,
                                std::string value, std::string solver, std::string category, std::string type,
                                std::string description);
    bool setOtherObjectiveOption(int i, int numberOfObj, int numberOfEnumerations, std::string name,
                                 std::string value, std::string solver, std::string category, std::string type,
                                 std::string description);
    bool setOtherConstraintOption(int i, int numberOfCon, int numberOfEnumerations, std::string name,
                                  std::string value, std::string solver, std::string category, std::string type,
                                  std::string description);
    bool setOtherVariableOptionVar(int otherIdx, int pos, int idx, std::string value, std::string lbValue,
                                   std::string ubValue);
    bool setOtherObjectiveOptionObj(int otherIdx, int pos, int idx, std::string value, std::string lbValue,
                                    std::string ubValue);
    bool setOtherConstraintOptionCon(int otherIdx, int pos, int idx, std::string value, std::string lbValue,
                                     std::string ubValue);
    // component is a ProblemComponent; another value throws ErrorClass.
    bool setOtherOptionEnumeration(int component, int otherIdx, int enumIdx, int n, std::string value,
                                   std::string description, const int* el);

    // Getters used by the solver adapters; they change nothing.
    // -1 without optimization section or solver options.
    int getNumberOfSolverOptions() const;
    // The solver options for solverName (exact match), in document order, owned
    // by the model. Throws ErrorClass without optimization section or solver options.
    std::vector<SolverOption*> getSolverOptions(const std::string& solverName) const;
    // -1 without optimization section, variables or initial variable values.
    int getNumberOfInitialVariableValues() const;
    // The entries of the initial variable values, owned by the model. Throws
    // ErrorClass when a part on the way is absent.
    IndexValue** getInitialVariableValues() const;

    DocumentHeader* optionHeader = nullptr;
    GeneralOption* general = nullptr;
    SystemOption* system = nullptr;
    ServiceOption* service = nullptr;
    JobOption* job = nullptr;
    OptimizationOption* optimization = nullptr;

private:
    GeneralOption* generalSection();
    SystemOption* systemSection();
    JobOption* jobSection();
    OptimizationOption* optimizationSection();
};

#endif
