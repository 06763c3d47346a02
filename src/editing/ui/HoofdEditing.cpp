// Main window: party edits, attachment block edits, expert mode and saving.
#include "base/Files.h"
#include "app/ui/Hoofd.h"
#include "documents/DocumentText.h"
#include "documents/ui/DocumentView.h"
#include "editing/AttachmentBlock.h"
#include "editing/PartyEdit.h"
#include "editing/SaveDocument.h"
#include "pdf/ui/PdfSurfaceWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPalette>
#include <QToolButton>

#include <filesystem>
#include <functional>

namespace kivora {

namespace {

const char* const kNotPdf = "The chosen file is not a PDF.";
const char* const kNoPages = "The PDF document has no pages.";
const char* const kUnsaved = "The document has unsaved changes. Discard them?";

// Keeps a tool button disabled while its handler runs, and enables it on every way out.
class DisabledWhileRunning {
public:
    // A disabled button cannot be clicked again while its handler processes events. The button
    // must outlive this object.
    explicit DisabledWhileRunning(QToolButton* button) : button_(button) { button_->setEnabled(false); }
    ~DisabledWhileRunning() { button_->setEnabled(true); }
    DisabledWhileRunning(const DisabledWhileRunning&) = delete;
    DisabledWhileRunning& operator=(const DisabledWhileRunning&) = delete;

private:
    QToolButton* button_;
};

// The normal arrow for a question asked while the busy cursor shows.
class ArrowWhileAsking {
public:
    // Remembers whether a busy cursor was showing, because the destructor may only take back an
    // override that was pushed here; restoring without one would remove somebody else's.
    ArrowWhileAsking() : active_(QApplication::overrideCursor() != nullptr) {
        if (active_) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowWhileAsking() {
        if (active_) QApplication::restoreOverrideCursor();
    }
    ArrowWhileAsking(const ArrowWhileAsking&) = delete;
    ArrowWhileAsking& operator=(const ArrowWhileAsking&) = delete;

private:
    bool active_;
};

// Reports leaving a party box: its focus moving elsewhere. A focus-out because
// the window itself was left (another program, a message box) or a popup
// opened (a menu) is not leaving the box.
class PartyBoxWatcher final : public QObject {
public:
    explicit PartyBoxWatcher(std::function<void(QObject*)> left) : left_(std::move(left)) {}
    // Returns false for every event, so the box still gets its own focus handling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) left_(watched);
        }
        return false;
    }

private:
    std::function<void(QObject*)> left_;
};

QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The whole removal of the attachment block: the scan, the deletion of a bare
// block and, when deleted, the preview emptied. Returns the scan's bounds.
AttachmentBounds removeAttachment(TForm1& form) {
    // Also runs as part of replacing the PDF, so the remove button is off during that too.
    DisabledWhileRunning off(form.SB_RemovePDF);
    const AttachmentBounds bounds = scanAttachmentBounds(form.documentText);
    // The preview, the temporary file and the changed flag are touched only when lines were really
    // deleted; a block that was left alone keeps its preview.
    if (removeAttachmentBlock(form.documentText, bounds)) {
        form.Memo1->refresh();
        form.documentChanged = true;
        if (form.PdfDocument) form.releasePdfDocument();
        form.vsPDF->discardBitmap();
        deleteFileQuietly(form.TempPdfFile);
    }
    // Returned even when nothing was removed, as SB_ReplacePDFClick needs the bounds to place the
    // new block.
    return bounds;
}

void setButtonColour(QToolButton* button, const QColor& colour) {
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, colour);
    button->setPalette(p);
}

} // namespace

