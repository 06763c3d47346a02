/*
 * Shows one PDF at a time, page by page, in a surface that slides about inside a holder widget. A
 * new document replaces pdf_ and goes through showFirstPage to ToonPagina, which loads a page,
 * sizes the surface and scroll bars for zoom_ and updates the labels; a zoom change runs the same
 * page through ToonPagina again. Pixels come later, when the surface asks for tiles through its
 * OnDrawTile callback. The scroll bars hold the position for scrolling, panning and highlights,
 * but setting them from code does not raise the scroll handlers, so such code must move the
 * surface itself.
 */
#include "pdf/ui/PdfPane.h"

#include "base/ui/ElidedLabel.h"
#include "base/ui/Controls.h"
#include "base/ui/PaneHost.h"
#include "pdf/ui/PdfSurfaceWidget.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace kivora {

namespace {

// English source texts; each goes through host_.Vertaal at the moment it is thrown.
const char* const kTooLarge = "The page is too large to show at this zoom.";
const char* const kNoPages = "The PDF document has no pages.";

// A render refused by the bitmap bounds; the message is already translated.
class RenderRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The adapters here borrow their widget and never delete it. The pane builds them on the stack for
// a single call into TPDFDoc.
class ScrollBarAdapter final : public PdfScrollBar {
public:
    explicit ScrollBarAdapter(QScrollBar* bar) : bar_(bar) {}
    void setup(const ScrollBarSetup& s) override {
        // Qt has no page size apart from the large step: the large step sets both.
        bar_->setProperty("pageSize", s.pageSize);
        // The range is set before the position, because QScrollBar clamps a value to the range in
        // force: a position of 700 set while the maximum is still 100 would end up as 100.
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
    // contentsRect leaves out the frame, so the page is centred in the area that can really show
    // it.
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
    ResizeWatcher(QObject* parent, std::function<void()> onResize) : QObject(parent), onResize_(std::move(onResize)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) onResize_();
        // False lets the event go on to the watched widget, which still has to lay itself out.
        return false;
    }

private:
    std::function<void()> onResize_;
};

// The zoom list's text as a whole decimal number, -1 when it is none.
int zoomNumber(const QString& text) {
    // " 55 " gives 55; the list's first item, "Zoom", is no number and gives -1, which
    // cbZoomChange takes as a request to fit the page.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    return ok ? n : -1;
}

// The index counts from zero, the text from one: index 2 of 10 reads "3/10". Two ints of at most
// 11 characters, the slash and the terminator need 24 bytes, so 32 are enough.
std::string pagePosition(int index, int count) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", index + 1, count);
    return text;
}

} // namespace

PdfPane::PdfPane(PaneHost& host, QWidget* parent) : QFrame(parent), host_(host) {
    setObjectName(QStringLiteral("Panel10"));
    // The widgets must exist before connectHandlers, which dereferences them.
    build();
    connectHandlers();
}

PdfPane::~PdfPane() = default;

