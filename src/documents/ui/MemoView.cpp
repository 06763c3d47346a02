/*
 * Holds read-only text as a list of lines and shows it through DocumentView. Text comes in as a
 * QString or as UTF-8 bytes, is kept as lines in lines_, and toPlainText() joins them again with
 * LF. Each change to lines_ must be followed by refresh(), since the base view only points at the
 * lines.
 */
#include "documents/ui/MemoView.h"

namespace kivora {

namespace {

std::vector<std::string> splitLines(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    std::vector<std::string> out;
    qsizetype start = 0;
    for (;;) {
        const qsizetype nl = utf8.indexOf('\n', start);
        if (nl < 0) {
            // What follows the last LF is a line too, even when empty: a, LF, b, LF gives three
            // lines.
            out.emplace_back(utf8.constData() + start, static_cast<std::size_t>(utf8.size() - start));
            break;
        }
        out.emplace_back(utf8.constData() + start, static_cast<std::size_t>(nl - start));
        start = nl + 1;
    }
    return out;
}

} // namespace

MemoView::MemoView(QWidget* parent) : DocumentView(parent) {
    setObjectName(QStringLiteral("Memo2"));
    setReadOnly(true);
    setExpertColours(true);  // black background, silver text
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDocumentText(&lines_);
}

void MemoView::setPlainText(const QString& text) {
    // splitLines() turns empty text into one empty line, so it is bypassed here to leave no lines
    // at all.
    lines_.assign(text.isEmpty() ? std::vector<std::string>{} : splitLines(text));
    refresh();
}

void MemoView::appendPlainText(const QString& text) { appendLines(splitLines(text)); }

void MemoView::appendLines(std::vector<std::string> lines) {
    lines_.replaceLines(lines_.count(), 0, std::move(lines));
    refresh();
}

void MemoView::appendUtf8Lines(std::string_view text) {
    lines_.appendLfLines(text);
    refresh();
}

QString MemoView::toPlainText() const {
    std::string joined;
    for (std::size_t i = 0; i < lines_.count(); ++i) {
        if (i) joined += '\n';
        joined += lines_.line(i);
    }
    return QString::fromUtf8(joined.data(), static_cast<qsizetype>(joined.size()));
}

void MemoView::clear() {
    lines_.clear();
    refresh();
}

} // namespace kivora
