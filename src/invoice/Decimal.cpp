/*
 * Does exact decimal arithmetic on a sign, a whole-number magnitude and a count of fraction
 * digits, so 1.50 is held as 150 with scale 2. Addition and comparison first bring both operands
 * to the larger scale, then work on the magnitudes as whole numbers. Each operation tries 64-bit
 * arithmetic and falls back to schoolbook routines on digit strings when an operand is long or a
 * step overflows. Results go through the private constructors, which choose the storage form and
 * clear the sign of zero; the comparisons rely on both.
 */
#include "invoice/Decimal.h"

#include <algorithm>
#include <ostream>
#include <vector>

namespace kivora {

namespace {

// Must stay equal to the largest number of kSmallDigits digits, because the two private
// constructors test the one or the other to choose between small_ and big_.
constexpr std::uint64_t kSmallLimit = 999'999'999'999'999'999ull;  // 18 nines

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Keeps one "0" when nothing else is left, so a magnitude is never an empty string.
std::string withoutLeadingZeros(std::string digits) {
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return "0";
    if (first > 0) digits.erase(0, first);
    return digits;
}

// Magnitudes are digit strings without leading zeros.
int compareMagnitudes(const std::string& a, const std::string& b) {
    // Without leading zeros the longer string is the larger number; only equal lengths can be
    // compared as text. Plain text order would put "9" above "10".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string addMagnitudes(const std::string& a, const std::string& b) {
    std::string sum;
    // One digit more than the longer operand leaves room for the last carry: 95 + 7 fills "102",
    // while 12 + 7 gives "019" and the zero is stripped at the end.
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
    // Runs over all of a even after b is used up, since a borrow can travel to the front: 1000 - 1
    // becomes "0999", then "999".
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
    // A product has at most as many digits as both factors together. Cells hold single digits,
    // most significant first.
    std::vector<std::uint32_t> acc(a.size() + b.size(), 0);
    for (std::size_t i = a.size(); i > 0; --i) {
        const std::uint32_t x = static_cast<std::uint32_t>(a[i - 1] - '0');
        if (x == 0) continue;
        std::uint32_t carry = 0;
        // The digits a[i - 1] and b[j - 1] meet in cell i + j - 1, so each row starts one cell
        // further left than the row before it.
        std::size_t k = i + b.size();
        for (std::size_t j = b.size(); j > 0; --j, --k) {
            // At most 9 + 81 + 9 = 99, so the carry stays a single digit.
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

// The magnitude scaled up from one scale to a larger one.
std::string widened(const std::string& digits, std::int32_t from, std::int32_t to) {
    // Zero is returned as it is, since appending zeros to "0" would break the rule against leading
    // zeros that compareMagnitudes depends on.
    if (digits == "0" || to == from) return digits;
    return digits + std::string(static_cast<std::size_t>(to - from), '0');
}

// value * 10^k, or false when it does not fit 64 bits.
bool widenedSmall(std::uint64_t value, std::int32_t k, std::uint64_t& out) {
    // After a failure out holds no usable value, so callers must take the string path.
    out = value;
    for (std::int32_t i = 0; i < k; ++i)
        if (__builtin_mul_overflow(out, 10u, &out)) return false;
    return true;
}

std::string digitsOf(std::uint64_t value) {
    // The largest 64-bit value has exactly 20 digits. They are produced last digit first and
    // reversed on return.
    char buffer[20];
    std::size_t n = 0;
    do {
        buffer[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return std::string(std::make_reverse_iterator(buffer + n), std::make_reverse_iterator(buffer));
}

} // namespace

Decimal::Decimal(std::int64_t value)
    // Through unsigned arithmetic so that INT64_MIN has a magnitude too.
    : Decimal(value < 0, value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value), 0) {}

Decimal::Decimal(bool negative, std::uint64_t magnitude, std::int32_t scale) : scale_(scale), negative_(negative) {
    if (magnitude <= kSmallLimit) small_ = magnitude;
    else big_ = std::make_unique<std::string>(digitsOf(magnitude));
    normalise();
}

Decimal::Decimal(bool negative, std::string digits, std::int32_t scale) : scale_(scale), negative_(negative) {
    digits = withoutLeadingZeros(std::move(digits));
    if (digits.size() <= kSmallDigits) {
        for (const char c : digits) small_ = small_ * 10 + static_cast<std::uint64_t>(c - '0');
    } else {
        big_ = std::make_unique<std::string>(std::move(digits));
    }
    normalise();
}

Decimal::Decimal(const Decimal& other)
    : small_(other.small_), big_(other.big_ ? std::make_unique<std::string>(*other.big_) : nullptr),
      scale_(other.scale_), negative_(other.negative_) {}

Decimal& Decimal::operator=(const Decimal& other) {
    // The copy is completed before the move, so a failed allocation leaves this object unchanged.
    if (this != &other) *this = Decimal(other);
    return *this;
}

std::string Decimal::digits() const { return big_ ? *big_ : digitsOf(small_); }

// Keeps zero non-negative, which lets the ordering operator decide on signs alone when they
// differ.
void Decimal::normalise() {
    if (isZero()) negative_ = false;
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint64_t small = 0;
    std::size_t significant = 0;  // digits from the first non-zero one
    std::size_t fraction = 0;
    std::size_t written = 0;
    bool point = false;
    for (std::size_t k = i; k < text.size(); ++k) {
        const char c = text[k];
        if (isDigit(c)) {
            // Leading and trailing zeros count towards the limit too.
            if (++written > kMaxDigits) return std::nullopt;
            if (significant > 0 || c != '0') {
                // Digits past the 18th are only counted, so small cannot overflow; the text is
                // then read again below to collect them all.
                if (++significant <= kSmallDigits) small = small * 10 + static_cast<std::uint64_t>(c - '0');
            }
            if (point) ++fraction;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (written == 0) return std::nullopt;
    const auto scale = static_cast<std::int32_t>(fraction);
    if (significant <= kSmallDigits) return Decimal(negative, small, scale);
    std::string digits;
    digits.reserve(written);
    for (std::size_t k = i; k < text.size(); ++k)
        if (isDigit(text[k])) digits.push_back(text[k]);
    return Decimal(negative, std::move(digits), scale);
}

std::string Decimal::toString() const {
    std::string padded = digits();
    const std::size_t scale = static_cast<std::size_t>(scale_);
    // Guarantees a digit before the point: magnitude 5 with scale 2 is padded to "005" and written
    // "0.05".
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
    std::uint64_t x = 0, y = 0;
    if (!a.big_ && !b.big_ && widenedSmall(a.small_, scale - a.scale_, x) && widenedSmall(b.small_, scale - b.scale_, y)) {
        if (a.negative_ == b.negative_) {
            std::uint64_t sum = 0;
            // A sum above 18 digits that still fits 64 bits is accepted here; the constructor
            // moves it to big_.
            if (!__builtin_add_overflow(x, y, &sum)) return Decimal(a.negative_, sum, scale);
        } else {
            return x >= y ? Decimal(a.negative_, x - y, scale) : Decimal(b.negative_, y - x, scale);
        }
    }
    const std::string xs = widened(a.digits(), a.scale_, scale);
    const std::string ys = widened(b.digits(), b.scale_, scale);
    if (a.negative_ == b.negative_) return Decimal(a.negative_, addMagnitudes(xs, ys), scale);
    const int c = compareMagnitudes(xs, ys);
    if (c == 0) return Decimal(false, std::uint64_t{0}, scale);
    if (c > 0) return Decimal(a.negative_, subtractMagnitudes(xs, ys), scale);
    return Decimal(b.negative_, subtractMagnitudes(ys, xs), scale);
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

Decimal operator*(const Decimal& a, const Decimal& b) {
    const bool negative = a.negative_ != b.negative_;
    const std::int32_t scale = a.scale_ + b.scale_;
    std::uint64_t product = 0;
    if (!a.big_ && !b.big_ && !__builtin_mul_overflow(a.small_, b.small_, &product))
        return Decimal(negative, product, scale);
    return Decimal(negative, multiplyMagnitudes(a.digits(), b.digits()), scale);
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    if (a.negative_ != b.negative_) return a.negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
    const std::int32_t scale = std::max(a.scale_, b.scale_);
    int c;
    std::uint64_t x = 0, y = 0;
    if (!a.big_ && !b.big_ && widenedSmall(a.small_, scale - a.scale_, x) && widenedSmall(b.small_, scale - b.scale_, y))
        c = x < y ? -1 : (x > y ? 1 : 0);
    else
        c = compareMagnitudes(widened(a.digits(), a.scale_, scale), widened(b.digits(), b.scale_, scale));
    // Among negatives the larger magnitude is the smaller number: -3 against -2 has c = 1 and
    // yields less.
    const int signedC = a.negative_ ? -c : c;
    return signedC < 0 ? std::strong_ordering::less
                       : (signedC > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

Decimal Decimal::rounded(int decimals, Rounding mode) const {
    if (decimals < 0) decimals = 0;
    if (scale_ <= decimals) return Decimal(negative_, widened(digits(), scale_, decimals), decimals);
    const std::size_t drop = static_cast<std::size_t>(scale_ - decimals);
    // Pad so that the kept part is never empty.
    std::string padded = digits();
    if (padded.size() <= drop) padded.insert(0, drop + 1 - padded.size(), '0');
    std::string kept = padded.substr(0, padded.size() - drop);
    const std::string_view dropped(padded.data() + kept.size(), drop);
    const char first = dropped[0];
    // With a single dropped digit the search starts past the end and finds nothing, which counts
    // as no remainder.
    const bool restNonZero = dropped.find_first_not_of('0', 1) != std::string_view::npos;
    // Up means a larger magnitude, hence away from zero. For -2.345 to two decimals, HalfUp keeps
    // 234 and gives -2.34, while HalfAwayFromZero gives 235.
    bool up;
    if (first != '5') up = first > '5';
    else if (restNonZero) up = true;
    else up = mode == Rounding::HalfAwayFromZero || !negative_;  // an exact half
    // The carry may lengthen the number: 0.996 to two decimals keeps "099" or "99" as 99, which
    // becomes 100 and reads 1.00.
    if (up) kept = addMagnitudes(withoutLeadingZeros(std::move(kept)), "1");
    return Decimal(negative_, std::move(kept), decimals);
}

} // namespace kivora
