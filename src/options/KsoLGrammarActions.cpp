/*
 * Turns the events of an option-document parse into calls on the option object. Typically a start
 * method checks that the element may occur, notes which rule row applies and sets defaults;
 * attribute and text methods fill the parser data; an end method passes the result to the setter
 * named by the row. The parser data is shared scratch space, so calls must follow document order,
 * and a nested element may overwrite what its parent left there. Code after a failed check counts
 * on not being reached.
 */
#include "KsoLGrammarActions.h"

#include "KsBase64.h"
#include "KsNumberText.h"
#include "KsOption.h"
#include "KsOptionKeywords.h"
#include "KsResultKeywords.h"

#include <cfloat>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace {

// Entries a count may declare beyond those the document writes out: the empty
// forms store them as defaults, and a few bytes must not ask for unbounded memory.
const long long kMostEmptyEntries = 100000;

// Children of the sections that may occur once, as indexes of the once-only flags.
enum GeneralChild : int {
    GeneralServiceURI,
    GeneralServiceName,
    GeneralInstanceName,
    GeneralInstanceLocation,
    GeneralJobID,
    GeneralSolverToInvoke,
    GeneralLicense,
    GeneralUserName,
    GeneralPassword,
    GeneralContact,
    GeneralOtherOptions,
};

// The numbering starts at 0 again here: SystemDiskSpace and GeneralServiceURI are both 0 and use
// the same flag. That works because sectionStart clears the flags before the children of another
// section are read.
enum SystemChild : int {
    SystemDiskSpace,
    SystemMemorySize,
    SystemCPUSpeed,
    SystemCPUNumber,
    SystemOtherOptions,
};

// These are flag indexes, not rows of a rule table: ServiceOtherOptions is 1, but its rule sits in
// kOtherOptions at the position of the service section.
enum ServiceChild : int {
    ServiceType,
    ServiceOtherOptions,
};

// A new job child needs a value of its own, since two children with one value would refuse each
// other as repeated. The flag array must also reach the highest value, now 14.
enum JobChild : int {
    JobMaxTime,
    JobRequestedStartTime,
    JobDependencies,
    JobRequiredDirectories,
    JobRequiredFiles,
    JobDirectoriesToMake,
    JobFilesToMake,
    JobInputDirectoriesToMove,
    JobInputFilesToMove,
    JobOutputFilesToMove,
    JobOutputDirectoriesToMove,
    JobFilesToDelete,
    JobDirectoriesToDelete,
    JobProcessesToKill,
    JobOtherOptions,
};

// Rows follow the numeric order of the attribute constants, because callers of firstOf take the
// message as kRepeatedAttribute[attribute]. A new constant without a row shifts later messages to
// the wrong attributes and leaves a null pointer at the end.
const char* const kRepeatedAttribute[KsoLAttributeCount] = {
    "only one name attribute allowed for this element",
    "only one value attribute allowed for this element",
    "only one description attribute allowed for this element",
    "only one unit attribute allowed for this element",
    "only one type attribute allowed for this element",
    "only one solver attribute allowed for this element",
    "only one category attribute allowed for this element",
    "only one idx attribute allowed for this element",
    "only one lb attribute allowed for this element",
    "only one ub attribute allowed for this element",
    "only one sosIdx attribute allowed for this element",
    "only one groupWeight attribute allowed for this element",
    "numberOfVar attribute previously set",
    "numberOfObj attribute previously set",
    "numberOfCon attribute previously set",
    "numberOfEnumerations attribute previously set",
    "only one numberOfItems attribute allowed",
    "numberOfVariables attribute previously set",
    "numberOfObjectives attribute previously set",
    "numberOfConstraints attribute previously set",
    "only one \"from\" attribute allowed",
    "only one \"to\" attribute allowed",
    "only one \"makeCopy\" attribute allowed",
};

// Where each string attribute is kept while its element is read.
std::string KsoLParserData::*stringField(int attribute) {
    // A pointer to member lets one handler fill nine different fields. stringAttribute uses the
    // result without testing it for null, so only the attributes listed here may reach that
    // method.
    switch (attribute) {
        case KsoLAttName: return &KsoLParserData::name;
        case KsoLAttValue: return &KsoLParserData::value;
        case KsoLAttDescription: return &KsoLParserData::description;
        case KsoLAttUnit: return &KsoLParserData::unit;
        case KsoLAttType: return &KsoLParserData::type;
        case KsoLAttSolver: return &KsoLParserData::solver;
        case KsoLAttCategory: return &KsoLParserData::category;
        case KsoLAttLb: return &KsoLParserData::lbValue;
        case KsoLAttUb: return &KsoLParserData::ubValue;
        default: return nullptr;
    }
}

// Rule of a child element that holds just a text. The parser names a child by its table row, while
// the child field is the once-only flag, and the two can differ: jobID is row 3 but uses flag
// GeneralJobID, which is 4.
struct TextChildRule {
    int child;
    const char* repeated;
    bool (KsOption::*setter)(std::string);
    // Null where the setter cannot fail.
    const char* failed;
};

// Rows of three sections share this table. Their flags can coincide, as GeneralServiceURI and
// ServiceType are both 0, so a row makes sense only while its own section is open.
const TextChildRule kTextChildren[] = {
    {GeneralServiceURI, "only one <serviceURI> element allowed", &KsOption::setServiceURI, "setServiceURI failed"},
    {GeneralServiceName, "only one serviceName element allowed", &KsOption::setServiceName, nullptr},
    {GeneralInstanceName, "only one instanceName element allowed", &KsOption::setInstanceName,
     "setInstanceName failed"},
    {GeneralJobID, "only one jobID element allowed", &KsOption::setJobID, "setJobID failed"},
    {GeneralSolverToInvoke, "only one solverToInvoke element allowed", &KsOption::setSolverToInvoke,
     "setSolverToInvoke failed"},
    {GeneralLicense, "only one <license> element allowed", &KsOption::setLicense, "setLicense failed"},
    {GeneralUserName, "only one <username> element allowed", &KsOption::setUsername, "setUsername failed"},
    {GeneralPassword, "only one <password> element allowed", &KsOption::setPassword, "setPassword failed"},
    {ServiceType, "only one currentState element allowed", &KsOption::setServiceType,
     "setServiceType failed; current system state not recognized"},
    {JobRequestedStartTime, "only one requestedStartTime element allowed", &KsOption::setRequestedStartTime,
     "setRequestedStartTime failed"},
};

// Rule of an element with a text and a type attribute. valid is applied to a type the document
// gives; defaultType goes to the setter without that test, so it has to be an accepted word.
struct LocatedRule {
    int child;
    const char* repeated;
    const char* defaultType;
    bool (*valid)(std::string);
    const char* unknownType;
    // Called with the text first and the type second. Both are strings, so swapping them would
    // still compile.
    bool (KsOption::*setter)(std::string, std::string);
    const char* failed;
};

const LocatedRule kLocated[] = {
    {GeneralInstanceLocation, "only one instanceLocation element allowed", "local", &isValidLocationType,
     "instance location type not recognized", &KsOption::setInstanceLocation, "setInstanceLocation failed"},
    {GeneralContact, "only one <contact> element allowed", "ksp", &isValidTransportType,
     "transport type not recognized", &KsOption::setContact, "setContact failed"},
};

// Rule of a section's <other> list. The row is found by the current section number; row 0 only
// fills the place before the first section and must not be looked up, as its setter is null.
struct OtherOptionsRule {
    int child;
    const char* repeated;
    bool (KsOption::*setter)(std::string, std::string, std::string);
    const char* failed;
};

// Indexed by KsoLSection.
const OtherOptionsRule kOtherOptions[] = {
    {0, nullptr, nullptr, nullptr},
    {GeneralOtherOptions, "only one <general> <other> element allowed", &KsOption::setOtherGeneralOption,
     "setOtherGeneralOption failed"},
    {SystemOtherOptions, "only one <system> <other> element allowed", &KsOption::setOtherSystemOption,
     "setOtherSystemOption failed"},
    {ServiceOtherOptions, "only one <service> <other> element allowed", &KsOption::setOtherServiceOption,
     "setOtherServiceOption failed"},
    {JobOtherOptions, "only one <job> <other> element allowed", &KsOption::setOtherJobOption,
     "setOtherJobOption failed"},
};

