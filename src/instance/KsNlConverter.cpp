/*
 * Turns an AMPL nl model into a KsInstance in two stages: the constructor parses the file into
 * m_nlModel, and createKsInstance copies variables, objectives and constraints from it, lends out
 * the matrix arrays and builds expression trees. Objectives are numbered -1, -2, ... in both their
 * linear and nonlinear parts, which is how the two are matched. Constant expressions travel with
 * their row, while the others become trees built by walkTree without recursion. Since the instance
 * points into the model's coefficient vectors, the model has to outlive it. Progress and the
 * finished instance are printed to standard output.
 */
#include "KsNlConverter.h"

#include "ErrorClass.h"
#include "KsInstance.h"
#include "KsiLWriter.h"
#include "NlReader.h"

#include <cfloat>
#include <iostream>
#include <vector>

namespace {

// Gives every node class a creator of one common function type, so that its address can stand in
// the operator table.
template <class Node>
KsnLNode* makeNode() {
    return new Node();
}

struct OperatorNode {
    int opcode;
    KsnLNode* (*make)();
};

// The file's operators that have a node kind; every other one is refused.
const OperatorNode kOperatorNodes[] = {
    {0, makeNode<KsnLNodePlus>},  {1, makeNode<KsnLNodeMinus>},  {2, makeNode<KsnLNodeTimes>},
    {3, makeNode<KsnLNodeDivide>}, {5, makeNode<KsnLNodePower>},  {12, makeNode<KsnLNodeMax>},
    {15, makeNode<KsnLNodeAbs>},  {16, makeNode<KsnLNodeNegate>}, {39, makeNode<KsnLNodeSqrt>},
    {41, makeNode<KsnLNodeSin>},  {43, makeNode<KsnLNodeLn>},     {44, makeNode<KsnLNodeExp>},
    {46, makeNode<KsnLNodeCos>},  {54, makeNode<KsnLNodeSum>},
};

// Recorded afresh at each point: the tape rule of abs depends on the sign.
bool recordsPerPoint(int opcode) { return opcode == 15 || opcode == 12; }

// Searches the table by opcode and returns a node whose child slots are still to be filled by the
// caller. An opcode without an entry throws before anything is allocated.
KsnLNode* operatorNode(int opcode, int operands) {
    for (const OperatorNode& entry : kOperatorNodes) {
        if (entry.opcode != opcode) continue;
        KsnLNode* node = entry.make();
        // A negative arity marks a node that takes its child count from the file. The slots start
        // as null, so a node deleted while half filled holds no stray pointers.
        if (node->m_iNodeArity < 0) {
            node->m_iNumberOfChildren = static_cast<unsigned int>(operands);
            node->m_children = new KsnLNode*[operands]();
        }
        return node;
    }
    throw ErrorClass("\n\nERROR:  An unsupported operator found, AMPL operator number =  " + std::to_string(opcode) +
                     "\n");
}

// The coefficient sits in the variable node itself, so a term such as 3*x needs no separate times
// node.
KsnLNode* variableNode(int idx, double coef) {
    auto* node = new KsnLNodeVariable();
    node->idx = idx;
    node->coef = coef;
    return node;
}

// The node code is tested first because the cast is valid only for a number node. The comparison
// is exact: 2.0 matches, 2.0000001 does not.
bool isNumber(const KsnLNode* node, double value) {
    return node->m_iNodeCode == KsnLNodeNumber::kNodeCode && static_cast<const KsnLNodeNumber*>(node)->value == value;
}

// A power whose exponent is the constant 2 becomes a square.
KsnLNode* finishedNode(KsnLNode* node) {
    if (node->m_iNodeCode != KsnLNodePower::kNodeCode || !isNumber(node->m_children[1], 2.0)) return node;
    KsnLNode* square = new KsnLNodeSquare();
    square->m_children[0] = node->m_children[0];
    // The base now belongs to the square, so its old slot is cleared before the power node is
    // deleted; otherwise both nodes would point to it.
    node->m_children[0] = nullptr;
    delete node;
    return square;
}

// Brings infinite bounds to plus or minus DBL_MAX, the form in which the instance gets them.
// Finite bounds pass unchanged, and so does a NaN, which fails both comparisons.
double finiteOrMax(double bound) {
    if (bound >= DBL_MAX) return DBL_MAX;
    if (bound <= -DBL_MAX) return -DBL_MAX;
    return bound;
}

// Turns a setter's false result into an exception that names the setter, which ends the conversion
// and leaves the instance half built.
void require(bool done, const char* setter) {
    if (!done) throw ErrorClass(std::string("KsNlConverter::createKsInstance: ") + setter + " failed");
}

template <class T>
void printArray(const char* title, const T* values, int count) {
    std::cout << title;
    for (int i = 0; i < count; ++i) std::cout << values[i] << " ";
    std::cout << std::endl;
}

}  // namespace

