/*
 * Drives a shown DocumentView with key presses, mouse events and clipboard contents, then checks
 * the text behind it, the caret and selection, the scroll bars, the undo state and painted pixels.
 * Most tests share a fixture that owns one DocumentText and one view: load fills the text and
 * hands the view a pointer to it, and edits made in the view are read back from that same text.
 * Positions are a line and a byte offset in it, so an accented letter moves the caret by more than
 * one.
 */
#include "documents/ui/DocumentView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace kivora;

namespace {

using Lines = std::vector<std::string>;

// QTest::keyClicks goes through Latin-1; this sends each character as the text of a key press.
void typeText(QWidget* w, const QString& s) {
    // Each UTF-16 unit goes out as its own key press with the text attached, so a character
    // outside the basic plane would arrive as two halves.
    for (const QChar c : s) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

class DocumentViewTest : public ::testing::Test {
protected:
    void load(const Lines& lines) {
        text_.assign(lines);
        view_.setDocumentText(&text_);
    }
    void SetUp() override {
        // The fixed size matters to the scroll tests, which compare the scroll ranges with what
        // fits into the view.
        view_.resize(500, 300);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }
    Lines lines() const { return text_.lines(); }
    QImage paint() {
        // Rendering into an image runs the view's painting at once, without waiting for the
        // screen, and gives pixels to inspect.
        QImage img(view_.size(), QImage::Format_ARGB32);
        view_.render(&img);
        return img;
    }

    // Declared before the view, so it is destroyed after it, and the pointer the view holds stays
    // valid for as long as the view lives.
    DocumentText text_;
    DocumentView view_;
};

struct EditCase {
    const char* name;
    Lines before;
    // Carets here are byte offsets: after "é€" is typed behind the a, the caret is at 1 + 2 + 3 =
    // 6.
    TextPos caret;
    std::function<void(DocumentView&)> keys;
    Lines after;
    TextPos caretAfter;
};

TEST_F(DocumentViewTest, KeyboardEditsLandInTheRightLines) {
    const std::vector<EditCase> cases = {
        {"type", {"abc", "def"}, {1, 1}, [](DocumentView& v) { QTest::keyClicks(&v, "XY"); }, {"abc", "dXYef"}, {1, 3}},
        {"type accented", {"ab"}, {0, 1}, [](DocumentView& v) { typeText(&v, QString::fromUtf8("é€")); },
         {"a\xC3\xA9\xE2\x82\xAC" "b"}, {0, 6}},
        {"enter splits", {"abcdef"}, {0, 3}, [](DocumentView& v) { QTest::keyClick(&v, Qt::Key_Return); },
         {"abc", "def"}, {1, 0}},
        {"backspace joins", {"ab", "cd", "ef"}, {1, 0}, [](DocumentView& v) { QTest::keyClick(&v, Qt::Key_Backspace); },
         {"abcd", "ef"}, {0, 2}},
        {"backspace whole character", {"a\xC3\xA9"}, {0, 3},
         [](DocumentView& v) { QTest::keyClick(&v, Qt::Key_Backspace); }, {"a"}, {0, 1}},
        {"delete joins", {"ab", "cd"}, {0, 2}, [](DocumentView& v) { QTest::keyClick(&v, Qt::Key_Delete); },
         {"abcd"}, {0, 2}},
        {"tab", {"ab"}, {0, 1}, [](DocumentView& v) { QTest::keyClick(&v, Qt::Key_Tab); }, {"a\tb"}, {0, 2}},
        {"selection replaced", {"one", "two", "three"}, {0, 1},
         [](DocumentView& v) {
             // From {0, 1}, Down and Right with Shift extend the selection to {1, 2}. It covers
             // "ne", the line break and "tw", so the typed dash joins what is left into "o-o".
             QTest::keyClick(&v, Qt::Key_Down, Qt::ShiftModifier);
             QTest::keyClick(&v, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClicks(&v, "-");
         },
         {"o-o", "three"}, {0, 2}},
        {"multi-line paste", {"ab", "z"}, {0, 1},
         [](DocumentView& v) {
             // Both kinds of line break split the paste. The b that stood after the caret ends up
             // behind the Z, and the caret stops between them.
             QApplication::clipboard()->setText(QStringLiteral("X\r\nY\nZ"));
             QTest::keyClick(&v, Qt::Key_V, Qt::ControlModifier);
         },
         {"aX", "Y", "Zb", "z"}, {2, 1}},
        {"undo everything, redo once", {"ab"}, {0, 2},
         [](DocumentView& v) {
             // Return splits the line, the first Backspace joins it again and the second deletes
             // the d, leaving "abc". After the four undos a single redo has to bring back "abcd"
             // with the caret behind it.
             QTest::keyClicks(&v, "cd");
             QTest::keyClick(&v, Qt::Key_Return);
             QTest::keyClick(&v, Qt::Key_Backspace);
             QTest::keyClick(&v, Qt::Key_Backspace);
             QTest::keyClick(&v, Qt::Key_Z, Qt::ControlModifier);
             QTest::keyClick(&v, Qt::Key_Z, Qt::ControlModifier);
             QTest::keyClick(&v, Qt::Key_Z, Qt::ControlModifier);
             QTest::keyClick(&v, Qt::Key_Z, Qt::ControlModifier);
             QTest::keyClick(&v, Qt::Key_Y, Qt::ControlModifier);
         },
         {"abcd"}, {0, 4}},
        {"cut and paste elsewhere", {"hello world"}, {0, 0},
         [](DocumentView& v) {
             // Six steps select "hello " with its blank, so the cut leaves "world" and the paste
             // at the end puts the caret at 5 + 6 = 11.
             for (int k = 0; k < 6; ++k) QTest::keyClick(&v, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(&v, Qt::Key_X, Qt::ControlModifier);
             QTest::keyClick(&v, Qt::Key_End);
             QTest::keyClick(&v, Qt::Key_V, Qt::ControlModifier);
         },
         {"worldhello "}, {0, 11}},
        {"typing into an empty document", {}, {0, 0}, [](DocumentView& v) { QTest::keyClicks(&v, "<a/>"); },
         {"<a/>"}, {0, 4}},
    };
    // The view is read-only by default, and none of the edits below would land without this.
    view_.setReadOnly(false);
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.before);
        view_.setCaret(c.caret);
        // Created after load and setCaret, so it counts only signals that the case's own keys
        // cause.
        QSignalSpy edited(&view_, &DocumentView::textEdited);
        c.keys(view_);
        EXPECT_EQ(lines(), c.after);
        EXPECT_EQ(view_.caret(), c.caretAfter);
        EXPECT_GT(edited.count(), 0);
        paint();  // the edited lines paint without tripping over stale column data
    }
}

TEST_F(DocumentViewTest, ReadOnlyRefusesEveryEdit) {
    load({"abc", "def"});
    ASSERT_TRUE(view_.isReadOnly());  // the default
    view_.setCaret({0, 1});
    // Gives Ctrl+V something to insert; with an empty clipboard an unchanged text would prove
    // nothing about pasting.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QSignalSpy edited(&view_, &DocumentView::textEdited);
    QTest::keyClicks(&view_, "xyz");
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Tab})
        QTest::keyClick(&view_, k);
    QTest::keyClick(&view_, Qt::Key_V, Qt::ControlModifier);
    view_.insertText("direct");
    EXPECT_EQ(lines(), (Lines{"abc", "def"}));
    EXPECT_EQ(edited.count(), 0);
}

