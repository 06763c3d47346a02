// The fast XML reader against expat on arbitrary bytes: whenever the fast
// reader accepts a document, expat accepts it too and builds the same tree,
// accessor by accessor. Each input is tried as it is and as the content of a
// root element, so that mutated fragments of text and markup stay documents.
#include "../tests/documents/XmlTreeDiff.h"
#include "documents/XmlTree.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

using namespace kivora;

namespace {

void agree(std::string_view bytes) {
    const std::optional<XmlTree> fast = detail::parseFast(bytes);
    if (!fast) return;
    try {
        const XmlTree expat = detail::parseWithExpat(bytes);
        const std::string difference = testing::treeDifference(*fast, expat);
        if (!difference.empty()) {
            std::fprintf(stderr, "the trees differ: %s\n", difference.c_str());
            __builtin_trap();
        }
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "the fast reader accepted what expat refuses: %s\n", e.what());
        __builtin_trap();
    }
    if (findXmlProblem(bytes)) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    agree(bytes);
    agree("<r>" + std::string(bytes) + "</r>");
    return 0;
}
