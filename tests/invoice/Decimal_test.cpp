/*
 * Pins down how Decimal reads, prints, calculates, compares and rounds numbers. Most tests build
 * their values from text through the helper d and compare the printed result rather than the
 * Decimal itself. That matters because equality ignores trailing zeros, so only the text shows
 * whether the scale is right as well. Many rows use numbers too long for 64 bits, or pairs on
 * either side of 18 digits.
 */
#include "invoice/Decimal.h"

#include <gtest/gtest.h>

#include <string>

using namespace kivora;

namespace {

Decimal d(const char* text) {
    const auto value = Decimal::parse(text);
    // EXPECT rather than ASSERT, as ASSERT can't be used in a function that returns a value. After
    // a failed parse the test goes on with a default Decimal, and this message names the bad text.
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(Decimal());
}

} // namespace

TEST(Decimal, ParsesTheLexicalFormsOfXsDecimalAndKeepsTheWrittenScale) {
    // Each pair is the input and its printed form. A plus sign and extra leading zeros go, a
    // missing zero before the point is added, and zeros at the end of the fraction stay: "007.10"
    // gives "7.10". Zero never keeps a minus sign.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0"}, {"12", "12"}, {"-12", "-12"}, {"+12", "12"}, {"1.50", "1.50"}, {"007.10", "7.10"},
        {"0.05", "0.05"}, {"-0.05", "-0.05"}, {".5", "0.5"}, {"5.", "5"}, {"-0", "0"}, {"-0.00", "0.00"},
        {"123456789012345678901234567890.123456789", "123456789012345678901234567890.123456789"},
        {"-999999999999999999999999999999", "-999999999999999999999999999999"},
    };
    for (const auto& [text, shown] : cases) {
        const auto value = Decimal::parse(text);
        // Must stop the test here, since the next line reads the optional's value.
        ASSERT_TRUE(value.has_value()) << text;
        EXPECT_EQ(value->toString(), shown) << text;
    }
    EXPECT_EQ(d("1.50").scale(), 2);
    EXPECT_EQ(d("5.").scale(), 0);
}

TEST(Decimal, RefusesExponentsBlanksSeparatorsAndEmptyText) {
    // The literal before "5" is split because a hex escape takes in all hex digits that follow, so
    // an unsplit "\xA05" would be read as one escape.
    const char* refused[] = {
        "", " ", "-", "+", ".", "-.", "1e3", "1E3", "1.5e-2", " 1", "1 ", "1 000", "1,50", "1.2.3",
        "--1", "+-1", "0x10", "NaN", "INF", "12a", "\t5", "5\n", "\xC2\xA0" "5", "\xD9\xA3",
    };
    // The quotes in the message make blanks and empty text visible.
    for (const char* text : refused) EXPECT_FALSE(Decimal::parse(text).has_value()) << '"' << text << '"';
}

TEST(Decimal, RefusesNumbersLongerThanTheLimitButAcceptsAnyLengthBelowIt) {
    // Round brackets are needed: they ask for kMaxDigits copies of '9', where braces would make a
    // list of two characters. The limit itself is allowed, and one digit more is refused.
    const std::string longest(Decimal::kMaxDigits, '9');
    ASSERT_TRUE(Decimal::parse(longest).has_value());
    EXPECT_EQ(Decimal::parse(longest)->toString(), longest);
    EXPECT_FALSE(Decimal::parse(longest + "9").has_value());
    // Zeros count too: a scale of a million digits is refused as well.
    EXPECT_FALSE(Decimal::parse("0." + std::string(Decimal::kMaxDigits, '0') + "1").has_value());
}

TEST(Decimal, AddsSubtractsAndMultipliesExactly) {
    struct Case { const char* a; char op; const char* b; const char* result; };
    // The results fix the scale too. Sums and differences take the larger scale of the two, so
    // 0.10 + 0.2 gives 0.30. Products add the scales, so -2.5 * 4.00 has 1 + 2 = 3 decimals and
    // prints as -10.000. A zero result keeps its scale but has no sign.
    const Case cases[] = {
        {"0.1", '+', "0.2", "0.3"},
        {"0.10", '+', "0.2", "0.30"},
        {"1.005", '+', "-1.005", "0.000"},
        {"-5", '+', "3.25", "-1.75"},
        {"5", '-', "7.5", "-2.5"},
        {"-5", '-', "-7.5", "2.5"},
        {"999999999999999999999999999999.99", '+', "0.01", "1000000000000000000000000000000.00"},
        {"100000000000000000000000000000", '-', "0.001", "99999999999999999999999999999.999"},
        {"3", '*', "19.99", "59.97"},
        {"-2.5", '*', "4.00", "-10.000"},
        {"-2.5", '*', "-0.4", "1.00"},
        {"0", '*', "-12.5", "0.0"},
        // Across the 18-digit boundary of the compact form, both ways.
        {"999999999999999999", '+', "1", "1000000000000000000"},
        {"1000000000000000000", '-', "1", "999999999999999999"},
        {"-999999999999999999", '-', "0.000000000000000001", "-999999999999999999.000000000000000001"},
        {"999999999999999999", '*', "999999999999999999", "999999999999999998000000000000000001"},
        {"18446744073709551615", '+', "1", "18446744073709551616"},
        {"123456789012345678901234567890", '*', "987654321098765432109876543210",
         "121932631137021795226185032733622923332237463801111263526900"},
    };
    for (const auto& c : cases) {
        const Decimal a = d(c.a), b = d(c.b);
        // Any sign other than + or - multiplies, so a row with a new operator needs a branch here.
        const Decimal r = c.op == '+' ? a + b : (c.op == '-' ? a - b : a * b);
        EXPECT_EQ(r.toString(), c.result) << c.a << ' ' << c.op << ' ' << c.b;
    }
}

