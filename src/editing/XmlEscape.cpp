/*
 * Escapes typed text for element content or attribute values in one pass over the input, so the
 * "&" of a reference just written is not escaped again.
 */
#include "editing/XmlEscape.h"

namespace kivora {

namespace {

std::string escape(std::string_view text, bool attribute) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // An XML parser would read a bare CR back as a line feed.
        case '\r': out += "&#13;"; break;
        case '\n': out += "&#10;"; break;
        case '"':
            if (attribute) out += "&quot;";
            else out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::string escapeXmlText(std::string_view text) { return escape(text, false); }

std::string escapeXmlAttribute(std::string_view text) { return escape(text, true); }

} // namespace kivora
