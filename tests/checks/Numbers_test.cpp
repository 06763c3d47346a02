// Integers of any length for check digits, and dates as the rules read them.
#include "checks/BigUnsigned.h"
#include "checks/XsValues.h"

#include <gtest/gtest.h>

using namespace kivora;

TEST(BigUnsigned, KeepsEveryDigitOfLongNumbers) {
    const BigUnsigned a = BigUnsigned::fromDigits("123456789012345678901234567890");
    // The square of a 30-digit number has 59 digits here, far beyond any built-in integer.
    EXPECT_EQ((a * a).toString(), "15241578753238836750495351562536198787501905199875019052100");
    EXPECT_EQ((a + BigUnsigned(1)).toString(), "123456789012345678901234567891");
    EXPECT_EQ(a.shiftedLeftDecimal(11).toString(), "12345678901234567890123456789000000000000");
    BigUnsigned rest;
    // Cutting 25 of 30 digits leaves 12345, and the digits cut off come back through the pointer:
    // together they restore the number.
    EXPECT_EQ(a.shiftedRightDecimal(25, &rest).toString(), "12345");
    EXPECT_EQ(rest.toString(), "6789012345678901234567890");
    EXPECT_EQ(BigUnsigned::fromDigits("000").toString(), "0");
    // IBAN GB82 WEST 1234 5698 7654 32: the rearranged number is 1 modulo 97.
    const char* iban = "3214282912345698765432161182";
    EXPECT_EQ(BigUnsigned::modOfDigits(iban, 97), 1u);
    // The same remainder by the other route, from the parsed number instead of its text.
    EXPECT_EQ(BigUnsigned::fromDigits(iban).mod(97), 1u);
}

TEST(XsDate, AcceptsOnlyRealDates) {
    // 2000 is a leap year because 400 divides it; 1900, refused below, is not.
    for (const char* text : {"2024-02-29", "2024-02-29Z", "2024-02-29+01:00", " 2024-01-31 ", "12024-01-01", "2000-02-29"})
        EXPECT_TRUE(XsDate::parse(text).has_value()) << text;
    for (const char* text : {"2023-02-29", "1900-02-29", "2024-13-01", "2024-1-01", "24-01-01", "2024-01-32", "2024/01/01",
                             "2024-01-01T00:00:00", "", "2024-01-01+15:00", "0000-01-01", "02024-01-01", "tomorrow"})
        EXPECT_FALSE(XsDate::parse(text).has_value()) << text;
    // The year decides first, although 12-31 is the later day within a year.
    EXPECT_LT(*XsDate::parse("2023-12-31"), *XsDate::parse("2024-01-01"));
}

TEST(CharactersAfterPoint, CountsCharactersNotBytes) {
    EXPECT_EQ(charactersAfterPoint("12"), 0u);
    EXPECT_EQ(charactersAfterPoint("12.345"), 3u);
    // Four bytes follow the point, but the euro sign's three make one character.
    EXPECT_EQ(charactersAfterPoint("12.5\xE2\x82\xAC"), 2u);  // "12.5€"
    // Counting starts at the first point, so the second one counts too.
    EXPECT_EQ(charactersAfterPoint("1.2.3"), 3u);
}
