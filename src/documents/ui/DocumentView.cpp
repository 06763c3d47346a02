/*
 * Shows a text document in a fixed-pitch grid, wrapped or unwrapped, and lets it be selected,
 * edited and searched. Everything is measured in rows and columns: the scroll bars hold the first
 * visible row and column, and painting, hit-testing and the caret convert between those and pixels
 * with the same margins and cell size. Text changes go through editor_, after which the scroll
 * bars are measured again before the caret is scrolled into view. Entry points that depend on line
 * data first call syncWithText(), so that outside changes to the text are noticed. The find bar
 * sits in a viewport margin below the text and is driven through an event filter on its edit
 * field.
 */
#include "documents/ui/DocumentView.h"

#include "base/ui/AccessibleText.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace kivora {

namespace {

constexpr int kLeftMargin = 3;
constexpr int kTopMargin = 1;

// Scroll bars take int, so larger counts saturate instead of turning negative: 3,000,000,000 rows
// become 2,147,483,647.
int toInt(std::uint64_t v) { return static_cast<int>(std::min<std::uint64_t>(v, INT_MAX)); }

} // namespace

DocumentView::DocumentView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("Memo1"));
    registerTextAccessible(this, QAccessible::EditableText, [this] { return visibleText(); });
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    setFont(f);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    // Qt no longer erases the viewport before a paint, so paintEvent() has to fill all of it
    // itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(2);

    findBar_ = new QWidget(this);
    findBar_->setObjectName(QStringLiteral("Memo1FindBar"));
    findBar_->setAutoFillBackground(true);
    auto* h = new QHBoxLayout(findBar_);
    h->setContentsMargins(4, 2, 4, 2);
    findLabel_ = new QLabel(findBar_);
    findLabel_->setTextFormat(Qt::PlainText);
    findEdit_ = new QLineEdit(findBar_);
    findEdit_->setObjectName(QStringLiteral("Memo1FindEdit"));
    // The filter lets eventFilter() take Escape, Enter and F3 before the line edit handles them.
    findEdit_->installEventFilter(this);
    findStatus_ = new QLabel(findBar_);
    findStatus_->setTextFormat(Qt::PlainText);
    auto* close = new QToolButton(findBar_);
    findClose_ = close;
    close->setToolTip(tr8("Close the search bar"));
    close->setAccessibleName(close->toolTip());
    close->setAutoRaise(true);
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    h->addWidget(findLabel_);
    h->addWidget(findEdit_, 1);
    h->addWidget(findStatus_);
    h->addWidget(close);
    connect(close, &QToolButton::clicked, this, [this] { hideFindBar(); });
    findBar_->hide();

    // The order matters from here on: updateScrollBars() divides by the cell size set here, and
    // setExpertColours() writes to findBar_, which must exist by then.
    updateMetrics();
    setExpertColours(false);
    setReadOnly(true);
    updateScrollBars();
}

DocumentView::~DocumentView() = default;

// Without a translate_ function the source text itself is shown, read as UTF-8.
QString DocumentView::tr8(const char* text) const {
    return translate_ ? translate_(text) : QString::fromUtf8(text);
}

// ---- the lines ----

void DocumentView::setDocumentText(DocumentText* text) {
    editor_.setDocumentText(text);
    refresh();
}

void DocumentView::refresh() {
    // The editor is reset before the bars are measured, so that they are sized for the new lines
    // and not the old ones.
    editor_.reset();
    updateScrollBars();
    viewport()->update();
}

// Lines changed behind the view's back (the owner forgot refresh()): take them as new.
bool DocumentView::syncWithText() {
    // The result tells the caller that the editor has just been reset; undo() and redo() stop on
    // it.
    if (!editor_.stale()) return false;
    refresh();
    return true;
}

