/*
 * Runs editing scripts against a TextEditor attached to a DocumentText and compares the resulting
 * lines, caret and anchor with the expected ones. Editing joins the two objects and turns key
 * presses into edits with a merge kind; run feeds tables of cases through it. The later tests call
 * the editor directly for history, word moves, search and columns. Positions are a line and a byte
 * offset, both counted from zero, so one accented letter can move the caret by two bytes. The
 * steps of a case share one editor, so their order matters.
 */
#include "documents/TextEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kivora;

namespace {

using Lines = std::vector<std::string>;
using Merge = TextEditor::Merge;

// An editor over its own lines, the caret placed.
struct Editing {
    // The editor gets the address of text, so the lines are filled in before it is attached, and
    // the caret is placed last.
    explicit Editing(const Lines& lines, TextPos caret = {}) {
        text.assign(lines);
        editor.setDocumentText(&text);
        editor.moveCaret(caret, false);
    }
    // What the view does for a key, in the engine's terms.
    void type(std::string_view s) { editor.edit(editor.selectionStart(), editor.selectionEnd(), s, Merge::Typing); }
    // Merge::None keeps the line break a history step of its own, apart from typing before and
    // after it.
    void enter() { editor.edit(editor.selectionStart(), editor.selectionEnd(), "\n", Merge::None); }
    // A selection goes alone; the character before the caret goes only when nothing was selected.
    // The range may cross a line break: at {1, 0} below "ab" it runs from {0, 2} to {1, 0}, and
    // removing it joins the lines.
    void backspace() {
        if (!editor.deleteSelection())
            editor.edit(editor.characterBefore(editor.caret()), editor.caret(), {}, Merge::Backspace);
    }
    // The range runs ahead of the caret, which therefore stays put. Its own merge kind lets
    // repeated deletes undo together.
    void del() {
        if (!editor.deleteSelection())
            editor.edit(editor.caret(), editor.characterAfter(editor.caret()), {}, Merge::Delete);
    }
    void selectTo(TextPos pos) { editor.moveCaret(pos, true); }

    // Declared before the editor, so it is destroyed after the object that works on it through a
    // pointer. For the same reason the steps take an Editing by reference.
    DocumentText text;
    TextEditor editor;
};

// caretAfter is compared with the caret and the anchor alike, so a case has to end with no
// selection left.
struct Case {
    const char* name;
    Lines before;
    TextPos caret;
    std::function<void(Editing&)> steps;
    Lines after;
    TextPos caretAfter;
};

// Each case starts from a fresh editor with an empty history. The final check on stale holds
// because the steps change the text through the editor alone.
void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editing e(c.before, c.caret);
        c.steps(e);
        EXPECT_EQ(e.text.lines(), c.after);
        EXPECT_EQ(e.editor.caret(), c.caretAfter);
        EXPECT_EQ(e.editor.anchor(), c.caretAfter);
        EXPECT_FALSE(e.editor.stale()) << "the column bookkeeping follows every edit";
    }
}

} // namespace

