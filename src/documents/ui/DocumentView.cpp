#include "documents/ui/DocumentView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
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
constexpr std::size_t kUndoLimit = 10000;

int toInt(std::uint64_t v) { return static_cast<int>(std::min<std::uint64_t>(v, INT_MAX)); }

// CR LF and lone CR become LF, the one break the view's edits know.
std::string normaliseBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool isSpace(unsigned char b) { return b == ' ' || b == '\t'; }
// Bytes from 0x80 on belong to words, so word moves stop only at ASCII.
bool isWordByte(unsigned char b) {
    return b >= 0x80 || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
}

char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
struct FoldHash {
    std::size_t operator()(char c) const { return std::hash<char>{}(foldAscii(c)); }
};
struct FoldEqual {
    bool operator()(char a, char b) const { return foldAscii(a) == foldAscii(b); }
};

// Plain typing: printable text without Ctrl, Alt or Meta (Ctrl+Alt is AltGr on some systems).
bool isTyping(const QKeyEvent* e) {
    const QString t = e->text();
    if (t.isEmpty()) return false;
    const auto mods = e->modifiers();
    const bool ctrlAlt = (mods & Qt::ControlModifier) && (mods & Qt::AltModifier);
    if (!ctrlAlt && (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return false;
    for (const QChar c : t)
        if (!c.isPrint() && !c.isSurrogate()) return false;
    return true;
}

struct NavKey {
    QKeySequence::StandardKey move, select;
    enum Kind { Left, Right, WordLeft, WordRight, Up, Down, PageUp, PageDown, Home, End, DocStart, DocEnd } kind;
};

const NavKey kNavKeys[] = {
    {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, NavKey::Left},
    {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, NavKey::Right},
    {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, NavKey::WordLeft},
    {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, NavKey::WordRight},
    {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, NavKey::Up},
    {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, NavKey::Down},
    {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, NavKey::PageUp},
    {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, NavKey::PageDown},
    {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, NavKey::Home},
    {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, NavKey::End},
    {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, NavKey::DocStart},
    {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, NavKey::DocEnd},
};

// The navigation key pressed, and whether it extends the selection.
const NavKey* navigationKey(const QKeyEvent* e, bool& select) {
    for (const NavKey& k : kNavKeys) {
        if (e->matches(k.move)) { select = false; return &k; }
        if (e->matches(k.select)) { select = true; return &k; }
    }
    return nullptr;
}

bool isFindNext(const QKeyEvent* e) {
    return e->matches(QKeySequence::FindNext) || (e->key() == Qt::Key_F3 && !(e->modifiers() & Qt::ShiftModifier));
}
bool isFindPrevious(const QKeyEvent* e) {
    return e->matches(QKeySequence::FindPrevious) || (e->key() == Qt::Key_F3 && (e->modifiers() & Qt::ShiftModifier));
}
bool isFind(const QKeyEvent* e) {
    return e->matches(QKeySequence::Find) ||
           (e->key() == Qt::Key_F && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier);
}

} // namespace

DocumentView::DocumentView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("Memo1"));
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    setFont(f);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(2);

    findBar_ = new QWidget(this);
    findBar_->setObjectName(QStringLiteral("Memo1FindBar"));
    findBar_->setAutoFillBackground(true);
    auto* h = new QHBoxLayout(findBar_);
    h->setContentsMargins(4, 2, 4, 2);
    findLabel_ = new QLabel(findBar_);
    findEdit_ = new QLineEdit(findBar_);
    findEdit_->setObjectName(QStringLiteral("Memo1FindEdit"));
    findEdit_->installEventFilter(this);
    findStatus_ = new QLabel(findBar_);
    auto* close = new QToolButton(findBar_);
    close->setAutoRaise(true);
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    h->addWidget(findLabel_);
    h->addWidget(findEdit_, 1);
    h->addWidget(findStatus_);
    h->addWidget(close);
    connect(close, &QToolButton::clicked, this, [this] { hideFindBar(); });
    findBar_->hide();

    updateMetrics();
    setExpertColours(false);
    setReadOnly(true);
    updateScrollBars();
}

DocumentView::~DocumentView() = default;

QString DocumentView::tr8(const char* text) const {
    return translate_ ? translate_(text) : QString::fromUtf8(text);
}

// ---- the lines ----

void DocumentView::setDocumentText(DocumentText* text) {
    text_ = text;
    refresh();
}

void DocumentView::refresh() {
    static const std::vector<std::string> none;
    lines_.reset(text_ ? text_->lines() : none);
    revision_ = text_ ? text_->revision() : 0;
    undo_.clear();
    redo_.clear();
    lastMerge_ = Merge::None;
    caret_ = clamp(caret_);
    anchor_ = clamp(anchor_);
    desiredValid_ = false;
    updateScrollBars();
    viewport()->update();
}

