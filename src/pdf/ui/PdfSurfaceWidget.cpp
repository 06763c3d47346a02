/*
 * Shows one page picture as a cache of tiles keyed by row and column, filled by paints and by a
 * zero-delay timer that works in short slices. Every route to new pixels goes through drawTile,
 * which calls the handler and stores the result, so a tile found in the cache is reused as it is.
 * A picture marked stale is only replaced when a paint or picture() next needs it, and until then
 * drawing ahead stands still. Each paint or move checks for missing tiles near the view and starts
 * the timer, which restarts itself until none are left.
 */
#include "pdf/ui/PdfSurfaceWidget.h"

#include "base/ui/AccessibleText.h"

#include "base/ui/BackgroundWork.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QWheelEvent>

#include <cmath>
#include <set>

namespace kivora {

namespace {

// A paint or a slice of drawing ahead stops starting tiles after this long,
// so that input waits at most about one frame.
constexpr qint64 kSliceMs = 12;
// Tiles kept beyond those around the view before the distant ones go
// (256 KB each).
constexpr std::size_t kTilesKept = 64;

} // namespace

PdfSurfaceWidget::PdfSurfaceWidget(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("vsPDF"));
    // The callback is looked up at each request, so textShown may be assigned after construction.
    registerTextAccessible(this, QAccessible::Graphic, [this] { return textShown ? textShown() : QString(); });
    setFrameStyle(QFrame::Box | QFrame::Plain);  // single border, 1 pixel
    setLineWidth(1);
    setCursor(Qt::PointingHandCursor);
    // Qt no longer erases the background, so paintEvent has to cover every pixel asked for:
    // missing tiles are filled with white and the frame covers the border.
    setAttribute(Qt::WA_OpaquePaintEvent);
    ahead_.setSingleShot(true);
    ahead_.setInterval(0);
    connect(&ahead_, &QTimer::timeout, this, [this] { drawAhead(); });
}

void PdfSurfaceWidget::newPicture() {
    tiles_.clear();
    const QSize size = contentsRect().size();
    page_ = {std::max(size.width(), 0), std::max(size.height(), 0)};
    stale_ = false;
    failed_ = false;
    firstPaintDone_ = false;
    ++pictureCount_;
}

void PdfSurfaceWidget::redrawBitmap() {
    newPicture();
    update();
}

// Unlike redrawBitmap, this leaves page_ and the failure flag alone until newPicture runs in the
// next paint.
void PdfSurfaceWidget::discardBitmap() {
    tiles_.clear();
    stale_ = true;
    update();
}

PixelRect PdfSurfaceWidget::visiblePart() const {
    if (!isVisible()) return {};
    const QRect inner = contentsRect();
    QRect shown = inner;
    // The holder's origin in this widget's coordinates is minus the widget's position: moved to
    // (-300, -200), the view starts at (300, 200), which a 1 pixel border turns into page pixel
    // (299, 199) below.
    if (const QWidget* holder = parentWidget()) shown &= QRect(mapFromParent(QPoint(0, 0)), holder->size());
    if (shown.isEmpty()) return {};
    shown.translate(-inner.topLeft());
    return intersect({0, 0, page_.width, page_.height}, {shown.x(), shown.y(), shown.width(), shown.height()});
}

const QImage* PdfSurfaceWidget::drawTile(const PageTile& tile) {
    QImage image(tile.area.width, tile.area.height, QImage::Format_ARGB32_Premultiplied);
    // Out of memory: kept as a null image, which paints white, so that
    // drawing ahead does not try it again and again.
    if (image.isNull()) return &(tiles_[{tile.row, tile.column}] = QImage());
    image.fill(Qt::white);
    {
        // The page's raised bevel, 1 pixel, where the tile meets the edges.
        QPainter p(&image);
        // From here on the painter takes page coordinates; edge lines that miss this tile are
        // clipped away.
        p.translate(-tile.area.x, -tile.area.y);
        const int r = page_.width - 1;
        const int b = page_.height - 1;
        p.setPen(QColor(255, 255, 255));
        p.drawLine(0, 0, r, 0);
        p.drawLine(0, 0, 0, b);
        p.setPen(QColor(160, 160, 160));
        p.drawLine(0, b, r, b);
        p.drawLine(r, 0, r, b);
    }
    ++tileCount_;
    // The bevel's painter is closed by now, since an image takes one active painter at a time, so
    // the handler can open its own. After a failure the remaining tiles skip the handler and are
    // kept white with their bevel.
    if (OnDrawTile && !failed_) {
        try {
            OnDrawTile(image, tile.area.x, tile.area.y, page_);
        } catch (const std::exception& e) {
            failed_ = true;
            emit redrawFailed(QString::fromUtf8(e.what()));
        } catch (...) {
            failed_ = true;
            emit redrawFailed(QStringLiteral("Unknown error"));
        }
    }
    // A map's entries stay in place when others are added, so the pointer holds until this tile is
    // replaced or erased.
    return &(tiles_[{tile.row, tile.column}] = std::move(image));
}