// Rule of a quantity with a unit. The setter takes unit, description and value in this order, and
// gets defaultUnit when the document names no unit.
struct AmountRule {
    int child;
    const char* repeated;
    const char* defaultUnit;
    bool (KsOption::*setter)(std::string, std::string, double);
    const char* failed;
};

// The three setters share one signature. The CPU count is a plain int without unit, which is why
// it has its own methods instead of a row.
const AmountRule kAmounts[] = {
    {SystemDiskSpace, "only one minDiskSpace element allowed", "byte", &KsOption::setMinDiskSpace,
     "setMinDiskSpace failed"},
    {SystemMemorySize, "only one minMemory element allowed", "byte", &KsOption::setMinMemorySize,
     "setMinMemorySize failed"},
    {SystemCPUSpeed, "only one minCPUSpeed element allowed", "hertz", &KsOption::setMinCPUSpeed,
     "setMinCPUSpeed failed"},
};

// Rule of a job list made of strings. countAttribute is the name that checkEmptyEntries puts into
// its message when the declared count is far above the number of strings read.
struct StringListRule {
    int child;
    const char* repeated;
    const char* countAttribute;
    const char* negative;
    const char* tooMany;
    const char* tooFew;
    bool (KsOption::*setter)(int, const std::string*);
    const char* failed;
};

const StringListRule kStringLists[] = {
    {JobDependencies, "only one <dependencies> element allowed", "numberOfJobIDs",
     "Number of job IDs cannot be negative", "too many job IDs in <dependencies> element",
     "too few job IDs in <dependencies> element", &KsOption::setJobDependencies, "set <job> <dependencies> failed"},
    {JobRequiredDirectories, "only one <requiredDirectories> element allowed", "numberOfPaths",
     "Number of paths cannot be negative", "too many paths in <requiredDirectories> element",
     "too few paths in <requiredDirectories> element", &KsOption::setRequiredDirectories,
     "set <requiredDirectories> failed"},
    {JobRequiredFiles, "only one <requiredFiles> element allowed", "numberOfPaths",
     "Number of paths cannot be negative", "too many paths in <requiredFiles> element",
     "too few paths in <requiredFiles> element", &KsOption::setRequiredFiles, "set <requiredFiles> failed"},
    {JobDirectoriesToMake, "only one <directoriesToMake> element allowed", "numberOfPaths",
     "Number of paths cannot be negative", "too many paths in <directoriesToMake> element",
     "too few paths in <directoriesToMake> element", &KsOption::setDirectoriesToMake, "set <directoriesToMake> failed"},
    {JobFilesToMake, "only one <filesToMake> element allowed", "numberOfPaths", "Number of paths cannot be negative",
     "too many paths in <filesToMake> element", "too few paths in <filesToMake> element", &KsOption::setFilesToMake,
     "set <filesToMake> failed"},
    {JobFilesToDelete, "only one <filesToDelete> element allowed", "numberOfPaths",
     "Number of paths cannot be negative", "too many paths in <filesToDelete> element",
     "too few paths in <filesToDelete> element", &KsOption::setFilesToDelete, "set <filesToDelete> failed"},
    {JobDirectoriesToDelete, "only one <directoriesToDelete> element allowed", "numberOfPaths",
     "Number of paths cannot be negative", "too many paths in <directoriesToDelete> element",
     "too few paths in <directoriesToDelete> element", &KsOption::setDirectoriesToDelete,
     "set <directoriesToDelete> failed"},
    {JobProcessesToKill, "only one <processesToKill> element allowed", "numberOfProcesses",
     "Number of processes cannot be negative", "too many process IDs in <processesToKill> element",
     "too few process IDs in <processesToKill> element", &KsOption::setProcessesToKill, "set <processesToKill> failed"},
};

// The four pair lists share the setter setPathPairs, so a row carries a target number instead of a
// setter pointer. The message for a surplus pair is also shared and stands in pathPairStart.
struct PathPairRule {
    int child;
    const char* repeated;
    int target;
    const char* tooFew;
    const char* failed;
};

const PathPairRule kPathPairs[] = {
    {JobInputDirectoriesToMove, "only one <inputDirectoriesToMove> element allowed", PathPairInputDirectoriesToMove,
     "too few path pairs in <inputDirectoriesToMove> element", "set <inputDirectoriesToMove> failed"},
    {JobInputFilesToMove, "only one <inputFilesToMove> element allowed", PathPairInputFilesToMove,
     "too few path pairs in <inputFilesToMove> element", "set <inputFilesToMove> failed"},
    {JobOutputFilesToMove, "only one <outputFilesToMove> element allowed", PathPairOutputFilesToMove,
     "too few path pairs in <outputFilesToMove> element", "set <outputFilesToMove> failed"},
    {JobOutputDirectoriesToMove, "only one <outputDirectoriesToMove> element allowed",
     PathPairOutputDirectoriesToMove, "too few path pairs in <outputDirectoriesToMove> element",
     "set <outputDirectoriesToMove> failed"},
};

// How the items of an indexed value list carry their data.
enum ValueStore { StoreNumbers, StoreStrings, StoreBounds, StoreDuals };

// Rule of a list of indexed entries. store decides which parallel arrays valueItemAfterAttributes
// appends to, and valueListEnd must hand those same arrays to the setter.
struct ValueListRule {
    ValueStore store;
    const char* negative;
    const char* expectedOne;
    const char* tooMany;
    const char* tooFew;
    const char* missingIdx;
    const char* failed;
    // The value text of an item without a value attribute; null: the attribute is required.
    const char* defaultValue;
};

// Used both for a required value that is missing and for a text that is no number.
const char* const kNoNumber = "expected an integer or floating point value";

// Indexed by listKind, so the row order has to match the list constants tested in valueListEnd.
// The last row serves the members of a special ordered set, which reuse the item methods but are
// stored by sosEnd.
const ValueListRule kValueLists[] = {
    {StoreNumbers, "number of <var> cannot be negative", "expected at least one <var> element",
     "more <var> elements than specified", "too few initial values in <initialVariableValues> element",
     "<var> element requires idx attribute", "set <initialVariableValues> failed", nullptr},
    {StoreStrings, "number of <var> cannot be negative", "expected at least one <var> element",
     "more <var> elements than specified", "fewer <var> elements than specified",
     "<var> element requires idx attribute", "set <initialVariableValuesString> failed", "48r 87e WY EUV e7 df"},
    {StoreNumbers, "number of <var> cannot be negative", "expected at least one <var> element",
     "more <var> elements than specified", "fewer <var> elements than specified",
     "<var> element requires idx attribute", "set <integerVariableBranchingWeights> failed", "1.0"},
    {StoreNumbers, "number of <obj> cannot be negative", "expected at least one <obj> element",
     "more <obj> elements than specified", "fewer <obj> elements than specified",
     "<obj> element requires idx attribute", "set <initialObjectiveValues> failed", nullptr},
    {StoreBounds, "number of <obj> cannot be negative", "expected at least one <obj> element",
     "more <obj> elements than specified", "fewer <obj> elements than specified",
     "<obj> element requires idx attribute", "set <initialObjectiveBounds> failed", nullptr},
    {StoreNumbers, "number of <con> cannot be negative", "expected at least one <con element",
     "more <con> elements than specified", "fewer <con> elements than specified",
     "<con> element requires idx attribute", "set <initialConstraintValues> failed", nullptr},
    {StoreDuals, "number of <con> cannot be negative", "expected at least one <con> element",
     "more <con> elements than specified", "fewer <con> elements than specified",
     "<con> element requires idx attribute", "set <initialDualValues> failed", nullptr},
    {StoreNumbers, "number of <var> cannot be negative", "expected at least one <var> element",
     "more <var> elements than specified", "fewer <var> elements than specified",
     "<var> element requires idx attribute", "error processing SOS branching weights", "1.0"},
};

// Messages that differ by component section, indexed by ProblemComponent - 1.
struct ComponentRule {
    // Attribute name that checkEmptyEntries quotes when the section declares far more options than
    // it holds.
    const char* othersCount;
    const char* negativeOthers;
    const char* othersFailed;
    const char* tooManyOthers;
    const char* tooManyItems;
    const char* tooFewItems;
    const char* missingIdx;
    // Takes the option's position, its item count and its enumeration count, then name, value,
    // solver, category, type and description. With six strings in a row the compiler cannot notice
    // a changed order.
    bool (KsOption::*setOther)(int, int, int, std::string, std::string, std::string, std::string, std::string,
                               std::string);
    // Takes the option's position, the item's position and the component index, then value, lower
    // bound and upper bound as texts.
    bool (KsOption::*setItem)(int, int, int, std::string, std::string, std::string);
    const char* itemFailed;
    // The basis-status failure of each status code (1..6).
    const char* basisFailed[6];
};

