#pragma once
// UTF-8 helpers. Texts are byte strings; a byte that is not part of a valid
// sequence counts as one character of its own and decodes to U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace kivora {

// Decodes the UTF-8 character at text[i] and moves i past it; an invalid,
// overlong or truncated sequence gives U+FFFD and moves i by one byte.
char32_t decodeUtf8(std::string_view text, std::size_t& i);

// Appends a code point as UTF-8.
void appendUtf8(std::string& out, char32_t cp);

// Converts UTF-16 code units (little or big endian bytes) to UTF-8; unpaired
// surrogates become U+FFFD, as does an odd last byte.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian);
// Converts UTF-8 to UTF-16 code-unit bytes (little or big endian).
std::string utf8ToUtf16(std::string_view text, bool bigEndian);
// UTF-8 as UTF-16 code units.
std::u16string utf8ToUtf16Units(std::string_view text);

// Removes bytes 0..32 from both ends.
std::string_view trimControl(std::string_view text);

namespace utf8 {
// A byte that continues a sequence (10xxxxxx).
constexpr bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
// Start of the character before the boundary i (i > 0).
std::size_t previous(std::string_view s, std::size_t i);
// The boundary at or before i (a byte inside a valid sequence moves to its start).
std::size_t snap(std::string_view s, std::size_t i);
// True when every byte is part of a valid sequence.
bool valid(std::string_view s);
} // namespace utf8

} // namespace kivora