void TForm1::setupEditing() {
    auto* watcher = new PartyBoxWatcher([this](QObject* box) {
        for (int n = 1; n <= 10; ++n)
            if (edit(n) == box) guard([&] { partyBoxDone(n); });
    });
    // The watcher has no Qt parent; this member holds it. It is also the context object of the box
    // connections below, so they end when it is destroyed.
    partyBoxWatcher.reset(watcher);
    for (int n = 1; n <= 10; ++n) {
        QLineEdit* box = edit(n);
        box->installEventFilter(watcher);
        // Enter finishes a box although the focus stays in it, so it needs its own way to
        // partyBoxDone beside the event filter.
        connect(box, &QLineEdit::returnPressed, watcher, [this, n] { guard([&] { partyBoxDone(n); }); });
        // QLineEdit sends textEdited for the user's typing but not for setText, so filling the
        // boxes from a document does not mark them as pending.
        connect(box, &QLineEdit::textEdited, watcher, [this, n] { partyTyped[n] = true; });
    }
    connect(Memo1, &DocumentView::textEdited, this, [this] { documentChanged = true; });
    connect(SB_RemovePDF, &QToolButton::clicked, this, [this] { guard([&] { SB_RemovePDFClick(); }); });
    connect(SB_ReplacePDF, &QToolButton::clicked, this, [this] { guard([&] { SB_ReplacePDFClick(); }); });
    connect(SB_ExpertMode, &QToolButton::clicked, this, [this] { guard([&] { SB_ExpertModeClick(); }); });
    connect(CB_Wordwrap, &QCheckBox::toggled, this, [this] { guard([&] { CB_WordwrapChange(); }); });
    connectHandler(MI_Save, &TForm1::MI_SaveClick);
    connectHandler(MI_SaveAs, &TForm1::MI_SaveAsClick);
}

// ---- party boxes ----

void TForm1::partyBoxDone(int editNumber) {
    if (partyEditRunning) return;  // a message box of this handler moved the focus
    partyEditRunning = true;
    // Clears the flag on every way out, exceptions included; if it stayed set, all later box edits
    // would be ignored.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{partyEditRunning};
    QLineEdit* box = edit(editNumber);
    // Cleared before the edit is tried, so an edit that fails is not tried and reported again by
    // finishPendingPartyEdits.
    partyTyped[editNumber] = false;
    std::string text = box->text().toStdString();
    // Boxes 5 and 10 are the VAT numbers of the two parties. The normalised text is put back in
    // the box so that it shows what is passed on; setText does not mark the box as typed again.
    if (editNumber == 5 || editNumber == 10) {
        text = normaliseVatNumber(text);
        box->setText(fromUtf8(text));
    }
    const PartyEditResult result = editPartyBox(documentText, editNumber, text);
    if (result.changed) {
        Memo1->refresh();
        documentChanged = true;
    }
    if (!result.complete) prompts().information(kPartyEditMessage);
}

void TForm1::Edit1EditingDone() { partyBoxDone(1); }
void TForm1::Edit2EditingDone() { partyBoxDone(2); }
void TForm1::Edit3EditingDone() { partyBoxDone(3); }
void TForm1::Edit4EditingDone() { partyBoxDone(4); }
void TForm1::Edit5EditingDone() { partyBoxDone(5); }
void TForm1::Edit6EditingDone() { partyBoxDone(6); }
void TForm1::Edit7EditingDone() { partyBoxDone(7); }
void TForm1::Edit8EditingDone() { partyBoxDone(8); }
void TForm1::Edit9EditingDone() { partyBoxDone(9); }
void TForm1::Edit10EditingDone() { partyBoxDone(10); }

// Opening a menu does not count as leaving a box, so text typed just before choosing a menu
// command is still pending. Code that saves or discards the document has to call this first.
void TForm1::finishPendingPartyEdits() {
    for (int n = 1; n <= 10; ++n)
        if (partyTyped[n]) guard([&] { partyBoxDone(n); });
}

bool TForm1::mayDiscardChanges() {
    // Must come before the test of documentChanged, because a pending edit may be the only change
    // there is.
    finishPendingPartyEdits();
    if (!documentChanged) return true;
    // Lives until the answer is returned, so the busy cursor comes back after the question.
    ArrowWhileAsking arrow;
    return prompts().confirm(Vertaal(kUnsaved));
}

// ---- attachment block ----

void TForm1::SB_RemovePDFClick() { removeAttachment(*this); }

