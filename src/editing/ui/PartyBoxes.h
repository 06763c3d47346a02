#pragma once
// The party boxes Edit1 … Edit10 as editors of the document text: finishing a
// box (Enter, or leaving it for another control of the window) writes what the
// user changed in it back into the element its value was read from. A box
// whose text is what the window showed in it writes nothing. Holds the text
// each box was shown with, which boxes were typed in and not yet finished,
// and the watcher that sees a box being left.

#include <QObject>
#include <QString>

#include <array>
#include <memory>

class QLineEdit;

namespace kivora {

class DocumentText;
class EditHistory;
class PaneHost;

// A box that takes no typing, looking like one: read-only, and with the
// window's background in place of the editing background.
void showReadOnly(QLineEdit* box, bool readOnly);

class PartyBoxes final : public QObject {
    Q_OBJECT
public:
    // boxes: Edit1 … Edit10; text: the document text they rewrite; history:
    // where each written change is recorded as one step. All outlive this object.
    PartyBoxes(PaneHost& host, const std::array<QLineEdit*, 10>& boxes, DocumentText& text, EditHistory& history);
    ~PartyBoxes() override;

    // Edit1EditingDone … Edit10EditingDone: the box's change into the document text.
    void partyBoxDone(int editNumber);
    // The boxes typed in but not yet finished, finished now.
    void finishPendingPartyEdits();
    // EditN was typed in since it was last finished.
    bool partyTyped(int editNumber) const { return typed_.at(static_cast<std::size_t>(editNumber)); }
    // The text EditN was last shown with by the window (or written into the document).
    const QString& shownText(int editNumber) const { return shown_.at(static_cast<std::size_t>(editNumber)); }
    // Whether the boxes write into the document (an invoice or credit note is
    // shown); otherwise they are read-only.
    void setWritable(bool writable);

signals:
    // A box's change was written into the document text (or taken back).
    void documentEdited();

private:
    QLineEdit* box(int editNumber) const { return boxes_[static_cast<std::size_t>(editNumber - 1)]; }
    // Shows a value in a box as the window does (not as typing).
    void showValue(int editNumber, const QString& text);

    PaneHost& host_;
    std::array<QLineEdit*, 10> boxes_;
    DocumentText& text_;
    EditHistory& history_;
    std::array<bool, 11> typed_{};     // by box number; 0 unused
    std::array<QString, 11> shown_{};  // by box number; 0 unused
    std::array<bool, 11> userChange_{};  // a textEdited whose textChanged is still to come
    bool running_ = false;             // a box's handler is running
    // Watches the boxes for leaving them; released with this object, before
    // the boxes themselves, so no late focus change reaches a handler.
    std::unique_ptr<QObject> watcher_;
};

} // namespace kivora
