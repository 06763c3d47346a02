/*
 * Tests identifiers by shape first and then, where the scheme has one, by a weighted sum or
 * remainder compared with the check digits. The shape test has to come first, because digitAt and
 * the table lookups take for granted that the character is a digit. allAsciiDigits also rejects
 * the empty string, which lets callers compute size() - 1 without wrapping. The number readers at
 * the end of the header serve as lexical tests only: they never convert the text, so its length
 * cannot overflow anything.
 */
#include "checks/CheckDigits.h"

#include "checks/BigUnsigned.h"
#include "checks/XsValues.h"

#include <cstdint>
#include <string>

namespace kivora {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Only for characters already known to be digits; there is no check of the range or of the index.
int digitAt(std::string_view s, std::size_t i) { return s[i] - '0'; }

} // namespace

bool allAsciiDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isDigit(c)) return false;
    return true;
}

// For "12348" the body gives 4*3 + 3*1 + 2*3 + 1*1 = 22, and (10 - 2) % 10 = 8 matches the last
// digit.
bool validGs1(std::string_view s) {
    if (!allAsciiDigits(s)) return false;
    const std::size_t body = s.size() - 1;
    std::uint64_t sum = 0;
    for (std::size_t k = 0; k < body; ++k) {  // k = 0 is the digit just left of the check digit
        const int d = digitAt(s, body - 1 - k);
        sum += static_cast<std::uint64_t>(d) * (k % 2 == 0 ? 3u : 1u);
    }
    // The outer % 10 turns 10 into 0 when the sum is already a multiple of ten.
    return static_cast<int>((10 - sum % 10) % 10) == digitAt(s, body);
}

bool norwegianMod11(std::string_view digits) {
    if (!allAsciiDigits(digits)) return false;
    const std::size_t body = digits.size() - 1;
    std::uint64_t sum = 0;
    bool nonZero = false;
    for (std::size_t k = 0; k < body; ++k) {
        const int d = digitAt(digits, body - 1 - k);
        // Weights run 2 to 7 from the right and then start again at 2, so an eight-digit body ends
        // with 2 and 3.
        sum += static_cast<std::uint64_t>(d) * (k % 6 + 2);
    }
    for (char c : digits) nonZero |= c != '0';
    // A remainder of 1 asks for the value 10, which no digit equals, so such numbers fail. nonZero
    // is needed because a run of zeros would otherwise satisfy the sum.
    return nonZero && static_cast<int>((11 - sum % 11) % 11) == digitAt(digits, body);
}

bool validNorwegianOrgNumber(std::string_view s) { return s.size() == 9 && norwegianMod11(s); }

bool validDanishCvr(std::string_view s) {
    // The prefix is matched in capitals only.
    if (s.size() == 10 && s.substr(0, 2) == "DK") return allAsciiDigits(s.substr(2));
    return s.size() == 8 && allAsciiDigits(s);
}

bool validBelgianEnterpriseNumber(std::string_view s) {
    if (s.size() != 10 || !allAsciiDigits(s)) return false;
    // The result lies between 1 and 97, so "00" never matches. For 12345678 the remainder is 3 and
    // the last two digits must be 94.
    const std::uint32_t expected = 97 - BigUnsigned::modOfDigits(s.substr(0, 8), 97);
    return static_cast<std::uint32_t>(digitAt(s, 8) * 10 + digitAt(s, 9)) == expected;
}

bool validItalianIpaCode(std::string_view s) {
    if (s.size() != 6) return false;
    for (char c : s)
        if (!isDigit(c) && !isAsciiLetter(c)) return false;
    return true;
}

bool castableAsInteger(std::string_view s) {
    s = trimXmlSpace(s);
    // Only one sign is removed, so "+-5" fails on the second.
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    return allAsciiDigits(s);
}