void PdfPane::build() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 4, 8, 5);
    v->setSpacing(0);

    panel22_ = panel("Panel22", this, skyBlue());
    panel22_->setFixedHeight(53);
    auto* bar = new QHBoxLayout(panel22_);
    bar->setContentsMargins(6, 2, 6, 2);
    sbFirst_ = toolButton("sbFirst", QStyle::SP_MediaSkipBackward, QStringLiteral("First page"), panel22_);
    sbPrior_ = toolButton("sbPrior", QStyle::SP_MediaSeekBackward, QStringLiteral("Previous page"), panel22_);
    lblPageCount_ = label("lblPageCount", QStringLiteral("1/1"), panel22_);
    setBold(lblPageCount_);
    QPalette rp = lblPageCount_->palette();
    rp.setColor(QPalette::WindowText, Qt::red);
    lblPageCount_->setPalette(rp);
    sbNext_ = toolButton("sbNext", QStyle::SP_MediaSeekForward, QStringLiteral("Next page"), panel22_);
    sbLast_ = toolButton("sbLast", QStyle::SP_MediaSkipForward, QStringLiteral("Last page"), panel22_);
    cbZoom_ = new QComboBox(panel22_);
    cbZoom_->setObjectName(QStringLiteral("cbZoom"));
    // Positions matter here: item 0 is the fitting choice, and the wheel handlers step through the
    // items by index, so the numbers have to stay in ascending order.
    cbZoom_->addItems({"Zoom", "10", "15", "20", "25", "30", "35", "40", "45", "50", "55", "60", "65",
                       "70", "75", "80", "85", "90", "95", "100", "110", "120", "150", "200", "200", "400"});
    // Item 10 is "55". This only selects it; zoom_ stays 0 until cbZoomChange runs for the first
    // document.
    cbZoom_->setCurrentIndex(10);
    print_ = toolButton("SB_Print", QStyle::SP_FileDialogDetailedView, QStringLiteral("Print"), panel22_);
    pdfCopy_ = new QToolButton(panel22_);
    pdfCopy_->setObjectName(QStringLiteral("SB_PdfCopy"));
    pdfCopy_->setText(QStringLiteral("PDF copy"));
    fromData_ = new QToolButton(panel22_);
    fromData_->setObjectName(QStringLiteral("SB_FromData"));
    fromData_->setText(QStringLiteral("From the data"));
    for (QToolButton* b : {pdfCopy_, fromData_}) {
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::TabFocus);
        b->hide();
    }
    removePdf_ = toolButton("SB_RemovePDF", QStyle::SP_TrashIcon, QStringLiteral("Remove PDF from UBL-document"), panel22_);
    replacePdf_ = toolButton("SB_ReplacePDF", QStyle::SP_BrowserReload,
                             QStringLiteral("Replace PDF in UBL-document with another PDF"), panel22_);
    extractPdf_ = toolButton("SB_ExtractPDF", QStyle::SP_DialogSaveButton,
                             QStringLiteral("Extract and save the PDF as ..."), panel22_);
    openPdf_ = toolButton("SB_OpenPDF", QStyle::SP_DialogOpenButton,
                          QStringLiteral("Open PDF in the default PDF viewer"), panel22_);
    for (QWidget* w : {static_cast<QWidget*>(sbFirst_), static_cast<QWidget*>(sbPrior_),
                       static_cast<QWidget*>(lblPageCount_), static_cast<QWidget*>(sbNext_),
                       static_cast<QWidget*>(sbLast_), static_cast<QWidget*>(cbZoom_)})
        bar->addWidget(w);
    bar->addStretch(1);
    bar->addWidget(pdfCopy_);
    bar->addWidget(fromData_);
    for (QWidget* w : {print_, removePdf_, replacePdf_, extractPdf_, openPdf_}) bar->addWidget(w);
    v->addWidget(panel22_);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    holder_ = panel("pnlHolder", this, skyBlue());
    auto* holderLayout = new QVBoxLayout(holder_);
    holderCaption_ = label("pnlHolderCaption", QStringLiteral("Loading ..."), holder_);
    holderCaption_->setAlignment(Qt::AlignCenter);
    holderLayout->addWidget(holderCaption_);
    // The surface is a child of the holder but not in its layout, which would otherwise fight the
    // moves made for scrolling and centring. Created after the caption, it lies on top of it, so
    // hiding the surface uncovers the caption.
    surface_ = new PdfSurfaceWidget(holder_);
    surface_->setObjectName(QStringLiteral("vsPDF"));
    surface_->setCursor(Qt::PointingHandCursor);
    surface_->hide();
    middle->addWidget(holder_, 1);
    vBar_ = new QScrollBar(Qt::Vertical, this);
    vBar_->setObjectName(QStringLiteral("VScrollBar"));
    middle->addWidget(vBar_);
    v->addLayout(middle, 1);

    panel21_ = panel("Panel21", this);
    auto* bottom = new QVBoxLayout(panel21_);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(2);
    hBar_ = new QScrollBar(Qt::Horizontal, panel21_);
    hBar_->setObjectName(QStringLiteral("HScrollBar"));
    // A file path of any length: shortened in the middle, whole in the tooltip.
    status_ = elidedLabel("lblPreviewStatus", QStringLiteral("-"), panel21_, Qt::ElideMiddle);
    status_->setAlignment(Qt::AlignCenter);
    bottom->addWidget(hBar_);
    bottom->addWidget(status_);
    v->addWidget(panel21_);
}

