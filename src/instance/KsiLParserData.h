#ifndef KS_INSTANCE_KSILPARSERDATA_H
#define KS_INSTANCE_KSILPARSERDATA_H

#include "KsnLNode.h"

#include <string>
#include <vector>

// The working memory of one KsiL read, shared by the hand-written sections,
// the scanner and the grammar. Counters and flags start from construction;
// the grammar clears the per-element ones itself.
class KsiLParserData {
public:
    KsiLParserData();
    // Deletes the stage arrays and every node not yet handed to a tree.
    ~KsiLParserData();
    KsiLParserData(const KsiLParserData&) = delete;
    KsiLParserData& operator=(const KsiLParserData&) = delete;

    // Deletes the nodes of an nl element whose tree was never built.
    void releasePendingNodes();

    void* m_scanner;
    int m_iLineNumber;

    int m_iQTermCount;
    bool m_bQTermIdxOneSeen;
    bool m_bQTermIdxTwoSeen;
    bool m_bQTermIdxSeen;
    bool m_bQTermCoefSeen;

    KsnLNode* m_currentNode;
    KsnLNodeVariable* m_currentVariable;
    KsnLNodeNumber* m_currentNumber;
    int m_iNlCount;
    int m_iNlDeclared;
    bool m_bNumberTypeSeen;
    bool m_bNumberValueSeen;
    bool m_bNumberIdSeen;
    bool m_bVariableIdxSeen;
    bool m_bVariableCoefSeen;
    // The last INTEGER token was "-0" (or "-00"...): where the grammar takes
    // an integer as a double, the sign is kept.
    bool m_bNegativeZeroInteger = false;
    // The nodes of the current nl element in document order; they belong to
    // no tree until the element's tree is built, and then the list is emptied.
    std::vector<KsnLNode*> m_vPrefixNodes;
    std::vector<KsnLNode*> m_vSumNodes;
    std::vector<KsnLNode*> m_vAllDiffNodes;
    std::vector<KsnLNode*> m_vProductNodes;
    std::vector<KsnLNode*> m_vMaxNodes;
    std::vector<KsnLNode*> m_vMinNodes;
    // The open variable elements, innermost last: a child belongs to the
    // variable it stands in, not to the one whose attributes came last.
    std::vector<KsnLNodeVariable*> m_vVariableNodes;

    int m_iStageCount;
    bool m_bStageVariableStartIdxSeen;
    bool m_bStageConstraintStartIdxSeen;
    bool m_bStageObjectiveStartIdxSeen;
    int m_iStageVariableStartIdx;
    int m_iStageConstraintStartIdx;
    int m_iStageObjectiveStartIdx;
    int m_iStageVariableCount;
    int m_iStageConstraintCount;
    int m_iStageObjectiveCount;
    int m_iVariablesInStages;
    int m_iConstraintsInStages;
    int* m_miVariableStage;
    int* m_miConstraintStage;
    int* m_miObjectiveStage;

    bool m_bIntervalHorizonSeen;
    double m_dIntervalHorizon;
    bool m_bIntervalStartSeen;
    double m_dIntervalStart;

    // Declared counts of the grammar's sections. The sections themselves count
    // only the records built so far, so that a document declaring more than it
    // holds never gets storage of the declared size.
    int m_iQTermDeclared;
    int m_iStagesDeclared;

    // The message of the first error of the scanner or the grammar; the parse
    // ends at it and the reader throws it.
    bool m_bErrorReported;
    std::string m_sErrorMessage;
};

// The error routine of the hand-written sections: throws ErrorClass with the
// message, up to 20 characters of the text at position and the line counter.
[[noreturn]] void reportParseError(const char* position, const int* line, const char* message);

#endif
