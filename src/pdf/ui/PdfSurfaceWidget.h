#pragma once
// The preview's drawing surface (vsPDF): a bordered widget the size of the
// zoomed page that draws the page in tiles (PdfTiles.h) and keeps them until
// the next picture. A paint draws the tiles it needs that are missing; the
// tiles around the visible part are drawn ahead in short slices while the
// event loop is idle. A new picture (tiles forgotten) starts on the first
// showing, a change of size or an explicit redraw; moving the surface only
// draws the tiles that come into view.

#include "pdf/PDFDoc.h"
#include "pdf/PdfText.h"
#include "pdf/PdfTiles.h"

#include <QFrame>
#include <QImage>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace kivora {

class BackgroundWork;

class PdfSurfaceWidget : public QFrame, public PdfSurface {
    Q_OBJECT
public:
    explicit PdfSurfaceWidget(QWidget* parent = nullptr);

    // Raised for every tile drawn, with the tile's bitmap (white, with the
    // page's bevel where the tile meets the edge) and where the tile lies in
    // the page of `page` pixels.
    std::function<void(QImage& tile, int left, int top, SurfaceSize page)> OnDrawTile;
    // The text of the page shown, for screen readers; empty without one.
    std::function<QString()> textShown;

    // PdfSurface
    int outerWidth() const override { return width(); }
    int outerHeight() const override { return height(); }
    void setOuterSize(int w, int h) override { resize(w, h); }
    void setOuterPos(int left, int top) override { move(left, top); }
    void redrawBitmap() override;  // RedrawBitmap: a new picture now

    // DiscardBitmap: forgets the picture; the next paint starts a new one.
    void discardBitmap();
    // Drawing ahead registers here while it has tiles left to draw.
    void setBackgroundWork(BackgroundWork* work) { background_ = work; }
    // Held, only what a paint shows is drawn (a screenshot of the first paint
    // leaves before any work that follows it).
    void holdDrawingAhead(bool hold) { holdAhead_ = hold; }

    // How many pictures were started, and how many tiles drawn in all.
    int pictureCount() const { return pictureCount_; }
    int tileCount() const { return tileCount_; }
    int tilesKept() const { return static_cast<int>(tiles_.size()); }
    // The whole picture at once, missing tiles drawn now and kept: for tests
    // and small pages, never for painting; null when the page passes the
    // whole-bitmap bounds.
    QImage picture();
    // The part of the page that shows in the holder, in page pixels.
    PixelRect visiblePart() const;

    // Translucent boxes painted over the page (found text): given in the
    // page's own coordinates within pageBounds, so they follow every zoom;
    // they move with the surface when it scrolls.
    void setHighlights(const PdfBox& pageBounds, std::vector<PdfBox> boxes);
    void clearHighlights();
    bool hasHighlights() const { return !highlights_.empty(); }
    // Highlight i in the surface's own pixels (its border included).
    QRect highlightRect(std::size_t i) const;

signals:
    // OnDrawTile threw: the message, delivered after the paint; once a picture.
    void redrawFailed(const QString& message);
    // Mouse positions are on the screen: the widget itself moves while panning.
    void mousePressed(int x, int y);
    void mouseMoved(int x, int y);
    void mouseReleased(int x, int y);
    // One step of the wheel: true away from the user ("up"), false towards.
    void wheelStep(bool up);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    using Key = std::pair<int, int>;  // row, column
    void newPicture();
    const QImage* drawTile(const PageTile& tile);
    void drawAhead();        // one slice of the tiles around the view
    void scheduleAhead();
    void setBusy(bool busy);
    void forgetDistantTiles();

    std::map<Key, QImage> tiles_;
    PdfBox highlightBounds_;
    std::vector<PdfBox> highlights_;
    SurfaceSize page_;       // the picture's size
    bool stale_ = true;
    bool failed_ = false;    // a tile failed: the rest of this picture stays blank
    bool firstPaintDone_ = false;
    bool holdAhead_ = false;
    int pictureCount_ = 0;
    int tileCount_ = 0;
    int wheelRest_ = 0;
    QTimer ahead_;
    BackgroundWork* background_ = nullptr;
    std::uint64_t job_ = 0;
};

} // namespace kivora
