#pragma once
// Non-negative integers of any length, in base 10^9 limbs (least significant
// first). The checks add, multiply and compare amounts exactly with it, and
// check digits over long numbers (IBAN mod 97, national identifiers) take
// remainders of it: a double silently gets a 24-digit number wrong.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kivora {

class BigUnsigned {
public:
    BigUnsigned() = default;
    explicit BigUnsigned(std::uint64_t value);

    // From decimal digits only ("" is zero); the caller checks the characters.
    static BigUnsigned fromDigits(std::string_view digits);

    bool isZero() const { return limbs_.empty(); }
    std::string toString() const;

    BigUnsigned& operator+=(const BigUnsigned& other);
    // Requires *this >= other.
    BigUnsigned& operator-=(const BigUnsigned& other);
    friend BigUnsigned operator*(const BigUnsigned& a, const BigUnsigned& b);
    friend BigUnsigned operator+(BigUnsigned a, const BigUnsigned& b) { return a += b; }
    friend BigUnsigned operator-(BigUnsigned a, const BigUnsigned& b) { return a -= b; }

    // *this * 10^k.
    BigUnsigned shiftedLeftDecimal(std::uint32_t k) const;
    // Quotient of *this / 10^k; the remainder goes to `remainder` when given.
    BigUnsigned shiftedRightDecimal(std::uint32_t k, BigUnsigned* remainder = nullptr) const;

    // Remainder of *this divided by a small divisor (not zero).
    std::uint32_t mod(std::uint32_t divisor) const;
    // Remainder of the number written by `digits` (decimal digits only) divided by
    // `divisor`, digit by digit: for check digits over numbers of any length.
    static std::uint32_t modOfDigits(std::string_view digits, std::uint32_t divisor);

    friend std::strong_ordering operator<=>(const BigUnsigned& a, const BigUnsigned& b);
    friend bool operator==(const BigUnsigned& a, const BigUnsigned& b) { return a.limbs_ == b.limbs_; }

private:
    static constexpr std::uint32_t kBase = 1000000000u;
    void trim();
    void mulSmall(std::uint32_t factor);
    std::vector<std::uint32_t> limbs_;  // no leading (most significant) zero limbs
};

} // namespace kivora