// Lines changed behind the view's back (the owner forgot refresh()): take them as new.
bool DocumentView::syncWithText() {
    if (text_ && text_->revision() == revision_ && lines_.count() == text_->count()) return false;
    if (!text_ && lines_.count() == 0) return false;
    refresh();
    return true;
}

std::string_view DocumentView::lineText(std::size_t line) const { return text_->line(line); }

TextPos DocumentView::clamp(TextPos pos) const {
    const std::size_t n = lineCount();
    if (n == 0) return {};
    pos.line = std::min(pos.line, n - 1);
    pos.byte = utf8::snap(lineText(pos.line), pos.byte);
    return pos;
}

TextPos DocumentView::documentEnd() const {
    const std::size_t n = lineCount();
    return n ? TextPos{n - 1, lineText(n - 1).size()} : TextPos{};
}

std::uint64_t DocumentView::columnOf(TextPos pos) {
    if (pos.line >= lineCount()) return 0;
    return lines_.columnOf(lineText(pos.line), pos.line, pos.byte);
}

// The boundary nearest to a column (a click inside a tab goes to its nearer side).
std::size_t DocumentView::byteNearColumn(std::size_t line, std::uint64_t column) {
    const std::string_view text = lineText(line);
    const ColumnPos cp = lines_.atColumn(text, line, column);
    if (cp.byte < text.size() && cp.column < column) {
        std::size_t next = cp.byte;
        decodeUtf8(text, next);
        const std::uint64_t end = lines_.columnOf(text, line, next);
        if ((column - cp.column) * 2 >= end - cp.column) return next;
    }
    return cp.byte;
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
            plain.setColor(group, role, plain.color(group, role));
        }
    findBar_->setPalette(plain);
    viewport()->update();
}

void DocumentView::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    lastMerge_ = Merge::None;
    restartBlink();
    viewport()->update();
}

// ---- geometry ----

void DocumentView::updateMetrics() {
    const QFontMetricsF fm(font());
    // The advance of a long run, as drawText places it, not one rounded glyph.
    columnWidth_ = fm.horizontalAdvance(QString(64, QLatin1Char('0'))) / 64.0;
    if (columnWidth_ <= 0) columnWidth_ = 8;
    const QFontMetrics fi(font());
    rowHeight_ = std::max(1, fi.lineSpacing());
    ascent_ = fi.ascent();
    cellCache_.clear();
}

int DocumentView::visibleRows() const {
    return std::max(1, (viewport()->height() - kTopMargin) / rowHeight_);
}

int DocumentView::visibleColumns() const {
    return std::max(1, static_cast<int>((viewport()->width() - kLeftMargin - 2) / columnWidth_));
}

std::uint64_t DocumentView::firstVisibleRow() const { return static_cast<std::uint64_t>(verticalScrollBar()->value()); }

std::uint64_t DocumentView::firstVisibleColumn() const {
    return noWrap_ ? static_cast<std::uint64_t>(horizontalScrollBar()->value()) : 0;
}

void DocumentView::updateScrollBars() {
    if (updatingBars_) return;
    updatingBars_ = true;
    QScrollBar* vb = verticalScrollBar();
    QScrollBar* hb = horizontalScrollBar();
    const std::size_t count = lineCount();
    // Keep the line at the top (and how far into it) when the wrap width changes.
    const std::uint64_t oldWrap = lines_.wrapWidth();
    const auto value = static_cast<std::uint64_t>(vb->value());
    const std::size_t top = count ? lines_.lineAtRow(value) : 0;
    const std::uint64_t topColumn = count && oldWrap ? (value - std::min(value, lines_.firstRow(top))) * oldWrap : 0;
    for (int pass = 0; pass < 3; ++pass) {
        // A scroll bar that appears or goes narrows the viewport: measure again then.
        const QSize before = viewport()->size();
        const int rows = visibleRows();
        const int cols = visibleColumns();
        if (noWrap_) {
            lines_.setWrapWidth(0);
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
        const std::uint64_t into = newWrap ? std::min(topColumn / newWrap, lines_.rowsOf(top) - 1) : 0;
        vb->setValue(toInt(lines_.firstRow(top) + into));
    }
    updatingBars_ = false;
}

void DocumentView::ensureVisible(TextPos pos, std::uint64_t margin) {
    if (pos.line >= lineCount()) return;
    const std::uint64_t col = columnOf(pos);
    QScrollBar* vb = verticalScrollBar();
    const auto rows = static_cast<std::uint64_t>(visibleRows());
    std::uint64_t row = pos.line;
    if (!noWrap_) {
        const std::uint64_t w = std::max<std::uint64_t>(1, lines_.wrapWidth());
        row = lines_.firstRow(pos.line) + std::min(col / w, lines_.rowsOf(pos.line) - 1);
    }
    const auto v = static_cast<std::uint64_t>(vb->value());
    if (row < v) vb->setValue(toInt(row));
    else if (row >= v + rows) vb->setValue(toInt(row - rows + 1));
    if (noWrap_) {
        QScrollBar* hb = horizontalScrollBar();
        const auto cols = static_cast<std::uint64_t>(visibleColumns());
        margin = std::min(margin, cols / 4);
        const auto h = static_cast<std::uint64_t>(hb->value());
        if (col < h) hb->setValue(toInt(col > margin ? col - margin : 0));
        else if (col >= h + cols) hb->setValue(toInt(col - cols + 1 + margin));
    }
}

void DocumentView::scrollContentsBy(int, int) { viewport()->update(); }

void DocumentView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
    layoutFindBar();
}

