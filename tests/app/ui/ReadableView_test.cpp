// The preview's readable document: shown when the document carries no PDF
// copy, switched to and from the copy, following edits, printed and exported.
#include "app/ui/Hoofd.h"
#include "../../WindowTest.h"
#include "pdf/ui/PdfSurfaceWidget.h"

#include <QAction>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

// Two parent_path() steps climb from the fixtures folder to the folder that holds samples:
// /repo/tests/fixtures gives /repo, then /repo/samples. The macro must not end in a slash, because
// the first step would then strip only that slash.
const fs::path kSamples = fs::path(KIVORA_FIXTURES).parent_path().parent_path() / "samples";

// A UBL invoice without a PDF copy: its seller (as party and registration
// name) and lines "Item number 1" … "Item number n".
std::string invoiceWithLines(int lines, const std::string& seller = "Acme Tools") {
    // `seller` is pasted into the XML as it stands, so a name with "&" or "<" would have to be
    // passed already escaped.
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\"\n"
        " xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\"\n"
        " xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n"
        "<cbc:ID>INV-77</cbc:ID>\n<cbc:IssueDate>2026-12-01</cbc:IssueDate>\n"
        "<cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>\n<cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>\n"
        "<cac:AccountingSupplierParty><cac:Party>\n"
        "<cac:PartyName><cbc:Name>" + seller + "</cbc:Name></cac:PartyName>\n"
        "<cac:PostalAddress><cbc:CityName>Gent</cbc:CityName><cac:Country><cbc:IdentificationCode>BE</cbc:IdentificationCode></cac:Country></cac:PostalAddress>\n"
        "<cac:PartyLegalEntity><cbc:RegistrationName>" + seller + "</cbc:RegistrationName></cac:PartyLegalEntity>\n"
        "</cac:Party></cac:AccountingSupplierParty>\n"
        "<cac:AccountingCustomerParty><cac:Party>\n"
        "<cac:PartyLegalEntity><cbc:RegistrationName>Buyer Ltd</cbc:RegistrationName></cac:PartyLegalEntity>\n"
        "</cac:Party></cac:AccountingCustomerParty>\n"
        "<cac:LegalMonetaryTotal><cbc:PayableAmount currencyID=\"EUR\">" + std::to_string(lines) +
        ".00</cbc:PayableAmount></cac:LegalMonetaryTotal>\n";
    // Each line is worth 1.00, which keeps the payable total above in step with the lines: 260
    // lines add up to 260.00.
    for (int k = 1; k <= lines; ++k)
        x += "<cac:InvoiceLine><cbc:ID>" + std::to_string(k) +
             "</cbc:ID><cbc:InvoicedQuantity unitCode=\"C62\">1</cbc:InvoicedQuantity>"
             "<cbc:LineExtensionAmount currencyID=\"EUR\">1.00</cbc:LineExtensionAmount>"
             "<cac:Item><cbc:Name>Item number " + std::to_string(k) + "</cbc:Name></cac:Item>"
             "<cac:Price><cbc:PriceAmount currencyID=\"EUR\">1.00</cbc:PriceAmount></cac:Price></cac:InvoiceLine>\n";
    return x + "</Invoice>\n";
}

// Gives up to `n` first bytes of a file. A file that cannot be opened gives an empty string, so
// comparing with "%PDF-" fails the test without an exception.
std::string fileStart(const fs::path& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string s(n, '\0');
    in.read(s.data(), static_cast<std::streamsize>(n));
    // Cuts the buffer to what was really read: a 3-byte file asked for 5 bytes gives 3 characters,
    // not 3 and two NULs.
    s.resize(static_cast<std::size_t>(in.gcount()));
    return s;
}

// Tests load a document with makeForm(), call settle() and then look at the pane through shown(),
// pageText() and source(). Those that are about the first, partial layout look before settle() on
// purpose.
class ReadableViewTest : public kivora::testing::WindowTest {
protected:
    ReadableViewTest() : WindowTest("readable") {}