void PdfPane::connectHandlers() {
    // Each handler below runs through guarded with the host's prompts. The slots capture this
    // lambda by copy, as they outlive this function.
    const auto guard = [this](auto&& handler) { guarded(host_.prompts(), handler); };
    // Not wrapped in the guard: an exception from drawing goes back to the surface that asked for
    // the tile.
    surface_->OnDrawTile = [this](QImage& tile, int left, int top, SurfaceSize page) {
        vsPDFDrawTile(tile, left, top, page);
    };
    // A failed render is reported once the paint is over.
    // A screen reader reads the page shown as its text.
    surface_->textShown = [this] {
        return pdf_ && pdf_->hasPage() && surface_->isVisible() ? QString::fromUtf8(pdf_->PageText()) : QString();
    };
    connect(surface_, &PdfSurfaceWidget::redrawFailed, this,
            [this](const QString& message) { host_.prompts().error(message.toStdString()); }, Qt::QueuedConnection);
    connect(surface_, &PdfSurfaceWidget::mousePressed, this, [=, this](int x, int y) { guard([&] { vsPDFMouseDown(x, y); }); });
    connect(surface_, &PdfSurfaceWidget::mouseMoved, this, [=, this](int x, int y) { guard([&] { vsPDFMouseMove(x, y); }); });
    connect(surface_, &PdfSurfaceWidget::mouseReleased, this, [=, this](int, int) { guard([&] { vsPDFMouseUp(); }); });
    connect(surface_, &PdfSurfaceWidget::wheelStep, this, [=, this](bool up) {
        guard([&] { up ? vsPDFMouseWheelUp() : vsPDFMouseWheelDown(); });
    });
    // The holder owns the watcher, so the two go away together.
    holder_->installEventFilter(new ResizeWatcher(holder_, [=, this] { guard([&] { pnlHolderResize(); }); }));
    // Only the user's scrolling raises the scroll event; the new position is
    // the slider's position when the action fires.
    connect(vBar_, &QAbstractSlider::actionTriggered, this,
            [=, this](int) { guard([&] { VScrollBarScroll(vBar_->sliderPosition()); }); });
    connect(hBar_, &QAbstractSlider::actionTriggered, this,
            [=, this](int) { guard([&] { HScrollBarScroll(hBar_->sliderPosition()); }); });
    connect(cbZoom_, &QComboBox::activated, this, [=, this](int) { guard([&] { cbZoomChange(); }); });
    const std::pair<QToolButton*, void (PdfPane::*)()> buttons[] = {
        {sbFirst_, &PdfPane::sbFirstClick}, {sbPrior_, &PdfPane::sbPriorClick}, {sbNext_, &PdfPane::sbNextClick},
        {sbLast_, &PdfPane::sbLastClick},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QToolButton::clicked, this, [=, this, handler = handler] { guard([&] { (this->*handler)(); }); });
}

void PdfPane::releasePdfDocument() {
    dropHighlight();
    pdf_.reset();
}

void PdfPane::clearPdf() {
    dropHighlight();
    pdf_.reset();
    surface_->discardBitmap();
}

void PdfPane::dropHighlight() {
    // -1 matches no page, so no later page is taken for the highlighted one.
    highlightPage_ = -1;
    surface_->clearHighlights();
}

// A page outside the document is ignored. An empty list of boxes still brings the page up but sets
// no highlight.
void PdfPane::showHighlight(int PageIndex, const PdfBox& pageBounds, std::vector<PdfBox> boxes) {
    if (!pdf_ || PageIndex < 0 || PageIndex >= pdf_->PageCount()) return;
    // The page comes first: ToonPagina drops the highlight when it shows a page other than
    // highlightPage_, and it gives the surface the size from which the box's place is worked out.
    if (pdf_->pageIndex() != PageIndex) ToonPagina(PageIndex);
    if (boxes.empty()) return;
    highlightPage_ = PageIndex;
    surface_->setHighlights(pageBounds, std::move(boxes));
    // The first box about a third down the holder, where the page is larger than it.
    const QRect box = surface_->highlightRect(0);
    const QRect client = holder_->contentsRect();
    // Across, the box is centred. Down, with its top at 900 and a holder 600 high, the bar goes to
    // 700 and the box appears 200 below the holder's top. The bars clamp values near the page's
    // edges.
    if (hBar_->maximum() > hBar_->minimum() && surface_->width() > client.width())
        hBar_->setValue(box.center().x() - client.width() / 2);
    if (vBar_->maximum() > vBar_->minimum() && surface_->height() > client.height())
        vBar_->setValue(box.top() - client.height() / 3);
    followScrollBars();
}

