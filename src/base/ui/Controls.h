#pragma once
// Builders shared by the window and its panes for the controls they are made
// of, the busy cursor, and UTF-8 byte strings as Qt text.

#include <QColor>
#include <QString>
#include <QStyle>

#include <optional>
#include <string_view>

class QFrame;
class QLabel;
class QToolButton;
class QWidget;

namespace kivora {

// The panels' sky blue and the boxes' light grey.
inline QColor skyBlue() { return QColor(0xA6, 0xCA, 0xF0); }
inline QColor lightGrey() { return QColor(224, 224, 224); }

inline QString fromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Text for a tooltip shown exactly as it is: a tooltip takes anything that looks
// like HTML as rich text, so the text is escaped into a paragraph. Empty stays empty.
QString plainToolTip(const QString& text);

// A named frame, filled with the background when one is given.
QFrame* panel(const char* name, QWidget* parent, std::optional<QColor> background = std::nullopt);
// A label; name may be null. Its text is always plain text: document, file and
// server text never turns into markup or links.
QLabel* label(const char* name, const QString& text, QWidget* parent);
// A box's title strip: centred, bold, on sky blue.
QLabel* titleLabel(const char* name, const QString& text, QWidget* parent);
void setBold(QWidget* widget, double scale = 1.0);
// A flat tool button with a standard icon and a hint, showing the hand cursor.
QToolButton* toolButton(const char* name, QStyle::StandardPixmap icon, const QString& hint, QWidget* parent);

// Shows the busy cursor for the whole application while it lives.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace kivora
