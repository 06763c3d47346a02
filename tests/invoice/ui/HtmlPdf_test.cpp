/*
 * Renders HTML to PDF with renderHtmlToPdf, then opens the bytes again and checks what a reader
 * would get: the text and size of each page, the document information and the dark pixels of the
 * drawn page. The same path is run with cancellation, on a worker thread and with image sources of
 * different kinds. The printing tests pass such a PDF to printPdf with a QPrinter that writes
 * another PDF, which is opened and checked in the same way. Most expectations depend on the long
 * table filling at least three pages, which the tests using its page count assert first.
 */
#include "invoice/ui/HtmlPdf.h"

#include "pdf/PDFDoc.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <mupdf/fitz.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace kivora;

namespace {

constexpr int kRows = 240;

// The zero padding gives all labels the same length, so none is the start of another. Unpadded, a
// count of "Row1" would also count "Row10" and "Row100".
std::string rowLabel(int i) {
    char label[16];
    std::snprintf(label, sizeof label, "Row%04d", i);
    return label;
}

// A heading in three scripts and a table with a header row, long enough for
// several pages.
std::string longTableHtml() {
    std::string html =
        "<html><body><h2>Invoice \xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 "  // Αθήνα
        "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0</h2>"             // Москва
        "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">"
        "<thead><tr><th>HeadLine</th><th>HeadQuantity</th><th>HeadAmount</th></tr></thead><tbody>";
    // The third column is three times the row number plus ".50", so row 240 ends in 720.50. The
    // heading words occur in no row, which lets a test count them per page.
    for (int i = 1; i <= kRows; ++i)
        html += "<tr><td>" + rowLabel(i) + " caf\xC3\xA9</td><td align=\"right\">" + std::to_string(i) +
                "</td><td align=\"right\">" + std::to_string(i * 3) + ".50</td></tr>";
    html += "</tbody></table></body></html>";
    return html;
}

HtmlPdfRequest longRequest() {
    HtmlPdfRequest request;
    request.html = longTableHtml();
    request.footer = "INV-2024-17 Acme \xCE\xA3 footer";  // Σ
    // %1 stands for the page number and %2 for the number of pages, so the first of four pages
    // reads "page 1 of 4".
    request.pageOfPages = QStringLiteral("page %1 of %2");
    request.title = QStringLiteral("Invoice INV-2024-17");
    return request;
}

// The document has one current page, and both methods load the page they are asked for first.
// Calls can therefore come in any order.
struct OpenedPdf {
    TPDFDoc doc;
    int pages = 0;
    explicit OpenedPdf(std::shared_ptr<const std::string> bytes) {
        doc.OpenMemory(std::move(bytes), "test.pdf");
        pages = doc.PageCount();
    }
    std::string text(int index) {
        // LoadPage returns the index it loaded, so another value means that the text below would
        // belong to a different page or to none.
        EXPECT_EQ(doc.LoadPage(index), index);
        return doc.PageText();
    }
    // Page size in points (surfaceSize's zoom 1 is 16/9 pixels a point).
    SurfaceSize pointSize(int index) {
        doc.LoadPage(index);
        // For an A4 page 595 points wide, zoom 1 gives about 1058 pixels, and 9/16 of that is 595
        // again.
        return doc.surfaceSize(9.0 / 16.0);
    }
};

int occurrences(const std::string& text, const std::string& word) {
    int n = 0;
    // Counts matches that do not overlap. The word must not be empty, as the search position would
    // then stay where it is and the loop would not end.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
    return n;
}

// The document information entry `key` ("info:Title") as MuPDF reads it.
std::string pdfMetadata(const std::string& bytes, const char* key) {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx) return "<no context>";
    std::string value = "<unreadable>";
    char buffer[256] = {};
    // fz_try is built on setjmp and longjmp. Locals changed inside the block are indeterminate
    // after a jump unless they are volatile, and these are read in the blocks that follow.
    fz_stream* volatile stream = nullptr;
    fz_document* volatile doc = nullptr;
    volatile int length = -1;
    fz_try(ctx) {
        fz_register_document_handlers(ctx);
        stream = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        doc = fz_open_document_with_stream(ctx, "application/pdf", stream);
        length = fz_lookup_metadata(ctx, doc, key, buffer, sizeof buffer);
    }
    // Runs after success and failure alike. Whatever was not yet opened is still null, which the
    // drop functions accept.
    fz_always(ctx) {
        fz_drop_document(ctx, doc);
        fz_drop_stream(ctx, stream);
    }
    fz_catch(ctx) { length = -1; }
    // The string is assigned outside the try block, since a longjmp would skip C++ destructors. A
    // negative length, from a missing key or an error, leaves "<unreadable>" in place.
    if (length >= 0) value = buffer;
    fz_drop_context(ctx);
    return value;
}

