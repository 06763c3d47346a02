/*
 * Drives an undo history over a small line-based document, then checks how a document's declared
 * encoding is found and applied to element text. A step is a scoped handle: edits made to the text
 * while it lives become one undoable unit once it goes out of scope, which is why the edits sit in
 * bare blocks. Undo and redo take that same text, change it in place and return false when no step
 * is left in their direction. The encoding tests need no history; they go from declaration to enum
 * value, and from text to bytes and back.
 */
#include "editing/EditHistory.h"

#include "documents/DocumentText.h"
#include "editing/DocumentEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kivora;

namespace {

DocumentText textOf(const std::string& bytes) {
    DocumentText t;
    t.loadBytes(bytes);
    return t;
}

} // namespace

TEST(EditHistoryTest, LineChangeIsTheRunBetweenCommonStartAndEnd) {
    const DocumentText a = textOf("1\n2\n3\n4\n");
    struct Case {
        const char* after;
        std::size_t first;
        std::vector<std::string> before, now;
    };
    const Case cases[] = {
        {"1\nX\n3\n4\n", 1, {"2"}, {"X"}},
        {"1\n4\n", 1, {"2", "3"}, {}},
        {"1\n2\nA\nB\n3\n4\n", 2, {}, {"A", "B"}},
        {"0\n1\n2\n3\n4\n", 0, {}, {"0"}},
        {"1\n2\n3\n4\n5\n", 4, {}, {"5"}},
    };
    for (const Case& c : cases) {
        const auto change = lineChangeBetween(a, textOf(c.after));
        ASSERT_TRUE(change) << c.after;
        EXPECT_EQ(change->first, c.first) << c.after;
        EXPECT_EQ(change->before, c.before) << c.after;
        EXPECT_EQ(change->after, c.now) << c.after;
    }
    // Equal texts give an empty result, not a change with two empty lists.
    EXPECT_FALSE(lineChangeBetween(a, textOf("1\n2\n3\n4\n")));
}

TEST(EditHistoryTest, UndoAndRedoWalkTheStepsAndTheSavedStateFollows) {
    DocumentText t = textOf("a\nb\nc\n");
    const auto original = t.lines();
    EditHistory h;
    EXPECT_TRUE(h.atSavedState());
    EXPECT_FALSE(h.canUndo());
    {
        const auto step = h.step(t);
        t.replace(1, "B");
        {
            const auto inner = h.step(t);  // part of the outer step
            t.insert(3, "d");
        }
    }
    EXPECT_FALSE(h.atSavedState());
    {
        const auto step = h.step(t);
        t.remove(0);
    }
    { const auto nothing = h.step(t); }  // no change: no step
    // The lines are now B, c, d. Had the empty step been recorded, the first undo below would
    // leave them so instead of bringing "a" back.
    const auto edited = t.lines();
    ASSERT_TRUE(h.undo(t));
    EXPECT_EQ(t.lines(), (std::vector<std::string>{"a", "B", "c", "d"}));
    ASSERT_TRUE(h.undo(t));
    EXPECT_EQ(t.lines(), original);
    EXPECT_TRUE(h.atSavedState());
    EXPECT_FALSE(h.undo(t));
    ASSERT_TRUE(h.redo(t));
    ASSERT_TRUE(h.redo(t));
    EXPECT_EQ(t.lines(), edited);
    EXPECT_FALSE(h.redo(t));

    // Saved here; one undo leaves the saved state, a new edit ends the redo.
    h.markSaved();
    ASSERT_TRUE(h.undo(t));
    EXPECT_FALSE(h.atSavedState());
    {
        const auto step = h.step(t);
        t.replace(0, "x");
    }
    EXPECT_FALSE(h.canRedo());
    EXPECT_FALSE(h.atSavedState());
    // This returns to a, B, c, d, but the save was made on B, c, d, and the edit to "x" dropped
    // the step that led there.
    ASSERT_TRUE(h.undo(t));
    EXPECT_FALSE(h.atSavedState());  // the saved text is out of reach now

    // Changes made outside drop the steps.
    h.forget();
    EXPECT_FALSE(h.canUndo());
    EXPECT_FALSE(h.atSavedState());
    h.reset();
    EXPECT_TRUE(h.atSavedState());
}

