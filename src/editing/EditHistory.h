#pragma once
// Undo and redo of the edits the window's commands make to the document text
// (party boxes, attachment block). Every edit is recorded as "lines
// [first, first + before.size()) became `after`", so undoing or redoing it is
// one replacement of lines. The raw-text view keeps an undo of its own; an
// edit made there drops this history (its line numbers no longer hold).
//
// The history also knows whether the text is back at its state when it was
// opened or last saved: undoing every edit leaves the document unchanged.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kivora {

class DocumentText;

struct LineChange {
    std::size_t first = 0;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

// The change between two texts: the lines between their common start and
// their common end; nothing when they are equal.
std::optional<LineChange> lineChangeBetween(const DocumentText& before, const DocumentText& after);

class EditHistory {
public:
    // One command's edits, recorded as one step when the step ends: the text
    // is copied when the step starts and compared when it ends. A step started
    // while another is open is part of the outer one.
    class Step {
    public:
        Step(EditHistory& history, DocumentText& text);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;
        // Run after the step is undone / redone (the window shows the text's values again).
        std::function<void()> undone;
        std::function<void()> redone;

    private:
        EditHistory& history_;
        DocumentText& text_;
        std::unique_ptr<DocumentText> before_;
    };
    [[nodiscard]] std::unique_ptr<Step> step(DocumentText& text) { return std::make_unique<Step>(*this, text); }

    // Records a change already made (the steps' way in).
    void record(LineChange change, std::function<void()> undone = {}, std::function<void()> redone = {});

    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ < steps_.size(); }
    // Takes the last step back / makes the next step again; false when there is
    // none. `otherwise` runs after a step that has no hook of its own.
    bool undo(DocumentText& text, const std::function<void()>& otherwise = {});
    bool redo(DocumentText& text, const std::function<void()>& otherwise = {});

    // A new document (or one just saved): nothing to undo, and the text as it stands is the saved state.
    void reset();
    // The text as it stands was saved.
    void markSaved() { saved_ = position_; }
    // The text was changed by other means: the steps are dropped, and the saved
    // state is out of reach until the next save.
    void forget();
    // The text is as it was opened or last saved, as far as recorded edits tell.
    bool atSavedState() const { return saved_ && *saved_ == position_; }

private:
    struct Entry {
        LineChange change;
        std::function<void()> undone;
        std::function<void()> redone;
    };
    std::vector<Entry> steps_;
    std::size_t position_ = 0;  // steps_[0, position_) are done
    std::optional<std::size_t> saved_ = 0;
    int open_ = 0;  // steps open now
};

} // namespace kivora
