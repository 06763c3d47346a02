/*
 * Writes small UBL invoices to disk, opens them in the window and checks that labels, edit boxes,
 * line grid, memo and panel colours show what the reader made of the XML. Most documents are put
 * together from kHead, a few extra elements, kBody and a closing tag, so that one element more or
 * less makes the case. Controls are looked up by object name. Several tests open documents one
 * after another in the same window, and there the order matters, because they also check that
 * nothing of the previous document stays behind.
 */
#include "app/ui/Hoofd.h"
#include "../../WindowTest.h"
#include "base/ui/StringGrid.h"
#include "documents/CodeTables.h"
#include "documents/ui/MemoView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

// The Invoice element stays open here, so every user must append "</Invoice>". Its default
// namespace also covers elements written without a prefix.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
    "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
    "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n";

// It has no InvoiceTypeCode, DueDate or ProfileID, so a test can add one in front or check how its
// absence is shown. The expected values below depend on this text: "Kerkstraat" and "1" become
// "Kerkstraat 1", NL becomes "Nederland", and the two invoice lines fill two grid rows.
const std::string kBody =
    "<cbc:UBLVersionID>2.1</cbc:UBLVersionID>\n<cbc:ID>INV-42</cbc:ID>\n<cbc:IssueDate>2024-05-01</cbc:IssueDate>\n"
    "<cac:AccountingSupplierParty><cac:Party><cac:PartyName><cbc:Name>Acme NV</cbc:Name></cac:PartyName>"
    "<cac:PostalAddress><cbc:StreetName>Kerkstraat</cbc:StreetName><cbc:BuildingNumber>1</cbc:BuildingNumber>"
    "<cac:Country><cbc:IdentificationCode>NL</cbc:IdentificationCode></cac:Country></cac:PostalAddress>"
    "</cac:Party></cac:AccountingSupplierParty>\n"
    "<cac:TaxTotal><cac:TaxSubtotal><cac:TaxCategory><cbc:ID>S</cbc:ID></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>\n"
    "<cac:LegalMonetaryTotal><cbc:PayableAmount currencyID=\"EUR\">121.00</cbc:PayableAmount></cac:LegalMonetaryTotal>\n"
    "<cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:InvoicedQuantity>2</cbc:InvoicedQuantity></cac:InvoiceLine>\n"
    "<cac:InvoiceLine><cbc:ID>2</cbc:ID><cbc:InvoicedQuantity>3</cbc:InvoicedQuantity></cac:InvoiceLine>\n";

class DocumentsWindowTest : public kivora::testing::WindowTest {
protected:
    DocumentsWindowTest() : WindowTest("documents") {}
    void SetUp() override {
        WindowTest::SetUp();
        makeForm();
    }

    void openWritten(const std::string& name, const std::string& bytes) { form_->openDocument(write(name, bytes)); }

    // EXPECT is used because an ASSERT cannot stand in a function that returns a value. A wrong
    // name is therefore reported, but the null pointer still goes back to the caller.
    template <class T>
    T* byName(const char* name) const {
        T* w = form_->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Edit boxes are tried first, then labels, so one call serves both kinds. An unknown name
    // fails the test and gives an empty string.
    QString text(const char* name) const {
        if (auto* e = form_->findChild<QLineEdit*>(name)) return e->text();
        if (auto* l = form_->findChild<QLabel*>(name)) return l->text();
        ADD_FAILURE() << "no control " << name;
        return {};
    }
    // An empty optional means that the label has no colour set of its own, as with a value that
    // was found; a missing due date gives red.
    std::optional<QColor> colour(const char* name) const { return TForm1::labelColour(byName<QLabel>(name)); }
    // Only this subsystem's message is counted: the PDF step of the open sequence has its own.
    long invalidRootMessages() const {
        return std::count(prompts_->messages.begin(), prompts_->messages.end(),
                          std::string("Na Valid XML UBL/PePPoL for this viewer"));
    }
    QColor panel(const char* name) const { return byName<QWidget>(name)->palette().color(QPalette::Window); }
};

} // namespace

