/*
 * Turns a plain description of a small optimisation model into a KsInstance for tests to query,
 * and prints expression trees as short text for comparison. A TestModel goes to buildInstance,
 * which adds variables, objectives and constraints and then passes the linear, quadratic and
 * nonlinear lists to one setter each. Trees travel as TreeBuilder closures: composing them makes
 * no node, and calling the outermost one builds the whole tree afresh. One table entry can
 * therefore serve several instances without sharing nodes.
 */
#ifndef KS_TEST_NONLINEARBUILDERS_H
#define KS_TEST_NONLINEARBUILDERS_H

// Instances with linear, quadratic and nonlinear parts for the derivative
// tests, filled through the setters and the section records.

#include "InstanceBuilders.h"
#include "KsInstance.h"
#include "KsNumberText.h"
#include "NodeBuilders.h"

#include <algorithm>
#include <cfloat>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nltest {

using nodetest::TreeBuilder;

struct LinearEntry {
    int row;
    int column;
    double value;
};

// The row goes unchanged into the term's idx. buildInstance numbers constraints from 0 and
// objectives -1, -2 and so on, so a negative row addresses an objective.
struct QuadraticEntry {
    int row;
    int one;
    int two;
    double coef;
};

// An empty linear, quadratic or nl list leaves that section of the instance as the constructor
// made it.
struct TestModel {
    int variables = 0;
    // Per objective its linear pairs; objectives are "min" with weight 1.
    std::vector<std::vector<std::pair<int, double>>> objectives;
    std::vector<double> objectiveConstants;  // 0 where absent
    int constraints = 0;
    std::vector<double> constraintConstants;  // 0 where absent
    std::vector<LinearEntry> linear;          // stored in the order given within each major vector
    bool byColumns = true;
    std::vector<QuadraticEntry> quadratic;
    std::vector<std::pair<int, TreeBuilder>> nl;  // one nl element each, in this order
};

// Lets a model give constants for its first rows only: {5} with three constraints gives 5, 0, 0.
inline double entryOr0(const std::vector<double>& v, std::size_t i) { return i < v.size() ? v[i] : 0.0; }

// Meant for one call on a fresh instance, since the array pointer is overwritten and not extended.
inline void setQuadraticTerms(KsInstance& instance, const std::vector<QuadraticEntry>& terms) {
    QuadraticCoefficients* q = instance.instanceData->quadraticCoefficients;
    q->numberOfQuadraticTerms = static_cast<int>(terms.size());
    q->qTerm = new QuadraticTerm*[terms.size()];
    for (std::size_t i = 0; i < terms.size(); ++i) {
        q->qTerm[i] = new QuadraticTerm();
        q->qTerm[i]->idx = terms[i].row;
        q->qTerm[i]->idxOne = terms[i].one;
        q->qTerm[i]->idxTwo = terms[i].two;
        q->qTerm[i]->coef = terms[i].coef;
    }
}

inline void setNonlinearExpressions(KsInstance& instance, const std::vector<std::pair<int, TreeBuilder>>& trees) {
    NonlinearExpressions* s = instance.instanceData->nonlinearExpressions;
    s->numberOfNonlinearExpressions = static_cast<int>(trees.size());
    s->nl = new Nl*[trees.size()];
    for (std::size_t i = 0; i < trees.size(); ++i) {
        s->nl[i] = new Nl();
        s->nl[i]->idx = trees[i].first;
        s->nl[i]->expressionTree = new KsExpressionTree();
        // Calling the builder here gives this instance nodes of its own; a second build from the
        // same model makes new ones.
        s->nl[i]->expressionTree->m_rootNode = trees[i].second();
    }
}