QImage PdfSurfaceWidget::picture() {
    if (stale_) newPicture();
    if (!TPDFDoc::surfaceSizeAllowed(page_)) return {};  // no whole bitmap for a huge page
    QImage whole(page_.width, page_.height, QImage::Format_ARGB32_Premultiplied);
    if (whole.isNull()) return whole;
    whole.fill(Qt::white);
    QPainter p(&whole);
    for (const PageTile& tile : tilesToDraw(page_.width, page_.height, {0, 0, page_.width, page_.height}, 0)) {
        const auto found = tiles_.find({tile.row, tile.column});
        const QImage* image = found != tiles_.end() ? &found->second : drawTile(tile);
        if (!image->isNull()) p.drawImage(tile.area.x, tile.area.y, *image);
    }
    return whole;
}

void PdfSurfaceWidget::paintEvent(QPaintEvent* event) {
    if (stale_) newPicture();
    QPainter p(this);
    const QRect inner = contentsRect();
    const QRect asked = event->rect() & inner;
    if (!asked.isEmpty()) {
        // The first paint of a picture draws every tile it shows, so that the
        // window is complete when first painted; later paints (scrolling,
        // panning) draw for one slice and leave the rest white for drawing ahead.
        QElapsedTimer clock;
        clock.start();
        const PixelRect wanted{asked.x() - inner.x(), asked.y() - inner.y(), asked.width(), asked.height()};
        for (const PageTile& tile : tilesToDraw(page_.width, page_.height, wanted, 0)) {
            const QPoint at(inner.x() + tile.area.x, inner.y() + tile.area.y);
            const auto found = tiles_.find({tile.row, tile.column});
            const QImage* image = found != tiles_.end() ? &found->second : nullptr;
            // The clock is read before a tile starts, so one already begun runs to its end. Cached
            // tiles are painted even when the slice is used up.
            if (!image && (!firstPaintDone_ || clock.elapsed() < kSliceMs)) image = drawTile(tile);
            if (image && !image->isNull()) p.drawImage(at, *image);
            else p.fillRect(QRect(at, QSize(tile.area.width, tile.area.height)), Qt::white);
        }
        // Set only when page pixels were asked for, so a paint of just the border does not use up
        // the complete first paint.
        firstPaintDone_ = true;
    }
    // Highlights go onto the widget and never into the tiles, so changing them needs a repaint but
    // no tile is redrawn.
    if (!highlights_.empty()) {
        p.setPen(QPen(QColor(230, 120, 0, 220), 1));
        p.setBrush(QColor(255, 200, 0, 90));
        for (std::size_t i = 0; i < highlights_.size(); ++i) p.drawRect(highlightRect(i));
    }
    // Comes after the highlights because their margin can reach over the border.
    drawFrame(&p);
    scheduleAhead();
}

void PdfSurfaceWidget::setHighlights(const PdfBox& pageBounds, std::vector<PdfBox> boxes) {
    highlightBounds_ = pageBounds;
    highlights_ = std::move(boxes);
    update();
}

void PdfSurfaceWidget::clearHighlights() {
    if (highlights_.empty()) return;
    highlights_.clear();
    update();
}

QRect PdfSurfaceWidget::highlightRect(std::size_t i) const {
    if (i >= highlights_.size()) return {};
    const QRect inner = contentsRect();
    const double w = highlightBounds_.x1 - highlightBounds_.x0;
    const double h = highlightBounds_.y1 - highlightBounds_.y0;
    // Written as a negation so that NaN bounds are refused along with empty ones, before the
    // divisions below.
    if (!(w > 0 && h > 0)) return {};
    // The page is stretched over the picture separately in x and y, as it is drawn.
    const double sx = inner.width() / w;
    const double sy = inner.height() / h;
    const PdfBox& b = highlights_[i];
    const int margin = 2;  // pixels around the text, so the box does not cut through its glyphs
    // Rounding goes outwards so the box never shrinks. With inner.x() 1 and a scale of 1.5, a box
    // from 101 to 151 starts at 1 + 151 - 2 = 150 and ends at 1 + 227 + 2 = 230, both pixels
    // included.
    const QPoint topLeft(inner.x() + static_cast<int>(std::floor((b.x0 - highlightBounds_.x0) * sx)) - margin,
                         inner.y() + static_cast<int>(std::floor((b.y0 - highlightBounds_.y0) * sy)) - margin);
    const QPoint bottomRight(inner.x() + static_cast<int>(std::ceil((b.x1 - highlightBounds_.x0) * sx)) + margin,
                             inner.y() + static_cast<int>(std::ceil((b.y1 - highlightBounds_.y0) * sy)) + margin);
    return QRect(topLeft, bottomRight);
}