void DocumentView::setNoWordWrap(bool noWrap) {
    if (noWrap == noWrap_) return;
    // The wrap width belongs to the old mode until updateScrollBars() switches it,
    // so the line at the top can be kept at the top.
    noWrap_ = noWrap;
    setHorizontalScrollBarPolicy(noWrap ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (!noWrap) horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

void DocumentView::setExpertColours(bool expert) {
    // paintEvent() and paintRow() use these two members directly; the palette is given the same
    // colours so that both agree.
    background_ = expert ? QColor(Qt::black) : QColor(128, 128, 128);
    foreground_ = QColor(192, 192, 192);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, background_);
    pal.setColor(QPalette::Text, foreground_);
    setPalette(pal);
    // The find bar keeps the desktop's colours rather than inheriting the text's.
    QPalette plain = QApplication::palette(findBar_);
    for (int g = 0; g < QPalette::NColorGroups; ++g)
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto group = static_cast<QPalette::ColorGroup>(g);
            const auto role = static_cast<QPalette::ColorRole>(r);
            if (role == QPalette::NoRole) continue;
            // Setting a role to the colour it already has is not idle: it marks the role as
            // explicitly set, and Qt then stops taking it from the parent's palette changed above.
            plain.setColor(group, role, plain.color(group, role));
        }
    findBar_->setPalette(plain);
    viewport()->update();
}

void DocumentView::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    // Input methods are offered only while the text can be edited.
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    editor_.breakMerge();
    restartBlink();
    viewport()->update();
}

// ---- geometry ----

void DocumentView::updateMetrics() {
    const QFontMetricsF fm(font());
    // The advance of a long run, as drawText places it, not one rounded glyph.
    columnWidth_ = fm.horizontalAdvance(QString(64, QLatin1Char('0'))) / 64.0;
    // The width is a divisor in visibleColumns() and positionAt(), so it must not be zero. The row
    // height is held at 1 or more for the same reason.
    if (columnWidth_ <= 0) columnWidth_ = 8;
    const QFontMetrics fi(font());
    rowHeight_ = std::max(1, fi.lineSpacing());
    ascent_ = fi.ascent();
    // The cached answers of fitsCell() compare against the old font and column width.
    cellCache_.clear();
}

int DocumentView::visibleRows() const {
    // Counts whole rows only, and at least one in a tiny viewport. With a height of 401 and rows
    // of 16 this is 400 / 16 = 25; a row cut off at the bottom is left to paintEvent().
    return std::max(1, (viewport()->height() - kTopMargin) / rowHeight_);
}

int DocumentView::visibleColumns() const {
    // The 2 pixels taken off leave room for the caret behind the last column of a full row. A
    // width of 645 with columns of 8 gives 640 / 8 = 80.
    return std::max(1, static_cast<int>((viewport()->width() - kLeftMargin - 2) / columnWidth_));
}

std::uint64_t DocumentView::firstVisibleRow() const { return static_cast<std::uint64_t>(verticalScrollBar()->value()); }

std::uint64_t DocumentView::firstVisibleColumn() const {
    return noWrap_ ? static_cast<std::uint64_t>(horizontalScrollBar()->value()) : 0;
}

void DocumentView::updateScrollBars() {
    // Setting a range can show or hide a bar, which resizes the viewport and leads back here
    // through resizeEvent(). The flag makes that inner call return, and the loop below measures
    // the new size instead.
    if (updatingBars_) return;
    updatingBars_ = true;
    QScrollBar* vb = verticalScrollBar();
    QScrollBar* hb = horizontalScrollBar();
    const std::size_t count = lineCount();
    // Keep the line at the top (and how far into it) when the wrap width changes.
    const std::uint64_t oldWrap = lines_.wrapWidth();
    const auto value = static_cast<std::uint64_t>(vb->value());
    const std::size_t top = count ? lines_.lineAtRow(value) : 0;
    // The column at which the top row starts within its line. With a wrap width of 80 and the
    // line's third row on top it is 2 * 80 = 160. Unwrapped text has no such offset, so it is 0.
    const std::uint64_t topColumn = count && oldWrap ? (value - std::min(value, lines_.firstRow(top))) * oldWrap : 0;
    // Three passes are the limit, because a bar that appears can change the size that made it
    // appear, and the loop might otherwise never settle.
    for (int pass = 0; pass < 3; ++pass) {
        // A scroll bar that appears or goes narrows the viewport: measure again then.
        const QSize before = viewport()->size();
        const int rows = visibleRows();
        const int cols = visibleColumns();
        if (noWrap_) {
            lines_.setWrapWidth(0);
            // One column more than the widest line, so that the caret can be scrolled into view
            // behind its last character. With 100 columns of text and 80 visible the range ends at
            // 21, showing columns 21 to 100.
            const std::uint64_t widest = lines_.widest() + 1;
            hb->setRange(0, toInt(widest > static_cast<std::uint64_t>(cols) ? widest - cols : 0));
            hb->setPageStep(cols);
            vb->setRange(0, toInt(count > static_cast<std::size_t>(rows) ? count - rows : 0));
        } else {
            lines_.setWrapWidth(static_cast<std::uint64_t>(cols));
            hb->setRange(0, 0);
            const std::uint64_t total = lines_.rowCount();
            vb->setRange(0, toInt(total > static_cast<std::uint64_t>(rows) ? total - rows : 0));
        }
        vb->setPageStep(rows);
        if (viewport()->size() == before) break;
    }
    const std::uint64_t newWrap = lines_.wrapWidth();
    if (count && newWrap != oldWrap) {
        // Finds the row that now holds the old top column: column 160 at a new width of 40 is row
        // 4 of the line. The cap keeps it within the line's rows.
        const std::uint64_t into = newWrap ? std::min(topColumn / newWrap, lines_.rowsOf(top) - 1) : 0;
        // The value is set only after the ranges, since a scroll bar clamps its value to the range
        // it has at that moment.
        vb->setValue(toInt(lines_.firstRow(top) + into));
    }
    updatingBars_ = false;
}

