// Main window: the editing commands — the attachment block removed or replaced,
// expert mode, word wrap, saving — and the party boxes wired to the document text.
#include "app/ui/Hoofd.h"

#include "base/Files.h"
#include "documents/DocumentText.h"
#include "base/ui/Controls.h"
#include "documents/ui/DocumentView.h"
#include "editing/AttachmentBlock.h"
#include "editing/SaveDocument.h"
#include "editing/ui/PartyBoxes.h"
#include "pdf/ui/PdfPane.h"

#include <QApplication>
#include <QCheckBox>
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

void setButtonColour(QToolButton* button, const QColor& colour) {
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, colour);
    button->setPalette(p);
}

} // namespace

void TForm1::setupEditing() {
    party_ = std::make_unique<PartyBoxes>(*this, std::array<QLineEdit*, 10>{Edit1, Edit2, Edit3, Edit4, Edit5, Edit6,
                                                                           Edit7, Edit8, Edit9, Edit10},
                                          document_.text);
    connect(party_.get(), &PartyBoxes::documentEdited, this, [this] {
        Memo1->refresh();
        document_.changed = true;
    });
    connect(Memo1, &DocumentView::textEdited, this, [this] { document_.changed = true; });
    connect(SB_RemovePDF(), &QToolButton::clicked, this, [this] { guard([&] { SB_RemovePDFClick(); }); });
    connect(SB_ReplacePDF(), &QToolButton::clicked, this, [this] { guard([&] { SB_ReplacePDFClick(); }); });
    connect(SB_ExpertMode, &QToolButton::clicked, this, [this] { guard([&] { SB_ExpertModeClick(); }); });
    connect(CB_Wordwrap, &QCheckBox::toggled, this, [this] { guard([&] { CB_WordwrapChange(); }); });
    connectHandler(MI_Save, &TForm1::MI_SaveClick);
    connectHandler(MI_SaveAs, &TForm1::MI_SaveAsClick);
}

// ---- party boxes ----

bool TForm1::mayDiscardChanges() {
    finishPendingPartyEdits();
    if (!document_.changed) return true;
    ArrowWhileAsking arrow;
    return prompts().confirm(Vertaal(kUnsaved));
}

// ---- attachment block ----

namespace {

const char* const kNothingToRemove = "This document carries no PDF to remove.";
// Two texts: a language file line cannot hold the semicolon between them.
const char* const kNoPlace = "No place for an attachment was found in this document";
const char* const kNothingChanged = "nothing was changed.";

} // namespace

void TForm1::SB_RemovePDFClick() {
    if (removeShownPdf(document_.text) == AttachmentChange::NothingToRemove) {
        updateAttachmentButtons();
        prompts().information(Vertaal(kNothingToRemove));
        return;
    }
    attachmentChanged();
}

// After an attachment command changed the text: the raw text shown again and
// the preview showing the PDF the text now carries, as the saved file will.
void TForm1::attachmentChanged() {
    Memo1->refresh();
    document_.changed = true;
    deleteTempPdf(document_);
    pdf_->clearPdf();
    std::optional<std::string> pdf = shownPdfOfText(document_.text);
    document_.pdfBytes.reset();
    if (pdf && !pdf->empty()) {
        document_.pdfBytes = std::make_shared<const std::string>(std::move(*pdf));
        try {
            pdf_->showBytes(document_.pdfBytes, document_.tempPdfPath);
        } catch (const std::exception& e) {
            prompts().error(e.what());  // as on opening: the PDF that cannot be shown is reported
        }
    }
    updateAttachmentButtons(pdf.has_value());
}

void TForm1::updateAttachmentButtons(std::optional<bool> embedded) {
    if (!embedded) {
        embedded = false;
        if (document_.kind != DocumentKind::Pdf && !document_.text.empty()) {
            try {
                embedded = shownPdfOfText(document_.text).has_value();
            } catch (const std::exception&) {
                embedded = false;  // text that does not parse carries nothing to remove
            }
        }
    }
    SB_RemovePDF()->setEnabled(*embedded);
}

void TForm1::SB_ReplacePDFClick() {
    DisabledWhileRunning off(SB_ReplacePDF());
    const auto chosen = prompts().chooseOpenFile(Vertaal("Open"), std::string());
    if (!chosen) return;
    BusyCursor busy;
    QApplication::processEvents();
    const std::string path = *chosen;
    // The chosen file is read and opened before anything changes, so a file
    // that cannot be read or is no PDF leaves the document as it was. It is
    // read once: the bytes shown are the bytes embedded.
    auto bytes = std::make_shared<const std::string>(readFileBytes(path));
    if (!isPdf(*bytes)) throw std::runtime_error(Vertaal(kNotPdf));
    auto chosenPdf = std::make_unique<TPDFDoc>();
    chosenPdf->OpenMemory(bytes, path);
    if (chosenPdf->PageCount() == 0) throw std::runtime_error(Vertaal(kNoPages));

    // A PDF file opened itself, or no document, has no place for one.
    AttachmentChange change = AttachmentChange::NoPlace;
    if (document_.kind != DocumentKind::Pdf && !document_.text.empty()) {
        try {
            change = replaceShownPdf(document_.text, std::filesystem::path(path).filename().string(), *bytes);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(Vertaal(e.what()));
        }
    }
    if (change == AttachmentChange::NoPlace) {
        prompts().information(Vertaal(kNoPlace) + "; " + Vertaal(kNothingChanged));
        return;
    }
    // The replacement was checked to carry exactly the chosen bytes: the PDF
    // already opened is the one the text now shows.
    Memo1->refresh();
    document_.changed = true;
    deleteTempPdf(document_);
    document_.pdfBytes = std::move(bytes);
    pdf_->showDocument(std::move(chosenPdf));
    updateAttachmentButtons(true);
}

// ---- the raw-text view ----

void TForm1::SB_ExpertModeClick() {
    expertMode_ = !expertMode_;
    if (expertMode_) {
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
    finishPendingPartyEdits();
    if (document_.path.empty()) return;  // no document was opened
    BusyCursor busy;
    saveDocumentText(document_.text, document_.path);
    document_.changed = false;
}

void TForm1::MI_SaveAsClick() {
    finishPendingPartyEdits();
    const auto chosen = prompts().chooseSaveFile(std::string(), std::string(), SaveDialog1FileName);
    if (!chosen) return;
    SaveDialog1FileName = *chosen;
    BusyCursor busy;
    saveDocumentText(document_.text, saveAsName(*chosen));
    document_.changed = false;
}

} // namespace kivora