TEST(HtmlPdfTest, PaginatedTableRepeatsItsHeaderAndEveryPageHasTheFooter) {
    std::vector<std::pair<int, int>> calls;
    const auto pdf = renderHtmlToPdf(longRequest(), nullptr, [&](int done, int total) { calls.emplace_back(done, total); });
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->compare(0, 5, "%PDF-"), 0);

    OpenedPdf opened(pdf);
    const int n = opened.pages;
    // With fewer pages a repeated header or a row moved to the next page would hardly be tested.
    ASSERT_GE(n, 3);
    ASSERT_EQ(static_cast<int>(calls.size()), n);
    // Progress comes once per page, in order, and the total is already known at the first call:
    // (1, n), (2, n) up to (n, n).
    for (int i = 0; i < n; ++i) EXPECT_EQ(calls[i], std::make_pair(i + 1, n));

    std::string all;
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const SurfaceSize size = opened.pointSize(i);
        // A4 in points, with a tolerance of one for rounding.
        EXPECT_NEAR(size.width, 595, 1);
        EXPECT_NEAR(size.height, 842, 1);
        const std::string text = opened.text(i);
        // Exactly one per page: none would mean that the header is not repeated, two that it was
        // drawn again among the rows.
        EXPECT_EQ(occurrences(text, "HeadQuantity"), 1);
        EXPECT_EQ(occurrences(text, "INV-2024-17 Acme \xCE\xA3 footer"), 1);
        EXPECT_NE(text.find("page " + std::to_string(i + 1) + " of " + std::to_string(n)), std::string::npos);
        all += text;
    }
    // Lines that would cross a page end move to the next page: every row is
    // on exactly one page, none lost or drawn twice.
    for (int i = 1; i <= kRows; ++i) EXPECT_EQ(occurrences(all, rowLabel(i)), 1) << rowLabel(i);

    // Greek and Cyrillic come through as text in a font that has them.
    const std::string first = opened.text(0);
    EXPECT_NE(first.find("\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1"), std::string::npos);
    EXPECT_NE(first.find("\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"), std::string::npos);
    EXPECT_NE(first.find("caf\xC3\xA9"), std::string::npos);
    // Searches the raw bytes of the file, where the font's name stands uncompressed.
    EXPECT_NE(pdf->find("DejaVuSans"), std::string::npos);

    EXPECT_EQ(pdfMetadata(*pdf, FZ_META_INFO_TITLE), "Invoice INV-2024-17");
    // The request sets no creator, so this value comes from the renderer itself.
    EXPECT_EQ(pdfMetadata(*pdf, FZ_META_INFO_CREATOR), "Kivora");
}

TEST(HtmlPdfTest, ShortDocumentIsOnePageAlsoOnAWorkerThread) {
    HtmlPdfRequest request;
    request.html = "<p>Only line</p>";
    request.footer = "F";
    request.pageOfPages = QStringLiteral("%1/%2");
    std::shared_ptr<const std::string> pdf;
    // The worker only assigns the result, and join makes it visible here before it is read. All
    // checks stay on the test's own thread.
    std::thread worker([&] { pdf = renderHtmlToPdf(request); });
    worker.join();
    ASSERT_TRUE(pdf);
    OpenedPdf opened(pdf);
    ASSERT_EQ(opened.pages, 1);
    const std::string text = opened.text(0);
    EXPECT_NE(text.find("Only line"), std::string::npos);
    EXPECT_NE(text.find("1/1"), std::string::npos);
}

// Dark pixels of the first page drawn small.
int darkPixels(TPDFDoc& doc) {
    // -1 fits neither expectation used below, zero or more than a thousand, so a page that does
    // not load cannot pass as a blank one.
    if (doc.LoadPage(0) != 0) return -1;
    // 300 by 424 has the proportions of A4, as 300 * 842 / 595 is about 424.
    QImage picture(300, 424, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so without the white fill leftover memory could count as
    // dark.
    picture.fill(Qt::white);
    doc.DrawPage({picture.bits(), picture.width(), picture.height(), static_cast<int>(picture.bytesPerLine())});
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) dark += qGray(picture.pixel(x, y)) < 200;
    return dark;
}

