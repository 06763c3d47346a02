#include "checks/XsValues.h"

#include <algorithm>

namespace kivora {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Both magnitudes at the larger of the two scales.
std::pair<BigUnsigned, BigUnsigned> aligned(const BigUnsigned& a, std::uint32_t sa, const BigUnsigned& b, std::uint32_t sb) {
    if (sa == sb) return {a, b};
    if (sa < sb) return {a.shiftedLeftDecimal(sb - sa), b};
    return {a, b.shiftedLeftDecimal(sa - sb)};
}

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

XsDecimal::XsDecimal(std::int64_t whole) {
    negative_ = whole < 0;
    const std::uint64_t m = negative_ ? 0u - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
    magnitude_ = BigUnsigned(m);
}

std::optional<XsDecimal> XsDecimal::parse(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (!std::all_of(whole.begin(), whole.end(), isDigit) || !std::all_of(fraction.begin(), fraction.end(), isDigit))
        return std::nullopt;
    if (whole.size() + fraction.size() > kMaxDigits) return std::nullopt;
    std::string digits;
    digits.reserve(whole.size() + fraction.size());
    digits.append(whole);
    digits.append(fraction);
    XsDecimal d;
    d.magnitude_ = BigUnsigned::fromDigits(digits);
    d.scale_ = static_cast<std::uint32_t>(fraction.size());
    d.negative_ = negative;
    d.normalize();
    return d;
}

void XsDecimal::normalize() {
    if (magnitude_.isZero()) {
        negative_ = false;
        scale_ = 0;
        return;
    }
    // Drop trailing zeros of the fraction: 1.50 and 1.5 are one value.
    std::uint32_t zeros = 0;
    while (zeros < scale_ && magnitude_.mod(10u) == 0) {
        magnitude_ = magnitude_.shiftedRightDecimal(1);
        ++zeros;
    }
    scale_ -= zeros;
}

std::string XsDecimal::toString() const {
    std::string digits = magnitude_.toString();
    if (scale_ > 0) {
        if (digits.size() <= scale_) digits.insert(0, scale_ - digits.size() + 1, '0');
        digits.insert(digits.size() - scale_, 1, '.');
    }
    return negative_ ? "-" + digits : digits;
}

XsDecimal XsDecimal::operator-() const {
    XsDecimal r = *this;
    if (!r.isZero()) r.negative_ = !r.negative_;
    return r;
}

XsDecimal XsDecimal::abs() const {
    XsDecimal r = *this;
    r.negative_ = false;
    return r;
}

XsDecimal operator+(const XsDecimal& a, const XsDecimal& b) {
    auto [ma, mb] = aligned(a.magnitude_, a.scale_, b.magnitude_, b.scale_);
    XsDecimal r;
    r.scale_ = std::max(a.scale_, b.scale_);
    if (a.negative_ == b.negative_) {
        r.magnitude_ = ma + mb;
        r.negative_ = a.negative_;
    } else if (ma >= mb) {
        r.magnitude_ = ma - mb;
        r.negative_ = a.negative_;
    } else {
        r.magnitude_ = mb - ma;
        r.negative_ = b.negative_;
    }
    r.normalize();
    return r;
}

XsDecimal operator*(const XsDecimal& a, const XsDecimal& b) {
    XsDecimal r;
    r.magnitude_ = a.magnitude_ * b.magnitude_;
    r.scale_ = a.scale_ + b.scale_;
    r.negative_ = a.negative_ != b.negative_;
    r.normalize();
    return r;
}

XsDecimal XsDecimal::shiftedRight(std::uint32_t k) const {
    XsDecimal r = *this;
    r.scale_ += k;
    r.normalize();
    return r;
}

XsDecimal XsDecimal::rounded(int places) const {
    if (places < 0 || scale_ <= static_cast<std::uint32_t>(places)) return *this;
    const std::uint32_t k = scale_ - static_cast<std::uint32_t>(places);
    const BigUnsigned half = BigUnsigned(5).shiftedLeftDecimal(k - 1);
    XsDecimal r;
    r.scale_ = static_cast<std::uint32_t>(places);
    if (!negative_) {
        r.magnitude_ = (magnitude_ + half).shiftedRightDecimal(k);
    } else if (magnitude_ > half) {
        // floor(-m + half) over 10^k = -ceil((m - half) / 10^k)
        BigUnsigned rest;
        BigUnsigned q = (magnitude_ - half).shiftedRightDecimal(k, &rest);
        if (!rest.isZero()) q += BigUnsigned(1);
        r.magnitude_ = q;
        r.negative_ = true;
    }  // else: -m + half >= 0 and below 10^k, which rounds to zero
    r.normalize();
    return r;
}

std::strong_ordering operator<=>(const XsDecimal& a, const XsDecimal& b) {
    if (a.negative_ != b.negative_) return a.negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
    auto [ma, mb] = aligned(a.magnitude_, a.scale_, b.magnitude_, b.scale_);
    const std::strong_ordering byMagnitude = ma <=> mb;
    if (!a.negative_) return byMagnitude;
    return 0 <=> byMagnitude;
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
        if (mm < 60 && (hh < 14 || (hh == 14 && mm == 0))) return d;
    }
    return std::nullopt;
}

} // namespace kivora
