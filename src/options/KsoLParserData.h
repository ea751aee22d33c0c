#ifndef KS_KSOLPARSERDATA_H
#define KS_KSOLPARSERDATA_H

#include <array>
#include <string>
#include <vector>

// Working state of the KsoL scanner and grammar. Every text the scanner hands
// out and every temporary array lives here rather than on the parser's value
// stack, so a parse that ends in an exception leaves nothing behind: the
// records release everything when the reader deletes them.

// The element lists (<el> runs, Base64 blocks) and header strings that KsoL
// shares with the other formats.
struct KsgLParserData {
    bool multSeen = false;
    bool incrSeen = false;
    bool numberOfElSeen = false;
    // Declared length of the current index list.
    int numberOfEl = -1;
    // The index list being filled; its size is the number of indexes stored so far.
    std::vector<int> el;
    int mult = 1;
    int incr = 1;
    int sizeOf = 0;
    std::string name;
    std::string source;
    std::string description;
    std::string fileCreator;
    std::string licence;
};

// Attributes whose repetition inside one element is refused.
enum KsoLAttribute : int {
    KsoLAttName,
    KsoLAttValue,
    KsoLAttDescription,
    KsoLAttUnit,
    KsoLAttType,
    KsoLAttSolver,
    KsoLAttCategory,
    KsoLAttIdx,
    KsoLAttLb,
    KsoLAttUb,
    KsoLAttSosIdx,
    KsoLAttGroupWeight,
    KsoLAttNumberOfVar,
    KsoLAttNumberOfObj,
    KsoLAttNumberOfCon,
    KsoLAttNumberOfEnumerations,
    KsoLAttNumberOfItems,
    KsoLAttNumberOfVariables,
    KsoLAttNumberOfObjectives,
    KsoLAttNumberOfConstraints,
    KsoLAttFrom,
    KsoLAttTo,
    KsoLAttMakeCopy,
    KsoLAttributeCount
};

// An <other> option of a component as read, kept until the component's end so
// that the option object is sized by what the document gives, not by its counts.
struct KsoLOtherItemRead {
    int idx = 0;
    std::string value;
    std::string lbValue;
    std::string ubValue;
};

struct KsoLEnumerationRead {
    int numberOfEl = 0;
    std::string value;
    std::string description;
    std::vector<int> el;
};

// The texts an <other> option of a component and a solver option both carry.
struct KsoLOptionTexts {
    std::string name;
    std::string value;
    std::string solver;
    std::string category;
    std::string type;
    std::string description;
};

struct KsoLOtherOptionRead {
    int numberOfItems = 0;
    int numberOfEnumerations = 0;
    KsoLOptionTexts texts;
    std::vector<KsoLOtherItemRead> items;
    std::vector<KsoLEnumerationRead> enumerations;
};

// A solver option as read, kept until </solverOptions> for the same reason.
struct KsoLSolverOptionRead {
    KsoLOptionTexts texts;
    std::vector<std::string> items;
};

struct KsoLParserData {
    // The reentrant scanner, created and destroyed by the reader.
    void* scanner = nullptr;

    // Set by the scanner: the last element text, quoted attribute text and item
    // text it matched (entities decoded), whether the last token must not be
    // shown (the content of a password), and how far the document got.
    std::string elementText;
    std::string attributeText;
    std::string itemText;
    bool inPassword = false;
    bool lastTokenHidden = false;
    bool rootStarted = false;
    bool atEndOfInput = false;

    // Once-only flags of the children of the current section (general, system,
    // service or job; sections do not nest), and which section that is.
    std::array<bool, 16> childSeen{};
    int section = 0;

    std::array<bool, KsoLAttributeCount> attributeSeen{};
    // The value of the string attribute just read.
    std::string attributeValue;
    std::string name;
    std::string value;
    std::string description;
    std::string unit;
    // Also the location and transport type of instanceLocation and contact.
    std::string type;
    std::string solver;
    std::string category;
    std::string lbValue;
    std::string ubValue;
    int idx = 0;
    int sosIdx = 0;
    double groupWeight = 1.0;
    double lbDualValue = 0;
    double ubDualValue = 0;
    double maxTime = 0;
    bool makeCopy = false;
    std::string from;
    std::string to;

    // Dimensions read from <optimization>, -1 when not given.
    int numberOfVariables = -1;
    int numberOfObjectives = -1;
    int numberOfConstraints = -1;
    // The component section being read (1 variables, 2 objectives, 3 constraints).
    int component = 0;
    int pendingOtherOptions = 0;
    // Items (numberOfVar, numberOfObj or numberOfCon) and enumerations of the
    // current <other> or <sos>, and the items of the current solver option.
    int numberOfItems = 0;
    int numberOfEnumerations = 0;
    // The enumerations the current <other> has got.
    int enumerationsRead = 0;
    int numberOfSolverOptions = 0;
    int numberOfSOS = 0;
    // The count the current list declared and how many entries it has got.
    int expected = 0;
    int counter = 0;
    int otherPosition = 0;
    int solverOptionPosition = 0;
    int sosPosition = 0;
    // Which list is being read; its meaning depends on the element.
    int listKind = 0;

    // Temporary arrays: filled entry by entry, handed to a setter (which copies
    // them) at the element's end and then emptied.
    std::vector<std::string> strings;
    std::vector<std::string> fromPaths;
    std::vector<std::string> toPaths;
    std::vector<char> makeCopies;
    std::vector<int> indexes;
    std::vector<double> values;
    std::vector<double> lowerBounds;
    std::vector<double> upperBounds;
    std::vector<KsoLOtherOptionRead> otherOptions;
    std::vector<KsoLSolverOptionRead> solverOptions;
};

// Empties a temporary array and gives its memory back.
template <class T>
void releaseArray(std::vector<T>& array) {
    std::vector<T>().swap(array);
}

// The end of every failed KsoL parse: the diagnostic lines on standard output,
// then ErrorClass with "KsoL input is either not valid or well formed: ",
// message, the token read last and the line number.
[[noreturn]] void ksolReportError(KsoLParserData* parserData, KsgLParserData* ksglData, const char* message);

#endif