KsNlConverter::KsNlConverter(std::string nlFileName) : m_instance(nullptr), m_sNlFileName(std::move(nlFileName)) {
    // The model is kept for the converter's whole life, because the instance later borrows its
    // matrix vectors. An exception from the reader leaves the constructor, so no converter exists
    // without a model.
    m_nlModel = std::make_unique<ksnl::NlModel>(ksnl::NlReader::readFile(m_sNlFileName));
    const ksnl::NlHeader& h = m_nlModel->header;
    std::cout << "number of nonzeros =   " << h.nzc << std::endl;
    std::cout << "number of variable =   " << h.nVar << std::endl;
    std::cout << "number of constraints =   " << h.nCon << std::endl;
    std::cout << "number of objs =   " << h.nObj << std::endl;
    std::cout << "number of ranges =   " << h.nRanges << std::endl;
    std::cout << "number of equations =   " << h.nEqn << std::endl;
    std::cout << "Start f_read()" << std::endl;
}

KsNlConverter::~KsNlConverter() {
    if (m_instance != nullptr) {
        // The coefficient arrays are the model's.
        LinearConstraintCoefficients* linear =
            m_instance->instanceData != nullptr ? m_instance->instanceData->linearConstraintCoefficients : nullptr;
        // This has to precede the delete, so that the instance lets go of memory owned by the
        // model's vectors. The model is a member and is destroyed only after this body has run.
        if (linear != nullptr) linear->forgetLentArrays();
        delete m_instance;
    }
}

// Repeated calls after a success return true at once. The counts are set before the items they
// cover are added, and any exception on the way makes later calls throw too.
bool KsNlConverter::createKsInstance() {
    if (m_bConverted) return true;
    // A conversion that failed leaves its half-built instance here; it is no model.
    if (m_instance != nullptr) {
        throw ErrorClass("KsNlConverter::createKsInstance: the earlier conversion of " + m_sNlFileName + " failed");
    }
    m_instance = new KsInstance();
    require(m_instance->setInstanceDescription("Generated from AMPL nl file"), "setInstanceDescription");
    require(m_instance->setVariableNumber(m_nlModel->header.nVar), "setVariableNumber");
    addVariables();
    addObjectives();
    addConstraints();
    addLinearConstraintCoefficients();
    addNonlinearExpressions();
    std::cout << "WRITE THE INSTANCE" << std::endl;
    KsiLWriter writer;
    writer.m_bWhiteSpace = true;
    std::cout << writer.writeKsiL(m_instance) << std::endl;
    std::cout << "DONE WRITE THE INSTANCE" << std::endl;
    std::cout << m_instance->printModel() << std::endl;
    // Set last, after printing as well, since a non-null m_instance alone does not tell a complete
    // instance from a half-built one.
    m_bConverted = true;
    return true;
}

