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


namespace kivora {

namespace {

const char* const kNoPdf = "The document holds no embedded PDF.";

} // namespace

void TForm1::setupPdfPane() {
    openWithDesktop = [](const std::string& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    };
    connect(SB_OpenPDF(), &QToolButton::clicked, this, [this] { guard([&] { SB_OpenPDFClick(); }); });
    connect(SB_ExtractPDF(), &QToolButton::clicked, this, [this] { guard([&] { SB_ExtractPDFClick(); }); });
}

void TForm1::ToonPDF() {
    if (pdf_->PdfDocument()) pdf_->clearPdf();
    const EmbeddedPdf found = takeEmbeddedPdf(document_, tempFolder_);
    if (found == EmbeddedPdf::Missing) prompts().information("Something went wrong.");
    QApplication::processEvents();
    if (found != EmbeddedPdf::Found) return;
    // A PDF that cannot be opened or shown is reported here, and the document
    // itself is still interpreted by the rest of the open sequence. The pane
    // reads the bytes in memory; no file is written for it.
    try {
        pdf_->showBytes(document_.pdfBytes, document_.tempPdfPath);
    } catch (const std::exception& e) {
        prompts().error(e.what());
    }
}

void TForm1::showPdfFile(const std::string& path) {
    const bool copied = copyPdfFile(document_, path, tempFolder_);
    QApplication::processEvents();
    if (copied) pdf_->showFile(document_.tempPdfPath);
}

void TForm1::SB_OpenPDFClick() {
    if (!openWithDesktop || document_.tempPdfPath.empty()) return;  // no private folder: nothing to hand over
    // The other program needs a file: the copy is written now, not on opening.
    writePdfCopy(document_);
    openWithDesktop(document_.tempPdfPath);
}

void TForm1::SB_ExtractPDFClick() {
    const auto chosen = prompts().chooseSaveFile(std::string(), std::string(), SaveDialog1FileName);
    if (!chosen) return;
    SaveDialog1FileName = *chosen;
    // The attachment the preview shows, as taken from the parsed document. None,
    // or an empty one, writes nothing: say so rather than pretend it was saved.
    const std::string_view pdf = document_.pdfBytes ? std::string_view(*document_.pdfBytes) : std::string_view();
    if (writeExtractedPdf(pdf, *chosen) == ExtractResult::Empty) throw std::runtime_error(Vertaal(kNoPdf));
}

} // namespace kivora