// Compresses the entries into starts, indexes and values. By columns with two variables, the
// entries (row 1, column 0, 3), (0, 1, 5), (0, 0, 2) give values 3, 2, 5, indexes 1, 0, 0 and
// starts 0, 2, 3.
inline void setLinearMatrix(KsInstance& instance, const TestModel& model) {
    // With no entries the last index nz - 1 would be -1, so no matrix is set.
    if (model.linear.empty()) return;
    const int majors = model.byColumns ? model.variables : model.constraints;
    std::vector<LinearEntry> entries = model.linear;
    auto majorOf = [&](const LinearEntry& e) { return model.byColumns ? e.column : e.row; };
    // Stability keeps the given order inside a major vector, which lets a test store its indexes
    // unsorted.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const LinearEntry& a, const LinearEntry& b) { return majorOf(a) < majorOf(b); });
    std::vector<int> starts(static_cast<std::size_t>(majors) + 1, 0);
    std::vector<int> indexes;
    std::vector<double> values;
    for (const LinearEntry& e : entries) {
        // Counts go one slot ahead, so that the running sum below turns slot k into the start of
        // vector k.
        ++starts[static_cast<std::size_t>(majorOf(e)) + 1];
        indexes.push_back(model.byColumns ? e.row : e.column);
        values.push_back(e.value);
    }
    for (int k = 0; k < majors; ++k) starts[k + 1] += starts[k];
    const int nz = static_cast<int>(values.size());
    // The index pairs are inclusive: starts has one entry more than there are major vectors, hence
    // its last index is majors.
    instance.setLinearConstraintCoefficients(nz, model.byColumns, instancetest::newArray(values), 0, nz - 1,
                                             instancetest::newArray(indexes), 0, nz - 1,
                                             instancetest::newArray(starts), 0, majors);
}

// Sets each count before adding the elements of that kind, and fills the matrix and expression
// sections last.
inline std::unique_ptr<KsInstance> buildInstance(const TestModel& model) {
    auto instance = std::make_unique<KsInstance>();
    instance->setVariableNumber(model.variables);
    for (int j = 0; j < model.variables; ++j) instance->addVariable(j, "x" + std::to_string(j), -DBL_MAX, DBL_MAX, 'C');
    instance->setObjectiveNumber(static_cast<int>(model.objectives.size()));
    for (std::size_t i = 0; i < model.objectives.size(); ++i) {
        // Index i becomes -1, -2, -3 and so on, which keeps objectives apart from constraints.
        instance->addObjective(-static_cast<int>(i) - 1, "", "min", entryOr0(model.objectiveConstants, i), 1.0,
                               instancetest::pairs(model.objectives[i]).get());
    }
    instance->setConstraintNumber(model.constraints);
    for (int i = 0; i < model.constraints; ++i) {
        instance->addConstraint(i, "", -DBL_MAX, DBL_MAX, entryOr0(model.constraintConstants, static_cast<std::size_t>(i)));
    }
    setLinearMatrix(*instance, model);
    if (!model.quadratic.empty()) setQuadraticTerms(*instance, model.quadratic);
    if (!model.nl.empty()) setNonlinearExpressions(*instance, model.nl);
    return instance;
}

// Node builders, short for tree-heavy tables.
inline TreeBuilder x(int idx, double coef = 1.0) {
    return [=] { return nodetest::variable(idx, coef); };
}

inline TreeBuilder num(double value) {
    return [=] { return nodetest::number(value); };
}

template <class T>
TreeBuilder op(std::vector<TreeBuilder> children) {
    // Captures the child builders by copy, so the closure outlives the table expression that made
    // it. Children are built in the order given.
    return [children] {
        std::vector<KsnLNode*> built;
        for (const TreeBuilder& c : children) built.push_back(c());
        return nodetest::node<T>(built);
    };
}

template <class T>
TreeBuilder leaf() {
    return [] { return static_cast<KsnLNode*>(new T()); };
}

// A tree in short form: "plus(x0,2.5*x1)", "times(x0,number 2)".
inline std::string shapeOf(KsnLNode* node) {
    // A missing child prints as "null", so a half-filled tree can still be compared.
    if (node == nullptr) return "null";
    if (auto* v = dynamic_cast<KsnLNodeVariable*>(node)) {
        std::string coef = v->coef == 1.0 ? "" : doubleToString(v->coef) + "*";
        return coef + "x" + std::to_string(v->idx);
    }
    if (auto* n = dynamic_cast<KsnLNodeNumber*>(node)) return "number " + doubleToString(n->value);
    std::string out = node->getTokenName();
    if (node->m_iNumberOfChildren == 0) return out;
    out += '(';
    for (unsigned int k = 0; k < node->m_iNumberOfChildren; ++k) {
        if (k > 0) out += ',';
        out += shapeOf(node->m_children[k]);
    }
    return out + ')';
}

// Row -> shape of its tree's root.
inline std::map<int, std::string> shapesOf(const std::map<int, KsExpressionTree*>& trees) {
    std::map<int, std::string> shapes;
    // A null root is allowed and prints as "null", but the tree pointers themselves must not be
    // null.
    for (const auto& entry : trees) shapes[entry.first] = shapeOf(entry.second->m_rootNode);
    return shapes;
}

}  // namespace nltest

#endif