void DocumentView::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        updateMetrics();
        updateScrollBars();
        viewport()->update();
    }
}

TextPos DocumentView::positionAt(QPoint point) {
    const std::size_t n = lineCount();
    if (n == 0) return {};
    const auto rowOff = static_cast<std::int64_t>(std::floor(double(point.y() - kTopMargin) / rowHeight_));
    const auto colOff = static_cast<std::int64_t>(std::llround(double(point.x() - kLeftMargin) / columnWidth_));
    const auto first = static_cast<std::int64_t>(verticalScrollBar()->value());
    if (noWrap_) {
        const std::int64_t line = std::clamp<std::int64_t>(first + rowOff, 0, static_cast<std::int64_t>(n) - 1);
        const std::int64_t col = std::max<std::int64_t>(0, horizontalScrollBar()->value() + colOff);
        const auto l = static_cast<std::size_t>(line);
        return {l, byteNearColumn(l, static_cast<std::uint64_t>(col))};
    }
    const auto total = static_cast<std::int64_t>(lines_.rowCount());
    const auto row = static_cast<std::uint64_t>(std::clamp<std::int64_t>(first + rowOff, 0, total - 1));
    const std::size_t line = lines_.lineAtRow(row);
    const std::uint64_t w = std::max<std::uint64_t>(1, lines_.wrapWidth());
    const std::uint64_t r = row - lines_.firstRow(line);
    const auto x = static_cast<std::uint64_t>(std::clamp<std::int64_t>(colOff, 0, static_cast<std::int64_t>(w)));
    return {line, byteNearColumn(line, std::min(r * w + x, lines_.columns(line)))};
}

QRectF DocumentView::caretRect() {
    if (caret_.line >= lineCount() && lineCount() != 0) return {};
    const std::uint64_t col = lineCount() ? columnOf(caret_) : 0;
    std::uint64_t row = caret_.line, origin = 0;
    if (noWrap_) {
        origin = static_cast<std::uint64_t>(horizontalScrollBar()->value());
    } else if (lineCount()) {
        const std::uint64_t w = std::max<std::uint64_t>(1, lines_.wrapWidth());
        const std::uint64_t r = std::min(col / w, lines_.rowsOf(caret_.line) - 1);
        row = lines_.firstRow(caret_.line) + r;
        origin = r * w;
    }
    const double x = kLeftMargin + (double(col) - double(origin)) * columnWidth_;
    const double y = kTopMargin + (double(row) - double(verticalScrollBar()->value())) * rowHeight_;
    return QRectF(x, y, 2, rowHeight_);
}

// ---- painting ----

bool DocumentView::fitsCell(char32_t ch) {
    const auto it = cellCache_.find(ch);
    if (it != cellCache_.end()) return it->second;
    const qreal advance = QFontMetricsF(font()).horizontalAdvance(QString::fromUcs4(&ch, 1));
    const bool fits = std::abs(advance - columnWidth_) < 0.5;
    cellCache_.emplace(ch, fits);
    return fits;
}

