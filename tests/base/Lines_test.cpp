/*
 * Checks that text is cut into lines at CR LF, LF and a lone CR, and that the break ending each
 * line is reported with it. A table runs every text through both the step-by-step LineSplitter and
 * splitTextLines, which must agree; a second case checks that lines point into the text instead of
 * being copies.
 */
#include "base/Lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace kivora;

TEST(LineSplitter, EveryBreakKindEndsALineAndNoEmptyLineFollowsTheLast) {
    using Split = std::vector<std::pair<std::string, std::optional<LineBreak>>>;
    struct Case { std::string text; Split lines; };
    const auto none = std::nullopt;
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {{"a", none}}},
        {"\r\n", {{"", LineBreak::CrLf}}},
        {"a\r\nb\r\n", {{"a", LineBreak::CrLf}, {"b", LineBreak::CrLf}}},
        {"a\nb", {{"a", LineBreak::Lf}, {"b", none}}},
        {"a\rb\r", {{"a", LineBreak::Cr}, {"b", LineBreak::Cr}}},
        {"a\n\rb", {{"a", LineBreak::Lf}, {"", LineBreak::Cr}, {"b", none}}},  // LF then a lone CR: two breaks
        {"a\r\r\n", {{"a", LineBreak::Cr}, {"", LineBreak::CrLf}}},
        {"a\n\n", {{"a", LineBreak::Lf}, {"", LineBreak::Lf}}},
        {"\n\rx\r\n\ny", {{"", LineBreak::Lf}, {"", LineBreak::Cr}, {"x", LineBreak::CrLf}, {"", LineBreak::Lf},
                          {"y", none}}},
    };
    for (const auto& c : cases) {
        Split got;
        LineSplitter splitter(c.text);
        // lastBreak() is read right after next() because it tells of the line just given; it is
        // empty for a last line that has no break.
        for (std::string_view line; splitter.next(line);) got.emplace_back(std::string(line), splitter.lastBreak());
        EXPECT_EQ(got, c.lines) << "text: " << c.text;
        std::vector<std::string> plain;
        for (std::string_view l : splitTextLines(c.text)) plain.emplace_back(l);
        // Stops here on a different count, since the loop below indexes both lists by the same k.
        ASSERT_EQ(plain.size(), c.lines.size());
        for (std::size_t k = 0; k < plain.size(); ++k) EXPECT_EQ(plain[k], c.lines[k].first);
    }
}

TEST(LineSplitter, LinesAreViewsIntoTheText) {
    const std::string text = std::string(100000, 'x') + "\r\n" + std::string(3, 'y');
    LineSplitter splitter(text);
    std::string_view line;
    ASSERT_TRUE(splitter.next(line));
    EXPECT_EQ(line.data(), text.data());
    EXPECT_EQ(line.size(), 100000u);
    ASSERT_TRUE(splitter.next(line));
    // The second line starts after 100000 letters and the two bytes of CR LF, at 100002.
    EXPECT_EQ(line.data(), text.data() + 100002);
    EXPECT_FALSE(splitter.next(line));
}
