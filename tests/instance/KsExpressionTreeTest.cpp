/*
 * Exercises expression trees as linked nodes: writing them out in postfix order, linking a prefix
 * sequence back into a tree, evaluating them and numbering their variables. The round-trip test
 * flattens a tree in prefix order, copies each node without its links and lets the library link
 * the copies again. Ownership runs through all the tests: a root held by a NodePtr or by an owning
 * tree takes its descendants with it, so a node must have just one such owner.
 */
#include "KsExpressionTree.h"
#include "NodeBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace nodetest;

// Token texts of a node sequence, for comparing orders.
std::vector<std::string> tokensOf(const std::vector<KsnLNode*>& nodes) {
    std::vector<std::string> tokens;
    for (KsnLNode* n : nodes) tokens.push_back(n->getTokenCode());
    return tokens;
}

// The prefix order of a tree: each node, then its children's prefix orders.
void appendPrefix(KsnLNode* n, std::vector<KsnLNode*>& out) {
    out.push_back(n);
    // The recursion goes as deep as the tree is high, so this helper suits only the small trees of
    // the round-trip test.
    for (unsigned int k = 0; k < n->m_iNumberOfChildren; ++k) appendPrefix(n->m_children[k], out);
}

// An unlinked copy of a node: its kind, child count and attributes, with an empty children array.
KsnLNode* unlinkedCopy(KsnLNode* n) {
    KsnLNode* copy = n->createNewNode();
    if (auto* number = dynamic_cast<KsnLNodeNumber*>(n)) {
        // The static cast relies on createNewNode returning a node of the same kind as the one it
        // is called on, which the dynamic cast has just established for n.
        auto* target = static_cast<KsnLNodeNumber*>(copy);
        target->value = number->value;
        target->type = number->type;
        target->id = number->id;
    }
    if (auto* variable = dynamic_cast<KsnLNodeVariable*>(n)) {
        auto* target = static_cast<KsnLNodeVariable*>(copy);
        target->idx = variable->idx;
        target->coef = variable->coef;
    }
    // A negative arity marks a kind whose child count varies from node to node, so a new node
    // cannot know it and the count is carried over here. The trailing parentheses set every slot
    // to null, leaving the links for createExpressionTreeFromPrefix to fill.
    if (copy->m_iNodeArity < 0 && n->m_iNumberOfChildren > 0) {
        copy->m_iNumberOfChildren = n->m_iNumberOfChildren;
        copy->m_children = new KsnLNode*[n->m_iNumberOfChildren]();
    }
    return copy;
}

// The case stores a builder and not a node, so the table owns no nodes and the test takes
// ownership of what it builds.
struct ShapeCase {
    const char* name;
    TreeBuilder tree;
    std::vector<std::string> postfix;
};

// A tree written in prefix order, copied node by node and linked again, is the
// same tree; its post-order lists children before their parents.
TEST(KsExpressionTree, PrefixAndPostfixRoundTrip) {
    // In a postfix token the number in brackets is the child count. A variable's token goes on
    // with its index and coefficient, so variable 0 with coefficient 2 and one child reads
    // 6001[1]:0:2:real:. The token of a number is just 5001 and does not show its value.
    const std::vector<ShapeCase> cases = {
        {"plus(times(x1, x2), 3)",
         [] {
             return node<KsnLNodePlus>({node<KsnLNodeTimes>({variable(1), variable(2)}), number(3)});
         },
         {"6001[0]:1:1:real:", "6001[0]:2:1:real:", "1005[2]", "5001", "1001[2]"}},
        {"a single number", [] { return number(4); }, {"5001"}},
        {"sum over if, an empty product and E",
         [] {
             return node<KsnLNodeSum>({node<KsnLNodeIf>({variable(0), number(1), node<KsnLNodeNegate>({variable(1)})}),
                                       node<KsnLNodeProduct>(), new KsnLNodeE()});
         },
         {"6001[0]:0:1:real:", "5001", "6001[0]:1:1:real:", "1004[1]", "7001[3]", "1010[0]", "5004", "1002[3]"}},
        {"variable with a child",
         [] { return withChildren(variable(0, 2), {new KsnLNodePI()}); },
         {"5003", "6001[1]:0:2:real:"}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        NodePtr original(c.tree());
        EXPECT_EQ(tokensOf(original->getPostfixFromExpressionTree()), c.postfix);

        std::vector<KsnLNode*> prefix;
        // These pointers still belong to the original tree; the vector only records their order.
        appendPrefix(original.get(), prefix);
        std::vector<KsnLNode*> copies;
        for (KsnLNode* n : prefix) copies.push_back(unlinkedCopy(n));
        // The first node of a prefix sequence is the root. Once the copies are linked, owning that
        // root is enough to release them all.
        NodePtr linked(copies.front()->createExpressionTreeFromPrefix(copies));
        EXPECT_EQ(linked.get(), copies.front());
        // The XML is compared as well because the tokens leave out some attributes, such as the
        // value of a number.
        EXPECT_EQ(linked->getNodeXml(), original->getNodeXml());
        EXPECT_EQ(tokensOf(linked->getPostfixFromExpressionTree()), c.postfix);
    }
}

TEST(KsExpressionTree, PostOrderAppendsAndReturnsTheWholeVector) {
    NodePtr tree(node<KsnLNodeMinus>({variable(0), variable(1)}));
    // The marker lives on the stack and is not part of the tree. It stands for content the caller
    // already had in the vector, which must stay in front of the three nodes that are appended.
    KsnLNodeE marker;
    std::vector<KsnLNode*> nodes{&marker};
    const std::vector<KsnLNode*> returned = tree->postOrderTraversal(&nodes);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0], &marker);
    EXPECT_EQ(nodes[3], tree.get());
    EXPECT_EQ(returned, nodes);
}

