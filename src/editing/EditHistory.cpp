/*
 * Records edits as replaced line ranges and replays them backwards or forwards. A Step copies the
 * text when it opens and compares on destruction; position_ counts the steps now applied,
 * splitting undoable entries from redoable ones. Undo and redo expect the text exactly as the
 * neighbouring step left it.
 */
#include "editing/EditHistory.h"

#include "documents/DocumentText.h"

#include <algorithm>
#include <memory>

namespace kivora {

std::optional<LineChange> lineChangeBetween(const DocumentText& before, const DocumentText& after) {
    const std::size_t n = before.count();
    const std::size_t m = after.count();
    std::size_t head = 0;
    while (head < n && head < m && before.line(head) == after.line(head)) ++head;
    if (head == n && head == m) return std::nullopt;
    // The tail stops short of the head, so repeated lines are not counted twice: from "a" to "a,
    // a", head is 1, tail 0, and one line is inserted at 1.
    std::size_t tail = 0;
    while (tail < n - head && tail < m - head && before.line(n - 1 - tail) == after.line(m - 1 - tail)) ++tail;
    LineChange change;
    change.first = head;
    for (std::size_t i = head; i < n - tail; ++i) change.before.emplace_back(before.line(i));
    for (std::size_t i = head; i < m - tail; ++i) change.after.emplace_back(after.line(i));
    return change;
}

EditHistory::Step::Step(EditHistory& history, DocumentText& text) : history_(history), text_(text) {
    // Only the outermost open Step takes a copy, so nested ones end without recording and their
    // edits join its single entry.
    if (history_.open_++ == 0) before_ = std::make_unique<DocumentText>(text);
}

EditHistory::Step::~Step() {
    --history_.open_;
    if (!before_) return;
    try {
        if (auto change = lineChangeBetween(*before_, text_))
            history_.record(std::move(*change), std::move(undone), std::move(redone));
    } catch (...) {
        // Without memory for the record the edit stays, and nothing of the history can be trusted.
        history_.forget();
    }
}

void EditHistory::record(LineChange change, std::function<void()> undone, std::function<void()> redone) {
    steps_.resize(position_);  // a new edit ends what could be redone
    // A saved state among the dropped steps can no longer be reached; one at position_ itself
    // still can.
    if (saved_ && *saved_ > position_) saved_.reset();
    steps_.push_back({std::move(change), std::move(undone), std::move(redone)});
    ++position_;
}

bool EditHistory::undo(DocumentText& text, const std::function<void()>& otherwise) {
    if (!canUndo()) return false;
    Entry& e = steps_[position_ - 1];
    text.replaceLines(e.change.first, e.change.after.size(), e.change.before);
    --position_;
    // The callback runs after text and position have both moved.
    if (e.undone) e.undone();
    else if (otherwise) otherwise();
    return true;
}

bool EditHistory::redo(DocumentText& text, const std::function<void()>& otherwise) {
    if (!canRedo()) return false;
    Entry& e = steps_[position_];
    text.replaceLines(e.change.first, e.change.before.size(), e.change.after);
    ++position_;
    if (e.redone) e.redone();
    else if (otherwise) otherwise();
    return true;
}

void EditHistory::reset() {
    steps_.clear();
    position_ = 0;
    // The present text counts as the saved one, whereas forget() leaves no saved position.
    saved_ = 0;
}

void EditHistory::forget() {
    steps_.clear();
    position_ = 0;
    saved_.reset();
}

} // namespace kivora