// Derives each variable's type from its position, as nl files order variables by nonlinearity and
// then by integrality. With nVar 10, nlvb 2, nlvbi 1, nlvc 4, nlvci 1, nlvo 6, nlvoi 0, nwv 0, nbv
// 1 and niv 2, the types are C I C I C C C B I I.
void KsNlConverter::addVariables() {
    const ksnl::NlHeader& h = m_nlModel->header;
    const int nlv = std::max(h.nlvc, h.nlvo);
    struct Group {
        int from, to;
        char type;
    };
    const Group groups[] = {
        {0, h.nlvb - h.nlvbi, 'C'},
        {h.nlvb - h.nlvbi, h.nlvb, 'I'},
        {h.nlvb, h.nlvc - h.nlvci, 'C'},
        {h.nlvc - h.nlvci, h.nlvc, 'I'},
        {h.nlvc, h.nlvo - h.nlvoi, 'C'},
        {h.nlvo - h.nlvoi, h.nlvo, 'I'},
        {nlv, nlv + h.nwv, 'C'},
        {nlv + h.nwv, h.nVar - h.niv - h.nbv, 'C'},
        {h.nVar - h.niv - h.nbv, h.nVar - h.niv, 'B'},
        {h.nVar - h.niv, h.nVar, 'I'},
    };
    for (const Group& g : groups) {
        std::cout << "LOWER = " << g.from << std::endl;
        std::cout << "UPPER = " << g.to << std::endl;
        // A group may be empty or run backwards, as the fifth does when nlvo is below nlvc; the
        // loop then adds nothing.
        for (int j = g.from; j < g.to; ++j) {
            require(m_instance->addVariable(j, m_nlModel->variableNames[j], finiteOrMax(m_nlModel->variableLower[j]),
                                            finiteOrMax(m_nlModel->variableUpper[j]), g.type),
                    "addVariable");
        }
    }
}

void KsNlConverter::addObjectives() {
    const ksnl::NlModel& model = *m_nlModel;
    require(m_instance->setObjectiveNumber(model.header.nObj), "setObjectiveNumber");
    for (int k = 0; k < model.header.nObj; ++k) {
        // A zero marks a variable that occurs only nonlinearly; any other value is a term.
        int count = 0;
        // The first pass only counts, because the sparse vector needs its size up front. Terms
        // with coefficients 4, 0 and -1 give a count of 2, and the second pass must skip by the
        // same test to fill exactly that many.
        for (std::int64_t t = model.objectiveTermStarts[k]; t < model.objectiveTermStarts[k + 1]; ++t) {
            if (model.objectiveTerms[t].coef != 0.0) ++count;
        }
        SparseVector coefficients(count);
        int position = 0;
        for (std::int64_t t = model.objectiveTermStarts[k]; t < model.objectiveTermStarts[k + 1]; ++t) {
            if (model.objectiveTerms[t].coef == 0.0) continue;
            coefficients.indexes[position] = model.objectiveTerms[t].var;
            coefficients.values[position] = model.objectiveTerms[t].coef;
            ++position;
        }
        // Objective 0 gets index -1 and objective 1 gets -2, which keeps them apart from
        // constraint rows, numbered from 0. addNonlinearExpressions must use the same formula.
        require(m_instance->addObjective(-(k + 1), model.objectiveNames[k], model.objectiveMaximise[k] ? "max" : "min",
                                         model.objectiveConstant(k), 1.0, &coefficients),
                "addObjective");
    }
}

void KsNlConverter::addConstraints() {
    const ksnl::NlModel& model = *m_nlModel;
    require(m_instance->setConstraintNumber(model.header.nCon), "setConstraintNumber");
    for (int i = 0; i < model.header.nCon; ++i) {
        // An expression that is a lone constant is part of the body, not a tree.
        const ksnl::NlRange& e = model.constraintExpressions[i];
        // addNonlinearExpressions leaves out rows whose expression is a lone number, so this
        // argument is the only way such a constant reaches the instance.
        const double constant = model.constantOf(e);
        require(m_instance->addConstraint(i, model.constraintNames[i], finiteOrMax(model.constraintLower[i]),
                                          finiteOrMax(model.constraintUpper[i]), constant),
                "addConstraint");
    }
}