TEST_F(DocumentsWindowTest, CreditInvoiceThenNormalInvoice) {
    const int declarationsTab = form_->PageControl1->indexOf(form_->TabSheet2);
    // The tab is made visible and current first, so that the open itself has to hide it and move
    // to TabPersoon.
    form_->PageControl1->setTabVisible(declarationsTab, true);
    form_->PageControl1->setCurrentIndex(declarationsTab);
    // The root is still Invoice; type code 381 alone makes it a credit note, which shows in the
    // memo's last line and in the panel colour.
    openWritten("credit.xml", kHead + "<cbc:InvoiceTypeCode>381</cbc:InvoiceTypeCode>\n" + kBody + "</Invoice>\n");

    EXPECT_EQ(form_->PageControl1->currentWidget(), form_->TabPersoon);
    EXPECT_FALSE(form_->PageControl1->isTabVisible(declarationsTab));
    EXPECT_TRUE(byName<QAction>("MI_SaveAs")->isEnabled());
    EXPECT_TRUE(byName<QWidget>("PanelBTW")->isHidden());
    EXPECT_EQ(text("P_Supplier"), "Supplier");
    EXPECT_EQ(text("Label10"), "2.1");
    EXPECT_EQ(text("Label32"), "-");
    EXPECT_EQ(text("Label12"), "INV-42");
    EXPECT_EQ(colour("Label12"), std::nullopt);
    EXPECT_EQ(text("Label14"), "2024-05-01");
    // There is no DueDate in this document, so the label says so in red.
    EXPECT_EQ(text("Label16"), "NOT AVAILABLE");
    EXPECT_EQ(colour("Label16"), QColor(255, 0, 0));
    EXPECT_EQ(text("Edit1"), "Acme NV");
    EXPECT_EQ(text("Edit2"), "Kerkstraat 1");
    EXPECT_EQ(text("Edit20"), "Nederland");
    EXPECT_EQ(text("Edit13"), "S");
    EXPECT_EQ(text("LB_TaxCategory"), "Standard high rate");
    EXPECT_EQ(text("Edit14"), "121.00");
    EXPECT_EQ(text("Edit11"), "");

    auto* grid = byName<StringGrid>("SG_InvoiceLines");
    // Row 0 holds the headings, so two invoice lines make three rows. cells takes the column
    // first: cells(1, 2) is the quantity of the second line, 3.
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->cells(0, 0), "ID");
    EXPECT_EQ(grid->cells(0, 2), "2");
    EXPECT_EQ(grid->cells(1, 2), "3");
    EXPECT_GT(grid->columnWidth(9), 0);

    const QStringList memo = byName<MemoView>("Memo2")->toPlainText().split('\n');
    EXPECT_EQ(memo.first(), "InvoiceTypeCode: 381");
    EXPECT_EQ(memo.last(), "INVOICE is a CREDIT NOTE");
    EXPECT_TRUE(memo.contains("Valuta: \"EUR\""));
    EXPECT_EQ(memo.count("INVOICE is a CREDIT NOTE"), 1);
    for (const char* p : {"Panel1", "Panel22", "pnlHolder"}) EXPECT_EQ(panel(p), QColor(255, 128, 128)) << p;

    // This one has a due date but no type code, the reverse of the first, so the red label, the
    // credit note line and the panel colour must all be undone by the open.
    openWritten("normal.xml", kHead + "<cbc:DueDate>2024-06-01</cbc:DueDate>\n" + kBody + "</Invoice>\n");
    EXPECT_EQ(text("Label16"), "2024-06-01");
    EXPECT_EQ(colour("Label16"), std::nullopt);
    EXPECT_EQ(byName<MemoView>("Memo2")->toPlainText().split('\n').first(), "InvoiceTypeCode: ");
    // Still three rows and not five: the lines of the new document replace those of the old one.
    EXPECT_EQ(byName<StringGrid>("SG_InvoiceLines")->rowCount(), 3);
    for (const char* p : {"Panel1", "Panel22", "pnlHolder"}) EXPECT_EQ(panel(p), QColor(166, 202, 240)) << p;
    EXPECT_EQ(invalidRootMessages(), 0);
}

