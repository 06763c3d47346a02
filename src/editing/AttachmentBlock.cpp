#include "editing/AttachmentBlock.h"

#include "editing/XmlEscape.h"

namespace kivora {

namespace {

constexpr std::string_view kOpening = "<cac:AdditionalDocumentReference>";
constexpr std::string_view kClosing = "</cac:AdditionalDocumentReference>";
constexpr std::string_view kBinaryOpening = " <cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\">";
constexpr std::string_view kBinaryClosing = "</cbc:EmbeddedDocumentBinaryObject>";

void appendBase64(std::string& out, std::string_view bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t start = out.size();
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    char* p = out.data() + start;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    const std::size_t whole = bytes.size() / 3 * 3;
    for (; i < whole; i += 3) {
        const unsigned v = (unsigned(in[i]) << 16) | (unsigned(in[i + 1]) << 8) | in[i + 2];
        *p++ = alphabet[(v >> 18) & 63];
        *p++ = alphabet[(v >> 12) & 63];
        *p++ = alphabet[(v >> 6) & 63];
        *p++ = alphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - whole;
    if (rest > 0) {
        const unsigned v = (unsigned(in[i]) << 16) | (rest == 2 ? unsigned(in[i + 1]) << 8 : 0u);
        *p++ = alphabet[(v >> 18) & 63];
        *p++ = alphabet[(v >> 12) & 63];
        *p++ = rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        *p++ = '=';
    }
}

} // namespace

AttachmentBounds scanAttachmentBounds(const DocumentText& text) {
    AttachmentBounds bounds;
    const std::size_t n = text.count();
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view line = text.line(i);
        if (line.find(kOpening) != std::string::npos) bounds.first = i;
        if (line.find(kClosing) != std::string::npos) bounds.last = i;
    }
    return bounds;
}

bool removeAttachmentBlock(DocumentText& text, const AttachmentBounds& bounds) {
    if (!bounds.enclosesBlock() || *bounds.last >= text.count()) return false;
    if (text.line(*bounds.first) != kOpening || text.line(*bounds.last) != kClosing) return false;
    text.replaceLines(*bounds.first, *bounds.last - *bounds.first + 1, {});
    return true;
}

std::string encodeBase64(std::string_view bytes) {
    std::string out;
    appendBase64(out, bytes);
    return out;
}

std::vector<std::string> attachmentBlockLines(std::string_view fileName, std::string_view pdfBytes) {
    std::string binary;
    binary.reserve(kBinaryOpening.size() + (pdfBytes.size() + 2) / 3 * 4 + kBinaryClosing.size());
    binary += kBinaryOpening;
    appendBase64(binary, pdfBytes);
    binary += kBinaryClosing;
    std::vector<std::string> block;
    block.reserve(6);
    block.emplace_back(kOpening);
    block.push_back(" <cbc:ID>" + escapeXmlText(fileName) + "</cbc:ID>");
    block.emplace_back(" <cac:Attachment>");
    block.push_back(std::move(binary));
    block.emplace_back(" </cac:Attachment>");
    block.emplace_back(kClosing);
    return block;
}

bool insertAttachmentBlock(DocumentText& text, const AttachmentBounds& bounds, std::vector<std::string> block) {
    if (!bounds.enclosesBlock() || *bounds.first > text.count()) return false;
    text.replaceLines(*bounds.first, 0, std::move(block));
    return true;
}

} // namespace kivora