// Accepts "1.", ".5" and "2e-3", but not ".", "1e" or "NaN".
bool readsAsNumber(std::string_view s) {
    s = trimXmlSpace(s);
    if (s == "INF" || s == "-INF" || s == "+INF") return true;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // Counts digits on both sides of the point together, so either side may be empty but not both.
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < s.size() && isDigit(s[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    // Anything left over, such as the space inside "1 2", means the text is not a number.
    return i == s.size();
}

bool validItalianTaxCode(std::string_view s) {
    // Counted in characters: a non-ASCII character is never a letter or digit here.
    std::u32string chars;
    // Continuation bytes are skipped, so a multi-byte character takes one position, held by a
    // placeholder that fails both the letter and the integer test.
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) chars.push_back(static_cast<unsigned char>(s[i]) < 0x80 ? s[i] : U'\xFFFD');
    auto letter = [&](std::size_t i) { return chars[i] < 0x80 && isAsciiLetter(static_cast<char>(chars[i])); };
    // Callers check chars.size() first, since the indexes are not checked here. The part goes
    // through castableAsInteger, so a sign is accepted: "+1234567890" passes as eleven characters.
    auto integer = [&](std::size_t from, std::size_t n) {
        std::string part;
        for (std::size_t i = from; i < from + n; ++i) {
            if (chars[i] >= 0x80) return false;
            part.push_back(static_cast<char>(chars[i]));
        }
        return castableAsInteger(part);
    };
    if (chars.size() == 11) return integer(0, 11);
    if (chars.size() != 16) return false;
    for (std::size_t i = 0; i < 6; ++i)
        if (!letter(i)) return false;
    // Positions count from 0. Those from 11 to 13 are not examined.
    return integer(6, 2) && letter(8) && integer(9, 2) && integer(14, 1) && letter(15);
}

bool validItalianVatNumber(std::string_view s) {
    const std::string_view country = s.substr(0, 2);
    if (country != "IT" && country != "it") return true;
    const std::string_view code = s.substr(2);
    if (code.size() != 11 || !allAsciiDigits(code)) return false;
    // Twice the digit with its own digits added: 7 gives 14, then 1 + 4 = 5.
    static constexpr int kDoubled[] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
    int sum = 0;
    // The check digit is part of the sum, so the total itself must be a multiple of ten:
    // 12345678903 adds up to 50.
    for (std::size_t i = 0; i < code.size(); ++i) sum += i % 2 == 0 ? digitAt(code, i) : kDoubled[digitAt(code, i)];
    return sum % 10 == 0;
}

bool validSwedishOrgNumber(std::string_view s) {
    // More than ten digits are allowed; those after the tenth do not enter the sum.
    if (!allAsciiDigits(s) || s.size() < 10) return false;
    const std::string_view main = s.substr(0, 9);
    int sum = 0;
    for (std::size_t pos = 1; pos <= main.size(); ++pos) {  // from the right
        const int d = digitAt(main, main.size() - pos);
        // Doubling starts at the ninth digit. For 123456789 the sum is 43, so the tenth digit must
        // be 7.
        sum += pos % 2 == 1 ? (d * 2) % 10 + (d * 2) / 10 : d;
    }
    return (10 - sum % 10) % 10 == digitAt(s, 9);
}

bool validAustralianBusinessNumber(std::string_view s) {
    if (s.size() != 11 || !allAsciiDigits(s)) return false;
    static constexpr int kWeights[] = {10, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19};
    // The leading digit is lowered by one before it is weighted, which is why the loop starts at
    // 1. For 10000000032 the sum is 0 + 3*17 + 2*19 = 89, and it passes.
    int sum = (digitAt(s, 0) - 1) * kWeights[0];
    for (std::size_t i = 1; i < 11; ++i) sum += digitAt(s, i) * kWeights[i];
    return sum % 89 == 0;
}

bool validGreekTin(std::string_view s) {
    if (s.size() < 9) return false;
    int sum = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        if (!isDigit(s[i])) return false;
        // For 12345678 the sum is 1004, and 1004 % 11 = 3 is the expected ninth digit. A remainder
        // of 10 is read as 0 below.
        sum += digitAt(s, i) << (8 - i);  // 256, 128, … 2
    }
    // The ninth character is the check digit; anything after it is not read.
    return isDigit(s[8]) && (sum % 11) % 10 == digitAt(s, 8);
}

bool validIban(std::string_view s) {
    std::string iban;
    for (char c : s)
        if (!isXmlSpace(c)) iban.push_back(c);
    // Counted after white space is removed. The lower bound also keeps the indexes 0 to 3 and
    // substr(4) within the string.
    if (iban.size() < 4 || iban.size() > 34) return false;
    for (std::size_t i = 0; i < 2; ++i)
        if (iban[i] < 'A' || iban[i] > 'Z') return false;
    if (!isDigit(iban[2]) || !isDigit(iban[3])) return false;
    for (std::size_t i = 4; i < iban.size(); ++i)
        if (!isDigit(iban[i]) && !isAsciiLetter(iban[i])) return false;
    // Letters become their code point minus 55 (A = 10 … Z = 35; a small letter
    // reads as its own code minus 55, as the published rule counts it).
    std::string digits;
    // The country code and check digits move to the end before the conversion, as the mod 97 test
    // needs.
    for (char c : iban.substr(4) + iban.substr(0, 4)) {
        // A letter adds two digits, so the number can reach 68 digits, far beyond any built-in
        // integer; hence the digit-by-digit remainder. "A" adds 10 and "a" adds 42.
        if (isDigit(c)) digits.push_back(c);
        else digits += std::to_string(static_cast<unsigned char>(c) - 55);
    }
    return BigUnsigned::modOfDigits(digits, 97) == 1;
}

} // namespace kivora
