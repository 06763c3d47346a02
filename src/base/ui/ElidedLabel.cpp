/*
 * Paints a label's text shortened to the present width while text() stays whole. Painting, the
 * elision test and the tooltip all go through shownText(), so they agree on what is cut off.
 */
#include "base/ui/ElidedLabel.h"

#include "base/ui/Controls.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace kivora {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), mode_(mode) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

// The width left between the margins, the same as paintEvent draws in: a contents width of 100
// with margin 4 gives 92. Never negative, even for a label squeezed to nothing.
int ElidedLabel::textWidth() const { return std::max(0, contentsRect().width() - 2 * margin()); }

QSize ElidedLabel::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    const int ellipsis = fontMetrics().horizontalAdvance(QChar(0x2026));
    return {ellipsis + m.left() + m.right() + 2 * margin(), QLabel::minimumSizeHint().height()};
}

QString ElidedLabel::shownText() const { return fontMetrics().elidedText(text(), mode_, textWidth()); }

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // Mirrors left and right alignment in a right-to-left layout, as drawItemText expects the
    // visual side.
    const int flags = QStyle::visualAlignment(layoutDirection(), alignment()) | Qt::TextSingleLine;
    style()->drawItemText(&painter, area, flags, palette(), isEnabled(), shownText(), foregroundRole());
}

bool ElidedLabel::event(QEvent* event) {
    // A tooltip set explicitly takes precedence and is left to QLabel.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The text is escaped first, since a tooltip would otherwise render anything that looks
        // like HTML.
        if (isElided()) QToolTip::showText(help->globalPos(), plainToolTip(text()), this);
        else QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

ElidedLabel* elidedLabel(const char* name, const QString& text, QWidget* parent, Qt::TextElideMode mode) {
    auto* l = new ElidedLabel(mode, parent);
    l->setText(text);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace kivora
