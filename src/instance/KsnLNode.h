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
    virtual std::string getNodeXml();
    // Enters every variable index of the subtree that varIdx does not hold yet,
    // mapped to the number of entries varIdx held before: the rank of first
    // appearance in a depth-first, left-to-right walk.
    virtual void collectVariableIndexes(std::map<int, int>& varIdx);
    // The value of the subtree at x (indexed by variable), kept in m_dFunctionValue.
    virtual double calculateFunction(const double* x) = 0;
    // Records the subtree on the active recording, where the variable with
    // index i is XAD[varIdx[i]]; the result is also kept in m_adValue.
    virtual ksad::AD<double> buildADTape(const std::map<int, int>& varIdx,
                                         const std::vector<ksad::AD<double>>& XAD) = 0;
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

    // getNodeXml appends into one string, so a deep tree is written in linear time.
    virtual void appendNodeXml(std::string& out);
    void appendChildrenXml(std::string& out);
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

// Declares one concrete node class: its code, arity, token name, value and tape rule.
#define KS_NL_NODE_CLASS(ClassName, code, arity, tokenName)                              \
    class ClassName final : public KsnLNodeOf<ClassName> {                               \
    public:                                                                              \
        static constexpr int kNodeCode = code;                                           \
        static constexpr int kArity = arity;                                             \
        static constexpr const char* kTokenName = tokenName;                             \
        double calculateFunction(const double* x) override;                              \
        ksad::AD<double> buildADTape(const std::map<int, int>& varIdx,                   \
                                     const std::vector<ksad::AD<double>>& XAD) override; \
    }

KS_NL_NODE_CLASS(KsnLNodePlus, 1001, 2, "plus");
KS_NL_NODE_CLASS(KsnLNodeSum, 1002, -1, "sum");
KS_NL_NODE_CLASS(KsnLNodeMinus, 1003, 2, "minus");
KS_NL_NODE_CLASS(KsnLNodeNegate, 1004, 1, "negate");
KS_NL_NODE_CLASS(KsnLNodeTimes, 1005, 2, "times");
KS_NL_NODE_CLASS(KsnLNodeDivide, 1006, 2, "divide");
KS_NL_NODE_CLASS(KsnLNodePower, 1009, 2, "power");
KS_NL_NODE_CLASS(KsnLNodeProduct, 1010, -1, "product");
KS_NL_NODE_CLASS(KsnLNodeAbs, 2001, 1, "abs");
KS_NL_NODE_CLASS(KsnLNodeSquare, 2005, 1, "square");
KS_NL_NODE_CLASS(KsnLNodeSqrt, 2006, 1, "sqrt");
KS_NL_NODE_CLASS(KsnLNodeLn, 2007, 1, "ln");
KS_NL_NODE_CLASS(KsnLNodeExp, 2010, 1, "exp");
KS_NL_NODE_CLASS(KsnLNodeSin, 3001, 1, "sin");
KS_NL_NODE_CLASS(KsnLNodeCos, 3002, 1, "cos");
KS_NL_NODE_CLASS(KsnLNodeMin, 4010, -1, "min");
KS_NL_NODE_CLASS(KsnLNodeMax, 4011, -1, "max");
KS_NL_NODE_CLASS(KsnLNodeErf, 4625, 1, "erf");
KS_NL_NODE_CLASS(KsnLNodeIf, 7001, 3, "if");
KS_NL_NODE_CLASS(KsnLNodeAllDiff, 7016, -1, "allDiff");

#undef KS_NL_NODE_CLASS

// A constant; type and id are carried for the document only.
class KsnLNodeNumber final : public KsnLNodeOf<KsnLNodeNumber> {
public:
    static constexpr int kNodeCode = 5001;
    static constexpr int kArity = 0;
    static constexpr const char* kTokenName = "number";

    std::string getTokenCode() override;
    double calculateFunction(const double* x) override;
    ksad::AD<double> buildADTape(const std::map<int, int>& varIdx, const std::vector<ksad::AD<double>>& XAD) override;

    double value = 0.0;
    std::string type = "real";
    std::string id;

protected:
    void appendNodeXml(std::string& out) override;
};

// The constants pi and e share their token code and XML rule.
template <class Derived>
class KsnLNodeNamedConstant : public KsnLNodeOf<Derived> {
public:
    std::string getTokenCode() override { return std::to_string(Derived::kNodeCode); }
    double calculateFunction(const double*) override { return this->m_dFunctionValue = Derived::constantValue(); }
    ksad::AD<double> buildADTape(const std::map<int, int>&, const std::vector<ksad::AD<double>>&) override {
        return this->m_adValue = ksad::AD<double>(Derived::constantValue());
    }

protected:
    void appendNodeXml(std::string& out) override {
        out += '<';
        out += Derived::kTokenName;
        out += "/>";
    }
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
public:
    static constexpr int kNodeCode = 6001;
    static constexpr int kArity = -1;
    static constexpr const char* kTokenName = "variable";

    std::string getTokenCode() override;
    std::string getTokenName() override;
    void collectVariableIndexes(std::map<int, int>& varIdx) override;
    double calculateFunction(const double* x) override;
    ksad::AD<double> buildADTape(const std::map<int, int>& varIdx, const std::vector<ksad::AD<double>>& XAD) override;

    double coef = 1.0;
    int idx = -1;

protected:
    void appendNodeXml(std::string& out) override;

private:
    // head, the child count, idx and coef: "<head>[0]:4:2.5:real:".
    std::string describe(const std::string& head) const;
};

#endif
