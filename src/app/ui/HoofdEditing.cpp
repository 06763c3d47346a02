// Main window: the editing commands — the attachment block removed or replaced,
// expert mode, word wrap, saving, undo and redo — and the party boxes wired to
// the document text.
#include "app/ui/Hoofd.h"

#include "base/Files.h"
#include "documents/DocumentText.h"
#include "documents/XmlTree.h"
#include "base/ui/Controls.h"
#include "documents/ui/DocumentView.h"
#include "editing/AttachmentBlock.h"
#include "editing/SaveDocument.h"
#include "editing/ui/PartyBoxes.h"
#include "pdf/ExtractPDF.h"
#include "pdf/ui/PdfPane.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QToolButton>

#include <filesystem>
#include <functional>

namespace kivora {

namespace {

const char* const kNotPdf = "The chosen file is not a PDF.";
const char* const kNoPages = "The PDF document has no pages.";
const char* const kUnsaved = "The document has unsaved changes. Discard them?";
const char* const kNotWellFormed = "The document is not well-formed XML (line %1: %2). Save anyway?";
const char* const kReplaceFile = "A file with this name already exists. Replace it?";

// text with "%1" and "%2" replaced by first and second.
std::string fillIn(std::string text, const std::string& first, const std::string& second) {
    if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, first);
    if (const std::size_t at = text.find("%2"); at != std::string::npos) text.replace(at, 2, second);
    return text;
}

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
                                          document_.text, history_);
    party_->setWritable(false);  // until a document is shown
    connect(party_.get(), &PartyBoxes::documentEdited, this, [this] {
        Memo1->refresh();
        followEditHistory();
    });
    connect(Memo1, &DocumentView::textEdited, this, [this] {
        // Typed in the raw-text view, which keeps its own undo: the recorded edits' lines no longer hold.
        history_.forget();
        document_.changed = true;
        refreshWindowTitle();
        textEditedForReadable();
    });
    buildEditMenu();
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
    // Enter keeps the edits.
    return prompts().confirmDefaultNo(Vertaal(kUnsaved));
}

// ---- undo and redo ----

void TForm1::buildEditMenu() {
    MI_Edit = new QMenu(QStringLiteral("&Edit"), this);
    MI_Edit->setObjectName(QStringLiteral("MI_Edit"));
    MI_Edit->menuAction()->setObjectName(QStringLiteral("MI_Edit"));
    menuBar()->insertMenu(MI_Configuration->menuAction(), MI_Edit);
    MI_Undo = MI_Edit->addAction(QStringLiteral("&Undo"));
    MI_Undo->setObjectName(QStringLiteral("MI_Undo"));
    MI_Undo->setShortcut(QKeySequence::Undo);
    MI_Redo = MI_Edit->addAction(QStringLiteral("&Redo"));
    MI_Redo->setObjectName(QStringLiteral("MI_Redo"));
    MI_Redo->setShortcut(QKeySequence::Redo);
    // The menu shows what can be done; the shortcuts stay live and do nothing when there is nothing to do.
    connect(MI_Edit, &QMenu::aboutToShow, this, [this] {
        bool typing = false;
        for (int n = 1; n <= 10; ++n) typing = typing || party_->partyTyped(n);
        MI_Undo->setEnabled(history_.canUndo() || typing);
        MI_Redo->setEnabled(history_.canRedo());
    });
    connect(MI_Edit, &QMenu::aboutToHide, this, [this] {
        MI_Undo->setEnabled(true);
        MI_Redo->setEnabled(true);
    });
    connectHandler(MI_Undo, &TForm1::MI_UndoClick);
    connectHandler(MI_Redo, &TForm1::MI_RedoClick);
}

void TForm1::translateEditMenu() {
    MI_Edit->setTitle(fromUtf8(Vertaal("&Edit")));
    MI_Undo->setText(fromUtf8(Vertaal("&Undo")));
    MI_Redo->setText(fromUtf8(Vertaal("&Redo")));
}

void TForm1::followEditHistory() {
    document_.changed = !history_.atSavedState();
    refreshWindowTitle();
    textEditedForReadable();
    scheduleChecks();
    compareWithPdfCopy();  // a party edit changes names and VAT numbers compared
}

