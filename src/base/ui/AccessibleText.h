#pragma once
// What a screen reader reads of a widget that paints its own text (the
// raw-text view, the memo, the PDF page): an accessibility interface whose
// value and text are the text the widget shows now, asked of the widget each
// time. The widgets register themselves with registerTextAccessible.

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>

#include <functional>

class QWidget;

namespace kivora {

class AccessibleText final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    AccessibleText(QWidget* widget, QAccessible::Role role, std::function<QString()> shown);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;

    // QAccessibleTextInterface: the shown text, read-only, no selection or caret.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    std::function<QString()> shown_;
};

// Makes `widget` answer screen readers with an AccessibleText of `role`
// whose text `shown` gives. Call once, in the widget's constructor.
void registerTextAccessible(QWidget* widget, QAccessible::Role role, std::function<QString()> shown);

} // namespace kivora