TEST(Decimal, SumsOfManyCentsStayExact) {
    // 0.1 has no exact binary form; ten thousand of them must still make 1000.0.
    Decimal total;
    for (int i = 0; i < 10000; ++i) total += d("0.1");
    EXPECT_EQ(total.toString(), "1000.0");
    EXPECT_EQ(Decimal(-42).toString(), "-42");
    // The magnitude of INT64_MIN is one more than INT64_MAX, so simply negating it in 64 bits
    // would overflow.
    EXPECT_EQ(Decimal(INT64_MIN).toString(), "-9223372036854775808");
}

TEST(Decimal, ComparesByValueNotByWriting) {
    EXPECT_EQ(d("1.5"), d("1.500"));
    EXPECT_EQ(d("-0.0"), d("0"));
    EXPECT_LT(d("-2"), d("-1.99"));
    EXPECT_LT(d("-0.01"), d("0"));
    EXPECT_GT(d("10"), d("9.999"));
    // The scales differ, so comparing the digits alone would put the first number, with its extra
    // digit, above the second.
    EXPECT_LT(d("123456789012345678901234567889.9"), d("123456789012345678901234567890"));
    EXPECT_NE(d("0.1"), d("0.01"));
    EXPECT_LT(d("999999999999999999"), d("1000000000000000000"));
    EXPECT_EQ(d("1000000000000000000.0"), d("1000000000000000000"));
    EXPECT_GT(d("1"), d("0.0000000000000000000000001"));  // widening past 64 bits
}

TEST(Decimal, RoundsToTheRequestedFractionDigits) {
    using R = Decimal::Rounding;
    struct Case { const char* value; int decimals; R mode; const char* result; };
    // HalfUp and HalfAwayFromZero differ only for negative ties: -2.345 lies midway between -2.35
    // and -2.34, and HalfUp takes the higher, -2.34. The result has exactly the decimals asked
    // for, so 7 is padded to 7.00, and a carry may add a digit in front, as in 9.995 to 10.00.
    const Case cases[] = {
        {"2.345", 2, R::HalfUp, "2.35"},
        {"2.344", 2, R::HalfUp, "2.34"},
        {"2.3450001", 2, R::HalfUp, "2.35"},
        {"-2.345", 2, R::HalfUp, "-2.34"},           // halves towards +infinity, as XPath round()
        {"-2.3451", 2, R::HalfUp, "-2.35"},
        {"-2.345", 2, R::HalfAwayFromZero, "-2.35"},
        {"-2.344", 2, R::HalfAwayFromZero, "-2.34"},
        {"9.995", 2, R::HalfUp, "10.00"},
        {"0.005", 2, R::HalfUp, "0.01"},
        {"0.004", 2, R::HalfUp, "0.00"},
        {"-0.004", 2, R::HalfUp, "0.00"},           // never "-0.00"
        {"-0.005", 2, R::HalfUp, "0.00"},
        {"-0.005", 2, R::HalfAwayFromZero, "-0.01"},
        {"0.5", 0, R::HalfUp, "1"},
        {"-0.5", 0, R::HalfUp, "0"},
        {"7", 2, R::HalfUp, "7.00"},
        {"1.5", 3, R::HalfUp, "1.500"},
        {"999999999999999999999999999999.995", 2, R::HalfUp, "1000000000000000000000000000000.00"},
    };
    // The message names the mode because some values, such as -2.345, appear once for each mode.
    for (const auto& c : cases)
        EXPECT_EQ(d(c.value).rounded(c.decimals, c.mode).toString(), c.result)
            << c.value << " to " << c.decimals << (c.mode == R::HalfUp ? " half-up" : " half-away");
}