TEST_F(DocumentViewTest, InvalidUtf8StaysAsReadUnlessThatPartIsEdited) {
    const std::string bad = "<a>caf\xE9 \xC3(</a>";  // Latin-1 e-acute and a cut-off sequence
    load({bad, "<b/>"});
    view_.setReadOnly(false);
    // Each invalid byte is one character: Right steps over it alone.
    view_.setCaret({0, 6});
    QTest::keyClick(&view_, Qt::Key_Right);
    EXPECT_EQ(view_.caret(), (TextPos{0, 7}));
    view_.setCaret({1, 4});
    QTest::keyClicks(&view_, "x");
    view_.setCaret({0, 0});
    QTest::keyClicks(&view_, "y");
    // Typing on the same line leaves the invalid bytes as they were. The y moved the E9 byte from
    // offset 6 to 7, which is where the Delete below aims.
    EXPECT_EQ(lines(), (Lines{"y" + bad, "<b/>x"}));
    // Deleting the invalid byte itself is an edit of it.
    view_.setCaret({0, 7});
    QTest::keyClick(&view_, Qt::Key_Delete);
    EXPECT_EQ(text_.line(0), "y<a>caf \xC3(</a>");
    paint();
}

TEST_F(DocumentViewTest, WrapOnAndOffKeepsTheText) {
    Lines doc = {"<?xml version=\"1.0\"?>", std::string(3000, 'Q'), "</x>"};
    load(doc);
    const std::string bytes = text_.toBytes();
    view_.setNoWordWrap(false);
    paint();
    EXPECT_EQ(view_.horizontalScrollBar()->maximum(), 0);
    // The long line takes many rows, so the vertical range outgrows the line count.
    EXPECT_GT(view_.verticalScrollBar()->maximum(), 3000 / view_.width());
    view_.setNoWordWrap(true);
    paint();
    EXPECT_EQ(text_.toBytes(), bytes);
    EXPECT_GT(view_.horizontalScrollBar()->maximum(), 2000);
    // Without wrapping the document is three rows again, which fit into the height, so nothing is
    // left to scroll vertically.
    EXPECT_EQ(view_.verticalScrollBar()->maximum(), 0);
}

