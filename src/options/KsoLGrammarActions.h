#ifndef KS_KSOLGRAMMARACTIONS_H
#define KS_KSOLGRAMMARACTIONS_H

#include "KsoLParserData.h"

#include <cstddef>
#include <initializer_list>

class KsOption;

// The sections whose children are checked for repetition and whose other
// options share one grammar rule.
enum KsoLSection : int {
    KsoLSectionGeneral = 1,
    KsoLSectionSystem = 2,
    KsoLSectionService = 3,
    KsoLSectionJob = 4,
};

// Elements holding one text, stored through one setter.
enum KsoLTextChild : int {
    KsoLTextServiceURI,
    KsoLTextServiceName,
    KsoLTextInstanceName,
    KsoLTextJobID,
    KsoLTextSolverToInvoke,
    KsoLTextLicense,
    KsoLTextUserName,
    KsoLTextPassword,
    KsoLTextServiceType,
    KsoLTextRequestedStartTime,
};

// Elements with a text and a type attribute.
enum KsoLLocated : int {
    KsoLLocatedInstanceLocation,
    KsoLLocatedContact,
};

enum KsoLAmount : int {
    KsoLAmountDiskSpace,
    KsoLAmountMemorySize,
    KsoLAmountCPUSpeed,
};

enum KsoLStringList : int {
    KsoLListDependencies,
    KsoLListRequiredDirectories,
    KsoLListRequiredFiles,
    KsoLListDirectoriesToMake,
    KsoLListFilesToMake,
    KsoLListFilesToDelete,
    KsoLListDirectoriesToDelete,
    KsoLListProcessesToKill,
};

enum KsoLPathPairs : int {
    KsoLPairsInputDirectories,
    KsoLPairsInputFiles,
    KsoLPairsOutputFiles,
    KsoLPairsOutputDirectories,
};

// The indexed value lists, and the members of a special ordered set, which
// are read with the same item rules.
enum KsoLValueList : int {
    KsoLValuesInitialVariables,
    KsoLValuesInitialVariableStrings,
    KsoLValuesIntegerBranchingWeights,
    KsoLValuesInitialObjectives,
    KsoLBoundsInitialObjectives,
    KsoLValuesInitialConstraints,
    KsoLDualsInitialConstraints,
    KsoLValuesSOSMembers,
};

// The actions of the KsoL grammar, one call per reduction point: each checks
// what the element allows at that moment, stores into the option object or the
// parser data, and ends the parse through ksolReportError when a check fails.
class KsoLGrammarActions {
public:
    KsoLGrammarActions(KsOption* option, KsoLParserData* parserData, KsgLParserData* ksglData)
        : m_option(option), m_data(parserData), m_ksgl(ksglData) {}

    // An integer token as an int; beyond 32 bits it is refused.
    int checkedInt(long long value) const;
    // The string attribute just read, stored after its repetition check.
    void stringAttribute(int attribute) const;

    void headerStart() const;
    void headerEnd() const;

    void sectionStart(int section) const;
    void textChildStart(int child) const;
    void textChildText(int child) const;
    void locatedStart(int located) const;
    void locatedType() const;
    void locatedText() const;
    void locatedEnd() const;

    void otherOptionsStart() const;
    void otherOptionsCount(int n) const;
    void otherOptionsEmpty() const;
    void otherOptionsEnd() const;
    void otherOptionStart() const;
    void otherOptionName() const;
    void otherOptionAfterAttributes() const;
    void otherOptionEnd() const;

    void amountStart(int amount) const;
    void amountValue(double value) const;
    void cpuNumberStart() const;
    void cpuNumberValue(int value) const;

    void maxTimeStart() const;
    void maxTimeUnit() const;
    void maxTimeValue(double value) const;
    void maxTimeEnd() const;

    void stringListStart(int list) const;
    void stringListCount(int n) const;
    void stringListItemStart() const;
    void stringListItemText(bool withText) const;
    void stringListCheckFull() const;
    void stringListEnd() const;

    void pathPairListStart(int list) const;
    void pathPairListCount(int n) const;
    void pathPairStart() const;
    void pathPairFrom() const;
    void pathPairTo() const;
    void pathPairMakeCopy() const;
    void pathPairEnd() const;
    void pathPairListCheckFull() const;
    void pathPairListEnd() const;

    void optimizationStart() const;
    void dimension(int attribute, int n) const;
    void componentStart(int component) const;
    void componentOtherCount(int n) const;
    void componentAfterAttributes() const;
    void componentEnd() const;

    void valueListStart(int list) const;
    void valueListCount(int n) const;
    void valueListEmpty() const;
    void valueListCheckFull() const;
    void valueListEnd() const;
    void valueItemStart() const;
    void itemIdx(int idx) const;
    void valueItemNumberCheck(int attribute) const;
    void dualValue(int attribute, double value) const;
    void valueItemAfterAttributes() const;
    void valueItemEnd() const;

    void basisStart() const;
    void indexListStart() const;
    void indexListCount(int n) const;
    void basisListEnd(int status) const;
    void elStart() const;
    void elMult(int mult) const;
    void elIncr(int incr) const;
    void elValue(int value) const;
    void base64SizeOf(int sizeOf) const;
    void base64Text() const;

    void sosListStart() const;
    void sosListCount(int n) const;
    void sosListEmpty() const;
    void sosListEnd() const;
    void sosStart() const;
    void sosIdx(int idx) const;
    void sosGroupWeight(double weight) const;
    void sosNumberOfVar(int n) const;
    void sosAfterAttributes() const;
    void sosEnd() const;

    void componentOtherStart() const;
    // attribute is the item count (numberOfVar, numberOfObj, numberOfCon) or numberOfEnumerations.
    void componentOtherItems(int attribute, int n) const;
    void componentOtherAfterAttributes() const;
    void componentOtherEnd() const;
    void otherItemStart() const;
    void otherItemAfterAttributes() const;
    void otherItemEnd() const;
    void enumerationStart() const;
    void enumerationNumberOfEl(int n) const;
    void enumerationAfterAttributes() const;
    void enumerationEnd() const;

    void solverOptionsCount(int n) const;
    void solverOptionsEmpty() const;
    void solverOptionsEnd() const;
    void solverOptionStart() const;
    void solverOptionNumberOfItems(int n) const;
    void solverOptionAfterAttributes() const;
    void solverOptionItemsEmpty() const;
    void solverOptionItemsEnd() const;
    void solverOptionItemStart() const;
    void solverOptionItem(bool withText) const;
    void solverOptionEnd() const;

private:
    [[noreturn]] void fail(const char* message) const;
    void failIf(bool condition, const char* message) const {
        if (condition) fail(message);
    }
    // Marks the attribute as read in the current element; a second one fails.
    void firstOf(int attribute, const char* repeated) const;
    void onceOnly(int child, const char* repeated) const;
    void unseen(std::initializer_list<int> attributes) const;
    bool seen(int attribute) const;
    // A count attribute that declares more entries than were found, by more than
    // the empty forms may leave out, is refused.
    void checkEmptyEntries(long long declared, size_t found, const char* attribute) const;
    // The texts of the <other> or solver option being read.
    KsoLOptionTexts optionTexts() const;
    // The solver options read, handed to the option object at the list's end.
    void storeSolverOptions() const;
    // The indexes of an item, by the component section being read.
    void checkIndex(int idx) const;
    void checkIndexListFilled() const;

    KsOption* m_option;
    KsoLParserData* m_data;
    KsgLParserData* m_ksgl;
};

#endif