void PdfSurfaceWidget::scheduleAhead() {
    if (stale_ || failed_ || holdAhead_) return;
    for (const PageTile& tile : tilesToDraw(page_.width, page_.height, visiblePart())) {
        // One missing tile is enough to start the timer; drawAhead works out the full list again
        // when it fires, as the view may have moved by then.
        if (!tiles_.count({tile.row, tile.column})) {
            setBusy(true);
            if (!ahead_.isActive()) ahead_.start();
            return;
        }
    }
}

void PdfSurfaceWidget::drawAhead() {
    // The picture can be discarded or fail after the timer was started, so the state is checked
    // again and the job ended.
    if (stale_ || failed_) {
        setBusy(false);
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const QPoint origin = contentsRect().topLeft();
    bool left = false;
    for (const PageTile& tile : tilesToDraw(page_.width, page_.height, visiblePart())) {
        if (tiles_.count({tile.row, tile.column})) continue;
        // Tested only for a missing tile, so cached ones cost no slice. After a failure left stays
        // false and the timer is not restarted.
        if (clock.elapsed() >= kSliceMs || failed_) {
            left = !failed_;
            break;
        }
        drawTile(tile);
        // Tiles outside the view are only cached; a repaint is requested just for those that show.
        if (tile.visible) update(QRect(origin + QPoint(tile.area.x, tile.area.y), QSize(tile.area.width, tile.area.height)));
    }
    forgetDistantTiles();
    if (left) ahead_.start();
    else setBusy(false);
}

void PdfSurfaceWidget::forgetDistantTiles() {
    const std::vector<PageTile> wanted = tilesToDraw(page_.width, page_.height, visiblePart());
    // The limit grows with the wanted set, otherwise a large view would drop tiles it still needs.
    // Once it is passed all unwanted tiles go, not just the excess: with 70 kept and 40 wanted, at
    // most 40 remain.
    if (tiles_.size() <= std::max(kTilesKept, wanted.size())) return;
    std::set<Key> keep;
    for (const PageTile& tile : wanted) keep.insert({tile.row, tile.column});
    for (auto it = tiles_.begin(); it != tiles_.end();) it = keep.count(it->first) ? std::next(it) : tiles_.erase(it);
}

void PdfSurfaceWidget::setBusy(bool busy) {
    if (!background_) return;
    // A job_ of 0 means none is registered, so repeated calls with the same value neither start a
    // second job nor finish one twice.
    if (busy && !job_) job_ = background_->started(QStringLiteral("Drawing the PDF page around the view"));
    if (!busy && job_) {
        background_->finished(job_);
        job_ = 0;
    }
}

void PdfSurfaceWidget::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const QSize size = contentsRect().size();
    // Only marks the picture, so several resizes before the next paint cost one new picture. A
    // resize that keeps the inner size keeps the tiles.
    if (size.width() != page_.width || size.height() != page_.height) stale_ = true;
}

void PdfSurfaceWidget::moveEvent(QMoveEvent* event) {
    QFrame::moveEvent(event);
    // Scrolling moves this widget inside its holder, which changes the tiles near the view even if
    // no paint follows.
    scheduleAhead();
}

void PdfSurfaceWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->globalPosition().toPoint();
    emit mousePressed(p.x(), p.y());
}

void PdfSurfaceWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->globalPosition().toPoint();
    emit mouseMoved(p.x(), p.y());
}

void PdfSurfaceWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->globalPosition().toPoint();
    emit mouseReleased(p.x(), p.y());
}

void PdfSurfaceWidget::wheelEvent(QWheelEvent* event) {
    // A mouse notch is 120; finer wheels add up to whole steps.
    wheelRest_ += event->angleDelta().y();
    while (wheelRest_ >= 120) {
        wheelRest_ -= 120;
        emit wheelStep(true);
    }
    while (wheelRest_ <= -120) {
        wheelRest_ += 120;
        emit wheelStep(false);
    }
    event->accept();
}

} // namespace kivora