// The order variables, objectives, constraints must stay, because componentRule finds a row by
// subtracting 1 from the component: objectives are component 2 and get row 1.
const ComponentRule kComponents[] = {
    {"numberOfOtherVariableOptions",
     "number of other variable options cannot be negative",
     "setNumberOfOtherVariableOptions failed",
     "more <otherVariableOptions> than specified",
     "more <var> elements than specified",
     "fewer <var> elements than specified",
     "<var> element requires idx attribute",
     &KsOption::setOtherVariableOption,
     &KsOption::setOtherVariableOptionVar,
     "set other variable option <var> element failed",
     {"set variables basic failed", "set variables atLower failed", "set variables atUpper failed",
      "set variables isFree failed", "set variables superbasic failed", "set variables unknown failed"}},
    {"numberOfOtherObjectiveOptions",
     "number of other objective options cannot be negative",
     "setNumberOfOtherObjectiveOptions failed",
     "more <otherObjectiveOptions> than specified",
     "more <obj> elements than specified",
     "fewer <obj> elements than specified",
     "<obj> element requires idx attribute",
     &KsOption::setOtherObjectiveOption,
     &KsOption::setOtherObjectiveOptionObj,
     "set other objective option <obj> element failed",
     {"set objectives basic failed", "set objectives atLower failed", "set objectives atUpper failed",
      "set objectives isFree failed", "set objectives superbasic failed", "set objectives unknown failed"}},
    {"numberOfOtherConstraintOptions",
     "number of other constraint options cannot be negative",
     "setNumberOfOtherConstraintOptions failed",
     "more <otherConstraintOptions> than specified",
     "more <con> elements than specified",
     "fewer <con> elements than specified",
     "<con> element requires idx attribute",
     &KsOption::setOtherConstraintOption,
     &KsOption::setOtherConstraintOptionCon,
     "set other constraint option <con> element failed",
     {"set slacks basic failed", "set slacks atLower failed", "set slacks atUpper failed", "set slacks isFree failed",
      "set slacks superbasic failed", "set slacks unknown failed"}},
};

// Ties a size attribute to its two destinations: field keeps the number in the parser data, where
// checkIndex needs it, and setter puts it into the option object.
struct DimensionRule {
    int attribute;
    const char* negative;
    int KsoLParserData::*field;
    bool (KsOption::*setter)(int);
    const char* failed;
};

const DimensionRule kDimensions[] = {
    {KsoLAttNumberOfVariables, "number of variables cannot be negative", &KsoLParserData::numberOfVariables,
     &KsOption::setNumberOfVariables, "setNumberOfVariables failed"},
    {KsoLAttNumberOfObjectives, "number of objectives cannot be negative", &KsoLParserData::numberOfObjectives,
     &KsOption::setNumberOfObjectives, "setNumberOfObjectives failed"},
    {KsoLAttNumberOfConstraints, "number of constraints cannot be negative", &KsoLParserData::numberOfConstraints,
     &KsOption::setNumberOfConstraints, "setNumberOfConstraints failed"},
};

// A number written as an attribute text: the whole text, blanks around it
// allowed, must be one number.
bool readNumber(const std::string& text, double* value) {
    char* end = nullptr;
    const double d = stringToDouble(text.c_str(), text.c_str() + text.size(), &end);
    // An end equal to the start means that nothing was read as a number, as with an empty text.
    if (end == text.c_str()) return false;
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') ++end;
    // Only the terminator may follow the blanks: "2.5 " is accepted, while "2.5 x" stops at the x
    // and is refused. A refused text leaves *value as it was.
    if (*end != '\0') return false;
    *value = d;
    return true;
}

// Gives an owning pointer a fresh record with default values, so a repeated element starts over
// instead of adding to the earlier one. A null pointer is fine, since deleting null does nothing.
template <class Record>
Record* replaced(Record*& record) {
    delete record;
    // Cleared before the allocation: if new throws, the owner is left with null and not with a
    // pointer to a deleted record.
    record = nullptr;
    record = new Record();
    return record;
}

// component must be one of the values componentStart works with; 0 would read in front of the
// table.
const ComponentRule& componentRule(int component) { return kComponents[component - 1]; }

}  // namespace

void KsoLGrammarActions::fail(const char* message) const { ksolReportError(m_data, m_ksgl, message); }

// With nothing read, a declared count of 100000 passes and 100001 fails; with 5 entries read the
// limit is 100005. The subtraction is done in long long, so finding more than declared gives a
// negative number instead of wrapping around.
void KsoLGrammarActions::checkEmptyEntries(long long declared, size_t found, const char* attribute) const {
    if (declared - static_cast<long long>(found) > kMostEmptyEntries) {
        fail((std::string(attribute) + " leaves more than " + std::to_string(kMostEmptyEntries) +
              " entries empty")
                 .c_str());
    }
}

// The flag means "seen since the last unseen call". The start of an element therefore has to call
// unseen for its attributes, or the same attribute on the previous element would count as a
// repeat.
void KsoLGrammarActions::firstOf(int attribute, const char* repeated) const {
    failIf(m_data->attributeSeen[attribute], repeated);
    m_data->attributeSeen[attribute] = true;
}

// sectionStart clears these flags, so a child is limited to once within a section, and a section
// that is opened again may have it again.
void KsoLGrammarActions::onceOnly(int child, const char* repeated) const {
    failIf(m_data->childSeen[child], repeated);
    m_data->childSeen[child] = true;
}

// Attribute flags are not kept per nesting level: clearing idx or value for an inner element also
// forgets what the outer one had. Tests with seen on an outer element must run before its children
// start.
void KsoLGrammarActions::unseen(std::initializer_list<int> attributes) const {
    for (int attribute : attributes) m_data->attributeSeen[attribute] = false;
}

bool KsoLGrammarActions::seen(int attribute) const { return m_data->attributeSeen[attribute]; }

// Narrows a parsed integer. With a 32-bit int, 2147483648 is refused, where a bare cast would
// silently turn it into another number.
int KsoLGrammarActions::checkedInt(long long value) const {
    failIf(value < INT_MIN || value > INT_MAX, "integer value out of range");
    return static_cast<int>(value);
}

// attributeValue must already hold the text of this attribute. It replaces the default set by the
// start method, and the flag later tells a given text from a default one.
void KsoLGrammarActions::stringAttribute(int attribute) const {
    firstOf(attribute, kRepeatedAttribute[attribute]);
    m_data->*stringField(attribute) = m_data->attributeValue;
}

// Header.

void KsoLGrammarActions::headerStart() const {
    // The header texts arrive one by one and may be left out, so a text from an earlier header
    // would otherwise show up in one that omits it.
    m_ksgl->name.clear();
    m_ksgl->source.clear();
    m_ksgl->description.clear();
    m_ksgl->fileCreator.clear();
    m_ksgl->licence.clear();
}

// Passes the five texts as they stand; one that was not read is the empty string.
void KsoLGrammarActions::headerEnd() const {
    failIf(!m_option->setHeader(m_ksgl->name, m_ksgl->source, m_ksgl->description, m_ksgl->fileCreator,
                                m_ksgl->licence),
           "setHeader failed");
}

// General, system, service and job.

void KsoLGrammarActions::sectionStart(int section) const {
    // The four sections share these flags, so they have to be cleared before the first child of
    // the new section is checked.
    m_data->childSeen.fill(false);
    // otherOptionsStart and otherOptionEnd find their rule by this number, so it must stay
    // unchanged until the section is closed.
    m_data->section = section;
    switch (section) {
        case KsoLSectionGeneral: replaced(m_option->general); break;
        case KsoLSectionSystem: replaced(m_option->system); break;
        case KsoLSectionService: replaced(m_option->service); break;
        case KsoLSectionJob: replaced(m_option->job); break;
        default: break;
    }
}

