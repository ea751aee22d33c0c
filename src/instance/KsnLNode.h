#ifndef KS_INSTANCE_KSNLNODE_H
#define KS_INSTANCE_KSNLNODE_H

#include "AD.h"

#include <map>
#include <string>
#include <vector>

// The nodes of the nonlinear expression trees. A node owns its children; the
// whole tree belongs to the KsExpressionTree that holds its root.
class KsnLNode {
public:
    virtual ~KsnLNode();
    KsnLNode(const KsnLNode&) = delete;
    KsnLNode& operator=(const KsnLNode&) = delete;

    // The node code and child count, e.g. "1001[2]".
    virtual std::string getTokenCode();
    // The element name of the node's kind ("plus", "number", ...).
    virtual std::string getTokenName() = 0;
    // The subtree as KsiL text, without white space between elements.
    std::string getNodeXml();
    // Enters every variable index of the subtree that varIdx does not hold yet,
    // mapped to the number of entries varIdx held before: the rank of first
    // appearance in a depth-first, left-to-right walk.
    void collectVariableIndexes(std::map<int, int>& varIdx);
    // The value of the subtree at x (indexed by variable); every node passed
    // keeps its value in m_dFunctionValue.
    double calculateFunction(const double* x);
    // Records the subtree on the active recording, where the variable with
    // index i is XAD[varIdx[i]]; every node passed keeps its result in m_adValue.
    ksad::AD<double> buildADTape(const std::map<int, int>& varIdx, const std::vector<ksad::AD<double>>& XAD);
    // A new node of the same kind in its constructed state; owned by the caller.
    virtual KsnLNode* createNewNode() = 0;

    // Appends the subtree's nodes in post-order (children in order, then the
    // node) to *postfixVector and returns a copy of it.
    std::vector<KsnLNode*> postOrderTraversal(std::vector<KsnLNode*>* postfixVector);
    // The subtree's nodes in post-order; they stay owned by the tree.
    std::vector<KsnLNode*> getPostfixFromExpressionTree();
    // Links nodes given in prefix order (each node followed by the prefix
    // sequences of its children, whose arrays must already have
    // m_iNumberOfChildren entries) and returns the root, the first node.
    // A sequence that does not form exactly one tree throws ErrorClass and
    // links nothing, so the caller still owns every node.
    KsnLNode* createExpressionTreeFromPrefix(std::vector<KsnLNode*> prefixNodes);

    unsigned int m_iNumberOfChildren;
    int m_iNodeCode;
    // -1 for operators that take any number of children.
    int m_iNodeArity;
    // Fixed-arity nodes come with an array of that many null children; the
    // builders allocate it for the others.
    KsnLNode** m_children;
    double m_dFunctionValue;
    ksad::AD<double> m_adValue;

protected:
    KsnLNode(int nodeCode, int arity);

    // The walks above run on an explicit stack, so that a tree of any depth
    // fits; each kind of node supplies its own rule through the operations
    // below, which see only the node itself and what its children gave.

    // The child whose value the node takes next (-1: it has all it needs),
    // given the values taken so far, earlier[0 .. step). Every child in order
    // unless the kind says otherwise.
    virtual int nextValueChild(unsigned int step, const double* earlier) const;
    // The node's value from the values of the children it took, in that order.
    virtual double combineValues(const double* values, unsigned int count, const double* x) = 0;
    // The same for recording; asked with step 0 before any child is recorded.
    virtual int nextTapeChild(unsigned int step) const;
    virtual ksad::AD<double> combineTape(const ksad::AD<double>* values, unsigned int count,
                                         const std::map<int, int>& varIdx,
                                         const std::vector<ksad::AD<double>>& XAD) = 0;
    // The node's own text before and after its children's.
    virtual void appendOpenTag(std::string& out);
    virtual void appendCloseTag(std::string& out);
};

