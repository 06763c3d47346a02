/*
 * Drives the main window with simulated keys, clicks and menu commands, and checks what editing
 * does to the document text, the PDF preview, the change mark and the saved file. SetUp makes the
 * form and waits until it is active; a test then writes a document to a file, opens it, edits it
 * and compares lines or whole bytes. Expected bytes are built from the same generator as the
 * opened file, with just the intended change applied. Dialogs are answered from queues in
 * prompts_, which must be filled before the command that asks, and which also collects the
 * messages and errors shown.
 */
#include "app/ui/Hoofd.h"
#include "../../WindowTest.h"
#include "documents/ui/DocumentView.h"
#include "editing/AttachmentBlock.h"
#include "editing/PartyEdit.h"
#include "pdf/Base64.h"
#include "pdf/ExtractPDF.h"
#include "pdf/ui/PdfSurfaceWidget.h"

#include "../../pdf/MakePdf.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <functional>
#include <unistd.h>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

// Files with line breaks and an encoding that invoice() does not produce;
// UnchangedDocumentsAreSavedByteForByte reads them.
const fs::path kFixtures = fs::path(KIVORA_FIXTURES) / "editing";
// Compared as a whole string when questions are counted. A changed wording in the program makes
// the counts 0, so the check that expects 0 would still pass and the later checks for 1 to 5 are
// the ones that notice.
const char* const kUnsaved = "The document has unsaved changes. Discard them?";

// An invoice with a bare attachment block (as a replacement writes it) and two parties.
std::string invoice(const std::string& pdf, bool customerLegalId = true) {
    // The same pdf and flag give the same bytes, so a test can call this again to get the text it
    // opened and apply the expected change to it. Tests look for whole lines, so the deeper indent
    // inside PostalAddress must stay as it is here.
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
        "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
        "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n"
        "  <cbc:UBLVersionID>2.1</cbc:UBLVersionID>\n"
        "  <cbc:ID>INV-9</cbc:ID>\n";
    // The block starts with two blanks and ends with a line break. The Remove test cuts exactly
    // that span, so a change to this indentation must be made there too.
    x += "  <cac:AdditionalDocumentReference>\n"
         "    <cbc:ID>first.pdf</cbc:ID>\n"
         "    <cac:Attachment>\n"
         "      <cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\" filename=\"first.pdf\">" +
         encodeBase64(pdf) + "</cbc:EmbeddedDocumentBinaryObject>\n"
         "    </cac:Attachment>\n"
         "  </cac:AdditionalDocumentReference>\n";
    // The trading name and the registration name are both "Acme NV". That equality matters: a new
    // name typed in the first box is expected in both elements, while PartyBoxes_test has two
    // different names and expects the legal one to stay.
    x +=
        "  <cac:AccountingSupplierParty>\n"
        "    <cac:Party>\n"
        "      <cac:PartyName>\n"
        "        <cbc:Name>Acme NV</cbc:Name>\n"
        "      </cac:PartyName>\n"
        "      <cac:PostalAddress>\n"
        "          <cbc:StreetName>Kerkstraat 1</cbc:StreetName>\n"
        "          <cbc:CityName>Gent</cbc:CityName>\n"
        "          <cbc:PostalZone>9000</cbc:PostalZone>\n"
        "      </cac:PostalAddress>\n"
        "      <cac:PartyTaxScheme><cbc:CompanyID>BE0123456789</cbc:CompanyID></cac:PartyTaxScheme>\n"
        "      <cac:PartyLegalEntity>\n"
        "        <cbc:RegistrationName>Acme NV</cbc:RegistrationName>\n"
        "      </cac:PartyLegalEntity>\n"
        "    </cac:Party>\n"
        "  </cac:AccountingSupplierParty>\n"
        "  <cac:AccountingCustomerParty>\n"
        "    <cac:Party>\n"
        "      <cac:PartyName>\n"
        "        <cbc:Name>Buyer BV</cbc:Name>\n"
        "      </cac:PartyName>\n"
        "      <cac:PostalAddress>\n"
        "          <cbc:StreetName>Markt 2</cbc:StreetName>\n"
        "          <cbc:CityName>Brugge</cbc:CityName>\n"
        "          <cbc:PostalZone>8000</cbc:PostalZone>\n"
        "      </cac:PostalAddress>\n"
        "      <cac:PartyTaxScheme><cbc:CompanyID>BE0987654321</cbc:CompanyID></cac:PartyTaxScheme>\n";
    // A second CompanyID in the same party, without the BE of the one in PartyTaxScheme. A VAT
    // edit that lands in the wrong element shows up because these two values differ.
    if (customerLegalId)
        x += "      <cac:PartyLegalEntity><cbc:CompanyID>0987654321</cbc:CompanyID></cac:PartyLegalEntity>\n";
    x +=
        "    </cac:Party>\n"
        "  </cac:AccountingCustomerParty>\n"
        "</Invoice>\n";
    return x;
}

