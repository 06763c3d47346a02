// Main window: the readable document — an invoice, credit note or VAT
// declaration as read from its data, laid out like a paper one. The preview
// shows it when the document carries no PDF copy, or when the user switches
// to it; File > Print prints what the preview shows and File > Export as PDF
// writes the readable document.
//
// The first page is laid out at once from the header and the first lines, so
// it is part of the window's first paint; a longer document is laid out whole
// on a worker thread and replaces it when done. After an edit the readable
// document follows the text, again on a worker thread, a moment after the
// last keystroke.
#include "app/ui/Hoofd.h"

#include "base/Files.h"
#include "base/ui/Controls.h"
#include "invoice/ReadableDocument.h"
#include "invoice/ui/HtmlPdf.h"

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <filesystem>

namespace kivora {

namespace {

const char* const kShownFromData = "No PDF copy in this document: shown as read from its data";
const char* const kFromDataChosen = "Shown as read from the document's data";
const char* const kNoReadableForm =
    "Nothing to show: this XML document is not an invoice, a credit note or a VAT declaration.";
const char* const kLayingOut = "Laying out the whole document ...";
const char* const kPageOfPages = "page %1 of %2";
const char* const kNothingToPrint = "There is nothing to print.";
const char* const kNothingToExport = "This document has no readable form to export.";
const char* const kExportTitle = "Export as PDF";
const char* const kWaiting = "Preparing the document ...";

// Lines laid out for the first page shown at once.
constexpr std::size_t kFirstPageLines = 100;
// A longer document's first layout lists this many: about two pages' worth,
// shown while the whole is laid out on a worker.
constexpr std::size_t kFirstLinesOfLong = 40;
// Lines of one text row each do not fill a page at that: such a first layout
// is made again with all the lines read for it (kFirstPageLines), two pages.
constexpr int kFirstLayoutPages = 2;
// Lines laid out at the most: Qt keeps about 20 KB a table row while it lays
// the document out, so 20 000 lines take close to a gigabyte. A longer
// (or hostile) invoice lists its first 20 000 lines and says so under them.
constexpr std::size_t kMostLines = 20000;
// How long after the last edit the readable document follows the text.
constexpr int kRefreshDelayMs = 400;

std::string pdfNameFor(const std::string& documentPath) {
    if (documentPath.empty()) return "document.pdf";
    std::filesystem::path p(documentPath);
    p.replace_extension(".pdf");
    return p.string();
}

} // namespace

// What one rendering needs, copied so that a worker thread shares nothing
// with the window: the tree (or, after edits, the text to parse) and the
// interface language of the moment.
struct ReadableRequest {
    std::shared_ptr<const XmlTree> tree;
    std::shared_ptr<const std::string> text;  // parsed when tree is null
    Language language = Language::En;
    std::string appDir;
    std::string languageCode;
    QString pageOfPages;
    std::size_t lineLimit = std::numeric_limits<std::size_t>::max();
    std::size_t linesWhenCut = std::numeric_limits<std::size_t>::max();  // see HtmlOptions
};

struct ReadableResult {
    bool readable = false;  // the document has a readable form
    std::shared_ptr<const std::string> pdf;
    std::size_t linesListed = 0;
    std::size_t lineCount = 0;
};

namespace {

// Lays the document out as a PDF. Any thread. Throws what parsing and the
// layout throw; a cancelled layout gives a result without a PDF.
ReadableResult renderReadable(const ReadableRequest& request, const std::atomic<bool>* cancel,
                              const HtmlPdfProgress& progress) {
    std::shared_ptr<const XmlTree> tree = request.tree;
    if (!tree)
        tree = std::make_shared<const XmlTree>(
            XmlTree::parse(request.text ? std::string_view(*request.text) : std::string_view()));
    // The labels come from the language file through a translator of this
    // rendering's own (the window's is not for other threads); the HTML
    // builder asks for each label once.
    Translator translator;
    std::string code = request.languageCode;
    HtmlOptions options;
    options.language = request.language;
    options.lineLimit = request.lineLimit;
    options.linesWhenCut = request.linesWhenCut;
    options.translate = [&](const std::string& text) {
        try {
            return translator.translate(request.appDir, code, text);
        } catch (const std::exception&) {
            return text;
        }
    };
    std::optional<ReadableHtml> html = readableHtml(*tree, options);
    ReadableResult result;
    if (!html) return result;
    result.readable = true;
    result.linesListed = html->linesListed;
    result.lineCount = html->lineCount;
    HtmlPdfRequest pdf;
    pdf.html = std::move(html->html);
    pdf.footer = html->footer;
    pdf.pageOfPages = request.pageOfPages;
    pdf.title = QString::fromStdString(html->footer);
    result.pdf = renderHtmlToPdf(pdf, cancel, progress);
    return result;
}

} // namespace

void TForm1::setupReadable() {
    readableTimer_ = new QTimer(this);
    readableTimer_->setSingleShot(true);
    readableTimer_->setInterval(kRefreshDelayMs);
    connect(readableTimer_, &QTimer::timeout, this, [this] {
        guard([&] { refreshReadable(); });
        // Typing in expert mode may change the values compared with the PDF copy
        // too; they are compared again once the typing has paused.
        if (expertMode_) compareWithPdfCopy();
    });
    choosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    connect(SB_PdfCopy(), &QToolButton::clicked, this, [this] { guard([&] { showPdfCopy(); }); });
    connect(SB_FromData(), &QToolButton::clicked, this, [this] { guard([&] { showReadable(); }); });
    connect(SB_Print(), &QToolButton::clicked, this, [this] { guard([&] { MI_PrintClick(); }); });
    // The checks report goes the same way to paper: A4 pages with a running footer.
    renderReportPdf = [this](const std::string& html) {
        HtmlPdfRequest request;
        request.html = html;
        request.footer = Vertaal("Checks");
        if (!document_.path.empty())
            request.footer += " \u00b7 " + std::filesystem::path(document_.path).filename().string();
        request.pageOfPages = fromUtf8(Vertaal(kPageOfPages));
        request.title = QString::fromStdString(request.footer);
        const std::shared_ptr<const std::string> pdf = renderHtmlToPdf(request);
        return pdf ? *pdf : std::string();
    };
}

ReadableRequest TForm1::readableRequest(std::size_t lineLimit) {
    ReadableRequest r;
    if (document_.tree && !treeBehindText_) r.tree = document_.tree;
    else r.text = std::make_shared<const std::string>(document_.text.toBytes());
    r.language = codeListLanguage(Settings.Language);
    r.appDir = AppDir;
    r.languageCode = Settings.Language;
    r.pageOfPages = fromUtf8(Vertaal(kPageOfPages));
    r.lineLimit = lineLimit;
    return r;
}

void TForm1::forgetReadable() {
    ++readableGeneration_;  // a rendering still running is not shown
    if (readableCancel_) readableCancel_->store(true);
    readableCancel_.reset();
    readablePdf_.reset();
}

void TForm1::showPdfCopy() {
    if (!document_.pdfBytes) return;
    pdf_->showBytes(document_.pdfBytes, document_.tempPdfPath);
    paneSource_ = PaneSource::Embedded;
    updateSourceChoice();
}

void TForm1::showReadable() {
    const bool hasCopy = document_.pdfBytes != nullptr;
    const std::string status = Vertaal(hasCopy ? kFromDataChosen : kShownFromData);
    // The whole document laid out already for this text: shown as it is.
    if (readablePdf_ && readableDone_ == readableGeneration_) {
        pdf_->showBytes(readablePdf_, status);
        paneSource_ = PaneSource::Rendered;
        updateSourceChoice();
        return;
    }
    forgetReadable();
    const std::uint64_t generation = readableGeneration_;
    ReadableRequest request = readableRequest(kFirstPageLines);
    request.linesWhenCut = kFirstLinesOfLong;
    ReadableResult first;
    {
        BusyCursor busy;
        int pages = 0;
        const HtmlPdfProgress count = [&pages](int, int total) { pages = total; };
        first = renderReadable(request, nullptr, count);
        if (first.readable && first.linesListed < first.lineCount && pages < kFirstLayoutPages) {
            request.linesWhenCut = kFirstPageLines;
            first = renderReadable(request, nullptr, {});
        }
    }
    if (!first.readable) {
        paneSource_ = PaneSource::None;
        pdf_->showCaption(fromUtf8(Vertaal(kNoReadableForm)));
        updateSourceChoice();
        return;
    }
    pdf_->showBytes(first.pdf, status);
    paneSource_ = PaneSource::Rendered;
    updateSourceChoice();
    if (first.linesListed >= first.lineCount) {
        readablePdf_ = first.pdf;
        readableDone_ = generation;
        return;
    }
    request.lineLimit = kMostLines;
    request.linesWhenCut = kMostLines;
    afterFirstPaint([this, generation, request = std::move(request)]() mutable {
        if (generation == readableGeneration_) startReadableRendering(std::move(request));
    });
}

void TForm1::startReadableRendering(ReadableRequest request) {
    const std::uint64_t generation = readableGeneration_;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    readableCancel_ = cancel;
    const BackgroundWork::Job job = background_.started(QStringLiteral("readable document"));
    // The line under the preview keeps saying what it shows, and adds the progress.
    const QString layingOut = fromUtf8(Vertaal(document_.pdfBytes ? kFromDataChosen : kShownFromData)) +
                              QStringLiteral(" \u2014 ") + fromUtf8(Vertaal(kLayingOut));
    if (paneSource_ == PaneSource::Rendered) lblPreviewStatus()->setText(layingOut);
    QPointer<TForm1> window(this);
    QThreadPool::globalInstance()->start([window, request = std::move(request), cancel, generation, job, layingOut] {
        ReadableResult result;
        std::string failure;
        const auto progress = [&](int done, int total) {
            // Posted to the application, which outlives the pool's threads; the
            // window is looked at on the GUI thread, where it is deleted.
            QMetaObject::invokeMethod(
                qApp, [window, generation, done, total, layingOut] {
                    if (window && window->readableGeneration_ == generation &&
                        window->paneSource_ == PaneSource::Rendered)
                        window->lblPreviewStatus()->setText(layingOut + QStringLiteral(" %1/%2").arg(done).arg(total));
                },
                Qt::QueuedConnection);
        };
        try {
            result = renderReadable(request, cancel.get(), progress);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        QMetaObject::invokeMethod(
            qApp,
            [window, generation, job, result = std::move(result), failure] {
                if (!window) return;
                window->background_.finished(job);
                window->guard([&] { window->readableRendered(generation, result, failure); });
            },
            Qt::QueuedConnection);
    });
}

void TForm1::readableRendered(std::uint64_t generation, const ReadableResult& result, const std::string& failure) {
    if (generation != readableGeneration_) return;  // the text changed meanwhile
    readableCancel_.reset();
    // The text as edited may not make a readable document (it is not
    // well-formed, say): the preview then keeps what it shows.
    if (!failure.empty() || !result.pdf) return;
    readablePdf_ = result.pdf;
    readableDone_ = generation;
    if (paneSource_ != PaneSource::Rendered) return;
    // The reader stays on the page, and the place on it, that the first pages showed.
    const bool hasCopy = document_.pdfBytes != nullptr;
    pdf_->replaceBytes(readablePdf_, Vertaal(hasCopy ? kFromDataChosen : kShownFromData));
}

void TForm1::textEditedForReadable() {
    treeBehindText_ = true;
    forgetReadable();
    readableTimer_->start();
}

void TForm1::refreshReadable() {
    // Only a readable document on show is laid out again now; otherwise the
    // next print, export or switch lays it out.
    if (paneSource_ != PaneSource::Rendered) return;
    forgetReadable();
    startReadableRendering(readableRequest(kMostLines));
}

std::shared_ptr<const std::string> TForm1::wholeReadablePdf() {
    if (readablePdf_ && readableDone_ == readableGeneration_) return readablePdf_;
    if (!readableCancel_) {
        forgetReadable();
        startReadableRendering(readableRequest(kMostLines));
    }
    const std::uint64_t generation = readableGeneration_;
    {
        QProgressDialog waiting(fromUtf8(Vertaal(kWaiting)), QString(), 0, 0, this);
        waiting.setWindowModality(Qt::WindowModal);
        waiting.setMinimumDuration(300);
        while (readableDone_ != generation && readableGeneration_ == generation && readableCancel_)
            background_.waitUntilIdle();
    }
    if (readableDone_ != generation) return nullptr;
    return readablePdf_;
}

QJsonValue TForm1::pdfSnapshot() const {
    QJsonValue shown = pdf_->pdfSnapshot();
    if (!shown.isObject()) return shown;
    QJsonObject o = shown.toObject();
    switch (paneSource_) {
    case PaneSource::Embedded:
        o["source"] = QStringLiteral("embedded");
        break;
    case PaneSource::Rendered:
        o["source"] = QStringLiteral("rendered");
        break;
    case PaneSource::File:
        o["source"] = QStringLiteral("file");
        break;
    case PaneSource::None:
        break;
    }
    return o;
}

void TForm1::updateSourceChoice() {
    const bool both = document_.pdfBytes != nullptr && document_.tree != nullptr;
    pdf_->showSourceChoice(both, paneSource_ == PaneSource::Rendered);
    SB_Print()->setEnabled(paneSource_ != PaneSource::None);
    MI_Print->setEnabled(paneSource_ != PaneSource::None);
    MI_ExportPdf->setEnabled(document_.tree != nullptr && paneSource_ != PaneSource::File);
}

void TForm1::MI_PrintClick() {
    std::shared_ptr<const std::string> bytes;
    switch (paneSource_) {
    case PaneSource::Embedded:
        bytes = document_.pdfBytes;
        break;
    case PaneSource::Rendered:
        bytes = wholeReadablePdf();
        break;
    case PaneSource::File:
        if (auto file = shownPdf()) bytes = std::make_shared<const std::string>(std::move(*file));
        break;
    case PaneSource::None:
        break;
    }
    if (!bytes || bytes->empty()) throw std::runtime_error(Vertaal(kNothingToPrint));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(std::filesystem::path(document_.path).filename().string()));
    if (!choosePrinter || !choosePrinter(printer)) return;
    BusyCursor busy;
    printPdf(*bytes, printer);
}

void TForm1::MI_ExportPdfClick() {
    if (!document_.tree) throw std::runtime_error(Vertaal(kNothingToExport));
    const std::shared_ptr<const std::string> bytes = wholeReadablePdf();
    if (!bytes) throw std::runtime_error(Vertaal(kNothingToExport));
    const std::optional<std::string> target =
        choosePdfName(Vertaal(kExportTitle), "PDF (*.pdf)", pdfNameFor(document_.path));
    if (target) saveUserFile(*target, *bytes);
}

} // namespace kivora
