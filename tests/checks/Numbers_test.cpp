// Exact numbers and dates as the rules read them.
#include "checks/BigUnsigned.h"
#include "checks/XsValues.h"

#include <gtest/gtest.h>

using namespace kivora;

namespace {

XsDecimal dec(const char* text) {
    const auto d = XsDecimal::parse(text);
    if (!d) throw std::logic_error(std::string("not a decimal: ") + text);
    return *d;
}

} // namespace

TEST(XsDecimal, ReadsTheXmlSchemaFormOnly) {
    const std::pair<const char*, const char*> valid[] = {
        {"0", "0"}, {"-0", "0"}, {"+1.50", "1.5"}, {".5", "0.5"}, {"5.", "5"}, {"000123.4500", "123.45"}, {"-0.004", "-0.004"},
        {"123456789012345678901234567890.12", "123456789012345678901234567890.12"},
    };
    for (const auto& [text, canonical] : valid) EXPECT_EQ(dec(text).toString(), canonical) << text;
    for (const char* text : {"", " ", "1e3", "1E3", "1,50", "1 000", "+-1", "--1", "1.2.3", ".", "+", "0x10", "12a", " 12", "\xD9\xA1"})
        EXPECT_FALSE(XsDecimal::parse(text).has_value()) << text;
    EXPECT_FALSE(XsDecimal::parse(std::string(XsDecimal::kMaxDigits + 1, '9')).has_value());
}

TEST(XsDecimal, AddsAndMultipliesExactlyWhereDoublesDoNot) {
    EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.3"));
    EXPECT_EQ((dec("123456789012345678901234567890.01") + dec("0.01")).toString(), "123456789012345678901234567890.02");
    EXPECT_EQ((dec("99999999999999999999.99") * dec("21")).toString(), "2099999999999999999999.79");
    EXPECT_EQ((dec("-2.5") - dec("-2.5")).toString(), "0");
    EXPECT_EQ(dec("1.50"), dec("1.5"));
    EXPECT_LT(dec("-1"), dec("-0.999999999999999999999"));
    EXPECT_GT(dec("10000000000000000000000000000001"), dec("10000000000000000000000000000000.9"));
    EXPECT_EQ(dec("12.5").shiftedRight(2).toString(), "0.125");
}

TEST(XsDecimal, RoundsHalvesTowardPositiveInfinityAsXPathDoes) {
    const std::tuple<const char*, int, const char*> cases[] = {
        {"2.345", 2, "2.35"}, {"-2.345", 2, "-2.34"}, {"2.344", 2, "2.34"}, {"-2.346", 2, "-2.35"}, {"0.005", 2, "0.01"},
        {"-0.005", 2, "0"}, {"2.5", 0, "3"}, {"-2.5", 0, "-2"}, {"-0.4", 0, "0"}, {"7", 2, "7"},
        {"12345678901234567890.125", 2, "12345678901234567890.13"},
    };
    for (const auto& [text, places, result] : cases) EXPECT_EQ(dec(text).rounded(places).toString(), result) << text;
}

TEST(BigUnsigned, KeepsEveryDigitOfLongNumbers) {
    const BigUnsigned a = BigUnsigned::fromDigits("123456789012345678901234567890");
    EXPECT_EQ((a * a).toString(), "15241578753238836750495351562536198787501905199875019052100");
    EXPECT_EQ((a + BigUnsigned(1)).toString(), "123456789012345678901234567891");
    EXPECT_EQ(a.shiftedLeftDecimal(11).toString(), "12345678901234567890123456789000000000000");
    BigUnsigned rest;
    EXPECT_EQ(a.shiftedRightDecimal(25, &rest).toString(), "12345");
    EXPECT_EQ(rest.toString(), "6789012345678901234567890");
    EXPECT_EQ(BigUnsigned::fromDigits("000").toString(), "0");
    // IBAN GB82 WEST 1234 5698 7654 32: the rearranged number is 1 modulo 97.
    const char* iban = "3214282912345698765432161182";
    EXPECT_EQ(BigUnsigned::modOfDigits(iban, 97), 1u);
    EXPECT_EQ(BigUnsigned::fromDigits(iban).mod(97), 1u);
}

TEST(XsDate, AcceptsOnlyRealDates) {
    for (const char* text : {"2024-02-29", "2024-02-29Z", "2024-02-29+01:00", " 2024-01-31 ", "12024-01-01", "2000-02-29"})
        EXPECT_TRUE(XsDate::parse(text).has_value()) << text;
    for (const char* text : {"2023-02-29", "1900-02-29", "2024-13-01", "2024-1-01", "24-01-01", "2024-01-32", "2024/01/01",
                             "2024-01-01T00:00:00", "", "2024-01-01+15:00", "0000-01-01", "02024-01-01", "tomorrow"})
        EXPECT_FALSE(XsDate::parse(text).has_value()) << text;
    EXPECT_LT(*XsDate::parse("2023-12-31"), *XsDate::parse("2024-01-01"));
}

TEST(CharactersAfterPoint, CountsCharactersNotBytes) {
    EXPECT_EQ(charactersAfterPoint("12"), 0u);
    EXPECT_EQ(charactersAfterPoint("12.345"), 3u);
    EXPECT_EQ(charactersAfterPoint("12.5\xE2\x82\xAC"), 2u);  // "12.5€"
    EXPECT_EQ(charactersAfterPoint("1.2.3"), 3u);
}
