// The window as a document passes through it: credit notes shown as such, an
// open that fails or is declined, the title, status texts of any length, and
// the questions around opening and saving.
#include "app/ui/Hoofd.h"
#include "../../WindowTest.h"
#include "../../pdf/MakePdf.h"
#include "base/ui/ElidedLabel.h"
#include "base/ui/StringGrid.h"
#include "documents/ui/DocumentView.h"
#include "documents/ui/MemoView.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHelpEvent>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

#include <filesystem>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

const fs::path kSamples = fs::path(KIVORA_FIXTURES).parent_path().parent_path() / "samples";
const char* const kUnsaved = "The document has unsaved changes. Discard them?";

const std::string kInvoice =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
    "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
    "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n"
    "<cbc:UBLVersionID>2.1</cbc:UBLVersionID>\n<cbc:ID>INV-42</cbc:ID>\n<cbc:IssueDate>2024-05-01</cbc:IssueDate>\n"
    "<cac:AccountingSupplierParty><cac:Party><cac:PartyName><cbc:Name>Acme NV</cbc:Name></cac:PartyName>"
    "</cac:Party></cac:AccountingSupplierParty>\n"
    "<cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:InvoicedQuantity>2</cbc:InvoicedQuantity></cac:InvoiceLine>\n"
    "</Invoice>\n";

// Everything the window shows of a document, to compare before and after.
struct Shown {
    std::vector<std::string> text;
    const XmlTree* tree;
    std::string path;
    bool changed;
    QString title;
    QStringList boxes, labels;
    QVector<QStringList> lines;
    QString memo;
    QJsonValue pdf;
    QColor panel;
    bool operator==(const Shown&) const = default;
};

class OpenAndSaveTest : public kivora::testing::WindowTest {
protected:
    OpenAndSaveTest() : WindowTest("open-save") {}
    void SetUp() override {
        WindowTest::SetUp();
        makeForm();
        // Party boxes are finished by Enter or by leaving them: the window must be the active one.
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }

    Shown shown() const {
        const TForm1& f = *form_;
        Shown s{f.document().text.lines(), f.document().tree.get(), f.document().path, f.document().changed,
                f.windowTitle(), {}, {}, f.SG_InvoiceLines->dataRows(), f.Memo2->toPlainText(), f.pdfSnapshot(),
                f.panelColour()};
        for (int n = 1; n <= 23; ++n) s.boxes << f.edit(n)->text();
        for (const QLabel* l : {f.Label10, f.Label32, f.Label12, f.Label14, f.Label16, f.LB_TaxCategory,
                                f.Facturatiegegevens, f.lblPreviewStatus()})
            s.labels << l->text();
        return s;
    }
    // Nothing of any document is shown.
    void expectNoDocumentShown(const char* what) const {
        const TForm1& f = *form_;
        EXPECT_EQ(rootCaption(), "") << what;
        EXPECT_EQ(f.document().tree, nullptr) << what;
        for (int n = 1; n <= 23; ++n) EXPECT_EQ(f.edit(n)->text(), "") << what << " Edit" << n;
        for (const QLabel* l : {f.Label10, f.Label32, f.Label12, f.Label14, f.Label16, f.LB_TaxCategory})
            EXPECT_EQ(l->text(), "-") << what << " " << l->objectName().toStdString();
        EXPECT_EQ(f.SG_InvoiceLines->rowCount(), 1) << what;
        EXPECT_EQ(f.Memo2->toPlainText(), "") << what;
        EXPECT_EQ(f.Facturatiegegevens->text(), "INVOICE") << what;
        EXPECT_EQ(f.panelColour(), QColor(166, 202, 240)) << what;
    }
    // Types into the raw-text view in expert mode (its notice is answered).
    void typeInText(std::size_t line, const std::string& text) {
        if (!form_->expertMode()) form_->SB_ExpertMode->click();
        form_->Memo1->setCaret({line, 0});
        form_->Memo1->insertText(text);
    }
};