void DocumentView::ensureVisible(TextPos pos, std::uint64_t margin) {
    // A position beyond the last line is ignored, which also covers an empty document.
    if (pos.line >= lineCount()) return;
    const std::uint64_t col = columnOf(pos);
    QScrollBar* vb = verticalScrollBar();
    const auto rows = static_cast<std::uint64_t>(visibleRows());
    std::uint64_t row = pos.line;
    if (!noWrap_) {
        const std::uint64_t w = std::max<std::uint64_t>(1, lines_.wrapWidth());
        // The cap matters at the end of a full row: column 80 of a one-row line wrapped at 80
        // gives 80 / 80 = 1, but the caret belongs to row 0.
        row = lines_.firstRow(pos.line) + std::min(col / w, lines_.rowsOf(pos.line) - 1);
    }
    const auto v = static_cast<std::uint64_t>(vb->value());
    // Scrolls no further than needed. With 25 rows visible from row 0, row 30 moves the top to 30
    // - 25 + 1 = 6 and becomes the last whole row.
    if (row < v) vb->setValue(toInt(row));
    else if (row >= v + rows) vb->setValue(toInt(row - rows + 1));
    if (noWrap_) {
        QScrollBar* hb = horizontalScrollBar();
        const auto cols = static_cast<std::uint64_t>(visibleColumns());
        // A margin above a quarter of the width is cut down. With 80 columns visible from column
        // 0, margin 20 and the caret at 100, the bar goes to 100 - 80 + 1 + 20 = 41, leaving 20
        // columns to the right of the caret.
        margin = std::min(margin, cols / 4);
        const auto h = static_cast<std::uint64_t>(hb->value());
        if (col < h) hb->setValue(toInt(col > margin ? col - margin : 0));
        else if (col >= h + cols) hb->setValue(toInt(col - cols + 1 + margin));
    }
}

// Nothing is shifted on screen; the next paint reads the scroll bars and draws everything from the
// new position.
void DocumentView::scrollContentsBy(int, int) { viewport()->update(); }

void DocumentView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
    layoutFindBar();
}

void DocumentView::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // The cell size comes first, as the scroll ranges are computed from it.
        updateMetrics();
        updateScrollBars();
        viewport()->update();
    }
}

TextPos DocumentView::positionAt(QPoint point) {
    const std::size_t n = lineCount();
    if (n == 0) return {};
    // The row is floored on signed values so that a point above the text gives a negative row.
    // With rows of 16, y = -5 gives -6 / 16, which floors to -1, while truncation would give 0 and
    // a drag upwards would not scroll.
    const auto rowOff = static_cast<std::int64_t>(std::floor(double(point.y() - kTopMargin) / rowHeight_));
    // Rounding picks the nearest gap between characters: with columns of 8, x = 40 gives 37 / 8 =
    // 4.6, so the caret goes to column 5, behind the character that was hit.
    const auto colOff = static_cast<std::int64_t>(std::llround(double(point.x() - kLeftMargin) / columnWidth_));
    const auto first = static_cast<std::int64_t>(verticalScrollBar()->value());
    if (noWrap_) {
        const std::int64_t line = std::clamp<std::int64_t>(first + rowOff, 0, static_cast<std::int64_t>(n) - 1);
        const std::int64_t col = std::max<std::int64_t>(0, horizontalScrollBar()->value() + colOff);
        const auto l = static_cast<std::size_t>(line);
        return {l, editor_.byteNearColumn(l, static_cast<std::uint64_t>(col))};
    }
    const auto total = static_cast<std::int64_t>(lines_.rowCount());
    const auto row = static_cast<std::uint64_t>(std::clamp<std::int64_t>(first + rowOff, 0, total - 1));
    const std::size_t line = lines_.lineAtRow(row);
    const std::uint64_t w = std::max<std::uint64_t>(1, lines_.wrapWidth());
    const std::uint64_t r = row - lines_.firstRow(line);
    const auto x = static_cast<std::uint64_t>(std::clamp<std::int64_t>(colOff, 0, static_cast<std::int64_t>(w)));
    // The column within the row is added to the columns of the line's earlier rows, then capped at
    // the line's end, so a click right of a short line lands behind its last character.
    return {line, editor_.byteNearColumn(line, std::min(r * w + x, lines_.columns(line)))};
}

