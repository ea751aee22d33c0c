#include "KsnLNode.h"

#include "ErrorClass.h"
#include "KsNumberText.h"
#include "KsXmlText.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <utility>

namespace {

using ADValue = ksad::AD<double>;

constexpr double kErfLinear = 1.128409090909091;
constexpr double kErfCubic = 0.10113636363636364;

// Integer power by repeated squaring, which keeps the derivative defined for negative bases.
ADValue integerPower(const ADValue& base, long long exponent) {
    if (exponent == 0) return ADValue(1.0);
    if (exponent < 0) return ADValue(1.0) / integerPower(base, -exponent);
    if (exponent == 1) return base;
    ADValue result = integerPower(base * base, exponent / 2);
    if (exponent % 2 != 0) result = result * base;
    return result;
}

// The exponent as an int when it is one; the cast alone is undefined for values outside the int range.
bool asIntegerExponent(double v, int* n) {
    if (!(v >= static_cast<double>(INT_MIN) && v <= static_cast<double>(INT_MAX))) return false;
    const int truncated = static_cast<int>(v);
    if (static_cast<double>(truncated) != v) return false;
    *n = truncated;
    return true;
}

using VariableMap = std::map<int, int>;
using TapeVariables = std::vector<ADValue>;

template <class F>
double evaluateOne(KsnLNode* node, const double* x, F f) {
    return node->m_dFunctionValue = f(node->m_children[0]->calculateFunction(x));
}

template <class F>
double evaluateTwo(KsnLNode* node, const double* x, F f) {
    const double a = node->m_children[0]->calculateFunction(x);
    const double b = node->m_children[1]->calculateFunction(x);
    return node->m_dFunctionValue = f(a, b);
}

ADValue tapeOfChild(KsnLNode* node, unsigned int k, const VariableMap& varIdx, const TapeVariables& XAD) {
    return node->m_children[k]->buildADTape(varIdx, XAD);
}

template <class F>
ADValue recordOne(KsnLNode* node, const VariableMap& varIdx, const TapeVariables& XAD, F f) {
    return node->m_adValue = f(tapeOfChild(node, 0, varIdx, XAD));
}

template <class F>
ADValue recordTwo(KsnLNode* node, const VariableMap& varIdx, const TapeVariables& XAD, F f) {
    const ADValue a = tapeOfChild(node, 0, varIdx, XAD);
    const ADValue b = tapeOfChild(node, 1, varIdx, XAD);
    return node->m_adValue = f(a, b);
}

// A later child replaces the current value only when it comes strictly
// before it (larger for Max, smaller for Min): ties keep the earlier child and
// a NaN never replaces. Without children (which the builders never make) the
// value is NaN.
template <class Before>
double evaluateExtremum(KsnLNode* node, const double* x, Before before) {
    double result = std::numeric_limits<double>::quiet_NaN();
    for (unsigned int k = 0; k < node->m_iNumberOfChildren; ++k) {
        const double c = node->m_children[k]->calculateFunction(x);
        if (k == 0 || before(c, result)) result = c;
    }
    return node->m_dFunctionValue = result;
}

std::string generalFormat(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

}  // namespace

KsnLNode::KsnLNode(int nodeCode, int arity)
    : m_iNumberOfChildren(arity > 0 ? static_cast<unsigned int>(arity) : 0u),
      m_iNodeCode(nodeCode),
      m_iNodeArity(arity),
      m_children(nullptr),
      m_dFunctionValue(std::numeric_limits<double>::quiet_NaN()),
      m_adValue(0.0) {
    if (arity > 0) m_children = new KsnLNode*[arity]();
}

// The subtree is taken apart with an explicit list instead of recursion, so
// that a deep tree cannot exhaust the stack.
KsnLNode::~KsnLNode() {
    std::vector<KsnLNode*> pending;
    auto detachChildren = [&pending](KsnLNode* node) {
        if (node->m_children == nullptr) return;
        for (unsigned int k = 0; k < node->m_iNumberOfChildren; ++k) {
            if (node->m_children[k] != nullptr) pending.push_back(node->m_children[k]);
        }
        delete[] node->m_children;
        node->m_children = nullptr;
        node->m_iNumberOfChildren = 0;
    };
    detachChildren(this);
    while (!pending.empty()) {
        KsnLNode* node = pending.back();
        pending.pop_back();
        detachChildren(node);
        delete node;
    }
}

std::string KsnLNode::getTokenCode() {
    return std::to_string(m_iNodeCode) + "[" + std::to_string(m_iNumberOfChildren) + "]";
}

std::string KsnLNode::getNodeXml() {
    std::string out;
    appendNodeXml(out);
    return out;
}

void KsnLNode::appendNodeXml(std::string& out) {
    const std::string name = getTokenName();
    out += '<';
    out += name;
    if (m_iNumberOfChildren == 0) {
        out += "/>";
        return;
    }
    out += '>';
    appendChildrenXml(out);
    out += "</";
    out += name;
    out += '>';
}

void KsnLNode::appendChildrenXml(std::string& out) {
    for (unsigned int k = 0; k < m_iNumberOfChildren; ++k) m_children[k]->appendNodeXml(out);
}

void KsnLNode::collectVariableIndexes(std::map<int, int>& varIdx) {
    if (m_iNodeCode == KsnLNodeVariable::kNodeCode) return;
    for (unsigned int k = 0; k < m_iNumberOfChildren; ++k) m_children[k]->collectVariableIndexes(varIdx);
}

// One pass with an explicit stack, and one copy at the end: a deep tree costs
// linear time and no recursion.
std::vector<KsnLNode*> KsnLNode::postOrderTraversal(std::vector<KsnLNode*>* postfixVector) {
    std::vector<std::pair<KsnLNode*, unsigned int>> stack;
    stack.emplace_back(this, 0u);
    while (!stack.empty()) {
        auto& top = stack.back();
        KsnLNode* node = top.first;
        if (top.second < node->m_iNumberOfChildren) {
            KsnLNode* child = node->m_children[top.second++];
            stack.emplace_back(child, 0u);
        } else {
            postfixVector->push_back(node);
            stack.pop_back();
        }
    }
    return *postfixVector;
}

std::vector<KsnLNode*> KsnLNode::getPostfixFromExpressionTree() {
    std::vector<KsnLNode*> postfix;
    postOrderTraversal(&postfix);
    return postfix;
}

KsnLNode* KsnLNode::createExpressionTreeFromPrefix(std::vector<KsnLNode*> prefixNodes) {
    // Check the shape first, so that a bad sequence leaves every node unlinked.
    if (prefixNodes.empty()) throw ErrorClass("empty prefix sequence in createExpressionTreeFromPrefix");
    std::size_t depth = 0;
    for (std::size_t i = prefixNodes.size(); i-- > 0;) {
        const KsnLNode* node = prefixNodes[i];
        if (node == nullptr) throw ErrorClass("null node in the prefix sequence of createExpressionTreeFromPrefix");
        const std::size_t children = node->m_iNumberOfChildren;
        if (children > depth || (children > 0 && node->m_children == nullptr)) {
            throw ErrorClass("prefix sequence is not a tree in createExpressionTreeFromPrefix");
        }
        depth = depth - children + 1;
    }
    if (depth != 1) throw ErrorClass("prefix sequence is not a tree in createExpressionTreeFromPrefix");

    std::vector<KsnLNode*> stack;
    stack.reserve(prefixNodes.size());
    for (std::size_t i = prefixNodes.size(); i-- > 0;) {
        KsnLNode* node = prefixNodes[i];
        for (unsigned int k = 0; k < node->m_iNumberOfChildren; ++k) {
            node->m_children[k] = stack.back();
            stack.pop_back();
        }
        stack.push_back(node);
    }
    return prefixNodes.front();
}

// ---- operators with two children ----

double KsnLNodePlus::calculateFunction(const double* x) { return evaluateTwo(this, x, std::plus<>()); }

ADValue KsnLNodePlus::buildADTape(const std::map<int, int>& varIdx, const std::vector<ADValue>& XAD) {
    return recordTwo(this, varIdx, XAD, std::plus<>());
}

double KsnLNodeMinus::calculateFunction(const double* x) { return evaluateTwo(this, x, std::minus<>()); }

ADValue KsnLNodeMinus::buildADTape(const std::map<int, int>& varIdx, const std::vector<ADValue>& XAD) {
    return recordTwo(this, varIdx, XAD, std::minus<>());
}

double KsnLNodeTimes::calculateFunction(const double* x) { return evaluateTwo(this, x, std::multiplies<>()); }

ADValue KsnLNodeTimes::buildADTape(const std::map<int, int>& varIdx, const std::vector<ADValue>& XAD) {
    return recordTwo(this, varIdx, XAD, std::multiplies<>());
}

double KsnLNodeDivide::calculateFunction(const double* x) { return evaluateTwo(this, x, std::divides<>()); }

ADValue KsnLNodeDivide::buildADTape(const std::map<int, int>& varIdx, const std::vector<ADValue>& XAD) {
    return recordTwo(this, varIdx, XAD, std::divides<>());
}

double KsnLNodePower::calculateFunction(const double* x) {
    return m_dFunctionValue = std::pow(m_children[0]->calculateFunction(x), m_children[1]->calculateFunction(x));
}

ADValue KsnLNodePower::buildADTape(const std::map<int, int>& varIdx, const std::vector<ADValue>& XAD) {
    const ADValue base = tapeOfChild(this, 0, varIdx, XAD);
    int n = 0;
    const auto* exponent = dynamic_cast<const KsnLNodeNumber*>(m_children[1]);
    if (exponent != nullptr && asIntegerExponent(exponent->value, &n)) {
        return m_adValue = integerPower(base, n);
    }
    return m_adValue = ksad::pow(base, tapeOfChild(this, 1, varIdx, XAD));
}

// ---- operators with any number of children ----

double KsnLNodeSum::calculateFunction(const double* x) {
    double sum = 0.0;
    for (unsigned int k = 0; k < m_iNumberOfChildren; ++k) sum = sum + m_children[k]->calculateFunction(x);
    return m_dFunctionValue = sum;
}

ADValue KsnLNodeSum::buildADTape(const std::map<int, int>& varIdx, const std::vector<ADValue>& XAD) {
    ADValue sum(0.0);
    for (unsigned int k = 0; k < m_iNumberOfChildren; ++k) sum = sum + tapeOfChild(this, k, varIdx, XAD);
    return m_adValue = sum;
}

double KsnLNodeProduct::calculateFunction(const double* x) {
    double product = 1.0;
    for (unsigned int k = 0; k < m_iNumberOfChildren; ++k) product = product * m_children[k]->calculateFunction(x);
    return m_dFunctionValue = product;
}

ADValue KsnLNodeProduct::buildADTape(const std::map<int, int>& varIdx, const std::vector<ADValue>& XAD) {
    ADValue product(1.0);
    for (unsigned int k = 0; k < m_iNumberOfChildren; ++k) product = product * tapeOfChild(this, k, varIdx, XAD);
    return m_adValue = product;
}

double KsnLNodeMax::calculateFunction(const double* x) { return evaluateExtremum(this, x, std::greater<>()); }

ADValue KsnLNodeMax::buildADTape(const std::map<int, int>&, const std::vector<ADValue>&) {
    throw ErrorClass("Max operator not supported by current Algorithmic Differentiation implementation");
}

double KsnLNodeMin::calculateFunction(const double* x) { return evaluateExtremum(this, x, std::less<>()); }

ADValue KsnLNodeMin::buildADTape(const std::map<int, int>&, const std::vector<ADValue>&) {
    throw ErrorClass("Min operator not supported by current Algorithmic Differentiation implementation");
}

double KsnLNodeAllDiff::calculateFunction(const double* x) {
    std::vector<double> values(m_iNumberOfChildren);
    for (unsigned int k = 0; k < m_iNumberOfChildren; ++k) values[k] = m_children[k]->calculateFunction(x);
    for (std::size_t i = 0; i < values.size(); ++i) {
        for (std::size_t j = i + 1; j < values.size(); ++j) {
            if (values[i] == values[j]) return m_dFunctionValue = 0.0;
        }
    }
    return m_dFunctionValue = 1.0;
}

ADValue KsnLNodeAllDiff::buildADTape(const std::map<int, int>&, const std::vector<ADValue>&) {
    throw ErrorClass("AllDifferent operator not supported by current Algorithmic Differentiation implementation");
}

// ---- operators with one or three children ----

double KsnLNodeNegate::calculateFunction(const double* x) {
    return evaluateOne(this, x, [](double c) { return -c; });
}

ADValue KsnLNodeNegate::buildADTape(const std::map<int, int>& varIdx, const std::vector<ADValue>& XAD) {
    return recordOne(this, varIdx, XAD, [](const ADValue& t) { return -t; });
}

double KsnLNodeAbs::calculateFunction(const double* x) {
    return evaluateOne(this, x, [](double c) { return std::fabs(c); });
}

ADValue KsnLNodeAbs::buildADTape(const std::map<int, int>& varIdx, const std::vector<ADValue>& XAD) {
    return recordOne(this, varIdx, XAD, [](const ADValue& t) { return ksad::abs(t); });
}

double KsnLNodeSquare::calculateFunction(const double* x) {
    return evaluateOne(this, x, [](double c) { return c * c; });
}

ADValue KsnLNodeSquare::buildADTape(const std::map<int, int>& varIdx, const std::vector<ADValue>& XAD) {
    return recordOne(this, varIdx, XAD, [](const ADValue& t) { return integerPower(t, 2); });
}

double KsnLNodeSqrt::calculateFunction(const double* x) {
    return evaluateOne(this, x, [](double c) { return std::sqrt(c); });
}

ADValue KsnLNodeSqrt::buildADTape(const std::map<int, int>& varIdx, const std::vector<ADValue>& XAD) {
    return recordOne(this, varIdx, XAD, [](const ADValue& t) { return ksad::sqrt(t); });
}

double KsnLNodeLn::calculateFunction(const double* x) {
    return evaluateOne(this, x, [](double c) { return std::log(c); });
}

ADValue KsnLNodeLn::buildADTape(const std::map<int, int>& varIdx, const std::vector<ADValue>& XAD) {
    return recordOne(this, varIdx, XAD, [](const ADValue& t) { return ksad::log(t); });
}

double KsnLNodeExp::calculateFunction(const double* x) {
    return evaluateOne(this, x, [](double c) { return std::exp(c); });
}

ADValue KsnLNodeExp::buildADTape(const std::map<int, int>& varIdx, const std::vector<ADValue>& XAD) {
    return recordOne(this, varIdx, XAD, [](const ADValue& t) { return ksad::exp(t); });
}

double KsnLNodeSin::calculateFunction(const double* x) {
    return evaluateOne(this, x, [](double c) { return std::sin(c); });
}

ADValue KsnLNodeSin::buildADTape(const std::map<int, int>& varIdx, const std::vector<ADValue>& XAD) {
    return recordOne(this, varIdx, XAD, [](const ADValue& t) { return ksad::sin(t); });
}

double KsnLNodeCos::calculateFunction(const double* x) {
    return evaluateOne(this, x, [](double c) { return std::cos(c); });
}

ADValue KsnLNodeCos::buildADTape(const std::map<int, int>& varIdx, const std::vector<ADValue>& XAD) {
    return recordOne(this, varIdx, XAD, [](const ADValue& t) { return ksad::cos(t); });
}

double KsnLNodeErf::calculateFunction(const double* x) {
    const double c = m_children[0]->calculateFunction(x);
    return m_dFunctionValue = std::tanh(c * (kErfLinear + kErfCubic * c * c));
}

ADValue KsnLNodeErf::buildADTape(const std::map<int, int>& varIdx, const std::vector<ADValue>& XAD) {
    const ADValue t1 = tapeOfChild(this, 0, varIdx, XAD);
    const ADValue t2 = tapeOfChild(this, 0, varIdx, XAD);
    const ADValue t3 = tapeOfChild(this, 0, varIdx, XAD);
    const ADValue u = (kErfLinear + (kErfCubic * t1) * t2) * t3;
    return m_adValue = ksad::tanh(u);
}

// The branch not taken is not evaluated; a NaN condition takes the third child.
double KsnLNodeIf::calculateFunction(const double* x) {
    const double condition = m_children[0]->calculateFunction(x);
    return m_dFunctionValue =
               condition >= 0.0 ? m_children[1]->calculateFunction(x) : m_children[2]->calculateFunction(x);
}

ADValue KsnLNodeIf::buildADTape(const std::map<int, int>&, const std::vector<ADValue>&) {
    throw ErrorClass("if operator not supported by current Algorithmic Differentiation implementation");
}

// ---- leaves ----

std::string KsnLNodeNumber::getTokenCode() { return std::to_string(kNodeCode); }

double KsnLNodeNumber::calculateFunction(const double*) { return m_dFunctionValue = value; }

ADValue KsnLNodeNumber::buildADTape(const std::map<int, int>&, const std::vector<ADValue>&) {
    return m_adValue = ADValue(value);
}

void KsnLNodeNumber::appendNodeXml(std::string& out) {
    out += "<number  value=\"";
    out += doubleToString(value);
    out += "\" type=\"";
    appendXmlAttribute(out, type);
    out += '"';
    if (!id.empty()) {
        out += "  id=\"";
        appendXmlAttribute(out, id);
        out += '"';
    }
    out += "/>";
}

double KsnLNodePI::constantValue() { return 2.0 * std::asin(1.0); }

double KsnLNodeE::constantValue() { return std::exp(1.0); }

std::string KsnLNodeVariable::describe(const std::string& head) const {
    return head + "[" + std::to_string(m_iNumberOfChildren) + "]:" + std::to_string(idx) + ":" + generalFormat(coef) +
           ":real:";
}

std::string KsnLNodeVariable::getTokenCode() { return describe(std::to_string(kNodeCode)); }

std::string KsnLNodeVariable::getTokenName() { return describe(kTokenName); }

void KsnLNodeVariable::collectVariableIndexes(std::map<int, int>& varIdx) {
    const int rank = static_cast<int>(varIdx.size());
    varIdx.emplace(idx, rank);
}

double KsnLNodeVariable::calculateFunction(const double* x) { return m_dFunctionValue = x[idx] * coef; }

ADValue KsnLNodeVariable::buildADTape(const std::map<int, int>& varIdx, const std::vector<ADValue>& XAD) {
    const auto found = varIdx.find(idx);
    if (found == varIdx.end() || found->second < 0 || static_cast<std::size_t>(found->second) >= XAD.size()) {
        throw ErrorClass("variable index " + std::to_string(idx) +
                         " has no tape variable in KsnLNodeVariable::buildADTape");
    }
    return m_adValue = coef * XAD[static_cast<std::size_t>(found->second)];
}

void KsnLNodeVariable::appendNodeXml(std::string& out) {
    out += "<variable  idx=\"";
    out += std::to_string(idx);
    out += "\"  coef=\"";
    out += doubleToString(coef);
    out += '"';
    if (m_iNumberOfChildren == 0) {
        out += "/>";
        return;
    }
    out += '>';
    appendChildrenXml(out);
    out += "</variable>";
}
