#include "documents/TextViewLines.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace kivora {

namespace {

constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kTabs = 0x0909090909090909ULL;

// True when none of the 8 bytes is from 0x80 on or a tab.
inline bool plainWord(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    const std::uint64_t t = w ^ kTabs;
    return ((w & kHigh) | ((t - kOnes) & ~t & kHigh)) == 0;
}

inline std::uint64_t nextTabStop(std::uint64_t column) {
    return (column / TextViewLines::kTabWidth + 1) * TextViewLines::kTabWidth;
}

std::uint64_t characters(std::string_view s) {
    std::uint64_t n = 0;
    for (const char c : s) n += !utf8::isContinuation(c);
    return n;
}

bool asciiOnly(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

} // namespace

TextViewLines::TextViewLines() = default;
TextViewLines::~TextViewLines() = default;

void TextViewLines::measure(std::string_view text, Shape& shape, bool withMarks) const {
    shape.ascii = true;
    shape.tabs = false;
    shape.invalid = false;
    std::vector<Mark>* marks = nullptr;
    if (withMarks) {
        shape.marks = std::make_unique<std::vector<Mark>>();
        marks = shape.marks.get();
    } else {
        shape.marks.reset();
    }
    const char* p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    std::uint64_t col = 0, chars = 0, lastMark = 0;
    while (i < n) {
        while (i + 8 <= n && plainWord(p + i)) {
            i += 8;
            col += 8;
            chars += 8;
            if (marks && chars - lastMark >= kMarkEvery) {
                marks->push_back({i, col});
                lastMark = chars;
            }
        }
        if (i >= n) break;
        const auto b = static_cast<unsigned char>(p[i]);
        if (b < 0x80) {
            if (b == '\t') {
                shape.tabs = true;
                col = nextTabStop(col);
            } else {
                ++col;
            }
            ++i;
        } else {
            shape.ascii = false;
            const std::size_t at = i;
            decodeUtf8(text, i);
            if (i == at + 1) shape.invalid = true;
            ++col;
        }
        ++chars;
        if (marks && chars - lastMark >= kMarkEvery && i < n) {
            marks->push_back({i, col});
            lastMark = chars;
        }
    }
    shape.cols = col;
    if (shape.plain()) shape.marks.reset();
}

void TextViewLines::reset(std::size_t count, const LineAt& lineAt) {
    shapes_.clear();
    shapes_.resize(count);
    widest_ = 0;
    widestStale_ = false;
    for (std::size_t k = 0; k < count; ++k) {
        const std::string_view line = lineAt(k);
        measure(line, shapes_[k], line.size() >= kLongLine);
        widest_ = std::max(widest_, shapes_[k].cols);
    }
    if (wrap_) rebuildRows();
}

std::uint64_t TextViewLines::widest() {
    if (widestStale_) {
        widest_ = 0;
        for (const Shape& s : shapes_) widest_ = std::max(widest_, s.cols);
        widestStale_ = false;
    }
    return widest_;
}

const std::vector<TextViewLines::Mark>& TextViewLines::marksOf(std::string_view text, Shape& shape) {
    if (!shape.marks) {
        const std::uint64_t before = shape.cols;
        measure(text, shape, true);
        if (!shape.marks) shape.marks = std::make_unique<std::vector<Mark>>();
        const auto line = static_cast<std::size_t>(&shape - shapes_.data());
        columnsChanged(line, before);
    }
    return *shape.marks;
}

ColumnPos TextViewLines::walkToColumn(std::string_view text, ColumnPos cur, std::uint64_t column) const {
    const std::size_t n = text.size();
    while (cur.byte < n) {
        const auto b = static_cast<unsigned char>(text[cur.byte]);
        std::size_t j = cur.byte;
        std::uint64_t next;
        if (b < 0x80) {
            next = b == '\t' ? nextTabStop(cur.column) : cur.column + 1;
            ++j;
        } else {
            decodeUtf8(text, j);
            next = cur.column + 1;
        }
        if (next > column) return cur;
        cur = {j, next};
    }
    return cur;
}

std::uint64_t TextViewLines::walkToByte(std::string_view text, ColumnPos cur, std::size_t byte) const {
    const std::size_t end = std::min(byte, text.size());
    while (cur.byte < end) {
        const auto b = static_cast<unsigned char>(text[cur.byte]);
        if (b < 0x80) {
            cur.column = b == '\t' ? nextTabStop(cur.column) : cur.column + 1;
            ++cur.byte;
        } else {
            decodeUtf8(text, cur.byte);
            ++cur.column;
        }
    }
    return cur.column;
}

ColumnPos TextViewLines::atColumn(std::string_view text, std::size_t line, std::uint64_t column) {
    Shape& s = shapes_[line];
    if (!s.plain() && text.size() >= kLongLine) {
        const auto& marks = marksOf(text, s);
        if (!s.plain()) {
            auto it = std::upper_bound(marks.begin(), marks.end(), column,
                                       [](std::uint64_t c, const Mark& m) { return c < m.column; });
            const ColumnPos from = it == marks.begin() ? ColumnPos{} : ColumnPos{(it - 1)->byte, (it - 1)->column};
            return walkToColumn(text, from, column);
        }
    }
    if (s.plain()) {
        const auto b = static_cast<std::size_t>(std::min<std::uint64_t>(column, text.size()));
        return {b, b};
    }
    return walkToColumn(text, {}, column);
}

std::uint64_t TextViewLines::columnOf(std::string_view text, std::size_t line, std::size_t byte) {
    Shape& s = shapes_[line];
    byte = std::min(byte, text.size());
    if (!s.plain() && text.size() >= kLongLine) {
        const auto& marks = marksOf(text, s);
        if (!s.plain()) {
            auto it = std::upper_bound(marks.begin(), marks.end(), byte,
                                       [](std::size_t b, const Mark& m) { return b < m.byte; });
            const ColumnPos from = it == marks.begin() ? ColumnPos{} : ColumnPos{(it - 1)->byte, (it - 1)->column};
            return walkToByte(text, from, byte);
        }
    }
    if (s.plain()) return byte;
    return walkToByte(text, {}, byte);
}

void TextViewLines::edited(std::string_view text, std::size_t line, std::size_t pos, std::string_view removed,
                           std::string_view inserted) {
    Shape& s = shapes_[line];
    const std::uint64_t before = s.cols;
    const bool insAscii = asciiOnly(inserted);
    const bool insTabs = inserted.find('\t') != std::string_view::npos;
    if (s.plain() && insAscii && !insTabs) {
        s.cols = text.size();
        columnsChanged(line, before);
        return;
    }
    if (s.tabs || s.invalid || insTabs || !utf8::valid(inserted)) {
        // A tab's width depends on where it lands and invalid bytes can pair
        // up anew at the joint: measure the line again.
        measure(text, s, text.size() >= kLongLine);
        columnsChanged(line, before);
        return;
    }
    // Valid UTF-8 without tabs on both sides: a column is a character, and the
    // text around the change keeps its characters.
    const auto delta = static_cast<std::int64_t>(characters(inserted)) - static_cast<std::int64_t>(characters(removed));
    const std::size_t oldSize = text.size() - inserted.size() + removed.size();
    if (text.size() >= kLongLine) {
        if (s.plain() && oldSize >= kMarkEvery) {
            // The line was plain ASCII (column == byte): its marks cost nothing to write down.
            s.marks = std::make_unique<std::vector<Mark>>();
            s.marks->reserve(oldSize / kMarkEvery + 1);
            for (std::size_t k = kMarkEvery; k < oldSize; k += kMarkEvery) s.marks->push_back({k, k});
        }
        if (s.marks && inserted.size() > 64 * kMarkEvery) {
            s.marks.reset();  // a long stretch without marks: rebuilt when needed
        } else if (s.marks) {
            const std::size_t removedEnd = pos + removed.size();
            auto& m = *s.marks;
            std::size_t out = 0;
            for (std::size_t k = 0; k < m.size(); ++k) {
                Mark mark = m[k];
                if (mark.byte > pos && mark.byte < removedEnd) continue;
                if (mark.byte >= removedEnd && mark.byte > pos) {
                    mark.byte = mark.byte - removed.size() + inserted.size();
                    mark.column = static_cast<std::uint64_t>(static_cast<std::int64_t>(mark.column) + delta);
                }
                m[out++] = mark;
            }
            m.resize(out);
        }
    } else {
        s.marks.reset();
    }
    s.ascii = s.ascii && insAscii;
    s.cols = static_cast<std::uint64_t>(static_cast<std::int64_t>(s.cols) + delta);
    if (s.plain()) s.marks.reset();
    columnsChanged(line, before);
}

void TextViewLines::replaced(const LineAt& lineAt, std::size_t first, std::size_t oldCount, std::size_t newCount) {
    for (std::size_t k = first; k < first + oldCount; ++k)
        if (shapes_[k].cols >= widest_) widestStale_ = true;
    if (oldCount > newCount) {
        shapes_.erase(shapes_.begin() + static_cast<std::ptrdiff_t>(first + newCount),
                      shapes_.begin() + static_cast<std::ptrdiff_t>(first + oldCount));
    } else if (newCount > oldCount) {
        std::vector<Shape> fresh(newCount - oldCount);
        shapes_.insert(shapes_.begin() + static_cast<std::ptrdiff_t>(first + oldCount),
                       std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    }
    for (std::size_t k = first; k < first + newCount; ++k) {
        const std::string_view line = lineAt(k);
        measure(line, shapes_[k], line.size() >= kLongLine);
        widest_ = std::max(widest_, shapes_[k].cols);
    }
    if (wrap_) rebuildRows();
}

void TextViewLines::columnsChanged(std::size_t line, std::uint64_t before) {
    const std::uint64_t after = shapes_[line].cols;
    if (after > widest_) widest_ = after;
    else if (before == widest_ && after < before) widestStale_ = true;
    if (wrap_) {
        const auto rows = [this](std::uint64_t cols) { return cols == 0 ? 1 : (cols + wrap_ - 1) / wrap_; };
        const auto d = static_cast<std::int64_t>(rows(after)) - static_cast<std::int64_t>(rows(before));
        if (d) addRows(line, d);
    }
}

void TextViewLines::setWrapWidth(std::uint64_t width) {
    if (width == wrap_) return;
    wrap_ = width;
    if (wrap_) rebuildRows();
    else {
        rowTree_.clear();
        rowTree_.shrink_to_fit();
        rowTotal_ = 0;
    }
}

std::uint64_t TextViewLines::rowsOf(std::size_t line) const {
    if (!wrap_) return 1;
    const std::uint64_t cols = shapes_[line].cols;
    return cols == 0 ? 1 : (cols + wrap_ - 1) / wrap_;
}

void TextViewLines::rebuildRows() {
    const std::size_t n = shapes_.size();
    rowTree_.assign(n + 1, 0);
    rowTotal_ = 0;
    for (std::size_t i = 1; i <= n; ++i) {
        const std::uint64_t r = rowsOf(i - 1);
        rowTotal_ += r;
        rowTree_[i] += r;
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= n) rowTree_[parent] += rowTree_[i];
    }
}

void TextViewLines::addRows(std::size_t line, std::int64_t delta) {
    rowTotal_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(rowTotal_) + delta);
    for (std::size_t i = line + 1; i < rowTree_.size(); i += i & (~i + 1))
        rowTree_[i] = static_cast<std::uint64_t>(static_cast<std::int64_t>(rowTree_[i]) + delta);
}

std::uint64_t TextViewLines::rowCount() const {
    return wrap_ ? rowTotal_ : shapes_.size();
}

std::uint64_t TextViewLines::firstRow(std::size_t line) const {
    if (!wrap_) return line;
    std::uint64_t sum = 0;
    for (std::size_t i = std::min(line, shapes_.size()); i > 0; i -= i & (~i + 1)) sum += rowTree_[i];
    return sum;
}

std::size_t TextViewLines::lineAtRow(std::uint64_t row) const {
    const std::size_t n = shapes_.size();
    if (n == 0) return 0;
    if (!wrap_) return static_cast<std::size_t>(std::min<std::uint64_t>(row, n - 1));
    std::size_t pos = 0;
    std::size_t step = 1;
    while (step * 2 <= n) step *= 2;
    for (; step; step /= 2) {
        if (pos + step <= n && rowTree_[pos + step] <= row) {
            pos += step;
            row -= rowTree_[pos];
        }
    }
    return std::min(pos, n - 1);
}

} // namespace kivora
