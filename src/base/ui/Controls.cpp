/*
 * Builds the frames, labels and tool buttons of the panes, each named for lookup and owned by the
 * parent passed in. Colours are set through the widget's palette, and texts are kept from being
 * read as rich text.
 */
#include "base/ui/Controls.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTextDocument>
#include <QToolButton>

namespace kivora {

QString plainToolTip(const QString& text) {
    // WhiteSpacePre keeps runs of spaces and line breaks as they are in the text.
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

QFrame* panel(const char* name, QWidget* parent, std::optional<QColor> background) {
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    if (background) {
        // A child widget does not paint its palette's Window colour unless it fills its own
        // background.
        f->setAutoFillBackground(true);
        QPalette pal = f->palette();
        pal.setColor(QPalette::Window, *background);
        f->setPalette(pal);
    }
    return f;
}

QLabel* label(const char* name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(parent);
    // Set before the text, so that the text is never examined for markup.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLabel* titleLabel(const char* name, const QString& text, QWidget* parent) {
    QLabel* title = label(name, text, parent);
    title->setAlignment(Qt::AlignCenter);
    title->setAutoFillBackground(true);
    QPalette pal = title->palette();
    pal.setColor(QPalette::Window, skyBlue());
    title->setPalette(pal);
    title->setMinimumHeight(22);
    setBold(title);
    return title;
}

void setBold(QWidget* widget, double scale) {
    QFont f = widget->font();
    f.setBold(true);
    // A relative size: a 10 point font with scale 1.2 becomes 12 points.
    if (scale != 1.0) f.setPointSizeF(f.pointSizeF() * scale);
    widget->setFont(f);
}

QToolButton* toolButton(const char* name, QStyle::StandardPixmap icon, const QString& hint, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoRaise(true);
    // The icon comes from the parent's style, so parent must not be null.
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(28, 28));
    b->setToolTip(hint);
    b->setAccessibleName(hint);  // what a screen reader says for it
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Override cursors form a stack: each object pushes one and pops one, so nested scopes keep the
// wait cursor until the outermost ends.
BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

} // namespace kivora