// Offsets count bytes: after typing an accented letter (two bytes) and a euro sign (three) behind
// "a", the caret is at 1 + 2 + 3 = 6. In the invalid-byte case the first delete takes the lone
// byte at 3, the caret steps over the blank to 4, and the second delete takes the other lone byte
// there.
TEST(TextEditor, EditsLandInTheRightLines) {
    run({
        {"type", {"abc", "def"}, {1, 1}, [](Editing& e) { e.type("X"); e.type("Y"); }, {"abc", "dXYef"}, {1, 3}},
        {"type accented", {"ab"}, {0, 1}, [](Editing& e) { e.type("\xC3\xA9\xE2\x82\xAC"); },
         {"a\xC3\xA9\xE2\x82\xAC" "b"}, {0, 6}},
        {"enter splits", {"abcdef"}, {0, 3}, [](Editing& e) { e.enter(); }, {"abc", "def"}, {1, 0}},
        {"enter at the end adds a line", {"ab"}, {0, 2}, [](Editing& e) { e.enter(); }, {"ab", ""}, {1, 0}},
        {"backspace joins", {"ab", "cd", "ef"}, {1, 0}, [](Editing& e) { e.backspace(); }, {"abcd", "ef"}, {0, 2}},
        {"backspace takes a whole character", {"a\xC3\xA9"}, {0, 3}, [](Editing& e) { e.backspace(); }, {"a"}, {0, 1}},
        {"backspace at the start does nothing", {"ab"}, {0, 0}, [](Editing& e) { e.backspace(); }, {"ab"}, {0, 0}},
        {"delete joins", {"ab", "cd"}, {0, 2}, [](Editing& e) { e.del(); }, {"abcd"}, {0, 2}},
        {"delete at the end does nothing", {"ab"}, {0, 2}, [](Editing& e) { e.del(); }, {"ab"}, {0, 2}},
        {"a selection over lines is replaced", {"one", "two", "three"}, {0, 1},
         [](Editing& e) { e.selectTo({1, 2}); e.type("-"); }, {"o-o", "three"}, {0, 2}},
        {"a backward selection is replaced alike", {"one", "two"}, {1, 2},
         [](Editing& e) { e.selectTo({0, 1}); e.backspace(); }, {"oo"}, {0, 1}},
        {"pasted text breaks lines at CR LF, LF and CR", {"ab", "z"}, {0, 1},
         [](Editing& e) { e.editor.insertText("X\r\nY\nZ\rW"); }, {"aX", "Y", "Z", "Wb", "z"}, {3, 1}},
        {"typing into an empty document makes its first line", {}, {0, 0}, [](Editing& e) { e.type("<a/>"); },
         {"<a/>"}, {0, 4}},
        {"an invalid byte is one character", {"caf\xE9 \xC3("}, {0, 3},
         [](Editing& e) { e.del(); e.editor.moveCaret(e.editor.characterAfter(e.editor.caret()), false); e.del(); },
         {"caf ("}, {0, 4}},
        {"bytes around an edit stay as read", {"\xFF" "ab\xFE"}, {0, 2}, [](Editing& e) { e.type("\xC3\xA9"); },
         {"\xFF" "a\xC3\xA9" "b\xFE"}, {0, 4}},
    });
}

// Each case undoes after a few edits, so the lines left over show where one history step ended and
// the next began. The expected caret is the one from before the undone step.
TEST(TextEditor, UndoMergesRunsOfTypingAndDeletingOnly) {
    run({
        {"a run of typing is one step", {"ab"}, {0, 1},
         [](Editing& e) { e.type("x"); e.type("y"); e.type("z"); e.editor.undo(); }, {"ab"}, {0, 1}},
        {"a caret move ends the run", {"ab"}, {0, 1},
         [](Editing& e) {
             // Without the move, "x" and "y" would be one step. With it, undo takes back only "y"
             // and the caret returns to {0, 0}, where that typing began.
             e.type("x");
             e.editor.moveCaret({0, 0}, false);
             e.type("y");
             e.editor.undo();
         },
         {"axb"}, {0, 0}},
        {"backspaces merge, and undo puts back what they took", {"abcd"}, {0, 4},
         [](Editing& e) { e.backspace(); e.backspace(); e.backspace(); e.editor.undo(); }, {"abcd"}, {0, 4}},
        {"deletes merge", {"abcd"}, {0, 0}, [](Editing& e) { e.del(); e.del(); e.editor.undo(); }, {"abcd"}, {0, 0}},
        {"typing then backspace are two steps", {"ab"}, {0, 2},
         [](Editing& e) { e.type("cd"); e.backspace(); e.editor.undo(); }, {"abcd"}, {0, 4}},
        {"a paste stands alone", {"ab"}, {0, 1},
         [](Editing& e) { e.editor.insertText("1\n2"); e.type("q"); e.type("q"); e.editor.undo(); }, {"a1", "2b"},
         {1, 1}},
        {"undo everything, redo once", {"ab"}, {0, 2},
         [](Editing& e) {
             // The steps are "cd" as one run, the line break, and then the backspaces. Undoing
             // until undo returns false leads back to "ab"; a single redo brings back the whole
             // run, hence "abcd".
             e.type("c");
             e.type("d");
             e.enter();
             e.backspace();
             e.backspace();
             while (e.editor.undo()) {}
             e.editor.redo();
         },
         {"abcd"}, {0, 4}},
        {"a new edit drops what could be redone", {"ab"}, {0, 2},
         [](Editing& e) {
             e.type("c");
             e.editor.undo();
             e.type("z");
             EXPECT_FALSE(e.editor.redo());
         },
         {"abz"}, {0, 3}},
        {"a joined line break comes back", {"ab", "cd"}, {1, 0},
         [](Editing& e) { e.backspace(); e.editor.undo(); }, {"ab", "cd"}, {1, 0}},
    });
}

