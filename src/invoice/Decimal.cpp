#include "invoice/Decimal.h"

#include <algorithm>
#include <ostream>
#include <vector>

namespace kivora {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string withoutLeadingZeros(std::string digits) {
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return "0";
    if (first > 0) digits.erase(0, first);
    return digits;
}

// Magnitudes are digit strings without leading zeros.
int compareMagnitudes(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string addMagnitudes(const std::string& a, const std::string& b) {
    std::string sum;
    sum.resize(std::max(a.size(), b.size()) + 1);
    std::size_t i = a.size(), j = b.size(), k = sum.size();
    int carry = 0;
    while (k > 0) {
        int d = carry;
        if (i > 0) d += a[--i] - '0';
        if (j > 0) d += b[--j] - '0';
        sum[--k] = static_cast<char>('0' + d % 10);
        carry = d / 10;
    }
    return withoutLeadingZeros(std::move(sum));
}

// a - b where a >= b.
std::string subtractMagnitudes(const std::string& a, const std::string& b) {
    std::string difference = a;
    std::size_t j = b.size();
    int borrow = 0;
    for (std::size_t i = a.size(); i > 0; --i) {
        int d = (a[i - 1] - '0') - borrow - (j > 0 ? b[--j] - '0' : 0);
        borrow = d < 0 ? 1 : 0;
        if (d < 0) d += 10;
        difference[i - 1] = static_cast<char>('0' + d);
    }
    return withoutLeadingZeros(std::move(difference));
}

std::string multiplyMagnitudes(const std::string& a, const std::string& b) {
    if (a == "0" || b == "0") return "0";
    std::vector<std::uint32_t> acc(a.size() + b.size(), 0);
    for (std::size_t i = a.size(); i > 0; --i) {
        const std::uint32_t x = static_cast<std::uint32_t>(a[i - 1] - '0');
        if (x == 0) continue;
        std::uint32_t carry = 0;
        std::size_t k = i + b.size();
        for (std::size_t j = b.size(); j > 0; --j, --k) {
            const std::uint32_t t = acc[k - 1] + x * static_cast<std::uint32_t>(b[j - 1] - '0') + carry;
            acc[k - 1] = t % 10;
            carry = t / 10;
        }
        while (carry != 0) {
            const std::uint32_t t = acc[k - 1] + carry;
            acc[k - 1] = t % 10;
            carry = t / 10;
            --k;
        }
    }
    std::string product(acc.size(), '0');
    for (std::size_t i = 0; i < acc.size(); ++i) product[i] = static_cast<char>('0' + acc[i]);
    return withoutLeadingZeros(std::move(product));
}

// The magnitude scaled up to `scale` fraction digits (scale >= current).
std::string widened(const std::string& digits, std::int32_t from, std::int32_t to) {
    if (digits == "0" || to == from) return digits;
    return digits + std::string(static_cast<std::size_t>(to - from), '0');
}

} // namespace

Decimal::Decimal(std::int64_t value) {
    negative_ = value < 0;
    // Through unsigned arithmetic so that INT64_MIN has a magnitude too.
    std::uint64_t magnitude = negative_ ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    digits_ = std::move(digits);
    normalise();
}

Decimal::Decimal(bool negative, std::string digits, std::int32_t scale)
    : negative_(negative), digits_(withoutLeadingZeros(std::move(digits))), scale_(scale) {
    normalise();
}

void Decimal::normalise() {
    if (isZero()) negative_ = false;
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string digits;
    std::size_t fraction = 0;
    bool point = false;
    std::size_t written = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            if (++written > kMaxDigits) return std::nullopt;
            if (!(digits.empty() && c == '0')) digits.push_back(c);
            if (point) ++fraction;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (written == 0) return std::nullopt;
    // Leading zeros are skipped while the fraction length still counts them:
    // "0.05" is the digits "5" at scale 2.
    if (digits.empty()) digits.push_back('0');
    return Decimal(negative, std::move(digits), static_cast<std::int32_t>(fraction));
}

std::string Decimal::toString() const {
    std::string padded = digits_;
    const std::size_t scale = static_cast<std::size_t>(scale_);
    if (padded.size() <= scale) padded.insert(0, scale + 1 - padded.size(), '0');
    std::string out;
    out.reserve(padded.size() + 2);
    if (negative_) out.push_back('-');
    out.append(padded, 0, padded.size() - scale);
    if (scale > 0) {
        out.push_back('.');
        out.append(padded, padded.size() - scale, scale);
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const Decimal& d) { return out << d.toString(); }

Decimal Decimal::operator-() const {
    Decimal r = *this;
    r.negative_ = !negative_;
    r.normalise();
    return r;
}

Decimal Decimal::abs() const {
    Decimal r = *this;
    r.negative_ = false;
    return r;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    const std::int32_t scale = std::max(a.scale_, b.scale_);
    const std::string x = widened(a.digits_, a.scale_, scale);
    const std::string y = widened(b.digits_, b.scale_, scale);
    if (a.negative_ == b.negative_) return Decimal(a.negative_, addMagnitudes(x, y), scale);
    const int c = compareMagnitudes(x, y);
    if (c == 0) return Decimal(false, "0", scale);
    if (c > 0) return Decimal(a.negative_, subtractMagnitudes(x, y), scale);
    return Decimal(b.negative_, subtractMagnitudes(y, x), scale);
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

Decimal operator*(const Decimal& a, const Decimal& b) {
    return Decimal(a.negative_ != b.negative_, multiplyMagnitudes(a.digits_, b.digits_), a.scale_ + b.scale_);
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    if (a.negative_ != b.negative_) return a.negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
    const std::int32_t scale = std::max(a.scale_, b.scale_);
    const int c = compareMagnitudes(widened(a.digits_, a.scale_, scale), widened(b.digits_, b.scale_, scale));
    const int signedC = a.negative_ ? -c : c;
    return signedC < 0 ? std::strong_ordering::less
                       : (signedC > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

Decimal Decimal::rounded(int decimals, Rounding mode) const {
    if (decimals < 0) decimals = 0;
    if (scale_ <= decimals) return Decimal(negative_, widened(digits_, scale_, decimals), decimals);
    const std::size_t drop = static_cast<std::size_t>(scale_ - decimals);
    // Pad so that the kept part is never empty.
    std::string padded = digits_;
    if (padded.size() <= drop) padded.insert(0, drop + 1 - padded.size(), '0');
    std::string kept = padded.substr(0, padded.size() - drop);
    const std::string_view dropped(padded.data() + kept.size(), drop);
    const char first = dropped[0];
    const bool restNonZero = dropped.find_first_not_of('0', 1) != std::string_view::npos;
    bool up;
    if (first != '5') up = first > '5';
    else if (restNonZero) up = true;
    else up = mode == Rounding::HalfAwayFromZero || !negative_;  // an exact half
    if (up) kept = addMagnitudes(withoutLeadingZeros(std::move(kept)), "1");
    return Decimal(negative_, std::move(kept), decimals);
}

} // namespace kivora