TEST_F(DocumentViewTest, LongLineScrollsHorizontallyToItsEnd) {
    const std::string longLine = "<b64>" + std::string(200000, 'A') + "</b64>";
    load({"<x>", longLine, "</x>"});
    QScrollBar* h = view_.horizontalScrollBar();
    // Read-only: End scrolls the view to the end of the widest line.
    QTest::keyClick(&view_, Qt::Key_End);
    EXPECT_EQ(h->value(), h->maximum());
    // First visible column plus the columns that fit across the viewport must reach the line's
    // length; otherwise the maximum would stop short of the last characters.
    EXPECT_GE(view_.firstVisibleColumn() + static_cast<std::uint64_t>(view_.viewport()->width() / view_.columnWidth()),
              longLine.size());
    // Editable: the caret goes to the line's end and the view follows it, and back.
    view_.setReadOnly(false);
    view_.setCaret({1, 0});
    EXPECT_EQ(h->value(), 0);
    QTest::keyClick(&view_, Qt::Key_End);
    EXPECT_EQ(view_.caret(), (TextPos{1, longLine.size()}));
    EXPECT_EQ(h->value(), h->maximum());
    // The added character makes the widest line longer, so the horizontal range has to grow and
    // the view has to move along with it.
    QTest::keyClicks(&view_, "!");
    EXPECT_EQ(text_.line(1), longLine + "!");
    EXPECT_EQ(h->value(), h->maximum());
    QTest::keyClick(&view_, Qt::Key_Home);
    EXPECT_EQ(h->value(), 0);
}