// child is a row of kTextChildren, and textChildText must get the same number for the text of this
// element.
void KsoLGrammarActions::textChildStart(int child) const {
    onceOnly(kTextChildren[child].child, kTextChildren[child].repeated);
}

void KsoLGrammarActions::textChildText(int child) const {
    const TextChildRule& rule = kTextChildren[child];
    const bool stored = (m_option->*rule.setter)(m_data->elementText);
    // A rule without a message ignores the setter's result, as for setServiceName.
    if (rule.failed != nullptr) failIf(!stored, rule.failed);
}

void KsoLGrammarActions::locatedStart(int located) const {
    const LocatedRule& rule = kLocated[located];
    onceOnly(rule.child, rule.repeated);
    // The type and the end come in later calls without an argument that says which element is
    // open, so the row is kept here.
    m_data->listKind = located;
    m_data->type = rule.defaultType;
    m_data->value.clear();
}

// An unknown word is refused while the attribute is read, so it is reported with unknownType and
// not with the setter's general failure. The default type does not pass through here.
void KsoLGrammarActions::locatedType() const {
    m_data->type = m_data->attributeText;
    failIf(!kLocated[m_data->listKind].valid(m_data->type), kLocated[m_data->listKind].unknownType);
}

void KsoLGrammarActions::locatedText() const { m_data->value = m_data->elementText; }

// If the element had no text, value is still the empty string from locatedStart and is stored with
// the type.
void KsoLGrammarActions::locatedEnd() const {
    const LocatedRule& rule = kLocated[m_data->listKind];
    failIf(!(m_option->*rule.setter)(m_data->value, m_data->type), rule.failed);
}

void KsoLGrammarActions::otherOptionsStart() const {
    onceOnly(kOtherOptions[m_data->section].child, kOtherOptions[m_data->section].repeated);
}

// expected stays fixed while counter rises at the end of each <other>. With n = 2 the third
// otherOptionStart compares 2 >= 2 and fails.
void KsoLGrammarActions::otherOptionsCount(int n) const {
    failIf(n < 0, "number of other options cannot be negative");
    m_data->expected = n;
    m_data->counter = 0;
}

void KsoLGrammarActions::otherOptionsEmpty() const {
    failIf(m_data->expected > 0, "expected at least one <other> element");
}

// Only a shortfall is tested, because otherOptionStart has already refused a surplus.
void KsoLGrammarActions::otherOptionsEnd() const {
    failIf(m_data->counter < m_data->expected, "fewer <other> elements than specified");
}

void KsoLGrammarActions::otherOptionStart() const {
    failIf(m_data->counter >= m_data->expected, "more <other> elements than specified");
    m_data->name.clear();
    m_data->value.clear();
    m_data->description.clear();
    unseen({KsoLAttName, KsoLAttValue, KsoLAttDescription});
}

// Must run after the name was stored. An empty name is refused here; a missing one is found by its
// flag in otherOptionAfterAttributes.
void KsoLGrammarActions::otherOptionName() const {
    failIf(m_data->name.empty(), "otherOption name cannot be empty");
}

void KsoLGrammarActions::otherOptionAfterAttributes() const {
    failIf(!seen(KsoLAttName), "<other> must have name attribute");
}

// These options go into the option object one at a time, unlike those of a component section,
// which wait in the parser data until componentEnd.
void KsoLGrammarActions::otherOptionEnd() const {
    const OtherOptionsRule& rule = kOtherOptions[m_data->section];
    ++m_data->counter;
    failIf(!(m_option->*rule.setter)(m_data->name, m_data->value, m_data->description), rule.failed);
}

// Unit and description get their defaults before attributes are read, so amountValue can pass them
// on without asking whether the document gave them.
void KsoLGrammarActions::amountStart(int amount) const {
    const AmountRule& rule = kAmounts[amount];
    onceOnly(rule.child, rule.repeated);
    m_data->listKind = amount;
    m_data->unit = rule.defaultUnit;
    m_data->description.clear();
    unseen({KsoLAttUnit, KsoLAttDescription});
}

void KsoLGrammarActions::amountValue(double value) const {
    const AmountRule& rule = kAmounts[m_data->listKind];
    failIf(!(m_option->*rule.setter)(m_data->unit, m_data->description, value), rule.failed);
}

// Resets the description because the amount elements use the same field; their text would
// otherwise be stored with the CPU count.
void KsoLGrammarActions::cpuNumberStart() const {
    onceOnly(SystemCPUNumber, "only one minCPUNumber element allowed");
    m_data->description.clear();
    unseen({KsoLAttDescription});
}

void KsoLGrammarActions::cpuNumberValue(int value) const {
    failIf(!m_option->setMinCPUNumber(value, m_data->description), "setMinCPUNumber failed");
}

void KsoLGrammarActions::maxTimeStart() const {
    onceOnly(JobMaxTime, "only one <maxTime> element allowed");
    m_data->unit = "second";
    // The largest double stands for a time that was not given, in effect no limit; maxTimeEnd
    // stores it like any other number.
    m_data->maxTime = DBL_MAX;
}

void KsoLGrammarActions::maxTimeUnit() const { m_data->unit = m_data->attributeValue; }

void KsoLGrammarActions::maxTimeValue(double value) const { m_data->maxTime = value; }

void KsoLGrammarActions::maxTimeEnd() const {
    failIf(!m_option->setMaxTime(m_data->maxTime, m_data->unit), "max time request could not be honored");
}

// Only notes the list. The counter and the strings are reset by stringListCount, which has to come
// before the first item.
void KsoLGrammarActions::stringListStart(int list) const {
    onceOnly(kStringLists[list].child, kStringLists[list].repeated);
    m_data->listKind = list;
}

void KsoLGrammarActions::stringListCount(int n) const {
    failIf(n < 0, kStringLists[m_data->listKind].negative);
    m_data->expected = n;
    m_data->counter = 0;
    m_data->strings.clear();
}

// Tested before an item is read, so strings never grows past expected and the resize in
// stringListEnd can only lengthen it.
void KsoLGrammarActions::stringListItemStart() const {
    failIf(m_data->counter >= m_data->expected, kStringLists[m_data->listKind].tooMany);
}

// An item without text keeps its place as an empty string; skipping it would shift the strings
// after it and leave the list short.
void KsoLGrammarActions::stringListItemText(bool withText) const {
    m_data->strings.push_back(withText ? m_data->elementText : std::string());
    ++m_data->counter;
}

// Kept apart from stringListEnd, which accepts a shortfall and fills it up: three declared paths
// with two read fail here but would be padded there.
void KsoLGrammarActions::stringListCheckFull() const {
    failIf(m_data->counter < m_data->expected, kStringLists[m_data->listKind].tooFew);
}

void KsoLGrammarActions::stringListEnd() const {
    const StringListRule& rule = kStringLists[m_data->listKind];
    // The empty forms declare n strings and give none: they are stored empty.
    checkEmptyEntries(m_data->expected, m_data->strings.size(), rule.countAttribute);
    // With numberOfPaths 3 and no item read this makes three empty strings, so the setter can read
    // expected entries from data().
    m_data->strings.resize(m_data->expected);
    failIf(!(m_option->*rule.setter)(m_data->expected, m_data->strings.data()), rule.failed);
    releaseArray(m_data->strings);
}

void KsoLGrammarActions::pathPairListStart(int list) const {
    onceOnly(kPathPairs[list].child, kPathPairs[list].repeated);
    m_data->listKind = list;
}

// A pair is spread over three parallel arrays, where position k belongs to pair k, so they have to
// be cleared together.
void KsoLGrammarActions::pathPairListCount(int n) const {
    failIf(n < 0, "Number of path pairs cannot be negative");
    m_data->expected = n;
    m_data->counter = 0;
    m_data->fromPaths.clear();
    m_data->toPaths.clear();
    m_data->makeCopies.clear();
}

void KsoLGrammarActions::pathPairStart() const {
    failIf(m_data->counter >= m_data->expected, "too many path pairs");
    unseen({KsoLAttFrom, KsoLAttTo, KsoLAttMakeCopy});
    m_data->from.clear();
    m_data->to.clear();
    m_data->makeCopy = false;
}

void KsoLGrammarActions::pathPairFrom() const {
    firstOf(KsoLAttFrom, kRepeatedAttribute[KsoLAttFrom]);
    m_data->from = m_data->attributeValue;
}

