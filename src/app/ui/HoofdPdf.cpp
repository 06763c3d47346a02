// Main window: the document's PDF — extracted and shown in the preview pane,
// handed to the desktop's PDF application, saved under a chosen name.
#include "app/Files.h"
#include "app/Paths.h"
#include "app/ui/Hoofd.h"
#include "pdf/ExtractPDF.h"
#include "pdf/ui/PdfPane.h"

#include <QApplication>
#include <QDesktopServices>
#include <QToolButton>
#include <QUrl>

#include <filesystem>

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

void TForm1::ToonPDF(const std::string& path) {
    if (pdf_->PdfDocument()) pdf_->clearPdf();
    deleteFileQuietly(TempPdfFile);
    TempPdfFile = TempDir + std::to_string(randomPdfNumber()) + "Temp.PDF";
    deleteFileQuietly(TempPdfFile);
    try {
        ExtractPDFFromUBL(path, TempPdfFile);
    } catch (const std::exception&) {
        prompts().information("Something went wrong.");
    }
    QApplication::processEvents();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(TempPdfFile, ec)) return;
    // A PDF that cannot be opened or shown is reported here, and the document
    // itself is still interpreted by the rest of the open sequence.
    try {
        pdf_->showFile(TempPdfFile);
    } catch (const std::exception& e) {
        prompts().error(e.what());
    }
}

void TForm1::showPdfFile(const std::string& path) {
    TempPdfFile = TempDir + std::to_string(randomPdfNumber()) + "Temp.PDF";
    deleteFileQuietly(TempPdfFile);
    std::error_code ec;
    std::filesystem::copy_file(path, TempPdfFile, std::filesystem::copy_options::overwrite_existing, ec);
    QApplication::processEvents();
    if (!std::filesystem::is_regular_file(TempPdfFile, ec)) return;
    pdf_->showFile(TempPdfFile);
}

void TForm1::SB_OpenPDFClick() {
    if (openWithDesktop) openWithDesktop(TempPdfFile);
}

void TForm1::SB_ExtractPDFClick() {
    const auto chosen = prompts().chooseSaveFile(std::string(), std::string(), SaveDialog1FileName);
    if (!chosen) return;
    SaveDialog1FileName = *chosen;
    ExtractResult result;
    try {
        result = ExtractPDFFromUBL(CurrentFile, *chosen);
    } catch (const NoEmbeddedPdfError&) {
        throw std::runtime_error(Vertaal(kNoPdf));
    }
    // An empty attachment writes nothing: say so rather than pretend it was saved.
    if (result == ExtractResult::Empty) throw std::runtime_error(Vertaal(kNoPdf));
}

} // namespace kivora