TEST(EditHistoryTest, HooksRunAfterTheirStepOtherwiseTheFallback) {
    DocumentText t = textOf("a\n");
    EditHistory h;
    std::vector<std::string> seen;
    {
        const auto step = h.step(t);
        t.replace(0, "b");
        // Hooks are set through the handle while the step is still open.
        step->undone = [&] { seen.push_back("undone"); };
        step->redone = [&] { seen.push_back("redone"); };
    }
    {
        const auto step = h.step(t);
        t.replace(0, "c");
    }
    const auto fallback = [&] { seen.push_back("fallback"); };
    // The newest step has no hooks, so its undo calls the fallback. The older step then runs its
    // own hooks, and the fallback stays silent for it.
    h.undo(t, fallback);
    h.undo(t, fallback);
    h.redo(t, fallback);
    EXPECT_EQ(seen, (std::vector<std::string>{"fallback", "undone", "redone"}));
}

TEST(DocumentEncodingTest, DeclarationNamesTheEncoding) {
    struct Case {
        const char* declaration;
        DeclaredEncoding encoding;
    };
    // ISO-8859-15 is reported as Ascii: characters past 127 are then written as numeric
    // references, which read the same in both encodings.
    const Case cases[] = {
        {"<?xml version=\"1.0\"?>", DeclaredEncoding::Utf8},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", DeclaredEncoding::Utf8},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>", DeclaredEncoding::Utf8},
        {"<?xml version=\"1.0\" encoding = 'iso-8859-1'?>", DeclaredEncoding::Latin1},
        {"<?xml version=\"1.0\" encoding=\"Windows-1252\"?>", DeclaredEncoding::Windows1252},
        {"<?xml version=\"1.0\" encoding=\"US-ASCII\"?>", DeclaredEncoding::Ascii},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>", DeclaredEncoding::Ascii},
    };
    for (const Case& c : cases) EXPECT_EQ(declaredEncodingOf(c.declaration), c.encoding) << c.declaration;

    // Spread over two lines; a file read with a byte-order mark is UTF-8 whatever it says.
    EXPECT_EQ(declaredEncoding(textOf("<?xml version=\"1.0\"\n encoding=\"ISO-8859-1\"?>\n<a/>\n")),
              DeclaredEncoding::Latin1);
    EXPECT_EQ(declaredEncoding(textOf("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a/>\n")),
              DeclaredEncoding::Utf8);
}

TEST(DocumentEncodingTest, TextRoundTripsThroughEachEncoding) {
    // Holds é and è, which Latin-1 has, the euro sign, which Windows-1252 has as byte 80 hex but
    // Latin-1 lacks, and an emoji beyond both. What an encoding lacks becomes a decimal reference,
    // such as U+20AC as 8364.
    const std::string text = "Caf\xC3\xA9 & <Li\xC3\xA8ge> \xE2\x82\xAC \xF0\x9F\x98\x80";
    struct Case {
        DeclaredEncoding encoding;
        const char* bytes;
    };
    const Case cases[] = {
        {DeclaredEncoding::Utf8, "Caf\xC3\xA9 &amp; &lt;Li\xC3\xA8ge&gt; \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {DeclaredEncoding::Latin1, "Caf\xE9 &amp; &lt;Li\xE8ge&gt; &#8364; &#128512;"},
        {DeclaredEncoding::Windows1252, "Caf\xE9 &amp; &lt;Li\xE8ge&gt; \x80 &#128512;"},
        {DeclaredEncoding::Ascii, "Caf&#233; &amp; &lt;Li&#232;ge&gt; &#8364; &#128512;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeElementText(text, c.encoding), c.bytes);
        EXPECT_EQ(decodeElementText(c.bytes, c.encoding), text);
    }
    // References that cannot be resolved, an unknown name or an empty number, stay in the text as
    // they are.
    EXPECT_EQ(decodeElementText("&#x41;&quot;&apos;&bogus;&#;", DeclaredEncoding::Utf8), "A\"'&bogus;&#;");
}
