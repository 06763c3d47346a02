#pragma once
// Memo1: the raw-text view over the document text. It paints only the rows on
// screen and, of each row, only the columns on screen, so a document with a
// 20 MB Base64 line shows, scrolls and takes typing as fast as a small one.
// The editing itself (caret, selection, edits, undo, find) is the TextEditor's;
// the view paints it and turns keys and clicks into its calls. Invalid UTF-8
// shows as U+FFFD but is written back unchanged.

#include "documents/DocumentText.h"
#include "documents/TextEditor.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace kivora {

class DocumentView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit DocumentView(QWidget* parent = nullptr);
    ~DocumentView() override;

    // The lines shown; the view never owns them.
    void setDocumentText(DocumentText* text);
    DocumentText* documentText() const { return editor_.documentText(); }
    // Shows the lines again after they were rewritten from outside the view;
    // the undo history is dropped, since it no longer fits the lines.
    void refresh();
    // True: one row a line with a horizontal scroll bar; false: wrap at the view's width.
    void setNoWordWrap(bool noWrap);
    bool noWordWrap() const { return noWrap_; }
    // Black background (expert mode) instead of gray; the text stays silver.
    void setExpertColours(bool expert);
    QColor backgroundColour() const { return background_; }
    QColor textColour() const { return foreground_; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    // Translates the view's own texts (context menu, find bar) when they are shown.
    void setTranslator(std::function<QString(const char*)> translate) { translate_ = std::move(translate); }

    // Caret and selection (anchor == caret: nothing selected).
    TextPos caret() const { return editor_.caret(); }
    TextPos anchor() const { return editor_.anchor(); }
    void setCaret(TextPos pos, bool keepAnchor = false);
    bool hasSelection() const { return editor_.hasSelection(); }
    // The selected bytes, lines joined by LF.
    std::string selectedBytes() const { return editor_.selectedBytes(); }
    void selectAll();

    void copy();
    void cut();
    void paste();
    void deleteSelection();
    bool canUndo() const { return editor_.canUndo(); }
    bool canRedo() const { return editor_.canRedo(); }
    void undo();
    void redo();
    // Replaces the selection by `text` (LF, CR LF and CR break lines) as if typed.
    void insertText(std::string_view text);

    // Find: the next (or previous) match of `needle` after (before) the
    // selection, wrapping round the document; ASCII letters match either case.
    // Selects the match and shows it; false when there is none.
    bool find(const QString& needle, bool backward = false);
    void showFindBar();
    QLineEdit* findEdit() const { return findEdit_; }

    // First visible line (no wrapping) or screen row (wrapping), first visible column.
    std::uint64_t firstVisibleRow() const;
    std::uint64_t firstVisibleColumn() const;
    // The column grid in pixels.
    qreal columnWidth() const { return columnWidth_; }
    int rowHeight() const { return rowHeight_; }

    // The text of the rows on screen (lines joined by LF, each cut to the
    // columns shown): what a screen reader reads of the view.
    QString visibleText();
    // The context menu; the caller owns it.
    QMenu* createContextMenu(QWidget* parent = nullptr);

signals:
    // The user changed the text (typing, paste, cut, undo, redo).
    void textEdited();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* e) override;

private:
    using Merge = TextEditor::Merge;

    QString tr8(const char* text) const;
    bool syncWithText();
    std::string_view lineText(std::size_t line) const { return editor_.line(line); }
    std::size_t lineCount() const { return editor_.lineCount(); }
    std::uint64_t columnOf(TextPos pos) { return editor_.columnOf(pos); }
    QRectF caretRect();
    TextPos selectionStart() const { return editor_.selectionStart(); }
    TextPos selectionEnd() const { return editor_.selectionEnd(); }

    // Every user edit: refused while read-only; shown and announced when it changed the text.
    void applyUserEdit(TextPos from, TextPos to, std::string_view text, Merge merge);
    // After an edit, undo or redo: the scroll range, the caret in view, the signal.
    void showEdit();

    void updateMetrics();
    void updateScrollBars();
    int visibleRows() const;
    int visibleColumns() const;
    void ensureVisible(TextPos pos, std::uint64_t margin = 4);
    TextPos positionAt(QPoint point);
    void moveCaret(TextPos pos, bool select);
    // The caret moved by the editor: brought into view, blinking anew.
    void showCaret();
    void scrollByKey(QKeyEvent* e);
    bool handlesShortcut(QKeyEvent* e) const;
    void restartBlink();
    void paintRow(QPainter& p, std::size_t line, std::uint64_t c0, std::uint64_t c1, std::uint64_t origin,
                  int y, bool lastRowOfLine);
    bool fitsCell(char32_t ch);
    void hideFindBar();
    void layoutFindBar();

    TextEditor editor_;
    TextViewLines& lines_ = editor_.columns();
    bool readOnly_ = true;
    bool noWrap_ = true;
    bool updatingBars_ = false;
    QColor background_, foreground_;
    qreal columnWidth_ = 8;
    int rowHeight_ = 16;
    int ascent_ = 12;
    QBasicTimer blink_, dragScroll_;
    bool caretOn_ = true;
    bool dragging_ = false;
    QPoint dragPoint_;
    std::function<QString(const char*)> translate_;
    QWidget* findBar_ = nullptr;
    QLabel* findLabel_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QLabel* findStatus_ = nullptr;
    QToolButton* findClose_ = nullptr;
    std::unordered_map<char32_t, bool> cellCache_;  // non-ASCII characters: does the glyph fit one column?
};

} // namespace kivora