void DocumentView::paintEvent(QPaintEvent*) {
    syncWithText();
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), background_);
    p.setFont(font());
    const std::size_t n = lineCount();
    if (n == 0) {
        if (!readOnly_ && caretOn_ && hasFocus()) p.fillRect(QRectF(kLeftMargin, kTopMargin, 2, rowHeight_), foreground_);
        return;
    }
    const int rowsToPaint = (viewport()->height() - kTopMargin) / rowHeight_ + 1;
    const auto first = static_cast<std::uint64_t>(verticalScrollBar()->value());
    if (noWrap_) {
        const auto c0 = static_cast<std::uint64_t>(horizontalScrollBar()->value());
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
    if (hasSelection()) {
        const TextPos s = selectionStart(), e = selectionEnd();
        if (line >= s.line && line <= e.line) {
            const std::uint64_t sc = line == s.line ? columnOf(s) : 0;
            // A selected line break shows as one selected column after the line.
            const std::uint64_t ec = line == e.line ? columnOf(e) : lines_.columns(line) + (lastRowOfLine ? 1 : 0);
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
            ch = decodeUtf8(text, i);
        }
        if (ch == '\t') {
            flush();
            col = (col / TextViewLines::kTabWidth + 1) * TextViewLines::kTabWidth;
            continue;
        }
        char32_t shown = ch;
        if (ch < 0x20) shown = 0x2400 + ch;  // control pictures
        else if (ch == 0x7F) shown = 0x2421;
        if (shown >= 0x80 && !fitsCell(shown)) {
            flush();
            pieces.emplace_back(xOf(col), QString::fromUcs4(&shown, 1));
        } else {
            if (run.isEmpty()) runX = xOf(col);
            if (shown < 0x10000) run.append(QChar(static_cast<char16_t>(shown)));
            else run.append(QString::fromUcs4(&shown, 1));
        }
        ++col;
    }
    flush();
    const double baseline = y + ascent_;
    p.setPen(foreground_);
    for (const auto& [x, s] : pieces) p.drawText(QPointF(x, baseline), s);
    if (!selRect.isNull()) {
        p.save();
        p.setClipRect(selRect, Qt::IntersectClip);
        p.setPen(palette().color(QPalette::HighlightedText));
        for (const auto& [x, s] : pieces) p.drawText(QPointF(x, baseline), s);
        p.restore();
    }

    if (!readOnly_ && caretOn_ && hasFocus() && caret_.line == line) {
        const std::uint64_t cc = columnOf(caret_);
        const bool inRow = noWrap_ ? (cc >= c0 && cc <= c1) : (cc >= c0 && (cc < c1 || (lastRowOfLine && cc == c1)));
        if (inRow) p.fillRect(QRectF(xOf(cc), y, 2, rowHeight_), QColor(Qt::white));
    }
}

// ---- caret and selection ----

void DocumentView::moveCaret(TextPos pos, bool select) {
    caret_ = pos;
    if (!select) anchor_ = pos;
    desiredValid_ = false;
    lastMerge_ = Merge::None;
    ensureVisible(caret_);
    restartBlink();
    viewport()->update();
}

void DocumentView::setCaret(TextPos pos, bool keepAnchor) {
    syncWithText();
    moveCaret(clamp(pos), keepAnchor);
}

void DocumentView::selectAll() {
    syncWithText();
    anchor_ = {};
    caret_ = documentEnd();
    lastMerge_ = Merge::None;
    viewport()->update();
}

std::string DocumentView::selectedBytes() const {
    if (!hasSelection() || !text_) return {};
    const TextPos s = selectionStart(), e = selectionEnd();
    if (s.line == e.line) return std::string(lineText(s.line).substr(s.byte, e.byte - s.byte));
    std::string out(lineText(s.line).substr(s.byte));
    for (std::size_t l = s.line + 1; l < e.line; ++l) {
        out += '\n';
        out += lineText(l);
    }
    out += '\n';
    out += lineText(e.line).substr(0, e.byte);
    return out;
}

TextPos DocumentView::verticalMove(TextPos from, std::int64_t rows) {
    const std::size_t n = lineCount();
    if (n == 0) return {};
    const std::uint64_t col = columnOf(from);
    if (noWrap_) {
        if (!desiredValid_) desiredColumn_ = col;
        const auto line = static_cast<std::size_t>(
            std::clamp<std::int64_t>(static_cast<std::int64_t>(from.line) + rows, 0, static_cast<std::int64_t>(n) - 1));
        return {line, byteNearColumn(line, std::min(desiredColumn_, lines_.columns(line)))};
    }
    const std::uint64_t w = std::max<std::uint64_t>(1, lines_.wrapWidth());
    const std::uint64_t r = std::min(col / w, lines_.rowsOf(from.line) - 1);
    if (!desiredValid_) desiredColumn_ = col - r * w;
    const auto total = static_cast<std::int64_t>(lines_.rowCount());
    const auto target = static_cast<std::uint64_t>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(lines_.firstRow(from.line) + r) + rows, 0, total - 1));
    const std::size_t line = lines_.lineAtRow(target);
    const std::uint64_t tr = target - lines_.firstRow(line);
    std::uint64_t x = desiredColumn_;
    if (tr + 1 < lines_.rowsOf(line)) x = std::min(x, w - 1);  // stay on this row, not the next one's start
    return {line, byteNearColumn(line, std::min(tr * w + x, lines_.columns(line)))};
}

