// The window's comparison of the PDF copy with the XML: the Checks tab's
// "PDF copy" section, the verdict's addition, a found value shown on its page,
// and the comparison following the PDF copy through its edits.
#include "../../WindowTest.h"
#include "../../invoice/CompareFixtures.h"

#include "app/ui/Hoofd.h"
#include "checks/ui/ChecksPanel.h"
#include "invoice/PdfCompare.h"
#include "invoice/ui/HtmlPdf.h"
#include "invoice/ui/PdfComparePanel.h"
#include "pdf/ui/PdfSurfaceWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace kivora;

namespace {

std::string pdfOf(const std::string& html) {
    HtmlPdfRequest request;
    request.html = html;
    return *renderHtmlToPdf(request);
}

// The crafted page with one printed value replaced.
std::string alteredPdf(const std::string& printed, const std::string& altered) {
    std::string html = comparefixture::craftedHtml();
    html.replace(html.find(printed), printed.size(), altered);
    return pdfOf(html);
}

class HoofdCompareTest : public kivora::testing::WindowTest {
protected:
    HoofdCompareTest() : WindowTest("compare") {}
    void settle() {
        form_->backgroundWork().waitUntilIdle();
        QApplication::processEvents();
    }
    const PdfComparison& comparison() {
        const PdfComparison* c = form_->pdfComparePanel().comparison();
        EXPECT_NE(c, nullptr);
        static const PdfComparison none;
        return c ? *c : none;
    }
    // The row of a term in the section's list.
    QTreeWidgetItem* row(const std::string& term) {
        QTreeWidget* list = form_->pdfComparePanel().list();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0).startsWith(QString::fromStdString(term + " ")))
                return list->topLevelItem(i);
        return nullptr;
    }
    void doubleClick(QTreeWidgetItem* item) {
        QTreeWidget* list = form_->pdfComparePanel().list();
        form_->PageControl1->setCurrentWidget(form_->TabChecks);
        QApplication::processEvents();
        list->scrollToItem(item);
        const QRect r = list->visualItemRect(item);
        ASSERT_TRUE(list->viewport()->rect().contains(r.center()));
        // A click, then the double-click (the test's double-click alone is no press the view saw).
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(HoofdCompareTest, ListsEveryValueAndShowsAFoundOneHighlightedOnItsPage) {
    const std::string path = write("iban.xml", comparefixture::invoiceXml(alteredPdf("7034", "7035")));
    TForm1& f = makeForm(path);
    settle();
    const PdfComparePanel& panel = f.pdfComparePanel();
    ASSERT_TRUE(comparison().comparable) << comparison().reason;
    EXPECT_TRUE(panel.isVisibleTo(f.TabChecks));
    EXPECT_EQ(panel.title(), "PDF copy");
    EXPECT_EQ(panel.list()->topLevelItemCount(), static_cast<int>(std::size(comparefixture::kInvoiceTerms)));
    ASSERT_NE(row("BT-84"), nullptr);
    EXPECT_EQ(row("BT-84")->text(0), "BT-84 IBAN");
    EXPECT_EQ(row("BT-84")->text(1), "BE68539007547034");
    EXPECT_EQ(row("BT-84")->text(2), "not found in the PDF");
    EXPECT_EQ(row("BT-1")->text(2), "found on page 1");
    EXPECT_EQ(panel.statusLabel()->text(), "Values of the XML not found in the PDF copy: 1 of 14.");
    // The verdict keeps the checks' text in front.
    const QString checks = f.checksPanel().verdictText();
    ASSERT_FALSE(checks.isEmpty());
    EXPECT_EQ(f.LB_Verdict->text(), checks + QString::fromUtf8(" \u2014 PDF copy: 1 value not found"));

    // From the readable view, a found value switches the preview to the PDF copy.
    QTest::mouseClick(f.SB_FromData(), Qt::LeftButton);
    settle();
    ASSERT_EQ(f.paneSource(), TForm1::PaneSource::Rendered);
    doubleClick(row("BT-112"));
    ASSERT_EQ(f.paneSource(), TForm1::PaneSource::Embedded);
    PdfSurfaceWidget* surface = f.vsPDF();
    ASSERT_TRUE(surface->hasHighlights());
    const QRect box = surface->highlightRect(0);
    EXPECT_TRUE(surface->contentsRect().contains(box)) << box.x() << "," << box.y();
    EXPECT_GT(box.width(), box.height());  // one line of text

    // The box follows the zoom: twice the zoom, twice the box (within rounding and its margin).
    const int zoomIndex = f.cbZoom()->findText("100");
    f.cbZoom()->setCurrentIndex(zoomIndex);
    f.cbZoomChange();
    const QRect at100 = surface->highlightRect(0);
    f.cbZoom()->setCurrentIndex(f.cbZoom()->findText("50"));
    f.cbZoomChange();
    const QRect at50 = surface->highlightRect(0);
    ASSERT_TRUE(surface->hasHighlights());
    EXPECT_NEAR(at100.width() - 4, 2 * (at50.width() - 4), 3);
    EXPECT_NEAR(at100.left(), 2 * at50.left(), 4);

    // A value not found has no place to show: nothing changes.
    doubleClick(row("BT-84"));
    EXPECT_EQ(surface->highlightRect(0), at50);
    EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(HoofdCompareTest, FollowsThePdfCopyThroughRemoveReplaceUndoRedoAndPartyEdits) {
    const std::string path = write("all.xml", comparefixture::invoiceXml(pdfOf(comparefixture::craftedHtml())));
    TForm1& f = makeForm(path);
    settle();
    ASSERT_TRUE(comparison().comparable);
    EXPECT_EQ(comparison().notFound(), 0u);
    EXPECT_EQ(f.pdfComparePanel().statusLabel()->text(), "Every value of the XML was found in the PDF copy.");
    EXPECT_EQ(f.LB_Verdict->text(), f.checksPanel().verdictText());

    f.guard([&] { f.SB_RemovePDFClick(); });
    settle();
    EXPECT_FALSE(comparison().comparable);
    EXPECT_EQ(comparison().reason, kCompareNoPdf);
    EXPECT_EQ(f.pdfComparePanel().statusLabel()->text(), "The document has no PDF copy to compare with.");
    EXPECT_EQ(f.pdfComparePanel().list()->topLevelItemCount(), 0);
    EXPECT_FALSE(f.LB_Verdict->text().contains("PDF copy"));

    f.guard([&] { f.MI_UndoClick(); });
    settle();
    ASSERT_TRUE(comparison().comparable);
    EXPECT_EQ(comparison().notFound(), 0u);

    // Another PDF in place of it: its own values.
    prompts_->openFiles.push_back(write("other.pdf", alteredPdf("INV-2026-0042", "INV-2026-0024")));
    f.guard([&] { f.SB_ReplacePDFClick(); });
    settle();
    ASSERT_TRUE(comparison().comparable);
    ASSERT_EQ(comparison().notFound(), 1u);
    EXPECT_EQ(row("BT-1")->text(2), "not found in the PDF");

    f.guard([&] { f.MI_UndoClick(); });
    settle();
    EXPECT_EQ(comparison().notFound(), 0u);
    f.guard([&] { f.MI_RedoClick(); });
    settle();
    EXPECT_EQ(comparison().notFound(), 1u);

    // A party edit changes a value compared: the seller's name.
    f.PageControl1->setCurrentWidget(f.TabPersoon);
    f.Edit1->setFocus(Qt::MouseFocusReason);
    f.Edit1->selectAll();
    QTest::keyClicks(f.Edit1, QStringLiteral("Veltra Supplies NV"));
    QTest::keyClick(f.Edit1, Qt::Key_Return);
    settle();
    EXPECT_EQ(row("BT-27")->text(1), "Veltra Supplies NV");
    EXPECT_EQ(row("BT-27")->text(2), "not found in the PDF");
    EXPECT_EQ(comparison().notFound(), 2u);
    EXPECT_TRUE(f.LB_Verdict->text().endsWith("PDF copy: 2 values not found"));
    EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(HoofdCompareTest, OnlyTheNewestDocumentsComparisonIsShown) {
    const std::string first = write("first.xml", comparefixture::invoiceXml(alteredPdf("REF-77", "REF-78")));
    const std::string second = write("second.xml", comparefixture::invoiceXml(alteredPdf("ORD-5521", "ORD-5512")));
    TForm1& f = makeForm(first);
    open(second);  // before the first comparison has been shown
    settle();
    ASSERT_TRUE(comparison().comparable);
    ASSERT_EQ(comparison().notFound(), 1u);
    EXPECT_EQ(row("BT-13")->text(2), "not found in the PDF");
    EXPECT_EQ(row("BT-10")->text(2), "found on page 1");

    // A document that is no invoice: said so, nothing after the verdict.
    open(write("other.xml", "<?xml version=\"1.0\"?><Other/>"));
    settle();
    EXPECT_EQ(f.pdfComparePanel().statusLabel()->text(), kCompareNotInvoice);
    EXPECT_EQ(f.pdfComparePanel().list()->topLevelItemCount(), 0);
    EXPECT_FALSE(f.LB_Verdict->text().contains("PDF copy"));
}
