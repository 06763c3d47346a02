// Main window: opening a document and showing what its reader made of it, an
// invoice or a VAT declaration.
#include "app/ui/Hoofd.h"

#include "base/Files.h"
#include "base/ui/Controls.h"
#include "base/ui/StringGrid.h"
#include "documents/UblReader.h"
#include "documents/VatReader.h"
#include "documents/ui/DeclarationPanel.h"
#include "documents/ui/MemoView.h"
#include "documents/ui/XmlTreeModel.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QTabWidget>

#include <exception>
#include <filesystem>

namespace kivora {

namespace {

const QColor kCreditColour(255, 128, 128);  // light red
const QColor kNormalColour(166, 202, 240);  // the panels' sky blue
const QColor kMissingColour(255, 0, 0);

} // namespace

void TForm1::setupDocuments() {
    // A declaration row shown in the panel shows its declarant in the identity boxes.
    connect(declarations_, &DeclarationPanel::declarantShown, this, [this](const QStringList& fields) {
        for (int n = 1; n <= 5; ++n) edit(n)->setText(fields.value(n - 1));
    });
}

// ---- opening ----

void TForm1::setDocument(OpenedDocument document) {
    document_ = std::move(document);
    history_.reset();
    Memo1->refresh();
    FillXMLTree(document_.tree);
}

void TForm1::openDocument(const std::string& path) {
    // Unsaved edits are only thrown away on the user's Yes.
    if (!mayDiscardChanges()) return;
    openAgreed(path);
}

void TForm1::openAgreed(const std::string& path) {
    // The new document is read beside the current one, which stays whole
    // until the new one takes its place.
    OpenedDocument next;
    DocumentBytes bytes;
    try {
        bytes = readDocument(next, path);
    } catch (...) {
        // Nothing of the previous document stays beside the error.
        clearDocumentViews();
        document_.path.clear();
        document_.kind = DocumentKind::Unknown;
        refreshWindowTitle();
        throw;
    }
    if (!next.text.empty() && next.kind == DocumentKind::Pdf) {
        if (!prompts_->confirm(Vertaal("File is not regconized as an UBL or PePPoL file, but looks like a PDF.") +
                               "\r\r" + Vertaal("Do you wish to try to open the PDF instead?")))
            return;
        clearDocumentViews();
        document_.path = path;
        document_.kind = DocumentKind::Pdf;
        refreshWindowTitle();
        showPdfFile(path);
        return;
    }
    if (!next.text.empty() && next.kind != DocumentKind::Xml &&
        !prompts_->confirm(Vertaal("File is not regconized as an UBL or PePPoL file.") + "\r\r" +
                           Vertaal("Do you still want to try to open the document?")))
        return;

    // From here on the new file is the window's document.
    std::exception_ptr parseError;
    if (!next.text.empty()) {
        try {
            parseDocument(next, bytes.view());
        } catch (...) {
            parseError = std::current_exception();
        }
    }
    clearDocumentViews();
    next.tempFolder = document_.tempFolder;
    next.tempPdfName = document_.tempPdfName;
    next.tempPdfPath = document_.tempPdfPath;
    document_ = std::move(next);
    Memo1->refresh();
    refreshWindowTitle();
    // The checks, the comparison and the rest of the readable document start
    // once the window shows the new document.
    afterPaint_.clear();
    paintAwaited_ = true;
    // A file that does not parse is shown as its own text only, with the
    // reader's message; an empty file shows nothing.
    checkOpenedDocument();  // on a worker thread; a text that does not parse is reported not checked
    if (parseError) std::rethrow_exception(parseError);
    if (!document_.tree) return;
    FillXMLTree(document_.tree);
    Recente_VoegToe(document_.path);
    Recente_MaakMenu();
    ToonPDF();
    ToonUBLGegevens();
}

void TForm1::clearDocumentViews() {
    LeegmakenenSluitenUBL();
    FillXMLTree(nullptr);
    document_.tree.reset();
    document_.reading = std::monostate{};
    // The preview, the readable document and the temporary copy.
    releasePdfDocument();
    forgetReadable();
    treeBehindText_ = false;
    paneSource_ = PaneSource::None;
    pdf_->showCaption(QString());
    updateSourceChoice();
    deleteTempPdf(document_);
    document_.pdfBytes.reset();
    lblPreviewStatus()->setText(QStringLiteral("-"));
    // The header, the status strip and the document's colours and heading.
    for (QLabel* l : {Label10, Label32, Label12, Label14, Label16}) {
        l->setText(QStringLiteral("-"));
        setLabelColour(l, std::nullopt);
    }
    LB_TaxCategory->setText(QStringLiteral("-"));
    showDocumentHeading(false);
    setPanelColour(kNormalColour);
    // The declaration panel and the window's invoice state (its tab is left first,
    // so hiding it does not pick another tab).
    if (PageControl1->currentWidget() == TabSheet2) PageControl1->setCurrentWidget(TabPersoon);
    {
        const FlagScope filling = declarations_->filling();
        declarations_->clearDeclaration();
    }
    declarations_->hide();
    P_Supplier->setText(fromUtf8(Vertaal("Supplier")));
    P_Customer->setText(fromUtf8(Vertaal("Customer")));
    MI_SaveAs->setEnabled(true);
    PageControl1->setTabVisible(PageControl1->indexOf(TabFactuur), true);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), false);
    // What was unsaved is gone with the views.
    document_.changed = false;
}