// A chain this deep would take quadratic time with a copy per level, and
// overflow the stack with recursion, in the traversal and in the destructor.
TEST(KsExpressionTree, DeepTreeTraversalAndDestruction) {
    const int depth = 200000;
    KsnLNode* leaf = variable(0);
    KsnLNode* root = leaf;
    // Each step wraps the current root in one more negation, so the tree ends up with one leaf and
    // 200000 operators in a single line.
    for (int i = 0; i < depth; ++i) root = node<KsnLNodeNegate>({root});
    NodePtr tree(root);
    const std::vector<KsnLNode*> postfix = tree->getPostfixFromExpressionTree();
    ASSERT_EQ(postfix.size(), static_cast<std::size_t>(depth) + 1);
    EXPECT_EQ(postfix.front(), leaf);
    EXPECT_EQ(postfix.back(), root);
    // Post-order runs from the leaf upwards. Entry 1 is therefore the lowest negation, and it must
    // be the only child of entry 2.
    EXPECT_EQ(postfix[1], postfix[2]->m_children[0]);
}

TEST(KsExpressionTree, MalformedPrefixSequencesLinkNothing) {
    // Each sequence breaks the child counts in its own way: a plus followed by one node instead of
    // two, a complete tree with a node left over, and a sum that claims a child but has no array
    // to hold it.
    const std::vector<std::pair<const char*, std::vector<TreeBuilder>>> cases = {
        {"an operator short of children", {[] { return new KsnLNodePlus(); }, [] { return variable(1); }}},
        {"two roots", {[] { return variable(1); }, [] { return variable(2); }}},
        {"a child count without an array",
         {[] {
              auto* sum = new KsnLNodeSum();
              sum->m_iNumberOfChildren = 1;
              return sum;
          },
          [] { return number(1); }}},
    };
    for (const auto& [name, builders] : cases) {
        SCOPED_TRACE(name);
        std::vector<KsnLNode*> nodes;
        for (const TreeBuilder& b : builders) nodes.push_back(b());
        EXPECT_EQ(errorMessageOf([&] { nodes.front()->createExpressionTreeFromPrefix(nodes); }),
                  "prefix sequence is not a tree in createExpressionTreeFromPrefix");
        // Since the failed call must link nothing, every node is still on its own and is deleted
        // separately. A link left behind would make one node's destructor release another that
        // this loop also deletes.
        for (KsnLNode* n : nodes) {
            for (unsigned int k = 0; k < n->m_iNumberOfChildren && n->m_children != nullptr; ++k) {
                EXPECT_EQ(n->m_children[k], nullptr);
            }
            // The count is reset before the delete so that it no longer promises children that
            // have no array.
            if (n->m_children == nullptr) n->m_iNumberOfChildren = 0;
            delete n;
        }
    }
    KsnLNodeE e;
    EXPECT_EQ(errorMessageOf([&] { e.createExpressionTreeFromPrefix({}); }),
              "empty prefix sequence in createExpressionTreeFromPrefix");
}

