// Main window: the embedded PDF, the preview pane and handing the PDF on.
#include "base/Files.h"
#include "base/Paths.h"
#include "app/ui/Hoofd.h"
#include "pdf/ExtractPDF.h"
#include "pdf/ui/PdfSurfaceWidget.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QJsonObject>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <cstdio>
#include <filesystem>

namespace kivora {

namespace {

// Kept in English and passed through Vertaal at the moment they are thrown.
const char* const kTooLarge = "The page is too large to show at this zoom.";
const char* const kNoPdf = "The document holds no embedded PDF.";
const char* const kNoPages = "The PDF document has no pages.";

// A render refused by the bitmap bounds; the message is already translated.
class RenderRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// This and the two adapters below let PdfDocument size, centre and label the pane without knowing
// Qt. They do not own their widget and live only for the call that makes them.
class ScrollBarAdapter final : public PdfScrollBar {
public:
    explicit ScrollBarAdapter(QScrollBar* bar) : bar_(bar) {}
    void setup(const ScrollBarSetup& s) override {
        // Qt has no page size apart from the large step: the large step sets both.
        bar_->setProperty("pageSize", s.pageSize);
        // The range goes in before the value, as Qt cuts a value to the range in force when it is
        // set.
        bar_->setMinimum(s.minimum);
        bar_->setMaximum(s.maximum);
        bar_->setSingleStep(s.smallStep);
        bar_->setPageStep(s.largeStep);
        bar_->setValue(s.position);  // no scroll event: only user actions raise one
    }

private:
    QScrollBar* bar_;
};

class HolderAdapter final : public PdfHolder {
public:
    explicit HolderAdapter(const QWidget* holder) : holder_(holder) {}
    int clientWidth() const override { return holder_->contentsRect().width(); }
    int clientHeight() const override { return holder_->contentsRect().height(); }

private:
    const QWidget* holder_;
};

class LabelAdapter final : public PdfLabel {
public:
    explicit LabelAdapter(QLabel* label) : label_(label) {}
    void setCaption(const std::string& caption) override { label_->setText(QString::fromStdString(caption)); }

private:
    QLabel* label_;
};

// Runs a callback on every resize of the watched widget.
class ResizeWatcher final : public QObject {
public:
    // The parent owns the watcher, so it goes together with that widget. eventFilter returns
    // false, which lets the event go on to the widget itself.
    ResizeWatcher(QObject* parent, std::function<void()> onResize) : QObject(parent), onResize_(std::move(onResize)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) onResize_();
        return false;
    }

private:
    std::function<void()> onResize_;
};

// The zoom list's text as a whole decimal number, -1 when it is none.
int zoomNumber(const QString& text) {
    // " 150 " gives 150, while text with anything besides the number fails to convert.
    // cbZoomChange takes -1 as a request to fit the page.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    return ok ? n : -1;
}

// Turns the index, which counts from 0, into what the user reads: index 0 of 12 pages gives
// "1/12". Two ints of any size fit in the buffer.
std::string pagePosition(int index, int count) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", index + 1, count);
    return text;
}

} // namespace

