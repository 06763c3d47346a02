/*
 * Reads node text out of captions and passes caption searches on to the tree, answering a missing
 * node with empty text.
 */
#include "documents/NodeWalk.h"

namespace kivora {

std::string_view captionTail(std::string_view caption, std::size_t limit) {
    if (caption.size() < 7) return {};
    // Skips 6 bytes, so "#text a", at 7 bytes the shortest accepted, gives "a".
    return caption.substr(6, limit);
}

std::string NodeWalk::textOf(NodeIndex node, std::size_t limit) const {
    if (node == kNoNode) return {};
    return std::string(captionTail(caption(node), limit));
}

NodeIndex NodeWalk::exactSearch(std::string_view text, NodeIndex from) const {
    return tree_.findCaptionEqualTo(text, from);
}

NodeIndex NodeWalk::substringScan(std::string_view text) const {
    if (empty()) return kNoNode;
    return tree_.findCaptionContaining(text);
}

} // namespace kivora
