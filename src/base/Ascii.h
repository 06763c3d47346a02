#pragma once
// ASCII letter case: upper-casing a-z and searching with letters of either
// case. Every other byte, UTF-8 sequences included, is compared as it is.

#include <cstddef>
#include <string>
#include <string_view>

namespace kivora {

// ASCII a-z upper-cased, every other byte unchanged.
constexpr char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::string upperAscii(std::string_view text);

// How many times the byte c occurs in text.
std::size_t countByte(std::string_view text, char c);

// Byte-wise, case-sensitive substring test.
bool containsInLong(std::string_view text, std::string_view part);
inline bool contains(std::string_view text, std::string_view part) {
    // find() stops at every occurrence of the part's first byte, which in a
    // long text (a Base64 attachment is one caption) is everywhere.
    if (text.size() >= 4096) return containsInLong(text, part);
    return text.find(part) != std::string_view::npos;
}

// Position (0-based) of upperPart (itself upper case) in the upper-cased text, or
// npos: a case-insensitive search on ASCII letters, without building the copy.
std::size_t upperFind(std::string_view text, std::string_view upperPart);
// "Upper text contains upperPart"; an empty upperPart is in every text.
inline bool upperContains(std::string_view text, std::string_view upperPart) {
    return upperFind(text, upperPart) != std::string_view::npos;
}

// Whether the upper-cased text equals upperText exactly.
bool upperEquals(std::string_view text, std::string_view upperText);

} // namespace kivora
