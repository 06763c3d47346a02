/*
 * Searches and compares text byte by byte, folding only ASCII a-z, so no call depends on the
 * locale and UTF-8 sequences must match exactly.
 */
#include "base/Ascii.h"

#include <cstring>

namespace kivora {

std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upperAscii(c);
    return out;
}

bool containsInLong(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    // Both lengths are passed, so a zero byte inside the text does not end the search.
    return ::memmem(text.data(), text.size(), part.data(), part.size()) != nullptr;
}

std::size_t upperFind(std::string_view text, std::string_view upperPart) {
    if (upperPart.empty()) return 0;
    if (text.size() < upperPart.size()) return std::string_view::npos;
    const char head = upperPart.front();
    const char headLower = (head >= 'A' && head <= 'Z') ? static_cast<char>(head - 'A' + 'a') : head;
    // The length check above keeps this subtraction from wrapping; 5 bytes searched for 3 gives 2,
    // the last start at which text[i + k] stays in range.
    const std::size_t last = text.size() - upperPart.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (text[i] != head && text[i] != headLower) continue;
        std::size_t k = 1;
        while (k < upperPart.size() && upperAscii(text[i + k]) == upperPart[k]) ++k;
        if (k == upperPart.size()) return i;
    }
    return std::string_view::npos;
}

// Only text is folded, so a lower-case letter in upperText makes the result false.
bool upperEquals(std::string_view text, std::string_view upperText) {
    if (text.size() != upperText.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (upperAscii(text[i]) != upperText[i]) return false;
    return true;
}

std::size_t countByte(std::string_view text, char c) {
    std::size_t count = 0;
    // Each search resumes one past the last hit; after a hit on the final byte, p equals end and
    // the zero length ends the loop.
    for (const char *p = text.data(), *end = p + text.size();
         (p = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)))) != nullptr; ++p)
        ++count;
    return count;
}

} // namespace kivora
