/*
 * Copies the memo buffer out as separate lines without their '\n', blank lines included; an empty
 * buffer gives none.
 */
#include "documents/MemoLines.h"

namespace kivora {

std::vector<std::string> MemoLines::lines() const {
    std::vector<std::string> out;
    for (std::size_t from = 0; from < text_.size();) {
        const std::size_t end = text_.find('\n', from);
        out.emplace_back(text_, from, end - from);
        from = end + 1;
    }
    return out;
}

} // namespace kivora