TEST(HtmlPdfTest, ImagesComeOnlyFromDataAddressesNeverFromFiles) {
    QImage black(300, 300, QImage::Format_RGB32);
    black.fill(Qt::black);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("black.png"));
    ASSERT_TRUE(black.save(file, "PNG"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(black.save(&buffer, "PNG"));

    // As a file address, an absolute path and a path relative to the working folder.
    const std::string fromFile = "<p><img src=\"" + QUrl::fromLocalFile(file).toString().toStdString() +
                                 "\" width=\"300\" height=\"300\"><img src=\"" + file.toStdString() +
                                 "\"><img src=\"" + QDir::current().relativeFilePath(file).toStdString() + "\"></p>";
    const std::string fromData =
        "<p><img src=\"data:image/png;base64," + png.toBase64().toStdString() + "\" width=\"300\" height=\"300\"></p>";
    HtmlPdfRequest request;
    request.html = fromFile;
    OpenedPdf withFile(renderHtmlToPdf(request));
    // The request has no text, footer or page number, so any dark pixel would have to come from
    // one of the three file images. Zero also rules out a drawn placeholder.
    EXPECT_EQ(darkPixels(withFile.doc), 0);
    request.html = fromData;
    OpenedPdf withData(renderHtmlToPdf(request));
    // The counterpart: the same picture as a data address does show up, so the zero above is not
    // due to images failing in general.
    EXPECT_GT(darkPixels(withData.doc), 1000);
}

TEST(HtmlPdfTest, CancelGivesNoPdf) {
    // Set before the start: nothing is laid out or reported.
    std::atomic<bool> cancel{true};
    int reported = 0;
    EXPECT_EQ(renderHtmlToPdf(longRequest(), &cancel, [&](int, int) { ++reported; }), nullptr);
    EXPECT_EQ(reported, 0);

    // Set after the first page: the next page is never written.
    cancel = false;
    // reported is still 0 here. The callback sets the flag after page one, and the result is null
    // rather than a PDF of the pages finished so far.
    EXPECT_EQ(renderHtmlToPdf(longRequest(), &cancel,
                              [&](int, int) {
                                  ++reported;
                                  cancel = true;
                              }),
              nullptr);
    EXPECT_EQ(reported, 1);
}

TEST(HtmlPdfTest, PrintsEveryPageOrTheChosenRange) {
    const auto pdf = renderHtmlToPdf(longRequest());
    ASSERT_TRUE(pdf);
    const int n = OpenedPdf(pdf).pages;
    ASSERT_GE(n, 3);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        int from, to, expected;
    };
    // From 0 means that no range is set. A range that ends past the document is cut at its last
    // page: with n = 4, pages 2 to 9 print as 2, 3 and 4, which is n - 1.
    for (const Case c : {Case{0, 0, n}, Case{2, 3, 2}, Case{n, n, 1}, Case{2, n + 5, n - 1}}) {
        SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
        const QString out = dir.filePath(QStringLiteral("out-%1-%2.pdf").arg(c.from).arg(c.to));
        // All pages at the printer's high resolution (drawn at the 300 dpi
        // cap); the ranges at screen resolution, which is quicker.
        QPrinter printer(c.from == 0 ? QPrinter::HighResolution : QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        if (c.from > 0) printer.setFromTo(c.from, c.to);
        printPdf(*pdf, printer);

        std::ifstream in(out.toStdString(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        OpenedPdf printed(std::make_shared<const std::string>(bytes.str()));
        EXPECT_EQ(printed.pages, c.expected);

        // The printed first page carries the picture of the page, not blank paper.
        EXPECT_GT(darkPixels(printed.doc), 1000);
    }
}

TEST(HtmlPdfTest, PrintingRefusesWhatIsNoPdfOrNoPageOfIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("never.pdf")));
    EXPECT_THROW(printPdf("not a pdf at all", printer), std::runtime_error);

    HtmlPdfRequest request;
    request.html = "<p>One page</p>";
    const auto pdf = renderHtmlToPdf(request);
    ASSERT_TRUE(pdf);
    // Unlike a range that merely ends too late, this one starts after the only page, so nothing is
    // left to print and printPdf throws.
    printer.setFromTo(4, 5);
    EXPECT_THROW(printPdf(*pdf, printer), std::runtime_error);
}

} // namespace
