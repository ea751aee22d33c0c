#include "KsnLNode.h"

#include "ErrorClass.h"
#include "KsNumberText.h"
#include "KsXmlText.h"

#include <algorithm>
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

// A later value replaces the current one only when it comes strictly before
// it (larger for Max, smaller for Min): ties keep the earlier child and a NaN
// never replaces. Without values (which the builders never make) NaN.
template <class Before>
double extremumOf(const double* values, unsigned int count, Before before) {
    double result = std::numeric_limits<double>::quiet_NaN();
    for (unsigned int k = 0; k < count; ++k) {
        if (k == 0 || before(values[k], result)) result = values[k];
    }
    return result;
}

// The exponent of a power node when it is recorded by repeated multiplication.
bool integralConstantExponent(const KsnLNode* power, int* n) {
    const KsnLNode* exponent = power->m_children[1];
    return exponent != nullptr && exponent->m_iNodeCode == KsnLNodeNumber::kNodeCode &&
           asIntegerExponent(static_cast<const KsnLNodeNumber*>(exponent)->value, n);
}

// One level of a walk: the node, how many of its children it has taken, and
// where their results begin on the value stack.
struct WalkFrame {
    KsnLNode* node;
    unsigned int step;
    std::size_t base;
};

// Every node of the subtree on an explicit stack: enter(node) before its
// children, leave(node) after them.
template <class Enter, class Leave>
void walkDepthFirst(KsnLNode* root, Enter enter, Leave leave) {
    std::vector<std::pair<KsnLNode*, unsigned int>> stack;
    enter(root);
    stack.emplace_back(root, 0u);
    while (!stack.empty()) {
        auto& top = stack.back();
        KsnLNode* node = top.first;
        if (top.second < node->m_iNumberOfChildren) {
            KsnLNode* child = node->m_children[top.second++];
            enter(child);
            stack.emplace_back(child, 0u);
        } else {
            leave(node);
            stack.pop_back();
        }
    }
}

