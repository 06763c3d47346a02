/*
 * Works out how wide lines of text are in columns, converts between bytes and columns, and keeps
 * count of the screen rows when lines wrap. A plain line has one column per byte, so nothing is
 * stored for it. Other lines get a Shape, held in two parallel vectors sorted by line. Edits
 * within a line come through edited() and changes to whole lines through replaced(), and both
 * carry the new widths on to the widest line and the row counts. Text is read back through
 * lineAt_, which must match the current lines whenever a plain line's width is asked for.
 */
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
    // The XOR turns a tab byte into zero, and the subtraction then borrows into the top bit of a
    // zero byte. One such bit, or one byte from 0x80 on, makes the result nonzero.
    const std::uint64_t t = w ^ kTabs;
    return ((w & kHigh) | ((t - kOnes) & ~t & kHigh)) == 0;
}

// A column already on a stop moves on by a full tab width, so a tab is never zero columns wide.
inline std::uint64_t nextTabStop(std::uint64_t column) {
    return (column / TextViewLines::kTabWidth + 1) * TextViewLines::kTabWidth;
}

// Counts the bytes that start a character. This agrees with decoding only for valid UTF-8, so
// edited() uses it only after ruling out invalid bytes.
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

// Walks the line once to fill in the shape. Marks are byte and column pairs at character
// boundaries, at least kMarkEvery characters apart, from which later lookups can start instead of
// from the beginning of the line.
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
        // Eight bytes that are neither tabs nor non-ASCII are eight characters and eight columns,
        // so they can be taken in one step.
        while (i + 8 <= n && plainWord(p + i)) {
            i += 8;
            col += 8;
            chars += 8;
            if (marks && chars - lastMark >= kMarkEvery) {
                marks->push_back({i, col});
                lastMark = chars;
            }
        }
        // The fast loop may have used up the text, and reading p[i] would then run past its end.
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
            // A valid character from 0x80 on takes at least two bytes, so an advance of one byte
            // means an invalid byte that stands as its own character.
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
    // In a plain line the column equals the byte, so marks would add nothing.
    if (shape.plain()) shape.marks.reset();
}

// The pointer goes into odd_ and holds only until store(), replaced() or reset() changes that
// vector. Null means the line is plain.
TextViewLines::Shape* TextViewLines::oddShape(std::size_t line) {
    const auto it = std::lower_bound(oddLines_.begin(), oddLines_.end(), static_cast<std::uint64_t>(line));
    if (it == oddLines_.end() || *it != line) return nullptr;
    return &odd_[static_cast<std::size_t>(it - oddLines_.begin())];
}

const TextViewLines::Shape* TextViewLines::oddShape(std::size_t line) const {
    return const_cast<TextViewLines*>(this)->oddShape(line);
}

// Keeps oddLines_ and odd_ in step: the same index in both belongs to the same line. A shape that
// has become plain is taken out, since absence is what marks a line as plain.
void TextViewLines::store(std::size_t line, Shape&& shape) {
    const auto it = std::lower_bound(oddLines_.begin(), oddLines_.end(), static_cast<std::uint64_t>(line));
    const auto at = it - oddLines_.begin();
    const bool known = it != oddLines_.end() && *it == line;
    if (shape.plain()) {
        if (known) {
            oddLines_.erase(it);
            odd_.erase(odd_.begin() + at);
        }
    } else if (known) {
        odd_[static_cast<std::size_t>(at)] = std::move(shape);
    } else {
        oddLines_.insert(it, line);
        odd_.insert(odd_.begin() + at, std::move(shape));
    }
}

std::uint64_t TextViewLines::columns(std::size_t line) const {
    if (const Shape* s = oddShape(line)) return s->cols;
    return lineAt_(line).size();
}

void TextViewLines::reset(std::size_t count, LineAt lineAt) {
    lineAt_ = std::move(lineAt);
    count_ = count;
    oddLines_.clear();
    odd_.clear();
    widest_ = 0;
    widestLine_ = 0;
    widestStale_ = false;
    // Needs lineAt_ already set, and must come before rebuildRows(), which reads the widths found
    // here.
    measureLines(0, count, oddLines_, odd_);
    if (wrap_) rebuildRows();
}