// Squeezes zeros out of the column-wise matrix in place, then lends the vectors to the instance.
// Column starts 0 2 4 with values 5 0 0 7 become starts 0 1 2 with values 5 7. The vectors must
// not be resized afterwards, as the instance keeps pointing into them.
void KsNlConverter::addLinearConstraintCoefficients() {
    ksnl::NlModel& model = *m_nlModel;
    const int n = model.header.nVar;
    std::vector<int>& starts = model.columnStarts;
    std::vector<int>& rows = model.rowIndexes;
    std::vector<double>& values = model.values;
    auto printMatrix = [&]() {
        printArray("A-matrix elements: ", values.data(), starts[n]);
        printArray("A-matrix rowinfo: ", rows.data(), starts[n]);
        printArray("A-matrix colstart: ", starts.data(), n + 1);
    };
    printMatrix();
    // Only exact zeros go: writers put them for variables that occur only nonlinearly.
    int squeezed = 0;
    int start = starts[0];
    for (int j = 0; j < n; ++j) {
        // Both limits are positions before squeezing: end is read before starts[j + 1] is lowered,
        // and start carries the old end over to the next column.
        const int end = starts[j + 1];
        std::cout << "col " << j << " from " << start << " to " << end - 1 << std::endl;
        for (int p = start; p < end; ++p) {
            if (values[p] != 0.0) {
                // The target is never ahead of the source, so no entry is overwritten before it
                // has been moved.
                values[p - squeezed] = values[p];
                rows[p - squeezed] = rows[p];
            } else {
                std::cout << "squeeze out element " << p << std::endl;
                ++squeezed;
            }
        }
        start = end;
        // squeezed counts the zeros of all columns so far, which is exactly how far the next
        // column's start has moved down.
        starts[j + 1] -= squeezed;
    }
    printMatrix();
    const int count = starts[n];
    std::cout << "A-matrix nonzeroes: " << count << "; nsqueezed: " << squeezed << std::endl;
    // The ranges have inclusive ends, so an empty matrix would give an end of -1; it is not set at
    // all.
    if (count > 0) {
        require(m_instance->setLinearConstraintCoefficients(count, true, values.data(), 0, count - 1, rows.data(), 0,
                                                             count - 1, starts.data(), 0, n),
                "setLinearConstraintCoefficients");
    }
}

void KsNlConverter::addNonlinearExpressions() {
    const ksnl::NlModel& model = *m_nlModel;
    // Rows whose expression is more than a constant, constraints first.
    std::vector<int> constraintRows, objectiveRows;
    for (int i = 0; i < model.header.nCon; ++i) {
        if (!model.constraintExpressions[i].isNumber(model.tokens)) constraintRows.push_back(i);
    }
    for (int k = 0; k < model.header.nObj; ++k) {
        if (!model.objectiveExpressions[k].isNumber(model.tokens)) objectiveRows.push_back(k);
    }
    const int total = static_cast<int>(constraintRows.size() + objectiveRows.size());
    if (total == 0) return;
    NonlinearExpressions* section = m_instance->instanceData->nonlinearExpressions;
    // The slots start as null and are filled one by one, so an exception midway leaves the
    // remaining ones null.
    section->nl = new Nl*[total]();
    section->numberOfNonlinearExpressions = total;
    int entry = 0;
    auto addTree = [&](int idx, const ksnl::NlRange& expression) {
        // walkTree only ever raises this flag, so it is cleared for each tree; otherwise one abs
        // or max would mark all later trees too.
        m_bRetapeWalkedTree = false;
        KsnLNode* root = walkTree(expression);
        Nl* nl = new Nl();
        section->nl[entry++] = nl;
        nl->idx = idx;
        nl->expressionTree = new KsExpressionTree();
        nl->expressionTree->m_rootNode = root;
        nl->expressionTree->m_bRetapeEachPoint = m_bRetapeWalkedTree;
    };
    std::cout << "WALK THE TREE FOR NONLINEAR CONSTRAINT TERMS:  " << constraintRows.size() << std::endl;
    for (int i : constraintRows) addTree(i, model.constraintExpressions[i]);
    std::cout << "WALK THE TREE FOR NONLINEAR OBJECTIVE TERMS  " << objectiveRows.size() << std::endl;
    for (int k : objectiveRows) addTree(-(k + 1), model.objectiveExpressions[k]);
}