QRectF DocumentView::caretRect() {
    // A caret on a line that no longer exists has no rectangle. An empty document is let through
    // and gets one at the first row and column.
    if (editor_.caret().line >= lineCount() && lineCount() != 0) return {};
    const TextPos caret = editor_.caret();
    const std::uint64_t col = lineCount() ? columnOf(caret) : 0;
    std::uint64_t row = caret.line, origin = 0;
    if (noWrap_) {
        origin = static_cast<std::uint64_t>(horizontalScrollBar()->value());
    } else if (lineCount()) {
        const std::uint64_t w = std::max<std::uint64_t>(1, lines_.wrapWidth());
        const std::uint64_t r = std::min(col / w, lines_.rowsOf(caret.line) - 1);
        row = lines_.firstRow(caret.line) + r;
        origin = r * w;
    }
    // The position is relative to the scroll bars, so the rectangle lies outside the viewport when
    // the caret has been scrolled away.
    const double x = kLeftMargin + (double(col) - double(origin)) * columnWidth_;
    const double y = kTopMargin + (double(row) - double(verticalScrollBar()->value())) * rowHeight_;
    return QRectF(x, y, 2, rowHeight_);
}

// ---- painting ----

bool DocumentView::fitsCell(char32_t ch) {
    const auto it = cellCache_.find(ch);
    if (it != cellCache_.end()) return it->second;
    const qreal advance = QFontMetricsF(font()).horizontalAdvance(QString::fromUcs4(&ch, 1));
    // Half a pixel is tolerated, since the column width is a fraction while glyph advances may be
    // rounded.
    const bool fits = std::abs(advance - columnWidth_) < 0.5;
    cellCache_.emplace(ch, fits);
    return fits;
}

// The rows the view shows, as the paint draws them, one row a line of the result.
QString DocumentView::visibleText() {
    syncWithText();
    const std::size_t n = lineCount();
    if (n == 0) return QString();
    const int rowsShown = std::max(1, (viewport()->height() - kTopMargin) / rowHeight_);
    const auto first = static_cast<std::uint64_t>(verticalScrollBar()->value());
    QStringList rows;
    // Rows are bounded by columns but the text is UTF-8 bytes, so both ends are turned into byte
    // offsets before cutting.
    const auto rowText = [&](std::size_t line, std::uint64_t c0, std::uint64_t c1) {
        const std::string_view text = lineText(line);
        const ColumnPos from = lines_.atColumn(text, line, c0);
        const ColumnPos to = lines_.atColumn(text, line, c1);
        rows.append(QString::fromUtf8(text.substr(from.byte, to.byte - from.byte)));
    };
    if (noWrap_) {
        const auto c0 = static_cast<std::uint64_t>(horizontalScrollBar()->value());
        const std::uint64_t c1 = c0 + static_cast<std::uint64_t>(visibleColumns());
        for (int r = 0; r < rowsShown && first + r < n; ++r) rowText(static_cast<std::size_t>(first + r), c0, c1);
        return rows.join(QLatin1Char('\n'));
    }
    const std::uint64_t w = std::max<std::uint64_t>(1, lines_.wrapWidth());
    std::size_t line = lines_.lineAtRow(first);
    // How many rows of the top line are scrolled off above. The min() keeps the unsigned
    // subtraction from wrapping round below zero.
    std::uint64_t r = first - std::min(first, lines_.firstRow(line));
    for (int k = 0; k < rowsShown && line < n; ++k) {
        rowText(line, r * w, (r + 1) * w);
        if (++r >= lines_.rowsOf(line)) {
            ++line;
            r = 0;
        }
    }
    return rows.join(QLatin1Char('\n'));
}