// Construction, token name and factory of one concrete node class, from the
// class's kNodeCode, kArity and kTokenName.
template <class Derived>
class KsnLNodeOf : public KsnLNode {
public:
    KsnLNodeOf() : KsnLNode(Derived::kNodeCode, Derived::kArity) {}
    std::string getTokenName() override { return Derived::kTokenName; }
    KsnLNode* createNewNode() override { return new Derived(); }
};

[[noreturn]] void throwNoTapeRule(const char* message);

// Operators that evaluate but have no tape rule: recording refuses on
// reaching them, before anything below them is recorded.
template <class Derived>
class KsnLNodeWithoutTape : public KsnLNodeOf<Derived> {
protected:
    int nextTapeChild(unsigned int) const override { throwNoTapeRule(Derived::kTapeRefusal); }
    ksad::AD<double> combineTape(const ksad::AD<double>*, unsigned int, const std::map<int, int>&,
                                 const std::vector<ksad::AD<double>>&) override {
        throwNoTapeRule(Derived::kTapeRefusal);
    }
};

// The code, arity and token name of one node class, and its value rule.
#define KS_NL_NODE_KIND(code, arity, tokenName)                                                     \
public:                                                                                             \
    static constexpr int kNodeCode = code;                                                          \
    static constexpr int kArity = arity;                                                            \
    static constexpr const char* kTokenName = tokenName;                                            \
                                                                                                    \
protected:                                                                                          \
    double combineValues(const double* values, unsigned int count, const double* x) override

#define KS_NL_NODE_TAPE_RULE                                                                        \
    ksad::AD<double> combineTape(const ksad::AD<double>* values, unsigned int count,                \
                                 const std::map<int, int>& varIdx,                                  \
                                 const std::vector<ksad::AD<double>>& XAD) override

// Declares one concrete node class with a value and a tape rule.
#define KS_NL_NODE_CLASS(ClassName, code, arity, tokenName)   \
    class ClassName final : public KsnLNodeOf<ClassName> {    \
        KS_NL_NODE_KIND(code, arity, tokenName);              \
        KS_NL_NODE_TAPE_RULE;                                 \
    }

KS_NL_NODE_CLASS(KsnLNodePlus, 1001, 2, "plus");
KS_NL_NODE_CLASS(KsnLNodeSum, 1002, -1, "sum");
KS_NL_NODE_CLASS(KsnLNodeMinus, 1003, 2, "minus");
KS_NL_NODE_CLASS(KsnLNodeNegate, 1004, 1, "negate");
KS_NL_NODE_CLASS(KsnLNodeTimes, 1005, 2, "times");
KS_NL_NODE_CLASS(KsnLNodeDivide, 1006, 2, "divide");
KS_NL_NODE_CLASS(KsnLNodeProduct, 1010, -1, "product");
KS_NL_NODE_CLASS(KsnLNodeAbs, 2001, 1, "abs");
KS_NL_NODE_CLASS(KsnLNodeSquare, 2005, 1, "square");
KS_NL_NODE_CLASS(KsnLNodeSqrt, 2006, 1, "sqrt");
KS_NL_NODE_CLASS(KsnLNodeLn, 2007, 1, "ln");
KS_NL_NODE_CLASS(KsnLNodeExp, 2010, 1, "exp");
KS_NL_NODE_CLASS(KsnLNodeSin, 3001, 1, "sin");
KS_NL_NODE_CLASS(KsnLNodeCos, 3002, 1, "cos");
KS_NL_NODE_CLASS(KsnLNodeErf, 4625, 1, "erf");

#undef KS_NL_NODE_CLASS

// An integral constant exponent is recorded as repeated multiplication, and
// the exponent itself is then not recorded.
class KsnLNodePower final : public KsnLNodeOf<KsnLNodePower> {
    KS_NL_NODE_KIND(1009, 2, "power");
    KS_NL_NODE_TAPE_RULE;
    int nextTapeChild(unsigned int step) const override;
};

