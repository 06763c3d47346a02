// Main window: the embedded PDF and the preview pane.
#include "app/ui/Hoofd.h"

#include "app/Paths.h"

#include <QApplication>
#include <filesystem>

namespace kivora {

void TForm1::setupPdfPane() {}
void TForm1::ToonPDF(const std::string&) {}
void TForm1::releasePdfDocument() {}
QJsonValue TForm1::pdfSnapshot() const { return QJsonValue(QJsonValue::Null); }

void TForm1::showPdfFile(const std::string& path) {
    TempPdfFile = TempDir + std::to_string(randomPdfNumber()) + "Temp.PDF";
    std::error_code ec;
    std::filesystem::copy_file(path, TempPdfFile, std::filesystem::copy_options::overwrite_existing, ec);
    QApplication::processEvents();
    // Rendering the copy is the preview pane's work.
}

} // namespace kivora
