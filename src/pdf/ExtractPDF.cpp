#include "pdf/ExtractPDF.h"

#include "base/Files.h"
#include "pdf/Base64.h"

namespace kivora {

namespace {

constexpr std::string_view kElement = "EmbeddedDocumentBinaryObject";
constexpr std::string_view kMime = "application/pdf";

// A text or CDATA node's value as its caption holds it: after the node's name
// ("#text", "#cdata-section") and one blank. The caption has its trailing
// bytes 0..32 cut off, which Base64 skips anyway.
std::string_view payloadPiece(const XmlTree& tree, std::int32_t node) {
    const std::string_view caption = tree.caption(node);
    const std::size_t blank = caption.find(' ');
    return blank == std::string_view::npos ? std::string_view() : caption.substr(blank + 1);
}

bool isPayload(const XmlTree& tree, std::int32_t node) {
    const XmlNodeKind kind = tree.kind(node);
    return kind == XmlNodeKind::Text || kind == XmlNodeKind::CData;
}

} // namespace

std::int32_t findEmbeddedPdf(const XmlTree& tree) {
    // An element's caption begins with its name, so only the nodes whose
    // captions contain the element's name are looked at, found by one search
    // through the captions rather than node by node.
    for (std::int32_t i = tree.findCaptionContaining(kElement); i >= 0; i = tree.findCaptionContaining(kElement, i + 1)) {
        if (tree.kind(i) != XmlNodeKind::Element || tree.localName(i) != kElement) continue;
        if (tree.attribute(i, "mimeCode") == kMime) return i;
    }
    return -1;
}

std::string decodeEmbeddedPdf(const XmlTree& tree, std::int32_t element) {
    // Room for what the payload can decode to at most, reserved but not filled:
    // the decoder appends what it decodes.
    std::size_t length = 0;
    for (std::int32_t c = tree.firstChild(element); c >= 0; c = tree.nextSibling(c))
        if (isPayload(tree, c)) length += payloadPiece(tree, c).size();
    std::string pdf;
    pdf.reserve(length / 4 * 3 + 3);
    Base64Decoder decoder;
    for (std::int32_t c = tree.firstChild(element); c >= 0 && !decoder.ended(); c = tree.nextSibling(c))
        if (isPayload(tree, c)) decoder.feed(payloadPiece(tree, c), pdf);
    decoder.finish(pdf);
    return pdf;
}

std::optional<std::string> embeddedPdfBytes(const XmlTree& tree) {
    const std::int32_t element = findEmbeddedPdf(tree);
    if (element < 0) return std::nullopt;
    return decodeEmbeddedPdf(tree, element);
}

ExtractResult writeExtractedPdf(std::string_view pdf, const std::string& TargetFile) {
    // An empty result is never written: an existing file of that name keeps
    // its contents, and no empty file is left behind.
    if (pdf.empty()) return ExtractResult::Empty;
    saveUserFile(TargetFile, pdf);
    return ExtractResult::Written;
}

std::optional<std::string> embeddedPdfOfFile(const std::string& path) {
    const std::string bytes = readFileBytes(path);
    return embeddedPdfBytes(XmlTree::parse(bytes));
}

ExtractResult ExtractPDFFromUBL(const std::string& SourceFile, const std::string& TargetFile) {
    const std::optional<std::string> pdf = embeddedPdfOfFile(SourceFile);
    if (!pdf) throw NoEmbeddedPdfError();
    return writeExtractedPdf(*pdf, TargetFile);
}

} // namespace kivora
