/*
 * Turns raw XML text into comparable values: dates, space-normalized strings and a count of
 * decimals. The functions share no state and go byte by byte, which works for UTF-8 because the
 * characters they look for are ASCII. XsDate::parse trims its input, then consumes it from the
 * left and gives nullopt at the first part that does not fit.
 */
#include "checks/XsValues.h"

#include <algorithm>

namespace kivora {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::string_view trimXmlSpace(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && isXmlSpace(text[b])) ++b;
    while (e > b && isXmlSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

std::string normalizeSpace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (char c : text) {
        if (isXmlSpace(c)) {
            // The space is only remembered here and written before the next character, so white
            // space at either end leaves nothing: "  a \t b " becomes "a b".
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) out += ' ';
        pendingSpace = false;
        out += c;
    }
    return out;
}

std::size_t charactersAfterPoint(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return 0;
    std::size_t count = 0;
    for (std::size_t i = dot + 1; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;  // UTF-8 lead bytes only
    return count;
}

std::optional<XsDate> XsDate::parse(std::string_view text) {
    text = trimXmlSpace(text);
    bool negativeYear = false;
    if (!text.empty() && text[0] == '-') {
        negativeYear = true;
        text.remove_prefix(1);
    }
    std::size_t i = 0;
    while (i < text.size() && isDigit(text[i])) ++i;
    // At most 12 digits keeps the year well inside 64 bits. A leading zero is allowed only in a
    // four-digit year: 0999 passes, 02024 does not.
    if (i < 4 || i > 12 || (i > 4 && text[0] == '0')) return std::nullopt;
    std::int64_t year = 0;
    for (std::size_t k = 0; k < i; ++k) year = year * 10 + (text[k] - '0');
    if (year == 0) return std::nullopt;
    text.remove_prefix(i);
    auto twoDigits = [&](int& out) {
        if (text.size() < 3 || text[0] != '-' || !isDigit(text[1]) || !isDigit(text[2])) return false;
        out = (text[1] - '0') * 10 + (text[2] - '0');
        text.remove_prefix(3);
        return true;
    };
    XsDate d;
    d.year = negativeYear ? -year : year;
    if (!twoDigits(d.month) || !twoDigits(d.day)) return std::nullopt;
    if (d.month < 1 || d.month > 12 || d.day < 1) return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Leap years by the Gregorian rule on the year as written.
    const std::int64_t y = d.year < 0 ? -d.year : d.year;
    // So 1900 is not a leap year, while 2000 and 2024 are.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int maxDay = d.month == 2 && leap ? 29 : kDays[d.month - 1];
    if (d.day > maxDay) return std::nullopt;
    // Time zone: nothing, Z, or ±hh:mm with hh:mm at most 14:00.
    if (text.empty()) return d;
    if (text == "Z") return d;
    if (text.size() == 6 && (text[0] == '+' || text[0] == '-') && text[3] == ':' && isDigit(text[1]) && isDigit(text[2]) &&
        isDigit(text[4]) && isDigit(text[5])) {
        const int hh = (text[1] - '0') * 10 + (text[2] - '0');
        const int mm = (text[4] - '0') * 10 + (text[5] - '0');
        // The zone is checked but not kept, so 2024-05-01Z and 2024-05-01+02:00 give equal dates.
        // +14:00 passes, +14:01 does not.
        if (mm < 60 && (hh < 14 || (hh == 14 && mm == 0))) return d;
    }
    return std::nullopt;
}

} // namespace kivora