// The selection runs from after the "o" of "one" to after the "t" of "two", so its bytes hold the
// line break as "\n". Anchor and caret are checked apart because undo must restore the direction
// as well.
TEST(TextEditor, UndoRestoresTheSelectionTheEditReplaced) {
    Editing e({"one", "two"}, {0, 1});
    e.selectTo({1, 1});
    e.type("X");
    EXPECT_EQ(e.text.lines(), (Lines{"oXwo"}));
    ASSERT_TRUE(e.editor.undo());
    EXPECT_EQ(e.text.lines(), (Lines{"one", "two"}));
    EXPECT_EQ(e.editor.anchor(), (TextPos{0, 1}));
    EXPECT_EQ(e.editor.caret(), (TextPos{1, 1}));
    EXPECT_EQ(e.editor.selectedBytes(), "ne\nt");
}

TEST(TextEditor, TheHistoryKeepsTheLastTenThousandSteps) {
    Editing e({""});
    // One edit more than the limit, each a step of its own. The oldest step is dropped, so its "x"
    // is still there after all the undos.
    for (std::size_t k = 0; k <= TextEditor::kUndoLimit; ++k) e.editor.edit(e.editor.caret(), e.editor.caret(), "x", Merge::None);
    std::size_t undone = 0;
    while (e.editor.undo()) ++undone;
    EXPECT_EQ(undone, TextEditor::kUndoLimit);
    EXPECT_EQ(e.text.line(0), "x");
}

TEST(TextEditor, LinesRewrittenFromOutsideDropTheHistory) {
    Editing e({"<a>", "<b>old</b>", "</a>"}, {0, 3});
    e.type("zz");
    ASSERT_TRUE(e.editor.canUndo());
    e.text.replace(1, "<b>new</b>");  // a party edit, not announced
    e.text.remove(0);
    EXPECT_TRUE(e.editor.stale());
    EXPECT_FALSE(e.editor.undo());
    EXPECT_FALSE(e.editor.canUndo());
    EXPECT_EQ(e.text.lines(), (Lines{"<b>new</b>", "</a>"}));
    // The caret was kept inside the lines that are left; an edit there works.
    EXPECT_EQ(e.editor.caret(), (TextPos{0, 5}));
    e.type("!");
    EXPECT_EQ(e.text.line(0), "<b>ne!w</b>");
}

// Forward skips one run and then the blanks behind it; backward skips blanks first and then one
// run. From byte 15 back, that passes the tab and "baz" and ends at 11.
TEST(TextEditor, WordMovesStopAtRunsOfOneKindAndAtLineEnds) {
    //                  0123456789012345678
    const Lines lines = {"  foo_bar, baz\t\xE2\x82\xACuro", "x"};
    struct Case { TextPos from; bool forward; TextPos to; };
    const Case cases[] = {
        {{0, 0}, true, {0, 2}},    // blanks first: only the blanks
        {{0, 2}, true, {0, 9}},    // foo_bar
        {{0, 9}, true, {0, 11}},   // "," and the blank after it
        {{0, 11}, true, {0, 15}},  // baz and the tab
        {{0, 15}, true, {0, 21}},  // €uro: bytes from 0x80 on are word bytes
        {{0, 21}, true, {1, 0}},   // the line end steps to the next line
        {{1, 1}, true, {1, 1}},    // the document's end stays
        {{0, 21}, false, {0, 15}},
        {{0, 15}, false, {0, 11}},
        {{0, 11}, false, {0, 9}},
        {{0, 9}, false, {0, 2}},
        {{0, 2}, false, {0, 0}},
        {{1, 0}, false, {0, 21}},
        {{0, 0}, false, {0, 0}},
    };
    Editing e(lines);
    for (const auto& c : cases)
        EXPECT_EQ(e.editor.wordBoundary(c.from, c.forward), c.to)
            << c.from.line << ":" << c.from.byte << (c.forward ? " forward" : " backward");
    // Byte 5 lies inside foo_bar, which covers bytes 2 to 9. A position that touches no word gives
    // an empty range at that position.
    EXPECT_EQ(e.editor.wordAt({0, 5}), (TextRange{{0, 2}, {0, 9}}));
    EXPECT_EQ(e.editor.wordAt({0, 10}), (TextRange{{0, 10}, {0, 10}}));  // between "," and the blank
    EXPECT_EQ(e.editor.wordAt({0, 17}), (TextRange{{0, 15}, {0, 21}}));
}

