/*
 * Fills an OpenedDocument step by step, each step working from what an earlier one left in it. The
 * file's bytes become the text and its kind, then the shared tree, and the reader's result and the
 * embedded PDF are both drawn from that tree. The temporary copy's folder, name and path change
 * together in useTempPdf, which touches no file.
 */
#include "app/OpenedDocument.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "pdf/ExtractPDF.h"


namespace kivora {

namespace {

std::string freshPdfName() { return std::to_string(randomPdfNumber()) + "Temp.PDF"; }

} // namespace

bool isTemporaryPdfName(std::string_view name) {
    constexpr std::string_view kEnd = "Temp.PDF";
    // The length is tested first, so the subtraction below cannot wrap. "42Temp.PDF" has 10
    // characters, 8 of them the ending, which leaves "42" for the digit check.
    if (name.size() < kEnd.size() || name.size() > kEnd.size() + 6 || !name.ends_with(kEnd)) return false;
    for (char c : name.substr(0, name.size() - kEnd.size()))
        if (c < '0' || c > '9') return false;
    return true;
}

void useTempPdf(OpenedDocument& doc, std::shared_ptr<const PrivateFolder> folder, std::string name) {
    doc.tempPdfPath = folder ? folder->pathOf(name) : std::string();
    doc.tempPdfName = folder ? std::move(name) : std::string();
    // Moved last, because the two lines above still test and use the folder.
    doc.tempFolder = std::move(folder);
}

void deleteTempPdf(const OpenedDocument& doc) noexcept {
    if (doc.tempFolder && !doc.tempPdfName.empty()) doc.tempFolder->remove(doc.tempPdfName);
}

std::string_view DocumentBytes::view() const {
    // The view borrows from the document's text or from this object's copy, so both must outlive
    // it.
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
        // Only a pointer is kept, so doc must stay in place while the result is in use.
        kept.text = &doc.text;
    } else {
        doc.text.loadBytes(bytes);
        // Moved only after loadBytes has read it; the parser then gets the original bytes, mark
        // included.
        kept.copy = std::move(bytes);
    }
    doc.pdfBytes.reset();  // the previous document's; this one's comes from its tree
    doc.kind = doc.text.empty() ? DocumentKind::Unknown : recognise(doc.text.line(0));
    return kept;
}

void parseDocument(OpenedDocument& doc, std::string_view bytes) {
    // A parse that throws does so before either assignment, which keeps the old tree and reading
    // together.
    doc.tree = std::make_shared<const XmlTree>(XmlTree::parse(bytes));
    doc.reading = std::monostate{};
}

EmbeddedPdf takeEmbeddedPdf(OpenedDocument& doc, std::shared_ptr<const PrivateFolder> tempFolder) {
    deleteTempPdf(doc);
    doc.pdfBytes.reset();
    useTempPdf(doc, std::move(tempFolder), freshPdfName());
    // Clears a file that already bears the fresh name; writePdfCopy would otherwise return true
    // for it even without PDF bytes.
    deleteTempPdf(doc);
    if (!doc.tree) return EmbeddedPdf::Missing;
    std::optional<std::string> pdf = embeddedPdfBytes(*doc.tree);
    if (!pdf) return EmbeddedPdf::Missing;
    if (pdf->empty()) return EmbeddedPdf::Empty;
    doc.pdfBytes = std::make_shared<const std::string>(std::move(*pdf));
    return EmbeddedPdf::Found;
}

bool writePdfCopy(const OpenedDocument& doc) {
    if (!doc.tempFolder || doc.tempPdfName.empty()) return false;
    // Without bytes nothing is written, yet a copy made earlier by copyPdfFile still counts below.
    if (doc.pdfBytes && !doc.pdfBytes->empty()) doc.tempFolder->writeFile(doc.tempPdfName, *doc.pdfBytes);
    return doc.tempFolder->isRegularFile(doc.tempPdfName);
}

bool copyPdfFile(OpenedDocument& doc, const std::string& pdfPath, std::shared_ptr<const PrivateFolder> tempFolder) {
    doc.pdfBytes.reset();
    useTempPdf(doc, std::move(tempFolder), freshPdfName());
    if (!doc.tempFolder) return false;
    deleteTempPdf(doc);
    try {
        doc.tempFolder->writeFile(doc.tempPdfName, readFileBytes(pdfPath));
    } catch (const std::exception&) {
        return false;
    }
    return doc.tempFolder->isRegularFile(doc.tempPdfName);
}

void interpretDocument(OpenedDocument& doc, const Translate& translate) {
    if (!doc.tree || doc.tree->empty()) {
        doc.reading = std::monostate{};
        return;
    }
    UblView ubl = readUbl(*doc.tree, secondLineOf(doc.text), translate);
    // The UBL reader runs first on each tree, since its kind is what reveals a VAT declaration.
    if (ubl.kind == UblKind::VatConsignment) doc.reading = readVatConsignment(*doc.tree);
    else doc.reading = std::move(ubl);
}

OpenedDocument openDocument(const std::string& path, const OpenInputs& inputs) {
    OpenedDocument doc;
    const DocumentBytes bytes = readDocument(doc, path);
    if (doc.text.empty() || doc.kind == DocumentKind::Pdf) return doc;
    if (doc.kind == DocumentKind::Unknown && !inputs.openUnrecognised) return doc;
    parseDocument(doc, bytes.view());
    if (inputs.tempFolder) takeEmbeddedPdf(doc, inputs.tempFolder);
    interpretDocument(doc, inputs.translate);
    return doc;
}

} // namespace kivora
