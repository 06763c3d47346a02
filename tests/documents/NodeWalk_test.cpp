/*
 * Walks one small tree and checks stepping to the next node, reading the text that follows a node,
 * searching captions and listing children. Nodes are numbered in document order, so a node's
 * successor is simply the next index, and kNoNode stands for no node.
 */
#include "documents/NodeWalk.h"

#include <gtest/gtest.h>

using namespace kivora;

TEST(NodeWalk, TermsOverAPreorderTree) {
    // r(a(#text 12), b c="1", d(#text x)) ; d's text is the last node.
    const XmlTree tree = XmlTree::parse("<r><a>12</a><b c=\"1\"/><cbc:ID>x</cbc:ID></r>");
    // The indexes are r 0, a 1, its text 2, b 3, cbc:ID 4 and its text 5.
    const NodeWalk w(tree);
    ASSERT_EQ(w.size(), 6);
    EXPECT_EQ(w.first(), 0);
    EXPECT_EQ(w.successor(1), 2);
    EXPECT_EQ(w.successor(5), kNoNode);
    EXPECT_EQ(w.successor(kNoNode), kNoNode);

    EXPECT_EQ(w.valueAfter(1, 99), "12");
    // The second argument caps the length: 1 keeps only the first byte of "12".
    EXPECT_EQ(w.valueAfter(1, 1), "1");
    EXPECT_EQ(w.valueAfter(4, 99), "x");
    EXPECT_EQ(w.valueAfter(5, 99), "") << "no successor";
    EXPECT_EQ(w.valueAfter(2, 99), "\"") << "successor caption b c=\"1\" from its 7th byte";
    EXPECT_EQ(w.valueAfter(0, 99), "") << "successor caption a is shorter than 7 bytes";
    EXPECT_EQ(w.valueAfter(3, 99), "") << "cbc:ID has 6 bytes";

    EXPECT_EQ(w.exactSearch("b c=\"1\""), 3);
    EXPECT_EQ(w.exactSearch("b"), kNoNode);
    EXPECT_EQ(w.exactSearch("cbc:id"), kNoNode) << "case-sensitive";
    EXPECT_EQ(w.substringScan("c="), 3);
    EXPECT_EQ(w.substringScan("ID"), 4);
    EXPECT_EQ(w.substringScan("zz"), kNoNode);

    std::vector<NodeIndex> kids;
    for (NodeIndex c : w.children(0)) kids.push_back(c);
    // Index 2 is absent because that text belongs to a.
    EXPECT_EQ(kids, (std::vector<NodeIndex>{1, 3, 4}));
    EXPECT_EQ(w.childCount(0), 3);
    EXPECT_FALSE(w.hasChildren(3));
    EXPECT_EQ(w.children(3).begin(), w.children(3).end());
    EXPECT_EQ(w.nextSibling(4), kNoNode);
    EXPECT_EQ(w.upperCaption(4), "CBC:ID");
}