// A pipe with no writer and a link to an endless device, opened from the menu
// and from the recent list: refused at once, said in the interface language.
TEST_F(DocumentsWindowTest, PipesAndDevicesAreRefusedWithTheErrorBox) {
    const std::string pipe = (dir_ / "pipe.xml").string();
    // Opening a pipe for reading normally waits until someone writes to it, so without an early
    // refusal the test would hang here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string zero = (dir_ / "zero.xml").string();
    // Reading from this device never reaches an end. Through the link, the kind of file has to be
    // judged by the target and not by the link itself.
    fs::create_symlink("/dev/zero", zero);
    // The shipped language files, in the repository.
    form_->AppDir = fs::path(KIVORA_FIXTURES).parent_path().parent_path().string() + "/";
    // The expected messages are Dutch, so they show that the refusal passes through the
    // translation.
    form_->Settings.Language = "NL";
    prompts_->openFiles.push_back(pipe);
    form_->MI_Open->trigger();
    // The first entry of RecentFiles is what MI_Recent1 opens, once the menu has been built again
    // from the list.
    form_->RecentFiles[0] = zero;
    form_->Recente_MaakMenu();
    form_->MI_Recent1->trigger();
    const std::string refused = "Dit is een apparaat of een pipe, geen gewoon bestand. Alleen gewone bestanden "
                                "worden geopend of opgeslagen.\r\r";
    // Comparing the whole list also fixes the order and rules out a third message. For the link,
    // the path named is the link's own and not the device's.
    EXPECT_EQ(prompts_->errors, (std::vector<std::string>{refused + pipe, refused + zero}));
    EXPECT_TRUE(form_->document().text.empty());
    EXPECT_EQ(rootCaption(), "");
}

TEST_F(DocumentsWindowTest, OtherRootShowsTheMessageAndNothingElse) {
    openWritten("first.xml", kHead + kBody + "</Invoice>\n");
    ASSERT_EQ(text("Edit1"), "Acme NV");
    // This text stands in for something left in the box; showing the document again must overwrite
    // it.
    form_->Edit1->setText("typed");
    form_->ToonUBLGegevens();  // again on the same tree: the memo is appended to
    EXPECT_EQ(text("Edit1"), "Acme NV");
    // The count is of occurrences in the text: one from the open and one from the second call. It
    // is opening a document that empties the memo, not ToonUBLGegevens.
    EXPECT_EQ(byName<MemoView>("Memo2")->toPlainText().count("InvoiceTypeCode: "), 2);

    openWritten("order.xml", "<?xml version=\"1.0\"?>\n<Order xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Order-2\">"
                      "<cbc:ID>PO-1</cbc:ID></Order>\n");
    EXPECT_EQ(invalidRootMessages(), 1);
    // After another root the edit boxes are empty and the labels go back to "-". An invoice
    // without a tax category leaves LB_TaxCategory empty instead.
    EXPECT_EQ(text("Edit1"), "");
    EXPECT_EQ(text("LB_TaxCategory"), "-");
    EXPECT_EQ(text("Label12"), "-") << "nothing of the previous document stays";
    EXPECT_TRUE(byName<MemoView>("Memo2")->toPlainText().isEmpty());
}