void KsoLGrammarActions::pathPairTo() const {
    firstOf(KsoLAttTo, kRepeatedAttribute[KsoLAttTo]);
    m_data->to = m_data->attributeValue;
}

// Only the exact word "true" switches copying on; another text that gets here counts as false.
void KsoLGrammarActions::pathPairMakeCopy() const {
    firstOf(KsoLAttMakeCopy, kRepeatedAttribute[KsoLAttMakeCopy]);
    m_data->makeCopy = m_data->attributeText == "true";
}

// The flags are tested and not the texts, so an empty path passes while a missing attribute is
// refused. makeCopy has the default false and needs no test.
void KsoLGrammarActions::pathPairEnd() const {
    failIf(!seen(KsoLAttFrom), "\"from\" attribute must be present");
    failIf(!seen(KsoLAttTo), "\"to\" attribute must be present");
    m_data->fromPaths.push_back(m_data->from);
    m_data->toPaths.push_back(m_data->to);
    m_data->makeCopies.push_back(m_data->makeCopy ? 1 : 0);
    ++m_data->counter;
}

void KsoLGrammarActions::pathPairListCheckFull() const {
    failIf(m_data->counter < m_data->expected, kPathPairs[m_data->listKind].tooFew);
}

void KsoLGrammarActions::pathPairListEnd() const {
    const PathPairRule& rule = kPathPairs[m_data->listKind];
    const int n = m_data->expected;
    // Comes before the resizes, so that a huge count is refused before memory is requested for it.
    checkEmptyEntries(n, m_data->fromPaths.size(), "numberOfPathPairs");
    m_data->fromPaths.resize(n);
    m_data->toPaths.resize(n);
    m_data->makeCopies.resize(n, 0);
    // setPathPairs wants a plain bool array, while the marks were collected as the numbers 0 and
    // 1. The unique_ptr frees the array also when an exception leaves the method.
    std::unique_ptr<bool[]> makeCopy(new bool[n > 0 ? n : 1]());
    for (int k = 0; k < n; ++k) makeCopy[k] = m_data->makeCopies[k] != 0;
    failIf(!m_option->setPathPairs(rule.target, m_data->fromPaths.data(), m_data->toPaths.data(), makeCopy.get(), n),
           rule.failed);
    releaseArray(m_data->fromPaths);
    releaseArray(m_data->toPaths);
    releaseArray(m_data->makeCopies);
}

// Optimization.

void KsoLGrammarActions::optimizationStart() const {
    replaced(m_option->optimization);
    unseen({KsoLAttNumberOfVariables, KsoLAttNumberOfObjectives, KsoLAttNumberOfConstraints});
    // In checkIndex -1 means that the size is not known, so indexes are then tested for their sign
    // only.
    m_data->numberOfVariables = -1;
    m_data->numberOfObjectives = -1;
    m_data->numberOfConstraints = -1;
}

// An attribute outside the table is passed over. The sizes must be read before the component
// sections, since checkIndex compares each index with them as it comes in.
void KsoLGrammarActions::dimension(int attribute, int n) const {
    for (const DimensionRule& rule : kDimensions) {
        if (rule.attribute != attribute) continue;
        firstOf(attribute, kRepeatedAttribute[attribute]);
        failIf(n < 0, rule.negative);
        m_data->*rule.field = n;
        failIf(!(m_option->*rule.setter)(n), rule.failed);
    }
}

// Needs the record made by optimizationStart, which is used without a null test. The component
// kept here selects the rule row, the index limits and the target of later basis and option calls
// until the next componentStart.
void KsoLGrammarActions::componentStart(int component) const {
    m_data->pendingOtherOptions = 0;
    m_data->component = component;
    releaseArray(m_data->otherOptions);
    OptimizationOption* optimization = m_option->optimization;
    switch (component) {
        case ProblemComponentVariables: replaced(optimization->variables); break;
        case ProblemComponentObjectives: replaced(optimization->objectives); break;
        default: replaced(optimization->constraints); break;
    }
}

// Only remembers the count; componentEnd creates the slots once it is known how many options were
// read.
void KsoLGrammarActions::componentOtherCount(int n) const {
    failIf(n < 0, componentRule(m_data->component).negativeOthers);
    m_data->pendingOtherOptions = n;
}

// otherPosition counts the finished <other> elements of this section, so it starts again at 0.
void KsoLGrammarActions::componentAfterAttributes() const { m_data->otherPosition = 0; }

// Moves the collected options over in a fixed order: first the slots, then each option with its
// counts and texts, then its items and enumerations, which need the option to be in place. With 5
// options declared and 2 read, positions 2 to 4 are created but get no content.
void KsoLGrammarActions::componentEnd() const {
    KsoLParserData& d = *m_data;
    const ComponentRule& rule = componentRule(d.component);
    const int n = d.pendingOtherOptions;
    // Only too few options can occur here, because componentOtherStart refuses a surplus. The test
    // precedes the creation of the slots, so an excessive count costs no memory.
    checkEmptyEntries(n, d.otherOptions.size(), rule.othersCount);
    bool stored = false;
    switch (d.component) {
        case ProblemComponentVariables: stored = m_option->setNumberOfOtherVariableOptions(n); break;
        case ProblemComponentObjectives: stored = m_option->setNumberOfOtherObjectiveOptions(n); break;
        default: stored = m_option->setNumberOfOtherConstraintOptions(n); break;
    }
    failIf(!stored, rule.othersFailed);
    for (size_t i = 0; i < d.otherOptions.size(); ++i) {
        const KsoLOtherOptionRead& other = d.otherOptions[i];
        const int position = static_cast<int>(i);
        const KsoLOptionTexts& t = other.texts;
        // numberOfItems is the declared count. componentOtherEnd has made sure that as many items
        // were read, so the loop below reaches each of them.
        failIf(!(m_option->*rule.setOther)(position, other.numberOfItems, other.numberOfEnumerations, t.name, t.value,
                                           t.solver, t.category, t.type, t.description),
               "<other> element could not be initialed");
        for (size_t k = 0; k < other.items.size(); ++k) {
            const KsoLOtherItemRead& item = other.items[k];
            failIf(!(m_option->*rule.setItem)(position, static_cast<int>(k), item.idx, item.value, item.lbValue,
                                              item.ubValue),
                   rule.itemFailed);
        }
        for (size_t k = 0; k < other.enumerations.size(); ++k) {
            const KsoLEnumerationRead& e = other.enumerations[k];
            failIf(!m_option->setOtherOptionEnumeration(d.component, position, static_cast<int>(k), e.numberOfEl,
                                                        e.value, e.description, e.el.data()),
                   "set <other> option enumeration failed");
        }
    }
    releaseArray(d.otherOptions);
}

// Indexed value lists, also the members of a special ordered set.

void KsoLGrammarActions::valueListStart(int list) const { m_data->listKind = list; }

// Clears the five arrays although a list fills only some of them, so nothing of an earlier list
// remains. sosNumberOfVar uses it too, for the members of a set.
void KsoLGrammarActions::valueListCount(int n) const {
    failIf(n < 0, kValueLists[m_data->listKind].negative);
    m_data->expected = n;
    m_data->counter = 0;
    m_data->indexes.clear();
    m_data->values.clear();
    m_data->lowerBounds.clear();
    m_data->upperBounds.clear();
    m_data->strings.clear();
}

// Unlike a string list, a positive count without entries is refused: there is no sensible default
// for an index.
void KsoLGrammarActions::valueListEmpty() const {
    failIf(m_data->expected > 0, kValueLists[m_data->listKind].expectedOne);
}

// Together with the surplus test in valueItemStart this makes the arrays exactly expected long,
// which valueListEnd depends on when it passes n with bare pointers.
void KsoLGrammarActions::valueListCheckFull() const {
    failIf(m_data->counter < m_data->expected, kValueLists[m_data->listKind].tooFew);
}