void TForm1::showDocumentHeading(bool credit) {
    Facturatiegegevens->setText(fromUtf8(Vertaal(credit ? "CREDIT NOTE" : "INVOICE")));
}

void TForm1::refreshWindowTitle() {
    const QString program = QStringLiteral("Veltra Kivora");
    if (document_.path.empty()) {
        setWindowTitle(program);
        return;
    }
    const std::string name = std::filesystem::path(document_.path).filename().string();
    setWindowTitle(QFile::decodeName(QByteArray::fromStdString(name)) +
                   (document_.changed ? QStringLiteral("*") : QString()) + QStringLiteral(" \u2014 ") + program);
}

std::string TForm1::refusalText(const FileRefused& refused) {
    return Vertaal(FileRefused::text(refused.reason())) + "\r\r" + refused.path();
}

void TForm1::FillXMLTree(std::shared_ptr<const XmlTree> document) { TreeView1->xmlModel()->setTree(std::move(document)); }

void TForm1::LeegmakenenSluitenUBL() {
    for (int n = 1; n <= 19; ++n) edit(n)->clear();
    SG_InvoiceLines->setRowCount(1);
    document_.text.clear();
    Memo1->refresh();
    for (int n = 20; n <= 23; ++n) edit(n)->clear();
    // Cleared too, so a second document's values never stand under the first one's.
    Memo2->clear();
    // No document: nothing to undo, and the party boxes write nowhere.
    history_.reset();
    party_->setWritable(false);
    updateAttachmentButtons(false);
    clearChecks();
    clearComparison();
}

// ---- interpretation ----

