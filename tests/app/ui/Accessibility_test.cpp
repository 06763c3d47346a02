// What a screen reader finds in the window: a name for every tool button, and
// the text the raw-text view, the memo and the PDF page show.
#include "app/ui/Hoofd.h"
#include "../../WindowTest.h"
#include "documents/ui/DocumentView.h"
#include "documents/ui/MemoView.h"
#include "pdf/ui/PdfSurfaceWidget.h"

#include "../../pdf/MakePdf.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <string>

using namespace kivora;

namespace {

class AccessibilityTest : public kivora::testing::WindowTest {
protected:
    AccessibilityTest() : WindowTest("accessibility") {}
    void SetUp() override {
        WindowTest::SetUp();
        makeForm();
    }
    // The value and the text interface's whole text, which must agree.
    static QString readerText(QWidget* widget) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        if (!face) return QStringLiteral("<no interface>");
        QAccessibleTextInterface* text = face->textInterface();
        if (!text) return QStringLiteral("<no text interface>");
        const QString whole = text->text(0, text->characterCount());
        EXPECT_EQ(whole, face->text(QAccessible::Value));
        return whole;
    }
};

} // namespace

TEST_F(AccessibilityTest, EveryToolButtonIsNamedByItsHint) {
    TForm1& f = *form_;
    f.Memo1->showFindBar();  // its close button gets its hint when shown
    const auto buttons = f.findChildren<QToolButton*>();
    ASSERT_GE(buttons.size(), 10);
    for (const QToolButton* b : buttons) {
        if (b->objectName().startsWith(QStringLiteral("qt_"))) continue;  // Qt's own (the menu bar's overflow)
        const QString said = QAccessible::queryAccessibleInterface(const_cast<QToolButton*>(b))->text(QAccessible::Name);
        EXPECT_FALSE(said.isEmpty()) << b->objectName().toStdString();
        if (!b->toolTip().isEmpty()) {
            EXPECT_EQ(said, b->toolTip()) << b->objectName().toStdString();
        }
    }
    // A button with a caption and no hint is named by its caption.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(f.SB_ExpertMode)->text(QAccessible::Name), f.SB_ExpertMode->text());
    EXPECT_EQ(f.sbNext()->accessibleName(), "Next page");
    EXPECT_EQ(f.SB_RemovePDF()->accessibleName(), "Remove PDF from UBL-document");
}

TEST_F(AccessibilityTest, TheViewsExposeTheTextTheyShow) {
    TForm1& f = *form_;
    std::string xml = testpdf::invoiceWithPdf(testpdf::makePdf(2), 76);
    for (int k = 0; k < 300; ++k) xml.insert(xml.rfind("</Invoice>"), "<!-- row " + std::to_string(k) + " -->\n");
    open(write("inv.xml", xml));
    ASSERT_TRUE(prompts_->errors.empty());
    f.PageControl1->setCurrentWidget(f.TabText);
    QApplication::processEvents();

    // Memo1: the rows on screen, not the whole document.
    QString shown = readerText(f.Memo1);
    EXPECT_TRUE(shown.startsWith(QString::fromStdString(f.document().text.lines().front()).left(20)))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("row 299")));
    f.Memo1->verticalScrollBar()->setValue(f.Memo1->verticalScrollBar()->maximum());
    shown = readerText(f.Memo1);
    EXPECT_TRUE(shown.contains(QStringLiteral("row 299"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("</Invoice>"))) << shown.toStdString();

    // Memo2: its lines.
    f.Memo2->setPlainText(QStringLiteral("first line\nsecond line"));
    EXPECT_EQ(readerText(f.Memo2), QStringLiteral("first line\nsecond line"));

    // The PDF page: its text, page by page; once the PDF is gone, the text of
    // the invoice as read from its data.
    EXPECT_TRUE(readerText(f.vsPDF()).contains(QStringLiteral("Page 1"))) << readerText(f.vsPDF()).toStdString();
    f.sbNext()->click();
    EXPECT_TRUE(readerText(f.vsPDF()).contains(QStringLiteral("Page 2")));
    f.SB_RemovePDF()->click();
    EXPECT_FALSE(readerText(f.vsPDF()).contains(QStringLiteral("Page 2")));
    EXPECT_TRUE(readerText(f.vsPDF()).contains(QStringLiteral("INV-1"))) << readerText(f.vsPDF()).toStdString();
    EXPECT_EQ(f.vsPDF()->accessibleName(), "PDF page");
    EXPECT_EQ(f.Memo1->accessibleName(), "Document text");
}
