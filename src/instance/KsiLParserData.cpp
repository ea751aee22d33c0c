/*
 * Sets up and tears down the working memory of one read and builds the error that the hand-written
 * sections throw. Nodes of an unfinished nl element belong to this object until their tree is
 * built, so destroying it after a failed read also frees them.
 */
#include "KsiLParserData.h"

#include "ErrorClass.h"
#include "KsOwnedArrays.h"

#include <cstring>
#include <sstream>

KsiLParserData::KsiLParserData()
    : m_scanner(nullptr),
      m_iLineNumber(0),
      m_iQTermCount(0),
      m_bQTermIdxOneSeen(false),
      m_bQTermIdxTwoSeen(false),
      m_bQTermIdxSeen(false),
      m_bQTermCoefSeen(false),
      m_currentNode(nullptr),
      m_currentVariable(nullptr),
      m_currentNumber(nullptr),
      m_iNlCount(0),
      m_iNlDeclared(0),
      m_bNumberTypeSeen(false),
      m_bNumberValueSeen(false),
      m_bNumberIdSeen(false),
      m_bVariableIdxSeen(false),
      m_bVariableCoefSeen(false),
      m_iStageCount(0),
      m_bStageVariableStartIdxSeen(false),
      m_bStageConstraintStartIdxSeen(false),
      m_bStageObjectiveStartIdxSeen(false),
      m_iStageVariableStartIdx(0),
      m_iStageConstraintStartIdx(0),
      m_iStageObjectiveStartIdx(0),
      m_iStageVariableCount(0),
      m_iStageConstraintCount(0),
      m_iStageObjectiveCount(0),
      m_iVariablesInStages(0),
      m_iConstraintsInStages(0),
      m_miVariableStage(nullptr),
      m_miConstraintStage(nullptr),
      m_miObjectiveStage(nullptr),
      m_bIntervalHorizonSeen(false),
      m_dIntervalHorizon(0.0),
      m_bIntervalStartSeen(false),
      m_dIntervalStart(0.0),
      m_iQTermDeclared(0),
      m_iStagesDeclared(0),
      m_bErrorReported(false) {}

KsiLParserData::~KsiLParserData() {
    // Does nothing for an element whose tree was built, because the node list has been emptied by
    // then; no node is deleted twice.
    releasePendingNodes();
    freeArray(m_miVariableStage);
    freeArray(m_miConstraintStage);
    freeArray(m_miObjectiveStage);
}

void KsiLParserData::releasePendingNodes() {
    // Unlinked nodes hold only null children, so each is deleted on its own.
    for (KsnLNode* node : m_vPrefixNodes) delete node;
    // The operator stacks hold the same pointers that startNode put into m_vPrefixNodes, so they
    // are cleared without deleting. Clearing everything, the current pointers included, leaves no
    // dangling pointer and makes a second call harmless.
    m_vPrefixNodes.clear();
    m_vSumNodes.clear();
    m_vAllDiffNodes.clear();
    m_vProductNodes.clear();
    m_vMaxNodes.clear();
    m_vMinNodes.clear();
    m_vVariableNodes.clear();
    m_currentNode = nullptr;
    m_currentVariable = nullptr;
    m_currentNumber = nullptr;
}

void reportParseError(const char* position, const int* line, const char* message) {
    constexpr int kContext = 20;
    char context[100] = {};
    // strncpy adds no null when it copies all 20 characters; the zero-filled, larger buffer
    // supplies it. Near the end of the input the copy stops at the terminating null.
    std::strncpy(context, position, kContext);
    std::ostringstream text;
    text << "PARSER ERROR:  Input is either not valid or well formed: " << message << '\n';
    text << "Here are " << kContext << " characters currently being pointed to in the input string: " << context
         << '\n';
    text << "See line number: " << *line << '\n';
    throw ErrorClass(text.str());
}