TextPos DocumentView::wordBoundary(TextPos from, bool forward) const {
    const std::string_view t = lineText(from.line);
    std::size_t i = from.byte;
    if (forward) {
        if (i >= t.size()) return from.line + 1 < lineCount() ? TextPos{from.line + 1, 0} : from;
        const bool word = isWordByte(static_cast<unsigned char>(t[i]));
        while (i < t.size() && !isSpace(static_cast<unsigned char>(t[i])) &&
               isWordByte(static_cast<unsigned char>(t[i])) == word)
            ++i;
        while (i < t.size() && isSpace(static_cast<unsigned char>(t[i]))) ++i;
        return {from.line, utf8::snap(t, i)};
    }
    if (i == 0) return from.line > 0 ? TextPos{from.line - 1, lineText(from.line - 1).size()} : from;
    while (i > 0 && isSpace(static_cast<unsigned char>(t[i - 1]))) --i;
    if (i > 0) {
        const bool word = isWordByte(static_cast<unsigned char>(t[i - 1]));
        while (i > 0 && !isSpace(static_cast<unsigned char>(t[i - 1])) &&
               isWordByte(static_cast<unsigned char>(t[i - 1])) == word)
            --i;
    }
    return {from.line, utf8::snap(t, i)};
}

// ---- editing ----

TextPos DocumentView::endOfInserted(TextPos start, std::string_view text) {
    const std::size_t breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (breaks == 0) return {start.line, start.byte + text.size()};
    return {start.line + breaks, text.size() - text.rfind('\n') - 1};
}

TextPos DocumentView::replaceRange(TextPos from, TextPos to, std::string_view text, std::string* removed) {
    if (to < from) std::swap(from, to);
    if (from.line == to.line && text.find('\n') == std::string_view::npos) {
        const std::string old(lineText(from.line).substr(from.byte, to.byte - from.byte));
        text_->editLine(from.line, from.byte, to.byte - from.byte, text);
        lines_.edited(lineText(from.line), from.line, from.byte, old, text);
        revision_ = text_->revision();
        if (removed) *removed = old;
        return {from.line, from.byte + text.size()};
    }
    const std::string_view first = lineText(from.line), last = lineText(to.line);
    if (removed) {
        if (from.line == to.line) {
            removed->assign(first.substr(from.byte, to.byte - from.byte));
        } else {
            removed->assign(first.substr(from.byte));
            for (std::size_t l = from.line + 1; l < to.line; ++l) {
                *removed += '\n';
                *removed += lineText(l);
            }
            *removed += '\n';
            removed->append(last.substr(0, to.byte));
        }
    }
    std::vector<std::string> parts;
    for (std::size_t pos = 0;;) {
        const std::size_t nl = text.find('\n', pos);
        parts.emplace_back(text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos));
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    const TextPos end{from.line + parts.size() - 1,
                      parts.size() == 1 ? from.byte + parts[0].size() : parts.back().size()};
    parts.front().insert(0, first.substr(0, from.byte));
    parts.back().append(last.substr(to.byte));
    const std::size_t oldCount = to.line - from.line + 1, newCount = parts.size();
    text_->replaceLines(from.line, oldCount, std::move(parts));
    lines_.replaced(text_->lines(), from.line, oldCount, newCount);
    revision_ = text_->revision();
    return end;
}

void DocumentView::applyUserEdit(TextPos from, TextPos to, std::string_view text, Merge merge) {
    if (readOnly_ || !text_) return;
    if (syncWithText()) {
        from = clamp(from);
        to = clamp(to);
    }
    if (to < from) std::swap(from, to);
    if (from == to && text.empty()) return;
    if (lineCount() == 0) {
        // Typing into an empty document makes its first line.
        text_->replaceLines(0, 0, {std::string()});
        lines_.replaced(text_->lines(), 0, 0, 1);
        revision_ = text_->revision();
    }
    Edit ed{from, {}, std::string(text), caret_, anchor_};
    const TextPos end = replaceRange(from, to, text, &ed.removed);
    redo_.clear();
    bool merged = false;
    if (merge != Merge::None && merge == lastMerge_ && !undo_.empty()) {
        Edit& last = undo_.back();
        if (merge == Merge::Typing && ed.removed.empty() && endOfInserted(last.start, last.inserted) == from) {
            last.inserted += ed.inserted;
            merged = true;
        } else if (merge == Merge::Backspace && last.inserted.empty() && ed.inserted.empty() && to == last.start) {
            last.removed.insert(0, ed.removed);
            last.start = from;
            merged = true;
        } else if (merge == Merge::Delete && last.inserted.empty() && ed.inserted.empty() && from == last.start) {
            last.removed += ed.removed;
            merged = true;
        }
    }
    if (!merged) {
        undo_.push_back(std::move(ed));
        if (undo_.size() > kUndoLimit) undo_.erase(undo_.begin());
    }
    caret_ = anchor_ = end;
    desiredValid_ = false;
    updateScrollBars();
    ensureVisible(caret_);
    lastMerge_ = merge;
    restartBlink();
    viewport()->update();
    emit textEdited();
}

