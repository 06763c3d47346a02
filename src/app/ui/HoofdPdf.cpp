// Main window: the document's PDF — taken from the parsed document and shown
// in the preview pane, handed to the desktop's PDF application, saved under a
// chosen name.
#include "app/ui/Hoofd.h"
#include "base/Files.h"
#include "pdf/ExtractPDF.h"
#include "pdf/ui/PdfPane.h"

#include <QApplication>
#include <QDesktopServices>
#include <QToolButton>
#include <QUrl>

#include <filesystem>
#include <optional>


namespace kivora {

namespace {

const char* const kNoPdf = "The document holds no embedded PDF.";
const char* const kReplaceExisting = "This file already exists. Replace it?";
const char* const kDesktopFailed = "The desktop could not open the PDF file.";

// A chosen name without an extension gets ".pdf"; a name that has one keeps it.
std::string withPdfExtension(const std::string& chosen) {
    const std::filesystem::path path(chosen);
    if (path.filename().has_extension() && path.filename().extension() != ".") return chosen;
    return chosen + ".pdf";
}

} // namespace

void TForm1::setupPdfPane() {
    openWithDesktop = [](const std::string& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    };
    connect(SB_OpenPDF(), &QToolButton::clicked, this, [this] { guard([&] { SB_OpenPDFClick(); }); });
    connect(SB_ExtractPDF(), &QToolButton::clicked, this, [this] { guard([&] { SB_ExtractPDFClick(); }); });
}

void TForm1::ToonPDF() {
    if (pdf_->PdfDocument()) pdf_->clearPdf();
    const EmbeddedPdf found = takeEmbeddedPdf(document_, tempFolder_);
    QApplication::processEvents();
    updateAttachmentButtons(found != EmbeddedPdf::Missing);
    showPreviewOfDocument(found);
}

// A document without a PDF copy, or with one that cannot be shown, is shown
// as read from its data; any other XML gets the pane's caption saying why.
// Either way the rest of the open goes on: failures here are reported, not thrown.
void TForm1::showPreviewOfDocument(EmbeddedPdf found) {
    forgetReadable();
    paneSource_ = PaneSource::None;
    if (found == EmbeddedPdf::Found) {
        // The pane reads the bytes in memory; no file is written for it.
        try {
            pdf_->showBytes(document_.pdfBytes, document_.tempPdfPath);
            paneSource_ = PaneSource::Embedded;
        } catch (const std::exception& e) {
            prompts().error(e.what());
        }
    }
    if (paneSource_ == PaneSource::None && document_.tree) {
        try {
            showReadable();
        } catch (const std::exception& e) {
            paneSource_ = PaneSource::None;
            pdf_->showCaption(QString());
            prompts().error(e.what());
        }
    }
    updateSourceChoice();
    // The PDF copy the document now carries, or none.
    clearComparison();
    afterFirstPaint([this] { compareWithPdfCopy(); });
}

void TForm1::showPdfFile(const std::string& path) {
    const bool copied = copyPdfFile(document_, path, tempFolder_);
    updateAttachmentButtons(false);
    QApplication::processEvents();
    if (copied) pdf_->showFile(document_.tempPdfPath);
    paneSource_ = copied ? PaneSource::File : PaneSource::None;
    updateSourceChoice();
}

// What the preview shows, as bytes: the document's attachment, or the PDF
// file opened itself (its temporary copy); nothing when the preview is empty.
std::optional<std::string> TForm1::shownPdf() {
    if (!pdf_->PdfDocument()) return std::nullopt;
    if (paneSource_ == PaneSource::Rendered) {
        if (auto whole = wholeReadablePdf()) return *whole;
        return std::nullopt;
    }
    if (document_.pdfBytes) return *document_.pdfBytes;
    if (document_.kind == DocumentKind::Pdf && !document_.tempPdfPath.empty()) {
        try {
            return readFileBytes(document_.tempPdfPath);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void TForm1::SB_OpenPDFClick() {
    if (!openWithDesktop) return;
    const std::optional<std::string> pdf = shownPdf();
    if (!pdf) throw std::runtime_error(Vertaal(kNoPdf));
    if (document_.tempPdfPath.empty()) return;  // no private folder: nothing to hand over
    // The other program needs a file: the copy is written now, not on opening.
    if (paneSource_ == PaneSource::Rendered && document_.tempFolder)
        document_.tempFolder->writeFile(document_.tempPdfName, *pdf);
    else
        writePdfCopy(document_);
    if (!openWithDesktop(document_.tempPdfPath))
        throw std::runtime_error(Vertaal(kDesktopFailed) + "\r\r" + document_.tempPdfPath);
}

void TForm1::SB_ExtractPDFClick() {
    // The PDF the preview shows; none, or an empty one, is said at once rather
    // than after a name was chosen.
    const std::optional<std::string> pdf = shownPdf();
    if (!pdf || pdf->empty()) throw std::runtime_error(Vertaal(kNoPdf));
    const std::optional<std::string> target = choosePdfName(std::string(), std::string(), SaveDialog1FileName);
    if (!target) return;
    SaveDialog1FileName = *target;
    writeExtractedPdf(*pdf, *target);
}

std::optional<std::string> TForm1::choosePdfName(const std::string& title, const std::string& filter,
                                                 const std::string& suggested) {
    const auto chosen = prompts().chooseSaveFile(title, filter, suggested);
    if (!chosen) return std::nullopt;
    const std::string target = withPdfExtension(*chosen);
    // The dialog asked about the name as typed; the name with ".pdf" is asked about here.
    if (target != *chosen && std::filesystem::exists(target) &&
        !prompts().confirmDefaultNo(Vertaal(kReplaceExisting) + "\r\r" + target))
        return std::nullopt;
    return target;
}

} // namespace kivora
