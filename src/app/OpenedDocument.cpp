#include "app/OpenedDocument.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "pdf/ExtractPDF.h"

#include <filesystem>

namespace kivora {

namespace {

std::string freshPdfName(const std::string& tempDir) {
    return tempDir + std::to_string(randomPdfNumber()) + "Temp.PDF";
}

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

std::string_view DocumentBytes::view() const {
    return text ? text->loadedBlock() : std::string_view(copy);
}

DocumentBytes readDocument(OpenedDocument& doc, const std::string& path) {
    doc.path = path;
    // The file is read whole at once; nothing else happens while it is open.
    std::string bytes = readFileBytes(path);
    DocumentBytes kept;
    const bool marked = bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    if (!marked) {
        // UTF-8 without a byte-order mark: the text keeps the bytes as they are, once.
        doc.text.takeBytes(std::move(bytes));
        kept.text = &doc.text;
    } else {
        doc.text.loadBytes(bytes);
        kept.copy = std::move(bytes);
    }
    doc.pdfBytes.reset();  // the previous document's; this one's comes from its tree
    doc.kind = doc.text.empty() ? DocumentKind::Unknown : recognise(doc.text.line(0));
    return kept;
}

void parseDocument(OpenedDocument& doc, std::string_view bytes) {
    doc.tree = std::make_shared<const XmlTree>(XmlTree::parse(bytes));
    doc.reading = std::monostate{};
}

EmbeddedPdf takeEmbeddedPdf(OpenedDocument& doc, const std::string& tempDir) {
    deleteFileQuietly(doc.tempPdfPath);
    doc.pdfBytes.reset();
    doc.tempPdfPath = freshPdfName(tempDir);
    deleteFileQuietly(doc.tempPdfPath);
    if (!doc.tree) return EmbeddedPdf::Missing;
    std::optional<std::string> pdf = embeddedPdfBytes(*doc.tree);
    if (!pdf) return EmbeddedPdf::Missing;
    if (pdf->empty()) return EmbeddedPdf::Empty;
    doc.pdfBytes = std::make_shared<const std::string>(std::move(*pdf));
    return EmbeddedPdf::Found;
}

bool writePdfCopy(const OpenedDocument& doc) {
    if (doc.tempPdfPath.empty()) return false;
    if (doc.pdfBytes && !doc.pdfBytes->empty()) writeFileAtomically(doc.tempPdfPath, *doc.pdfBytes);
    return isRegularFile(doc.tempPdfPath);
}

bool copyPdfFile(OpenedDocument& doc, const std::string& pdfPath, const std::string& tempDir) {
    doc.pdfBytes.reset();
    doc.tempPdfPath = freshPdfName(tempDir);
    deleteFileQuietly(doc.tempPdfPath);
    // Read as every document is (a regular file within the size limit), never
    // copied by name: what is copied is what the check saw.
    try {
        writeFileAtomically(doc.tempPdfPath, readFileBytes(pdfPath));
    } catch (const std::runtime_error&) {
        return false;
    }
    return isRegularFile(doc.tempPdfPath);
}

void interpretDocument(OpenedDocument& doc, const Translate& translate) {
    if (!doc.tree || doc.tree->empty()) {
        doc.reading = std::monostate{};
        return;
    }
    UblView ubl = readUbl(*doc.tree, secondLineOf(doc.text), translate);
    if (ubl.kind == UblKind::VatConsignment) doc.reading = readVatConsignment(*doc.tree);
    else doc.reading = std::move(ubl);
}

OpenedDocument openDocument(const std::string& path, const OpenInputs& inputs) {
    OpenedDocument doc;
    const DocumentBytes bytes = readDocument(doc, path);
    if (doc.text.empty() || doc.kind == DocumentKind::Pdf) return doc;
    if (doc.kind == DocumentKind::Unknown && !inputs.openUnrecognised) return doc;
    parseDocument(doc, bytes.view());
    if (!inputs.tempDir.empty()) takeEmbeddedPdf(doc, inputs.tempDir);
    interpretDocument(doc, inputs.translate);
    return doc;
}

} // namespace kivora