void DocumentView::insertText(std::string_view text) {
    const std::string normal = normaliseBreaks(text);
    applyUserEdit(selectionStart(), selectionEnd(), normal, Merge::None);
}

void DocumentView::deleteSelection() {
    if (hasSelection()) applyUserEdit(selectionStart(), selectionEnd(), {}, Merge::None);
}

void DocumentView::copy() {
    if (hasSelection()) QApplication::clipboard()->setText(QString::fromUtf8(selectedBytes()));
}

void DocumentView::cut() {
    if (readOnly_ || !hasSelection()) return;
    copy();
    deleteSelection();
}

void DocumentView::paste() {
    if (readOnly_) return;
    const QString t = QApplication::clipboard()->text();
    if (t.isEmpty()) return;
    insertText(t.toUtf8().toStdString());
}

void DocumentView::undo() {
    if (readOnly_ || syncWithText() || undo_.empty()) return;
    Edit ed = std::move(undo_.back());
    undo_.pop_back();
    replaceRange(ed.start, endOfInserted(ed.start, ed.inserted), ed.removed, nullptr);
    caret_ = clamp(ed.caretBefore);
    anchor_ = clamp(ed.anchorBefore);
    redo_.push_back(std::move(ed));
    lastMerge_ = Merge::None;
    desiredValid_ = false;
    updateScrollBars();
    ensureVisible(caret_);
    viewport()->update();
    emit textEdited();
}

void DocumentView::redo() {
    if (readOnly_ || syncWithText() || redo_.empty()) return;
    Edit ed = std::move(redo_.back());
    redo_.pop_back();
    const TextPos end = replaceRange(ed.start, endOfInserted(ed.start, ed.removed), ed.inserted, nullptr);
    caret_ = anchor_ = end;
    undo_.push_back(std::move(ed));
    lastMerge_ = Merge::None;
    desiredValid_ = false;
    updateScrollBars();
    ensureVisible(caret_);
    viewport()->update();
    emit textEdited();
}

// ---- keyboard ----

bool DocumentView::handlesShortcut(QKeyEvent* e) const {
    // Ctrl+A is deliberately not taken: it stays the window's Save As shortcut.
    bool select = false;
    if (isFind(e) || isFindNext(e) || isFindPrevious(e) || e->matches(QKeySequence::Copy) || navigationKey(e, select))
        return true;
    if (readOnly_) return false;
    if (e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Undo) ||
        e->matches(QKeySequence::Redo) || e->matches(QKeySequence::Delete) ||
        e->matches(QKeySequence::DeleteStartOfWord) || e->matches(QKeySequence::DeleteEndOfWord))
        return true;
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    return isTyping(e);
}