    // The whole window settled: the debounced refresh fired and every
    // background rendering done.
    void settle() {
        // qWait() keeps the event loop running, so the debounce timer can fire; a plain sleep
        // would not deliver it. Only then is there background work to wait for, and the last step
        // handles what that work queued for this thread.
        QTest::qWait(600);
        form_->backgroundWork().waitUntilIdle();
        QApplication::processEvents();
    }
    // Ask for the document again after settle() instead of keeping the reference, since a finished
    // rendering can replace the document in the pane.
    TPDFDoc& shown() {
        TPDFDoc* d = form_->pdfPane().PdfDocument();
        EXPECT_NE(d, nullptr);
        return *d;
    }
    // Reads a page by going to it, so the pane stays on page `index` (counted from 0). Check the
    // current page or the scroll position before calling this.
    std::string pageText(int index) {
        form_->ToonPagina(index);
        return shown().PageText();
    }
    // A null snapshot or one without this key gives an empty string, which matches neither
    // "embedded" nor "rendered".
    QString source() const { return form_->pdfSnapshot().toObject().value("source").toString(); }
};

} // namespace

TEST_F(ReadableViewTest, ADocumentWithoutPdfCopyIsShownAsReadFromItsData) {
    TForm1& f = makeForm((kSamples / "invoice.xml").string());
    settle();
    // No box about a missing PDF: the preview shows the invoice itself.
    EXPECT_TRUE(prompts_->messages.empty());
    EXPECT_TRUE(prompts_->errors.empty());
    EXPECT_EQ(f.paneSource(), TForm1::PaneSource::Rendered);
    EXPECT_EQ(source(), "rendered");
    // Only the start of the label is compared, so text following it does not matter here.
    EXPECT_TRUE(f.lblPreviewStatus()->text().startsWith("No PDF copy in this document: shown as read from its data"));
    EXPECT_NE(pageText(0).find("2026-0417"), std::string::npos);
    EXPECT_NE(pageText(0).find("Brouwerij De Drie Linden BV"), std::string::npos);
    // Nothing to switch to; printing and exporting are offered.
    EXPECT_TRUE(f.SB_PdfCopy()->isHidden());
    // isHidden() looks at the button's own state; isVisible() would also be false when merely a
    // parent is not shown.
    EXPECT_TRUE(f.SB_FromData()->isHidden());
    EXPECT_TRUE(f.MI_Print->isEnabled());
    EXPECT_TRUE(f.MI_ExportPdf->isEnabled());
    EXPECT_EQ(f.MI_Print->shortcut(), QKeySequence(QKeySequence::Print));
}