void PdfPane::followScrollBars() {
    const QRect client = holder_->contentsRect();
    // A bar at 700 puts the surface at -700. An axis on which the page fits is left alone, so that
    // it keeps its centred place.
    if (surface_->width() > client.width()) surface_->move(-hBar_->value(), surface_->y());
    if (surface_->height() > client.height()) surface_->move(surface_->x(), -vBar_->value());
}

QJsonValue PdfPane::pdfSnapshot() const {
    // PageCount may throw for a document that failed to open; that too gives null.
    if (!pdf_ || !pdf_->hasDocument()) return QJsonValue(QJsonValue::Null);
    try {
        QJsonObject o;
        o["pageCount"] = pdf_->PageCount();
        o["pageIndex"] = pdf_->pageIndex();
        return o;
    } catch (const std::exception&) {
        return QJsonValue(QJsonValue::Null);
    }
}

void PdfPane::showFile(const std::string& path) {
    dropHighlight();
    pdf_.reset();
    // pdf_ is set before the file is opened, so a failure leaves the failed document here and the
    // previous one is already gone.
    pdf_ = std::make_unique<TPDFDoc>();
    pdf_->OpenFile(path);
    showFirstPage();
}

void PdfPane::showBytes(std::shared_ptr<const std::string> bytes, const std::string& name) {
    dropHighlight();
    pdf_.reset();
    pdf_ = std::make_unique<TPDFDoc>();
    pdf_->OpenMemory(std::move(bytes), name);
    showFirstPage();
}

void PdfPane::replaceBytes(std::shared_ptr<const std::string> bytes, const std::string& name) {
    // Page and bar values are read before showBytes, which lays out page 0 and sets the bars anew.
    const int page = pdf_ ? pdf_->pageIndex() : 0;
    const int across = hBar_->value(), down = vBar_->value();
    showBytes(std::move(bytes), name);
    // With index 4 shown and a new document of 3 pages, this shows index 2. Page 0 needs no second
    // call, as showBytes has just shown it.
    if (page > 0) ToonPagina(std::min(page, pdf_->PageCount() - 1));
    hBar_->setValue(across);  // kept within the bars' new ranges
    vBar_->setValue(down);
    followScrollBars();
}

// Takes ownership. The document must not be null, since showFirstPage uses it unchecked.
void PdfPane::showDocument(std::unique_ptr<TPDFDoc> document) {
    dropHighlight();
    pdf_.reset();
    pdf_ = std::move(document);
    showFirstPage();
}

void PdfPane::showFirstPage() {
    // A damaged file that MuPDF repairs into no pages at all would otherwise
    // leave the pane empty without a word.
    if (pdf_->PageCount() == 0) throw std::runtime_error(host_.Vertaal(kNoPages));
    try {
        // Runs with the zoom left from before. Its use is to load the page, which cbZoomChange
        // needs for fitting and reads back through pageIndex.
        ToonPagina(0);
    } catch (const RenderRefused&) {
        // Too large at the zoom of the previous PDF (a fitted zoom, say): the
        // zoom list's own choice below decides.
    }
    // A refusal here is not caught: at the list's own zoom the page cannot be shown, and the
    // caller gets the message.
    cbZoomChange();
}

// Shows a page at the current zoom_. The order counts: the page is loaded before the surface is
// sized from it, and the surface is sized before it is centred. The labels come last, so they
// change only for a page that was accepted.
void PdfPane::ToonPagina(int PageIndex) {
    if (!pdf_) return;
    pdf_->SetViewSize(holder_->width(), holder_->height());
    const int previous = pdf_->pageIndex();
    if (PageIndex != highlightPage_) dropHighlight();
    // Without such a page the surface, the bars and the labels stay as they are.
    if (pdf_->LoadPage(PageIndex) == -1) return;
    ScrollBarAdapter horz(hBar_);
    ScrollBarAdapter vert(vBar_);
    try {
        pdf_->SizeSurface(surface_, zoom_, &horz, &vert);
    } catch (const SurfaceTooLargeError&) {
        // The pane keeps the page it showed, and its picture.
        if (previous >= 0 && previous != PageIndex) pdf_->LoadPage(previous);
        // A type of its own lets cbZoomChange undo the zoom for this failure alone.
        throw RenderRefused(host_.Vertaal(kTooLarge));
    }
    // isHidden asks about the surface itself; isVisible would also be false while the whole window
    // is not on screen.
    if (surface_->isHidden()) surface_->show();
    HolderAdapter holder(holder_);
    pdf_->CenterSurface(surface_, &holder);
    LabelAdapter status(status_);
    pdf_->ShowStatus(&status);
    lblPageCount_->setText(QString::fromStdString(pagePosition(PageIndex, pdf_->PageCount())));
}