TEST_F(DocumentViewTest, RefreshAfterOutsideChangesDropsTheUndoHistory) {
    load({"<a>", "<b>old</b>", "</a>"});
    view_.setReadOnly(false);
    view_.setCaret({0, 3});
    QTest::keyClicks(&view_, "zz");
    ASSERT_TRUE(view_.canUndo());
    // A party edit rewrites a line under the view.
    text_.replace(1, "<b>new</b>");
    text_.remove(0);
    view_.refresh();
    EXPECT_FALSE(view_.canUndo());
    QTest::keyClick(&view_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(lines(), (Lines{"<b>new</b>", "</a>"}));
    // A change the owner did not announce is noticed too: no stale undo runs on it.
    QTest::keyClicks(&view_, "q");
    text_.replace(0, "<c/>");
    QTest::keyClick(&view_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(lines(), (Lines{"<c/>", "</a>"}));
}

TEST_F(DocumentViewTest, CtrlAIsTheWindowsShortcutAndSelectAllIsInTheContextMenu) {
    QMainWindow window;
    auto* view = new DocumentView;
    // The window takes ownership of the view here, so the test does not delete it.
    window.setCentralWidget(view);
    QAction saveAs(QStringLiteral("Save &As"), &window);
    saveAs.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    window.addAction(&saveAs);
    QSignalSpy triggered(&saveAs, &QAction::triggered);
    DocumentText text;
    text.assign({"one", "two"});
    view->setDocumentText(&text);
    window.show();
    window.activateWindow();
    // Shortcuts are delivered only in the active window, so Ctrl+A must not be sent before this
    // has succeeded.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view->setFocus();
    view->setReadOnly(false);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    // One trigger and no selection together show that the view let the key pass to the window's
    // action instead of selecting the text itself.
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_FALSE(view->hasSelection());
    EXPECT_EQ(text.lines(), (Lines{"one", "two"}));

    std::unique_ptr<QMenu> menu(view->createContextMenu());
    auto* selectAll = menu->findChild<QAction*>(QStringLiteral("select-all"));
    ASSERT_NE(selectAll, nullptr);
    // A shortcut on this entry would compete with the window's own Ctrl+A.
    EXPECT_TRUE(selectAll->shortcut().isEmpty());
    selectAll->trigger();
    EXPECT_EQ(view->selectedBytes(), "one\ntwo");
}

TEST_F(DocumentViewTest, FindWithCtrlFAndF3) {
    load({"<Invoice>", "<cbc:Note>first NEEDLE</cbc:Note>", "<x/>", "<cbc:Note>needle two</cbc:Note>"});
    view_.setFocus();
    QTest::keyClick(&view_, Qt::Key_F, Qt::ControlModifier);
    QLineEdit* edit = view_.findEdit();
    ASSERT_TRUE(edit->isVisible());
    QTest::keyClicks(edit, "Needle");
    QTest::keyClick(edit, Qt::Key_Return);
    // "<cbc:Note>" is 10 bytes and "first " 6, so the match runs from 16 to 22. "Needle" finds
    // both "NEEDLE" and "needle", so case is ignored.
    EXPECT_EQ(view_.anchor(), (TextPos{1, 16}));
    EXPECT_EQ(view_.caret(), (TextPos{1, 22}));
    QTest::keyClick(&view_, Qt::Key_F3);
    EXPECT_EQ(view_.anchor(), (TextPos{3, 10}));
    QTest::keyClick(&view_, Qt::Key_F3);  // round to the first again
    EXPECT_EQ(view_.anchor(), (TextPos{1, 16}));
    QTest::keyClick(&view_, Qt::Key_F3, Qt::ShiftModifier);  // and back
    EXPECT_EQ(view_.anchor(), (TextPos{3, 10}));
    // A search without a match returns false and leaves the earlier selection in place.
    EXPECT_FALSE(view_.find(QStringLiteral("absent")));
    EXPECT_EQ(view_.anchor(), (TextPos{3, 10}));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(edit->isVisible());
}

TEST_F(DocumentViewTest, FindShowsAMatchFarIntoALongLine) {
    std::string longLine(500000, 'B');
    // Replaces six letters by six, so the length stays 500000 and the match covers columns 400000
    // to 400006, which must lie inside the visible range.
    longLine.replace(400000, 6, "target");
    load({"<x>", longLine});
    ASSERT_TRUE(view_.find(QStringLiteral("TARGET")));
    EXPECT_EQ(view_.anchor(), (TextPos{1, 400000}));
    const std::uint64_t first = view_.firstVisibleColumn();
    EXPECT_LE(first, 400000u);
    EXPECT_GT(first + static_cast<std::uint64_t>(view_.viewport()->width() / view_.columnWidth()), 400006u);
}

TEST_F(DocumentViewTest, MouseSelectsByColumnsOnTheGrid) {
    load({"ab\tcd", "\xC3\xA9t\xC3\xA9"});
    // Points are computed from the view's own column width and row height, so the test does not
    // depend on the font in use.
    const auto at = [&](int col, int row) {
        return QPoint(3 + static_cast<int>(col * view_.columnWidth()), 1 + row * view_.rowHeight() + 2);
    };
    // Column 9 of "ab<tab>cd" is after the c; a tab runs from column 2 to 8.
    QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, at(9, 0));
    EXPECT_EQ(view_.caret(), (TextPos{0, 4}));
    // Dragging to column 2 of the accented line selects two characters (three bytes).
    QTest::mousePress(view_.viewport(), Qt::LeftButton, {}, at(0, 1));
    // The event is built by hand to carry the left button as held, which makes the move a drag.
    QMouseEvent move(QEvent::MouseMove, at(2, 1), view_.viewport()->mapToGlobal(at(2, 1)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view_.viewport(), &move);
    QTest::mouseRelease(view_.viewport(), Qt::LeftButton, {}, at(2, 1));
    EXPECT_EQ(view_.selectedBytes(), "\xC3\xA9t");
}

TEST_F(DocumentViewTest, ColoursOfReadOnlyAndExpertMode) {
    load({"<x/>"});
    const QImage gray = paint();
    // The corner lies away from the short text, so the pixel shows the background. The viewport's
    // geometry is in the view's coordinates, which are also those of the rendered image.
    EXPECT_EQ(gray.pixelColor(view_.viewport()->geometry().bottomRight() - QPoint(3, 3)), QColor(128, 128, 128));
    view_.setExpertColours(true);
    const QImage black = paint();
    EXPECT_EQ(black.pixelColor(view_.viewport()->geometry().bottomRight() - QPoint(3, 3)), QColor(Qt::black));
    EXPECT_EQ(view_.textColour(), QColor(192, 192, 192));
}

} // namespace
