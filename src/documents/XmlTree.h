#pragma once
// The parsed document as one preorder vector of captioned nodes: node i's
// successor in depth-first order is node i + 1. Only the root element's subtree
// is kept. Captions follow the tree view's rules: name, attributes as
// name="value" (shorter names first, then by UTF-16 code units), the node's
// value, trimmed of bytes 0..32 at both ends.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kivora {

enum class XmlNodeKind : std::uint8_t { Element, Text, Comment, CData, ProcessingInstruction };

struct XmlNode {
    std::string caption;
    std::int32_t parent = -1;
    std::int32_t firstChild = -1;
    std::int32_t nextSibling = -1;
    std::int32_t depth = 0;        // root element: 0
    std::int32_t row = 0;          // position among its parent's children
    std::int32_t childCount = 0;
    XmlNodeKind kind = XmlNodeKind::Element;
};

class XmlTree {
public:
    // Parses a whole document (any encoding declared that the reader knows:
    // UTF-8, UTF-16, ISO-8859-1, US-ASCII, windows-1252). Namespace processing is
    // off, external entities and DTDs are never read, entity-expansion bombs are
    // refused. Throws std::runtime_error with the reader's message, line and column.
    static XmlTree parse(std::string_view bytes);

    bool empty() const { return nodes_.empty(); }
    std::size_t size() const { return nodes_.size(); }
    const XmlNode& node(std::size_t i) const { return nodes_[i]; }
    const std::vector<XmlNode>& nodes() const { return nodes_; }

    // The k-th child of a node (0-based), in O(1).
    std::int32_t child(std::int32_t parent, std::int32_t k) const {
        return childIndex_[static_cast<std::size_t>(childSlot_[static_cast<std::size_t>(parent)] + k)];
    }

private:
    friend class XmlTreeBuilder;
    void indexChildren();

    std::vector<XmlNode> nodes_;
    std::vector<std::int32_t> childSlot_;   // where each node's children start in childIndex_
    std::vector<std::int32_t> childIndex_;  // children of every node, grouped by parent
};

} // namespace kivora
