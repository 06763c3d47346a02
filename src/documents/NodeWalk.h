#pragma once
// Walking the node tree by captions: the small vocabulary every document reader
// (UBL invoices and credit notes, VAT declarations) is written in. All texts are
// UTF-8 byte strings; positions and limits count bytes.

#include "base/Ascii.h"
#include "documents/XmlTree.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kivora {

// Index of a node in the tree's preorder vector.
using NodeIndex = std::int32_t;
inline constexpr NodeIndex kNoNode = -1;

// Text of a caption from its 7th byte on, at most limit bytes; empty when the
// caption is shorter than 7 bytes. For a text node ("#text " + text) this is the text.
std::string_view captionTail(std::string_view caption, std::size_t limit);

class NodeWalk {
public:
    explicit NodeWalk(const XmlTree& tree) : tree_(tree) {}

    bool empty() const { return tree_.empty(); }
    NodeIndex size() const { return static_cast<NodeIndex>(tree_.size()); }
    // The root element, or kNoNode for an empty tree.
    NodeIndex first() const { return tree_.empty() ? kNoNode : 0; }

    std::string_view caption(NodeIndex node) const { return tree_.caption(node); }
    std::string upperCaption(NodeIndex node) const { return upperAscii(caption(node)); }
    // "Upper caption contains upperPart".
    bool upperCaptionContains(NodeIndex node, std::string_view upperPart) const {
        return upperContains(caption(node), upperPart);
    }

    // Next node in depth-first document order (i + 1), or kNoNode after the last.
    NodeIndex successor(NodeIndex node) const {
        return (node == kNoNode || node + 1 >= size()) ? kNoNode : node + 1;
    }
    NodeIndex parent(NodeIndex node) const { return tree_.parent(node); }
    NodeIndex nextSibling(NodeIndex node) const { return tree_.nextSibling(node); }
    NodeIndex firstChild(NodeIndex node) const { return tree_.firstChild(node); }
    int childCount(NodeIndex node) const { return tree_.childCount(node); }
    bool hasChildren(NodeIndex node) const { return tree_.childCount(node) > 0; }

    // A node's caption from its 7th byte, at most limit bytes; empty for kNoNode.
    std::string textOf(NodeIndex node, std::size_t limit) const;
    // "Value after a node, limit N": the successor's caption from its 7th byte on,
    // at most N bytes; empty when there is no successor.
    std::string valueAfter(NodeIndex node, std::size_t limit) const { return textOf(successor(node), limit); }

    // First node, from the root (or from node `from` on) in document order, whose
    // caption equals text exactly.
    NodeIndex exactSearch(std::string_view text, NodeIndex from = 0) const;
    // First node, from the root in document order, whose caption contains text.
    NodeIndex substringScan(std::string_view text) const;

    // The direct children of a node, first to last: for (NodeIndex c : walk.children(n)).
    class ChildRange {
    public:
        class iterator {
        public:
            iterator(const XmlTree* tree, NodeIndex node) : tree_(tree), node_(node) {}
            NodeIndex operator*() const { return node_; }
            iterator& operator++() {
                node_ = tree_->nextSibling(node_);
                return *this;
            }
            bool operator!=(const iterator& other) const { return node_ != other.node_; }
            bool operator==(const iterator& other) const { return node_ == other.node_; }

        private:
            const XmlTree* tree_;
            NodeIndex node_;
        };
        ChildRange(const XmlTree* tree, NodeIndex firstChild) : tree_(tree), first_(firstChild) {}
        iterator begin() const { return {tree_, first_}; }
        iterator end() const { return {tree_, kNoNode}; }

    private:
        const XmlTree* tree_;
        NodeIndex first_;
    };
    ChildRange children(NodeIndex node) const { return {&tree_, node == kNoNode ? kNoNode : firstChild(node)}; }

    const XmlTree& tree() const { return tree_; }

private:
    const XmlTree& tree_;
};

} // namespace kivora
