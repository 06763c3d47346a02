#pragma once
// The editing engine of the raw-text view (Memo1), without widgets: caret and
// selection over the document text, edits that go straight to its lines, undo
// and redo that merge runs of typing or deleting into one step, moves by
// character, word and screen row, and find. The view paints what this holds
// and turns keys and clicks into its calls.
//
// Every edit goes straight to the DocumentText lines; the bytes of a line stay
// as they were read until that part of the line is edited (an invalid byte is a
// character of its own). Edits take text with LF breaks only.

#include "documents/DocumentText.h"
#include "documents/TextViewLines.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivora {

// A place in the document text: line index and byte offset in that line (a
// character boundary).
struct TextPos {
    std::size_t line = 0;
    std::size_t byte = 0;
    friend bool operator==(const TextPos&, const TextPos&) = default;
    friend auto operator<=>(const TextPos&, const TextPos&) = default;
};

// A stretch of text from `start` to `end`.
struct TextRange {
    TextPos start, end;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

class TextEditor {
public:
    // How an edit may join the step before it in the undo history: typing goes
    // on after the last typed text, backspacing and deleting go on from where
    // the last one stopped.
    enum class Merge { None, Typing, Backspace, Delete };
    static constexpr std::size_t kUndoLimit = 10000;

    // The lines edited; the editor never owns them.
    void setDocumentText(DocumentText* text);
    DocumentText* documentText() const { return text_; }
    // Takes the lines as they are now (rewritten from outside): measures them
    // afresh and drops the undo history, which no longer fits them.
    void reset();
    // True when the lines changed behind the editor's back since reset() or its own last edit.
    bool stale() const;

    std::size_t lineCount() const { return text_ ? text_->count() : 0; }
    std::string_view line(std::size_t index) const { return text_->line(index); }
    // The document's lines as the column bookkeeping reads them (a line the text
    // no longer has, while the view has not caught up with a change, reads empty).
    TextViewLines::LineAt lineOf() const {
        return [text = text_](std::size_t k) { return k < text->count() ? text->line(k) : std::string_view(); };
    }
    // The column bookkeeping of the lines (widths, wrapping).
    TextViewLines& columns() { return lines_; }
    const TextViewLines& columns() const { return lines_; }
    // The nearest valid place: a line that exists, a character boundary.
    TextPos clamp(TextPos pos) const;
    TextPos documentEnd() const;
    // The column a place starts on, and the boundary nearest to a column (a
    // column inside a tab goes to its nearer side).
    std::uint64_t columnOf(TextPos pos);
    std::size_t byteNearColumn(std::size_t line, std::uint64_t column);

    // ---- caret and selection (anchor == caret: nothing selected) ----
    TextPos caret() const { return caret_; }
    TextPos anchor() const { return anchor_; }
    // Moves the caret; the anchor follows unless `select`. Ends any merging.
    void moveCaret(TextPos pos, bool select);
    void select(TextPos anchor, TextPos caret);
    void selectAll();
    bool hasSelection() const { return anchor_ != caret_; }
    TextPos selectionStart() const { return std::min(anchor_, caret_); }
    TextPos selectionEnd() const { return std::max(anchor_, caret_); }
    // The selected bytes, lines joined by LF.
    std::string selectedBytes() const;

    // ---- moves (places to move the caret to) ----
    // The character boundary before / after a place, across line breaks; the
    // place itself at the start / end of the document.
    TextPos characterBefore(TextPos pos) const;
    TextPos characterAfter(TextPos pos) const;
    // The next word start (forward) or the previous one (backward): a run of
    // word bytes (letters, digits, '_', every byte from 0x80 on) or of other
    // non-blank bytes, with the blanks after it; a line break is a step of its own.
    TextPos wordBoundary(TextPos from, bool forward) const;
    // The word bytes around a place (a double click selects them).
    TextRange wordAt(TextPos at) const;
    // Moves the caret `rows` screen rows up (negative) or down, keeping to the
    // column it had when a run of vertical moves began.
    void moveVertically(std::int64_t rows, bool select);

    // ---- edits; each returns whether the text changed ----
    // Replaces [from, to) by `text` (LF breaks); the caret lands after it.
    bool edit(TextPos from, TextPos to, std::string_view text, Merge merge);
    // Replaces the selection by `text`, whose CR LF and lone CR become LF.
    bool insertText(std::string_view text);
    bool deleteSelection();
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    bool undo();
    bool redo();
    // The next edit starts a step of its own.
    void breakMerge() { lastMerge_ = Merge::None; }

    // Whether there is anything to search: a needle that is not empty and holds
    // no line break, and lines to search in.
    bool canFind(std::string_view needle) const;
    // The next match of `needle` after the selection (before it, backward),
    // wrapping round the document; ASCII letters match either case.
    std::optional<TextRange> find(std::string_view needle, bool backward) const;

    // CR LF and lone CR become LF, the one break edits know.
    static std::string normaliseBreaks(std::string_view text);

private:
    struct Edit {
        TextPos start;
        std::string removed;
        std::string inserted;
        TextPos caretBefore, anchorBefore;
    };

    // The one way text changes: replaces [from, to) by `text` (LF separated).
    TextPos replaceRange(TextPos from, TextPos to, std::string_view text, std::string* removed);
    static TextPos endOfInserted(TextPos start, std::string_view text);
    bool findFrom(std::string_view needle, TextPos from, bool backward, TextRange& found) const;

    DocumentText* text_ = nullptr;
    std::uint64_t revision_ = 0;
    TextViewLines lines_;
    TextPos caret_, anchor_;
    std::uint64_t desiredColumn_ = 0;  // the column vertical moves keep to
    bool desiredValid_ = false;
    std::vector<Edit> undo_, redo_;
    Merge lastMerge_ = Merge::None;
};

} // namespace kivora