bool DocumentView::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (handlesShortcut(ke)) {
            ke->accept();
            return true;
        }
    } else if (e->type() == QEvent::KeyPress) {
        // Tab types a tab while the view is editable instead of moving the focus.
        auto* ke = static_cast<QKeyEvent*>(e);
        if (!readOnly_ && ke->key() == Qt::Key_Tab &&
            !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier))) {
            keyPressEvent(ke);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void DocumentView::scrollByKey(QKeyEvent* e) {
    QScrollBar* vb = verticalScrollBar();
    QScrollBar* hb = horizontalScrollBar();
    bool select = false;
    const NavKey* nav = navigationKey(e, select);
    if (!nav) {
        e->ignore();
        return;
    }
    switch (nav->kind) {
    case NavKey::Up: vb->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case NavKey::Down: vb->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case NavKey::PageUp: vb->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case NavKey::PageDown: vb->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case NavKey::Left:
    case NavKey::WordLeft: hb->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case NavKey::Right:
    case NavKey::WordRight: hb->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case NavKey::Home: hb->setValue(0); break;
    case NavKey::End: hb->setValue(hb->maximum()); break;
    case NavKey::DocStart: vb->setValue(0); hb->setValue(0); break;
    case NavKey::DocEnd: vb->setValue(vb->maximum()); break;
    }
}

void DocumentView::keyPressEvent(QKeyEvent* e) {
    syncWithText();
    if (isFind(e)) { showFindBar(); return; }
    if (isFindNext(e) || isFindPrevious(e)) {
        if (findEdit_->text().isEmpty()) showFindBar();
        else find(findEdit_->text(), isFindPrevious(e));
        return;
    }
    if (e->matches(QKeySequence::Copy)) { copy(); return; }
    if (readOnly_) {
        scrollByKey(e);
        return;
    }
    if (e->matches(QKeySequence::Cut)) { cut(); return; }
    if (e->matches(QKeySequence::Paste)) { paste(); return; }
    if (e->matches(QKeySequence::Undo)) { undo(); return; }
    if (e->matches(QKeySequence::Redo)) { redo(); return; }

    bool select = false;
    if (const NavKey* nav = navigationKey(e, select)) {
        const std::size_t n = lineCount();
        if (n == 0) return;
        TextPos to = caret_;
        const std::string_view t = lineText(caret_.line);
        switch (nav->kind) {
        case NavKey::Left:
            if (hasSelection() && !select) to = selectionStart();
            else if (caret_.byte > 0) to.byte = utf8::previous(t, caret_.byte);
            else if (caret_.line > 0) to = {caret_.line - 1, lineText(caret_.line - 1).size()};
            break;
        case NavKey::Right:
            if (hasSelection() && !select) to = selectionEnd();
            else if (caret_.byte < t.size()) decodeUtf8(t, to.byte);
            else if (caret_.line + 1 < n) to = {caret_.line + 1, 0};
            break;
        case NavKey::WordLeft: to = wordBoundary(caret_, false); break;
        case NavKey::WordRight: to = wordBoundary(caret_, true); break;
        case NavKey::Up:
        case NavKey::Down:
        case NavKey::PageUp:
        case NavKey::PageDown: {
            const std::int64_t page = visibleRows();
            const std::int64_t step = nav->kind == NavKey::Up ? -1 : nav->kind == NavKey::Down ? 1
                                    : nav->kind == NavKey::PageUp ? -page : page;
            if (nav->kind == NavKey::PageUp || nav->kind == NavKey::PageDown)
                verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(step));
            to = verticalMove(caret_, step);
            const std::uint64_t keep = desiredColumn_;
            moveCaret(to, select);
            desiredColumn_ = keep;
            desiredValid_ = true;
            return;
        }
        case NavKey::Home: to.byte = 0; break;
        case NavKey::End: to.byte = t.size(); break;
        case NavKey::DocStart: to = {}; break;
        case NavKey::DocEnd: to = documentEnd(); break;
        }
        moveCaret(to, select);
        return;
    }

    if (e->key() == Qt::Key_Backspace && !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        if (hasSelection()) deleteSelection();
        else if (caret_.byte > 0)
            applyUserEdit({caret_.line, utf8::previous(lineText(caret_.line), caret_.byte)}, caret_, {}, Merge::Backspace);
        else if (caret_.line > 0)
            applyUserEdit({caret_.line - 1, lineText(caret_.line - 1).size()}, caret_, {}, Merge::Backspace);
        return;
    }
    if (e->matches(QKeySequence::Delete)) {
        if (hasSelection()) deleteSelection();
        else if (lineCount() && caret_.byte < lineText(caret_.line).size()) {
            TextPos to = caret_;
            decodeUtf8(lineText(caret_.line), to.byte);
            applyUserEdit(caret_, to, {}, Merge::Delete);
        } else if (caret_.line + 1 < lineCount()) {
            applyUserEdit(caret_, {caret_.line + 1, 0}, {}, Merge::Delete);
        }
        return;
    }
    if (e->matches(QKeySequence::DeleteStartOfWord)) {
        if (hasSelection()) deleteSelection();
        else if (lineCount()) applyUserEdit(wordBoundary(caret_, false), caret_, {}, Merge::None);
        return;
    }
    if (e->matches(QKeySequence::DeleteEndOfWord)) {
        if (hasSelection()) deleteSelection();
        else if (lineCount()) applyUserEdit(caret_, wordBoundary(caret_, true), {}, Merge::None);
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        applyUserEdit(selectionStart(), selectionEnd(), "\n", Merge::None);
        return;
    }
    if (e->key() == Qt::Key_Tab && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        applyUserEdit(selectionStart(), selectionEnd(), "\t", Merge::Typing);
        return;
    }
    if (isTyping(e)) {
        const QByteArray bytes = e->text().toUtf8();
        applyUserEdit(selectionStart(), selectionEnd(), std::string_view(bytes.constData(), bytes.size()),
                      Merge::Typing);
        return;
    }
    e->ignore();
}

void DocumentView::inputMethodEvent(QInputMethodEvent* e) {
    if (readOnly_) {
        e->ignore();
        return;
    }
    if (!e->commitString().isEmpty()) {
        const QByteArray bytes = e->commitString().toUtf8();
        applyUserEdit(selectionStart(), selectionEnd(), std::string_view(bytes.constData(), bytes.size()),
                      Merge::Typing);
    }
    e->accept();
}