// Works out zoom_ from the list and lays out the current page again. If the page is then too
// large, both zoom_ and the list go back and the exception travels on.
void PdfPane::cbZoomChange() {
    if (!pdf_) return;
    const double previousZoom = zoom_;
    const int number = zoomNumber(cbZoom_->currentText());
    if (number != -1) {
        // "55" becomes 0.55.
        zoom_ = number / 100.0;
    } else {
        const QRect client = holder_->contentsRect();
        // Fits the page into the holder less 100 pixels each way: a holder of 800 by 600 gives a
        // box of 700 by 500.
        zoom_ = pdf_->FitZoom(client.width() - 100, client.height() - 100, pdf_->pageIndex());
    }
    try {
        ToonPagina(pdf_->pageIndex());
    } catch (const RenderRefused&) {
        // Back to the zoom the pane still shows.
        zoom_ = previousZoom;
        // zoomIndexShown_ is -1 until a zoom has succeeded; then there is no item to go back to.
        // The blocker keeps the list from announcing the correction as a change.
        if (zoomIndexShown_ >= 0 && zoomIndexShown_ != cbZoom_->currentIndex()) {
            const QSignalBlocker block(cbZoom_);
            cbZoom_->setCurrentIndex(zoomIndexShown_);
        }
        throw;
    }
    // Reached only when ToonPagina did not throw, so this index can serve as the fallback.
    zoomIndexShown_ = cbZoom_->currentIndex();
}

void PdfPane::vsPDFRedraw(QImage& Bitmap) {
    if (!pdf_) return;
    pdf_->SetViewSize(holder_->width(), holder_->height());
    BusyCursor busy;
    try {
        // bits() gives the image its own copy if its pixels are shared, so drawing does not reach
        // other QImage copies. The bytes per line are passed because rows may be padded beyond
        // width times pixel size.
        pdf_->DrawPage({Bitmap.bits(), Bitmap.width(), Bitmap.height(), static_cast<int>(Bitmap.bytesPerLine())});
    } catch (const SurfaceTooLargeError&) {
        throw std::runtime_error(host_.Vertaal(kTooLarge));
    }
}

void PdfPane::vsPDFDrawTile(QImage& Tile, int Left, int Top, SurfaceSize Page) {
    if (!pdf_) return;
    try {
        // Page is the size of the whole page, not of the tile. A tile of 256 by 256 at (256, 512)
        // covers columns 256 to 511 and rows 512 to 767 of it.
        pdf_->DrawRegion({Tile.bits(), Tile.width(), Tile.height(), static_cast<int>(Tile.bytesPerLine())}, Page, Left,
                         Top);
    } catch (const SurfaceTooLargeError&) {
        throw std::runtime_error(host_.Vertaal(kTooLarge));
    }
}

void PdfPane::setBackgroundWork(BackgroundWork* work) { surface_->setBackgroundWork(work); }
void PdfPane::holdDrawingAhead(bool hold) { surface_->holdDrawingAhead(hold); }

void PdfPane::pnlHolderResize() {
    if (!pdf_) return;
    // Item 0 means fitted, so a new holder size needs a new zoom. With a fixed percentage the page
    // keeps its size and is only placed again.
    if (cbZoom_->currentIndex() == 0) cbZoomChange();
    HolderAdapter holder(holder_);
    pdf_->CenterSurface(surface_, &holder);
    // A page larger than the pane stays where its scroll bars have it: a pane
    // made a little narrower or wider does not send the reader back to the top.
    followScrollBars();
}

// The surface moves against the bar: position 120 puts its top 120 pixels above the holder's.
void PdfPane::VScrollBarScroll(int ScrollPos) { surface_->move(surface_->x(), -ScrollPos); }

