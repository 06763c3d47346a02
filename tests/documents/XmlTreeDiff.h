/*
 * Walks two XmlTree objects in step, in index order, and returns a short text naming the first
 * accessor whose answers differ, or an empty string on agreement. Checks are ordered so that each
 * count is compared before it serves as a loop bound or an index into the other tree.
 */
#pragma once
// Two trees compared through every accessor: what differs first, described,
// or nothing when they are the same. Shared by the differential test of the
// two readers and its fuzz target.

#include "documents/XmlTree.h"

#include <string>

namespace kivora::testing {

inline std::string treeDifference(const XmlTree& a, const XmlTree& b) {
    // The loop below takes its bound from a alone and uses the same index in b, so unequal sizes
    // have to end here.
    if (a.size() != b.size()) return "node count " + std::to_string(a.size()) + " / " + std::to_string(b.size());
    const auto quoted = [](std::string_view s) { return "\"" + std::string(s) + "\""; };
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(a.size()); ++i) {
        const std::string at = "node " + std::to_string(i) + ": ";
        if (a.caption(i) != b.caption(i)) return at + "caption " + quoted(a.caption(i)) + " / " + quoted(b.caption(i));
        if (a.kind(i) != b.kind(i)) return at + "kind";
        if (a.parent(i) != b.parent(i) || a.firstChild(i) != b.firstChild(i) || a.nextSibling(i) != b.nextSibling(i) ||
            a.depth(i) != b.depth(i) || a.row(i) != b.row(i) || a.childCount(i) != b.childCount(i))
            return at + "place in the tree";
        // childCount(i) already matched, so k stays within the children of both nodes. This tests
        // child() on its own, besides the links compared above.
        for (std::int32_t k = 0; k < a.childCount(i); ++k)
            if (a.child(i, k) != b.child(i, k)) return at + "child " + std::to_string(k);
        if (a.name(i) != b.name(i) || a.localName(i) != b.localName(i)) return at + "name";
        if (a.namespaceUri(i) != b.namespaceUri(i))
            return at + "namespace " + quoted(a.namespaceUri(i)) + " / " + quoted(b.namespaceUri(i));
        const auto x = a.attributes(i), y = b.attributes(i);
        if (x.size() != y.size()) return at + "attribute count";
        for (std::size_t k = 0; k < x.size(); ++k) {
            if (x[k].name != y[k].name || x[k].value != y[k].value)
                return at + "attribute " + std::to_string(k) + " " + quoted(x[k].name) + "=" + quoted(x[k].value) +
                       " / " + quoted(y[k].name) + "=" + quoted(y[k].value);
            // Name and value at k are equal by now; this tests the lookup by name, which the
            // comparison of the two lists does not touch.
            if (a.attribute(i, x[k].name) != b.attribute(i, x[k].name)) return at + "attribute by name";
        }
        if (a.text(i) != b.text(i)) return at + "text " + quoted(a.text(i)) + " / " + quoted(b.text(i));
        const XmlSpan s = a.span(i), t = b.span(i);
        if (s.begin != t.begin || s.end != t.end || s.firstLine != t.firstLine || s.lastLine != t.lastLine)
            return at + "span [" + std::to_string(s.begin) + ", " + std::to_string(s.end) + ") lines " +
                   std::to_string(s.firstLine) + "-" + std::to_string(s.lastLine) + " / [" + std::to_string(t.begin) +
                   ", " + std::to_string(t.end) + ") lines " + std::to_string(t.firstLine) + "-" +
                   std::to_string(t.lastLine);
    }
    return {};
}

} // namespace kivora::testing
