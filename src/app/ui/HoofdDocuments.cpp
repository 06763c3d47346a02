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
#include <QTabWidget>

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
    Memo1->refresh();
    FillXMLTree(document_.tree);
}

void TForm1::openDocument(const std::string& path) {
    // Unsaved edits are only thrown away on the user's Yes; the new text starts unchanged.
    if (!mayDiscardChanges()) return;
    document_.changed = false;
    document_.path = path;
    LeegmakenenSluitenUBL();
    if (OpenUBL(document_.path)) {
        ToonPDF();
        ToonUBLGegevens();
    }
}

std::string TForm1::refusalText(const FileRefused& refused) {
    return Vertaal(FileRefused::text(refused.reason())) + "\r\r" + refused.path();
}

bool TForm1::OpenUBL(const std::string& FileName) {
    const DocumentBytes bytes = readDocument(document_, FileName);
    Memo1->refresh();
    if (document_.text.empty()) return false;

    if (document_.kind != DocumentKind::Xml) {
        releasePdfDocument();
        deleteTempPdf(document_);
        if (document_.kind == DocumentKind::Pdf) {
            if (prompts_->confirm(Vertaal("File is not regconized as an UBL or PePPoL file, but looks like a PDF.") +
                                  "\r\r" + Vertaal("Do you wish to try to open the PDF instead?")))
                showPdfFile(FileName);
            return false;
        }
        if (!prompts_->confirm(Vertaal("File is not regconized as an UBL or PePPoL file.") + "\r\r" +
                               Vertaal("Do you still want to try to open the document?")))
            return false;
    }
    parseDocument(document_, bytes.view());
    FillXMLTree(document_.tree);
    Recente_VoegToe(document_.path);
    Recente_MaakMenu();
    return true;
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
    updateAttachmentButtons(false);
}

// ---- interpretation ----

void TForm1::ToonUBLGegevens() {
    if (PageControl1->currentWidget() == TabSheet2) PageControl1->setCurrentWidget(TabPersoon);
    interpretDocument(document_, [this](const std::string& text) { return Vertaal(text); });
    if (std::holds_alternative<std::monostate>(document_.reading)) return;  // no tree

    for (int n : {1, 2, 3, 4, 20, 5, 21, 6, 7, 8, 9, 10, 22, 23}) edit(n)->clear();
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
    if (!v.lines.empty()) {
        QVector<QStringList> rows = SG_InvoiceLines->dataRows();
        if (rows.size() < static_cast<qsizetype>(v.lines.size())) rows.resize(static_cast<qsizetype>(v.lines.size()));
        for (std::size_t k = 0; k < v.lines.size(); ++k) {
            QStringList cells;
            cells.reserve(kInvoiceLineColumns);
            for (const std::string& c : v.lines[k]) cells << fromUtf8(c);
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