void TForm1::SB_ReplacePDFClick() {
    DisabledWhileRunning off(SB_ReplacePDF);
    const auto chosen = prompts().chooseOpenFile(Vertaal("Open"), std::string());
    // Cancelling the dialog leaves everything as it was; only the button is enabled again.
    if (!chosen) return;
    BusyCursor busy;
    // Lets the window repaint before the long work starts. Other events run here as well, which is
    // why the button is already disabled.
    QApplication::processEvents();
    const std::string path = *chosen;
    // The chosen file is read and opened before anything changes, so a file
    // that cannot be read or is no PDF leaves the document as it was.
    std::string bytes = readFileBytes(path);
    if (!isPdf(bytes)) throw std::runtime_error(Vertaal(kNotPdf));
    auto chosenPdf = std::make_unique<TPDFDoc>();
    chosenPdf->OpenFile(path);
    if (chosenPdf->PageCount() == 0) throw std::runtime_error(Vertaal(kNoPages));

    // The old block goes only after the new file has passed every check above; its bounds tell
    // insertAttachmentBlock where the new one belongs.
    const AttachmentBounds bounds = removeAttachment(*this);
    std::vector<std::string> block =
        attachmentBlockLines(std::filesystem::path(path).filename().string(), bytes);
    // The file's contents are no longer needed once the block's lines exist, so they are dropped
    // before the insert.
    bytes = std::string();
    if (insertAttachmentBlock(documentText, bounds, std::move(block))) {
        Memo1->refresh();
        documentChanged = true;
    }
    releasePdfDocument();
    // The document opened for the check becomes the previewed one, so the file is not opened a
    // second time.
    PdfDocument = std::move(chosenPdf);
    showFirstPage();
}

// ---- the raw-text view ----

void TForm1::SB_ExpertModeClick() {
    // Caption, colours and the read-only state all follow this flag, so both branches must set the
    // full group.
    expertMode = !expertMode;
    if (expertMode) {
        setButtonColour(SB_ExpertMode, QColor(0, 128, 0));
        SB_ExpertMode->setText(fromUtf8(Vertaal("Expert MODE") + ": " + Vertaal("ON")));
        Memo1->setReadOnly(false);
        Memo1->setExpertColours(true);
        prompts().information(
            Vertaal("Expert Mode is on.") + "\r\r" +
            Vertaal("WARNING: You can damage the internal structure of the UBL/PePPoL-file and make cripple the "
                    "document.") +
            "\r" + Vertaal("Make sure that you always have a backup or work on a copy of the original file.") + "\r\r" +
            Vertaal("Nor the author, nor the application can be held responsible for data loss."));
    } else {
        SB_ExpertMode->setText(fromUtf8(Vertaal("Expert MODE") + ": " + Vertaal("OFF")));
        setButtonColour(SB_ExpertMode, QColor(192, 192, 192));
        Memo1->setReadOnly(true);
        Memo1->setExpertColours(false);
    }
}

// Only the wrapping changes: the document text, edits included, stays as it is.
void TForm1::CB_WordwrapChange() { Memo1->setNoWordWrap(CB_Wordwrap->isChecked()); }

// ---- saving ----

void TForm1::MI_SaveClick() {
    // Done before the text is written, or the last typed box would be missing from the file.
    finishPendingPartyEdits();
    if (CurrentFile.empty()) return;  // no document was opened
    BusyCursor busy;
    saveDocumentText(documentText, CurrentFile);
    // Reached only when saving succeeded: saveDocumentText throws on failure, and the document
    // then still counts as changed.
    documentChanged = false;
}

void TForm1::MI_SaveAsClick() {
    finishPendingPartyEdits();
    const auto chosen = prompts().chooseSaveFile(std::string(), std::string(), SaveDialog1FileName);
    if (!chosen) return;
    // Keeps the name as chosen, without an added ".xml", and offers it the next time the dialog
    // opens.
    SaveDialog1FileName = *chosen;
    BusyCursor busy;
    saveDocumentText(documentText, saveAsName(*chosen));
    documentChanged = false;
}

} // namespace kivora
