#pragma once
// Column bookkeeping for the raw-text view (Memo1): how many columns each line
// takes, which byte a column falls on, and, while wrapping, on which screen row
// each line starts. Lines are UTF-8 bytes; a byte that is not part of a valid
// sequence counts as one character of its own (shown as U+FFFD). Every
// character takes one column of the monospace grid; a tab runs to the next
// multiple of kTabWidth.
//
// The point of the class is that nothing here costs time in proportion to a
// line's length once the line is measured: ASCII lines without tabs map columns
// to bytes directly, and long lines of any other kind keep a mark every few
// hundred characters, so a lookup decodes at most one stretch between marks.
//
// Nor does it cost memory per line for the common case: a plain line (ASCII
// without tabs) is as wide as it is long, so only the other lines keep what was
// measured, and wrapped rows are counted per group of lines. The lines are read
// through the LineAt given to reset() and replaced(), which must stay valid and
// show the lines as they are now.

#include "base/Utf8.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kivora {

// A character's place in a line: its first byte and the column it starts on.
struct ColumnPos {
    std::size_t byte = 0;
    std::uint64_t column = 0;
};

class TextViewLines {
public:
    static constexpr int kTabWidth = 8;
    // Lines from this many bytes on keep marks instead of being decoded from their start.
    static constexpr std::size_t kLongLine = 4096;
    // Characters between two marks of a long line.
    static constexpr std::uint64_t kMarkEvery = 256;

    TextViewLines();
    ~TextViewLines();
    TextViewLines(const TextViewLines&) = delete;
    TextViewLines& operator=(const TextViewLines&) = delete;

    // Measures every line afresh.
    // `lineAt(k)` gives line k's bytes.
    using LineAt = std::function<std::string_view(std::size_t)>;
    void reset(std::size_t count, LineAt lineAt);
    void reset(const std::vector<std::string>& lines) {
        reset(lines.size(), [&](std::size_t k) { return std::string_view(lines[k]); });
    }
    std::size_t count() const { return count_; }

    std::uint64_t columns(std::size_t line) const;
    // The widest line's columns.
    std::uint64_t widest();

    // The character that covers `column` of the line (`text` is the line's bytes);
    // past the end: the line's end.
    ColumnPos atColumn(std::string_view text, std::size_t line, std::uint64_t column);
    // The column a boundary of the line starts on.
    std::uint64_t columnOf(std::string_view text, std::size_t line, std::size_t byte);

    // One line changed in place: `removed` bytes at `pos` were replaced by
    // `inserted`; `text` is the line as it is now.
    void edited(std::string_view text, std::size_t line, std::size_t pos, std::string_view removed,
                std::string_view inserted);
    // The `oldCount` lines from `first` on were replaced by `newCount` lines,
    // which `lines` (the whole document now) holds from `first` on.
    void replaced(LineAt lineAt, std::size_t first, std::size_t oldCount, std::size_t newCount);
    void replaced(const std::vector<std::string>& lines, std::size_t first, std::size_t oldCount, std::size_t newCount) {
        replaced([&](std::size_t k) { return std::string_view(lines[k]); }, first, oldCount, newCount);
    }

    // Wrapping at `width` columns; 0 switches wrapping off (one row a line).
    void setWrapWidth(std::uint64_t width);
    std::uint64_t wrapWidth() const { return wrap_; }
    std::uint64_t rowsOf(std::size_t line) const;
    std::uint64_t rowCount() const;
    std::uint64_t firstRow(std::size_t line) const;
    // The line that shows screen row `row` (the last line when past the end).
    std::size_t lineAtRow(std::uint64_t row) const;

private:
    struct Mark {
        std::size_t byte;
        std::uint64_t column;
    };
    struct Shape {
        std::uint64_t cols = 0;
        bool ascii = true;     // no byte from 0x80 on
        bool tabs = false;     // holds a tab
        bool invalid = false;  // holds a byte outside any valid sequence
        std::unique_ptr<std::vector<Mark>> marks;  // long lines that are not plain ASCII, built on demand
        bool plain() const { return ascii && !tabs; }
    };

    void measure(std::string_view text, Shape& shape, bool withMarks) const;
    // Measures lines [from, to): the widest line follows them, and those that are
    // not plain are appended to `lines` and `shapes`.
    void measureLines(std::size_t from, std::size_t to, std::vector<std::uint64_t>& lines, std::vector<Shape>& shapes);
    // The shape kept for a line that is not plain; null for a plain line.
    Shape* oddShape(std::size_t line);
    const Shape* oddShape(std::size_t line) const;
    // Keeps `shape` as the line's, or forgets the line's entry when the shape is plain.
    void store(std::size_t line, Shape&& shape);
    const std::vector<Mark>& marksOf(std::string_view text, std::size_t line, Shape& shape);
    ColumnPos walkToColumn(std::string_view text, ColumnPos from, std::uint64_t column) const;
    std::uint64_t walkToByte(std::string_view text, ColumnPos from, std::size_t byte) const;
    void columnsChanged(std::size_t line, std::uint64_t before, std::uint64_t after);
    std::uint64_t rowsFor(std::uint64_t cols) const { return cols == 0 ? 1 : (cols + wrap_ - 1) / wrap_; }
    void rebuildRows();
    void addRows(std::size_t line, std::int64_t delta);

    static constexpr std::size_t kRowGroup = 64;  // lines counted together while wrapping

    LineAt lineAt_;
    std::size_t count_ = 0;
    std::vector<std::uint64_t> oddLines_;  // lines that are not plain, ascending
    std::vector<Shape> odd_;               // their shapes, parallel to oddLines_
    std::uint64_t widest_ = 0;
    std::size_t widestLine_ = 0;  // a line as wide as widest_
    bool widestStale_ = false;
    std::uint64_t wrap_ = 0;
    std::vector<std::uint64_t> rowTree_;  // Fenwick tree of rows per group of kRowGroup lines while wrapping
    std::uint64_t rowTotal_ = 0;
};

} // namespace kivora
