// Memo1's keyboard: shortcuts it takes from the window, navigation and editing
// keys turned into TextEditor calls, typing and input methods.
#include "documents/ui/DocumentView.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>

namespace kivora {

namespace {

// Plain typing: printable text without Ctrl, Alt or Meta (Ctrl+Alt is AltGr on some systems).
bool isTyping(const QKeyEvent* e) {
    const QString t = e->text();
    // Keys that carry no text, such as the arrows and function keys, are not typing.
    if (t.isEmpty()) return false;
    const auto mods = e->modifiers();
    const bool ctrlAlt = (mods & Qt::ControlModifier) && (mods & Qt::AltModifier);
    if (!ctrlAlt && (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return false;
    // A character outside the basic plane arrives as two surrogate halves, which isPrint() rejects
    // one by one, so halves are let through. Return, Tab and Backspace carry control characters as
    // text and fail here, which is why keyPressEvent() gives each its own branch.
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

// F3 is tested by key as well, because a platform's standard bindings need not include it. Shift
// alone tells next from previous, so Ctrl+F3 also counts as next.
bool isFindNext(const QKeyEvent* e) {
    return e->matches(QKeySequence::FindNext) || (e->key() == Qt::Key_F3 && !(e->modifiers() & Qt::ShiftModifier));
}
bool isFindPrevious(const QKeyEvent* e) {
    return e->matches(QKeySequence::FindPrevious) || (e->key() == Qt::Key_F3 && (e->modifiers() & Qt::ShiftModifier));
}
bool isFind(const QKeyEvent* e) {
    // The keypad flag is masked out before the second test, which then wants Ctrl and nothing
    // else: Ctrl+Shift+F does not pass it.
    return e->matches(QKeySequence::Find) ||
           (e->key() == Qt::Key_F && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier);
}

} // namespace

// ---- keyboard ----

bool DocumentView::handlesShortcut(QKeyEvent* e) const {
    // Ctrl+A is deliberately not taken: it stays the window's Save As shortcut.
    bool select = false;
    if (isFind(e) || isFindNext(e) || isFindPrevious(e) || e->matches(QKeySequence::Copy) || navigationKey(e, select))
        return true;
    // A read-only view claims only find, copy and navigation keys; Ctrl+V or a plain letter is
    // left to the window's shortcuts.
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

// Qt sends ShortcutOverride before it triggers a shortcut; accepting it makes the key come back as
// an ordinary KeyPress, which keyPressEvent() then handles. A key added to keyPressEvent() must
// therefore be added to handlesShortcut() too, or a window shortcut on the same key wins.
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
            // Calling keyPressEvent() directly bypasses QWidget's focus handling of Tab. Shift+Tab
            // is not caught, so it still reaches the base class and moves the focus backwards.
            keyPressEvent(ke);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

// For a read-only view the navigation keys drive the scroll bars and leave caret and selection
// alone. The plain and the selecting form of a key scroll alike, because select is not read here.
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

// The order of the tests matters: find and copy come before the read-only branch so they work in
// either mode, while everything below it may move the caret or change the text. Specific bindings
// come before isTyping(), which takes whatever printable text is left.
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
        const TextPos caret = editor_.caret();
        TextPos to = caret;
        switch (nav->kind) {
        // When the move does not extend the selection, an existing selection collapses to its edge
        // instead of moving one character: with bytes 3 to 7 selected, Left goes to 3 and Right to
        // 7, whichever end the caret was on.
        case NavKey::Left: to = hasSelection() && !select ? selectionStart() : editor_.characterBefore(caret); break;
        case NavKey::Right: to = hasSelection() && !select ? selectionEnd() : editor_.characterAfter(caret); break;
        case NavKey::WordLeft: to = editor_.wordBoundary(caret, false); break;
        case NavKey::WordRight: to = editor_.wordBoundary(caret, true); break;
        case NavKey::Up:
        case NavKey::Down:
        case NavKey::PageUp:
        case NavKey::PageDown: {
            const std::int64_t page = visibleRows();
            const std::int64_t step = nav->kind == NavKey::Up ? -1 : nav->kind == NavKey::Down ? 1
                                    : nav->kind == NavKey::PageUp ? -page : page;
            // The page keys move the scroll bar by the same step as the caret, so the view travels
            // along with it: with visibleRows() at 40 and the bar at 100, PageDown sets the bar to
            // 140 and moves the caret by 40. The bar clamps the value at its ends.
            if (nav->kind == NavKey::PageUp || nav->kind == NavKey::PageDown)
                verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(step));
            editor_.moveVertically(step, select);
            showCaret();
            // moveVertically() has been given select already, so the moveCaret() after the switch
            // must not run.
            return;
        }
        // Home and End keep the line and change only the byte, so in a wrapped line they go to the
        // ends of the whole line, not of the screen row.
        case NavKey::Home: to.byte = 0; break;
        case NavKey::End: to.byte = lineText(caret.line).size(); break;
        case NavKey::DocStart: to = {}; break;
        case NavKey::DocEnd: to = editor_.documentEnd(); break;
        }
        moveCaret(to, select);
        return;
    }

    // Shift+Backspace deletes like plain Backspace; with Ctrl, Alt or Meta the key falls through
    // to the bindings below.
    if (e->key() == Qt::Key_Backspace && !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        // The four deletions share one pattern: a selection is deleted first; otherwise the range
        // runs between the caret and a neighbouring boundary, and a document without lines is left
        // alone.
        if (hasSelection()) deleteSelection();
        else if (lineCount()) applyUserEdit(editor_.characterBefore(caret()), caret(), {}, Merge::Backspace);
        return;
    }
    if (e->matches(QKeySequence::Delete)) {
        if (hasSelection()) deleteSelection();
        else if (lineCount()) applyUserEdit(caret(), editor_.characterAfter(caret()), {}, Merge::Delete);
        return;
    }
    if (e->matches(QKeySequence::DeleteStartOfWord)) {
        if (hasSelection()) deleteSelection();
        else if (lineCount()) applyUserEdit(editor_.wordBoundary(caret(), false), caret(), {}, Merge::None);
        return;
    }
    if (e->matches(QKeySequence::DeleteEndOfWord)) {
        if (hasSelection()) deleteSelection();
        else if (lineCount()) applyUserEdit(caret(), editor_.wordBoundary(caret(), true), {}, Merge::None);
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
        // This must stay a named local: the string_view passed on points into it until the edit
        // returns.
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
    // Only committed text is inserted; a composition still in progress changes nothing here but is
    // accepted all the same.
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
    // caretRect() is not const, so the cast is needed to call it from this const query.
    case Qt::ImCursorRectangle: return const_cast<DocumentView*>(this)->caretRect().toRect();
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

} // namespace kivora
