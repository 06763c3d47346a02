#include "base/Lines.h"

namespace kivora {

std::vector<std::string_view> splitTextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    LineSplitter splitter(text);
    for (std::string_view line; splitter.next(line);) lines.push_back(line);
    return lines;
}

} // namespace kivora
