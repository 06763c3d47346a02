/*
 * Edits a DocumentText and keeps a caret, a selection, an undo history and a column layout in step
 * with it. Inserting and deleting go through edit, which clamps the range, has replaceRange change
 * text and layout together, and records the bytes removed and inserted; undo and redo feed those
 * records back to replaceRange. After its own changes the editor stores the text's revision, so a
 * different revision means the text changed elsewhere, and edit, undo and redo then reset first.
 * Ranges that span lines are held as one string with '\n' between lines.
 */
#include "documents/TextEditor.h"

#include "base/Ascii.h"
#include "base/Utf8.h"

#include <algorithm>
#include <functional>

namespace kivora {

namespace {

bool isSpace(unsigned char b) { return b == ' ' || b == '\t'; }
// Bytes from 0x80 on belong to words, so word moves stop only at ASCII.
bool isWordByte(unsigned char b) {
    return b >= 0x80 || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
}

// Find compares ASCII letters in either case.
struct FoldHash {
    // Characters that FoldEqual treats as equal must hash alike, or the searcher would skip past
    // matches, so both fold with upperAscii.
    std::size_t operator()(char c) const { return std::hash<char>{}(upperAscii(c)); }
};
struct FoldEqual {
    bool operator()(char a, char b) const { return upperAscii(a) == upperAscii(b); }
};

} // namespace

// ---- the lines ----

void TextEditor::setDocumentText(DocumentText* text) {
    text_ = text;
    reset();
}

// Rebuilds the layout from the text and drops both histories, because their positions describe the
// text as it was. Caret and anchor stay where they were as far as the new lines allow.
void TextEditor::reset() {
    lines_.reset(text_ ? text_->count() : 0, lineOf());
    revision_ = text_ ? text_->revision() : 0;
    undo_.clear();
    redo_.clear();
    lastMerge_ = Merge::None;
    caret_ = clamp(caret_);
    anchor_ = clamp(anchor_);
    desiredValid_ = false;
}

// Every change made here stores the new revision, so a mismatch comes from a change made
// elsewhere. Without a text, the layout counts as stale unless it has no lines.
bool TextEditor::stale() const {
    if (!text_) return lines_.count() != 0;
    return text_->revision() != revision_ || lines_.count() != text_->count();
}

TextPos TextEditor::clamp(TextPos pos) const {
    const std::size_t n = lineCount();
    if (n == 0) return {};
    pos.line = std::min(pos.line, n - 1);
    pos.byte = utf8::snap(line(pos.line), pos.byte);
    return pos;
}

TextPos TextEditor::documentEnd() const {
    const std::size_t n = lineCount();
    return n ? TextPos{n - 1, line(n - 1).size()} : TextPos{};
}

std::uint64_t TextEditor::columnOf(TextPos pos) {
    if (pos.line >= lineCount()) return 0;
    return lines_.columnOf(line(pos.line), pos.line, pos.byte);
}

// Byte position whose column lies closest to the wanted one. If the column falls inside a wide
// character, the nearer edge wins and a tie goes right: for a character over columns 4 to 8,
// column 5 gives its start and column 6 its end.
std::size_t TextEditor::byteNearColumn(std::size_t index, std::uint64_t column) {
    const std::string_view text = line(index);
    const ColumnPos cp = lines_.atColumn(text, index, column);
    if (cp.byte < text.size() && cp.column < column) {
        std::size_t next = cp.byte;
        decodeUtf8(text, next);
        const std::uint64_t end = lines_.columnOf(text, index, next);
        if ((column - cp.column) * 2 >= end - cp.column) return next;
    }
    return cp.byte;
}

// ---- caret and selection ----

void TextEditor::moveCaret(TextPos pos, bool select) {
    caret_ = pos;
    if (!select) anchor_ = pos;
    // An explicit move forgets the column kept for vertical moves and ends the current merge run,
    // so the next typed text becomes an undo step of its own.
    desiredValid_ = false;
    lastMerge_ = Merge::None;
}

void TextEditor::select(TextPos anchor, TextPos caret) {
    anchor_ = anchor;
    moveCaret(caret, true);
}

void TextEditor::selectAll() {
    anchor_ = {};
    caret_ = documentEnd();
    lastMerge_ = Merge::None;
}

// Joins the selected parts of the lines with '\n', whatever line break the file itself uses.
std::string TextEditor::selectedBytes() const {
    if (!hasSelection() || !text_) return {};
    const TextPos s = selectionStart(), e = selectionEnd();
    if (s.line == e.line) return std::string(line(s.line).substr(s.byte, e.byte - s.byte));
    std::string out(line(s.line).substr(s.byte));
    for (std::size_t l = s.line + 1; l < e.line; ++l) {
        out += '\n';
        out += line(l);
    }
    out += '\n';
    out += line(e.line).substr(0, e.byte);
    return out;
}

// ---- moves ----

TextPos TextEditor::characterBefore(TextPos pos) const {
    // Stepping back from byte 0 lands at the end of the line before; at the very start of the
    // document the position is returned unchanged.
    if (pos.byte > 0) return {pos.line, utf8::previous(line(pos.line), pos.byte)};
    if (pos.line > 0) return {pos.line - 1, line(pos.line - 1).size()};
    return pos;
}

TextPos TextEditor::characterAfter(TextPos pos) const {
    if (pos.line >= lineCount()) return pos;
    const std::string_view t = line(pos.line);
    if (pos.byte < t.size()) {
        decodeUtf8(t, pos.byte);
        return pos;
    }
    if (pos.line + 1 < lineCount()) return {pos.line + 1, 0};
    return pos;
}

// Forward skips one run of word bytes or of punctuation and then the blanks after it; backward
// skips blanks first and then one run. In "foo, bar" forward stops are 3, 5 and 8, and backward
// from 8 they are 5, 3 and 0. At a line's edge the move crosses to the neighbouring line and stops
// there.
TextPos TextEditor::wordBoundary(TextPos from, bool forward) const {
    if (from.line >= lineCount()) return from;
    const std::string_view t = line(from.line);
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
    if (i == 0) return from.line > 0 ? TextPos{from.line - 1, line(from.line - 1).size()} : from;
    while (i > 0 && isSpace(static_cast<unsigned char>(t[i - 1]))) --i;
    if (i > 0) {
        const bool word = isWordByte(static_cast<unsigned char>(t[i - 1]));
        while (i > 0 && !isSpace(static_cast<unsigned char>(t[i - 1])) &&
               isWordByte(static_cast<unsigned char>(t[i - 1])) == word)
            --i;
    }
    return {from.line, utf8::snap(t, i)};
}

// Grows in both directions from the position, so a caret just behind a word still gets that word.
// With no word byte on either side the range is empty.
TextRange TextEditor::wordAt(TextPos at) const {
    if (at.line >= lineCount()) return {at, at};
    const std::string_view t = line(at.line);
    std::size_t a = at.byte, b = at.byte;
    while (a > 0 && isWordByte(static_cast<unsigned char>(t[a - 1]))) --a;
    while (b < t.size() && isWordByte(static_cast<unsigned char>(t[b]))) ++b;
    return {{at.line, utf8::snap(t, a)}, {at.line, utf8::snap(t, b)}};
}

// Moves by lines when wrapping is off and by wrapped rows otherwise, stopping at the first or last
// one. desiredColumn_ is taken at the first of several vertical moves and reused by the next, so
// passing through a short line doesn't lose the column.
void TextEditor::moveVertically(std::int64_t rows, bool select) {
    const std::size_t n = lineCount();
    TextPos to;
    if (n != 0) {
        const TextPos from = caret_;
        const std::uint64_t col = columnOf(from);
        const std::uint64_t wrap = lines_.wrapWidth();
        if (wrap == 0) {
            if (!desiredValid_) desiredColumn_ = col;
            const auto target = static_cast<std::size_t>(std::clamp<std::int64_t>(
                static_cast<std::int64_t>(from.line) + rows, 0, static_cast<std::int64_t>(n) - 1));
            to = {target, byteNearColumn(target, std::min(desiredColumn_, lines_.columns(target)))};
        } else {
            // A caret at the very end of a full last row still belongs to that row: with wrap 80,
            // column 160 of a two-row line gives row 1, not 2, and a desired column of 80.
            const std::uint64_t r = std::min(col / wrap, lines_.rowsOf(from.line) - 1);
            if (!desiredValid_) desiredColumn_ = col - r * wrap;
            const auto total = static_cast<std::int64_t>(lines_.rowCount());
            const auto row = static_cast<std::uint64_t>(
                std::clamp<std::int64_t>(static_cast<std::int64_t>(lines_.firstRow(from.line) + r) + rows, 0, total - 1));
            const std::size_t target = lines_.lineAtRow(row);
            const std::uint64_t tr = row - lines_.firstRow(target);
            std::uint64_t x = desiredColumn_;
            if (tr + 1 < lines_.rowsOf(target)) x = std::min(x, wrap - 1);  // stay on this row, not the next one's start
            to = {target, byteNearColumn(target, std::min(tr * wrap + x, lines_.columns(target)))};
        }
    }
    moveCaret(to, select);
    // moveCaret has just cleared the flag, so it must be set again after that call for the next
    // vertical move to keep the column.
    desiredValid_ = true;
}

// ---- edits ----

std::string TextEditor::normaliseBreaks(std::string_view text) {
    // Turns CR LF and lone CR into '\n', so "a\r\nb\rc" becomes "a\nb\nc"; replaceRange splits at
    // '\n' only.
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

TextPos TextEditor::endOfInserted(TextPos start, std::string_view text) {
    const std::size_t breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (breaks == 0) return {start.line, start.byte + text.size()};
    return {start.line + breaks, text.size() - text.rfind('\n') - 1};
}

// Replaces the range in text and layout and returns the end of the new text. It neither clamps nor
// records history, so callers must pass positions that exist in the current text.
TextPos TextEditor::replaceRange(TextPos from, TextPos to, std::string_view text, std::string* removed) {
    if (to < from) std::swap(from, to);
    if (from.line == to.line && text.find('\n') == std::string_view::npos) {
        // Copied before editLine, because the view into the line is not valid once the line
        // changes, and the layout needs the old bytes afterwards.
        const std::string old(line(from.line).substr(from.byte, to.byte - from.byte));
        text_->editLine(from.line, from.byte, to.byte - from.byte, text);
        lines_.edited(line(from.line), from.line, from.byte, old, text);
        revision_ = text_->revision();
        if (removed) *removed = old;
        return {from.line, from.byte + text.size()};
    }
    const std::string_view first = line(from.line), last = line(to.line);
    if (removed) {
        if (from.line == to.line) {
            removed->assign(first.substr(from.byte, to.byte - from.byte));
        } else {
            removed->assign(first.substr(from.byte));
            for (std::size_t l = from.line + 1; l < to.line; ++l) {
                *removed += '\n';
                *removed += line(l);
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
    // Must be worked out before the kept head and tail are joined on, while the parts hold only
    // the inserted text. Putting "x\ny" into "abcd" at byte 2 ends at byte 1 of the next line, and
    // the lines become "abx" and "ycd".
    const TextPos end{from.line + parts.size() - 1,
                      parts.size() == 1 ? from.byte + parts[0].size() : parts.back().size()};
    parts.front().insert(0, first.substr(0, from.byte));
    parts.back().append(last.substr(to.byte));
    const std::size_t oldCount = to.line - from.line + 1, newCount = parts.size();
    text_->replaceLines(from.line, oldCount, std::move(parts));
    lines_.replaced(lineOf(), from.line, oldCount, newCount);
    revision_ = text_->revision();
    return end;
}

// Single entry for recorded changes. Returns false, leaving the history as it is after any reset,
// when there is no text or nothing would change.
bool TextEditor::edit(TextPos from, TextPos to, std::string_view text, Merge merge) {
    if (!text_) return false;
    if (stale()) reset();
    from = clamp(from);
    to = clamp(to);
    if (to < from) std::swap(from, to);
    if (from == to && text.empty()) return false;
    if (lineCount() == 0) {
        // Typing into an empty document makes its first line.
        text_->replaceLines(0, 0, {std::string()});
        lines_.replaced(lineOf(), 0, 0, 1);
        revision_ = text_->revision();
    }
    Edit ed{from, {}, std::string(text), caret_, anchor_};
    const TextPos end = replaceRange(from, to, text, &ed.removed);
    // The undone edits hold positions from before this change, so they can no longer be replayed.
    redo_.clear();
    bool merged = false;
    if (merge != Merge::None && merge == lastMerge_ && !undo_.empty()) {
        Edit& last = undo_.back();
        // Typing joins the last step only if it replaced nothing and starts exactly where that
        // step's insertion ends.
        if (merge == Merge::Typing && ed.removed.empty() && endOfInserted(last.start, last.inserted) == from) {
            last.inserted += ed.inserted;
            merged = true;
        } else if (merge == Merge::Backspace && last.inserted.empty() && ed.inserted.empty() && to == last.start) {
            // Backspace removes leftwards, so the new bytes go in front and the step's start moves
            // back: deleting "b" and then "a" leaves "ab" as one step.
            last.removed.insert(0, ed.removed);
            last.start = from;
            merged = true;
        } else if (merge == Merge::Delete && last.inserted.empty() && ed.inserted.empty() && from == last.start) {
            // Forward delete keeps its start while following bytes move up to it, so they are
            // added behind.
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
    lastMerge_ = merge;
    return true;
}

bool TextEditor::insertText(std::string_view text) {
    return edit(selectionStart(), selectionEnd(), normaliseBreaks(text), Merge::None);
}

bool TextEditor::deleteSelection() {
    return hasSelection() && edit(selectionStart(), selectionEnd(), {}, Merge::None);
}

// Swaps the inserted text back for the removed text and restores caret and anchor from before the
// edit. If the text changed elsewhere, the recorded positions no longer fit, so the history is
// dropped and nothing is undone.
bool TextEditor::undo() {
    if (stale()) {
        reset();
        return false;
    }
    if (undo_.empty()) return false;
    Edit ed = std::move(undo_.back());
    undo_.pop_back();
    replaceRange(ed.start, endOfInserted(ed.start, ed.inserted), ed.removed, nullptr);
    caret_ = clamp(ed.caretBefore);
    anchor_ = clamp(ed.anchorBefore);
    redo_.push_back(std::move(ed));
    lastMerge_ = Merge::None;
    desiredValid_ = false;
    return true;
}

// Mirror of undo: finds the range the restored text covers and puts the inserted text back,
// leaving the caret behind it without a selection.
bool TextEditor::redo() {
    if (stale()) {
        reset();
        return false;
    }
    if (redo_.empty()) return false;
    Edit ed = std::move(redo_.back());
    redo_.pop_back();
    caret_ = anchor_ = replaceRange(ed.start, endOfInserted(ed.start, ed.removed), ed.inserted, nullptr);
    undo_.push_back(std::move(ed));
    lastMerge_ = Merge::None;
    desiredValid_ = false;
    return true;
}

// ---- find ----

bool TextEditor::findFrom(std::string_view needle, TextPos from, bool backward, TextRange& found) const {
    // Visits each line once and the starting line twice, wrapping around the document. Needs at
    // least one line and a non-empty needle, which canFind ensures.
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
        std::size_t at = std::string_view::npos;
        // Restarts one byte after each hit, so overlapping matches count: for "aa" in "aaa" the
        // last match is at 1.
        for (std::size_t next = first(t, lo, hi); next != std::string_view::npos; next = first(t, next + 1, hi)) at = next;
        return at;
    };
    for (std::size_t k = 0; k <= n; ++k) {
        // k == n comes back to the starting line for the part not yet searched.
        const std::size_t index = backward ? (from.line + n - k % n) % n : (from.line + k) % n;
        const std::string_view t = line(index);
        std::size_t at;
        if (!backward) {
            // Forward takes matches starting at from.byte or later; the final visit takes those
            // starting before it. With from.byte 10 and a 3-byte needle the bound is 12, so the
            // last possible start is 9.
            if (k == 0) at = first(t, from.byte, t.size());
            else if (k == n) at = first(t, 0, from.byte + needle.size() - 1);
            else at = first(t, 0, t.size());
        } else {
            // Backward is the reverse: first matches starting before from.byte, and on the final
            // visit those at or after it.
            if (k == 0) at = last(t, 0, from.byte + needle.size() - 1);
            else if (k == n) at = last(t, from.byte, t.size());
            else at = last(t, 0, t.size());
        }
        if (at != std::string_view::npos) {
            found = {{index, at}, {index, utf8::snap(t, at + needle.size())}};
            return true;
        }
    }
    return false;
}

// Lines are searched one at a time without their breaks, so a needle holding CR or LF could not
// match.
bool TextEditor::canFind(std::string_view needle) const {
    return !needle.empty() && lineCount() != 0 && needle.find_first_of("\r\n") == std::string_view::npos;
}

std::optional<TextRange> TextEditor::find(std::string_view needle, bool backward) const {
    if (!canFind(needle)) return std::nullopt;
    TextRange found;
    // Starts at the selection's far edge in the search direction, so repeated finds move on from a
    // selected match. The caret is not moved.
    if (!findFrom(needle, backward ? selectionStart() : selectionEnd(), backward, found)) return std::nullopt;
    return found;
}

} // namespace kivora
