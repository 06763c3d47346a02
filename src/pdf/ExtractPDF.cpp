#include "pdf/ExtractPDF.h"

#include "base/Files.h"
#include "base/Lines.h"
#include "pdf/Base64.h"

#include <vector>

namespace kivora {

namespace {

constexpr std::string_view kMime = "application/pdf";

// Everything after the first occurrence of marker, or nothing.
std::optional<std::string_view> after(std::string_view text, std::string_view marker) {
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    return text.substr(at + marker.size());
}

// The payload as pieces of the document (the rest of the start tag's line and
// the lines after it), cut before the first "<"; nothing when no line
// mentions "application/pdf". Continuation lines join without separator.
std::optional<std::vector<std::string_view>> payloadPieces(std::string_view document) {
    LineSplitter lines(document);
    std::string_view line;
    std::optional<std::string_view> rest;
    while (lines.next(line)) {
        rest = after(line, kMime);
        if (rest) break;
    }
    if (!rest) return std::nullopt;

    std::string_view first = *rest;
    if (first.find('>') == std::string_view::npos) {
        // The start tag goes on over the next lines (a file name attribute
        // under the MIME type): the payload starts after its closing ">".
        first = {};
        while (lines.next(line)) {
            if (auto tail = after(line, ">")) {
                first = *tail;
                break;
            }
        }
    } else if (auto tail = after(first, "pdf\">")) {
        first = *tail;  // the end of a file name ending in "pdf"
    } else if (auto tail2 = after(first, "\">")) {
        first = *tail2;  // the end of the attribute list
    } else {
        first.remove_prefix(1);
    }

    std::vector<std::string_view> pieces;
    const bool closedOnThisLine = first.find("EmbeddedDocumentBinaryObject") != std::string_view::npos;
    if (!closedOnThisLine) {
        if (const std::size_t gt = first.find('>'); gt != std::string_view::npos) first.remove_prefix(gt + 1);
    }
    std::string_view piece = first;
    for (;;) {
        if (const std::size_t lt = piece.find('<'); lt != std::string_view::npos) {
            pieces.push_back(piece.substr(0, lt));
            return pieces;
        }
        pieces.push_back(piece);
        // Gather the next line only while the closing tag is still to come.
        if (closedOnThisLine || !lines.next(piece)) break;
    }
    // No "<" at all: a truncated payload counts as empty.
    return std::vector<std::string_view>{};
}

} // namespace

std::optional<std::string> extractPdfBytes(std::string_view document) {
    const auto pieces = payloadPieces(document);
    if (!pieces) return std::nullopt;
    std::size_t length = 0;
    for (std::string_view p : *pieces) length += p.size();
    std::string pdf;
    pdf.reserve(length / 4 * 3 + 8);
    Base64Decoder decoder;
    for (std::string_view p : *pieces) {
        decoder.feed(p, pdf);
        if (decoder.ended()) break;
    }
    decoder.finish(pdf);
    return pdf;
}

ExtractResult ExtractPDFFromUBL(const std::string& SourceFile, const std::string& TargetFile) {
    std::optional<std::string> pdf = extractPdfBytes(readFileBytes(SourceFile));
    if (!pdf) throw NoEmbeddedPdfError();
    // An empty result is never written: an existing file of that name keeps
    // its contents, and no empty file is left behind.
    if (pdf->empty()) return ExtractResult::Empty;
    writeFileAtomically(TargetFile, *pdf);
    return ExtractResult::Written;
}

} // namespace kivora
