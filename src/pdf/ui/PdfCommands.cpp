#include "pdf/ui/PdfCommands.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "documents/DocumentText.h"
#include "pdf/ExtractPDF.h"
#include "pdf/PDFDoc.h"

#include <QImage>
#include <QString>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>

namespace kivora {

namespace {

int fail(const std::string& reason) {
    std::cerr << "kivora: " << reason << "\n";
    return 1;
}

int usage(const std::string& message) {
    std::cerr << "kivora: " << message << "\n";
    return 2;
}

bool parseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Deletes the temporary PDF on every way out.
struct TempFile {
    std::string path;
    ~TempFile() { deleteFileQuietly(path); }
};

} // namespace

int runExtractPdfCommand(const std::vector<std::string>& args) {
    if (args.size() != 3) return usage("--extract-pdf needs FILE and OUT.pdf");
    try {
        if (ExtractPDFFromUBL(args[1], args[2]) == ExtractResult::Empty)
            return fail("the embedded PDF of " + args[1] + " is empty; nothing written");
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return 0;
}

int runRenderCommand(const std::vector<std::string>& args) {
    if (args.size() < 3) return usage("--render needs FILE and OUT.png");
    const std::string& file = args[1];
    const std::string& out = args[2];
    int page = 1;
    int zoom = 55;
    for (std::size_t k = 3; k < args.size(); k += 2) {
        if (k + 1 >= args.size()) return usage("missing value after " + args[k]);
        int* target = args[k] == "--page" ? &page : args[k] == "--zoom" ? &zoom : nullptr;
        if (!target) return usage("unknown option " + args[k]);
        if (!parseInt(args[k + 1], *target)) return usage("not a whole number: " + args[k + 1]);
    }
    if (page < 1) return usage("--page counts from 1");
    if (zoom < 1) return usage("--zoom is a percentage above 0");

    try {
        TempFile temp;
        std::string pdfPath = file;
        if (!isPdf(readFirstLine(file))) {
            temp.path = privateTempDir(baseTempDir()) + std::to_string(randomPdfNumber()) + "Render.PDF";
            if (ExtractPDFFromUBL(file, temp.path) == ExtractResult::Empty)
                return fail("the embedded PDF of " + file + " is empty");
            pdfPath = temp.path;
        }
        TPDFDoc doc;
        doc.OpenFile(pdfPath);
        const int count = doc.PageCount();
        if (doc.LoadPage(page - 1) == -1)
            return fail("no page " + std::to_string(page) + " (the PDF has " + std::to_string(count) + ")");
        const SurfaceSize size = doc.surfaceSize(zoom / 100.0);
        if (!TPDFDoc::surfaceSizeAllowed(size)) throw SurfaceTooLargeError();
        if (size.width <= 0 || size.height <= 0) return fail("the page has no size");
        QImage image(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) return fail("not enough memory for the picture");
        image.fill(Qt::white);
        doc.DrawPage({image.bits(), image.width(), image.height(), static_cast<int>(image.bytesPerLine())});
        if (!image.save(QString::fromStdString(out), "PNG")) return fail("cannot write " + out);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return 0;
}

} // namespace kivora
