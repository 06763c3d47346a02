// The Checks tab and the verdict in the status strip: checked after an open
// and again after edits, a finding shown where it points, the report exported.
#include "../../WindowTest.h"
#include "../CheckFixtures.h"

#include "checks/CheckTexts.h"
#include "checks/ui/ChecksPanel.h"
#include "documents/ui/DocumentView.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace kivora;
using kivora::fixtures::edited;
using kivora::fixtures::kValidInvoice;

namespace {

const QColor kGreen(0, 128, 0);
const QColor kRed(200, 0, 0);

// The valid invoice with a line total that is not the sum of its lines
// (BR-CO-10, and the totals built on it), and a UBL version that earns a warning.
const std::string kBrokenTotals =
    edited(edited(kValidInvoice, "<cbc:LineExtensionAmount currencyID=\"EUR\">100.00</cbc:LineExtensionAmount>\n<cbc:TaxExclusiveAmount",
                  "<cbc:LineExtensionAmount currencyID=\"EUR\">90.00</cbc:LineExtensionAmount>\n<cbc:TaxExclusiveAmount"),
           "<cbc:CustomizationID>", "<cbc:UBLVersionID>2.0</cbc:UBLVersionID>\n<cbc:CustomizationID>");

class ChecksWindowTest : public kivora::testing::WindowTest {
protected:
    ChecksWindowTest() : WindowTest("checks") {}
    void SetUp() override {
        WindowTest::SetUp();
        makeForm();
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }
    void openChecked(const std::string& path) {
        open(path);
        form_->backgroundWork().waitUntilIdle();
    }
    QString verdict() const { return byName<QLabel>("LB_Verdict")->text(); }
    std::optional<QColor> verdictColour() const { return TForm1::labelColour(byName<QLabel>("LB_Verdict")); }
    ChecksPanel& panel() const { return form_->checksPanel(); }
    template <class W>
    W* byName(const char* name) const {
        W* w = form_->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The first shown row with this rule, or -1.
    int rowOf(const std::string& id) const {
        for (int r = 0; r < panel().shownRows(); ++r)
            if (panel().findingAt(r)->id == id) return r;
        return -1;
    }
    // A 1-based line of the text holding `part`.
    static int lineOf(const std::string& text, const std::string& part) {
        const std::size_t at = text.find(part);
        return at == std::string::npos ? -1 : 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    }
};

} // namespace

TEST_F(ChecksWindowTest, ValidInvoiceIsGreenAndTheVerdictOpensTheTab) {
    TForm1& f = *form_;
    EXPECT_EQ(f.PageControl1->indexOf(f.TabChecks), f.PageControl1->indexOf(f.TabSheet3) + 1);
    openChecked(write("valid.xml", kValidInvoice));
    EXPECT_EQ(verdict(), "Valid: EN 16931, PEPPOL BIS 3.0");
    EXPECT_EQ(verdictColour(), kGreen);
    EXPECT_EQ(panel().shownRows(), 0);
    EXPECT_EQ(byName<QLabel>("LB_ChecksVerdict")->text(), "Valid: EN 16931, PEPPOL BIS 3.0");
    EXPECT_TRUE(byName<QToolButton>("SB_ChecksJson")->isEnabled());
    EXPECT_TRUE(byName<QToolButton>("SB_ChecksPdf")->isEnabled()) << "the report is laid out like the readable invoice";

    QLabel* label = byName<QLabel>("LB_Verdict");
    ASSERT_TRUE(label->isVisible());
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(f.PageControl1->currentWidget(), f.TabChecks);

    // Another interface language: the tab and the verdict follow.
    f.AppDir = std::filesystem::path(KIVORA_FIXTURES).parent_path().parent_path().string() + "/";
    f.Settings.Language = "NL";
    f.translator.clearCache();
    f.VertaalForm();
    EXPECT_EQ(f.PageControl1->tabText(f.PageControl1->indexOf(f.TabChecks)), "Controles");
    EXPECT_EQ(verdict(), "Geldig: EN 16931, PEPPOL BIS 3.0");
}

TEST_F(ChecksWindowTest, FindingsAreCountedFilteredAndShownWhereTheyPoint) {
    TForm1& f = *form_;
    openChecked(write("broken.xml", kBrokenTotals));
    const CheckReport& r = panel().report();
    ASSERT_EQ(r.verdict, Verdict::Invalid);
    ASSERT_GE(r.errors(), 1);
    ASSERT_EQ(r.warnings(), 1);
    // Each rule set's own result.
    EXPECT_EQ(verdict(), QStringLiteral("EN 16931: 2 errors, 1 warning \u00b7 PEPPOL BIS 3.0: valid"));
    EXPECT_EQ(verdictColour(), kRed);

    const int row = rowOf("BR-CO-10");
    ASSERT_GE(row, 0);
    const Finding brCo10 = *panel().findingAt(row);
    EXPECT_EQ(brCo10.term, "BT-106");
    EXPECT_EQ(brCo10.line, lineOf(kBrokenTotals, ">90.00<"));
    QTreeView* list = byName<QTreeView>("CheckList");
    EXPECT_EQ(list->model()->index(row, 2).data().toString(), "BT-106");
    EXPECT_EQ(list->model()->index(row, 5).data().toInt(), brCo10.line);

    // The filter keeps one severity.
    QComboBox* filter = byName<QComboBox>("CB_ChecksFilter");
    filter->setCurrentIndex(1);
    EXPECT_EQ(panel().shownRows(), r.errors());
    EXPECT_EQ(rowOf("UBL-CR-002"), -1);
    filter->setCurrentIndex(2);
    ASSERT_EQ(panel().shownRows(), 1);
    EXPECT_EQ(panel().findingAt(0)->id, "UBL-CR-002");
    filter->setCurrentIndex(0);
    EXPECT_EQ(panel().shownRows(), r.errors() + 1);

    // A double-click selects the element in the XML tab, puts the text view on
    // its line, and focuses the box that shows the term (BT-106: Edit19).
    f.PageControl1->setCurrentWidget(f.TabChecks);
    QApplication::processEvents();  // the list laid out
    const int shownRow = rowOf("BR-CO-10");
    const QRect cell = list->visualRect(list->model()->index(shownRow, 1));
    ASSERT_TRUE(cell.isValid());
    // A click, then the double-click (the test's double-click alone is no press the view saw).
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    // The chosen finding in full under the list: a narrow column cuts it short.
    const QString detail = byName<QLabel>("LB_FindingDetail")->text();
    EXPECT_TRUE(detail.startsWith(QStringLiteral("BR-CO-10 (BT-106): "))) << detail.toStdString();
    EXPECT_TRUE(detail.contains(QString::fromStdString(brCo10.path))) << detail.toStdString();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(f.TreeView1->xmlModel()->nodeOf(f.TreeView1->currentIndex()), brCo10.node);
    EXPECT_EQ(f.Memo1->caret().line + 1, static_cast<std::size_t>(brCo10.line));
    EXPECT_EQ(f.PageControl1->currentWidget(), f.TabFactuur);
    EXPECT_TRUE(f.Edit19->hasFocus());

    // A finding no box shows (the UBL version) goes to the XML tab.
    f.PageControl1->setCurrentWidget(f.TabChecks);
    filter->setCurrentIndex(2);
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(f.PageControl1->currentWidget(), f.TabSheet3);
    EXPECT_EQ(f.Memo1->caret().line + 1, static_cast<std::size_t>(lineOf(kBrokenTotals, "<cbc:UBLVersionID>")));
}

TEST_F(ChecksWindowTest, EditsAreCheckedAgainAfterThePause) {
    TForm1& f = *form_;
    openChecked(write("valid.xml", kValidInvoice));
    ASSERT_EQ(verdict(), "Valid: EN 16931, PEPPOL BIS 3.0");

    // A supplier VAT number without its country prefix breaks BR-CO-09.
    f.Edit5->setFocus(Qt::MouseFocusReason);
    f.Edit5->selectAll();
    QTest::keyClicks(f.Edit5, "0123456749");
    QTest::keyClick(f.Edit5, Qt::Key_Tab);
    EXPECT_EQ(verdict(), "Checking...") << "until the pause after the edit has passed";
    f.backgroundWork().waitUntilIdle();
    EXPECT_EQ(verdict(), QStringLiteral("EN 16931: 1 error \u00b7 PEPPOL BIS 3.0: valid"));
    ASSERT_EQ(panel().shownRows(), 1);
    EXPECT_EQ(panel().findingAt(0)->id, "BR-CO-09");
    EXPECT_EQ(panel().findingAt(0)->term, "BT-31");

    // Undone: valid again.
    f.MI_Undo->trigger();
    f.backgroundWork().waitUntilIdle();
    EXPECT_EQ(verdict(), "Valid: EN 16931, PEPPOL BIS 3.0");

    // Raw text that no longer parses is not checked, with the reader's message.
    f.SB_ExpertMode->click();
    f.Memo1->setCaret(TextPos{0, 0});
    f.Memo1->insertText("<");
    f.backgroundWork().waitUntilIdle();
    EXPECT_TRUE(verdict().startsWith(QStringLiteral("Not checked: The file is not well-formed XML. ("))) << verdict().toStdString();
    EXPECT_EQ(verdictColour(), std::nullopt);
    EXPECT_EQ(panel().report().verdict, Verdict::NotChecked);
}

TEST_F(ChecksWindowTest, VatDeclarationIsNotChecked) {
    openChecked((std::filesystem::path(KIVORA_FIXTURES) / "vat" / "one-declaration.xml").string());
    EXPECT_EQ(verdict().toStdString(), "Not checked: " + std::string(kReasonVatDeclaration));
    EXPECT_EQ(verdictColour(), std::nullopt);
    EXPECT_EQ(panel().shownRows(), 0);
}

TEST_F(ChecksWindowTest, ReportIsExportedAsJsonAndThroughThePdfLayout) {
    TForm1& f = *form_;
    const std::string path = write("broken.xml", kBrokenTotals);
    openChecked(path);
    f.PageControl1->setCurrentWidget(f.TabChecks);

    const std::string json = (dir_ / "report.json").string();
    prompts_->saveFiles.push_back(json);
    byName<QToolButton>("SB_ChecksJson")->click();
    const QJsonArray files = QJsonDocument::fromJson(QByteArray::fromStdString(read(json))).array();
    ASSERT_EQ(files.size(), 1);
    const QJsonObject file = files[0].toObject();
    EXPECT_EQ(file["file"].toString().toStdString(), path);
    EXPECT_EQ(file["verdict"].toString(), "invalid");
    bool listed = false;
    for (const QJsonValue& finding : file["findings"].toArray())
        listed = listed || (finding["id"] == "BR-CO-10" && finding["term"] == "BT-106");
    EXPECT_TRUE(listed);

    QToolButton* pdf = byName<QToolButton>("SB_ChecksPdf");
    ASSERT_TRUE(pdf->isEnabled());
    const std::string out = (dir_ / "report.pdf").string();
    prompts_->saveFiles.push_back(out);
    pdf->click();
    ASSERT_TRUE(prompts_->errors.empty()) << prompts_->errors.front();
    // Laid out like the readable invoice: the report's text on its first page.
    TPDFDoc report;
    report.OpenFile(out);
    ASSERT_GE(report.PageCount(), 1);
    report.LoadPage(0);
    const std::string text = report.PageText();
    EXPECT_NE(text.find("broken.xml"), std::string::npos) << text;
    EXPECT_NE(text.find("BR-CO-10"), std::string::npos) << text;
}