// Keeps the helpers that type into boxes and read the text back. The form, the scripted prompts
// and the test folder it uses come from WindowTest.
class EditingWindowTest : public kivora::testing::WindowTest {
protected:
    EditingWindowTest() : WindowTest("editing") {}
    // The base class is set up first, then the form is made, since activating needs form_ to
    // exist.
    void SetUp() override {
        WindowTest::SetUp();
        makeForm();
        // The party boxes are left by moving the focus: the window must be the active one.
        form_->activateWindow();
        // Without an active window a box would not really gain or lose the focus, and the tests
        // about leaving boxes would prove nothing. A fatal failure in SetUp keeps the test body
        // from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }

    // Keeps the PDF in pdf_ before writing, so a test can build the expected text with
    // invoice(pdf_). A second call overwrites pdf_. The returned path is what tests read back
    // after saving.
    std::string openInvoice(const std::string& name = "inv.xml", bool customerLegalId = true) {
        pdf_ = testpdf::makePdf(1);
        const std::string path = write(name, invoice(pdf_, customerLegalId));
        open(path);
        return path;
    }
    // Returns a vector by value, so a snapshot taken before an action stays as it was while the
    // document changes.
    std::vector<std::string> lines() const { return form_->document().text.lines(); }
    bool hasLine(const std::string& line) const {
        // Kept in a local because begin and end must belong to the same vector; two calls to
        // lines() would give iterators into two different temporaries.
        const auto all = lines();
        // The whole line must match, indentation included. A line that occurs twice also counts as
        // present.
        return std::count(all.begin(), all.end(), line) > 0;
    }
    // Counts exact matches, so other messages in the list, such as those shown on opening, do not
    // disturb the result.
    long count(const std::vector<std::string>& texts, const std::string& text) const {
        return std::count(texts.begin(), texts.end(), text);
    }
    // Typing over a box's text, as a user does.
    void typeInto(QLineEdit* box, const QString& text) {
        // This helper types but does not finish the box: the caller still has to press Return or
        // move the focus before the document text changes.
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        // keyClicks with an empty text sends no key at all and would leave the old text standing,
        // so the selection is deleted with a key instead.
        if (text.isEmpty()) QTest::keyClick(box, Qt::Key_Delete);
        else QTest::keyClicks(box, text);
    }
    // Sends the box a FocusOut with a chosen reason while the real focus stays where it is. That
    // way a window switch or an open menu can be imitated without having one. sendEvent delivers
    // at once, so the result can be checked on the next line.
    void leave(QLineEdit* box, Qt::FocusReason reason) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(box, &out);
    }

    // The raw PDF bytes of the latest openInvoice, not their Base64 form; empty until that is
    // called.
    std::string pdf_;
};

} // namespace

// Typed text lives in the box until the box is finished, either by losing the focus or by Return.
// The test checks the document text on both sides of that moment.
TEST_F(EditingWindowTest, PartyBoxesAreFinishedByLeavingThemOrByEnterChangedOrNot) {
    openInvoice();
    TForm1& f = *form_;
    ASSERT_EQ(f.Edit1->text(), "Acme NV");
    EXPECT_FALSE(f.document().changed);

    // Typed, then left for the next box: the name and the registration name.
    f.Edit1->setFocus(Qt::MouseFocusReason);
    // If the box did not have the focus here, moving it to the next box would send this one no
    // FocusOut and nothing would be written.
    ASSERT_TRUE(f.Edit1->hasFocus());
    f.Edit1->selectAll();
    QTest::keyClicks(f.Edit1, "Smith & Sons");
    // Typing alone has not touched the document: the old name is still in its line.
    EXPECT_TRUE(hasLine("        <cbc:Name>Acme NV</cbc:Name>"));
    f.Edit2->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(hasLine("        <cbc:Name>Smith &amp; Sons</cbc:Name>"));
    // The registration name equalled the old trading name, "Acme NV", so it follows the new one.
    // The ampersand is escaped in both places.
    EXPECT_TRUE(hasLine("        <cbc:RegistrationName>Smith &amp; Sons</cbc:RegistrationName>"));
    EXPECT_TRUE(f.document().changed);

    // Left unchanged, by Tab or Enter: its line stays as it is.
    const std::vector<std::string> named = lines();
    // Moving to Edit4 leaves Edit2, which received the focus above but no typing; Return then
    // finishes Edit4, also untouched. The comparison with the earlier lines covers both ways out.
    f.Edit4->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.Edit4, Qt::Key_Return);
    EXPECT_EQ(lines(), named);

    // Switching to another window or opening a menu is not leaving the box.
    f.Edit9->setFocus(Qt::TabFocusReason);
    typeInto(f.Edit9, QStringLiteral("Oostende"));
    // The order of these three events matters. The first two must leave "Brugge" in the text while
    // "Oostende" waits in the box, so that the third still has something to write.
    leave(f.Edit9, Qt::ActiveWindowFocusReason);
    leave(f.Edit9, Qt::PopupFocusReason);
    EXPECT_TRUE(hasLine("          <cbc:CityName>Brugge</cbc:CityName>"));
    leave(f.Edit9, Qt::OtherFocusReason);
    EXPECT_TRUE(hasLine("          <cbc:CityName>Oostende</cbc:CityName>"));
    EXPECT_TRUE(prompts_->messages.empty());
    EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(EditingWindowTest, VatBoxWritesTheNumberAsTypedWithoutBlanksIntoItsOwnElement) {
    openInvoice();
    TForm1& f = *form_;
    // Blanks at the start and in the middle are dropped, while the dots and the lower case stay: "
    // nl 123.456 b01" becomes "nl123.456b01".
    typeInto(f.Edit10, QStringLiteral(" nl 123.456 b01"));
    QTest::keyClick(f.Edit10, Qt::Key_Return);
    // The box itself takes over the cleaned number, so what is shown equals what was written.
    EXPECT_EQ(f.Edit10->text(), "nl123.456b01");
    EXPECT_TRUE(hasLine(
        "      <cac:PartyTaxScheme><cbc:CompanyID>nl123.456b01</cbc:CompanyID></cac:PartyTaxScheme>"));
    // The legal entity's company ID is another value, shown nowhere: it stays.
    EXPECT_TRUE(hasLine("      <cac:PartyLegalEntity><cbc:CompanyID>0987654321</cbc:CompanyID></cac:PartyLegalEntity>"));
    EXPECT_TRUE(prompts_->messages.empty());

    // Only blanks typed in: the number as shown, nothing written.
    const std::vector<std::string> before = lines();
    // Without its blanks this is BE0123456789, the value the document already has. It therefore
    // counts as no change, even though the box was typed in.
    typeInto(f.Edit5, QStringLiteral("BE 0123 456 789"));
    QTest::keyClick(f.Edit5, Qt::Key_Return);
    EXPECT_EQ(f.Edit5->text(), "BE0123456789");
    // Compares all lines, so a rewrite of the element elsewhere in the text would be noticed too.
    EXPECT_EQ(lines(), before);
    EXPECT_TRUE(prompts_->messages.empty());
}