// Appends the odd lines in ascending order, which both callers rely on to keep oddLines_ sorted.
// It only ever raises widest_; lowering it is left to widest().
void TextViewLines::measureLines(std::size_t from, std::size_t to, std::vector<std::uint64_t>& lines,
                                 std::vector<Shape>& shapes) {
    for (std::size_t k = from; k < to; ++k) {
        const std::string_view line = lineAt_(k);
        Shape shape;
        measure(line, shape, line.size() >= kLongLine);
        if (shape.cols > widest_) {
            widest_ = shape.cols;
            widestLine_ = k;
        }
        if (!shape.plain()) {
            lines.push_back(k);
            shapes.push_back(std::move(shape));
        }
    }
}

// Scans all lines only when the widest one has shrunk or gone. Until then widest_ may be too large
// but never too small.
std::uint64_t TextViewLines::widest() {
    if (widestStale_) {
        widest_ = 0;
        widestLine_ = 0;
        for (std::size_t k = 0; k < count_; ++k) {
            const std::uint64_t cols = columns(k);
            if (cols > widest_) {
                widest_ = cols;
                widestLine_ = k;
            }
        }
        widestStale_ = false;
    }
    return widest_;
}

const std::vector<TextViewLines::Mark>& TextViewLines::marksOf(std::string_view text, std::size_t line, Shape& shape) {
    if (!shape.marks) {
        const std::uint64_t before = shape.cols;
        measure(text, shape, true);
        // measure() drops the marks if the line turns out to be plain, so an empty list is put in
        // place for the reference returned below.
        if (!shape.marks) shape.marks = std::make_unique<std::vector<Mark>>();
        columnsChanged(line, before, shape.cols);
    }
    return *shape.marks;
}

// Returns the last character boundary at or before the column, so a column inside a tab gives the
// tab's start. In "aéb", column 2 gives byte 3. The starting place must be a boundary not past the
// column.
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

// A byte inside a multibyte character gives the column after that character, since the loop takes
// characters whole.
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
    Shape* s = oddShape(line);
    if (!s) {
        const auto b = static_cast<std::size_t>(std::min<std::uint64_t>(column, text.size()));
        return {b, b};
    }
    if (text.size() >= kLongLine) {
        const auto& marks = marksOf(text, line, *s);
        // Finds the first mark past the column; the one before it, or the line's start, is the
        // nearest place to walk from.
        auto it = std::upper_bound(marks.begin(), marks.end(), column,
                                   [](std::uint64_t c, const Mark& m) { return c < m.column; });
        const ColumnPos from = it == marks.begin() ? ColumnPos{} : ColumnPos{(it - 1)->byte, (it - 1)->column};
        return walkToColumn(text, from, column);
    }
    return walkToColumn(text, {}, column);
}

std::uint64_t TextViewLines::columnOf(std::string_view text, std::size_t line, std::size_t byte) {
    byte = std::min(byte, text.size());
    Shape* s = oddShape(line);
    if (!s) return byte;
    if (text.size() >= kLongLine) {
        const auto& marks = marksOf(text, line, *s);
        auto it = std::upper_bound(marks.begin(), marks.end(), byte,
                                   [](std::size_t b, const Mark& m) { return b < m.byte; });
        const ColumnPos from = it == marks.begin() ? ColumnPos{} : ColumnPos{(it - 1)->byte, (it - 1)->column};
        return walkToByte(text, from, byte);
    }
    return walkToByte(text, {}, byte);
}