// To be called once, when the widgets exist: a second call would connect every handler again and
// run it twice per event.
void TForm1::setupPdfPane() {
    openWithDesktop = [](const std::string& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    };
    // A plain callback without guard: an exception from vsPDFRedraw goes back to whoever calls it.
    vsPDF->OnRedraw = [this](QImage& bitmap) { vsPDFRedraw(bitmap); };
    // A failed render is reported once the paint is over.
    connect(vsPDF, &PdfSurfaceWidget::redrawFailed, this,
            [this](const QString& message) { prompts().error(message.toStdString()); }, Qt::QueuedConnection);
    connect(vsPDF, &PdfSurfaceWidget::mousePressed, this, [this](int x, int y) { guard([&] { vsPDFMouseDown(x, y); }); });
    connect(vsPDF, &PdfSurfaceWidget::mouseMoved, this, [this](int x, int y) { guard([&] { vsPDFMouseMove(x, y); }); });
    connect(vsPDF, &PdfSurfaceWidget::mouseReleased, this, [this](int, int) { guard([&] { vsPDFMouseUp(); }); });
    connect(vsPDF, &PdfSurfaceWidget::wheelStep, this, [this](bool up) {
        guard([&] { up ? vsPDFMouseWheelUp() : vsPDFMouseWheelDown(); });
    });
    pnlHolder->installEventFilter(new ResizeWatcher(pnlHolder, [this] { guard([&] { pnlHolderResize(); }); }));
    // Only the user's scrolling raises the scroll event; the new position is
    // the slider's position when the action fires.
    connect(VScrollBar, &QAbstractSlider::actionTriggered, this,
            [this](int) { guard([&] { VScrollBarScroll(VScrollBar->sliderPosition()); }); });
    connect(HScrollBar, &QAbstractSlider::actionTriggered, this,
            [this](int) { guard([&] { HScrollBarScroll(HScrollBar->sliderPosition()); }); });
    // activated is raised by the user's choice and not by setCurrentIndex, so code that moves the
    // list must call cbZoomChange itself.
    connect(cbZoom, &QComboBox::activated, this, [this](int) { guard([&] { cbZoomChange(); }); });
    const std::pair<QToolButton*, void (TForm1::*)()> buttons[] = {
        {sbFirst, &TForm1::sbFirstClick},       {sbPrior, &TForm1::sbPriorClick},
        {sbNext, &TForm1::sbNextClick},         {sbLast, &TForm1::sbLastClick},
        {SB_OpenPDF, &TForm1::SB_OpenPDFClick}, {SB_ExtractPDF, &TForm1::SB_ExtractPDFClick},
        {SB_Print, &TForm1::SB_PrintClick},
    };
    // The handler is copied into the lambda, because the array is gone by the time a button is
    // clicked.
    for (const auto& [button, handler] : buttons)
        connect(button, &QToolButton::clicked, this, [this, handler = handler] { guard([&] { (this->*handler)(); }); });
}

// Lets go of the document only; the picture in vsPDF and the temporary file are left as they are.
void TForm1::releasePdfDocument() { PdfDocument.reset(); }

// Null stands both for no open document and for one that throws when asked. pageIndex counts from
// 0.
QJsonValue TForm1::pdfSnapshot() const {
    if (!PdfDocument || !PdfDocument->hasDocument()) return QJsonValue(QJsonValue::Null);
    try {
        QJsonObject o;
        o["pageCount"] = PdfDocument->PageCount();
        o["pageIndex"] = PdfDocument->pageIndex();
        return o;
    } catch (const std::exception&) {
        return QJsonValue(QJsonValue::Null);
    }
}

// Replaces the shown PDF by the one embedded in the document at path. The old document, its
// picture and its temporary file go first, so when nothing can be extracted no earlier PDF is left
// open.
void TForm1::ToonPDF(const std::string& path) {
    if (PdfDocument) {
        PdfDocument.reset();
        vsPDF->discardBitmap();
    }
    deleteFileQuietly(TempPdfFile);
    TempPdfFile = TempDir + std::to_string(randomPdfNumber()) + "Temp.PDF";
    // Success is judged below by whether this file exists, so a leftover under the same name would
    // pass for the extracted PDF.
    deleteFileQuietly(TempPdfFile);
    try {
        ExtractPDFFromUBL(path, TempPdfFile);
    } catch (const std::exception&) {
        prompts().information("Something went wrong.");
    }
    // Lets waiting events run. A repaint or resize handled here finds no PdfDocument and returns
    // at once.
    QApplication::processEvents();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(TempPdfFile, ec)) return;
    PdfDocument = std::make_unique<TPDFDoc>();
    // A PDF that cannot be opened or shown is reported here, and the document
    // itself is still interpreted by the rest of the open sequence.
    try {
        PdfDocument->OpenFile(TempPdfFile);
        showFirstPage();
    } catch (const std::exception& e) {
        prompts().error(e.what());
    }
}

void TForm1::showFirstPage() {
    // A damaged file that MuPDF repairs into no pages at all would otherwise
    // leave the pane empty without a word.
    if (PdfDocument->PageCount() == 0) throw std::runtime_error(Vertaal(kNoPages));
    // Page 0 is loaded before the zoom is chosen, because cbZoomChange works on the document's
    // current page.
    try {
        ToonPagina(0);
    } catch (const RenderRefused&) {
        // Too large at the zoom of the previous PDF (a fitted zoom, say): the
        // zoom list's own choice below decides.
    }
    // A refusal at this zoom is not caught here and reaches the caller.
    cbZoomChange();
}