void KsoLGrammarActions::valueListEnd() const {
    const ValueListRule& rule = kValueLists[m_data->listKind];
    const int n = m_data->expected;
    const int* idx = m_data->indexes.data();
    bool stored = false;
    // Each case must pass the arrays that the store of its row fills. The other arrays are empty,
    // so their data() does not lead to n entries.
    switch (m_data->listKind) {
        case KsoLValuesInitialVariables:
            stored = m_option->setInitialVariableValues(n, idx, m_data->values.data());
            break;
        case KsoLValuesInitialVariableStrings:
            stored = m_option->setInitialVariableValuesString(n, idx, m_data->strings.data());
            break;
        case KsoLValuesIntegerBranchingWeights:
            stored = m_option->setIntegerVariableBranchingWeights(n, idx, m_data->values.data());
            break;
        case KsoLValuesInitialObjectives:
            stored = m_option->setInitialObjectiveValues(n, idx, m_data->values.data());
            break;
        case KsoLBoundsInitialObjectives:
            stored = m_option->setInitialObjectiveBounds(n, idx, m_data->lowerBounds.data(),
                                                         m_data->upperBounds.data());
            break;
        case KsoLValuesInitialConstraints:
            stored = m_option->setInitialConstraintValues(n, idx, m_data->values.data());
            break;
        case KsoLDualsInitialConstraints:
            stored = m_option->setInitialDualValues(n, idx, m_data->lowerBounds.data(), m_data->upperBounds.data());
            break;
        // Set members end up here if this method is called for them, since sosEnd stores those;
        // stored stays false and the call is reported as a failure.
        default: break;
    }
    failIf(!stored, rule.failed);
    releaseArray(m_data->indexes);
    releaseArray(m_data->values);
    releaseArray(m_data->lowerBounds);
    releaseArray(m_data->upperBounds);
    releaseArray(m_data->strings);
}

// Clears texts, dual numbers and flags, so an item cannot inherit a value from the one before it.
// idx keeps its old number, which does no harm because an item without idx is refused.
void KsoLGrammarActions::valueItemStart() const {
    const ValueListRule& rule = kValueLists[m_data->listKind];
    failIf(m_data->counter >= m_data->expected, rule.tooMany);
    unseen({KsoLAttIdx, KsoLAttValue, KsoLAttLb, KsoLAttUb});
    m_data->value.clear();
    m_data->lbValue.clear();
    m_data->ubValue.clear();
    m_data->lbDualValue = 0;
    m_data->ubDualValue = 0;
}

// With 3 variables the indexes 0 to 2 pass; with 2 objectives -1 and -2 pass. The upper limit is
// skipped while the size is still -1.
void KsoLGrammarActions::checkIndex(int idx) const {
    const KsoLParserData& d = *m_data;
    switch (d.component) {
        case ProblemComponentVariables:
            failIf(idx < 0, "variable index must be nonnegative");
            failIf(d.numberOfVariables >= 0 && idx >= d.numberOfVariables, "variable index exceeds upper limit");
            break;
        case ProblemComponentObjectives:
            failIf(idx >= 0, "objective index must be negative");
            failIf(d.numberOfObjectives >= 0 && idx < -d.numberOfObjectives, "objective index exceeds limit");
            break;
        default:
            failIf(idx < 0, "constraint index must be nonnegative");
            failIf(d.numberOfConstraints >= 0 && idx >= d.numberOfConstraints,
                   "constraint index exceeds upper limit");
            break;
    }
}

// Serves entries of value lists and items of <other> options alike, because the allowed range
// depends on the component alone.
void KsoLGrammarActions::itemIdx(int idx) const {
    firstOf(KsoLAttIdx, kRepeatedAttribute[KsoLAttIdx]);
    checkIndex(idx);
    m_data->idx = idx;
}

// Tests the stored text while its attribute is read and discards the number;
// valueItemAfterAttributes converts it again and can ignore the result there. String lists skip
// the test, and lb and ub are tested for StoreBounds only, as dual bounds arrive as numbers in
// dualValue.
void KsoLGrammarActions::valueItemNumberCheck(int attribute) const {
    const ValueStore store = kValueLists[m_data->listKind].store;
    const bool numeric = attribute == KsoLAttValue ? store == StoreNumbers : store == StoreBounds;
    double number = 0;
    if (numeric) failIf(!readNumber(m_data->*stringField(attribute), &number), kNoNumber);
}

// Dual bounds are kept as numbers, with the 0 from valueItemStart standing for one that is left
// out.
void KsoLGrammarActions::dualValue(int attribute, double value) const {
    firstOf(attribute, kRepeatedAttribute[attribute]);
    (attribute == KsoLAttLb ? m_data->lbDualValue : m_data->ubDualValue) = value;
}

// Appends the entry to indexes and to the arrays its store calls for, so that position k in them
// describes entry k. The counter rises later, in valueItemEnd.
void KsoLGrammarActions::valueItemAfterAttributes() const {
    const ValueListRule& rule = kValueLists[m_data->listKind];
    KsoLParserData& d = *m_data;
    // An entry without index, or without the value it is there for, would pass
    // on something the document never said.
    failIf(!seen(KsoLAttIdx), rule.missingIdx);
    d.indexes.push_back(d.idx);
    double number = 0;
    switch (rule.store) {
        case StoreNumbers:
            // Has to precede the next line, which builds a string from defaultValue when the
            // attribute is missing and must not get null. Branching weights have the default 1.0
            // and pass without a value.
            failIf(!seen(KsoLAttValue) && rule.defaultValue == nullptr, kNoNumber);
            readNumber(seen(KsoLAttValue) ? d.value : std::string(rule.defaultValue), &number);
            d.values.push_back(number);
            break;
        case StoreStrings:
            d.strings.push_back(seen(KsoLAttValue) ? d.value : std::string(rule.defaultValue));
            break;
        case StoreBounds:
            // A bound left out is taken from the text -INF or INF, so an entry with just a lower
            // bound of 5 stays open above.
            readNumber(seen(KsoLAttLb) ? d.lbValue : std::string("-INF"), &number);
            d.lowerBounds.push_back(number);
            readNumber(seen(KsoLAttUb) ? d.ubValue : std::string("INF"), &number);
            d.upperBounds.push_back(number);
            break;
        case StoreDuals:
            d.lowerBounds.push_back(d.lbDualValue);
            d.upperBounds.push_back(d.ubDualValue);
            break;
    }
}

void KsoLGrammarActions::valueItemEnd() const { ++m_data->counter; }

// Basis statuses and index lists.

void KsoLGrammarActions::basisStart() const {
    // The component's record is used without a null test, so componentStart has to come first. A
    // repeated basis element drops the statuses stored before.
    OptimizationOption* optimization = m_option->optimization;
    switch (m_data->component) {
        case ProblemComponentVariables: replaced(optimization->variables->initialBasisStatus); break;
        case ProblemComponentObjectives: replaced(optimization->objectives->initialBasisStatus); break;
        default: replaced(optimization->constraints->initialBasisStatus); break;
    }
}

void KsoLGrammarActions::indexListStart() const {
    m_ksgl->numberOfElSeen = false;
    // -1 marks a count that was not read. elValue then refuses any index, since even a mult of 1
    // is greater than -1 - 0.
    m_ksgl->numberOfEl = -1;
    m_ksgl->el.clear();
}

void KsoLGrammarActions::indexListCount(int n) const {
    failIf(m_ksgl->numberOfElSeen, "numberOfEl attribute previously set");
    m_ksgl->numberOfElSeen = true;
    failIf(n < 0, "number of <el> cannot be negative");
    m_ksgl->numberOfEl = n;
    m_ksgl->el.clear();
}

void KsoLGrammarActions::checkIndexListFilled() const {
    // Also in the empty forms: a declared list that got fewer indexes is refused
    // rather than passed on with entries nobody set.
    failIf(static_cast<long long>(m_ksgl->el.size()) < m_ksgl->numberOfEl, "fewer data elements than specified");
}

// status runs from 1 to 6 and finds its message at status - 1, so a failure with status 3 under
// variables reports the atUpper text. The basis record is not replaced here, as that would drop
// the statuses of an earlier list.
void KsoLGrammarActions::basisListEnd(int status) const {
    checkIndexListFilled();
    const bool stored =
        m_option->setInitBasisStatus(m_data->component, status, m_ksgl->el.data(), m_ksgl->numberOfEl);
    failIf(!stored, componentRule(m_data->component).basisFailed[status - 1]);
    releaseArray(m_ksgl->el);
}

void KsoLGrammarActions::elStart() const {
    m_ksgl->multSeen = false;
    m_ksgl->incrSeen = false;
    m_ksgl->mult = 1;
    m_ksgl->incr = 0;
}

