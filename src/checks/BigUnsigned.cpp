/*
 * Does exact decimal arithmetic on vectors of base 10^9 limbs, each holding nine decimal digits.
 * Zero is the empty vector, and isZero, equality and ordering all depend on that, so operations
 * that can leave zero limbs on top end in trim. Because the base is a power of ten, decimal shifts
 * move whole limbs and then multiply or divide by a small power of ten. Intermediate sums and
 * products are sized to fit their integer type before being reduced by the base.
 */
#include "checks/BigUnsigned.h"

#include <algorithm>

namespace kivora {

namespace {

// Indexed by k % 9 in the decimal shifts. 10^9 is not needed, since nine places are one whole
// limb.
constexpr std::uint32_t kPow10[] = {1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u};

} // namespace

// Zero leaves limbs_ empty. 12345678901 becomes the limbs 345678901 and 12; the largest 64-bit
// value needs three.
BigUnsigned::BigUnsigned(std::uint64_t value) {
    while (value != 0) {
        limbs_.push_back(static_cast<std::uint32_t>(value % kBase));
        value /= kBase;
    }
}

BigUnsigned BigUnsigned::fromDigits(std::string_view digits) {
    BigUnsigned n;
    // Upper bound on the limbs: 24 digits reserve 24 / 9 + 1 = 3.
    n.limbs_.reserve(digits.size() / 9 + 1);
    // Limbs from the right end, nine digits at a time.
    std::size_t end = digits.size();
    while (end > 0) {
        // The last group taken is the leftmost one and may be shorter than nine digits.
        const std::size_t begin = end >= 9 ? end - 9 : 0;
        std::uint32_t limb = 0;
        for (std::size_t i = begin; i < end; ++i) limb = limb * 10 + static_cast<std::uint32_t>(digits[i] - '0');
        n.limbs_.push_back(limb);
        end = begin;
    }
    // Leading zeros in the text can fill whole limbs: "000000000012" gives 12 and 0, and the 0
    // must go.
    n.trim();
    return n;
}

std::string BigUnsigned::toString() const {
    if (limbs_.empty()) return "0";
    std::string out = std::to_string(limbs_.back());
    for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
        const std::string part = std::to_string(limbs_[i]);
        // Limbs below the top one need their inner zeros: limbs 5 and 1 print as "1" followed by
        // "000000005". A limb is below 10^9, so the count cannot go negative.
        out.append(9 - part.size(), '0');
        out += part;
    }
    return out;
}

void BigUnsigned::trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

BigUnsigned& BigUnsigned::operator+=(const BigUnsigned& other) {
    if (limbs_.size() < other.limbs_.size()) limbs_.resize(other.limbs_.size(), 0);
    std::uint32_t carry = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
        // At most 999999999 * 2 + 1 = 1999999999, which fits 32 bits.
        std::uint32_t sum = limbs_[i] + carry + (i < other.limbs_.size() ? other.limbs_[i] : 0u);
        carry = sum >= kBase ? 1u : 0u;
        if (carry) sum -= kBase;
        limbs_[i] = sum;
        // Past the end of other and with no carry, the remaining limbs stay as they are.
        if (carry == 0 && i >= other.limbs_.size()) break;
    }
    if (carry) limbs_.push_back(carry);
    return *this;
}

BigUnsigned& BigUnsigned::operator-=(const BigUnsigned& other) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
        // Signed 64-bit, because the difference can fall to -1000000000 before kBase is added
        // back.
        std::int64_t d = static_cast<std::int64_t>(limbs_[i]) - borrow - (i < other.limbs_.size() ? other.limbs_[i] : 0);
        borrow = d < 0 ? 1 : 0;
        if (borrow) d += kBase;
        limbs_[i] = static_cast<std::uint32_t>(d);
        if (borrow == 0 && i >= other.limbs_.size()) break;
    }
    // 1000000000 - 1 leaves the limbs 999999999 and 0, so the top one is dropped.
    trim();
    return *this;
}

