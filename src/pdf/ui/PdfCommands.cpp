/*
 * Turns two command lines into PDF work without opening a window: one saves a document's embedded
 * PDF to a file, the other draws one page as a PNG. Both check their arguments first and return 2
 * for a bad one, then work inside a try block, so that a thrown exception becomes a line on stderr
 * and status 1. Rendering takes the file itself when its first line marks it as a PDF and
 * otherwise the PDF embedded in it; loading, measuring and drawing the page follow in that order
 * on one TPDFDoc.
 */
#include "pdf/ui/PdfCommands.h"

#include "base/Files.h"
#include "documents/DocumentText.h"
#include "pdf/ExtractPDF.h"
#include "pdf/PDFDoc.h"

#include <QImage>
#include <QString>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>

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

// Requiring ptr to reach the end rejects trailing text: "12" gives 12, while "12x", "+5", an empty
// text and a number too large for int fail.
bool parseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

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
        // Options come in pairs of name and value; a repeated option keeps its last value.
        int* target = args[k] == "--page" ? &page : args[k] == "--zoom" ? &zoom : nullptr;
        if (!target) return usage("unknown option " + args[k]);
        if (!parseInt(args[k + 1], *target)) return usage("not a whole number: " + args[k + 1]);
    }
    if (page < 1) return usage("--page counts from 1");
    if (zoom < 1) return usage("--zoom is a percentage above 0");

    try {
        TPDFDoc doc;
        if (isPdf(readFirstLine(file))) {
            doc.OpenFile(file);
        } else {
            // The document's attachment, decoded from its parsed tree and read
            // by MuPDF where it lies in memory.
            std::optional<std::string> pdf = embeddedPdfOfFile(file);
            if (!pdf) throw NoEmbeddedPdfError();
            if (pdf->empty()) return fail("the embedded PDF of " + file + " is empty");
            doc.OpenMemory(std::make_shared<const std::string>(std::move(*pdf)), file);
        }
        const int count = doc.PageCount();
        // The command line counts pages from 1, LoadPage from 0: --page 3 loads index 2.
        if (doc.LoadPage(page - 1) == -1)
            return fail("no page " + std::to_string(page) + " (the PDF has " + std::to_string(count) + ")");
        // The default zoom of 55 becomes the factor 0.55. The size is tested before the image is
        // allocated from it.
        const SurfaceSize size = doc.surfaceSize(zoom / 100.0);
        if (!TPDFDoc::surfaceSizeAllowed(size)) throw SurfaceTooLargeError();
        if (size.width <= 0 || size.height <= 0) return fail("the page has no size");
        QImage image(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) return fail("not enough memory for the picture");
        // QImage leaves the pixels of a new image uninitialised.
        image.fill(Qt::white);
        doc.DrawPage({image.bits(), image.width(), image.height(), static_cast<int>(image.bytesPerLine())});
        if (!image.save(QString::fromStdString(out), "PNG")) return fail("cannot write " + out);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    return 0;
}

} // namespace kivora
