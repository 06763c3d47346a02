/*
 * Cuts a text into views one line at a time without copying, so the text must outlive its lines.
 * The scan keeps the next LF and the next CR and ends each line at the nearer one;
 * splitTextLines() runs it to the end.
 */
#include "base/Lines.h"

#include <algorithm>
#include <cstring>

namespace kivora {

LineSplitter::LineSplitter(std::string_view text) : text_(text) {
    nextLf_ = find('\n', 0);
    nextCr_ = find('\r', 0);
}

// Gives the text's size when c is not found, so a missing break sorts after a real one.
std::size_t LineSplitter::find(char c, std::size_t from) const {
    const std::size_t n = text_.size();
    const void* p = from < n ? std::memchr(text_.data() + from, c, n - from) : nullptr;
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - text_.data()) : n;
}

bool LineSplitter::next(std::string_view& line) {
    const std::size_t n = text_.size();
    if (pos_ >= n) return false;
    // In "a\r\nb" the first line leaves pos_ at 3, past both stored breaks (2 and 1); both
    // searches then give 4, the end.
    if (nextLf_ < pos_) nextLf_ = find('\n', pos_);
    if (nextCr_ < pos_) nextCr_ = find('\r', pos_);
    const std::size_t at = std::min(nextLf_, nextCr_);
    line = text_.substr(pos_, at - pos_);
    if (at == n) {
        lastBreak_.reset();
        pos_ = n;
    } else if (text_[at] == '\r' && at + 1 < n && text_[at + 1] == '\n') {
        lastBreak_ = LineBreak::CrLf;
        pos_ = at + 2;
    } else {
        lastBreak_ = text_[at] == '\r' ? LineBreak::Cr : LineBreak::Lf;
        pos_ = at + 1;
    }
    return true;
}

std::vector<std::string_view> splitTextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    LineSplitter splitter(text);
    for (std::string_view line; splitter.next(line);) lines.push_back(line);
    return lines;
}

} // namespace kivora
