#include "invoice/ui/HtmlPdf.h"

#include "pdf/PDFDoc.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace kivora {

namespace {

// The writer's resolution. Text is laid out at this resolution, so glyph
// positions in the PDF are exact to 1/300 inch; a higher one gains nothing
// visible and a lower one makes QTextDocument round widths coarsely.
constexpr int kPdfDpi = 300;
constexpr qreal kMarginMm = 15.0;
constexpr qreal kBodyPointSize = 9.0;
constexpr qreal kFooterPointSize = 7.0;
// Space between the body and the footer's line.
constexpr qreal kFooterGapMm = 4.0;
// Pages of the PDF are drawn for printing at the printer's resolution, at
// most this many dots an inch (an A4 page at 300 dpi is about 35 MB).
constexpr int kMaxPrintDpi = 300;

// Blocks between two looks at the cancel flag while laying out.
constexpr int kLayoutStepBlocks = 2000;

const char* const kFontFamily = "DejaVu Sans";

// A document that loads nothing from files or the network: the HTML is made
// by the program from invoice data, and an image or style sheet reference in
// it must not make the render read a file. Only data: addresses are honoured.
class SelfContainedDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        if (name.scheme() == QLatin1String("data")) return QTextDocument::loadResource(type, name);
        return QVariant();
    }
};

// Qt's image handler reads an <img> file by itself when the document gives
// no picture for it. Each image not given as a data: address gets an empty
// picture of one transparent pixel in its place (drawn at the size the HTML
// asks, or not at all), so no file is read.
void blockImageFiles(QTextDocument& doc) {
    QImage none(1, 1, QImage::Format_ARGB32_Premultiplied);
    none.fill(Qt::transparent);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat()) continue;
            QString name = format.toImageFormat().name();
            if (name.startsWith(QLatin1String(":/"))) name.prepend(QLatin1String("qrc"));  // as the handler does
            const QUrl url(name);
            if (url.scheme() == QLatin1String("data")) continue;
            // Under the name as written and as the document resolves it.
            doc.addResource(QTextDocument::ImageResource, url, none);
            doc.addResource(QTextDocument::ImageResource, doc.baseUrl().resolved(url), none);
        }
    }
}

bool isCancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

qreal mmToDevice(qreal mm, int dpi) { return mm / 25.4 * dpi; }

} // namespace

