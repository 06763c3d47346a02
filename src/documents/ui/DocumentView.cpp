#include "documents/ui/DocumentView.h"

#include <QFontDatabase>

namespace kivora {

DocumentView::DocumentView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("Memo1"));
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setReadOnly(true);
    setNoWordWrap(true);
    setExpertColours(false);
}

void DocumentView::setDocumentText(DocumentText* text) {
    text_ = text;
    refresh();
}

void DocumentView::refresh() {
    QString all;
    if (text_) {
        qsizetype total = 0;
        for (const auto& l : text_->lines()) total += static_cast<qsizetype>(l.size()) + 1;
        all.reserve(total);
        for (std::size_t i = 0; i < text_->count(); ++i) {
            if (i) all += QLatin1Char('\n');
            all += QString::fromUtf8(text_->line(i));
        }
    }
    setPlainText(all);
}

void DocumentView::setNoWordWrap(bool noWrap) {
    setLineWrapMode(noWrap ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

void DocumentView::setExpertColours(bool expert) {
    QPalette pal = palette();
    pal.setColor(QPalette::Base, expert ? Qt::black : QColor(128, 128, 128));
    pal.setColor(QPalette::Text, QColor(192, 192, 192));
    setPalette(pal);
}

} // namespace kivora