TEST_F(DocumentsWindowTest, TheReadersResultStaysInTheDocumentAndIsWhatTheWindowShows) {
    openWritten("inv.xml", kHead + kBody + "</Invoice>\n");
    // The reading can hold other types than UblView, and get_if gives null for those; the kind
    // then tells whether the view is that of a UBL invoice.
    const auto* v = std::get_if<UblView>(&form_->document().reading);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->kind, UblKind::Ubl);
    // The invoice lines live in the document, not only in the grid.
    QVector<QStringList> lines;
    for (const InvoiceLineRow& row : *v->lines) {
        QStringList cells;
        for (const std::string& c : row) cells << QString::fromStdString(c);
        lines.push_back(cells);
    }
    ASSERT_EQ(lines.size(), 2);
    // dataRows leaves out the heading row, so it can be compared directly with the two lines held
    // by the document.
    EXPECT_EQ(byName<StringGrid>("SG_InvoiceLines")->dataRows(), lines);
    EXPECT_EQ(byName<MemoView>("Memo2")->lines(), v->memo.lines());
    // Boxes are numbered from 1, and the same number is the index in the view. A number without a
    // value is skipped, so nothing is said here about what its box shows.
    for (int n = 1; n <= 23; ++n) {
        const auto& value = v->edit[static_cast<std::size_t>(n)];
        if (value) {
            EXPECT_EQ(form_->edit(n)->text().toStdString(), *value) << n;
        }
    }

    // Interpreting again reads the document's own tree, whatever the tree view shows.
    form_->FillXMLTree(std::make_shared<const XmlTree>(XmlTree::parse("<Order><cbc:ID>PO-1</cbc:ID></Order>")));
    // The tree view now holds an Order. Had it been the source, Edit1 would not have become "Acme
    // NV" and the message about the root would have been counted.
    form_->Edit1->setText("typed");
    form_->ToonUBLGegevens();
    EXPECT_EQ(text("Edit1"), "Acme NV");
    EXPECT_EQ(invalidRootMessages(), 0);
}

// Text from the document that looks like HTML is shown as it is written: a label,
// a grid cell's tooltip and a message box never render it or open its links.
TEST_F(DocumentsWindowTest, DocumentTextThatLooksLikeHtmlIsShownLiterally) {
    const std::string html = "<h1><font color=red>PAID</font></h1>";
    // Escaped for the XML, so that the parser hands on exactly the characters of html as the
    // element's text.
    const std::string escaped = "&lt;h1&gt;&lt;font color=red&gt;PAID&lt;/font&gt;&lt;/h1&gt;";
    std::string body = kBody;
    // 18 is the length of "<cbc:ID>1</cbc:ID>": 8 for the opening tag, 1 for the digit and 9 for
    // the closing tag. Only the first invoice line has this ID, so its grid cell gets the text.
    body.replace(body.find("<cbc:ID>1</cbc:ID>"), 18, "<cbc:ID>" + escaped + "</cbc:ID>");
    openWritten("paid.xml", kHead + "<cbc:ProfileID>" + escaped + "</cbc:ProfileID>\n" + body + "</Invoice>\n");

    auto* profile = byName<QLabel>("Label32");
    EXPECT_EQ(profile->text().toStdString(), html);
    EXPECT_EQ(profile->textFormat(), Qt::PlainText);
    // A QLabel guesses the format from its text unless told otherwise, so the check covers every
    // label in the window and not just those that show document text now.
    for (const QLabel* l : form_->findChildren<QLabel*>())
        EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();

    auto* grid = byName<StringGrid>("SG_InvoiceLines");
    ASSERT_EQ(grid->cells(0, 1).toStdString(), html);
    // The model counts data rows from 0, without the heading, so its index (0, 0) is the cell that
    // cells(0, 1) returns. Unescaped markup in the tooltip would be rendered and leave only "PAID"
    // as plain text.
    const QString tip = grid->model()->data(grid->model()->index(0, 0), Qt::ToolTipRole).toString();
    QTextDocument shown;
    shown.setHtml(tip);  // as the tooltip renders it
    EXPECT_EQ(shown.toPlainText().toStdString(), html);

    // The program's own message boxes.
    QtPrompts boxes(form_.get());
    // It starts at a value other than the expected one, so the test also fails if no message box
    // was ever found.
    Qt::TextFormat format = Qt::AutoText;
    QString boxText;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            format = box->textFormat();
            boxText = box->text();
            box->accept();
        }
    });
    // The timer must run before the error call, which does not return until its box is closed. It
    // ticks every 10 ms inside the box's own event loop until the box is the active window, then
    // notes its format and text and accepts it.
    closer.start(10);
    boxes.error(html);
    closer.stop();
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(boxText.toStdString(), html);
}