void TForm1::MI_UndoClick() {
    // Typing not yet finished is the last edit: it is written first, then taken back.
    finishPendingPartyEdits();
    if (!history_.undo(document_.text, [this] { showPdfOfText(); })) return;
    Memo1->refresh();
    followEditHistory();
}

void TForm1::MI_RedoClick() {
    finishPendingPartyEdits();
    if (!history_.redo(document_.text, [this] { showPdfOfText(); })) return;
    Memo1->refresh();
    followEditHistory();
}

void TForm1::showPdfOfText() {
    pdf_->clearPdf();
    treeFollowsText();
    const EmbeddedPdf found = takeEmbeddedPdf(document_, tempFolder_);
    updateAttachmentButtons(found == EmbeddedPdf::Found);
    showPreviewOfDocument(found);
}

// ---- attachment block ----

namespace {

const char* const kNothingToRemove = "This document carries no PDF to remove.";
// Two texts: a language file line cannot hold the semicolon between them.
const char* const kNoPlace = "No place for an attachment was found in this document";
const char* const kNothingChanged = "nothing was changed.";

} // namespace

void TForm1::SB_RemovePDFClick() {
    const auto step = history_.step(document_.text);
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
    treeFollowsText();
    document_.changed = true;
    deleteTempPdf(document_);
    pdf_->clearPdf();
    std::optional<std::string> pdf = embeddedPdfBytes(*document_.tree);  // the tree just made of the text
    document_.pdfBytes.reset();
    if (pdf && !pdf->empty()) document_.pdfBytes = std::make_shared<const std::string>(std::move(*pdf));
    // A PDF that cannot be shown is reported as on opening; without one the
    // preview shows the document as read from its data.
    showPreviewOfDocument(document_.pdfBytes ? EmbeddedPdf::Found : EmbeddedPdf::Missing);
    updateAttachmentButtons(pdf.has_value());
}

void TForm1::treeFollowsText() {
    scheduleChecks();
    parseDocument(document_, document_.text.toBytes());
    treeBehindText_ = false;
    FillXMLTree(document_.tree);
    interpretDocument(document_, [this](const std::string& text) { return Vertaal(text); });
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
    const auto step = history_.step(document_.text);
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
    treeFollowsText();
    document_.changed = true;
    deleteTempPdf(document_);
    document_.pdfBytes = std::move(bytes);
    forgetReadable();
    pdf_->showDocument(std::move(chosenPdf));
    paneSource_ = PaneSource::Embedded;
    updateAttachmentButtons(true);
    updateSourceChoice();
    compareWithPdfCopy();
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

bool TForm1::maySaveText() {
    const std::optional<XmlProblem> problem = findXmlProblem(document_.text.toBytes());
    if (!problem) return true;
    ArrowWhileAsking arrow;
    return prompts().confirmDefaultNo(
        fillIn(Vertaal(kNotWellFormed), std::to_string(problem->line), problem->message));
}

void TForm1::MI_SaveClick() {
    finishPendingPartyEdits();
    // No document was opened, or a PDF was: there is no text to write.
    if (document_.path.empty() || document_.kind == DocumentKind::Pdf) return;
    if (!maySaveText()) return;
    BusyCursor busy;
    saveDocumentText(document_.text, document_.path);
    document_.changed = false;
    history_.markSaved();
}

void TForm1::MI_SaveAsClick() {
    finishPendingPartyEdits();
    // Nothing opened, or a PDF shown by itself: there is no text to write.
    if ((document_.path.empty() && document_.text.empty()) || document_.kind == DocumentKind::Pdf) return;
    if (!maySaveText()) return;
    // The dialog starts in the document's folder with its name, and asks
    // itself before the name of an existing file is returned.
    const auto chosen = prompts().chooseSaveFile(std::string(), std::string(), document_.path);
    if (!chosen) return;
    SaveDialog1FileName = *chosen;
    // ".xml" appended: a name the dialog did not ask about.
    const std::string target = saveAsName(*chosen);
    std::error_code ec;
    if (target != *chosen && std::filesystem::exists(target, ec) &&
        !prompts().confirmDefaultNo(Vertaal(kReplaceFile) + "\r\r" + target))
        return;
    BusyCursor busy;
    saveDocumentText(document_.text, target);
    document_.changed = false;
    history_.markSaved();
}

} // namespace kivora