void DocumentView::paintEvent(QPaintEvent*) {
    // This must come before any row is looked up: it may reset the editor and move the scroll bars
    // that the code below reads.
    syncWithText();
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), background_);
    p.setFont(font());
    const std::size_t n = lineCount();
    if (n == 0) {
        // An empty document has no row to paint, so paintRow() never runs and the caret is drawn
        // here.
        if (!readOnly_ && caretOn_ && hasFocus()) p.fillRect(QRectF(kLeftMargin, kTopMargin, 2, rowHeight_), foreground_);
        return;
    }
    // One row more than fits whole, for the one cut off at the bottom: height 410 with rows of 16
    // gives 25 + 1 = 26.
    const int rowsToPaint = (viewport()->height() - kTopMargin) / rowHeight_ + 1;
    const auto first = static_cast<std::uint64_t>(verticalScrollBar()->value());
    if (noWrap_) {
        const auto c0 = static_cast<std::uint64_t>(horizontalScrollBar()->value());
        // Two columns beyond the whole ones fill the strip at the right edge where a character is
        // only partly visible.
        const std::uint64_t c1 = c0 + static_cast<std::uint64_t>(visibleColumns()) + 2;
        for (int r = 0; r < rowsToPaint && first + r < n; ++r)
            paintRow(p, static_cast<std::size_t>(first + r), c0, c1, c0, kTopMargin + r * rowHeight_, true);
        return;
    }
    const std::uint64_t w = std::max<std::uint64_t>(1, lines_.wrapWidth());
    std::size_t line = lines_.lineAtRow(first);
    std::uint64_t r = first - std::min(first, lines_.firstRow(line));
    for (int k = 0; k < rowsToPaint && line < n; ++k) {
        const std::uint64_t rows = lines_.rowsOf(line);
        // In wrapped text only the line's last row may show the selected line break and hold a
        // caret at its right end.
        paintRow(p, line, r * w, (r + 1) * w, r * w, kTopMargin + k * rowHeight_, r + 1 == rows);
        if (++r >= rows) {
            ++line;
            r = 0;
        }
    }
}