TEST_F(EditingWindowTest, WhileADeclarationIsShownTheBoxesAreReadOnlyAndSayNothing) {
    const fs::path declaration = fs::path(KIVORA_FIXTURES) / "vat" / "one-declaration.xml";
    const std::string path = write("declaration.xml", read(declaration.string()));
    open(path);
    TForm1& f = *form_;
    const std::vector<std::string> before = lines();
    // An empty text would make the later comparison succeed without having tested anything, for
    // instance after a failed opening.
    ASSERT_FALSE(before.empty());
    // Drops what opening may have said, so that the list holds just what the boxes and tabs cause.
    prompts_->messages.clear();
    for (QLineEdit* box : {f.Edit1, f.Edit5, f.Edit10}) {
        EXPECT_TRUE(box->isReadOnly());
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(box, "x");
        // Return is the key that normally finishes a box and writes it, so it is tried here as
        // well as plain typing.
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Visits every tab right after the last box was used, since a tab switch can also take the
    // focus from a box and must not lead to a message or a write.
    for (int tab = 0; tab < f.PageControl1->count(); ++tab) f.PageControl1->setCurrentIndex(tab);
    EXPECT_EQ(lines(), before);
    EXPECT_TRUE(prompts_->messages.empty());
    EXPECT_FALSE(f.document().changed);
}

TEST_F(EditingWindowTest, RemoveDeletesTheIndentedBlockAndIsThenDisabled) {
    const std::string path = openInvoice();
    TForm1& f = *form_;
    ASSERT_TRUE(f.pdfPane().PdfDocument());
    ASSERT_TRUE(f.SB_RemovePDF()->isEnabled());
    // Makes the temporary copy that Remove has to delete. The check that it exists comes first, or
    // its absence afterwards would mean nothing.
    ASSERT_TRUE(writePdfCopy(f.document()));  // as for the desktop's program
    const std::string temp = f.document().tempPdfPath;
    ASSERT_TRUE(fs::exists(temp));
    // The expected text is the opened one minus the block, from the two blanks before the opening
    // tag up to and including the line break after the closing tag. Starting at the tag itself
    // would leave those two blanks in front of the supplier line.
    std::string expected = invoice(pdf_);
    const std::size_t from = expected.find("  <cac:AdditionalDocumentReference>");
    const std::string closing = "</cac:AdditionalDocumentReference>\n";
    expected.erase(from, expected.find(closing) + closing.size() - from);

    f.SB_RemovePDF()->click();
    EXPECT_EQ(f.paneSource(), TForm1::PaneSource::Rendered);  // the invoice as read from its data
    EXPECT_FALSE(fs::exists(temp));
    // The decoded bytes go together with the text, so later steps that use the PDF find none.
    EXPECT_FALSE(f.document().pdfBytes);
    EXPECT_FALSE(f.SB_RemovePDF()->isEnabled());  // nothing embedded any more
    EXPECT_TRUE(f.SB_ReplacePDF()->isEnabled());  // it can add one
    EXPECT_TRUE(f.document().changed);
    // The XML tab shows the text as it now is, without the attachment.
    ASSERT_TRUE(f.document().tree);
    // The result -1 means that no node has this caption. The tree is checked first because it is
    // dereferenced here.
    EXPECT_EQ(f.document().tree->findCaptionContaining("EmbeddedDocumentBinaryObject"), -1);
    f.MI_Save->trigger();
    // The saved file is compared as a whole, so a stray blank line or a changed neighbour would
    // fail as well.
    EXPECT_EQ(read(path), expected);
    EXPECT_TRUE(prompts_->messages.empty());
    EXPECT_TRUE(prompts_->errors.empty());

    // The command itself, with nothing left to remove, says so and changes nothing.
    f.guard([&] { f.SB_RemovePDFClick(); });
    // The list was empty before this call, so comparing it whole also proves that the command gave
    // one message and not several.
    EXPECT_EQ(prompts_->messages, std::vector<std::string>{"This document carries no PDF to remove."});
    // Saving had cleared the change mark, and a command that finds nothing to remove must not set
    // it again.
    EXPECT_FALSE(f.document().changed);
    EXPECT_EQ(f.document().text.toBytes(), expected);
}

TEST_F(EditingWindowTest, RemoveTakesOnlyTheShownPdfAndThePreviewShowsTheNextOne) {
    // One page and three pages, so the page label alone tells which of the two PDFs the preview is
    // showing.
    const std::string first = testpdf::makePdf(1), second = testpdf::makePdf(3);
    std::string xml = invoice(first);
    const std::string supplier = "  <cac:AccountingSupplierParty>";
    // Put directly before the supplier, which places it after the block that invoice() writes. The
    // document then holds first.pdf and Timesheet in that order, and the first is the one shown.
    xml.insert(xml.find(supplier), "  <cac:AdditionalDocumentReference>\n    <cbc:ID>Timesheet</cbc:ID>\n"
                                   "    <cac:Attachment><cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\">" +
                                       encodeBase64(second) +
                                       "</cbc:EmbeddedDocumentBinaryObject></cac:Attachment>\n"
                                       "  </cac:AdditionalDocumentReference>\n");
    open(write("two.xml", xml));
    TForm1& f = *form_;
    ASSERT_EQ(f.lblPageCount()->text(), "1/1");
    f.SB_RemovePDF()->click();
    // What the saved file shows: the second PDF, its reference still there.
    ASSERT_TRUE(f.document().pdfBytes);
    // The held bytes must follow the preview: after the removal they are those of the second PDF,
    // not an empty value and not the first one.
    EXPECT_EQ(*f.document().pdfBytes, second);
    EXPECT_EQ(f.lblPageCount()->text(), "1/3");
    EXPECT_TRUE(hasLine("    <cbc:ID>Timesheet</cbc:ID>"));
    EXPECT_FALSE(hasLine("    <cbc:ID>first.pdf</cbc:ID>"));
    // One PDF is left, so there is still something to remove and the button stays enabled.
    EXPECT_TRUE(f.SB_RemovePDF()->isEnabled());
    EXPECT_TRUE(prompts_->errors.empty());
}

// The existing element is rewritten where it stands. The expected text changes just its filename
// attribute and content.
TEST_F(EditingWindowTest, ReplaceRewritesTheBinaryObjectInPlaceShowsItAndSavesIt) {
    const std::string path = openInvoice();
    TForm1& f = *form_;
    const std::string chosenPdf = testpdf::makePdf(2);
    // The ampersand in the name is deliberate: it has to appear as &amp; in the filename attribute
    // but unescaped in the path the preview reports.
    const std::string chosen = write("new & improved.pdf", chosenPdf);
    prompts_->openFiles.push_back(chosen);
    bool disabledWhileChoosing = false;
    // Samples the button during the choice itself, since it is enabled both before and after the
    // click and the state in between could not be seen from outside.
    prompts_->whileChoosing = [&] { disabledWhileChoosing = !f.SB_ReplacePDF()->isEnabled(); };
    std::string expected = invoice(pdf_);
    const std::string oldBinary = "<cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\" filename=\"first.pdf\">" +
                                  encodeBase64(pdf_) + "</cbc:EmbeddedDocumentBinaryObject>";
    expected.replace(expected.find(oldBinary), oldBinary.size(),
                     "<cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\" filename=\"new &amp; improved.pdf\">" +
                         encodeBase64(chosenPdf) + "</cbc:EmbeddedDocumentBinaryObject>");

    f.SB_ReplacePDF()->click();
    EXPECT_TRUE(disabledWhileChoosing);
    EXPECT_TRUE(f.SB_ReplacePDF()->isEnabled());
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(prompts_->errors.empty()) << prompts_->errors.front();
    EXPECT_EQ(f.document().text.toBytes(), expected);  // the ID "first.pdf" stays
    // The preview shows the chosen file itself.
    ASSERT_TRUE(f.pdfPane().PdfDocument());
    // Compares the path and not just the content, so a temporary copy with the same pages would
    // fail.
    EXPECT_EQ(f.pdfPane().PdfDocument()->fileName(), chosen);
    EXPECT_EQ(f.lblPageCount()->text(), "1/2");
    EXPECT_TRUE(f.document().changed);
    EXPECT_TRUE(f.SB_RemovePDF()->isEnabled());
    // Extracted or handed to another program, it is the chosen PDF too.
    ASSERT_TRUE(f.document().pdfBytes);
    EXPECT_EQ(*f.document().pdfBytes, chosenPdf);

    // Saved and opened again, the document carries the new PDF.
    f.MI_Save->trigger();
    // The file must hold the same bytes that were expected in memory, so saving adds nothing of
    // its own.
    EXPECT_EQ(read(path), expected);
    open(path);
    // Read from a fresh opening, so the two pages come from the decoded attachment and no longer
    // from the chosen file.
    EXPECT_EQ(f.pdfSnapshot().toObject()["pageCount"].toInt(), 2);
    ASSERT_TRUE(f.document().pdfBytes);
    EXPECT_EQ(*f.document().pdfBytes, chosenPdf);
    EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(EditingWindowTest, ReplaceAddsABlockAtItsSchemaPlaceOrSaysThereIsNone) {
    const std::string pdf = testpdf::makePdf(2);
    const std::string chosen = write("scan.pdf", pdf);
    const std::string ns =
        " xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\""
        " xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\"";
    // What a new block looks like: the name of the chosen file serves as both ID and filename, and
    // the indentation fits children of the root at two blanks.
    const std::string block =
        "  <cac:AdditionalDocumentReference>\n    <cbc:ID>scan.pdf</cbc:ID>\n    <cac:Attachment>\n"
        "      <cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\" filename=\"scan.pdf\">" +
        encodeBase64(pdf) + "</cbc:EmbeddedDocumentBinaryObject>\n    </cac:Attachment>\n"
                            "  </cac:AdditionalDocumentReference>\n";
    const std::string xmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string invoiceHead =
        xmlDecl + "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\"" + ns + ">\n  <cbc:ID>1</cbc:ID>\n";
    const std::string noteHead =
        xmlDecl + "<CreditNote xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2\"" + ns + ">\n  <cbc:ID>1</cbc:ID>\n";
    const std::string rest = "  <cac:AccountingSupplierParty>\n    <cac:Party/>\n  </cac:AccountingSupplierParty>\n";
    // One document before and after adding a PDF. An empty `after` selects the branch that expects
    // a message and an untouched text.
    struct Case {
        const char* name;
        std::string before, after;  // after empty: no place
    };
    const Case cases[] = {
        {"invoice", invoiceHead + "  <cac:Signature/>\n" + rest + "</Invoice>\n",
         invoiceHead + block + "  <cac:Signature/>\n" + rest + "</Invoice>\n"},
        {"credit note", noteHead + "  <cac:ContractDocumentReference><cbc:ID>C</cbc:ID></cac:ContractDocumentReference>\n" +
                            rest + "</CreditNote>\n",
         noteHead + block + "  <cac:ContractDocumentReference><cbc:ID>C</cbc:ID></cac:ContractDocumentReference>\n" +
             rest + "</CreditNote>\n"},
        {"no place", invoiceHead + "  <cbc:Note>only a note</cbc:Note>\n</Invoice>\n", ""},
    };
    TForm1& f = *form_;
    // The cases share one file name. A case that changed the document saves it before the next one
    // opens, so no question about unsaved changes comes in between.
    for (const Case& c : cases) {
        const std::string path = write("add.xml", c.before);
        open(path);
        prompts_->messages.clear();
        ASSERT_FALSE(f.SB_RemovePDF()->isEnabled()) << c.name;
        ASSERT_TRUE(f.SB_ReplacePDF()->isEnabled()) << c.name;
        // Queued anew in each round, because each click asks for a file once.
        prompts_->openFiles.push_back(chosen);
        f.SB_ReplacePDF()->click();
        EXPECT_TRUE(prompts_->errors.empty()) << c.name;
        if (c.after.empty()) {
            EXPECT_EQ(prompts_->messages,
                      std::vector<std::string>{"No place for an attachment was found in this document; nothing was changed."});
            // The refusal must come before any edit: the bytes are those opened, and the change
            // mark below stays off.
            EXPECT_EQ(f.document().text.toBytes(), c.before);
            EXPECT_FALSE(f.document().changed);
            // With no place in the text for the PDF, the preview must not show it as if it were
            // embedded.
            EXPECT_NE(f.paneSource(), TForm1::PaneSource::Embedded);
            continue;
        }
        EXPECT_TRUE(prompts_->messages.empty()) << c.name;
        EXPECT_EQ(f.lblPageCount()->text(), "1/2") << c.name;
        EXPECT_TRUE(f.SB_RemovePDF()->isEnabled()) << c.name;
        f.MI_Save->trigger();
        // The block has to appear at the expected place, and the lines around it must be
        // untouched.
        EXPECT_EQ(read(path), c.after) << c.name;
        open(path);
        ASSERT_TRUE(f.document().pdfBytes) << c.name;
        // The PDF decoded from the reopened file equals the chosen one, so encoding and decoding
        // lose nothing.
        EXPECT_EQ(*f.document().pdfBytes, pdf) << c.name;
    }
}

// Every real document carrying a PDF: the PDF removed, then put back from a
// file, keeps the document parsing and its preview showing what a reopened
// copy shows.
TEST_F(EditingWindowTest, CorpusFilesWithAPdfSurviveRemoveThenReplace) {
    TForm1& f = *form_;
    // Counts just the files that went the whole way, to be checked against a minimum at the end.
    int tried = 0;
    for (const auto& entry : fs::directory_iterator(kivora::testing::corpusDir() / "ubl-with-pdf")) {
        if (entry.path().extension() != ".xml") continue;
        const std::string name = entry.path().filename().string();
        // Works on a copy under one fixed name, overwritten in each round, so the corpus itself is
        // not written to.
        const std::string copy = write("corpus.xml", read(entry.path()));
        open(copy);
        // MuPDF finds no page in some attachments: the preview says so, on
        // opening as after Remove, and Replace refuses such a file.
        const std::vector<std::string> noPages = {"The PDF document has no pages."};
        // Decided from the errors of the opening alone. This works because every path through the
        // loop ends with an empty error list.
        const bool showable = prompts_->errors.empty();
        if (!showable) {
            EXPECT_EQ(prompts_->errors, noPages) << name;
        }
        prompts_->errors.clear();
        prompts_->messages.clear();
        ASSERT_TRUE(f.document().pdfBytes) << name;
        // A copy of the bytes, taken before Remove replaces or empties what the document holds.
        const std::string pdf = *f.document().pdfBytes;
        const std::string pdfFile = write("attached.pdf", pdf);
        ASSERT_TRUE(f.SB_RemovePDF()->isEnabled()) << name;

        f.SB_RemovePDF()->click();
        // An error is allowed here but not required: the removal may bring up a further
        // attachment, and that one may have no pages.
        if (!prompts_->errors.empty()) {
            EXPECT_EQ(prompts_->errors, noPages) << name;
        }
        prompts_->errors.clear();
        const std::optional<std::string> next = shownPdfOfText(f.document().text);  // parses
        // The window must hold the PDF that a separate reading of the edited text finds. An
        // attachment that decodes to zero bytes is treated as no PDF, so both sides are brought to
        // nullopt in that case.
        EXPECT_EQ(f.document().pdfBytes ? std::optional<std::string>(*f.document().pdfBytes) : std::nullopt,
                  next && !next->empty() ? next : std::nullopt)
            << name;

        prompts_->openFiles.push_back(pdfFile);
        // Taken after the removal, since a refused replacement must leave the text in that state
        // and not in the opened one.
        const std::string removed = f.document().text.toBytes();
        f.SB_ReplacePDF()->click();
        if (!showable) {
            EXPECT_EQ(prompts_->errors, noPages) << name;
            EXPECT_EQ(f.document().text.toBytes(), removed) << name;
            prompts_->errors.clear();
            f.MI_Save->trigger();  // the next open asks nothing
            continue;
        }
        EXPECT_TRUE(prompts_->errors.empty()) << name;
        EXPECT_EQ(prompts_->messages, std::vector<std::string>{}) << name;
        ASSERT_TRUE(f.document().pdfBytes) << name;
        EXPECT_EQ(*f.document().pdfBytes, pdf) << name;
        ASSERT_TRUE(f.pdfPane().PdfDocument()) << name;
        f.MI_Save->trigger();
        open(copy);
        ASSERT_TRUE(f.document().pdfBytes) << name;
        EXPECT_EQ(*f.document().pdfBytes, pdf) << name;
        EXPECT_TRUE(prompts_->errors.empty()) << name;
        ++tried;
    }
    // Makes sure the loop did real work; with an empty folder or unshowable files alone, the
    // checks above would pass without proving anything.
    EXPECT_GE(tried, 10);
}

TEST_F(EditingWindowTest, ReplaceWithAFileThatIsNoReadablePdfChangesNothing) {
    openInvoice();
    TForm1& f = *form_;
    const std::vector<std::string> before = lines();
    // The object itself is remembered, so a preview that was closed and loaded again with the same
    // PDF would be noticed.
    const TPDFDoc* shown = f.pdfPane().PdfDocument();
    const auto shownBytes = f.document().pdfBytes;
    ASSERT_TRUE(shownBytes);
    // A path that does not exist, a text without a PDF header, a header followed by nonsense, and
    // a cancelled choice. The order is used below, where the second error is looked up by
    // position.
    const std::optional<std::string> choices[] = {
        (dir_ / "missing.pdf").string(),
        write("notes.pdf", "just some notes\n"),
        write("broken.pdf", "%PDF-1.4\nthis is not a PDF at all\n"),
        std::nullopt,  // cancelled
    };
    std::size_t errors = 0;
    for (const auto& choice : choices) {
        prompts_->openFiles.push_back(choice);
        f.SB_ReplacePDF()->click();
        if (choice) {
            // The expected count grows by one for each real choice, to 1, 2 and 3. A cancelled
            // choice adds no error, so the count is not checked or raised for it.
            EXPECT_EQ(prompts_->errors.size(), ++errors) << *choice;
        }
        EXPECT_EQ(lines(), before);
        EXPECT_EQ(f.pdfPane().PdfDocument(), shown);
        EXPECT_EQ(f.document().pdfBytes, shownBytes);
        EXPECT_TRUE(f.SB_ReplacePDF()->isEnabled());
        EXPECT_TRUE(f.SB_RemovePDF()->isEnabled());
        EXPECT_FALSE(f.document().changed);
    }
    // Position 1 is notes.pdf, the second choice; its text lacks the PDF header.
    EXPECT_EQ(prompts_->errors.at(1), "The chosen file is not a PDF.");
}

TEST_F(EditingWindowTest, ExpertModeSwitchesCaptionColoursAndTyping) {
    openInvoice();
    TForm1& f = *form_;
    EXPECT_EQ(f.SB_ExpertMode->text(), "Export MODE: OFF");
    EXPECT_EQ(f.SB_ExpertMode->palette().color(QPalette::ButtonText), QColor(Qt::gray));
    EXPECT_TRUE(f.Memo1->isReadOnly());

    f.SB_ExpertMode->click();
    EXPECT_EQ(f.SB_ExpertMode->text(), "Expert MODE: ON");
    EXPECT_EQ(f.SB_ExpertMode->palette().color(QPalette::ButtonText), QColor(0, 128, 0));
    EXPECT_FALSE(f.Memo1->isReadOnly());
    EXPECT_EQ(f.Memo1->backgroundColour(), QColor(Qt::black));
    EXPECT_EQ(f.Memo1->textColour(), QColor(192, 192, 192));
    // The size is checked first because the next line takes the first element.
    ASSERT_EQ(prompts_->messages.size(), 1u);
    EXPECT_EQ(prompts_->messages[0],
              "Expert Mode is on.\r\rWARNING: You can damage the internal structure of the UBL/PePPoL-file and make "
              "cripple the document.\rMake sure that you always have a backup or work on a copy of the original "
              "file.\r\rNor the author, nor the application can be held responsible for data loss.");

    // Typing is a change; turning expert mode off keeps it.
    f.Memo1->setCaret({0, 0});
    // Typed at the very start, so the 16 characters of this comment are the first 16 of the first
    // line when checked below.
    f.Memo1->insertText("<!-- checked -->");
    EXPECT_TRUE(f.document().changed);
    f.SB_ExpertMode->click();
    EXPECT_EQ(f.SB_ExpertMode->text(), "Expert MODE: OFF");
    EXPECT_EQ(f.SB_ExpertMode->palette().color(QPalette::ButtonText), QColor(192, 192, 192));
    EXPECT_TRUE(f.Memo1->isReadOnly());
    EXPECT_EQ(f.Memo1->backgroundColour(), QColor(128, 128, 128));
    // Still one message: the warning belongs to switching on, and switching off says nothing.
    EXPECT_EQ(prompts_->messages.size(), 1u);
    EXPECT_EQ(lines()[0].substr(0, 16), "<!-- checked -->");

    // The state outlives the document: the next one opens editable.
    f.SB_ExpertMode->click();
    openInvoice("second.xml");
    EXPECT_FALSE(f.Memo1->isReadOnly());
    EXPECT_TRUE(f.expertMode());
}

TEST_F(EditingWindowTest, WordWrapOnlyChangesTheWrapping) {
    openInvoice();
    TForm1& f = *form_;
    typeInto(f.Edit2, QStringLiteral("Nieuwstraat 5"));
    QTest::keyClick(f.Edit2, Qt::Key_Return);
    f.SB_ExpertMode->click();
    f.Memo1->setCaret({1, 0});
    // The document now carries two kinds of edit, one from a party box and one typed in the raw
    // text. Both have to survive the switching below.
    f.Memo1->insertText("<!-- typed -->");
    const std::vector<std::string> edited = lines();
    ASSERT_TRUE(f.Memo1->noWordWrap());

    f.CB_Wordwrap->setChecked(false);
    EXPECT_FALSE(f.Memo1->noWordWrap());
    EXPECT_EQ(lines(), edited);
    f.CB_Wordwrap->setChecked(true);
    EXPECT_TRUE(f.Memo1->noWordWrap());
    EXPECT_EQ(lines(), edited);
    EXPECT_TRUE(f.document().changed);
    EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(EditingWindowTest, SaveAsAppendsXmlAndLeavesTheOpenDocumentAsItIs) {
    const std::string original = openInvoice();
    TForm1& f = *form_;
    // The bytes on disk, the title and the first recent entry are noted before the edit, to show
    // later that writing a copy leaves all three alone.
    const std::string originalBytes = read(original);
    const QString title = f.windowTitle();
    const std::string recent = f.RecentFiles[0];
    typeInto(f.Edit7, QStringLiteral("Markt 7"));
    QTest::keyClick(f.Edit7, Qt::Key_Return);

    struct Case {
        std::string chosen, written;
    };
    // A name without an extension gets .xml, an extension that matches in another letter case is
    // kept, and another extension stays with .xml added behind it: notes.txt is written as
    // notes.txt.xml.
    const Case cases[] = {{(dir_ / "copy").string(), (dir_ / "copy.xml").string()},
                          {(dir_ / "other.XmL").string(), (dir_ / "other.XmL").string()},
                          {(dir_ / "notes.txt").string(), (dir_ / "notes.txt.xml").string()}};
    for (const Case& c : cases) {
        prompts_->saveFiles.push_back(c.chosen);
        f.MI_SaveAs->trigger();
        ASSERT_TRUE(fs::exists(c.written)) << c.written;
        EXPECT_NE(read(c.written).find("          <cbc:StreetName>Markt 7</cbc:StreetName>\n"), std::string::npos);
        // The remembered name is the one chosen in the dialog, before .xml was added.
        EXPECT_EQ(f.SaveDialog1FileName, c.chosen);
    }
    EXPECT_FALSE(fs::exists(dir_ / "notes.txt"));
    EXPECT_EQ(f.document().path, original);
    EXPECT_EQ(f.windowTitle(), title);
    EXPECT_EQ(f.RecentFiles[0], recent);
    EXPECT_EQ(read(original), originalBytes);
    // Writing a copy clears the change mark, although the edit is in the copies and the opened
    // file still has its old bytes.
    EXPECT_FALSE(f.document().changed);

    // Cancelled: nothing written, nothing marked.
    typeInto(f.Edit8, QStringLiteral("8400"));
    QTest::keyClick(f.Edit8, Qt::Key_Return);
    // No name is queued this time, which stands for a cancelled dialog; the new edit therefore
    // stays marked as unsaved.
    f.MI_SaveAs->trigger();
    EXPECT_TRUE(f.document().changed);

    // Save writes to the file that was opened.
    f.MI_Save->trigger();
    EXPECT_NE(read(original).find("          <cbc:PostalZone>8400</cbc:PostalZone>\n"), std::string::npos);
    EXPECT_FALSE(f.document().changed);
    EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(EditingWindowTest, UnchangedDocumentsAreSavedByteForByte) {
    // The UTF-16 file comes last on purpose: it is still open after the loop and the edit below
    // relies on its encoding.
    for (const char* name : {"parties-crlf.xml", "parties-utf16le.xml"}) {
        const std::string bytes = read((kFixtures / name).string());
        const std::string path = write(name, bytes);
        open(path);
        ASSERT_TRUE(prompts_->errors.empty()) << name;
        // Shows that the bytes were really decoded; the box would otherwise hold something other
        // than the accented name.
        ASSERT_EQ(form_->Edit1->text().toStdString(), "Brasserie Étoile") << name;
        prompts_->saveFiles.push_back((dir_ / (std::string("saved-") + name)).string());
        form_->MI_SaveAs->trigger();
        EXPECT_EQ(read((dir_ / (std::string("saved-") + name)).string()), bytes) << name;
    }
    // An edit keeps the file's encoding and line breaks.
    typeInto(form_->Edit4, QStringLiteral("Namur"));
    QTest::keyClick(form_->Edit4, Qt::Key_Return);
    prompts_->saveFiles.push_back((dir_ / "edited.xml").string());
    form_->MI_SaveAs->trigger();
    const std::string saved = read((dir_ / "edited.xml").string());
    // FF FE is the byte order mark of UTF-16 little endian, which must still be there after an
    // edit.
    ASSERT_EQ(saved.substr(0, 2), "\xFF\xFE");
    DocumentText text;
    // The saved bytes are read by a separate object, so encoding and line breaks are judged from
    // the file and not from what the window remembers.
    text.loadBytes(saved);
    EXPECT_EQ(text.encoding(), TextEncoding::Utf16LE);
    EXPECT_EQ(text.lineBreak(), LineBreak::Lf);
    EXPECT_FALSE(text.endsWithBreak());
    const auto all = text.lines();
    // Exactly one line has the new city, with its tabs kept, so the edit did not spread to another
    // party.
    EXPECT_EQ(std::count(all.begin(), all.end(), "\t\t\t\t<cbc:CityName>Namur</cbc:CityName>"), 1);
}

TEST_F(EditingWindowTest, FailedSaveShowsTheErrorAndKeepsTheChanges) {
    const std::string original = openInvoice();
    TForm1& f = *form_;
    const std::string originalBytes = read(original);
    typeInto(f.Edit3, QStringLiteral("1000"));
    QTest::keyClick(f.Edit3, Qt::Key_Return);
    const std::vector<std::string> edited = lines();
    // The folder is missing, so the file cannot be created there.
    prompts_->saveFiles.push_back((dir_ / "no such folder" / "out").string());
    f.MI_SaveAs->trigger();
    ASSERT_EQ(prompts_->errors.size(), 1u);
    // Looks for a part of the path, so the check does not depend on the rest of the error text.
    EXPECT_NE(prompts_->errors[0].find("no such folder"), std::string::npos);
    EXPECT_TRUE(f.document().changed);
    EXPECT_EQ(lines(), edited);
    EXPECT_EQ(read(original), originalBytes);

    // A read-only file is not replaced, and the box says so in the user's language.
    ::chmod(original.c_str(), 0444);
    // The shipped language files, in the repository.
    f.AppDir = fs::path(KIVORA_FIXTURES).parent_path().parent_path().string() + "/";
    // The texts are looked up for the language below AppDir, so both have to be set before the
    // save that fails.
    f.Settings.Language = "NL";
    f.MI_Save->trigger();
    ASSERT_EQ(prompts_->errors.size(), 2u);
    EXPECT_EQ(prompts_->errors[1], "Dit bestand is alleen-lezen en wordt niet vervangen. Sla het document onder een "
                                   "andere naam op.\r\r" + original);
    EXPECT_TRUE(f.document().changed);
    EXPECT_EQ(read(original), originalBytes);
}

TEST_F(EditingWindowTest, UnsavedChangesAreOnlyDiscardedOnYes) {
    const std::string first = openInvoice();
    TForm1& f = *form_;
    const std::string second = write("second.xml", invoice(testpdf::makePdf(1)));

    // Unchanged: opening another document asks nothing.
    open(second);
    // Two openings in a row without an edit between them. Just the question is counted, so other
    // messages do not matter.
    open(first);
    EXPECT_EQ(count(prompts_->messages, kUnsaved), 0);

    typeInto(f.Edit2, QStringLiteral("Changed 1"));
    QTest::keyClick(f.Edit2, Qt::Key_Return);
    const std::vector<std::string> edited = lines();

    // Another document: No keeps this one.
    prompts_->answers = {false};
    open(second);
    // The messages are not cleared in this test, so the counts add up: 1 here, 3 after quitting
    // and closing, 4 and finally 5.
    EXPECT_EQ(count(prompts_->messages, kUnsaved), 1);
    EXPECT_EQ(f.document().path, first);
    EXPECT_EQ(lines(), edited);

    // Quit and closing the window: No keeps both.
    prompts_->answers = {false};
    f.MI_Quit->trigger();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(lines(), edited);
    prompts_->answers = {false};
    // close() returns false when the window refuses to close, which is how a No reaches the
    // caller.
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(count(prompts_->messages, kUnsaved), 3);

    // Text typed into a box and not finished yet counts too.
    f.Edit2->setFocus(Qt::MouseFocusReason);
    f.Edit2->selectAll();
    QTest::keyClicks(f.Edit2, "Changed 2");
    // The new text is in the box but not in the document yet, and the box reports that.
    EXPECT_TRUE(f.partyBoxes().partyTyped(2));
    prompts_->answers = {false};
    f.MI_Quit->trigger();
    // Quitting finishes the box before it asks. After the No, the text is therefore written in the
    // document and the box no longer counts as typed in.
    EXPECT_TRUE(hasLine("          <cbc:StreetName>Changed 2</cbc:StreetName>"));
    EXPECT_FALSE(f.partyBoxes().partyTyped(2));
    EXPECT_EQ(count(prompts_->messages, kUnsaved), 4);

    // Yes quits, asked once.
    prompts_->answers = {true};
    f.MI_Quit->trigger();
    EXPECT_FALSE(f.isVisible());
    // One more than before: closing the window as part of quitting must not ask a second time.
    EXPECT_EQ(count(prompts_->messages, kUnsaved), 5);
}