void TForm1::ToonUBLGegevens() {
    if (PageControl1->currentWidget() == TabSheet2) PageControl1->setCurrentWidget(TabPersoon);
    interpretDocument(document_, [this](const std::string& text) { return Vertaal(text); });
    if (std::holds_alternative<std::monostate>(document_.reading)) return;  // no tree

    for (int n : {1, 2, 3, 4, 20, 5, 21, 6, 7, 8, 9, 10, 22, 23}) edit(n)->clear();
    party_->setWritable(false);  // writable again below for an invoice or credit note
    LB_TaxCategory->setText(QStringLiteral("-"));

    if (std::holds_alternative<VatConsignmentView>(document_.reading)) {
        ToonVATConsignmentGegevens();
        return;
    }
    const UblView& v = std::get<UblView>(document_.reading);
    if (v.kind != UblKind::Ubl) {
        prompts().information(v.message);
        return;
    }

    declarations_->hide();
    party_->setWritable(true);
    P_Supplier->setText(fromUtf8(Vertaal("Supplier")));
    P_Customer->setText(fromUtf8(Vertaal("Customer")));
    MI_SaveAs->setEnabled(true);
    PageControl1->setTabVisible(PageControl1->indexOf(TabFactuur), true);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), false);

    Label10->setText(fromUtf8(v.version));
    Label32->setText(fromUtf8(v.profile));
    setLabelColour(Label12, v.numberMissing ? std::optional<QColor>(kMissingColour) : std::nullopt);
    Label12->setText(fromUtf8(v.number));
    Label14->setText(fromUtf8(v.issueDate));
    setLabelColour(Label16, v.dueDateMissing ? std::optional<QColor>(kMissingColour) : std::nullopt);
    Label16->setText(fromUtf8(v.dueDate));

    for (int n = 1; n <= 23; ++n)
        if (const auto& text = v.edit[static_cast<std::size_t>(n)]) edit(n)->setText(fromUtf8(*text));

    // The grid grows to the lines read; rows beyond them keep what they hold.
    const std::vector<InvoiceLineRow>& read = *v.lines;
    const auto lineCount = static_cast<int>(read.size());
    if (!read.empty() && SG_InvoiceLines->rowCount() - 1 <= lineCount) {
        // Every row is a line read: their cells become text as the grid shows them
        // (the grid shares the reading's rows).
        SG_InvoiceLines->setRowSource(lineCount, [lines = v.lines](int column, int row) {
            const InvoiceLineRow& cells = (*lines)[static_cast<std::size_t>(row)];
            return static_cast<std::size_t>(column) < cells.size() ? fromUtf8(cells[static_cast<std::size_t>(column)])
                                                                   : QString();
        });
    } else if (!read.empty()) {
        QVector<QStringList> rows = SG_InvoiceLines->dataRows();
        if (rows.size() < static_cast<qsizetype>(read.size())) rows.resize(static_cast<qsizetype>(read.size()));
        for (std::size_t k = 0; k < read.size(); ++k) {
            QStringList cells;
            cells.reserve(kInvoiceLineColumns);
            for (const std::string& c : read[k]) cells << fromUtf8(c);
            rows[static_cast<qsizetype>(k)] = std::move(cells);
        }
        SG_InvoiceLines->setDataRows(std::move(rows));
    }
    SG_InvoiceLines->autoSizeColumns();

    // The information lines, appended in one go.
    if (!v.memo.empty()) Memo2->appendUtf8Lines(v.memo.text());

    // The reader's caption for the code it gave Edit13 (an opened document's Edit13 shows no other).
    LB_TaxCategory->setText(fromUtf8(v.taxCategoryCaption));

    setPanelColour(v.credit ? kCreditColour : kNormalColour);
    showDocumentHeading(v.credit);
}

void TForm1::ToonVATConsignmentGegevens() {
    static const VatConsignmentView kNothingRead;
    const auto* read = std::get_if<VatConsignmentView>(&document_.reading);
    const VatConsignmentView& v = read ? *read : kNothingRead;
    const FlagScope filling = declarations_->filling();

    // Preparation: the window in its declaration state.
    P_Supplier->setText(QStringLiteral("Declarant"));
    P_Customer->setText(QStringLiteral("Representative"));
    MI_SaveAs->setEnabled(false);
    declarations_->show();
    placeOverlays();
    declarations_->clearDeclaration();
    PageControl1->setTabVisible(PageControl1->indexOf(TabFactuur), false);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), true);

    // Representative, first declarant, reference, amounts, period, flags.
    for (int n = 1; n <= 10; ++n)
        if (const auto& text = v.edit[static_cast<std::size_t>(n)]) edit(n)->setText(fromUtf8(*text));
    if (v.taxCategoryCaption) LB_TaxCategory->setText(fromUtf8(*v.taxCategoryCaption));
    if (!v.memo.empty()) Memo2->appendUtf8Lines(v.memo.text());
    declarations_->showFirstPass(v);

    QApplication::processEvents();

    // One grid row per declaration; several: show the list and the first of them.
    declarations_->showDeclarations(v);
    if (StringGrid3()->rowCount() > 2) {
        PageControl1->setCurrentWidget(TabSheet2);
        QApplication::processEvents();
        declarations_->showFirstDeclaration();
    }
}

} // namespace kivora