TEST(KsExpressionTree, DefaultsAndCachedValue) {
    KsExpressionTree tree;
    EXPECT_EQ(tree.m_rootNode, nullptr);
    EXPECT_EQ(tree.m_mapVariableIndexes, nullptr);
    EXPECT_FALSE(tree.m_bVariableIndexesBuilt);
    EXPECT_FALSE(tree.m_bRetapeEachPoint);
    EXPECT_TRUE(tree.m_bOwnsNodes);
    EXPECT_TRUE(std::isnan(tree.m_dCachedValue));

    // The tree owns its nodes by default, so this root needs no other owner.
    tree.m_rootNode = node<KsnLNodeTimes>({variable(0), variable(1)});
    const double x[] = {2.0, 3.0};
    const double y[] = {5.0, 7.0};
    // With false as the second argument the function returns the cached value and ignores the
    // point. Nothing has been evaluated yet, so the result is the initial NaN.
    EXPECT_TRUE(std::isnan(tree.calculateFunction(y, false)));
    EXPECT_EQ(tree.calculateFunction(x, true), 6.0);
    // The point y is passed but not used: the result is still 2 * 3 = 6 from the call before. Only
    // the next call, with true, evaluates 5 * 7 = 35 and replaces it.
    EXPECT_EQ(tree.calculateFunction(y, false), 6.0);
    EXPECT_EQ(tree.calculateFunction(y, true), 35.0);
}

TEST(KsExpressionTree, VariableIndexMapIsBuiltOnce) {
    KsExpressionTree tree;
    tree.m_rootNode = node<KsnLNodePlus>({variable(3), node<KsnLNodeTimes>({variable(1), variable(3)})});
    std::map<int, int>* first = tree.collectVariableIndexes();
    EXPECT_TRUE(tree.m_bVariableIndexesBuilt);
    // The map leads from variable index to rank. Variable 3 is met first and gets 0, variable 1
    // gets 1, and the second occurrence of 3 adds nothing.
    EXPECT_EQ(*first, (std::map<int, int>{{3, 0}, {1, 1}}));

    // Changing an index after the map is built shows whether the tree is walked again. The same
    // pointer and the same entries mean that it is not, so the map does not follow later edits to
    // the nodes.
    static_cast<KsnLNodeVariable*>(tree.m_rootNode->m_children[0])->idx = 8;
    EXPECT_EQ(tree.collectVariableIndexes(), first);
    EXPECT_EQ(*first, (std::map<int, int>{{3, 0}, {1, 1}}));
}

// Each variable's rank is the order in which the walk first meets it, first
// child first; a map that holds entries already keeps them and goes on counting.
TEST(KsExpressionTree, VariableRanksInTheOrderFirstMet) {
    KsExpressionTree tree;
    tree.m_rootNode = node<KsnLNodeSum>({node<KsnLNodeTimes>({variable(7), variable(2)}), variable(7),
                                         node<KsnLNodePlus>({variable(5), node<KsnLNodeTimes>({variable(2), variable(9)})}),
                                         variable(0)});
    // The walk meets 7, 2, 7, 5, 2, 9, 0, and dropping the repeats leaves the ranks 0 to 4.
    EXPECT_EQ(*tree.collectVariableIndexes(), (std::map<int, int>{{7, 0}, {2, 1}, {5, 2}, {9, 3}, {0, 4}}));
    // Indexes far apart.
    KsExpressionTree spread;
    spread.m_rootNode = node<KsnLNodeSum>({variable(900000), variable(3), variable(900000), variable(40000), variable(3)});
    EXPECT_EQ(*spread.collectVariableIndexes(), (std::map<int, int>{{900000, 0}, {3, 1}, {40000, 2}}));
    // The map already holds two entries, so the first new variable, 7, gets rank 2. Variable 5
    // keeps the rank 0 it came with.
    std::map<int, int> held{{5, 0}, {8, 1}};
    tree.m_rootNode->collectVariableIndexes(held);
    EXPECT_EQ(held, (std::map<int, int>{{5, 0}, {8, 1}, {7, 2}, {2, 3}, {9, 4}, {0, 5}}));
}

TEST(KsExpressionTree, NodesOutliveATreeThatDoesNotOwnThem) {
    NodePtr root(node<KsnLNodePlus>({variable(0), number(1)}));
    {
        KsExpressionTree* tree = new KsExpressionTree();
        tree->m_rootNode = root.get();
        // Without this the tree's destructor would release the root that the NodePtr outside also
        // owns, and the nodes would be freed twice.
        tree->m_bOwnsNodes = false;
        // Building the map first means the tree is deleted with its own data in place while the
        // nodes have to stay.
        tree->collectVariableIndexes();
        delete tree;
    }
    const double x[] = {2.0};
    EXPECT_EQ(root->calculateFunction(x), 3.0);
}

}  // namespace
