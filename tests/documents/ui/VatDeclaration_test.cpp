/*
 * Drives the window with VAT declaration files and checks what its panel, amount list and list of
 * declarations show. Opening a file fills the panel and adds one row per declaration; selecting a
 * row, by mouse or keyboard, fills the panel again from that declaration. The tests share a
 * fixture that builds a fresh form, opens files by relative name and sends real clicks to the
 * grid. Row counts include the title row, while the data rows compared here leave it out.
 */
#include "app/ui/Hoofd.h"
#include "../../WindowTest.h"
#include "documents/ui/MemoView.h"
#include "base/ui/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace kivora;

namespace {

class VatDeclarationTest : public kivora::testing::WindowTest {
protected:
    VatDeclarationTest() : WindowTest("vat") {}
    void SetUp() override {
        WindowTest::SetUp();
        makeForm();
    }

    // Hides the open inherited from WindowTest: names given here are relative to KIVORA_FIXTURES,
    // and the form comes back for direct use.
    TForm1& open(const std::string& fixture) {
        form_->openDocument(std::string(KIVORA_FIXTURES) + "/" + fixture);
        return *form_;
    }

    static QVector<QStringList> rows(const StringGrid* grid) { return grid->dataRows(); }

    // dataRow counts from 0 without the title row, so clickRow(grid, 0) hits what cells(column, 1)
    // reads. The fatal assertion needs a void function and ends only this helper, not the test
    // that called it.
    static void clickRow(StringGrid* grid, int dataRow) {
        const QRect r = grid->visualRect(grid->gridModel()->index(dataRow, 1));
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(VatDeclarationTest, GridTitlesAndAlignment) {
    TForm1& f = *form_;
    ASSERT_EQ(f.StringGrid3()->colCount(), 42);
    EXPECT_EQ(f.StringGrid3()->cells(0, 0), "Seq");
    EXPECT_EQ(f.StringGrid3()->cells(9, 0), "0");
    EXPECT_EQ(f.StringGrid3()->cells(27, 0), "54");
    EXPECT_EQ(f.StringGrid3()->cells(37, 0), "66");
    EXPECT_EQ(f.StringGrid3()->cells(41, 0), "Reference");
    const auto align = [&](int c) {
        // With the title row counted, two rows give the model one data row, so index(0, c) is
        // valid.
        f.StringGrid3()->setRowCount(2);
        return f.StringGrid3()->gridModel()->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    };
    // Columns 9 to 37, titled 0 to 66, hold amounts and align right; 8 and 38 are the text columns
    // just outside that range.
    EXPECT_TRUE(align(8) & Qt::AlignLeft);
    EXPECT_TRUE(align(9) & Qt::AlignRight);
    EXPECT_TRUE(align(37) & Qt::AlignRight);
    EXPECT_TRUE(align(38) & Qt::AlignLeft);
}

TEST_F(VatDeclarationTest, OneDeclarationShowsTheFirstPass) {
    TForm1& f = *form_;
    // Marker texts: opening a single declaration must not touch these two labels, which only the
    // row display fills.
    f.Label45()->setText("previous");
    f.Label46()->setText("previous");
    open("vat/one-declaration.xml");

    EXPECT_FALSE(f.PanelBTW()->isHidden());
    EXPECT_FALSE(f.MI_SaveAs->isEnabled());
    EXPECT_FALSE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.TabFactuur)));
    EXPECT_TRUE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.TabSheet2)));
    // A single declaration makes the list's tab visible but does not switch to it.
    EXPECT_NE(f.PageControl1->currentWidget(), f.TabSheet2);
    EXPECT_EQ(f.P_Supplier->text(), "Declarant");
    EXPECT_EQ(f.P_Customer->text(), "Representative");
    EXPECT_EQ(f.Edit1->text(), "Bakkerij De Korenaar");
    EXPECT_EQ(f.Edit10->text(), "0123456749");
    EXPECT_EQ(f.LB_TaxCategory->text(), "Document Reference: mand-2024-07");
    const QStringList memo = f.Memo2->toPlainText().split('\n');
    EXPECT_TRUE(memo.contains("ic:RepresentativeReference: mand-2024-07"));
    EXPECT_TRUE(memo.contains("ic:Quarter: 3"));

    // The panel holds the first pass; the row display has not run.
    EXPECT_EQ(f.Label40()->text(), "2024");
    EXPECT_EQ(f.Label41()->text(), "Kwartaal:");
    EXPECT_EQ(f.Label42()->text(), "3");
    EXPECT_EQ(f.Label45()->text(), "previous");
    EXPECT_EQ(f.Label46()->text(), "previous");
    const QVector<QStringList> amounts = {{"00", "120.00"}, {"03", "75.10"}, {"54", "25.20"}, {"71", "25.20"}};
    EXPECT_EQ(rows(f.StringGrid2()), amounts);
    EXPECT_FALSE(f.CheckBox1()->isChecked());
    EXPECT_TRUE(f.CheckBox2()->isChecked());
    EXPECT_FALSE(f.CheckBox4()->isChecked());
    ASSERT_EQ(f.StringGrid3()->rowCount(), 2);
    EXPECT_EQ(f.StringGrid3()->cells(41, 1), "DECL-Q3A");

    // Clicking the only row shows it: the 00 and 03 amounts have no column.
    clickRow(f.StringGrid3(), 0);
    // The 71 amount of the first pass drops out of the list as well.
    EXPECT_EQ(rows(f.StringGrid2()), (QVector<QStringList>{{"54", "25.20"}}));
    EXPECT_EQ(f.Label45()->text(), "DECL-Q3A");
    EXPECT_EQ(f.Label46()->text(), "Bakkerij De Korenaar");
    EXPECT_FALSE(f.CheckBox1()->isChecked());
    EXPECT_TRUE(f.CheckBox2()->isChecked());
}