TEST(TextEditor, FindWrapsRoundAndIgnoresTheCaseOfAsciiLettersOnly) {
    Editing e({"<Invoice>", "<cbc:Note>first NEEDLE</cbc:Note>", "<x/>", "<n>needle two, \xC3\x89t\xC3\xA9</n>"});
    struct Step { const char* needle; bool backward; std::optional<TextRange> found; };
    const Step steps[] = {
        {"Needle", false, TextRange{{1, 16}, {1, 22}}},
        {"Needle", false, TextRange{{3, 3}, {3, 9}}},
        {"Needle", false, TextRange{{1, 16}, {1, 22}}},  // round to the first again
        {"Needle", true, TextRange{{3, 3}, {3, 9}}},     // and back
        {"\xC3\xA9t\xC3\xA9", false, std::nullopt},       // É is not é
        {"\xC3\x89T\xC3\xA9", false, TextRange{{3, 15}, {3, 20}}},
        {"absent", false, std::nullopt},
        {"a\nb", false, std::nullopt},
        {"", false, std::nullopt},
    };
    // A hit is selected, so the next search starts from it and the steps depend on their order. A
    // failed search leaves the selection as it was.
    for (const auto& s : steps) {
        const auto found = e.editor.find(s.needle, s.backward);
        EXPECT_EQ(found, s.found) << s.needle;
        if (found) e.editor.select(found->start, found->end);
    }
    // The part of the starting line before the caret is searched last.
    Editing one({"ab ab"}, {0, 1});
    // The caret stands inside the first "ab", so the hit must be the one at 3. From byte 4 no
    // match starts ahead, and the search comes round to byte 0.
    EXPECT_EQ(one.editor.find("ab", false), (TextRange{{0, 3}, {0, 5}}));
    one.editor.moveCaret({0, 4}, false);
    EXPECT_EQ(one.editor.find("ab", false), (TextRange{{0, 0}, {0, 2}}));
    EXPECT_EQ(one.editor.find("ab", true), (TextRange{{0, 3}, {0, 5}}));  // it starts before the caret
}

TEST(TextEditor, ColumnsFollowTabsAndVerticalMovesKeepTheirColumn) {
    Editing e({"ab\tcd", "x", "0123456789012", "\xC3\xA9t\xC3\xA9"});
    // Column 9 of "ab<tab>cd" is after the c; a tab runs from column 2 to 8 and
    // a column inside it goes to its nearer side.
    EXPECT_EQ(e.editor.byteNearColumn(0, 9), 4u);
    EXPECT_EQ(e.editor.byteNearColumn(0, 4), 2u);
    // Column 5 is three columns from either side of the tab; the tie goes to the far side.
    EXPECT_EQ(e.editor.byteNearColumn(0, 5), 3u);
    EXPECT_EQ(e.editor.columnOf({0, 3}), 8u);
    EXPECT_EQ(e.editor.byteNearColumn(3, 2), 3u);  // two characters, three bytes
    // Down from column 9 over a short line and back to column 9.
    e.editor.moveCaret({0, 4}, false);
    // "x" has no column 9, so the caret stops at its end, but the column aimed for is remembered
    // for the next move.
    e.editor.moveVertically(1, false);
    EXPECT_EQ(e.editor.caret(), (TextPos{1, 1}));
    e.editor.moveVertically(1, false);
    EXPECT_EQ(e.editor.caret(), (TextPos{2, 9}));
    e.editor.moveVertically(-2, true);
    EXPECT_EQ(e.editor.caret(), (TextPos{0, 4}));
    EXPECT_EQ(e.editor.anchor(), (TextPos{2, 9}));
    // Moving further up than there are lines stops at the first one and keeps the column.
    e.editor.moveVertically(-5, false);
    EXPECT_EQ(e.editor.caret(), (TextPos{0, 4}));
    // Wrapped at 5 columns: line 2 takes rows 4, 5 and 6; moving by rows stays in it.
    e.editor.columns().setWrapWidth(5);
    e.editor.moveCaret({2, 1}, false);
    e.editor.moveVertically(1, false);
    EXPECT_EQ(e.editor.caret(), (TextPos{2, 6}));
    e.editor.moveVertically(1, false);
    EXPECT_EQ(e.editor.caret(), (TextPos{2, 11}));
    e.editor.moveVertically(1, false);
    EXPECT_EQ(e.editor.caret(), (TextPos{3, 2}));  // after the two bytes of the first character
}