void PdfPane::HScrollBarScroll(int ScrollPos) { surface_->move(-ScrollPos, surface_->y()); }

// Panning: the page is held where it was grabbed and follows the mouse pixel
// for pixel once the mouse has left a small dead zone around the press (so a
// click does not nudge it). Positions are on the screen, not on the page that
// moves under the mouse, so the page never runs away from the hand.
void PdfPane::vsPDFMouseDown(int X, int Y) {
    dragging_ = true;
    panning_ = false;
    dragX_ = pressX_ = X;
    dragY_ = pressY_ = Y;
    // The bars' values at the press are the anchor. Each move is reckoned from them, not from the
    // move before, so clamping at an edge adds up no error.
    pressH_ = hBar_->value();
    pressV_ = vBar_->value();
}

// Clearing dragging_ is enough to stop the moves; panning_ is reset by the next press.
void PdfPane::vsPDFMouseUp() { dragging_ = false; }

void PdfPane::vsPDFMouseMove(int X, int Y) {
    if (!dragging_ || !pdf_) return;
    dragX_ = X;
    dragY_ = Y;
    const int dx = X - pressX_, dy = Y - pressY_;
    // A move of 3 pixels is still a click, 4 start panning. From then on panning_ skips this test,
    // so the page also follows the mouse back into the dead zone.
    if (!panning_ && std::abs(dx) <= kPanDeadZone && std::abs(dy) <= kPanDeadZone) return;
    panning_ = true;
    // Dragging 50 pixels up from a bar value of 200 gives 250, and the surface goes to -250.
    hBar_->setValue(pressH_ - dx);  // kept within the bars' ranges
    vBar_->setValue(pressV_ - dy);
    // The values are read back from the bars, not reused from the sums above, so the page stops
    // where their ranges end.
    surface_->move(-hBar_->value(), -vBar_->value());
}

void PdfPane::vsPDFMouseWheelDown() {
    const int index = cbZoom_->currentIndex();
    // The lowest item the wheel reaches is 1, "10"; it does not step on to the fitting choice at
    // 0.
    if (index > 1) {
        {
            const QSignalBlocker block(cbZoom_);
            cbZoom_->setCurrentIndex(index - 1);
        }
        // Changing the index from code does not raise activated, so the zoom has to be applied by
        // hand.
        cbZoomChange();
    }
}

void PdfPane::vsPDFMouseWheelUp() {
    const int index = cbZoom_->currentIndex();
    if (index < cbZoom_->count() - 2) {
        {
            const QSignalBlocker block(cbZoom_);
            cbZoom_->setCurrentIndex(index + 1);
        }
        cbZoomChange();
    }
}

void PdfPane::sbFirstClick() {
    if (!pdf_) return;
    if (pdf_->PageCount() > 0) ToonPagina(0);
}

void PdfPane::sbPriorClick() {
    if (!pdf_) return;
    // On the first page there is nothing before it, and the click does nothing.
    if (pdf_->pageIndex() - 1 >= 0) ToonPagina(pdf_->pageIndex() - 1);
}

void PdfPane::sbNextClick() {
    if (!pdf_) return;
    // The last index is the count less one: with 10 pages, index 9 stays where it is.
    if (pdf_->pageIndex() + 1 < pdf_->PageCount()) ToonPagina(pdf_->pageIndex() + 1);
}

void PdfPane::sbLastClick() {
    if (!pdf_) return;
    const int count = pdf_->PageCount();
    if (count > 0) ToonPagina(count - 1);
}

void PdfPane::showCaption(const QString& caption) {
    // With pdf_ gone, resizing, panning and the page buttons return early, so the caption stays
    // until another document is shown. ToonPagina then brings the hidden surface back.
    clearPdf();
    surface_->hide();
    holderCaption_->setText(caption);
    holderCaption_->setWordWrap(true);
    status_->setText(QStringLiteral("-"));
}

void PdfPane::showSourceChoice(bool visible, bool fromData) {
    pdfCopy_->setVisible(visible);
    fromData_->setVisible(visible);
    // While the switch is hidden both buttons are unchecked; while it is shown, fromData decides
    // which one is checked.
    pdfCopy_->setChecked(visible && !fromData);
    fromData_->setChecked(visible && fromData);
}

} // namespace kivora