// 0 and negative numbers are refused because elValue reserves room by mult and counts up to mult -
// 1.
void KsoLGrammarActions::elMult(int mult) const {
    failIf(m_ksgl->multSeen, "only one mult attribute allowed");
    m_ksgl->multSeen = true;
    failIf(mult <= 0, "mult must be positive");
    m_ksgl->mult = mult;
}

// A step of 0 or below is allowed and gives equal or falling indexes; elValue checks where the run
// ends.
void KsoLGrammarActions::elIncr(int incr) const {
    failIf(m_ksgl->incrSeen, "only one incr attribute allowed");
    m_ksgl->incrSeen = true;
    m_ksgl->incr = incr;
}

// Expands one <el> into mult indexes that start at value and advance by incr: value 5, mult 3 and
// incr 2 give 5, 7, 9.
void KsoLGrammarActions::elValue(int value) const {
    KsgLParserData& g = *m_ksgl;
    const int count = static_cast<int>(g.el.size());
    // Written so that neither side can overflow: count never exceeds numberOfEl.
    failIf(g.mult > g.numberOfEl - count, "more data elements than specified");
    // The indexes run in one direction from value to last, so testing the end covers those
    // between. For value 5, mult 3 and incr 2 it is 5 + 2 * 2 = 9. The product of two 32-bit
    // numbers fits in 64 bits.
    const int64_t last = static_cast<int64_t>(value) + static_cast<int64_t>(g.mult - 1) * g.incr;
    failIf(last < INT_MIN || last > INT_MAX, "integer value out of range");
    g.el.reserve(g.el.size() + g.mult);
    for (int k = 0; k < g.mult; ++k) g.el.push_back(static_cast<int>(value + static_cast<int64_t>(k) * g.incr));
}

void KsoLGrammarActions::base64SizeOf(int sizeOf) const { m_ksgl->sizeOf = sizeOf; }

void KsoLGrammarActions::base64Text() const {
    KsgLParserData& g = *m_ksgl;
    failIf(g.sizeOf != 4, "base 64 encoded with a size of int different than on this machine");
    const std::string bytes = decodeBase64(m_data->elementText.c_str());
    // The first test refuses an incomplete integer at the end, the second a number of integers
    // other than the declared one. An unread count of -1 fails as well, so assign below gets no
    // negative size.
    failIf(bytes.size() % 4 != 0 || static_cast<long long>(bytes.size() / 4) != g.numberOfEl,
           "base 64 data length does not match numberOfEl");
    g.el.assign(g.numberOfEl, 0);
    for (int k = 0; k < g.numberOfEl; ++k) {
        uint32_t u = 0;
        // Takes the last of four bytes as the highest, whatever the byte order of the machine: 2C
        // 01 00 00 gives 0x12C, that is 300. The unsigned char cast keeps bytes above 127 from
        // being widened as negative numbers.
        for (int b = 3; b >= 0; --b) u = (u << 8) | static_cast<unsigned char>(bytes[4 * static_cast<size_t>(k) + b]);
        // Negative indexes, which objectives need, come back through this cast: four FF bytes
        // become -1.
        g.el[k] = static_cast<int>(u);
    }
}

// Special ordered sets.

void KsoLGrammarActions::sosListStart() const {
    unseen({KsoLAttSosIdx});
    m_data->sosPosition = 0;
}

// sosPosition counts the finished sets against this number: sosStart refuses a surplus and
// sosListEnd a shortfall.
void KsoLGrammarActions::sosListCount(int n) const {
    failIf(n < 0, "number of <sos> elements must be nonnegative");
    m_data->numberOfSOS = n;
}

void KsoLGrammarActions::sosListEmpty() const {
    failIf(m_data->numberOfSOS > 0, "expected at least one <sos> element");
}

void KsoLGrammarActions::sosListEnd() const {
    failIf(m_data->sosPosition != m_data->numberOfSOS, "fewer <sos> elements than specified");
}

void KsoLGrammarActions::sosStart() const {
    failIf(m_data->sosPosition >= m_data->numberOfSOS, "too many SOS branching weights");
    unseen({KsoLAttSosIdx, KsoLAttGroupWeight, KsoLAttNumberOfVar});
    // Weight of a set that names none. The set's index and member count have no default and are
    // demanded by sosAfterAttributes.
    m_data->groupWeight = 1.0;
    // Makes the value item methods work on the members of the set. It must precede sosNumberOfVar,
    // because valueListCount takes its message from this row.
    m_data->listKind = KsoLValuesSOSMembers;
    m_data->expected = 0;
    m_data->counter = 0;
}

void KsoLGrammarActions::sosIdx(int idx) const {
    firstOf(KsoLAttSosIdx, kRepeatedAttribute[KsoLAttSosIdx]);
    failIf(idx < 0, "SOS index must be nonnegative");
    m_data->sosIdx = idx;
}

void KsoLGrammarActions::sosGroupWeight(double weight) const {
    firstOf(KsoLAttGroupWeight, kRepeatedAttribute[KsoLAttGroupWeight]);
    m_data->groupWeight = weight;
}

// valueListCount also empties the member arrays, which sosStart leaves alone; since the attribute
// is required, no set is read without that.
void KsoLGrammarActions::sosNumberOfVar(int n) const {
    firstOf(KsoLAttNumberOfVar, kRepeatedAttribute[KsoLAttNumberOfVar]);
    valueListCount(n);
}

void KsoLGrammarActions::sosAfterAttributes() const {
    failIf(!seen(KsoLAttSosIdx), "SOS index required");
    failIf(!seen(KsoLAttNumberOfVar), "numberOfVar required");
}

// Stores each set as soon as it is closed, with member k given by position k of indexes and
// values. sosPosition rises last, so it counts only sets that were stored.
void KsoLGrammarActions::sosEnd() const {
    KsoLParserData& d = *m_data;
    // A set with fewer members than it declares would hand on members nobody gave.
    failIf(d.counter != d.expected, kValueLists[KsoLValuesSOSMembers].tooFew);
    failIf(!m_option->addSOSVariableBranchingWeights(d.sosIdx, d.expected, d.groupWeight, d.indexes.data(),
                                                     d.values.data()),
           kValueLists[KsoLValuesSOSMembers].failed);
    releaseArray(d.indexes);
    releaseArray(d.values);
    ++d.sosPosition;
}

// Other options of a component.

void KsoLGrammarActions::componentOtherStart() const {
    KsoLParserData& d = *m_data;
    // otherPosition is the number of options finished so far: with 2 declared, the third start
    // compares 2 >= 2 and fails.
    failIf(d.otherPosition >= d.pendingOtherOptions, componentRule(d.component).tooManyOthers);
    unseen({KsoLAttNumberOfVar, KsoLAttNumberOfObj, KsoLAttNumberOfCon, KsoLAttNumberOfEnumerations, KsoLAttName,
            KsoLAttValue, KsoLAttSolver, KsoLAttCategory, KsoLAttType, KsoLAttDescription});
    d.numberOfItems = 0;
    d.numberOfEnumerations = 0;
    d.enumerationsRead = 0;
    d.counter = 0;
    // Items and enumerations write to some of the same fields, so their texts must not leak into
    // this option. name is not cleared, because an option without a name is refused.
    d.value.clear();
    d.solver.clear();
    d.category.clear();
    d.type.clear();
    d.description.clear();
}

// Serves four attributes. The three item counts share numberOfItems, as <var>, <obj> and <con> are
// the items of different sections; the enumeration count has its own field.
void KsoLGrammarActions::componentOtherItems(int attribute, int n) const {
    firstOf(attribute, kRepeatedAttribute[attribute]);
    struct CountRule {
        int attribute;
        const char* name;
        const char* negative;
    };
    static const CountRule kCounts[] = {
        {KsoLAttNumberOfVar, "numberOfVar", "number of <var> cannot be negative"},
        {KsoLAttNumberOfObj, "numberOfObj", "number of <obj> cannot be negative"},
        {KsoLAttNumberOfCon, "numberOfCon", "number of <con> cannot be negative"},
        {KsoLAttNumberOfEnumerations, "numberOfEnumerations", "number of <enumeration> elements cannot be negative"},
    };
    // The table is searched just to find the message for a negative count.
    for (const CountRule& rule : kCounts) {
        if (rule.attribute != attribute) continue;
        failIf(n < 0, rule.negative);
    }
    (attribute == KsoLAttNumberOfEnumerations ? m_data->numberOfEnumerations : m_data->numberOfItems) = n;
    m_data->counter = 0;
}