// Shows a PDF from disk by way of a temporary copy. Unlike ToonPDF it leaves errors from opening
// and showing to its caller.
void TForm1::showPdfFile(const std::string& path) {
    TempPdfFile = TempDir + std::to_string(randomPdfNumber()) + "Temp.PDF";
    deleteFileQuietly(TempPdfFile);
    std::error_code ec;
    // The error code is not looked at: a failed copy shows as a missing file below, and the method
    // then returns with the earlier document still in place.
    std::filesystem::copy_file(path, TempPdfFile, std::filesystem::copy_options::overwrite_existing, ec);
    QApplication::processEvents();
    if (!std::filesystem::is_regular_file(TempPdfFile, ec)) return;
    PdfDocument.reset();
    PdfDocument = std::make_unique<TPDFDoc>();
    PdfDocument->OpenFile(TempPdfFile);
    showFirstPage();
}

// Loads a page, counted from 0, and fits surface, scroll bars and labels to it at ZoomFactor.
// Sizing comes before centring and the labels come last, so a refused page changes neither label.
void TForm1::ToonPagina(int PageIndex) {
    if (!PdfDocument) return;
    PdfDocument->SetViewSize(pnlHolder->width(), pnlHolder->height());
    // Read before LoadPage, which moves the document on to the new page.
    const int previous = PdfDocument->pageIndex();
    if (PdfDocument->LoadPage(PageIndex) == -1) return;
    ScrollBarAdapter horz(HScrollBar);
    ScrollBarAdapter vert(VScrollBar);
    try {
        PdfDocument->SizeSurface(vsPDF, ZoomFactor, &horz, &vert);
    } catch (const SurfaceTooLargeError&) {
        // The pane keeps the page it showed, and its picture.
        if (previous >= 0 && previous != PageIndex) PdfDocument->LoadPage(previous);
        throw RenderRefused(Vertaal(kTooLarge));
    }
    if (vsPDF->isHidden()) vsPDF->show();
    HolderAdapter holder(pnlHolder);
    PdfDocument->CenterSurface(vsPDF, &holder);
    LabelAdapter status(lblPreviewStatus);
    PdfDocument->ShowStatus(&status);
    lblPageCount->setText(QString::fromStdString(pagePosition(PageIndex, PdfDocument->PageCount())));
}

// Takes the zoom from the list and redraws the current page. "150" gives 1.5; text that is no
// number fits the page into the pane less 100 pixels each way, so a 900 x 700 pane asks for 800 x
// 600.
void TForm1::cbZoomChange() {
    if (!PdfDocument) return;
    const double previousZoom = ZoomFactor;
    const int number = zoomNumber(cbZoom->currentText());
    if (number != -1) {
        ZoomFactor = number / 100.0;
    } else {
        const QRect client = pnlHolder->contentsRect();
        ZoomFactor = PdfDocument->FitZoom(client.width() - 100, client.height() - 100, PdfDocument->pageIndex());
    }
    try {
        ToonPagina(PdfDocument->pageIndex());
    } catch (const RenderRefused&) {
        // Back to the zoom the pane still shows.
        ZoomFactor = previousZoom;
        // The list must name the zoom in force again. The index is negative as long as no zoom has
        // been shown, and then the list is left alone.
        if (zoomIndexShown >= 0 && zoomIndexShown != cbZoom->currentIndex()) {
            const QSignalBlocker block(cbZoom);
            cbZoom->setCurrentIndex(zoomIndexShown);
        }
        throw;
    }
    // Not reached after a refusal, so this stays the entry to fall back on.
    zoomIndexShown = cbZoom->currentIndex();
}

void TForm1::vsPDFRedraw(QImage& Bitmap) {
    if (!PdfDocument) return;
    PdfDocument->SetViewSize(pnlHolder->width(), pnlHolder->height());
    // Lasts to the end of the method, also when drawing throws.
    BusyCursor busy;
    try {
        // Draws straight into the image's own memory. The row length is passed along because rows
        // may be padded beyond width times pixel size.
        PdfDocument->DrawPage({Bitmap.bits(), Bitmap.width(), Bitmap.height(), static_cast<int>(Bitmap.bytesPerLine())});
    } catch (const SurfaceTooLargeError&) {
        throw std::runtime_error(Vertaal(kTooLarge));
    }
}

void TForm1::pnlHolderResize() {
    if (!PdfDocument) return;
    // Only with the first entry of the list is the zoom worked out again; with the others the page
    // keeps its size and is merely centred.
    if (cbZoom->currentIndex() == 0) cbZoomChange();
    HolderAdapter holder(pnlHolder);
    PdfDocument->CenterSurface(vsPDF, &holder);
}

