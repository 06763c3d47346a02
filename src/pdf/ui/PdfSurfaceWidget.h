#pragma once
// The preview's drawing surface (vsPDF): a bordered widget that keeps its
// 32-bit picture and makes a new one only on its first showing, a change of
// size or an explicit redraw. Moving it never makes a new picture.

#include "pdf/PDFDoc.h"

#include <QFrame>
#include <QImage>
#include <functional>

namespace kivora {

class PdfSurfaceWidget : public QFrame, public PdfSurface {
    Q_OBJECT
public:
    explicit PdfSurfaceWidget(QWidget* parent = nullptr);

    // Raised with the bitmap of every new picture, after the background and
    // the bevels were drawn into it (the LCL surface's OnRedraw).
    std::function<void(QImage& bitmap)> OnRedraw;

    // PdfSurface
    int outerWidth() const override { return width(); }
    int outerHeight() const override { return height(); }
    void setOuterSize(int w, int h) override { resize(w, h); }
    void setOuterPos(int left, int top) override { move(left, top); }
    void redrawBitmap() override;  // RedrawBitmap: a new picture now

    // DiscardBitmap: forgets the picture; the next paint makes a new one.
    void discardBitmap();
    const QImage& bitmap() const { return bitmap_; }
    // How many pictures were made (each one raised OnRedraw once).
    int pictureCount() const { return pictureCount_; }

signals:
    // OnRedraw threw: the message, delivered after the paint.
    void redrawFailed(const QString& message);
    void mousePressed(int x, int y);
    void mouseMoved(int x, int y);
    void mouseReleased(int x, int y);
    // One step of the wheel: true away from the user ("up"), false towards.
    void wheelStep(bool up);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void makePicture();

    QImage bitmap_;
    bool stale_ = true;
    int pictureCount_ = 0;
    int wheelRest_ = 0;
};

} // namespace kivora