// Reads a prefix expression with explicit stacks, so deep nesting does not use up the call stack.
// For the tokens power, x0, 2 the power node waits in a frame, x0 fills slot 0 and 2 fills slot 1;
// the full node becomes a square and, with no frame left, the root.
KsnLNode* KsNlConverter::walkTree(const ksnl::NlRange& expression) {
    const ksnl::NlModel& model = *m_nlModel;
    const int n = model.header.nVar;
    // Operators waiting for operands, and the token ranges being read: a
    // defined variable's expression is read where the variable is used.
    struct Frame {
        // filled is both the number of children present and the index of the next free slot.
        KsnLNode* node;
        unsigned int filled;
    };
    struct Stream {
        std::int64_t next, end;
    };
    std::vector<Frame> frames;
    std::vector<Stream> streams{{expression.begin, expression.end}};
    KsnLNode* root = nullptr;
    try {
        while (root == nullptr) {
            while (streams.back().next == streams.back().end) streams.pop_back();
            // The position moves on before the token is handled, so after a defined variable's
            // expression the outer range resumes behind that variable.
            const ksnl::NlToken& token = model.tokens[streams.back().next++];
            KsnLNode* done = nullptr;
            if (token.op == ksnl::NlToken::kNumber) {
                auto* number = new KsnLNodeNumber();
                number->value = model.numberOf(token);
                done = number;
            } else if (token.op == ksnl::NlToken::kVariable && token.arg < n) {
                done = variableNode(token.arg, 1.0);
            } else if (token.op == ksnl::NlToken::kVariable) {
                // Indexes from n upwards mean defined variables: with n = 5, argument 7 is
                // definedVariables[2].
                const ksnl::NlDefinedVariable& v = model.definedVariables[token.arg - n];
                const int terms = static_cast<int>(v.termsEnd - v.termsBegin);
                if (terms > 0) {
                    // The linear terms take the first slots, and the extra one is left for the
                    // expression. A defined variable 2*x0 + 3*x1 + sin(x2) gives a sum of three
                    // children. Without linear terms the expression stands directly in the
                    // variable's place.
                    KsnLNode* sum = operatorNode(54, terms + 1);
                    frames.push_back({sum, 0});
                    for (std::int64_t t = v.termsBegin; t < v.termsEnd; ++t) {
                        sum->m_children[frames.back().filled++] =
                            variableNode(model.definedTerms[t].var, model.definedTerms[t].coef);
                    }
                }
                // Each use walks the expression again and builds new nodes, so no subtree is
                // shared between two parents.
                streams.push_back({v.expression.begin, v.expression.end});
                continue;
            } else {
                frames.push_back({operatorNode(token.op, token.arg), 0});
                if (recordsPerPoint(token.op)) m_bRetapeWalkedTree = true;
                continue;
            }
            // Hand the finished node to its parent, finishing the parents it completes.
            while (true) {
                if (frames.empty()) {
                    root = done;
                    break;
                }
                Frame& parent = frames.back();
                parent.node->m_children[parent.filled++] = done;
                if (parent.filled < parent.node->m_iNumberOfChildren) break;
                // finishedNode may return another node than the one that waited, so it is this
                // result that goes up to the next parent.
                done = finishedNode(parent.node);
                frames.pop_back();
            }
        }
    } catch (...) {
        // A waiting operator is not yet in its parent's slot, so the frames hold separate subtrees
        // and deleting each one frees no node twice.
        for (Frame& frame : frames) delete frame.node;
        throw;
    }
    return root;
}