// Paints columns [c0, c1) of a line at height y; column `origin` is at the left edge.
void DocumentView::paintRow(QPainter& p, std::size_t line, std::uint64_t c0, std::uint64_t c1, std::uint64_t origin,
                            int y, bool lastRowOfLine) {
    const std::string_view text = lineText(line);
    const auto xOf = [&](std::uint64_t col) { return kLeftMargin + (double(col) - double(origin)) * columnWidth_; };

    QRectF selRect;
    // The selection's background goes down first, so the text drawn later lies on top of it.
    if (hasSelection()) {
        const TextPos s = selectionStart(), e = selectionEnd();
        if (line >= s.line && line <= e.line) {
            const std::uint64_t sc = line == s.line ? columnOf(s) : 0;
            // A selected line break shows as one selected column after the line.
            const std::uint64_t ec = line == e.line ? columnOf(e) : lines_.columns(line) + (lastRowOfLine ? 1 : 0);
            // Clips the selection to this row. Columns 70 to 100 selected on a row covering 80 to
            // 160 leave 80 to 100, a bar 20 columns wide.
            const std::uint64_t a = std::max(sc, c0), b = std::min(ec, c1);
            if (a < b) {
                selRect = QRectF(xOf(a), y, double(b - a) * columnWidth_, rowHeight_);
                p.fillRect(selRect, palette().color(QPalette::Highlight));
            }
        }
    }

    // Runs of characters that sit on the column grid are drawn in one go; a
    // glyph of another width is drawn on its own cell so the grid holds.
    std::vector<std::pair<double, QString>> pieces;
    QString run;
    double runX = 0;
    const auto flush = [&] {
        if (!run.isEmpty()) {
            pieces.emplace_back(runX, run);
            run.clear();
        }
    };
    const ColumnPos start = lines_.atColumn(text, line, c0);
    std::size_t i = start.byte;
    std::uint64_t col = start.column;
    while (i < text.size() && col < c1) {
        const auto b = static_cast<unsigned char>(text[i]);
        char32_t ch;
        if (b < 0x80) {
            ch = b;
            ++i;
        } else {
            // decodeUtf8() has to move i past the character itself; nothing else in this branch
            // does, and the loop depends on it.
            ch = decodeUtf8(text, i);
        }
        if (ch == '\t') {
            // A tab draws nothing and moves to the next tab stop, so the run ends here and the
            // following text gets its own x. With a tab width of 8, column 3 goes to 8 and column
            // 8 to 16.
            flush();
            col = (col / TextViewLines::kTabWidth + 1) * TextViewLines::kTabWidth;
            continue;
        }
        char32_t shown = ch;
        if (ch < 0x20) shown = 0x2400 + ch;  // control pictures
        else if (ch == 0x7F) shown = 0x2421;
        // ASCII skips the check and is taken to fit the fixed-pitch grid. The control pictures
        // chosen above lie beyond 0x80 and so are measured too.
        if (shown >= 0x80 && !fitsCell(shown)) {
            flush();
            pieces.emplace_back(xOf(col), QString::fromUcs4(&shown, 1));
        } else {
            if (run.isEmpty()) runX = xOf(col);
            // A QChar holds one UTF-16 unit; a character from 0x10000 up needs a surrogate pair,
            // which fromUcs4() makes.
            if (shown < 0x10000) run.append(QChar(static_cast<char16_t>(shown)));
            else run.append(QString::fromUcs4(&shown, 1));
        }
        // Every character except a tab takes one column, however wide its glyph is.
        ++col;
    }
    flush();
    // drawText() with a point takes the baseline, not the top of the row.
    const double baseline = y + ascent_;
    p.setPen(foreground_);
    for (const auto& [x, s] : pieces) p.drawText(QPointF(x, baseline), s);
    // The same pieces are drawn again in the highlight's text colour, clipped to the selection, so
    // runs need not be split where it begins and ends.
    if (!selRect.isNull()) {
        p.save();
        p.setClipRect(selRect, Qt::IntersectClip);
        p.setPen(palette().color(QPalette::HighlightedText));
        for (const auto& [x, s] : pieces) p.drawText(QPointF(x, baseline), s);
        p.restore();
    }

    if (!readOnly_ && caretOn_ && hasFocus() && caret().line == line) {
        const std::uint64_t cc = columnOf(caret());
        // A caret on a wrap boundary is drawn once only. With rows of 80, column 80 belongs to the
        // start of the second row, and it shows at the end of the first only if that is the line's
        // last row.
        const bool inRow = noWrap_ ? (cc >= c0 && cc <= c1) : (cc >= c0 && (cc < c1 || (lastRowOfLine && cc == c1)));
        if (inRow) p.fillRect(QRectF(xOf(cc), y, 2, rowHeight_), QColor(Qt::white));
    }
}

// ---- caret and selection ----

void DocumentView::showCaret() {
    ensureVisible(caret());
    // Restarting the blink shows the caret at once, so it does not vanish in the dark half of the
    // cycle while it is being moved.
    restartBlink();
    viewport()->update();
}

void DocumentView::moveCaret(TextPos pos, bool select) {
    editor_.moveCaret(pos, select);
    showCaret();
}

void DocumentView::setCaret(TextPos pos, bool keepAnchor) {
    syncWithText();
    // The position comes from a caller and may lie outside the text; it is clamped after the sync,
    // against the current lines.
    moveCaret(editor_.clamp(pos), keepAnchor);
}

void DocumentView::selectAll() {
    syncWithText();
    editor_.selectAll();
    viewport()->update();
}

// ---- editing ----

void DocumentView::showEdit() {
    // The ranges are renewed before scrolling; otherwise a caret on a newly added last row would
    // be held back by the old maximum. The signal goes out last, when the view already matches the
    // text.
    updateScrollBars();
    ensureVisible(caret());
    viewport()->update();
    emit textEdited();
}

void DocumentView::applyUserEdit(TextPos from, TextPos to, std::string_view text, Merge merge) {
    // insertText() and deleteSelection(), and through them paste() and cut(), end here, so this
    // check covers them all. An edit that the editor turns down sends no signal.
    if (readOnly_ || !documentText()) return;
    syncWithText();
    if (!editor_.edit(from, to, text, merge)) return;
    restartBlink();
    showEdit();
}

void DocumentView::insertText(std::string_view text) {
    // The selection is replaced; when it is empty, start and end coincide and the text is inserted
    // at the caret.
    applyUserEdit(selectionStart(), selectionEnd(), TextEditor::normaliseBreaks(text), Merge::None);
}

