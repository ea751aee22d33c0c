/*
 * Stores what a parser reads for the quadratic terms, the nonlinear expressions and the time
 * domain of an instance, checking it on the way. An action that can refuse its input returns a
 * message, and null means accepted. Each counted section works alike: a declared count is kept, a
 * start action refuses a record beyond it, attribute actions fill the record, an end action
 * advances the running count, and the section's end refuses a shortfall. Between start and end
 * that running count is the index of the record being filled, so the calls must follow the nesting
 * of the elements. The progress lives in KsiLParserData, the result in the instance.
 */
#include "KsiLGrammarActions.h"

#include "ErrorClass.h"
#include "KsXmlText.h"
#include "KsiLRecords.h"

#include <algorithm>
#include <iostream>

namespace ksil {

namespace {

// The three counts are read through the instance at every call, so the variables, constraints and
// objectives sections must exist and hold their final numbers before any index is checked.
int variableCount(KsInstance* instance) { return instance->instanceData->variables->numberOfVariables; }
int constraintCount(KsInstance* instance) { return instance->instanceData->constraints->numberOfConstraints; }
int objectiveCount(KsInstance* instance) { return instance->instanceData->objectives->numberOfObjectives; }

// Constraints count up from 0 and objectives down from -1, so one int names either. With 2
// objectives and 3 constraints, the rows -2 to 2 pass.
bool isRow(KsInstance* instance, int row) { return row >= -objectiveCount(instance) && row < constraintCount(instance); }

// Sets a seen flag; the message when it was set already.
const char* markSeen(bool& seen, const char* repeated) {
    // The attribute setters store their value before they call this, so a repeated attribute has
    // already replaced the first value when the message is returned.
    if (seen) return repeated;
    seen = true;
    return nullptr;
}

// Valid indexes run from 0 to the number of variables less one; an instance without variables
// refuses every index.
const char* checkVariableIndex(KsInstance* instance, int idx) {
    if (idx >= variableCount(instance)) return "variable index exceeds number of variables";
    if (idx < 0) return "variable index is negative";
    return nullptr;
}

// The text of an ATTRIBUTETEXT token, which the action takes over.
std::string takeText(std::string* text) {
    // The unique_ptr frees the string on every path, also when decoding throws, so the caller must
    // not use or delete the token afterwards. A null token gives an empty string.
    const std::unique_ptr<std::string> owned(text);
    if (owned == nullptr) return std::string();
    // Without an ampersand there is no entity to decode, so the text is moved out instead of
    // copied.
    if (owned->find('&') == std::string::npos) return std::move(*owned);
    return decodeXmlEntities(*owned);
}

// Valid only between startQTerm and endQTerm: the latter advances m_iQTermCount, after which this
// index refers to the next term.
QuadraticTerm* currentQTerm(KsInstance* instance, KsiLParserData* data) {
    return instance->instanceData->quadraticCoefficients->qTerm[data->m_iQTermCount];
}

// Valid from startNl until endNl advances m_iNlCount.
Nl* currentNl(KsInstance* instance, KsiLParserData* data) {
    return instance->instanceData->nonlinearExpressions->nl[data->m_iNlCount];
}

// Valid from startStage until endStage advances m_iStageCount.
TimeDomainStage* currentStage(KsInstance* instance, KsiLParserData* data) {
    return instance->instanceData->timeDomain->stages->stage[data->m_iStageCount];
}

}  // namespace

// ---- quadratic coefficients ----

void declareQuadraticTerms(KsiLParserData* data, int declared) { data->m_iQTermDeclared = declared; }

// The limit is tested before anything is appended, so with 2 terms declared the third is refused
// and the section keeps its two.
const char* startQTerm(KsInstance* instance, KsiLParserData* data) {
    if (data->m_iQTermCount >= data->m_iQTermDeclared) return "too many QuadraticTerms";
    QuadraticCoefficients* section = instance->instanceData->quadraticCoefficients;
    appendRecord(section->qTerm, section->numberOfQuadraticTerms, data->m_iQTermDeclared);
    return nullptr;
}

// The index is stored even when it is refused; a caller has to go by the returned message and not
// by the record.
const char* setQTermIdx(KsInstance* instance, KsiLParserData* data, int idx) {
    currentQTerm(instance, data)->idx = idx;
    if (!isRow(instance, idx)) return "the qTerm idx is neither an objective nor a constraint";
    return markSeen(data->m_bQTermIdxSeen, "too many qTerm idx attributes");
}

const char* setQTermIdxOne(KsInstance* instance, KsiLParserData* data, int idxOne) {
    currentQTerm(instance, data)->idxOne = idxOne;
    if (const char* fault = checkVariableIndex(instance, idxOne)) return fault;
    return markSeen(data->m_bQTermIdxOneSeen, "too many qTerm idxOne attributes");
}

const char* setQTermIdxTwo(KsInstance* instance, KsiLParserData* data, int idxTwo) {
    currentQTerm(instance, data)->idxTwo = idxTwo;
    if (const char* fault = checkVariableIndex(instance, idxTwo)) return fault;
    return markSeen(data->m_bQTermIdxTwoSeen, "too many qTerm idxTwo attributes");
}

const char* setQTermCoef(KsInstance* instance, KsiLParserData* data, double coef) {
    currentQTerm(instance, data)->coef = coef;
    return markSeen(data->m_bQTermCoefSeen, "too many qTerm coef attributes");
}

// The count advances and the flags are cleared even when an attribute is missing, so the next term
// starts fresh after an error. A missing coef is no fault; the record then keeps the value it was
// created with.
const char* endQTerm(KsiLParserData* data) {
    data->m_iQTermCount += 1;
    const char* fault = nullptr;
    if (!data->m_bQTermIdxSeen) {
        fault = "the qTerm attribute idx is required";
    } else if (!data->m_bQTermIdxOneSeen) {
        fault = "the qTerm attribute idxOne is required";
    } else if (!data->m_bQTermIdxTwoSeen) {
        fault = "the qTerm attribute idxTwo is required";
    }
    data->m_bQTermIdxSeen = data->m_bQTermIdxOneSeen = data->m_bQTermIdxTwoSeen = data->m_bQTermCoefSeen = false;
    return fault;
}

// Only a shortfall needs a test here, because startQTerm has already refused any surplus.
const char* endQuadraticCoefficients(KsInstance* instance, KsiLParserData* data) {
    if (data->m_iQTermCount < data->m_iQTermDeclared) return "actual number of qterms less than numberOfQuadraticTerms";
    instance->instanceData->quadraticCoefficients->numberOfQuadraticTerms = data->m_iQTermDeclared;
    return nullptr;
}

// ---- nonlinear expressions ----

void declareNonlinearExpressions(KsiLParserData* data, int declared) { data->m_iNlDeclared = declared; }

const char* startNl(KsInstance* instance, KsiLParserData* data) {
    if (data->m_iNlCount >= data->m_iNlDeclared) return "actual number of nl terms greater than number attribute";
    NonlinearExpressions* section = instance->instanceData->nonlinearExpressions;
    appendRecord(section->nl, section->numberOfNonlinearExpressions, data->m_iNlDeclared);
    return nullptr;
}

// The tree is made here, once the row is accepted, so this must run before markRetape or endNl,
// which both use it. Pending nodes are released first so that the prefix list holds just the nodes
// of this element.
const char* setNlIdx(KsInstance* instance, KsiLParserData* data, int idx) {
    Nl* nl = currentNl(instance, data);
    nl->idx = idx;
    if (!isRow(instance, idx)) return "the nl idx is neither an objective nor a constraint";
    nl->expressionTree = new KsExpressionTree();
    data->releasePendingNodes();
    return nullptr;
}

// Builds the tree from the nodes gathered in prefix order, parents before their children, starting
// at the first one. At least one node must have been read. By now each node needs its final child
// count, which is why endListNode and giveVariableChild run earlier.
const char* endNl(KsInstance* instance, KsiLParserData* data) {
    KsExpressionTree* tree = currentNl(instance, data)->expressionTree;
    try {
        // When this throws, the list is not cleared and the count does not advance, since the tree
        // has not taken over the nodes.
        tree->m_rootNode = data->m_vPrefixNodes.front()->createExpressionTreeFromPrefix(data->m_vPrefixNodes);
    } catch (const ErrorClass&) {
        return "the nodes of an nl element do not form one expression tree";
    }
    // The tree owns the nodes now.
    data->m_vPrefixNodes.clear();
    data->m_iNlCount += 1;
    return nullptr;
}

const char* endNonlinearExpressions(KsInstance* instance, KsiLParserData* data) {
    if (data->m_iNlCount < data->m_iNlDeclared) return "actual number of nl terms less than number attribute";
    instance->instanceData->nonlinearExpressions->numberOfNonlinearExpressions = data->m_iNlDeclared;
    return nullptr;
}

// The last entry of open is the innermost list node still being read, so a child is counted for
// its direct parent. Every child must be counted before endListNode sizes the array.
void countChild(std::vector<KsnLNode*>& open) { open.back()->m_iNumberOfChildren += 1; }

// Closes the innermost list node once its number of children is known. The new slots start as null
// pointers. Popping the node makes its parent the one that countChild addresses again.
void endListNode(KsInstance* instance, KsiLParserData* data, std::vector<KsnLNode*>& open, bool retape) {
    KsnLNode* node = open.back();
    node->m_children = new KsnLNode*[node->m_iNumberOfChildren]();
    open.pop_back();
    if (retape) markRetape(instance, data);
}

// The flag belongs to the whole tree: one such node anywhere in the expression is enough to set
// it, and nothing here clears it.
void markRetape(KsInstance* instance, KsiLParserData* data) {
    currentNl(instance, data)->expressionTree->m_bRetapeEachPoint = true;
}

void startNumber(KsiLParserData* data) { data->m_currentNumber = startNode<KsnLNodeNumber>(data); }

const char* setNumberType(KsiLParserData* data, std::string* text) {
    data->m_currentNumber->type = takeText(text);
    return markSeen(data->m_bNumberTypeSeen, "too many number type attributes");
}

const char* setNumberId(KsiLParserData* data, std::string* text) {
    data->m_currentNumber->id = takeText(text);
    return markSeen(data->m_bNumberIdSeen, "too many number id attributes");
}

const char* setNumberValue(KsiLParserData* data, double value) {
    data->m_currentNumber->value = value;
    return markSeen(data->m_bNumberValueSeen, "too many number value attributes");
}

// Clears the flags so that the next number can give the same attributes without being refused as a
// repeat.
void endNumber(KsiLParserData* data) {
    data->m_bNumberTypeSeen = data->m_bNumberValueSeen = data->m_bNumberIdSeen = false;
}

// Open variables form a stack, because a variable can have a child expression that holds further
// variables. m_currentVariable is the one whose attributes are being read, and endVariable does
// not set it back to the outer one, so a variable's attributes must be read before its child.
void startVariable(KsiLParserData* data) {
    data->m_currentVariable = startNode<KsnLNodeVariable>(data);
    data->m_vVariableNodes.push_back(data->m_currentVariable);
    // A variable may stand inside another one; its attributes are its own.
    data->m_bVariableIdxSeen = data->m_bVariableCoefSeen = false;
}

const char* setVariableIdx(KsInstance* instance, KsiLParserData* data, int idx) {
    data->m_currentVariable->idx = idx;
    if (const char* fault = checkVariableIndex(instance, idx)) return fault;
    return markSeen(data->m_bVariableIdxSeen, "too many variable idx attributes");
}

const char* setVariableCoef(KsiLParserData* data, double coef) {
    data->m_currentVariable->coef = coef;
    return markSeen(data->m_bVariableCoefSeen, "too many variable coef attributes");
}

// Works on the top of the stack, not on m_currentVariable. The array has a single slot, null until
// the tree is built, and the count of 1 tells the prefix builder to take one child.
void giveVariableChild(KsiLParserData* data) {
    KsnLNodeVariable* variable = data->m_vVariableNodes.back();
    variable->m_children = new KsnLNode*[1]();
    variable->m_iNumberOfChildren = 1;
}

// Pops before the check, so the outer variable is on top again even when this one is refused. A
// missing coef is accepted.
const char* endVariable(KsiLParserData* data) {
    const KsnLNodeVariable* variable = data->m_vVariableNodes.back();
    data->m_vVariableNodes.pop_back();
    data->m_bVariableIdxSeen = data->m_bVariableCoefSeen = false;
    // Negative indexes are refused as they are read, so a negative one was never given.
    if (variable->idx < 0) return "the variable attribute idx is required";
    return nullptr;
}

// ---- time domain ----

void startTimeDomain(KsInstance* instance) { instance->instanceData->timeDomain = new TimeDomain(); }

void startStages(KsInstance* instance) { instance->instanceData->timeDomain->stages = new TimeDomainStages(); }

// Zero stages are refused as well as negative numbers, so a time domain with a stages element has
// at least one stage.
const char* declareStages(KsiLParserData* data, int declared) {
    if (declared < 1) return "number of stages must be positive";
    data->m_iStagesDeclared = declared;
    return nullptr;
}

// The three lists are created empty along with the stage, so that withList can reach into any of
// them even if the input gives none.
const char* startStage(KsInstance* instance, KsiLParserData* data) {
    if (data->m_iStageCount >= data->m_iStagesDeclared) return "too many stages";
    TimeDomainStages* stages = instance->instanceData->timeDomain->stages;
    TimeDomainStage* stage = appendRecord(stages->stage, stages->numberOfStages, data->m_iStagesDeclared);
    stage->variables = new TimeDomainStageVariables();
    stage->constraints = new TimeDomainStageConstraints();
    stage->objectives = new TimeDomainStageObjectives();
    return nullptr;
}

void setStageName(KsInstance* instance, KsiLParserData* data, std::string* text) {
    currentStage(instance, data)->name = takeText(text);
}

// Start indexes and read counts describe a single stage. Left over, a start index seen in stage 0
// would make stage 1 refuse an explicit list, and a read count of 3 would put its first entry in
// slot 3.
void endStage(KsiLParserData* data) {
    data->m_iStageCount += 1;
    data->m_bStageVariableStartIdxSeen = data->m_bStageConstraintStartIdxSeen = false;
    data->m_bStageObjectiveStartIdxSeen = false;
    data->m_iStageVariableStartIdx = data->m_iStageConstraintStartIdx = data->m_iStageObjectiveStartIdx = 0;
    data->m_iStageVariableCount = data->m_iStageConstraintCount = data->m_iStageObjectiveCount = 0;
}

namespace {

// What differs between the three kinds of list: how many items the instance has, which way indexes
// run, and the wording of each message. The list actions below are written once against these
// rules.
struct StageListRule {
    int (*available)(KsInstance*);
    // Objective indexes run from -1 down to minus the number of objectives.
    bool negativeIndexes;
    // The messages are string literals, so returning the pointers is valid for the whole run.
    const char* negativeCount;
    const char* tooMany;
    const char* duplicateCount;
    const char* outOfRange;
    const char* listMissing;
    const char* noListExpected;
    const char* tooFew;
};

// The initialisers go by position, so a field added to or moved in StageListRule must change in
// all three tables.
const StageListRule kStageVariables = {
    variableCount, false, "number of variables cannot be negative", "too many variables in this stage",
    "duplicate attribute numberOfVariables", "variable index out of range", "varlist missing", "no varlist expected",
    "too few variables supplied",
};

const StageListRule kStageConstraints = {
    constraintCount, false, "number of constraints cannot be negative", "too many constraints in this stage",
    "duplicate attribute numberOfConstraints", "constraint index out of range", "conlist missing",
    "no conlist expected", "too few constraints supplied",
};

const StageListRule kStageObjectives = {
    objectiveCount, true, "number of objectives cannot be negative", "too many objectives in this stage",
    "duplicate attribute numberOfObjectives", "objective index out of range", "objlist missing",
    "no objlist expected", "too few objectives supplied",
};

// The parser state of one list of the current stage.
struct StageListState {
    // References into the parser data: the struct is passed by value, yet what an action writes
    // through it lasts until endStage resets it.
    bool& startIdxSeen;
    int& startIdx;
    int& read;
};

// The index is a long long so that the end of a run can be tested before it is narrowed to int.
// With 3 objectives, -1 to -3 pass while 0 and -4 fail; with 3 variables, 0 to 2 pass.
bool inRange(const StageListRule& rule, KsInstance* instance, long long idx) {
    const int available = rule.available(instance);
    return rule.negativeIndexes ? idx < 0 && idx >= -available : idx >= 0 && idx < available;
}

// Calls f(count, elements, state, rule) for the list of kind of the current stage.
template <class F>
const char* withList(KsInstance* instance, KsiLParserData* data, StageList kind, F f) {
    // Each kind has its own element type, so f is a generic lambda compiled three times, and each
    // version must return const char*. The count and the array are passed by reference, so f can
    // allocate the list in place.
    TimeDomainStage* stage = currentStage(instance, data);
    switch (kind) {
        case StageList::Variables:
            return f(stage->variables->numberOfVariables, stage->variables->var,
                     StageListState{data->m_bStageVariableStartIdxSeen, data->m_iStageVariableStartIdx,
                                    data->m_iStageVariableCount},
                     kStageVariables);
        case StageList::Constraints:
            return f(stage->constraints->numberOfConstraints, stage->constraints->con,
                     StageListState{data->m_bStageConstraintStartIdxSeen, data->m_iStageConstraintStartIdx,
                                    data->m_iStageConstraintCount},
                     kStageConstraints);
        case StageList::Objectives:
            return f(stage->objectives->numberOfObjectives, stage->objectives->obj,
                     StageListState{data->m_bStageObjectiveStartIdxSeen, data->m_iStageObjectiveStartIdx,
                                    data->m_iStageObjectiveCount},
                     kStageObjectives);
    }
    return nullptr;
}

// The list must be empty on entry, as an earlier array is overwritten without being freed. The
// array starts with null slots and the count is set before the elements are made, so if an
// allocation throws midway the unfilled slots are null.
template <class Element>
void allocateList(int& count, Element**& elements, int n) {
    elements = new Element*[n]();
    count = n;
    for (int i = 0; i < n; ++i) elements[i] = new Element();
}

}  // namespace

const char* setStageListCount(KsInstance* instance, KsiLParserData* data, StageList kind, int n) {
    return withList(instance, data, kind, [&](int& count, auto**& elements, StageListState, const StageListRule& rule) {
        if (n < 0) return rule.negativeCount;
        if (n > rule.available(instance)) return rule.tooMany;
        // A count of 0 is accepted and leaves the list unallocated. Since only a positive count
        // allocates, a count above 0 here means that the attribute was given before.
        if (n >= 1) {
            if (count > 0) return rule.duplicateCount;
            allocateList(count, elements, n);
        }
        // The cast gives every return of the lambda the same type; a plain nullptr would make the
        // return type ambiguous.
        return static_cast<const char*>(nullptr);
    });
}

// Only records the start. The count attribute may come before or after it, and
// fillStageListFromStartIdx combines the two once both have been read.
const char* setStageListStartIdx(KsInstance* instance, KsiLParserData* data, StageList kind, int startIdx) {
    return withList(instance, data, kind, [&](int&, auto**&, StageListState state, const StageListRule& rule) {
        if (state.startIdxSeen) return "duplicate attribute";
        if (!inRange(rule, instance, startIdx)) return rule.outOfRange;
        state.startIdxSeen = true;
        state.startIdx = startIdx;
        return static_cast<const char*>(nullptr);
    });
}

// For a list given by count and start index alone. A positive count without a start index means
// that the explicit list is missing, while an empty list needs neither.
const char* fillStageListFromStartIdx(KsInstance* instance, KsiLParserData* data, StageList kind) {
    return withList(instance, data, kind, [&](int& count, auto**& elements, StageListState state,
                                              const StageListRule& rule) {
        if (!state.startIdxSeen && count > 0) return rule.listMissing;
        if (count == 0) return static_cast<const char*>(nullptr);
        const int step = rule.negativeIndexes ? -1 : 1;
        // The start was checked when it was read, so testing the last index covers the whole run.
        // With 3 objectives, a start of -2 and a count of 2 give -2 and -3; a count of 3 would end
        // at -4 and is refused. The long long arithmetic keeps a large count from overflowing
        // before the test.
        if (!inRange(rule, instance, state.startIdx + static_cast<long long>(step) * (count - 1))) {
            return rule.outOfRange;
        }
        for (int i = 0; i < count; ++i) elements[i]->idx = state.startIdx + step * i;
        return static_cast<const char*>(nullptr);
    });
}

// A stage gives a list either by start index or element by element, so an element after a start
// index is refused.
const char* startStageListElement(KsiLParserData* data, StageList kind) {
    switch (kind) {
        case StageList::Variables:
            return data->m_bStageVariableStartIdxSeen ? kStageVariables.noListExpected : nullptr;
        case StageList::Constraints:
            return data->m_bStageConstraintStartIdxSeen ? kStageConstraints.noListExpected : nullptr;
        case StageList::Objectives:
            return data->m_bStageObjectiveStartIdxSeen ? kStageObjectives.noListExpected : nullptr;
    }
    return nullptr;
}

const char* addStageListIdx(KsInstance* instance, KsiLParserData* data, StageList kind, int idx) {
    return withList(instance, data, kind, [&](int& count, auto**& elements, StageListState state,
                                              const StageListRule& rule) {
        // A repeated index passes here; for variables and constraints, endStages refuses it later,
        // even within one stage.
        if (!inRange(rule, instance, idx)) return rule.outOfRange;
        if (state.read >= count) return rule.tooMany;
        elements[state.read]->idx = idx;
        // The number of entries read doubles as the next free slot, so it advances only after an
        // entry has been stored.
        state.read += 1;
        return static_cast<const char*>(nullptr);
    });
}

// Slots beyond the entries read would keep the index they were created with, so a short list must
// not pass. A surplus was refused by addStageListIdx.
const char* endStageList(KsInstance* instance, KsiLParserData* data, StageList kind) {
    return withList(instance, data, kind, [&](int& count, auto**&, StageListState state, const StageListRule& rule) {
        return state.read < count ? rule.tooFew : nullptr;
    });
}

// Gives the current stage the indexes -1 down to minus the number of objectives, for example -1,
// -2 and -3 for three. The stage's objective list must still be empty, because allocateList does
// not free an old one.
void giveStageEveryObjective(KsInstance* instance, KsiLParserData* data) {
    TimeDomainStageObjectives* list = currentStage(instance, data)->objectives;
    const int k = objectiveCount(instance);
    if (k < 1) return;
    allocateList(list->numberOfObjectives, list->obj, k);
    for (int i = 0; i < k; ++i) list->obj[i]->idx = -(i + 1);
}

namespace {

// Enters stage s for every index of one list; a second stage for the same
// index is the message, unless shared entries are allowed (objectives).
template <class Element>
bool assignStages(int* stageOf, Element* const* elements, int count, int s, bool shared, int offset, int sign) {
    for (int i = 0; i < count; ++i) {
        // Maps an index to an array position without a bounds check, so the indexes must have been
        // checked as they were read. Variables and constraints use sign 1 and offset 0; objectives
        // use -1 and -1, which turns -1 into 0 and -3 into 2.
        int& entry = stageOf[sign * elements[i]->idx + offset];
        if (entry != -1) {
            if (!shared) return false;
            // A shared objective keeps the first stage that listed it, which is the lowest stage
            // number.
            continue;
        }
        entry = s;
    }
    return true;
}

// Stage numbers start at 0, so -1 can stand for no stage yet. At least one element is allocated
// even for a count of 0. The caller owns the array.
int* unassigned(int count) {
    int* stages = new int[std::max(count, 1)];
    std::fill(stages, stages + count, -1);
    return stages;
}

}  // namespace

// Checks that the stages cover the whole instance and records the stage of each item. It runs
// after all stages are read and needs the two running totals at zero on entry, as they are added
// to and not reset here.
const char* endStages(KsInstance* instance, KsiLParserData* data) {
    if (data->m_iStageCount < data->m_iStagesDeclared) return "actual number of stages less than numberOfStages";
    const TimeDomainStages* stages = instance->instanceData->timeDomain->stages;
    const int n = variableCount(instance);
    const int m = constraintCount(instance);
    const int k = objectiveCount(instance);
    // Arrays from an earlier call are freed before they are replaced; the parser data holds the
    // only pointer to them here.
    delete[] data->m_miVariableStage;
    data->m_miVariableStage = unassigned(n);
    delete[] data->m_miConstraintStage;
    data->m_miConstraintStage = unassigned(m);
    delete[] data->m_miObjectiveStage;
    data->m_miObjectiveStage = unassigned(k);
    for (int s = 0; s < stages->numberOfStages; ++s) {
        const TimeDomainStage* stage = stages->stage[s];
        const TimeDomainStageVariables* variables = stage->variables;
        if (!assignStages(data->m_miVariableStage, variables->var, variables->numberOfVariables, s, false, 0, 1)) {
            return "variable belongs to two stages";
        }
        data->m_iVariablesInStages += variables->numberOfVariables;
        const TimeDomainStageConstraints* constraints = stage->constraints;
        if (!assignStages(data->m_miConstraintStage, constraints->con, constraints->numberOfConstraints, s, false, 0,
                          1)) {
            return "constraint belongs to two stages";
        }
        data->m_iConstraintsInStages += constraints->numberOfConstraints;
        const TimeDomainStageObjectives* objectives = stage->objectives;
        assignStages(data->m_miObjectiveStage, objectives->obj, objectives->numberOfObjectives, s, true, -1, -1);
    }
    // Comparing sums is enough because no variable or constraint was counted twice. With 5
    // variables, stages of 2 and 3 cover them all, while 2 and 2 leave one out.
    if (data->m_iVariablesInStages != n) return "some variables not assigned to any stage";
    if (data->m_iConstraintsInStages != m) return "some constraints not assigned to any stage";
    // Objectives may appear in several stages, so a sum proves nothing: of two objectives, -1
    // listed in two stages gives a total of 2 while -2 has none. The array is searched for an
    // unassigned entry instead.
    if (std::find(data->m_miObjectiveStage, data->m_miObjectiveStage + k, -1) != data->m_miObjectiveStage + k) {
        return "some objectives not assigned to any stage";
    }
    return nullptr;
}

// Frees an interval already present, so a repeated element replaces the old record instead of
// leaking it.
void startInterval(KsInstance* instance) {
    TimeDomain* timeDomain = instance->instanceData->timeDomain;
    delete timeDomain->interval;
    timeDomain->interval = new TimeDomainInterval();
}

const char* setIntervalHorizon(KsiLParserData* data, double horizon) {
    data->m_dIntervalHorizon = horizon;
    return markSeen(data->m_bIntervalHorizonSeen, "too many interval horizon attributes");
}

const char* setIntervalStart(KsiLParserData* data, double start) {
    data->m_dIntervalStart = start;
    return markSeen(data->m_bIntervalStartSeen, "too many interval start attributes");
}

void endInterval(KsiLParserData* data) {
    std::cout << "Interval not yet supported.\n\n";
    data->m_bIntervalHorizonSeen = data->m_bIntervalStartSeen = false;
}

}  // namespace ksil
