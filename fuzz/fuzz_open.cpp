// The open sequence on arbitrary bytes: document text, recognition, node tree,
// the UBL and VAT declaration readers, and the embedded PDF's extraction.
#include "documents/DocumentText.h"
#include "documents/UblReader.h"
#include "documents/VatReader.h"
#include "documents/XmlTree.h"
#include "pdf/Base64.h"
#include "pdf/ExtractPDF.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

using namespace kivora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    DocumentText text;
    text.loadBytes(bytes);
    // Saving what was read must give text that reads back to the same lines.
    DocumentText again;
    again.loadBytes(text.toBytes());
    if (again.lines() != text.lines()) __builtin_trap();

    if (!text.empty()) {
        (void)recognise(text.line(0));
        (void)recognitionKey(text.line(0));
    }

    try {
        const XmlTree tree = XmlTree::parse(bytes);
        // The tree's links must stay inside the vector whatever the input.
        for (std::size_t i = 0; i < tree.size(); ++i) {
            const XmlNode& n = tree.node(i);
            const auto inside = [&](std::int32_t k) { return k == -1 || (k >= 0 && static_cast<std::size_t>(k) < tree.size()); };
            if (!inside(n.parent) || !inside(n.firstChild) || !inside(n.nextSibling)) __builtin_trap();
            for (std::int32_t k = 0; k < n.childCount; ++k)
                if (!inside(tree.child(static_cast<std::int32_t>(i), k))) __builtin_trap();
        }
        const UblView view = readUbl(tree, secondLineOf(text), [](const std::string& s) { return s; });
        (void)view.memo.lines();
        if (view.kind == UblKind::VatConsignment || tree.size() > 0) (void)readVatConsignment(tree);
        (void)embeddedPdfBytes(tree);
    } catch (const std::runtime_error&) {
        // A refused document: the window shows the message.
    }

    (void)decodeBase64Lenient(bytes);
    return 0;
}