// The post-order walk of evaluation and recording on an explicit stack:
// next(node, step, earlier) names the child the node takes next (-1: none),
// combine(node, values, count) makes the node's result from its children's.
template <class Value, class Next, class Combine>
Value walkSubtree(KsnLNode* root, Next next, Combine combine) {
    std::vector<WalkFrame> frames;
    std::vector<Value> values;
    frames.push_back({root, 0u, 0u});
    for (;;) {
        WalkFrame& top = frames.back();
        KsnLNode* node = top.node;
        const int k = next(node, top.step, values.data() + top.base);
        if (k >= 0) {
            ++top.step;
            KsnLNode* child = node->m_children[k];
            // A leaf needs no level of its own.
            if (child->m_iNumberOfChildren == 0) {
                values.push_back(combine(child, nullptr, 0u));
            } else {
                frames.push_back({child, 0u, values.size()});
            }
            continue;
        }
        const std::size_t base = top.base;
        const Value value = combine(node, values.data() + base, static_cast<unsigned int>(values.size() - base));
        frames.pop_back();
        if (frames.empty()) return value;
        values.resize(base);
        values.push_back(value);
    }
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

void throwNoTapeRule(const char* message) { throw ErrorClass(message); }

// ---- the walks ----

int KsnLNode::nextValueChild(unsigned int step, const double*) const {
    return step < m_iNumberOfChildren ? static_cast<int>(step) : -1;
}

int KsnLNode::nextTapeChild(unsigned int step) const {
    return step < m_iNumberOfChildren ? static_cast<int>(step) : -1;
}

double KsnLNode::calculateFunction(const double* x) {
    return walkSubtree<double>(
        this, [](KsnLNode* node, unsigned int step, const double* earlier) { return node->nextValueChild(step, earlier); },
        [x](KsnLNode* node, const double* values, unsigned int count) {
            return node->m_dFunctionValue = node->combineValues(values, count, x);
        });
}

ADValue KsnLNode::buildADTape(const std::map<int, int>& varIdx, const std::vector<ADValue>& XAD) {
    return walkSubtree<ADValue>(
        this, [](KsnLNode* node, unsigned int step, const ADValue*) { return node->nextTapeChild(step); },
        [&varIdx, &XAD](KsnLNode* node, const ADValue* values, unsigned int count) {
            return node->m_adValue = node->combineTape(values, count, varIdx, XAD);
        });
}

void KsnLNode::collectVariableIndexes(std::map<int, int>& varIdx) {
    // The variables in the order met, first child first. Room for a small
    // tree at once: most rows' trees are small, and there are many of them.
    std::vector<int> met;
    met.reserve(16);
    std::vector<KsnLNode*> pending;
    pending.reserve(16);
    pending.push_back(this);
    while (!pending.empty()) {
        KsnLNode* node = pending.back();
        pending.pop_back();
        // Only a variable node carries its code.
        if (node->m_iNodeCode == KsnLNodeVariable::kNodeCode) {
            met.push_back(static_cast<const KsnLNodeVariable*>(node)->idx);
            continue;
        }
        // Last child first, so that the first is taken next.
        for (unsigned int k = node->m_iNumberOfChildren; k-- > 0;) pending.push_back(node->m_children[k]);
    }
    if (!varIdx.empty()) {
        for (const int idx : met) varIdx.emplace(idx, static_cast<int>(varIdx.size()));
        return;
    }
    // Each variable's rank is the number of others met before it first, and
    // the map is filled in index order, each entry at its end: a large tree
    // makes no search of the map per variable node. Indexes that lie close
    // together are ranked in a table over their span, others by sorting.
    if (met.empty()) return;
    const auto [low, high] = std::minmax_element(met.begin(), met.end());
    const long long span = static_cast<long long>(*high) - *low + 1;
    if (span <= 4 * static_cast<long long>(met.size()) + 64) {
        const int first = *low;
        std::vector<int> rank(static_cast<std::size_t>(span), -1);
        int ranked = 0;
        for (const int idx : met) {
            int& r = rank[static_cast<std::size_t>(idx - first)];
            if (r < 0) r = ranked++;
        }
        for (std::size_t k = 0; k < rank.size(); ++k) {
            if (rank[k] >= 0) varIdx.emplace_hint(varIdx.end(), first + static_cast<int>(k), rank[k]);
        }
        return;
    }
    std::vector<std::pair<int, int>> byIndex(met.size());
    for (std::size_t p = 0; p < met.size(); ++p) byIndex[p] = {met[p], static_cast<int>(p)};
    std::sort(byIndex.begin(), byIndex.end());
    byIndex.erase(std::unique(byIndex.begin(), byIndex.end(),
                              [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first == b.first; }),
                  byIndex.end());
    std::vector<int> byFirstMeeting(byIndex.size());
    for (std::size_t r = 0; r < byIndex.size(); ++r) byFirstMeeting[r] = static_cast<int>(r);
    std::sort(byFirstMeeting.begin(), byFirstMeeting.end(),
              [&byIndex](int a, int b) { return byIndex[a].second < byIndex[b].second; });
    for (std::size_t r = 0; r < byFirstMeeting.size(); ++r) byIndex[byFirstMeeting[r]].second = static_cast<int>(r);
    for (const std::pair<int, int>& entry : byIndex) varIdx.emplace_hint(varIdx.end(), entry);
}

std::string KsnLNode::getNodeXml() {
    std::string out;
    walkDepthFirst(
        this, [&out](KsnLNode* node) { node->appendOpenTag(out); }, [&out](KsnLNode* node) { node->appendCloseTag(out); });
    return out;
}

void KsnLNode::appendOpenTag(std::string& out) {
    out += '<';
    out += getTokenName();
    out += m_iNumberOfChildren == 0 ? "/>" : ">";
}

void KsnLNode::appendCloseTag(std::string& out) {
    if (m_iNumberOfChildren == 0) return;
    out += "</";
    out += getTokenName();
    out += '>';
}

// One pass and one copy at the end: a deep tree costs linear time.
std::vector<KsnLNode*> KsnLNode::postOrderTraversal(std::vector<KsnLNode*>* postfixVector) {
    walkDepthFirst(this, [](KsnLNode*) {}, [postfixVector](KsnLNode* node) { postfixVector->push_back(node); });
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

// The value and tape rules of an operator that combines its two children with op.
#define KS_NL_TWO_CHILD_RULES(ClassName, op)                                                                  \
    double ClassName::combineValues(const double* c, unsigned int, const double*) { return c[0] op c[1]; } \
    ADValue ClassName::combineTape(const ADValue* t, unsigned int, const VariableMap&, const TapeVariables&) { \
        return t[0] op t[1];                                                                                  \
    }

KS_NL_TWO_CHILD_RULES(KsnLNodePlus, +)
KS_NL_TWO_CHILD_RULES(KsnLNodeMinus, -)
KS_NL_TWO_CHILD_RULES(KsnLNodeTimes, *)
KS_NL_TWO_CHILD_RULES(KsnLNodeDivide, /)

#undef KS_NL_TWO_CHILD_RULES

double KsnLNodePower::combineValues(const double* c, unsigned int, const double*) { return std::pow(c[0], c[1]); }

int KsnLNodePower::nextTapeChild(unsigned int step) const {
    int n = 0;
    if (step == 1 && integralConstantExponent(this, &n)) return -1;
    return KsnLNode::nextTapeChild(step);
}

ADValue KsnLNodePower::combineTape(const ADValue* t, unsigned int count, const VariableMap&, const TapeVariables&) {
    int n = 0;
    if (count == 1 && integralConstantExponent(this, &n)) return integerPower(t[0], n);
    return ksad::pow(t[0], t[1]);
}

// ---- operators with any number of children ----

double KsnLNodeSum::combineValues(const double* c, unsigned int count, const double*) {
    double sum = 0.0;
    for (unsigned int k = 0; k < count; ++k) sum = sum + c[k];
    return sum;
}

ADValue KsnLNodeSum::combineTape(const ADValue* t, unsigned int count, const VariableMap&, const TapeVariables&) {
    ADValue sum(0.0);
    for (unsigned int k = 0; k < count; ++k) sum = sum + t[k];
    return sum;
}

double KsnLNodeProduct::combineValues(const double* c, unsigned int count, const double*) {
    double product = 1.0;
    for (unsigned int k = 0; k < count; ++k) product = product * c[k];
    return product;
}

ADValue KsnLNodeProduct::combineTape(const ADValue* t, unsigned int count, const VariableMap&, const TapeVariables&) {
    ADValue product(1.0);
    for (unsigned int k = 0; k < count; ++k) product = product * t[k];
    return product;
}

double KsnLNodeMax::combineValues(const double* c, unsigned int count, const double*) {
    return extremumOf(c, count, std::greater<>());
}

double KsnLNodeMin::combineValues(const double* c, unsigned int count, const double*) {
    return extremumOf(c, count, std::less<>());
}

double KsnLNodeAllDiff::combineValues(const double* c, unsigned int count, const double*) {
    for (unsigned int i = 0; i < count; ++i) {
        for (unsigned int j = i + 1; j < count; ++j) {
            if (c[i] == c[j]) return 0.0;
        }
    }
    return 1.0;
}

// ---- operators with one or three children ----

// The value and tape rules of an operator of one child c.
#define KS_NL_ONE_CHILD_RULES(ClassName, valueRule, tapeRule)                                                 \
    double ClassName::combineValues(const double* values, unsigned int, const double*) {                      \
        const double c = values[0];                                                                           \
        return valueRule;                                                                                     \
    }                                                                                                         \
    ADValue ClassName::combineTape(const ADValue* values, unsigned int, const VariableMap&, const TapeVariables&) { \
        const ADValue& c = values[0];                                                                         \
        return tapeRule;                                                                                      \
    }

KS_NL_ONE_CHILD_RULES(KsnLNodeNegate, -c, -c)
KS_NL_ONE_CHILD_RULES(KsnLNodeAbs, std::fabs(c), ksad::abs(c))
KS_NL_ONE_CHILD_RULES(KsnLNodeSquare, c * c, integerPower(c, 2))
KS_NL_ONE_CHILD_RULES(KsnLNodeSqrt, std::sqrt(c), ksad::sqrt(c))
KS_NL_ONE_CHILD_RULES(KsnLNodeLn, std::log(c), ksad::log(c))
KS_NL_ONE_CHILD_RULES(KsnLNodeExp, std::exp(c), ksad::exp(c))
KS_NL_ONE_CHILD_RULES(KsnLNodeSin, std::sin(c), ksad::sin(c))
KS_NL_ONE_CHILD_RULES(KsnLNodeCos, std::cos(c), ksad::cos(c))

#undef KS_NL_ONE_CHILD_RULES

double KsnLNodeErf::combineValues(const double* c, unsigned int, const double*) {
    return std::tanh(c[0] * (kErfLinear + kErfCubic * c[0] * c[0]));
}

// The child is recorded once and its result used in all three places: the
// same function as three recordings of it, without a tape that triples with
// every erf nested inside.
ADValue KsnLNodeErf::combineTape(const ADValue* t, unsigned int, const VariableMap&, const TapeVariables&) {
    const ADValue u = (kErfLinear + (kErfCubic * t[0]) * t[0]) * t[0];
    return ksad::tanh(u);
}

int KsnLNodeIf::nextValueChild(unsigned int step, const double* earlier) const {
    if (step == 0) return 0;
    if (step == 1) return earlier[0] >= 0.0 ? 1 : 2;
    return -1;
}

// values[1] is the branch the condition chose; a NaN condition takes the third child.
double KsnLNodeIf::combineValues(const double* c, unsigned int, const double*) { return c[1]; }

// ---- leaves ----

std::string KsnLNodeNumber::getTokenCode() { return std::to_string(kNodeCode); }

double KsnLNodeNumber::combineValues(const double*, unsigned int, const double*) { return value; }

ADValue KsnLNodeNumber::combineTape(const ADValue*, unsigned int, const VariableMap&, const TapeVariables&) {
    return ADValue(value);
}

void KsnLNodeNumber::appendOpenTag(std::string& out) {
    out += "<number  value=\"";
    appendDoubleText(out, value);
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

double KsnLNodeVariable::combineValues(const double*, unsigned int, const double* x) { return x[idx] * coef; }

ADValue KsnLNodeVariable::combineTape(const ADValue*, unsigned int, const VariableMap& varIdx,
                                      const TapeVariables& XAD) {
    const auto found = varIdx.find(idx);
    if (found == varIdx.end() || found->second < 0 || static_cast<std::size_t>(found->second) >= XAD.size()) {
        throw ErrorClass("variable index " + std::to_string(idx) +
                         " has no tape variable in KsnLNodeVariable::buildADTape");
    }
    return coef * XAD[static_cast<std::size_t>(found->second)];
}

void KsnLNodeVariable::appendOpenTag(std::string& out) {
    out += "<variable  idx=\"";
    out += std::to_string(idx);
    out += "\"  coef=\"";
    appendDoubleText(out, coef);
    out += '"';
    out += m_iNumberOfChildren == 0 ? "/>" : ">";
}

void KsnLNodeVariable::appendCloseTag(std::string& out) {
    if (m_iNumberOfChildren != 0) out += "</variable>";
}