QVariant DocumentView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled: return !readOnly_;
    case Qt::ImCursorRectangle: return const_cast<DocumentView*>(this)->caretRect().toRect();
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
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
    const TextPos at = positionAt(e->position().toPoint());
    const std::string_view t = lineText(at.line);
    std::size_t a = at.byte, b = at.byte;
    while (a > 0 && isWordByte(static_cast<unsigned char>(t[a - 1]))) --a;
    while (b < t.size() && isWordByte(static_cast<unsigned char>(t[b]))) ++b;
    anchor_ = {at.line, utf8::snap(t, a)};
    moveCaret({at.line, utf8::snap(t, b)}, true);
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
    blink_.stop();
    viewport()->update();
}

// ---- context menu ----

QMenu* DocumentView::createContextMenu(QWidget* parent) {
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
    std::unique_ptr<QMenu> menu(createContextMenu(this));
    menu->exec(e->globalPos());
}

// ---- find ----

void DocumentView::layoutFindBar() {
    if (!findBar_ || findBar_->isHidden()) return;
    const QRect vr = viewport()->geometry();
    findBar_->setGeometry(vr.left(), vr.bottom() + 1, vr.width(), findBar_->sizeHint().height());
}

void DocumentView::showFindBar() {
    findLabel_->setText(tr8("Find:"));
    findStatus_->clear();
    if (hasSelection() && caret_.line == anchor_.line) {
        const std::string sel = selectedBytes();
        if (sel.size() <= 200) findEdit_->setText(QString::fromUtf8(sel));
    }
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
    setFocus();
}

bool DocumentView::eventFilter(QObject* watched, QEvent* e) {
    if (watched == findEdit_ && e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Escape) {
            hideFindBar();
            return true;
        }
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter || ke->key() == Qt::Key_F3) {
            find(findEdit_->text(), ke->modifiers() & Qt::ShiftModifier);
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, e);
}

bool DocumentView::findFrom(const std::string& needle, TextPos from, bool backward, TextPos& start, TextPos& end) {
    const std::size_t n = lineCount();
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end(), FoldHash{}, FoldEqual{});
    // The first match in t[lo, hi), or npos.
    const auto first = [&](std::string_view t, std::size_t lo, std::size_t hi) -> std::size_t {
        hi = std::min(hi, t.size());
        if (lo >= hi || hi - lo < needle.size()) return std::string_view::npos;
        const auto it = std::search(t.begin() + lo, t.begin() + hi, searcher);
        return it == t.begin() + hi ? std::string_view::npos : static_cast<std::size_t>(it - t.begin());
    };
    const auto last = [&](std::string_view t, std::size_t lo, std::size_t hi) -> std::size_t {
        std::size_t found = std::string_view::npos;
        for (std::size_t at = first(t, lo, hi); at != std::string_view::npos; at = first(t, at + 1, hi)) found = at;
        return found;
    };
    for (std::size_t k = 0; k <= n; ++k) {
        // k == n comes back to the starting line for the part not yet searched.
        const std::size_t line = backward ? (from.line + n - k % n) % n : (from.line + k) % n;
        const std::string_view t = lineText(line);
        std::size_t at;
        if (!backward) {
            if (k == 0) at = first(t, from.byte, t.size());
            else if (k == n) at = first(t, 0, from.byte + needle.size() - 1);
            else at = first(t, 0, t.size());
        } else {
            if (k == 0) at = last(t, 0, from.byte + needle.size() - 1);
            else if (k == n) at = last(t, from.byte, t.size());
            else at = last(t, 0, t.size());
        }
        if (at != std::string_view::npos) {
            start = {line, at};
            end = {line, utf8::snap(t, at + needle.size())};
            return true;
        }
    }
    return false;
}

bool DocumentView::find(const QString& needle, bool backward) {
    syncWithText();
    const std::string bytes = needle.toUtf8().toStdString();
    if (bytes.empty() || lineCount() == 0 || bytes.find_first_of("\r\n") != std::string::npos) return false;
    TextPos s, e;
    if (!findFrom(bytes, backward ? selectionStart() : selectionEnd(), backward, s, e)) {
        findStatus_->setText(tr8("Not found"));
        findBar_->layout()->activate();
        return false;
    }
    findStatus_->clear();
    anchor_ = s;
    caret_ = e;
    desiredValid_ = false;
    lastMerge_ = Merge::None;
    if (noWrap_) {
        // A match off to the side is brought to a third of the width, not to the edge.
        const std::uint64_t sc = columnOf(s), ec = columnOf(e);
        const auto cols = static_cast<std::uint64_t>(visibleColumns());
        const auto h = static_cast<std::uint64_t>(horizontalScrollBar()->value());
        if (sc < h || ec > h + cols) horizontalScrollBar()->setValue(toInt(sc > cols / 3 ? sc - cols / 3 : 0));
    }
    ensureVisible(e);
    ensureVisible(s);
    viewport()->update();
    return true;
}

} // namespace kivora