// Scrolling shifts the whole surface inside the holder: position 120 puts its top at -120, so the
// part from pixel 120 down comes into view.
void TForm1::VScrollBarScroll(int ScrollPos) { vsPDF->move(vsPDF->x(), -ScrollPos); }

void TForm1::HScrollBarScroll(int ScrollPos) { vsPDF->move(-ScrollPos, vsPDF->y()); }

void TForm1::vsPDFMouseDown(int X, int Y) {
    Dragging = true;
    DragX = X;
    DragY = Y;
}

void TForm1::vsPDFMouseUp() { Dragging = false; }

// Each event is compared with the one before it, not with the start of the drag. A move of 3
// pixels or less scrolls nothing, and as DragX and DragY are updated anyway, such small moves do
// not add up.
void TForm1::vsPDFMouseMove(int X, int Y) {
    if (!Dragging || !PdfDocument) return;
    const int oldV = VScrollBar->value();
    const int oldH = HScrollBar->value();
    int v = oldV;
    int h = oldH;
    // The page follows the hand, a fixed step per event.
    if (Y + 3 < DragY) v += 20;
    // Going back stops at 1: from 50 the bar goes to 30, from 15 to 1.
    if (Y - 3 > DragY) v = v > 20 ? v - 20 : 1;
    if (X + 3 < DragX) h += 16;
    if (X - 3 > DragX) h = h > 16 ? h - 16 : 1;
    VScrollBar->setValue(v);  // kept within the bar's range
    HScrollBar->setValue(h);
    // Read back after Qt has cut the values to the range, so at the end of a bar nothing is moved
    // or repainted. setValue raises no actionTriggered, hence the surface is moved here.
    if (VScrollBar->value() != oldV || HScrollBar->value() != oldH) {
        vsPDF->move(-HScrollBar->value(), -VScrollBar->value());
        QApplication::processEvents();
    }
    DragX = X;
    DragY = Y;
}

// Steps down no further than entry 1, so the wheel never turns on the first entry, the one that
// follows the pane's size.
void TForm1::vsPDFMouseWheelDown() {
    const int index = cbZoom->currentIndex();
    if (index > 1) {
        {
            // Signals are off only while the index changes; cbZoomChange then runs once, called
            // directly. If it refuses the zoom, it also sets the list back.
            const QSignalBlocker block(cbZoom);
            cbZoom->setCurrentIndex(index - 1);
        }
        cbZoomChange();
    }
}

void TForm1::vsPDFMouseWheelUp() {
    const int index = cbZoom->currentIndex();
    // Stops one short of the last entry: in a list of ten the wheel reaches index 8, and index 9
    // can only be picked by hand.
    if (index < cbZoom->count() - 2) {
        {
            const QSignalBlocker block(cbZoom);
            cbZoom->setCurrentIndex(index + 1);
        }
        cbZoomChange();
    }
}

// The page buttons stop at either end without wrapping round, and do nothing without a document. A
// page refused for its size leaves through ToonPagina's exception.
void TForm1::sbFirstClick() {
    if (!PdfDocument) return;
    if (PdfDocument->PageCount() > 0) ToonPagina(0);
}

void TForm1::sbPriorClick() {
    if (!PdfDocument) return;
    if (PdfDocument->pageIndex() - 1 >= 0) ToonPagina(PdfDocument->pageIndex() - 1);
}

void TForm1::sbNextClick() {
    if (!PdfDocument) return;
    if (PdfDocument->pageIndex() + 1 < PdfDocument->PageCount()) ToonPagina(PdfDocument->pageIndex() + 1);
}

void TForm1::sbLastClick() {
    if (!PdfDocument) return;
    const int count = PdfDocument->PageCount();
    if (count > 0) ToonPagina(count - 1);
}

void TForm1::SB_OpenPDFClick() {
    // Hands over the temporary copy, not the document the PDF came from.
    if (openWithDesktop) openWithDesktop(TempPdfFile);
}

// Extracts the PDF afresh from CurrentFile rather than copying the temporary file, so it does not
// depend on the preview having worked. No chosen name means the user cancelled.
void TForm1::SB_ExtractPDFClick() {
    const auto chosen = prompts().chooseSaveFile(std::string(), std::string(), SaveDialog1FileName);
    if (!chosen) return;
    // Stored before extracting, so the next dialog is given this name even if the extraction
    // fails.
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

void TForm1::SB_PrintClick() {}

} // namespace kivora