void DocumentView::deleteSelection() {
    if (hasSelection()) applyUserEdit(selectionStart(), selectionEnd(), {}, Merge::None);
}

void DocumentView::copy() {
    if (hasSelection()) QApplication::clipboard()->setText(QString::fromUtf8(selectedBytes()));
}

void DocumentView::cut() {
    if (readOnly_ || !hasSelection()) return;
    // The copy has to come first, since deleting takes away the selection it reads.
    copy();
    deleteSelection();
}

void DocumentView::paste() {
    if (readOnly_) return;
    const QString t = QApplication::clipboard()->text();
    // A clipboard without text leaves the selection in place instead of replacing it with nothing.
    if (t.isEmpty()) return;
    insertText(t.toUtf8().toStdString());
}

void DocumentView::undo() {
    // If the text was changed from outside, syncWithText() has just reset the editor and returns
    // true, so nothing is undone on lines that the history does not know.
    if (readOnly_ || syncWithText() || !editor_.undo()) return;
    showEdit();
}

void DocumentView::redo() {
    if (readOnly_ || syncWithText() || !editor_.redo()) return;
    showEdit();
}

// ---- mouse ----

void DocumentView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    syncWithText();
    moveCaret(positionAt(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
    dragging_ = true;
}

void DocumentView::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_ || !(e->buttons() & Qt::LeftButton)) return;
    // The point is kept for timerEvent(), which goes on with it while the mouse is held still.
    dragPoint_ = e->position().toPoint();
    moveCaret(positionAt(dragPoint_), true);
    // Held outside the text, the selection keeps scrolling on.
    if (viewport()->rect().contains(dragPoint_)) dragScroll_.stop();
    else if (!dragScroll_.isActive()) dragScroll_.start(50, this);
}

void DocumentView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        dragging_ = false;
        dragScroll_.stop();
    }
}

void DocumentView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || lineCount() == 0) return;
    syncWithText();
    const TextRange word = editor_.wordAt(positionAt(e->position().toPoint()));
    editor_.select(word.start, word.end);
    showCaret();
    // Moves before the button is released would otherwise replace the selected word with a dragged
    // selection.
    dragging_ = false;
}

void DocumentView::timerEvent(QTimerEvent* e) {
    if (e->timerId() == blink_.timerId()) {
        caretOn_ = !caretOn_;
        viewport()->update();
    } else if (e->timerId() == dragScroll_.timerId()) {
        if (!dragging_) dragScroll_.stop();
        else moveCaret(positionAt(dragPoint_), true);
    } else {
        QAbstractScrollArea::timerEvent(e);
    }
}

void DocumentView::restartBlink() {
    caretOn_ = true;
    // The flash time covers a whole cycle, so the caret toggles at half of it: 1000 ms gives 500
    // on and 500 off. A time of zero or less means no blinking, and the caret stays lit.
    const int flash = QApplication::cursorFlashTime();
    if (!readOnly_ && hasFocus() && flash > 0) blink_.start(flash / 2, this);
    else blink_.stop();
}

void DocumentView::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    restartBlink();
    viewport()->update();
}

void DocumentView::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    // Painting checks hasFocus(), so the caret disappears with the update and needs no timer until
    // the focus returns.
    blink_.stop();
    viewport()->update();
}

// ---- context menu ----

