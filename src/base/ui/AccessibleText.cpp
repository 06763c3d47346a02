/*
 * Gives registered widgets an accessibility object whose text comes from a callback. Registration
 * stores role and callback in a table keyed by widget address; when Qt asks for a widget's
 * interface, the factory finds the entry there and builds an AccessibleText from it. Text queries
 * run the callback anew, so there is no copy to go stale.
 */
#include "base/ui/AccessibleText.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace kivora {

namespace {

struct Registered {
    QAccessible::Role role;
    std::function<QString()> shown;
};

// The widgets registered, by address; an entry goes with its widget.
QHash<const QObject*, Registered>& registry() {
    static QHash<const QObject*, Registered> widgets;
    return widgets;
}

QAccessibleInterface* textAccessibleFactory(const QString&, QObject* object) {
    const auto it = registry().constFind(object);
    // Null leaves an unregistered object to Qt's other factories.
    if (it == registry().constEnd() || !object->isWidgetType()) return nullptr;
    return new AccessibleText(static_cast<QWidget*>(object), it->role, it->shown);
}

} // namespace

AccessibleText::AccessibleText(QWidget* widget, QAccessible::Role role, std::function<QString()> shown)
    : QAccessibleWidget(widget, role), shown_(std::move(shown)) {}

void* AccessibleText::interface_cast(QAccessible::InterfaceType type) {
    // The cast selects the second base, whose address can differ from that of the object itself.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString AccessibleText::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) return shown_();
    return QAccessibleWidget::text(t);
}

void AccessibleText::selection(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

QString AccessibleText::text(int startOffset, int endOffset) const {
    const QString all = shown_();
    // Offsets are clamped and a negative end means the end of the text: for "abc", (1, -1) gives
    // "bc" and (2, 1) gives an empty string.
    const int from = std::clamp(startOffset, 0, static_cast<int>(all.size()));
    const int to = std::clamp(endOffset < 0 ? static_cast<int>(all.size()) : endOffset, from, static_cast<int>(all.size()));
    return all.mid(from, to - from);
}

int AccessibleText::characterCount() const { return static_cast<int>(shown_().size()); }

QString AccessibleText::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = offset;
    *endOffset = offset;
    return QString();
}

void registerTextAccessible(QWidget* widget, QAccessible::Role role, std::function<QString()> shown) {
    // The static's initialiser runs once, so later registrations do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(textAccessibleFactory);
        return true;
    }();
    (void)installed;
    registry().insert(widget, Registered{role, std::move(shown)});
    // A new widget could otherwise get the same address and be found under the old entry.
    QObject::connect(widget, &QObject::destroyed, [](QObject* gone) { registry().remove(gone); });
}

} // namespace kivora
