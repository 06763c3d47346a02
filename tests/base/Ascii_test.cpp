/*
 * Checks the ASCII-only case folding behind upperAscii, upperContains, upperFind and upperEquals,
 * then holds contains to the answers of std::string_view::find on texts of 4095, 4096 and 20000
 * characters.
 */
#include "base/Ascii.h"

#include <gtest/gtest.h>

using namespace kivora;

TEST(Ascii, UpperCaseTestsTouchAsciiLettersOnly) {
    EXPECT_EQ(upperAscii("cbc:Name \xC3\xA9z"), "CBC:NAME \xC3\xA9Z");
    struct Case { const char* text; const char* part; bool found; };
    // Each part is already in upper case, so only the text needs folding for a match.
    const Case cases[] = {
        {"cbc:PayableAmount currencyID=\"EUR\"", "PAYABLEAMOUNT", true},
        {"cbc:PayableRoundingAmount", "PAYABLEAMOUNT", false},
        {"cac:party", "PARTY", true},
        {"abc", "ABCD", false},
        {"xxABAB", "ABAB", true},
        {"\xC3\xA9", "\xC3\x89", false},  // é is not upper-cased to É
        {"anything", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(upperContains(c.text, c.part), c.found) << c.text << " / " << c.part;
    EXPECT_EQ(upperFind("xmlns:cac xmlns:cbc", "XMLNS:CBC"), 10u);
    EXPECT_TRUE(upperEquals("cac:Party", "CAC:PARTY"));
    EXPECT_FALSE(upperEquals("cac:Party ", "CAC:PARTY"));
}

// A long text is searched another way than a short one; both find the same.
TEST(Ascii, ContainsAgreesWithFindOnLongTexts) {
    std::string base64;
    // Steps of 7 reach all 64 letters in each block of 64, and k / 64 shifts every block by one: k
    // = 0 gives A, 1 gives H, 64 gives B. Neighbours always differ, so ABB cannot occur.
    for (int k = 0; base64.size() < 20000; ++k) base64 += static_cast<char>("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[(k * 7 + k / 64) % 64]);
    const std::string tail = base64.substr(base64.size() - 9);
    // These 12 characters span 4090 to 4101, past the end of both shorter texts, where they must
    // not be found.
    const std::string across = base64.substr(4090, 12);
    for (const std::string_view text : {std::string_view(base64), std::string_view(base64).substr(0, 4095),
                                        std::string_view(base64).substr(0, 4096)}) {
        for (const std::string_view part : {std::string_view(), std::string_view("IssueDate"), std::string_view(tail),
                                            std::string_view(across), std::string_view(base64).substr(0, 1),
                                            std::string_view("ABB"), std::string_view(base64)}) {
            EXPECT_EQ(contains(text, part), text.find(part) != std::string_view::npos)
                << text.size() << " " << part.substr(0, 20);
        }
    }
}
