#pragma once
// Exact decimal numbers for amounts, quantities and rates: a sign, a string of
// decimal digits and a count of fraction digits. No binary floating point is
// involved anywhere, so sums and products are exact to the last digit and
// totals add up to the cent.

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kivora {

class Decimal {
public:
    // How a rounded result treats an exact half.
    enum class Rounding {
        // Halves go towards positive infinity: 2.345 -> 2.35, -2.345 -> -2.34.
        // This is XPath's round(), which the EN 16931 rule artefacts apply as
        // round(x * 100) div 100.
        HalfUp,
        // Halves go away from zero: -2.345 -> -2.35 (commercial rounding of a
        // negative amount mirrors the positive one).
        HalfAwayFromZero,
    };

    // Numbers longer than this (digits before and after the point together) are
    // refused by parse: far beyond any amount, and keeps a hostile document from
    // making products quadratic in megabytes.
    static constexpr std::size_t kMaxDigits = 1000;

    Decimal() = default;  // zero
    explicit Decimal(std::int64_t value);
    Decimal(const Decimal& other);
    Decimal& operator=(const Decimal& other);
    Decimal(Decimal&&) noexcept = default;
    Decimal& operator=(Decimal&&) noexcept = default;
    ~Decimal() = default;

    // Reads the lexical form of xs:decimal, which UBL amounts, quantities and
    // percentages use: an optional sign, digits, an optional point with
    // fraction digits ("12", "-0.50", "+3.", ".5"). No exponent, no blanks
    // anywhere (the caller trims), no grouping separators, at least one digit.
    // The written fraction length is kept ("1.50" has scale 2).
    static std::optional<Decimal> parse(std::string_view text);

    // Plain notation with the kept scale: "-1234.50"; zero is never negative.
    std::string toString() const;

    int scale() const { return scale_; }  // fraction digits kept
    bool isZero() const { return !big_ && small_ == 0; }
    bool isNegative() const { return negative_; }

    Decimal operator-() const;
    Decimal abs() const;

    // Exact: the scale of a sum is the larger scale, of a product the sum of both.
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }

    // Numeric comparison: 1.5 == 1.50.
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

    // The value rounded to the given number of fraction digits, always written
    // with exactly that many ("2" rounded to 2 is "2.00"). decimals >= 0.
    Decimal rounded(int decimals, Rounding mode = Rounding::HalfUp) const;

    friend std::ostream& operator<<(std::ostream& out, const Decimal& d);

private:
    // Takes a magnitude as decimal digits (leading zeros allowed).
    Decimal(bool negative, std::string digits, std::int32_t scale);
    Decimal(bool negative, std::uint64_t magnitude, std::int32_t scale);
    std::string digits() const;  // the magnitude, no leading zeros
    void normalise();

    // The magnitude is small_ while it has at most kSmallDigits digits (every
    // amount in practice), else the digit string in big_: 24 bytes in all, as
    // a 20 000-line invoice holds a few hundred thousand of them.
    static constexpr std::size_t kSmallDigits = 18;
    std::uint64_t small_ = 0;
    std::unique_ptr<std::string> big_;  // most significant first, no leading zeros
    std::int32_t scale_ = 0;
    bool negative_ = false;
};

} // namespace kivora