// Expects `text` to be the line after the edit, with `inserted` at `pos` where `removed` used to
// be. Takes the cheapest way that is still exact: the byte length for a line that stays plain, a
// new measure where tabs or invalid bytes are involved, and otherwise a difference in characters.
void TextViewLines::edited(std::string_view text, std::size_t line, std::size_t pos, std::string_view removed,
                           std::string_view inserted) {
    // Subtracting first cannot wrap, as the text contains what was inserted: 12 bytes now, with 3
    // inserted and 1 removed, were 10 before.
    const std::size_t oldSize = text.size() - inserted.size() + removed.size();
    Shape s;
    if (Shape* known = oddShape(line)) s = std::move(*known);
    else s.cols = oldSize;  // a plain line: as wide as it was long
    const std::uint64_t before = s.cols;
    const bool insAscii = asciiOnly(inserted);
    const bool insTabs = inserted.find('\t') != std::string_view::npos;
    if (s.plain() && insAscii && !insTabs) {
        s.cols = text.size();
    } else if (s.tabs || s.invalid || insTabs || !utf8::valid(inserted)) {
        // A tab's width depends on where it lands and invalid bytes can pair
        // up anew at the joint: measure the line again.
        measure(text, s, text.size() >= kLongLine);
    } else {
        // Valid UTF-8 without tabs on both sides: a column is a character, and the
        // text around the change keeps its characters.
        const auto delta =
            static_cast<std::int64_t>(characters(inserted)) - static_cast<std::int64_t>(characters(removed));
        if (text.size() >= kLongLine) {
            if (s.plain() && oldSize >= kMarkEvery) {
                // The line was plain ASCII (column == byte): its marks cost nothing to write down.
                s.marks = std::make_unique<std::vector<Mark>>();
                s.marks->reserve(oldSize / kMarkEvery + 1);
                for (std::size_t k = kMarkEvery; k < oldSize; k += kMarkEvery) s.marks->push_back({k, k});
            }
            if (s.marks && inserted.size() > 64 * kMarkEvery) {
                // Marks are not made for inserted text, so keeping the old ones would leave a gap
                // that lookups had to walk through.
                s.marks.reset();  // a long stretch without marks: rebuilt when needed
            } else if (s.marks) {
                const std::size_t removedEnd = pos + removed.size();
                auto& m = *s.marks;
                std::size_t out = 0;
                for (std::size_t k = 0; k < m.size(); ++k) {
                    Mark mark = m[k];
                    // These boundaries went with the removed text. A mark exactly at `pos` stays
                    // as it is, since nothing before it changed.
                    if (mark.byte > pos && mark.byte < removedEnd) continue;
                    if (mark.byte >= removedEnd && mark.byte > pos) {
                        // Bytes and columns shift by different amounts. Replacing "é" with "xyz"
                        // moves a later mark from byte 300, column 290 to byte 301, column 292.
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
        // Removing the last non-ASCII character does not set this back. The line then stays among
        // the odd ones, with its width still right.
        s.ascii = s.ascii && insAscii;
        s.cols = static_cast<std::uint64_t>(static_cast<std::int64_t>(s.cols) + delta);
        if (s.plain()) s.marks.reset();
    }
    const std::uint64_t after = s.cols;
    store(line, std::move(s));
    columnsChanged(line, before, after);
}

// Replaces `oldCount` lines from `first` on by `newCount` lines, which `lineAt` must already
// return.
void TextViewLines::replaced(LineAt lineAt, std::size_t first, std::size_t oldCount, std::size_t newCount) {
    lineAt_ = std::move(lineAt);
    const auto delta = static_cast<std::int64_t>(newCount) - static_cast<std::int64_t>(oldCount);
    // The widest line may be among those that went.
    if (widestLine_ >= first && widestLine_ < first + oldCount) widestStale_ = true;
    else if (widestLine_ >= first + oldCount) widestLine_ = static_cast<std::size_t>(static_cast<std::int64_t>(widestLine_) + delta);
    // Shapes of the lines that went are dropped, those after them move along.
    const auto from = std::lower_bound(oddLines_.begin(), oddLines_.end(), static_cast<std::uint64_t>(first));
    const auto to = std::lower_bound(from, oddLines_.end(), static_cast<std::uint64_t>(first + oldCount));
    const auto at = from - oddLines_.begin();
    for (auto it = to; it != oddLines_.end(); ++it) *it = static_cast<std::uint64_t>(static_cast<std::int64_t>(*it) + delta);
    // Goes before the erase in oddLines_, which would invalidate `to`.
    odd_.erase(odd_.begin() + at, odd_.begin() + (to - oddLines_.begin()));
    oddLines_.erase(from, to);
    count_ = static_cast<std::size_t>(static_cast<std::int64_t>(count_) + delta);
    std::vector<std::uint64_t> freshLines;
    std::vector<Shape> fresh;
    measureLines(first, first + newCount, freshLines, fresh);
    // The fresh lines all lie from `first` up to the shifted ones, so inserting them here keeps
    // the order.
    oddLines_.insert(oddLines_.begin() + at, freshLines.begin(), freshLines.end());
    odd_.insert(odd_.begin() + at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    // Lines after the change may now fall into other groups, so single row counts cannot be
    // patched.
    if (wrap_) rebuildRows();
}

void TextViewLines::columnsChanged(std::size_t line, std::uint64_t before, std::uint64_t after) {
    if (after > widest_) {
        widest_ = after;
        widestLine_ = line;
    } else if (line == widestLine_ && after < before) {
        // The next widest line is unknown without a scan, which waits until widest() is called.
        widestStale_ = true;
    }
    if (wrap_) {
        const auto d = static_cast<std::int64_t>(rowsFor(after)) - static_cast<std::int64_t>(rowsFor(before));
        if (d) addRows(line, d);
    }
}

// A width of 0 turns wrapping off; the row tree exists only while wrapping is on.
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
    return wrap_ ? rowsFor(columns(line)) : 1;
}

// Builds a Fenwick tree over groups of kRowGroup lines, counted from 1, in one pass. `i & (~i +
// 1)` is the lowest set bit of i, so slot 6 passes its sum to slot 8. Parents have higher numbers,
// so a slot is complete once its own rows are added.
void TextViewLines::rebuildRows() {
    const std::size_t groups = (count_ + kRowGroup - 1) / kRowGroup;
    rowTree_.assign(groups + 1, 0);
    rowTotal_ = 0;
    for (std::size_t i = 1; i <= groups; ++i) {
        std::uint64_t r = 0;
        for (std::size_t k = (i - 1) * kRowGroup; k < std::min(count_, i * kRowGroup); ++k) r += rowsOf(k);
        rowTotal_ += r;
        rowTree_[i] += r;
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= groups) rowTree_[parent] += rowTree_[i];
    }
}

void TextViewLines::addRows(std::size_t line, std::int64_t delta) {
    rowTotal_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(rowTotal_) + delta);
    // Updates each slot that covers the line's group: with 8 groups, a change in slot 3 also goes
    // to 4 and 8.
    for (std::size_t i = line / kRowGroup + 1; i < rowTree_.size(); i += i & (~i + 1))
        rowTree_[i] = static_cast<std::uint64_t>(static_cast<std::int64_t>(rowTree_[i]) + delta);
}

std::uint64_t TextViewLines::rowCount() const {
    return wrap_ ? rowTotal_ : count_;
}

// Adds up the whole groups before the line from the tree, then the remaining lines one by one. A
// line at or past count_ gives the total number of rows.
std::uint64_t TextViewLines::firstRow(std::size_t line) const {
    if (!wrap_) return line;
    line = std::min(line, count_);
    const std::size_t group = line / kRowGroup;
    std::uint64_t sum = 0;
    for (std::size_t i = group; i > 0; i -= i & (~i + 1)) sum += rowTree_[i];
    for (std::size_t k = group * kRowGroup; k < line; ++k) sum += rowsOf(k);
    return sum;
}

std::size_t TextViewLines::lineAtRow(std::uint64_t row) const {
    const std::size_t n = count_;
    if (n == 0) return 0;
    if (!wrap_) return static_cast<std::size_t>(std::min<std::uint64_t>(row, n - 1));
    // The last group whose rows all lie before `row`, then line by line within the next.
    const std::size_t groups = rowTree_.size() - 1;
    std::size_t pos = 0;
    std::size_t step = 1;
    while (step * 2 <= groups) step *= 2;
    for (; step; step /= 2) {
        // With `<=`, a row just past a group's end belongs to the next group. With 5 groups of 10
        // rows and row 25, slot 4 (40) is too much, slot 2 (20) is taken, and slot 3 (10) exceeds
        // the 5 left, so the search goes on in the third group.
        if (pos + step <= groups && rowTree_[pos + step] <= row) {
            pos += step;
            row -= rowTree_[pos];
        }
    }
    std::size_t line = pos * kRowGroup;
    while (line + 1 < n) {
        const std::uint64_t r = rowsOf(line);
        if (row < r) break;
        row -= r;
        ++line;
    }
    // A row past the end can leave `line` beyond the last line, so it is held to that one.
    return std::min(line, n - 1);
}

} // namespace kivora
