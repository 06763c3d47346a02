#pragma once
// The XML Schema values the rules compute with: xs:decimal (exact, any length)
// and xs:date, read by the XML Schema lexical rules, and the rounding the
// EN 16931 rules prescribe (XPath round: halves toward positive infinity).

#include "checks/BigUnsigned.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kivora {

class XsDecimal {
public:
    XsDecimal() = default;
    explicit XsDecimal(std::int64_t whole);

    // The lexical form of xs:decimal: an optional sign, digits with at most one
    // decimal point and at least one digit. No exponent, no blanks (the caller
    // trims), no thousands separators. Numbers of more than kMaxDigits digits
    // are refused (a hostile document must not make the checks multiply
    // megabyte-long numbers).
    static std::optional<XsDecimal> parse(std::string_view text);
    static constexpr std::size_t kMaxDigits = 400;

    bool isZero() const { return magnitude_.isZero(); }
    bool isNegative() const { return negative_; }
    std::string toString() const;

    XsDecimal operator-() const;
    XsDecimal abs() const;
    friend XsDecimal operator+(const XsDecimal& a, const XsDecimal& b);
    friend XsDecimal operator-(const XsDecimal& a, const XsDecimal& b) { return a + (-b); }
    friend XsDecimal operator*(const XsDecimal& a, const XsDecimal& b);
    XsDecimal& operator+=(const XsDecimal& b) { return *this = *this + b; }
    XsDecimal& operator-=(const XsDecimal& b) { return *this = *this - b; }

    // The value divided by 10^k (exact).
    XsDecimal shiftedRight(std::uint32_t k) const;
    // XPath fn:round to `places` decimals: the nearest value, halves toward
    // positive infinity (2.345 → 2.35, -2.345 → -2.34).
    XsDecimal rounded(int places) const;

    friend std::strong_ordering operator<=>(const XsDecimal& a, const XsDecimal& b);
    friend bool operator==(const XsDecimal& a, const XsDecimal& b) { return (a <=> b) == 0; }

private:
    void normalize();
    bool negative_ = false;     // never set for zero
    BigUnsigned magnitude_;
    std::uint32_t scale_ = 0;   // digits after the decimal point; no trailing zeros
};

struct XsDate {
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
    // An xs:date: [-]YYYY-MM-DD (a year of four or more digits, a day that exists
    // in its month) with an optional time zone (Z or ±hh:mm), white space around
    // it collapsed.
    static std::optional<XsDate> parse(std::string_view text);
    friend auto operator<=>(const XsDate&, const XsDate&) = default;
};

// The number of characters (not bytes) after the first '.' of a text, as the
// rules count an amount's decimals; 0 when it has no '.'.
std::size_t charactersAfterPoint(std::string_view text);

// XML white space: space, tab, carriage return, line feed.
inline bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// The text without XML white space at both ends.
std::string_view trimXmlSpace(std::string_view text);
// XPath normalize-space: ends trimmed, inner runs of white space as one space.
std::string normalizeSpace(std::string_view text);

} // namespace kivora
