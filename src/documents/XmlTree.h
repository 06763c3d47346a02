#pragma once
// The parsed document as one preorder vector of captioned nodes: node i's
// successor in depth-first order is node i + 1. Only the root element's subtree
// is kept. Captions follow the tree view's rules: name, attributes as
// name="value" (shorter names first, then by UTF-16 code units), the node's
// value, trimmed of bytes 0..32 at both ends.
//
// Beside its caption every node knows where it stands: its element name and
// namespace, its attributes in document order, its value, and its line and byte
// span in the parsed bytes. Callers read these through the accessors below, so
// the storage behind them can change without touching them.

#include "documents/PackedColumns.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kivora {

enum class XmlNodeKind : std::uint8_t { Element, Text, Comment, CData, ProcessingInstruction };

// A node's place in the tree; its caption and details are read through XmlTree.
struct XmlNode {
    std::int32_t parent = -1;
    std::int32_t firstChild = -1;
    std::int32_t nextSibling = -1;
    std::int32_t depth = 0;        // root element: 0
    std::int32_t row = 0;          // position among its parent's children
    std::int32_t childCount = 0;
    XmlNodeKind kind = XmlNodeKind::Element;
};

// An attribute as written in the start tag ("xmlns:cac", "schemeID"), its value
// with character and entity references resolved. Both are views into the tree
// that holds them, valid as long as it lives.
struct XmlAttribute {
    std::string_view name;
    std::string_view value;
};

// Where a node stands in the parsed bytes: 1-based lines of its first and last
// byte, and the byte range [begin, end). An element reaches from the '<' of its
// start tag to the '>' of its end tag; a text node covers its characters (a
// reference such as "&amp;" with its source bytes); an element or text produced
// by an internal entity points at the reference that produced it.
struct XmlSpan {
    std::uint32_t firstLine = 0, lastLine = 0;
    std::uint64_t begin = 0, end = 0;
};

// Where and why bytes are not well-formed XML.
struct XmlProblem {
    std::uint64_t line = 0;    // 1-based
    std::uint64_t column = 0;  // 1-based
    std::string message;       // the reader's message
};

// Reads the bytes as XmlTree::parse does (same encodings, no external
// entities, the same refusal of entity-expansion bombs) without building a
// tree: the first problem, or nothing for a well-formed document.
std::optional<XmlProblem> findXmlProblem(std::string_view bytes);

class XmlTree;
namespace detail {
// The two readers behind XmlTree::parse, each on its own, for comparing them:
// the fast reader's tree (nothing when it declines the document) and expat's
// (which throws as XmlTree::parse does).
std::optional<XmlTree> parseFast(std::string_view bytes);
XmlTree parseWithExpat(std::string_view bytes);
} // namespace detail

class XmlTree {
public:
    // Parses a whole document (any encoding declared that the reader knows:
    // UTF-8, UTF-16, ISO-8859-1, US-ASCII, windows-1252). Namespace processing is
    // off, external entities and DTDs are never read, entity-expansion bombs are
    // refused. Throws std::runtime_error with the reader's message, line and column.
    // Plain UTF-8 documents go through a faster reader of our own that builds the
    // same tree (documents/XmlFastReader.h); expat reads the rest and every error.
    static XmlTree parse(std::string_view bytes);

    XmlTree() = default;
    // Captions and attributes are views into one buffer of the tree: a tree is
    // moved, never copied, so that they stay valid.
    XmlTree(XmlTree&&) noexcept = default;
    XmlTree& operator=(XmlTree&&) noexcept = default;
    XmlTree(const XmlTree&) = delete;
    XmlTree& operator=(const XmlTree&) = delete;

    bool empty() const { return kinds_.empty(); }
    std::size_t size() const { return kinds_.size(); }
    // Node i's place, all fields at once.
    XmlNode node(std::size_t i) const;

    // The k-th child of a node (0-based), in O(1).
    std::int32_t child(std::int32_t parent, std::int32_t k) const {
        return childIndex_[static_cast<std::size_t>(childStarts_[index(parent)]) + static_cast<std::size_t>(k)];
    }

    // ---- node i, as the accessors every caller uses ----
    std::string_view caption(std::int32_t i) const {
        const std::uint64_t begin = captionStarts_[index(i)];
        return {captions_.data() + begin, static_cast<std::size_t>(captionStarts_[index(i) + 1] - begin)};
    }
    XmlNodeKind kind(std::int32_t i) const {
        const std::uint8_t code = kinds_[index(i)];
        return code <= kNamespaceElsewhere ? XmlNodeKind::Element : static_cast<XmlNodeKind>(code - kNamespaceElsewhere);
    }
    std::int32_t parent(std::int32_t i) const { return static_cast<std::int32_t>(parents_[index(i)]) - 1; }
    // Nodes are in preorder: a node's first child is the node after it.
    std::int32_t firstChild(std::int32_t i) const { return childCount(i) > 0 ? i + 1 : -1; }
    std::int32_t nextSibling(std::int32_t i) const {
        const auto gap = static_cast<std::int32_t>(siblingGaps_[index(i)]);
        return gap == 0 ? -1 : i + gap;
    }
    std::int32_t depth(std::int32_t i) const { return static_cast<std::int32_t>(depths_[index(i)]); }
    std::int32_t row(std::int32_t i) const;
    std::int32_t childCount(std::int32_t i) const {
        return static_cast<std::int32_t>(childStarts_[index(i) + 1] - childStarts_[index(i)]);
    }

