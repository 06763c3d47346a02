#pragma once
// The party boxes Edit1 … Edit10 as editors of the document text: finishing a
// box (Enter, or leaving it for another control of the window) rewrites its
// line of the document text. Holds which boxes were typed in and not yet
// finished, and the watcher that sees a box being left.

#include <QObject>

#include <array>
#include <memory>

class QLineEdit;

namespace kivora {

class DocumentText;
class PaneHost;

class PartyBoxes final : public QObject {
    Q_OBJECT
public:
    // boxes: Edit1 … Edit10; text: the document text they rewrite. The boxes
    // and the text outlive this object.
    PartyBoxes(PaneHost& host, const std::array<QLineEdit*, 10>& boxes, DocumentText& text);
    ~PartyBoxes() override;

    // Edit1EditingDone … Edit10EditingDone: the box's text into its line.
    void partyBoxDone(int editNumber);
    // The boxes typed in but not yet finished, finished now.
    void finishPendingPartyEdits();
    // EditN was typed in since it was last finished.
    bool partyTyped(int editNumber) const { return typed_.at(static_cast<std::size_t>(editNumber)); }

signals:
    // A box's line of the document text was rewritten.
    void documentEdited();

private:
    QLineEdit* box(int editNumber) const { return boxes_[static_cast<std::size_t>(editNumber - 1)]; }

    PaneHost& host_;
    std::array<QLineEdit*, 10> boxes_;
    DocumentText& text_;
    std::array<bool, 11> typed_{};  // by box number; 0 unused
    bool running_ = false;          // a box's handler is running
    // Watches the boxes for leaving them; released with this object, before
    // the boxes themselves, so no late focus change reaches a handler.
    std::unique_ptr<QObject> watcher_;
};

} // namespace kivora