std::shared_ptr<const std::string> renderHtmlToPdf(const HtmlPdfRequest& request, const std::atomic<bool>* cancel,
                                                   const HtmlPdfProgress& progress) {
    if (isCancelled(cancel)) return nullptr;

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) throw std::runtime_error("Unable to write the PDF: no buffer");

    QPdfWriter writer(&buffer);
    writer.setResolution(kPdfDpi);
    if (!writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                          QPageLayout::Millimeter)))
        throw std::runtime_error("Unable to write the PDF: the page layout was refused");
    writer.setTitle(request.title);
    writer.setCreator(QStringLiteral("Kivora"));

    // The painter's origin is the top left of the area inside the margins;
    // width() and height() are that area in device pixels.
    const qreal pageWidth = writer.width();
    const qreal pageHeight = writer.height();

    QFont bodyFont(QString::fromLatin1(kFontFamily));
    bodyFont.setPointSizeF(kBodyPointSize);
    QFont footerFont(QString::fromLatin1(kFontFamily));
    footerFont.setPointSizeF(kFooterPointSize);
    const QFontMetricsF footerMetrics(footerFont, &writer);
    const qreal footerHeight = footerMetrics.height() + mmToDevice(kFooterGapMm, kPdfDpi);
    const QSizeF body(pageWidth, pageHeight - footerHeight);
    if (!(body.width() > 0 && body.height() > 0)) throw std::runtime_error("Unable to write the PDF: no room on the page");

    SelfContainedDocument doc;
    doc.setUndoRedoEnabled(false);
    // Laid out in the writer's own units: point sizes become writer pixels,
    // and CSS pixel lengths are scaled by the layout from 96 dpi.
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setDefaultFont(bodyFont);
    doc.setDocumentMargin(0);  // the page's margins are the writer's
    doc.setHtml(QString::fromUtf8(request.html.data(), static_cast<qsizetype>(request.html.size())));
    blockImageFiles(doc);
    if (isCancelled(cancel)) return nullptr;
    // A page size makes the layout paginate: lines are not cut at page ends,
    // and tables repeat their header rows (<thead>) at the top of each page.
    doc.setPageSize(body);
    // The layout goes as far as a block whose place is asked for; asking
    // block by block lets a cancel stop a long layout between top-level
    // paragraphs and tables (a table is laid out in one go).
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    int blocks = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (++blocks % kLayoutStepBlocks != 0) continue;
        layout->blockBoundingRect(block);
        if (isCancelled(cancel)) return nullptr;
    }
    const int pageCount = std::max(1, doc.pageCount());  // lays out what is left
    if (isCancelled(cancel)) return nullptr;

    QPainter painter;
    if (!painter.begin(&writer)) throw std::runtime_error("Unable to write the PDF: the painter cannot start");
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QString footer = QString::fromUtf8(request.footer.data(), static_cast<qsizetype>(request.footer.size()));
    const qreal footerTop = pageHeight - footerMetrics.height();
    const QColor footerColour(0x70, 0x70, 0x70);
    const qreal footerSpacing = mmToDevice(5.0, kPdfDpi);

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    for (int page = 0; page < pageCount; ++page) {
        if (page > 0) {
            if (isCancelled(cancel)) {
                painter.end();
                return nullptr;
            }
            if (!writer.newPage()) {
                painter.end();
                throw std::runtime_error("Unable to write the PDF: no new page");
            }
        }
        // The document's page `page` is the band [page * height, (page+1) * height).
        painter.save();
        const QRectF band(0, page * body.height(), body.width(), body.height());
        painter.setClipRect(QRectF(QPointF(0, 0), body));
        painter.translate(0, -band.top());
        context.clip = band;
        layout->draw(&painter, context);
        painter.restore();

        // Footer: running text on the left, page number form on the right.
        const QString number = request.pageOfPages.isEmpty()
                                   ? QString()
                                   : request.pageOfPages.arg(QString::number(page + 1), QString::number(pageCount));
        painter.save();
        painter.setFont(footerFont);
        painter.setPen(footerColour);
        const qreal numberWidth = footerMetrics.horizontalAdvance(number);
        const QRectF numberRect(pageWidth - numberWidth, footerTop, numberWidth, footerMetrics.height());
        painter.drawText(numberRect, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, number);
        const qreal leftWidth = std::max<qreal>(0, pageWidth - numberWidth - (number.isEmpty() ? 0 : footerSpacing));
        const QString left = footerMetrics.elidedText(footer.simplified(), Qt::ElideRight, leftWidth);
        painter.drawText(QRectF(0, footerTop, leftWidth, footerMetrics.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, left);
        painter.restore();

        if (progress) progress(page + 1, pageCount);
    }
    if (!painter.end()) throw std::runtime_error("Unable to write the PDF: the painter failed");
    buffer.close();
    return std::make_shared<const std::string>(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void printPdf(const std::string& pdfBytes, QPrinter& printer) {
    TPDFDoc doc;
    doc.OpenMemory(std::make_shared<const std::string>(pdfBytes), "print");
    const int count = doc.PageCount();
    if (count <= 0) throw std::runtime_error("The PDF has no pages to print");

    // The chosen pages (1-based); none chosen means all.
    const QPageRanges ranges = printer.pageRanges();
    std::vector<int> pages;
    for (int p = 1; p <= count; ++p)
        if (ranges.isEmpty() || ranges.contains(p)) pages.push_back(p);
    if (pages.empty()) throw std::runtime_error("The chosen pages are not in the PDF");

    QPainter painter;
    if (!painter.begin(&printer)) throw std::runtime_error("Unable to start the printer");
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int dpi = std::clamp(printer.resolution(), 72, kMaxPrintDpi);
    // The painter's origin is the printable area's top left, whose size is
    // the printer's width() x height().
    const QRectF area(0, 0, printer.width(), printer.height());
    bool first = true;
    try {
        for (const int p : pages) {
            if (!first && !printer.newPage()) throw std::runtime_error("Unable to start a new printed page");
            first = false;
            if (doc.LoadPage(p - 1) == -1) throw std::runtime_error("Unable to load page " + std::to_string(p));
            // surfaceSize's zoom 1 is 128 pixels an inch (16/9 pixels a point).
            SurfaceSize size = doc.surfaceSize(dpi / 128.0);
            if (size.width <= 0 || size.height <= 0) continue;  // a page without size prints blank
            if (!TPDFDoc::surfaceSizeAllowed(size)) {
                // An outsized page is drawn at whatever resolution fits the bounds.
                const double bySide = static_cast<double>(kMaxSurfaceSide) / std::max(size.width, size.height);
                const double byArea = std::sqrt(static_cast<double>(kMaxSurfacePixels) /
                                                (static_cast<double>(size.width) * size.height));
                const double shrink = std::min(bySide, byArea) * 0.999;
                size = doc.surfaceSize(dpi / 128.0 * shrink);
                if (size.width <= 0 || size.height <= 0 || !TPDFDoc::surfaceSizeAllowed(size))
                    throw SurfaceTooLargeError();
            }
            QImage image(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
            if (image.isNull()) throw std::runtime_error("Not enough memory to print page " + std::to_string(p));
            image.fill(Qt::white);
            doc.DrawPage({image.bits(), image.width(), image.height(), static_cast<int>(image.bytesPerLine())});
            // Fitted into the printable area, ratio kept, centred across and
            // at the top.
            const qreal scale = std::min(area.width() / size.width, area.height() / size.height);
            const QSizeF target(size.width * scale, size.height * scale);
            const QRectF where(area.left() + (area.width() - target.width()) / 2, area.top(), target.width(),
                               target.height());
            painter.drawImage(where, image);
        }
    } catch (...) {
        printer.abort();  // no half-printed job goes out
        painter.end();
        throw;
    }
    if (!painter.end()) throw std::runtime_error("Unable to finish printing");
}

} // namespace kivora
