#ifndef KS_INSTANCE_KSILGRAMMARACTIONS_H
#define KS_INSTANCE_KSILGRAMMARACTIONS_H

// The actions of the KsiL grammar. Each returns null when it succeeds and
// otherwise the message the grammar reports; none of them throws ErrorClass,
// so the parser can unwind its own stack when it stops.

#include "KsInstance.h"
#include "KsiLParserData.h"

#include <memory>
#include <string>

namespace ksil {

// ---- quadratic coefficients ----
void declareQuadraticTerms(KsiLParserData* data, int declared);
const char* startQTerm(KsInstance* instance, KsiLParserData* data);
const char* setQTermIdx(KsInstance* instance, KsiLParserData* data, int idx);
const char* setQTermIdxOne(KsInstance* instance, KsiLParserData* data, int idxOne);
const char* setQTermIdxTwo(KsInstance* instance, KsiLParserData* data, int idxTwo);
const char* setQTermCoef(KsInstance* instance, KsiLParserData* data, double coef);
const char* endQTerm(KsiLParserData* data);
const char* endQuadraticCoefficients(KsInstance* instance, KsiLParserData* data);

// ---- nonlinear expressions ----
void declareNonlinearExpressions(KsiLParserData* data, int declared);
const char* startNl(KsInstance* instance, KsiLParserData* data);
const char* setNlIdx(KsInstance* instance, KsiLParserData* data, int idx);
const char* endNl(KsInstance* instance, KsiLParserData* data);
const char* endNonlinearExpressions(KsInstance* instance, KsiLParserData* data);

// The node of an operator or constant element, appended in document order.
template <class Node>
Node* startNode(KsiLParserData* data) {
    auto node = std::make_unique<Node>();
    data->m_vPrefixNodes.push_back(node.get());
    data->m_currentNode = node.get();
    return node.release();
}

// The variable-arity operators keep a stack each, to count their children.
template <class Node>
void startListNode(KsiLParserData* data, std::vector<KsnLNode*>& open) {
    open.push_back(startNode<Node>(data));
}
void countChild(std::vector<KsnLNode*>& open);
// Gives the innermost open operator its children array; retape marks the tree
// for operators whose recording depends on the point.
void endListNode(KsInstance* instance, KsiLParserData* data, std::vector<KsnLNode*>& open, bool retape);
void markRetape(KsInstance* instance, KsiLParserData* data);

void startNumber(KsiLParserData* data);
const char* setNumberType(KsiLParserData* data, std::string* text);
const char* setNumberId(KsiLParserData* data, std::string* text);
const char* setNumberValue(KsiLParserData* data, double value);
void endNumber(KsiLParserData* data);

void startVariable(KsiLParserData* data);
const char* setVariableIdx(KsInstance* instance, KsiLParserData* data, int idx);
const char* setVariableCoef(KsiLParserData* data, double coef);
void giveVariableChild(KsiLParserData* data);
const char* endVariable(KsiLParserData* data);

// ---- time domain ----
void startTimeDomain(KsInstance* instance);
void startStages(KsInstance* instance);
const char* declareStages(KsiLParserData* data, int declared);
const char* startStage(KsInstance* instance, KsiLParserData* data);
void setStageName(KsInstance* instance, KsiLParserData* data, std::string* text);
void endStage(KsiLParserData* data);
const char* endStages(KsInstance* instance, KsiLParserData* data);

// The three lists of a stage, chosen by kind.
enum class StageList { Variables, Constraints, Objectives };
const char* setStageListCount(KsInstance* instance, KsiLParserData* data, StageList kind, int count);
const char* setStageListStartIdx(KsInstance* instance, KsiLParserData* data, StageList kind, int startIdx);
// A list written without children: the startIdx range.
const char* fillStageListFromStartIdx(KsInstance* instance, KsiLParserData* data, StageList kind);
const char* startStageListElement(KsiLParserData* data, StageList kind);
const char* addStageListIdx(KsInstance* instance, KsiLParserData* data, StageList kind, int idx);
const char* endStageList(KsInstance* instance, KsiLParserData* data, StageList kind);
// A stage without an objectives element takes every objective.
void giveStageEveryObjective(KsInstance* instance, KsiLParserData* data);

void startInterval(KsInstance* instance);
const char* setIntervalHorizon(KsiLParserData* data, double horizon);
const char* setIntervalStart(KsiLParserData* data, double start);
void endInterval(KsiLParserData* data);

}  // namespace ksil

#endif