KsoLOptionTexts KsoLGrammarActions::optionTexts() const {
    const KsoLParserData& d = *m_data;
    return {d.name, d.value, d.solver, d.category, d.type, d.description};
}

void KsoLGrammarActions::componentOtherAfterAttributes() const {
    KsoLParserData& d = *m_data;
    failIf(!seen(KsoLAttName), "<other> element requires name attribute");
    KsoLOtherOptionRead other;
    other.numberOfItems = d.numberOfItems;
    other.numberOfEnumerations = d.numberOfEnumerations;
    // The texts have to be copied now, because otherItemStart and enumerationStart reuse value for
    // their own attribute, and the latter also description.
    other.texts = optionTexts();
    // Items and enumerations attach themselves to the last element of otherOptions, so the option
    // must be there before its first child ends.
    d.otherOptions.push_back(std::move(other));
}

void KsoLGrammarActions::componentOtherEnd() const {
    KsoLParserData& d = *m_data;
    // Declared enumerations left unset would be written out as elements that
    // do not read back.
    failIf(d.enumerationsRead < d.numberOfEnumerations, "fewer <enumeration> elements than specified");
    // Items left unset would be passed on as entries the document never gave.
    failIf(static_cast<long long>(d.otherOptions.back().items.size()) < d.numberOfItems,
           componentRule(d.component).tooFewItems);
    ++d.otherPosition;
}

void KsoLGrammarActions::otherItemStart() const {
    KsoLParserData& d = *m_data;
    failIf(d.counter >= d.numberOfItems, componentRule(d.component).tooManyItems);
    unseen({KsoLAttIdx, KsoLAttValue, KsoLAttLb, KsoLAttUb});
    d.idx = d.component == ProblemComponentObjectives ? -1 : 0;
    d.value.clear();
    d.lbValue.clear();
    d.ubValue.clear();
}

void KsoLGrammarActions::otherItemAfterAttributes() const {
    failIf(!seen(KsoLAttIdx), componentRule(m_data->component).missingIdx);
}

// The place in items later becomes the item position given to setItem. idx travels along as data
// and has no part in the order.
void KsoLGrammarActions::otherItemEnd() const {
    KsoLParserData& d = *m_data;
    KsoLOtherItemRead item;
    item.idx = d.idx;
    item.value = d.value;
    item.lbValue = d.lbValue;
    item.ubValue = d.ubValue;
    d.otherOptions.back().items.push_back(std::move(item));
    ++d.counter;
}

void KsoLGrammarActions::enumerationStart() const {
    KsoLParserData& d = *m_data;
    failIf(d.counter >= d.numberOfEnumerations, "more <enumeration> elements than specified");
    d.value.clear();
    d.description.clear();
    unseen({KsoLAttValue, KsoLAttDescription});
    // The index list state is shared with the basis lists, so the indexes and count of an earlier
    // list must be dropped before this enumeration is read.
    indexListStart();
}

void KsoLGrammarActions::enumerationNumberOfEl(int n) const { indexListCount(n); }

// This test is needed besides the one at the end: checkIndexListFilled would accept the -1 of a
// count that was never read.
void KsoLGrammarActions::enumerationAfterAttributes() const {
    failIf(!m_ksgl->numberOfElSeen, "<other> element enumeration requires numberOfEl attribute");
    // The writer leaves out an empty value, so an enumeration without one is read as the empty value.
}

void KsoLGrammarActions::enumerationEnd() const {
    KsoLParserData& d = *m_data;
    checkIndexListFilled();
    KsoLEnumerationRead enumeration;
    enumeration.numberOfEl = m_ksgl->numberOfEl;
    enumeration.value = d.value;
    enumeration.description = d.description;
    // Hands the indexes over without copying them. The new record's list was empty, so the
    // parser's list is empty afterwards.
    enumeration.el.swap(m_ksgl->el);
    d.otherOptions.back().enumerations.push_back(std::move(enumeration));
    releaseArray(m_ksgl->el);
    ++d.counter;
    // Lets componentOtherEnd find missing enumerations without relying on counter, which other
    // elements use too.
    ++d.enumerationsRead;
}

// Solver options.

void KsoLGrammarActions::solverOptionsCount(int n) const {
    // The count is only remembered; storeSolverOptions creates the slots after the list has been
    // read to its end.
    failIf(n < 0, "number of solver options cannot be negative");
    m_data->numberOfSolverOptions = n;
    m_data->solverOptionPosition = 0;
    releaseArray(m_data->solverOptions);
}

// A count of 0 still goes to the option object, through the same call as a filled list.
void KsoLGrammarActions::solverOptionsEmpty() const {
    failIf(m_data->numberOfSolverOptions > 0, "expected at least one <solverOption> element");
    storeSolverOptions();
}

// The number read must equal the number declared, so there are no empty entries to limit before
// storing.
void KsoLGrammarActions::solverOptionsEnd() const {
    failIf(m_data->solverOptionPosition != m_data->numberOfSolverOptions,
           "fewer <solverOption> elements than specified");
    storeSolverOptions();
}

// The slots have to be created before their contents are set. The item count passed is the number
// of items read, which solverOptionItemsEnd has compared with the declared one.
void KsoLGrammarActions::storeSolverOptions() const {
    KsoLParserData& d = *m_data;
    failIf(!m_option->setNumberOfSolverOptions(d.numberOfSolverOptions), "setNumberOfSolverOptions failed");
    for (size_t i = 0; i < d.solverOptions.size(); ++i) {
        const KsoLSolverOptionRead& o = d.solverOptions[i];
        const KsoLOptionTexts& t = o.texts;
        const bool stored =
            m_option->setSolverOptionContent(static_cast<int>(i), static_cast<int>(o.items.size()), t.name, t.value,
                                             t.solver, t.category, t.type, t.description, o.items.data());
        failIf(!stored, "setSolverOptionContent failed");
    }
    releaseArray(d.solverOptions);
}

void KsoLGrammarActions::solverOptionStart() const {
    KsoLParserData& d = *m_data;
    unseen({KsoLAttName, KsoLAttValue, KsoLAttSolver, KsoLAttCategory, KsoLAttType, KsoLAttDescription,
            KsoLAttNumberOfItems});
    d.value.clear();
    d.solver.clear();
    d.category.clear();
    d.type.clear();
    d.description.clear();
    d.numberOfItems = 0;
    d.counter = 0;
    // String lists collect in the same array, and an option without numberOfItems would otherwise
    // keep what is left there.
    d.strings.clear();
}

void KsoLGrammarActions::solverOptionNumberOfItems(int n) const {
    firstOf(KsoLAttNumberOfItems, kRepeatedAttribute[KsoLAttNumberOfItems]);
    failIf(n < 0, "number of items cannot be negative");
    m_data->numberOfItems = n;
    m_data->strings.clear();
}

void KsoLGrammarActions::solverOptionAfterAttributes() const {
    failIf(!seen(KsoLAttName), "name attribute must be present");
}

void KsoLGrammarActions::solverOptionItemsEmpty() const {
    failIf(m_data->numberOfItems > 0, "expected at least one <item> element");
}

void KsoLGrammarActions::solverOptionItemsEnd() const {
    failIf(m_data->counter != m_data->numberOfItems, "fewer <item> elements than specified");
}

void KsoLGrammarActions::solverOptionItemStart() const {
    failIf(m_data->counter >= m_data->numberOfItems, "more <item> elements than specified");
}

// An item without text is kept as an empty string and counted, or solverOptionItemsEnd would find
// the list short.
void KsoLGrammarActions::solverOptionItem(bool withText) const {
    m_data->strings.push_back(withText ? m_data->itemText : std::string());
    ++m_data->counter;
}

void KsoLGrammarActions::solverOptionEnd() const {
    KsoLParserData& d = *m_data;
    // The option object has room for the declared number of options only.
    failIf(d.solverOptionPosition >= d.numberOfSolverOptions, "setSolverOptionContent failed");
    KsoLSolverOptionRead option;
    // Copying the texts at the end works here, unlike in componentOtherAfterAttributes, because
    // items use itemText and strings and leave value and description alone.
    option.texts = optionTexts();
    option.items.swap(d.strings);
    d.solverOptions.push_back(std::move(option));
    releaseArray(d.strings);
    ++d.solverOptionPosition;
}