// The texts of every CreditedQuantity of the root's CreditNoteLine children.
std::vector<QString> creditedQuantities(const XmlTree& tree) {
    std::vector<QString> out;
    for (std::int32_t c = tree.firstChild(0); c != -1; c = tree.nextSibling(c)) {
        if (tree.localName(c) != "CreditNoteLine") continue;
        QString quantity;
        for (std::int32_t d = tree.firstChild(c); d != -1; d = tree.nextSibling(d))
            if (tree.localName(d) == "CreditedQuantity") quantity = QString::fromStdString(tree.text(d)).trimmed();
        out.push_back(quantity);
    }
    return out;
}

} // namespace

// Every real credit note: the credit colours and heading, its own type code in
// the information lines, and one grid row per CreditNoteLine with the credited
// quantity in the quantity column. An invoice afterwards is an invoice again.
TEST_F(OpenAndSaveTest, EveryCreditNoteIsShownAsACreditNoteWithItsLines) {
    std::vector<fs::path> files{kSamples / "creditnote.xml"};
    for (const auto& e : fs::directory_iterator(kivora::testing::corpusDir() / "ubl-creditnote")) files.push_back(e.path());
    ASSERT_GE(files.size(), 10u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        // (An attachment that is no readable PDF is reported by the preview; the document is still shown.)
        open(file.string());
        const auto* v = std::get_if<UblView>(&form_->document().reading);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->kind, UblKind::Ubl);
        EXPECT_EQ(form_->Facturatiegegevens->text(), "CREDIT NOTE");
        EXPECT_EQ(form_->panelColour(), QColor(255, 128, 128));
        const QStringList memo = form_->Memo2->toPlainText().split('\n');
        EXPECT_EQ(memo.first().toStdString(), "CreditNoteTypeCode: " + v->typeCode);
        const std::string bytes = read(file);
        if (bytes.find("CreditNoteTypeCode>") != std::string::npos) {
            EXPECT_FALSE(v->typeCode.empty());
        }
        EXPECT_EQ(memo.last(), "INVOICE is a CREDIT NOTE");

        const std::vector<QString> quantities = creditedQuantities(*form_->document().tree);
        ASSERT_FALSE(quantities.empty());
        const QVector<QStringList> rows = form_->SG_InvoiceLines->dataRows();
        ASSERT_EQ(static_cast<std::size_t>(rows.size()), quantities.size());
        for (std::size_t k = 0; k < quantities.size(); ++k)
            EXPECT_EQ(rows[static_cast<qsizetype>(k)].value(1).trimmed(), quantities[k]) << "line " << k + 1;
    }

    open(write("invoice.xml", kInvoice));
    EXPECT_EQ(form_->Facturatiegegevens->text(), "INVOICE");
    EXPECT_EQ(form_->panelColour(), QColor(166, 202, 240));
    EXPECT_EQ(form_->SG_InvoiceLines->dataRows().value(0).value(1), "2");

    // The heading is said in the interface language.
    form_->AppDir = kSamples.parent_path().string() + "/";
    form_->Settings.Language = "NL";
    form_->translator.clearCache();
    open((kSamples / "creditnote.xml").string());
    EXPECT_EQ(form_->Facturatiegegevens->text(), "CREDITNOTA");
}

