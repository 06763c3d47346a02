#pragma once
// XML Schema values as the rules read them: xs:date, white space, and the
// decimals an amount is written with. (Numbers are the model's exact Decimal.)

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kivora {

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