// The caption beside the tax category was worked out from what Edit13 showed;
// it is now the reader's. Both agree after every open, also when the previous
// document left a code in Edit13 and this one has none.
TEST_F(DocumentsWindowTest, TheTaxCategoryCaptionIsTheReadersAndFollowsEdit13) {
    // The id goes in as raw XML, so a case can give an element without a prefix or nothing at all.
    const auto category = [](const std::string& id) {
        return "<cac:TaxTotal><cac:TaxSubtotal><cac:TaxCategory>" + id +
               "</cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>\n";
    };
    const std::string party =
        "<cbc:ID>INV-1</cbc:ID>\n<cac:AccountingSupplierParty><cac:Party><cac:PartyName><cbc:Name>A</cbc:Name>"
        "</cac:PartyName></cac:Party></cac:AccountingSupplierParty>\n";
    struct Case {
        const char* name;
        std::string body;
        const char* edit13;
        const char* caption;
    };
    // The order is part of the test: the second case has no tax category and follows one that left
    // S in the box. In the case "S S" the blank is part of the code, so it does not count as S and
    // gets no caption.
    const Case cases[] = {
        {"standard", party + category("<cbc:ID>S</cbc:ID>"), "S", "Standard high rate"},
        {"no tax category after one with a code", party, "", ""},
        {"reverse charge, no prefix", party + category("<ID>B</ID>"), "B", "Reverse charge"},
        {"unknown code", party + category("<cbc:ID>XX</cbc:ID>"), "XX", ""},
        {"code with blanks inside", party + category("<cbc:ID>S S</cbc:ID>"), "S S", ""},
        {"empty category", party + category(""), "", ""},
    };
    for (const Case& c : cases) {
        // Every case overwrites the same file, so the path stays the same and only the contents
        // differ between opens.
        openWritten("case.xml", kHead + c.body + "</Invoice>\n");
        const auto* v = std::get_if<UblView>(&form_->document().reading);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(text("Edit13"), c.edit13) << c.name;
        EXPECT_EQ(text("LB_TaxCategory"), c.caption) << c.name;
        EXPECT_EQ(text("LB_TaxCategory").toStdString(), v->taxCategoryCaption) << c.name;
        // The caption is checked three ways: against the table above, against the reader's result,
        // and against what the code now in the box would give.
        EXPECT_EQ(text("LB_TaxCategory").toStdString(),
                  std::string(taxCategoryText(form_->Edit13->text().toStdString())))
            << c.name;
    }
}

TEST_F(DocumentsWindowTest, EveryCorpusInvoiceShowsTheCaptionOfItsEdit13) {
    int invoices = 0;
    // The malformed folder is included because some damaged files may still be read as an invoice;
    // whatever gives no UBL view is skipped below.
    for (const char* folder : {"ubl-invoice", "ubl-creditnote", "malformed"}) {
        const fs::path dir = kivora::testing::corpusDir() / folder;
        ASSERT_TRUE(fs::is_directory(dir)) << dir << ": the corpus lies in ../shared/corpus beside the repository";
        for (const auto& entry : fs::directory_iterator(dir)) {
            open(entry.path().string());
            const auto* v = std::get_if<UblView>(&form_->document().reading);
            if (v == nullptr || v->kind != UblKind::Ubl) continue;
            ++invoices;
            EXPECT_EQ(text("LB_TaxCategory").toStdString(),
                      std::string(taxCategoryText(form_->Edit13->text().toStdString())))
                << entry.path();
        }
    }
    // Since files are skipped quietly, this lower bound keeps the test from passing when hardly
    // any invoice was checked.
    EXPECT_GT(invoices, 40);
}