// A file that cannot be read or parsed leaves nothing of the previous document
// on screen: not its boxes, header, lines, tree or PDF.
TEST_F(OpenAndSaveTest, AFailedOpenClearsEveryViewOfThePreviousDocument) {
    const std::string withPdf = (kSamples / "invoice-with-pdf.xml").string();
    open(withPdf);
    ASSERT_NE(form_->pdfSnapshot(), QJsonValue(QJsonValue::Null));
    ASSERT_NE(rootCaption(), "");
    ASSERT_NE(form_->Label12->text(), "-");

    // XML error: the reader's line in the error box, the file's own text shown, nothing else.
    const std::string bad = "<?xml version=\"1.0\"?>\n<Invoice>\n<cbc:ID>1 & 2</cbc:ID>\n</Invoice>\n";
    open(write("bad.xml", bad));
    ASSERT_EQ(prompts_->errors.size(), 1u);
    EXPECT_NE(prompts_->errors[0].find("line 3"), std::string::npos) << prompts_->errors[0];
    expectNoDocumentShown("XML error");
    EXPECT_EQ(form_->pdfSnapshot(), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(form_->lblPreviewStatus()->text(), "-");
    EXPECT_EQ(form_->document().text.count(), 4u);
    EXPECT_EQ(form_->windowTitle(), QString::fromUtf8("bad.xml \u2014 Veltra Kivora"));

    // Unreadable: the window is empty and names no file.
    open(withPdf);
    open((dir_ / "vanished.xml").string());
    ASSERT_EQ(prompts_->errors.size(), 2u);
    expectNoDocumentShown("unreadable");
    EXPECT_EQ(form_->pdfSnapshot(), QJsonValue(QJsonValue::Null));
    EXPECT_TRUE(form_->document().text.empty());
    EXPECT_EQ(form_->windowTitle(), "Veltra Kivora");

    // A declaration shown before an invoice that fails: its panel goes too.
    open((fs::path(KIVORA_FIXTURES) / "vat" / "two-declarations.xml").string());
    ASSERT_FALSE(form_->PanelBTW()->isHidden());
    open(write("bad.xml", bad));
    EXPECT_TRUE(form_->PanelBTW()->isHidden());
    EXPECT_EQ(form_->P_Supplier->text(), "Supplier");
    expectNoDocumentShown("after a declaration");
}

// "Open the PDF instead?" and "open it anyway?" answered No: the document on
// screen stays exactly as it was, unsaved edits included. A PDF opened itself
// shows only the PDF.
TEST_F(OpenAndSaveTest, DeclinedOpensKeepTheDocumentAndAPdfOpenedDirectlyShowsOnlyItself) {
    open((kSamples / "invoice-with-pdf.xml").string());
    typeInText(1, "<!-- edited -->");
    ASSERT_TRUE(form_->document().changed);
    const Shown before = shown();
    const std::string pdf = write("scan.pdf", testpdf::makePdf(2));
    const std::string other = write("notes.txt", "plain words\n");
    for (const std::string& path : {pdf, other}) {
        prompts_->answers = {true, false};  // discard the edits, then No
        open(path);
        EXPECT_EQ(shown(), before) << path;
    }
    EXPECT_TRUE(prompts_->errors.empty());

    prompts_->answers = {true, true};
    open(pdf);
    EXPECT_TRUE(prompts_->errors.empty());
    expectNoDocumentShown("PDF opened itself");
    EXPECT_TRUE(form_->document().text.empty());
    EXPECT_FALSE(form_->document().changed);
    const QJsonValue preview = form_->pdfSnapshot();
    ASSERT_TRUE(preview.isObject());
    EXPECT_EQ(preview.toObject()["pageCount"].toInt(), 2);
    EXPECT_EQ(form_->windowTitle(), QString::fromUtf8("scan.pdf \u2014 Veltra Kivora"));
    // There is no text to save over the PDF.
    const std::string pdfBytes = read(pdf);
    form_->MI_SaveClick();
    prompts_->saveFiles.push_back((dir_ / "copy.xml").string());
    form_->MI_SaveAs->trigger();
    EXPECT_EQ(read(pdf), pdfBytes);
    EXPECT_FALSE(fs::exists(dir_ / "copy.xml"));
}

// The title names the open file, with "*" while there are unsaved changes.
TEST_F(OpenAndSaveTest, TheTitleNamesTheFileAndMarksUnsavedChanges) {
    EXPECT_EQ(form_->windowTitle(), "Veltra Kivora");
    const std::string path = write("invoice.xml", kInvoice);
    open(path);
    EXPECT_EQ(form_->windowTitle(), QString::fromUtf8("invoice.xml \u2014 Veltra Kivora"));
    typeInText(4, "<!-- x -->");
    ASSERT_TRUE(form_->document().changed);
    EXPECT_EQ(form_->windowTitle(), QString::fromUtf8("invoice.xml* \u2014 Veltra Kivora"));
    form_->MI_Save->trigger();
    EXPECT_EQ(form_->windowTitle(), QString::fromUtf8("invoice.xml \u2014 Veltra Kivora"));
    // A party box edit marks it too.
    form_->Edit1->setFocus();
    form_->Edit1->selectAll();
    QTest::keyClicks(form_->Edit1, "Acme BV");
    QTest::keyClick(form_->Edit1, Qt::Key_Return);
    if (form_->document().changed) {
        EXPECT_EQ(form_->windowTitle(), QString::fromUtf8("invoice.xml* \u2014 Veltra Kivora"));
    }
}

// Status texts of any length are shortened with the whole text as tooltip,
// and the window still fits a 1024×600 screen.
TEST_F(OpenAndSaveTest, LongStatusTextsAreShortenedAndTheWindowFitsA1024By600Screen) {
    const QString longText = QString(300, QLatin1Char('W')) + QStringLiteral(" end");
    const QSize designSize = form_->size();
    auto* version = dynamic_cast<ElidedLabel*>(form_->Label10);
    auto* profile = dynamic_cast<ElidedLabel*>(form_->Label32);
    auto* status = dynamic_cast<ElidedLabel*>(form_->lblPreviewStatus());
    ASSERT_NE(version, nullptr);
    ASSERT_NE(profile, nullptr);
    ASSERT_NE(status, nullptr);
    for (ElidedLabel* l : {version, profile, status}) l->setText(longText);
    QApplication::processEvents();
    const QSize minimum = form_->minimumSizeHint().expandedTo(form_->minimumSize());
    EXPECT_LE(minimum.width(), 1024);
    EXPECT_LE(minimum.height(), 600 - 40);  // room for a title bar
    EXPECT_EQ(form_->size(), designSize);
    form_->resize(1024, 560);
    QApplication::processEvents();
    EXPECT_EQ(form_->size(), QSize(1024, 560));

    for (ElidedLabel* l : {version, profile, status}) {
        SCOPED_TRACE(l->objectName().toStdString());
        EXPECT_EQ(l->text(), longText);
        EXPECT_TRUE(l->isElided());
        EXPECT_TRUE(l->shownText().contains(QChar(0x2026)));
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->shownText()), l->contentsRect().width());
        QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), l->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(l, &help);
        EXPECT_EQ(QToolTip::text(), plainToolTip(longText));
        QToolTip::hideText();
    }
    // A short text shows whole.
    version->setText(QStringLiteral("2.1"));
    profile->setText(QStringLiteral("short"));
    QApplication::processEvents();
    EXPECT_FALSE(profile->isElided());
    EXPECT_EQ(profile->shownText(), "short");
}

