#pragma once
// Typed text written into a document line: the characters that would change
// the XML's structure become references.

#include <string>
#include <string_view>

namespace kivora {

// Element content: "&", "<" and ">" become "&amp;", "&lt;" and "&gt;"; a CR or
// LF becomes a character reference, so the text stays on its one line.
std::string escapeXmlText(std::string_view text);

// An attribute value between double quotes: as escapeXmlText, and '"' becomes "&quot;".
std::string escapeXmlAttribute(std::string_view text);

} // namespace kivora
