#pragma once
// The encoding an XML document declares, for writing typed text back into its
// lines and for reading element text out of them. The document text keeps a
// single-byte file's bytes as they are, so an edited line must hold bytes of
// that same encoding.

#include <string>
#include <string_view>

namespace kivora {

class DocumentText;

enum class DeclaredEncoding {
    Utf8,         // UTF-8, or UTF-16 (held as UTF-8 while open)
    Latin1,       // ISO-8859-1
    Windows1252,  // windows-1252
    Ascii,        // US-ASCII, and any other declared encoding: only ASCII is sure to mean the same there
};

// From an XML declaration (`<?xml … encoding="…"?>`); no declaration or no
// encoding pseudo-attribute means UTF-8.
DeclaredEncoding declaredEncodingOf(std::string_view declaration);
// The document's: its declaration (on its first lines) for a file read without
// a byte-order mark, UTF-8 for one read with a UTF-8 or UTF-16 mark.
DeclaredEncoding declaredEncoding(const DocumentText& text);

// UTF-8 text as element content in the encoding: "&", "<", ">", CR and LF
// escaped as escapeXmlText does, and every character the encoding cannot hold
// as a decimal character reference ("&#8364;").
std::string encodeElementText(std::string_view utf8, DeclaredEncoding encoding);

// Element content in the encoding as UTF-8, with the five predefined entities
// and character references resolved (an unknown reference stays as written).
std::string decodeElementText(std::string_view bytes, DeclaredEncoding encoding);

} // namespace kivora
