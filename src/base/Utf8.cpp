/*
 * Converts between UTF-8 and UTF-16 and finds character boundaries in UTF-8. decodeUtf8() holds
 * the rules for a valid sequence, and the UTF-8 readers here rely on its step: one byte for ASCII
 * or a bad byte, two to four for a valid longer sequence. previous(), snap() and valid() judge by
 * that step instead of the decoded value, because U+FFFD can also stand in the text itself.
 */
#include "base/Utf8.h"

namespace kivora {

namespace {

// Calls unit(u) for each UTF-16 code unit of the UTF-8 text.
template <class F>
void forEachUtf16Unit(std::string_view text, F unit) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = decodeUtf8(text, i);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600: its upper ten bits 0x3D give 0xD83D, its lower ten 0x200 give
            // 0xDE00.
            cp -= 0x10000;
            unit(static_cast<char16_t>(0xD800 + (cp >> 10)));
            unit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            unit(static_cast<char16_t>(cp));
        }
    }
}

} // namespace

// i must be less than text.size(): the first byte is read unchecked.
char32_t decodeUtf8(std::string_view text, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) { ++i; return b0; }
    int len = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; }
    else { ++i; return 0xFFFD; }
    if (i + len > text.size()) { ++i; return 0xFFFD; }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        // Moving on by one byte keeps what follows: C3 41 gives U+FFFD and then 'A'.
        if ((b & 0xC0) != 0x80) { ++i; return 0xFFFD; }
        cp = (cp << 6) | (b & 0x3F);
    }
    // C0 80 would decode to 0, which fits in one byte; such longer spellings are refused, as are
    // surrogates and values above U+10FFFF.
    const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return 0xFFFD; }
    i += len;
    return cp;
}

// cp is not checked, so it must be at most 0x10FFFF. U+00E9 takes the second branch: C0|03 and
// 80|29 give C3 A9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;
    auto unitAt = [&](std::size_t k) -> char16_t {
        const auto a = static_cast<unsigned char>(bytes[2 * k]);
        const auto b = static_cast<unsigned char>(bytes[2 * k + 1]);
        return bigEndian ? static_cast<char16_t>((a << 8) | b) : static_cast<char16_t>((b << 8) | a);
    };
    for (std::size_t k = 0; k < units; ++k) {
        const char16_t u = unitAt(k);
        // A high surrogate without a low one after it consumes only itself; the next unit is then
        // judged on its own.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const char16_t low = unitAt(k + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
                ++k;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF)
            appendUtf8(out, 0xFFFD);
        else
            appendUtf8(out, u);
    }
    if (bytes.size() % 2 != 0)
        appendUtf8(out, 0xFFFD);
    return out;
}

std::string utf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    // Enough without growing: one to three bytes give one unit of two bytes, and four bytes give
    // two units.
    out.reserve(text.size() * 2);
    forEachUtf16Unit(text, [&](char16_t unit) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out.push_back(bigEndian ? high : low);
        out.push_back(bigEndian ? low : high);
    });
    return out;
}

std::u16string utf8ToUtf16Units(std::string_view text) {
    std::u16string units;
    units.reserve(text.size());
    forEachUtf16Unit(text, [&](char16_t unit) { units.push_back(unit); });
    return units;
}

std::string_view trimControl(std::string_view text) {
    // The bytes are compared as unsigned; a signed char would make those from 0x80 up negative and
    // cut into UTF-8 characters.
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
    return text.substr(b, e - b);
}

namespace utf8 {

// i must be above 0 and at most s.size().
std::size_t previous(std::string_view s, std::size_t i) {
    // A lead byte always starts a character, so a valid sequence that ends
    // exactly at i is the character before it; otherwise that is one lone byte.
    for (std::size_t k = 2; k <= 4 && k <= i; ++k) {
        const auto b = static_cast<unsigned char>(s[i - k]);
        const bool lead = (k == 2 && (b & 0xE0) == 0xC0) || (k == 3 && (b & 0xF0) == 0xE0) ||
                          (k == 4 && (b & 0xF8) == 0xF0);
        if (!lead) continue;
        // In 61 C3 A9 with i = 3, k = 2 finds the lead C3 at 1; decoding ends at 3, so the answer
        // is 1.
        std::size_t j = i - k;
        decodeUtf8(s, j);
        if (j == i) return i - k;
    }
    return i - 1;
}

std::size_t snap(std::string_view s, std::size_t i) {
    if (i >= s.size()) return s.size();
    if (!isContinuation(s[i])) return i;
    // A sequence has at most three continuation bytes, so the nearest other byte within three is
    // the only possible start. In C3 A9 with i = 1, decoding from 0 ends at 2, past i, which gives
    // 0; after 'a' a stray 80 stays its own boundary.
    for (std::size_t k = 1; k <= 3 && k <= i; ++k) {
        if (isContinuation(s[i - k])) continue;
        std::size_t j = i - k;
        decodeUtf8(s, j);
        return j > i ? i - k : i;
    }
    return i;
}

bool valid(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) { ++i; continue; }
        const std::size_t at = i;
        decodeUtf8(s, i);
        // ASCII was handled above, so a step of one byte can only mean a bad sequence.
        if (i == at + 1) return false;
    }
    return true;
}

} // namespace utf8

} // namespace kivora