TEST_F(ReadableViewTest, TheSwitchGoesBetweenThePdfCopyAndTheData) {
    TForm1& f = makeForm((kSamples / "invoice-with-pdf.xml").string());
    settle();
    EXPECT_EQ(f.paneSource(), TForm1::PaneSource::Embedded);
    EXPECT_EQ(source(), "embedded");
    ASSERT_FALSE(f.SB_PdfCopy()->isHidden());
    EXPECT_TRUE(f.SB_PdfCopy()->isChecked());
    EXPECT_FALSE(f.SB_FromData()->isChecked());
    // Kept as the reference for both switches: the rendering must read differently, and switching
    // back must give exactly this text again.
    const std::string copyText = pageText(0);

    QTest::mouseClick(f.SB_FromData(), Qt::LeftButton);
    // The readable document is rendered in the background, so its text can be compared only after
    // settling.
    settle();
    EXPECT_EQ(f.paneSource(), TForm1::PaneSource::Rendered);
    EXPECT_EQ(source(), "rendered");
    EXPECT_TRUE(f.SB_FromData()->isChecked());
    EXPECT_FALSE(f.SB_PdfCopy()->isChecked());
    EXPECT_TRUE(f.lblPreviewStatus()->text().startsWith("Shown as read from the document's data"));
    EXPECT_NE(pageText(0), copyText);

    // There is no settle() after this click: the copy has to be back in the pane by the time the
    // click has been handled.
    QTest::mouseClick(f.SB_PdfCopy(), Qt::LeftButton);
    EXPECT_EQ(f.paneSource(), TForm1::PaneSource::Embedded);
    EXPECT_EQ(pageText(0), copyText);
    EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(ReadableViewTest, OtherXmlHasNothingToRenderAndSaysSo) {
    TForm1& f = makeForm(write("other.xml", "<?xml version=\"1.0\"?>\n<Other/>\n"));
    settle();
    // The whole list is compared, so a second message box would fail the test as much as a missing
    // one.
    EXPECT_EQ(prompts_->messages, std::vector<std::string>{"Na Valid XML UBL/PePPoL for this viewer"});
    EXPECT_EQ(f.paneSource(), TForm1::PaneSource::None);
    EXPECT_TRUE(f.pdfSnapshot().isNull());
    EXPECT_EQ(f.pnlHolderCaption()->text(),
              "Nothing to show: this XML document is not an invoice, a credit note or a VAT declaration.");
    EXPECT_TRUE(f.vsPDF()->isHidden());
    EXPECT_FALSE(f.MI_Print->isEnabled());
    // The handler is called directly, without going through the menu. With nothing to export, it
    // must end in this one error.
    f.guard([&] { f.MI_ExportPdfClick(); });
    EXPECT_EQ(prompts_->errors, std::vector<std::string>{"This document has no readable form to export."});
}

TEST_F(ReadableViewTest, ALongInvoiceEndsUpWithEveryLine) {
    // The first page comes from the first lines; the whole document replaces it
    // on the page, and at the place on it, the reader had gone to meanwhile.
    TForm1& f = makeForm(write("long.xml", invoiceWithLines(260)));
    // Read before settle(), while the pane still holds the layout of the first lines. More than
    // one page is needed, as the reader is about to go to page index 1.
    const int firstPages = shown().PageCount();
    ASSERT_GT(firstPages, 1);
    f.ToonPagina(1);
    // The slider clamps values to its range, so with a smaller maximum the 120 below would
    // silently become something else.
    ASSERT_GT(f.VScrollBar()->maximum(), 120);
    f.VScrollBar()->setValue(120);
    // setValue() only reports a changed value, while triggerAction() also emits actionTriggered,
    // as a user's scrolling does. The position is read back afterwards because the step is added
    // to the 120.
    f.VScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const int down = f.VScrollBar()->value();
    settle();
    EXPECT_GT(shown().PageCount(), firstPages);
    // The page and position are checked before pageText() is used, since that call would itself
    // move the pane.
    EXPECT_EQ(shown().pageIndex(), 1);
    EXPECT_EQ(f.VScrollBar()->value(), down);
    // The page widget must have moved along with the bar: a bar value of 130 means the page stands
    // at y = -130.
    EXPECT_EQ(f.vsPDF()->y(), -down);
    ASSERT_EQ(f.paneSource(), TForm1::PaneSource::Rendered);
    const int pages = shown().PageCount();
    ASSERT_GT(pages, 1);
    EXPECT_NE(pageText(pages - 1).find("Item number 260"), std::string::npos);
    EXPECT_NE(pageText(0).find("Item number 1"), std::string::npos);
}

TEST_F(ReadableViewTest, AFirstLayoutOfShortLinesStillFillsTwoPages) {
    // Without parties the first 40 one-row lines end on the first page; the
    // first layout then lists more of them, so that pages 1 and 2 are whole.
    std::string x = invoiceWithLines(300);
    for (const std::string party : {"AccountingSupplierParty", "AccountingCustomerParty"}) {
        const auto from = x.find("<cac:" + party + ">");
        const auto to = x.find("</cac:" + party + ">\n");
        ASSERT_NE(to, std::string::npos);
        // The closing tag with its line end is "</cac:" (6), the name and ">\n" (2), hence size +
        // 8. For AccountingSupplierParty, 23 characters long, that is 31 characters past `to`.
        x.erase(from, to + party.size() + 8 - from);
    }
    makeForm(write("short-lines.xml", x));
    ASSERT_GE(shown().PageCount(), 2);
    std::string firstPages;
    for (int k = 0; k < shown().PageCount(); ++k) firstPages += pageText(k);
    // With 300 lines, "Item number 41" and "Item number 101" can each match just one line. Finding
    // 41 shows that the layout went beyond 40 lines; missing 101 shows that it is still the
    // partial one.
    EXPECT_NE(firstPages.find("Item number 41"), std::string::npos);
    EXPECT_EQ(firstPages.find("Item number 101"), std::string::npos);
    settle();
    EXPECT_NE(pageText(shown().PageCount() - 1).find("Item number 300"), std::string::npos);
}

TEST_F(ReadableViewTest, TheReadableDocumentFollowsAPartyEdit) {
    TForm1& f = makeForm(write("edit.xml", invoiceWithLines(2)));
    settle();
    ASSERT_NE(pageText(0).find("Acme Tools"), std::string::npos);
    f.Edit1->setFocus(Qt::MouseFocusReason);
    f.Edit1->selectAll();
    QTest::keyClicks(f.Edit1, "Zenith Works");
    // A line edit reports the end of editing on Return or when it loses focus. Neither happens
    // here, so the handler is called by hand.
    f.Edit1EditingDone();
    settle();
    const std::string text = pageText(0);
    EXPECT_NE(text.find("Zenith Works"), std::string::npos);
    // Printing and exporting take the edited text too.
    const auto whole = f.wholeReadablePdf();
    ASSERT_TRUE(whole);
    TPDFDoc exported;
    // The bytes are opened in a document of their own, so the check reads the export itself and
    // not the page in the preview.
    exported.OpenMemory(whole, "exported");
    exported.LoadPage(0);
    EXPECT_NE(exported.PageText().find("Zenith Works"), std::string::npos);
}

TEST_F(ReadableViewTest, PrintAndExportWriteWhatIsShown) {
    TForm1& f = makeForm((kSamples / "invoice-with-pdf.xml").string());
    settle();
    const fs::path printed = dir_ / "printed.pdf";
    // Stands in for the print dialog: PDF output to a file needs no real printer, and true lets
    // printing go ahead.
    f.choosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(printed.string()));
        return true;
    };
    f.guard([&] { f.MI_PrintClick(); });
    // The streamed part is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(prompts_->errors.empty()) << prompts_->errors.front();
    EXPECT_EQ(fileStart(printed, 5), "%PDF-");
    {
        TPDFDoc p;
        p.OpenFile(printed.string());
        EXPECT_EQ(p.PageCount(), shown().PageCount());
    }

    // Export writes the readable document, with ".pdf" added to a bare name.
    prompts_->saveFiles = {(dir_ / "exported").string()};
    f.guard([&] { f.MI_ExportPdfClick(); });
    ASSERT_TRUE(prompts_->errors.empty()) << prompts_->errors.front();
    ASSERT_EQ(prompts_->suggestedSaveNames.size(), 1u);
    // The suggested name comes from the document's: invoice-with-pdf.xml becomes
    // invoice-with-pdf.pdf.
    EXPECT_EQ(fs::path(prompts_->suggestedSaveNames[0]).filename(), "invoice-with-pdf.pdf");
    EXPECT_EQ(fileStart(dir_ / "exported.pdf", 5), "%PDF-");
    TPDFDoc e;
    e.OpenFile((dir_ / "exported.pdf").string());
    e.LoadPage(0);
    EXPECT_EQ(f.paneSource(), TForm1::PaneSource::Embedded);  // exporting does not switch the preview

    // A VAT declaration is exported the same way.
    open((fs::path(KIVORA_FIXTURES) / "vat" / "one-declaration.xml").string());
    settle();
    EXPECT_EQ(f.paneSource(), TForm1::PaneSource::Rendered);
    // This name already has its extension and must be kept as it is, not turned into
    // declaration.pdf.pdf.
    prompts_->saveFiles = {(dir_ / "declaration.pdf").string()};
    f.guard([&] { f.MI_ExportPdfClick(); });
    EXPECT_EQ(fileStart(dir_ / "declaration.pdf", 5), "%PDF-");
}