// Declares one concrete node class with a value rule and no tape rule.
#define KS_NL_NODE_CLASS_WITHOUT_TAPE(ClassName, code, arity, tokenName, refusal) \
    class ClassName final : public KsnLNodeWithoutTape<ClassName> {              \
        KS_NL_NODE_KIND(code, arity, tokenName);                                 \
                                                                                 \
    public:                                                                      \
        static constexpr const char* kTapeRefusal = refusal;                     \
    }

KS_NL_NODE_CLASS_WITHOUT_TAPE(KsnLNodeMin, 4010, -1, "min",
                              "Min operator not supported by current Algorithmic Differentiation implementation");
KS_NL_NODE_CLASS_WITHOUT_TAPE(KsnLNodeMax, 4011, -1, "max",
                              "Max operator not supported by current Algorithmic Differentiation implementation");
KS_NL_NODE_CLASS_WITHOUT_TAPE(
    KsnLNodeAllDiff, 7016, -1, "allDiff",
    "AllDifferent operator not supported by current Algorithmic Differentiation implementation");

#undef KS_NL_NODE_CLASS_WITHOUT_TAPE

// Takes the condition, then only the branch it selects.
class KsnLNodeIf final : public KsnLNodeWithoutTape<KsnLNodeIf> {
    KS_NL_NODE_KIND(7001, 3, "if");
    int nextValueChild(unsigned int step, const double* earlier) const override;

public:
    static constexpr const char* kTapeRefusal =
        "if operator not supported by current Algorithmic Differentiation implementation";
};

// A constant; type and id are carried for the document only.
class KsnLNodeNumber final : public KsnLNodeOf<KsnLNodeNumber> {
    KS_NL_NODE_KIND(5001, 0, "number");
    KS_NL_NODE_TAPE_RULE;
    void appendOpenTag(std::string& out) override;
    void appendCloseTag(std::string&) override {}

public:
    std::string getTokenCode() override;

    double value = 0.0;
    std::string type = "real";
    std::string id;
};

// The constants pi and e share their token code and XML rule.
template <class Derived>
class KsnLNodeNamedConstant : public KsnLNodeOf<Derived> {
public:
    std::string getTokenCode() override { return std::to_string(Derived::kNodeCode); }

protected:
    double combineValues(const double*, unsigned int, const double*) override { return Derived::constantValue(); }
    ksad::AD<double> combineTape(const ksad::AD<double>*, unsigned int, const std::map<int, int>&,
                                 const std::vector<ksad::AD<double>>&) override {
        return ksad::AD<double>(Derived::constantValue());
    }
    void appendOpenTag(std::string& out) override {
        out += '<';
        out += Derived::kTokenName;
        out += "/>";
    }
    void appendCloseTag(std::string&) override {}
};

class KsnLNodePI final : public KsnLNodeNamedConstant<KsnLNodePI> {
public:
    static constexpr int kNodeCode = 5003;
    static constexpr int kArity = 0;
    static constexpr const char* kTokenName = "PI";
    static double constantValue();
};

class KsnLNodeE final : public KsnLNodeNamedConstant<KsnLNodeE> {
public:
    static constexpr int kNodeCode = 5004;
    static constexpr int kArity = 0;
    static constexpr const char* kTokenName = "E";
    static double constantValue();
};

// coef times the variable with index idx. Children, which it normally has
// none of, are written and deleted with it but take no part in its value,
// tape or variable indexes.
class KsnLNodeVariable final : public KsnLNodeOf<KsnLNodeVariable> {
    KS_NL_NODE_KIND(6001, -1, "variable");
    KS_NL_NODE_TAPE_RULE;
    int nextValueChild(unsigned int, const double*) const override { return -1; }
    int nextTapeChild(unsigned int) const override { return -1; }
    void appendOpenTag(std::string& out) override;
    void appendCloseTag(std::string& out) override;

public:
    std::string getTokenCode() override;
    std::string getTokenName() override;

    double coef = 1.0;
    int idx = -1;

private:
    // head, the child count, idx and coef: "<head>[0]:4:2.5:real:".
    std::string describe(const std::string& head) const;
};

#undef KS_NL_NODE_KIND
#undef KS_NL_NODE_TAPE_RULE

#endif
