#include "base/Ascii.h"

#include <gtest/gtest.h>

using namespace kivora;

TEST(Ascii, UpperCaseTestsTouchAsciiLettersOnly) {
    EXPECT_EQ(upperAscii("cbc:Name \xC3\xA9z"), "CBC:NAME \xC3\xA9Z");
    struct Case { const char* text; const char* part; bool found; };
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
