/*
 * Checks the column and row bookkeeping of TextViewLines against a slow reference that decodes
 * each line from its start. One test makes random edits to long lines and reports each to the
 * object under test; the other wraps lines at a fixed width and follows the row numbers through an
 * edit and an insertion. The text is changed first and then reported, since the calls take the new
 * line.
 */
#include "documents/TextViewLines.h"

#include "base/Utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace kivora;

namespace {

using Lines = std::vector<std::string>;

// Column of every boundary of a line, decoded from its start (the slow, obvious way).
std::vector<std::pair<std::size_t, std::uint64_t>> boundaries(std::string_view t) {
    std::vector<std::pair<std::size_t, std::uint64_t>> out;
    std::size_t i = 0;
    std::uint64_t col = 0;
    while (true) {
        // Recorded before the end test, so the end of the line counts as a boundary and an empty
        // line yields {0, 0}.
        out.emplace_back(i, col);
        if (i >= t.size()) break;
        if (t[i] == '\t') {
            // A tab goes to the next multiple of the tab width, even from a multiple: with a width
            // of 8, column 2 becomes 8 and column 8 becomes 16.
            col = (col / TextViewLines::kTabWidth + 1) * TextViewLines::kTabWidth;
            ++i;
        } else {
            decodeUtf8(t, i);
            ++col;
        }
    }
    return out;
}

// Every boundary's column and every column's character agree with decoding from the start.
void expectColumnsMatch(TextViewLines& lines, const Lines& text, std::size_t line) {
    const auto b = boundaries(text[line]);
    ASSERT_EQ(lines.columns(line), b.back().second) << "line " << line;
    // The stride varies from 1 to 97 (0, 1, 3, 7, 15, ...), which keeps long lines affordable
    // while hitting uneven offsets.
    for (std::size_t k = 0; k < b.size(); k += 1 + k % 97) {
        ASSERT_EQ(lines.columnOf(text[line], line, b[k].first), b[k].second) << "byte " << b[k].first;
        const ColumnPos at = lines.atColumn(text[line], line, b[k].second);
        ASSERT_EQ(at.byte, b[k].first) << "column " << b[k].second;
    }
}

TEST(TextViewLines, ColumnsStayExactThroughEditsOfLongLines) {
    // Long lines of each kind (plain ASCII, accented, tabs, invalid bytes) take
    // random small edits the way the view makes them; marks must keep up.
    std::mt19937 rng(7);
    Lines text = {std::string(20000, 'A'), std::string(9000, 'x') + "\xC3\xA9" + std::string(9000, 'y'),
                  std::string(5000, 'a') + "\t" + std::string(5000, 'b'), std::string(6000, 'q') + "\xFF\xC3" + "zz",
                  "short \xC3\xA9 line"};
    TextViewLines lines;
    lines.reset(text);
    for (std::size_t l = 0; l < text.size(); ++l) expectColumnsMatch(lines, text, l);
    const char* pieces[] = {"k", "\xC3\xA9", "\xE2\x82\xAC\xE2\x82\xAC", "\t", "0123456789"};
    for (int round = 0; round < 200; ++round) {
        const std::size_t l = rng() % text.size();
        std::string& t = text[l];
        const auto b = boundaries(t);
        const std::size_t from = b[rng() % b.size()].first;
        std::size_t to = from;
        // Boundaries ascend, so the last one within six bytes wins and the removed part never
        // splits a character.
        if (rng() % 2) {
            for (const auto& [byte, col] : b)
                if (byte > from && byte <= from + 6) to = byte;
        }
        // Copied before the replacement, because edited needs the bytes that are gone.
        const std::string removed = t.substr(from, to - from);
        const std::string inserted = rng() % 3 ? pieces[rng() % 5] : "";
        t.replace(from, to - from, inserted);
        lines.edited(t, l, from, removed, inserted);
        expectColumnsMatch(lines, text, l);
    }
    std::uint64_t widest = 0;
    for (std::size_t l = 0; l < text.size(); ++l) widest = std::max(widest, lines.columns(l));
    EXPECT_EQ(lines.widest(), widest);
}

TEST(TextViewLines, WrappedRowsFollowLineWidths) {
    Lines text = {"", std::string(25, 'a'), std::string(10, 'b'), std::string(31, 'c'), "d"};
    TextViewLines lines;
    lines.reset(text);
    lines.setWrapWidth(10);
    // rows: 1, 3, 1, 4, 1
    EXPECT_EQ(lines.rowCount(), 10u);
    EXPECT_EQ(lines.firstRow(3), 5u);
    const std::size_t expected[] = {0, 1, 1, 1, 2, 3, 3, 3, 3, 4};
    for (std::uint64_t row = 0; row < 10; ++row) EXPECT_EQ(lines.lineAtRow(row), expected[row]) << row;
    text[1] = std::string(1, 'x');
    lines.edited(text[1], 1, 0, std::string(25, 'a'), "x");
    EXPECT_EQ(lines.rowCount(), 8u);
    EXPECT_EQ(lines.lineAtRow(2), 2u);
    text.insert(text.begin() + 2, std::string(40, 'n'));
    lines.replaced(text, 2, 0, 1);
    EXPECT_EQ(lines.rowCount(), 12u);
    EXPECT_EQ(lines.firstRow(3), 6u);
}

} // namespace
