#pragma once
// Splitting a text into lines: a line ends at CR LF, a lone LF or a lone CR,
// the break is never part of the line, and a text that ends in a break has no
// empty line after it. The one splitter the document text, the settings and
// language files and the attachment scan share.

#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace kivora {

// The kind of a line break.
enum class LineBreak { CrLf, Lf, Cr };

class LineSplitter {
public:
    explicit LineSplitter(std::string_view text) : text_(text), nextLf_(find('\n', 0)), nextCr_(find('\r', 0)) {}
    // The next line; false after the last one.
    bool next(std::string_view& line) {
        const std::size_t n = text_.size();
        if (pos_ >= n) return false;
        if (nextLf_ < pos_) nextLf_ = find('\n', pos_);
        if (nextCr_ < pos_) nextCr_ = find('\r', pos_);
        const std::size_t at = nextLf_ < nextCr_ ? nextLf_ : nextCr_;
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
    // The break that ended the line next() gave last; none when the text ended it.
    std::optional<LineBreak> lastBreak() const { return lastBreak_; }

private:
    // The next c from `from` on, or the end.
    std::size_t find(char c, std::size_t from) const {
        const void* at = from < text_.size() ? std::memchr(text_.data() + from, c, text_.size() - from) : nullptr;
        return at ? static_cast<std::size_t>(static_cast<const char*>(at) - text_.data()) : text_.size();
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    // The next LF and CR from where the scan stands, so that a text with only
    // one kind of break is still scanned once.
    std::size_t nextLf_, nextCr_;
    std::optional<LineBreak> lastBreak_;
};

// Every line of a text, as views into it.
std::vector<std::string_view> splitTextLines(std::string_view text);

} // namespace kivora
