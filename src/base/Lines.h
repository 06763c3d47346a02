#pragma once
// Splitting a text into lines: a line ends at CR LF, a lone LF or a lone CR,
// the break is never part of the line, and a text that ends in a break has no
// empty line after it. The one splitter the document text, the settings and
// language files and the attachment scan share.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace kivora {

// The kind of a line break.
enum class LineBreak { CrLf, Lf, Cr };

class LineSplitter {
public:
    explicit LineSplitter(std::string_view text);
    // The next line; false after the last one.
    bool next(std::string_view& line);
    // The break that ended the line next() gave last; none when the text ended it.
    std::optional<LineBreak> lastBreak() const { return lastBreak_; }

private:
    std::size_t find(char c, std::size_t from) const;

    std::string_view text_;
    std::size_t pos_ = 0;
    // The next CR and LF from where the scan stands, so that a text with only
    // one kind of break is still scanned once.
    std::size_t nextLf_ = 0, nextCr_ = 0;
    std::optional<LineBreak> lastBreak_;
};

// Every line of a text, as views into it.
std::vector<std::string_view> splitTextLines(std::string_view text);

} // namespace kivora