TEST_F(VatDeclarationTest, TwoDeclarationsActivateTheListAndRowsShowOnClick) {
    TForm1& f = *form_;
    open("vat/two-declarations.xml");

    EXPECT_EQ(f.PageControl1->currentWidget(), f.TabSheet2);
    ASSERT_EQ(f.StringGrid3()->rowCount(), 3);
    // The first declaration is already selected, without a click.
    EXPECT_EQ(f.StringGrid3()->currentIndex().row(), 0);
    // Row 1 replaces the first-pass list.
    EXPECT_EQ(rows(f.StringGrid2()), (QVector<QStringList>{{"1", "500.00"}, {"54", "105.00"}}));
    EXPECT_EQ(f.Label41()->text(), "Kwartaal:");
    EXPECT_EQ(f.Label42()->text(), "1");
    EXPECT_EQ(f.Label46()->text(), "Atelier Vanderhaegen");
    // Taken before the click, to compare with after it.
    const QString memo = f.Memo2->toPlainText();
    const QString representative = f.Edit6->text();
    const QString reference = f.LB_TaxCategory->text();

    clickRow(f.StringGrid3(), 1);
    // The prefix has 23 characters, so the full name would have 143; cut at 99 it keeps 76 of the
    // x's.
    const QString longName = QString::fromStdString(("Zeer lange handelsnaam " + std::string(120, 'x')).substr(0, 99));
    // Both numbers are column titles of StringGrid3, 0 in column 9 and 66 in column 37, and a
    // negative amount keeps its sign.
    EXPECT_EQ(rows(f.StringGrid2()), (QVector<QStringList>{{"0", "10.00"}, {"66", "-3.50"}}));
    EXPECT_EQ(f.Label40()->text(), "2025");
    // The caption follows the kind of period: a quarter for the first declaration, a month for
    // this one.
    EXPECT_EQ(f.Label41()->text(), "Maand:");
    EXPECT_EQ(f.Label42()->text(), "11");
    EXPECT_EQ(f.Label45()->text(), "REF-B");
    EXPECT_EQ(f.Label46()->text(), longName);
    EXPECT_EQ(f.Edit1->text(), longName);
    EXPECT_EQ(f.Edit2->text(), "Rue Haute 120");
    EXPECT_EQ(f.Edit3->text(), "1000");
    EXPECT_EQ(f.Edit4->text(), "Bruxelles");
    EXPECT_EQ(f.Edit5->text(), "0422222222");
    EXPECT_TRUE(f.CheckBox1()->isChecked());
    EXPECT_FALSE(f.CheckBox2()->isChecked());
    EXPECT_TRUE(f.CheckBox4()->isChecked());
    // The row display leaves the representative, the memo and the reference alone.
    EXPECT_EQ(f.Edit6->text(), representative);
    EXPECT_EQ(f.Memo2->toPlainText(), memo);
    EXPECT_EQ(f.LB_TaxCategory->text(), reference);

    // Moving back with the keyboard shows the first declaration again.
    f.StringGrid3()->setFocus();
    // No click is involved here: a change of the current row alone must refresh the panel.
    QTest::keyClick(f.StringGrid3(), Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(f.Label42()->text(), "1");
    EXPECT_EQ(f.Edit1->text(), "Atelier Vanderhaegen");
}

TEST_F(VatDeclarationTest, NextDocumentLeavesTheDeclarationState) {
    TForm1& f = *form_;
    open("vat/two-declarations.xml");
    // Makes the later check that saving is enabled again mean a real change.
    ASSERT_FALSE(f.MI_SaveAs->isEnabled());
    // A second declaration replaces the rows rather than adding to them.
    open("vat/one-declaration.xml");
    // Title row plus one declaration; rows added to the earlier two would give 4.
    EXPECT_EQ(f.StringGrid3()->rowCount(), 2);
    // Title row plus the four amounts of the first pass.
    EXPECT_EQ(f.StringGrid2()->rowCount(), 5);

    open("small-invoice.xml");
    EXPECT_TRUE(f.MI_SaveAs->isEnabled());
    EXPECT_TRUE(f.PanelBTW()->isHidden());
    EXPECT_FALSE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.TabSheet2)));
    EXPECT_EQ(f.P_Supplier->text(), "Supplier");
}
