/*
 * Works out which encoding an XML declaration names and converts element text between UTF-8 and
 * that encoding's bytes. The declared name is reduced to one of four cases, which is then passed
 * to the encoder or decoder. Both directions share one windows-1252 table, so the bytes assigned
 * there convert back to themselves. Encoding escapes markup first and picks bytes second; decoding
 * goes the other way, turning bytes into UTF-8 before it resolves references.
 */
#include "editing/DocumentEncoding.h"

#include "base/Ascii.h"
#include "base/Utf8.h"
#include "documents/DocumentText.h"
#include "editing/XmlEscape.h"

#include <array>
#include <charconv>

namespace kivora {

namespace {

// windows-1252 bytes 0x80 … 0x9F; 0 where the byte is unassigned.
constexpr std::array<char16_t, 32> kCp1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte for a code point in the encoding, or -1 when it has none.
int byteFor(char32_t cp, DeclaredEncoding encoding) {
    if (cp < 0x80) return static_cast<int>(cp);
    switch (encoding) {
    case DeclaredEncoding::Latin1: return cp <= 0xFF ? static_cast<int>(cp) : -1;
    case DeclaredEncoding::Windows1252:
        // From 0xA0 to 0xFF the byte equals the code point; anything else is searched in the
        // table, where U+20AC at entry 0 gives byte 0x80.
        if (cp >= 0xA0 && cp <= 0xFF) return static_cast<int>(cp);
        for (std::size_t k = 0; k < kCp1252High.size(); ++k)
            if (kCp1252High[k] != 0 && kCp1252High[k] == cp) return static_cast<int>(0x80 + k);
        return -1;
    default: return -1;
    }
}

char32_t codePointOf(unsigned char byte, DeclaredEncoding encoding) {
    // The table starts at byte 0x80, so 0x93 reads entry 19, U+201C. An unassigned byte falls
    // through and keeps its own value.
    if (encoding == DeclaredEncoding::Windows1252 && byte >= 0x80 && byte < 0xA0 && kCp1252High[byte - 0x80] != 0)
        return kCp1252High[byte - 0x80];
    return byte;  // ISO-8859-1; a stray byte of a US-ASCII file reads the same way
}

// The value of "encoding" in a declaration, or empty.
std::string_view encodingName(std::string_view declaration) {
    const std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return {};
    std::size_t i = at + 8;
    while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '\t')) ++i;
    if (i >= declaration.size() || declaration[i] != '=') return {};
    ++i;
    while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '\t')) ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return {};
    // The value ends at the same kind of quote that opened it; a declaration cut off before that
    // quote counts as naming no encoding.
    const char quote = declaration[i++];
    const std::size_t end = declaration.find(quote, i);
    if (end == std::string_view::npos) return {};
    return declaration.substr(i, end - i);
}

} // namespace

DeclaredEncoding declaredEncodingOf(std::string_view declaration) {
    const std::string name = upperAscii(encodingName(declaration));
    // UTF-16 names belong here too, because the lines of such a file already hold UTF-8.
    if (name.empty() || name == "UTF-8" || name == "UTF8" || name.starts_with("UTF-16") || name == "UTF16")
        return DeclaredEncoding::Utf8;
    if (name == "ISO-8859-1" || name == "ISO8859-1" || name == "ISO_8859-1" || name == "LATIN1" ||
        name == "LATIN-1" || name == "L1")
        return DeclaredEncoding::Latin1;
    if (name == "WINDOWS-1252" || name == "CP1252" || name == "X-CP1252") return DeclaredEncoding::Windows1252;
    // An unfamiliar name gets the strictest case: byteFor finds no byte from 0x80 up, so those
    // characters become references.
    return DeclaredEncoding::Ascii;
}

DeclaredEncoding declaredEncoding(const DocumentText& text) {
    if (text.encoding() != TextEncoding::Utf8 || text.empty()) return DeclaredEncoding::Utf8;
    if (!trimControl(text.line(0)).starts_with("<?xml")) return DeclaredEncoding::Utf8;
    // The declaration may be spread over a few lines.
    std::string declaration;
    for (std::size_t i = 0; i < text.count() && i < 4; ++i) {
        const std::string_view line = text.line(i);
        const std::size_t end = line.find("?>");
        declaration.append(line.substr(0, end));
        // The blank stands for the line break, so words on neighbouring lines do not run together.
        declaration += ' ';
        if (end != std::string_view::npos) break;
    }
    return declaredEncodingOf(declaration);
}

std::string encodeElementText(std::string_view utf8, DeclaredEncoding encoding) {
    // Escaping has to come before the references are added, or the "&" of "&#8364;" would itself
    // be escaped.
    const std::string escaped = escapeXmlText(utf8);
    if (encoding == DeclaredEncoding::Utf8) return escaped;
    std::string out;
    out.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size();) {
        // decodeUtf8 moves i past the character it reads, so the loop needs no step of its own.
        // U+20AC becomes byte 0x80 in windows-1252 but "&#8364;" in Latin-1.
        const char32_t cp = decodeUtf8(escaped, i);
        const int byte = byteFor(cp, encoding);
        if (byte >= 0) {
            out += static_cast<char>(byte);
        } else {
            out += "&#";
            out += std::to_string(static_cast<unsigned long>(cp));
            out += ';';
        }
    }
    return out;
}

std::string decodeElementText(std::string_view bytes, DeclaredEncoding encoding) {
    std::string text;
    if (encoding == DeclaredEncoding::Utf8) {
        text.assign(bytes);
    } else {
        text.reserve(bytes.size());
        for (const char c : bytes) appendUtf8(text, codePointOf(static_cast<unsigned char>(c), encoding));
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        // Without a semicolon ref stays empty, matches no entity and leaves the "&" as text.
        const std::size_t semi = text.find(';', i);
        const std::string_view ref =
            semi == std::string::npos ? std::string_view() : std::string_view(text).substr(i + 1, semi - i - 1);
        char32_t cp = 0;
        bool known = true;
        if (ref == "amp") cp = '&';
        else if (ref == "lt") cp = '<';
        else if (ref == "gt") cp = '>';
        else if (ref == "quot") cp = '"';
        else if (ref == "apos") cp = '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            unsigned long value = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
            // The digits must be used up to the last one and stay within Unicode's range: "#x20AC"
            // gives 8364, while "#12z" and an overflowing number are unknown.
            known = !digits.empty() && error == std::errc() && end == digits.data() + digits.size() && value <= 0x10FFFF;
            cp = static_cast<char32_t>(value);
        } else {
            known = false;
        }
        if (!known) {
            // Only the "&" is copied, so a real reference further on is still found: in "a & b
            // &lt;" the first "&" stays and "&lt;" becomes "<".
            out += text[i++];
            continue;
        }
        appendUtf8(out, cp);
        i = semi + 1;
    }
    return out;
}

} // namespace kivora