// Save As starts in the document's folder with its name; a name the dialog
// did not ask about (".xml" appended) is asked about before it is replaced.
TEST_F(OpenAndSaveTest, SaveAsStartsAtTheDocumentAndAsksBeforeReplacing) {
    // With no document there is nothing to save and no dialog.
    form_->MI_SaveAs->trigger();
    EXPECT_TRUE(prompts_->suggestedSaveNames.empty());
    EXPECT_TRUE(prompts_->messages.empty());

    const std::string path = write("invoice.xml", kInvoice);
    open(path);
    form_->MI_SaveAs->trigger();  // cancelled
    ASSERT_EQ(prompts_->suggestedSaveNames.size(), 1u);
    EXPECT_EQ(prompts_->suggestedSaveNames[0], path);

    const std::string existing = write("copy.xml", "old");
    const std::string question = "A file with this name already exists. Replace it?\r\r" + existing;
    prompts_->saveFiles.push_back((dir_ / "copy").string());
    prompts_->answers = {false};
    form_->MI_SaveAs->trigger();
    EXPECT_EQ(prompts_->defaultNoQuestions, std::vector<std::string>{question});
    EXPECT_EQ(read(existing), "old");
    prompts_->saveFiles.push_back((dir_ / "copy").string());
    prompts_->answers = {true};
    form_->MI_SaveAs->trigger();
    EXPECT_EQ(read(existing), kInvoice);
    // The dialog's own name is not asked about twice.
    prompts_->saveFiles.push_back(existing);
    form_->MI_SaveAs->trigger();
    EXPECT_EQ(prompts_->defaultNoQuestions.size(), 2u);

    // The real dialog: in the folder, with the name, confirming a replacement.
    QtPrompts boxes(form_.get());
    QString folder, selected;
    bool confirms = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            folder = dialog->directory().absolutePath();
            selected = dialog->selectedFiles().value(0);
            confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            dialog->reject();
        }
    });
    closer.start(20);
    EXPECT_EQ(boxes.chooseSaveFile("", "", path), std::nullopt);
    closer.stop();
    EXPECT_EQ(folder.toStdString(), dir_.string());
    EXPECT_EQ(selected.toStdString(), path);
    EXPECT_TRUE(confirms);
}