    // The element's qualified name as written ("cbc:ID", "Invoice"); empty for
    // other kinds of node.
    std::string_view name(std::int32_t i) const;
    // The name's part after its prefix and ':' (the whole name when unprefixed).
    std::string_view localName(std::int32_t i) const;
    // The namespace the element's prefix (or the default namespace) is bound to by
    // the xmlns declarations in scope at it; empty when none is.
    std::string_view namespaceUri(std::int32_t i) const;
    // The element's attributes in document order; empty for other nodes.
    std::span<const XmlAttribute> attributes(std::int32_t i) const;
    // An attribute's value by its name as written.
    std::optional<std::string_view> attribute(std::int32_t i, std::string_view name) const;
    // An element: the values of its direct text and CDATA children joined (text of
    // white space only makes no node, so it is not counted). Any other node: its
    // value (a comment's text, an instruction's data).
    std::string text(std::int32_t i) const;
    XmlSpan span(std::int32_t i) const {
        XmlSpan s;
        s.begin = spanBegins_[index(i)];
        s.end = s.begin + spanLengths_[index(i)];
        s.firstLine = static_cast<std::uint32_t>(firstLines_[index(i)]);
        s.lastLine = s.firstLine + static_cast<std::uint32_t>(lineCounts_[index(i)]);
        return s;
    }

    // The first node, in document order from `from` on, whose caption contains
    // `part` / is `whole`; -1 when none is. Both search the captions as the one
    // block they are stored in, not node by node.
    std::int32_t findCaptionContaining(std::string_view part, std::int32_t from = 0) const;
    std::int32_t findCaptionEqualTo(std::string_view whole, std::int32_t from = 0) const;

    // The bytes the tree holds on the heap (what its vectors reserved).
    std::size_t heapBytes() const;

private:
    friend class XmlTreeBuilder;
    friend std::optional<XmlTree> detail::parseFast(std::string_view);
    friend XmlTree detail::parseWithExpat(std::string_view);
    // Room for the tree of a document of these bytes, reserved once.
    void reserveFor(std::string_view bytes);
    // Seals the columns and indexes every node's children, once the last node is in.
    void finish();
    static std::size_t index(std::int32_t i) { return static_cast<std::size_t>(i); }
    // The length of the name at the start of node i's caption: names hold no blank,
    // and the caption goes on after its name with one, if at all.
    std::size_t nameLength(std::int32_t i) const;
    bool hasAttributes(std::int32_t i) const;  // an element with attributes written in its start tag
    // A leaf's whole value: the caption after its name and blank, plus the
    // trailing bytes 0..32 the caption trimmed away.
    std::string leafValue(std::int32_t i) const;

    // kinds_: an element's namespace index while it is below kNamespaceElsewhere;
    // kNamespaceElsewhere for an element whose index is in wideNamespaces_; above
    // it, kNamespaceElsewhere + the kind of a node that is no element.
    static constexpr std::uint8_t kNamespaceElsewhere = 123;

    // Every node's fields, a column each, node i at [i] (see PackedColumns.h for
    // what a value costs). A document of millions of empty elements costs about
    // 13 bytes a node, an invoice about 22 (captions and attributes apart).
    std::vector<std::uint8_t> kinds_;
    PackedColumn<> parents_;                // parent + 1 (the root: 0)
    PackedColumn<> depths_;
    // Captions are written one after the other in node order, so caption i is
    // [start i, start i + 1); one start more marks the end of the last.
    PackedColumn<> captionStarts_;
    PackedColumn<> spanBegins_;
    PackedColumn<> firstLines_;
    EscapedColumn<std::uint16_t> spanLengths_;  // end - begin
    EscapedColumn<std::uint8_t> lineCounts_;    // lastLine - firstLine
    EscapedColumn<std::uint16_t> siblingGaps_;  // next sibling - node; 0: none
    // Where each node's children start in childIndex_, and one more for the end:
    // node i's children are [start i, start i + 1).
    PackedColumn<> childStarts_;
    std::vector<std::int32_t> childIndex_;  // children of every node, grouped by parent
    std::vector<std::pair<std::int32_t, std::uint32_t>> wideNamespaces_;  // (element, index), by element

    // Every caption, one after the other. A vector keeps its block when the tree
    // moves, so views into it stay valid.
    std::vector<char> captions_;
    std::vector<XmlAttribute> attributes_;  // every element's, in node then document order, into captions_
    // The elements that have attributes, a bit each in words of 64 nodes, and
    // how many come before each word: an element's place in attributeStarts_ in O(1).
    std::vector<std::uint64_t> attributedBits_;
    std::vector<std::uint32_t> attributedBefore_;
    std::vector<std::uint32_t> attributeStarts_;  // where each one's attributes start in attributes_, and the end
    std::vector<std::string> namespaces_;   // each namespace once; [0] is ""
    // Leaves whose value ends in bytes 0..32 the caption cut off: (node, those bytes),
    // ordered by node.
    std::vector<std::pair<std::int32_t, std::string>> trimmedTails_;
};

} // namespace kivora
