#include "pdf/ui/PdfSurfaceWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace kivora {

PdfSurfaceWidget::PdfSurfaceWidget(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("vsPDF"));
    setFrameStyle(QFrame::Box | QFrame::Plain);  // single border, 1 pixel
    setLineWidth(1);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PdfSurfaceWidget::makePicture() {
    const QSize size = contentsRect().size();
    if (size.isEmpty()) {
        bitmap_ = QImage();
    } else if (bitmap_.size() != size) {
        bitmap_ = QImage(size, QImage::Format_ARGB32_Premultiplied);  // null when memory runs out
    }
    stale_ = false;
    ++pictureCount_;
    if (bitmap_.isNull()) return;
    bitmap_.fill(Qt::white);
    {
        // Raised bevel, 1 pixel.
        QPainter p(&bitmap_);
        const int r = bitmap_.width() - 1;
        const int b = bitmap_.height() - 1;
        p.setPen(QColor(255, 255, 255));
        p.drawLine(0, 0, r, 0);
        p.drawLine(0, 0, 0, b);
        p.setPen(QColor(160, 160, 160));
        p.drawLine(0, b, r, b);
        p.drawLine(r, 0, r, b);
    }
    if (OnRedraw) {
        try {
            OnRedraw(bitmap_);
        } catch (const std::exception& e) {
            emit redrawFailed(QString::fromUtf8(e.what()));
        } catch (...) {
            emit redrawFailed(QStringLiteral("Unknown error"));
        }
    }
}

void PdfSurfaceWidget::redrawBitmap() {
    makePicture();
    update();
}

void PdfSurfaceWidget::discardBitmap() {
    bitmap_ = QImage();
    stale_ = true;
    update();
}

void PdfSurfaceWidget::paintEvent(QPaintEvent*) {
    if (stale_) makePicture();
    QPainter p(this);
    const QRect inner = contentsRect();
    if (bitmap_.isNull()) p.fillRect(inner, Qt::white);
    else p.drawImage(inner.topLeft(), bitmap_);
    drawFrame(&p);
}

void PdfSurfaceWidget::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (contentsRect().size() != bitmap_.size()) stale_ = true;
}

void PdfSurfaceWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit mousePressed(p.x(), p.y());
}

void PdfSurfaceWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit mouseMoved(p.x(), p.y());
}

void PdfSurfaceWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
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