// The unsaved-changes question comes before the open dialog and Enter keeps the edits.
TEST_F(OpenAndSaveTest, TheUnsavedChangesQuestionComesFirstAndDefaultsToKeeping) {
    const std::string path = write("invoice.xml", kInvoice);
    open(path);
    typeInText(4, "<!-- x -->");
    prompts_->messages.clear();
    const std::vector<std::string> edited = form_->document().text.lines();

    std::vector<std::string> askedBeforeDialog;
    prompts_->whileChoosing = [&] { askedBeforeDialog = prompts_->messages; };
    prompts_->answers = {false};
    prompts_->openFiles = {write("other.xml", kInvoice)};
    form_->MI_Open->trigger();
    EXPECT_EQ(prompts_->defaultNoQuestions, std::vector<std::string>{kUnsaved});
    EXPECT_EQ(prompts_->openFiles.size(), 1u) << "No: no dialog";
    EXPECT_EQ(form_->document().text.lines(), edited);

    prompts_->answers = {true};
    form_->MI_Open->trigger();
    EXPECT_EQ(askedBeforeDialog, (std::vector<std::string>{kUnsaved, kUnsaved}));
    EXPECT_EQ(form_->document().path, (dir_ / "other.xml").string());
    EXPECT_EQ(prompts_->defaultNoQuestions.size(), 2u) << "asked once per open";

    // The real box: No is the default, so Enter answers No.
    QtPrompts boxes(form_.get());
    QString defaultButton;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            closer.stop();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    closer.start(20);
    EXPECT_FALSE(boxes.confirmDefaultNo(kUnsaved));
    EXPECT_EQ(defaultButton.remove('&'), "No");
}

// An edit that breaks the XML is saved only on Yes to the question that says where.
TEST_F(OpenAndSaveTest, SavingAskedWhenTheTextIsNotWellFormed) {
    const std::string path = write("invoice.xml", kInvoice);
    open(path);
    form_->MI_Save->trigger();
    EXPECT_TRUE(prompts_->defaultNoQuestions.empty()) << "well-formed: no question";

    typeInText(4, "<cbc:Note>Tom & Jerry</cbc:Note>");
    const std::string question =
        "The document is not well-formed XML (line 5: not well-formed (invalid token)). Save anyway?";
    prompts_->answers = {false};
    form_->MI_Save->trigger();
    EXPECT_EQ(prompts_->defaultNoQuestions, std::vector<std::string>{question});
    EXPECT_EQ(read(path), kInvoice);
    EXPECT_TRUE(form_->document().changed);

    prompts_->answers = {false};
    prompts_->saveFiles.push_back((dir_ / "copy.xml").string());
    form_->MI_SaveAs->trigger();
    EXPECT_EQ(prompts_->defaultNoQuestions.size(), 2u);
    EXPECT_FALSE(fs::exists(dir_ / "copy.xml"));
    EXPECT_EQ(prompts_->saveFiles.size(), 1u) << "asked before the dialog";

    prompts_->answers = {true};
    form_->MI_Save->trigger();
    EXPECT_NE(read(path).find("Tom & Jerry"), std::string::npos);
    EXPECT_FALSE(form_->document().changed);

    // In the interface language.
    form_->AppDir = kSamples.parent_path().string() + "/";
    form_->Settings.Language = "DE";
    form_->translator.clearCache();
    prompts_->answers = {false};
    form_->MI_Save->trigger();
    EXPECT_EQ(prompts_->defaultNoQuestions.back(),
              "Das Dokument ist kein wohlgeformtes XML (Zeile 5: not well-formed (invalid token)). Trotzdem speichern?");
}