QMenu* DocumentView::createContextMenu(QWidget* parent) {
    // The enabled states are worked out once, while the menu is built, so the editor has to be up
    // to date before that.
    syncWithText();
    auto* menu = new QMenu(parent);
    const auto add = [&](const char* text, const char* name, bool enabled, auto slot,
                         QKeySequence::StandardKey key = QKeySequence::UnknownKey) {
        QAction* a = menu->addAction(tr8(text));
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
        if (key != QKeySequence::UnknownKey) a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    const bool editable = !readOnly_;
    add("&Undo", "edit-undo", editable && canUndo(), [this] { undo(); }, QKeySequence::Undo);
    add("&Redo", "edit-redo", editable && canRedo(), [this] { redo(); }, QKeySequence::Redo);
    menu->addSeparator();
    add("Cu&t", "edit-cut", editable && hasSelection(), [this] { cut(); }, QKeySequence::Cut);
    add("&Copy", "edit-copy", hasSelection(), [this] { copy(); }, QKeySequence::Copy);
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    add("&Paste", "edit-paste", editable && clip && clip->hasText(), [this] { paste(); }, QKeySequence::Paste);
    add("Delete", "edit-delete", editable && hasSelection(), [this] { deleteSelection(); });
    menu->addSeparator();
    // No shortcut shown: Ctrl+A is the window's Save As.
    add("Select All", "select-all", lineCount() > 0, [this] { selectAll(); });
    menu->addSeparator();
    add("&Find...", "edit-find", true, [this] { showFindBar(); }, QKeySequence::Find);
    return menu;
}

void DocumentView::contextMenuEvent(QContextMenuEvent* e) {
    // The menu is deleted as soon as it closes; with the view as its parent alone, one more would
    // remain after each right click.
    std::unique_ptr<QMenu> menu(createContextMenu(this));
    menu->exec(e->globalPos());
}

// ---- find ----

void DocumentView::layoutFindBar() {
    if (!findBar_ || findBar_->isHidden()) return;
    const QRect vr = viewport()->geometry();
    // QRect::bottom() is the last pixel inside, so the bar starts one below it: a viewport of
    // height 400 from 0 ends at 399 and the bar begins at 400.
    findBar_->setGeometry(vr.left(), vr.bottom() + 1, vr.width(), findBar_->sizeHint().height());
}

void DocumentView::showFindBar() {
    // The texts are looked up at each opening, so a translation set after construction takes
    // effect.
    findLabel_->setText(tr8("Find:"));
    findClose_->setToolTip(tr8("Close the search bar"));
    findClose_->setAccessibleName(findClose_->toolTip());
    findStatus_->clear();
    // A selection within one line becomes the search text, unless it is longer than 200 bytes;
    // otherwise the previous search text stays.
    if (hasSelection() && caret().line == anchor().line) {
        const std::string sel = selectedBytes();
        if (sel.size() <= 200) findEdit_->setText(QString::fromUtf8(sel));
    }
    // The bar is shown first, as layoutFindBar() skips a hidden one. The margin comes next, as it
    // shrinks the viewport whose lower edge places the bar, and the scroll ranges are measured
    // last.
    findBar_->show();
    setViewportMargins(0, 0, 0, findBar_->sizeHint().height());
    layoutFindBar();
    updateScrollBars();
    findEdit_->setFocus();
    findEdit_->selectAll();
}

void DocumentView::hideFindBar() {
    findBar_->hide();
    setViewportMargins(0, 0, 0, 0);
    updateScrollBars();
    // The keyboard goes back to the text instead of staying with the hidden field.
    setFocus();
}

bool DocumentView::eventFilter(QObject* watched, QEvent* e) {
    if (watched == findEdit_ && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Escape) {
            hideFindBar();
            // Returning true ends the event here, so neither the line edit nor the window acts on
            // the key as well.
            return true;
        }
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter || ke->key() == Qt::Key_F3) {
            find(findEdit_->text(), ke->modifiers() & Qt::ShiftModifier);
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, e);
}

bool DocumentView::find(const QString& needle, bool backward) {
    syncWithText();
    const std::string bytes = needle.toUtf8().toStdString();
    // A needle the editor cannot search for leaves the status text and the selection untouched.
    if (!editor_.canFind(bytes)) return false;
    const std::optional<TextRange> found = editor_.find(bytes, backward);
    if (!found) {
        findStatus_->setText(tr8("Not found"));
        // Lays the bar out at once, so that the label has room for its new text.
        findBar_->layout()->activate();
        return false;
    }
    findStatus_->clear();
    editor_.select(found->start, found->end);
    const TextPos s = found->start, e = found->end;
    if (noWrap_) {
        // A match off to the side is brought to a third of the width, not to the edge.
        const std::uint64_t sc = columnOf(s), ec = columnOf(e);
        const auto cols = static_cast<std::uint64_t>(visibleColumns());
        const auto h = static_cast<std::uint64_t>(horizontalScrollBar()->value());
        // With 90 columns visible and a match at column 300 off to the right, the bar goes to 300
        // - 30 = 270.
        if (sc < h || ec > h + cols) horizontalScrollBar()->setValue(toInt(sc > cols / 3 ? sc - cols / 3 : 0));
    }
    // The end is brought in first and the start second, so when a match is too large for the view
    // its start is what stays visible.
    ensureVisible(e);
    ensureVisible(s);
    viewport()->update();
    return true;
}

} // namespace kivora