BigUnsigned operator*(const BigUnsigned& a, const BigUnsigned& b) {
    BigUnsigned r;
    if (a.isZero() || b.isZero()) return r;
    // A product never has more limbs than both factors together.
    std::vector<std::uint64_t> acc(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
            // The worst case is (10^9 - 1)^2 + 2 * (10^9 - 1) = 10^18 - 1, which fits 64 bits, so
            // each step can be reduced at once.
            const std::uint64_t cur = acc[i + j] + static_cast<std::uint64_t>(a.limbs_[i]) * b.limbs_[j] + carry;
            acc[i + j] = cur % BigUnsigned::kBase;
            carry = cur / BigUnsigned::kBase;
        }
        std::size_t k = i + b.limbs_.size();
        while (carry) {
            const std::uint64_t cur = acc[k] + carry;
            acc[k] = cur % BigUnsigned::kBase;
            carry = cur / BigUnsigned::kBase;
            ++k;
        }
    }
    r.limbs_.assign(acc.begin(), acc.end());
    // The top position may be unused: 2 * 3 gives 6 and 0.
    r.trim();
    return r;
}

void BigUnsigned::mulSmall(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
        const std::uint64_t cur = static_cast<std::uint64_t>(limb) * factor + carry;
        limb = static_cast<std::uint32_t>(cur % kBase);
        carry = cur / kBase;
    }
    // A 32-bit factor can exceed kBase, so the carry may need more than one limb.
    while (carry) {
        limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
        carry /= kBase;
    }
    trim();
}

// For 5 and k = 11, one zero limb goes below the 5, then mulSmall(100) gives the limbs 0 and 500,
// which is 5 * 10^11.
BigUnsigned BigUnsigned::shiftedLeftDecimal(std::uint32_t k) const {
    if (isZero()) return *this;
    BigUnsigned r;
    r.limbs_.assign(k / 9, 0);
    r.limbs_.insert(r.limbs_.end(), limbs_.begin(), limbs_.end());
    r.mulSmall(kPow10[k % 9]);
    return r;
}

// For 1234567890123 and k = 11, dropping one limb leaves 1234, dividing by 100 gives 12, and the
// remainder is 34567890123.
BigUnsigned BigUnsigned::shiftedRightDecimal(std::uint32_t k, BigUnsigned* remainder) const {
    BigUnsigned q;
    const std::size_t whole = k / 9;
    if (whole < limbs_.size()) q.limbs_.assign(limbs_.begin() + static_cast<std::ptrdiff_t>(whole), limbs_.end());
    const std::uint32_t div = kPow10[k % 9];
    if (div != 1) {
        std::uint64_t rem = 0;
        // Long division from the top limb down. rem stays below div, so each quotient limb stays
        // below kBase.
        for (std::size_t i = q.limbs_.size(); i-- > 0;) {
            const std::uint64_t cur = rem * kBase + q.limbs_[i];
            q.limbs_[i] = static_cast<std::uint32_t>(cur / div);
            rem = cur % div;
        }
        q.trim();
    }
    // The quotient shifted back never exceeds *this, which is what operator-= requires.
    if (remainder) *remainder = *this - q.shiftedLeftDecimal(k);
    return q;
}

std::uint32_t BigUnsigned::mod(std::uint32_t divisor) const {
    std::uint64_t rem = 0;
    // rem is below 2^32, so rem * kBase + limb fits 64 bits. Zero has no limbs and gives 0.
    for (std::size_t i = limbs_.size(); i-- > 0;) rem = (rem * kBase + limbs_[i]) % divisor;
    return static_cast<std::uint32_t>(rem);
}

std::uint32_t BigUnsigned::modOfDigits(std::string_view digits, std::uint32_t divisor) {
    std::uint64_t rem = 0;
    for (char c : digits) rem = (rem * 10 + static_cast<std::uint64_t>(c - '0')) % divisor;
    return static_cast<std::uint32_t>(rem);
}

std::strong_ordering operator<=>(const BigUnsigned& a, const BigUnsigned& b) {
    // Comparing lengths first is right only because neither side has leading zero limbs.
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() <=> b.limbs_.size();
    for (std::size_t i = a.limbs_.size(); i-- > 0;)
        if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] <=> b.limbs_[i];
    return std::strong_ordering::equal;
}

} // namespace kivora
