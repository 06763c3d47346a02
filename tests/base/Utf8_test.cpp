/*
 * Checks decoding and conversion between UTF-8 and UTF-16 in both byte orders, stepping between
 * character boundaries, and trimming of control bytes. The tables give raw bytes beside the
 * expected characters or positions, and most of the weight is on malformed input, which must turn
 * into U+FFFD without stopping the work.
 */
#include "base/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kivora;

TEST(Utf8, DecodingGivesOneReplacementPerBadByte) {
    struct Case { std::string bytes; std::vector<char32_t> chars; bool valid; };
    const std::vector<Case> cases = {
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {'a', 0xE9, 0x20AC, 0x1F600}, true},
        {"\xEF\xBF\xBD", {0xFFFD}, true},                             // U+FFFD itself
        {"\xC0\xAF", {0xFFFD, 0xFFFD}, false},                        // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}, false},            // a surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, false},  // past U+10FFFF
        {"\xE2\x82", {0xFFFD, 0xFFFD}, false},                        // truncated
        {"\xC3(", {0xFFFD, '('}, false},
        {"\x80", {0xFFFD}, false},
    };
    for (const auto& c : cases) {
        std::vector<char32_t> got;
        // There is no step in the loop header: decodeUtf8 moves i past what it read, so it has to
        // advance on bad bytes too or this would not end.
        for (std::size_t i = 0; i < c.bytes.size();) got.push_back(decodeUtf8(c.bytes, i));
        EXPECT_EQ(got, c.chars) << c.bytes;
        // Validity is checked apart from the characters, since a genuine U+FFFD decodes to the
        // same value as a bad byte.
        EXPECT_EQ(utf8::valid(c.bytes), c.valid) << c.bytes;
    }
}

TEST(Utf8, Utf16ConvertsBothWaysWithSurrogatePairs) {
    const std::string text = "<\xC3\xA9>\xE2\x82\xAC\xF0\x9F\x98\x80";
    // The length is given because the text contains zero bytes. Six units of two bytes make 12;
    // U+1F600 takes two of them, D83D and DE00.
    const std::string le("<\0\xE9\0>\0\xAC\x20\x3D\xD8\x00\xDE", 12);
    const std::string be("\0<\0\xE9\0>\x20\xAC\xD8\x3D\xDE\x00", 12);
    EXPECT_EQ(utf8ToUtf16(text, false), le);
    EXPECT_EQ(utf8ToUtf16(text, true), be);
    EXPECT_EQ(utf16ToUtf8(le, false), text);
    EXPECT_EQ(utf16ToUtf8(be, true), text);
    EXPECT_EQ(utf8ToUtf16Units(text), (std::u16string{u'<', u'\u00E9', u'>', u'\u20AC', 0xD83D, 0xDE00}));
    // An unpaired surrogate and an odd last byte become U+FFFD; so does invalid UTF-8 going out.
    EXPECT_EQ(utf16ToUtf8(std::string("\x3D\xD8" "A\0" "B", 5), false), "\xEF\xBF\xBD" "A\xEF\xBF\xBD");
    EXPECT_EQ(utf8ToUtf16Units("\xFF" "a"), (std::u16string{0xFFFD, u'a'}));
}

TEST(Utf8, BoundariesStepOverWholeCharactersAndLoneBytes) {
    const std::string s = "a\xC3\xA9\xFF\xE2\x82\xAC";  // a, é, a lone byte, €: boundaries 0 1 3 4 7
    const std::vector<std::pair<std::size_t, std::size_t>> previous = {{1, 0}, {3, 1}, {4, 3}, {7, 4}};
    for (const auto& [at, before] : previous) EXPECT_EQ(utf8::previous(s, at), before) << at;
    // Indexed by position: 2 is inside é and falls back to 1, 5 and 6 are inside € and fall back
    // to 4, and 8 is past the end and becomes 7.
    const std::size_t snapped[] = {0, 1, 1, 3, 4, 4, 4, 7, 7};
    for (std::size_t at = 0; at < std::size(snapped); ++at) EXPECT_EQ(utf8::snap(s, at), snapped[at]) << at;
    EXPECT_TRUE(utf8::isContinuation('\x82'));
    EXPECT_FALSE(utf8::isContinuation('\xE2'));
}

TEST(Utf8, TrimControlCutsBytesUpToBlankAtBothEnds) {
    // Every byte up to 0x20 goes, from both ends only.
    EXPECT_EQ(trimControl("\x01\t <a> \r\n\x1F"), "<a>");
    EXPECT_EQ(trimControl(" \x7F\xC2\xA0 "), "\x7F\xC2\xA0");  // DEL and no-break space stay
    EXPECT_EQ(trimControl("   "), "");
}
