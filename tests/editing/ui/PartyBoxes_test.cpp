// The party boxes in the window: what leaving them, typing in them and undoing
// their edits does to the document, compared byte for byte where it is saved.
#include "app/ui/Hoofd.h"
#include "../../WindowTest.h"
#include "documents/ui/DocumentView.h"
#include "editing/AttachmentBlock.h"
#include "editing/PartyEdit.h"
#include "pdf/ui/PdfPane.h"

#include "../../pdf/MakePdf.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace kivora;
namespace fs = std::filesystem;

namespace {

const char* const kUnsaved = "The document has unsaved changes. Discard them?";

// Parties as the files have them: a trading name beside a different
// legal name, a street with its building number apart, a UK VAT number with
// blanks, a customer whose only Name is its contact's. `encoding` is declared,
// and `city` and `customerLegal` are written as given (bytes of that encoding).
std::string partiesInvoice(const std::string& encoding, const std::string& city, const std::string& customerLegal) {
    // The customer has neither a PartyName nor a PartyTaxScheme, so its name has to be inserted
    // and its VAT number has no place. The supplier's endpoint holds the VAT number without
    // blanks, which keeps a search for the number with blanks from matching there.
    return "<?xml version=\"1.0\" encoding=\"" + encoding +
           "\"?>\n"
           "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
           "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
           "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n"
           "  <cbc:UBLVersionID>2.1</cbc:UBLVersionID>\n"
           "  <cbc:ID>INV-17</cbc:ID>\n"
           "  <cac:AccountingSupplierParty>\n"
           "    <cac:Party>\n"
           "      <cbc:EndpointID schemeID=\"9932\">GB1752692355</cbc:EndpointID>\n"
           "      <cac:PartyName>\n"
           "        <cbc:Name>Lindenhof</cbc:Name>\n"
           "      </cac:PartyName>\n"
           "      <cac:PostalAddress>\n"
           "        <cbc:StreetName>Lindenlaan</cbc:StreetName>\n"
           "        <cbc:BuildingNumber>12</cbc:BuildingNumber>\n"
           "        <cbc:CityName>" + city + "</cbc:CityName>\n"
           "        <cbc:PostalZone>4000</cbc:PostalZone>\n"
           "        <cac:Country><cbc:IdentificationCode>BE</cbc:IdentificationCode></cac:Country>\n"
           "      </cac:PostalAddress>\n"
           "      <cac:PartyTaxScheme>\n"
           "        <cbc:CompanyID>GB 175 2692 355</cbc:CompanyID>\n"
           "        <cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme>\n"
           "      </cac:PartyTaxScheme>\n"
           "      <cac:PartyLegalEntity>\n"
           "        <cbc:RegistrationName>Lindenhof Holding Ltd</cbc:RegistrationName>\n"
           "      </cac:PartyLegalEntity>\n"
           "    </cac:Party>\n"
           "  </cac:AccountingSupplierParty>\n"
           "  <cac:AccountingCustomerParty>\n"
           "    <cac:Party>\n"
           "      <cbc:EndpointID schemeID=\"0208\">0987654321</cbc:EndpointID>\n"
           "      <cac:PostalAddress>\n"
           "        <cbc:StreetName>Marktplein 3</cbc:StreetName>\n"
           "        <cbc:CityName>Brugge</cbc:CityName>\n"
           "        <cbc:PostalZone>8000</cbc:PostalZone>\n"
           "      </cac:PostalAddress>\n"
           "      <cac:PartyLegalEntity>\n"
           "        <cbc:RegistrationName>" + customerLegal + "</cbc:RegistrationName>\n"
           "      </cac:PartyLegalEntity>\n"
           "      <cac:Contact>\n"
           "        <cbc:Name>Dhr. J BLOKKER</cbc:Name>\n"
           "      </cac:Contact>\n"
           "    </cac:Party>\n"
           "  </cac:AccountingCustomerParty>\n"
           "</Invoice>\n";
}

// The accented letters are given as UTF-8 bytes, which must agree with the declared encoding.
std::string utf8Invoice() { return partiesInvoice("UTF-8", "Li\xC3\xA8ge", "Caf\xC3\xA9 Het Hoekje VOF"); }

// `from` replaced by `to`, once; the test fails when `from` is not there.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // Takes the first match, so callers include enough of the tags around a value. "Lindenhof"
    // alone, for example, also begins the legal name.
    const std::size_t at = text.find(from);
    // A fatal check cannot be used in a function that returns a value, so a missing text is
    // recorded as a failure and the text comes back unchanged.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Adds whole-file helpers to the window: open given bytes, touch or change boxes, and save a copy
// to compare.
class PartyBoxWindowTest : public kivora::testing::WindowTest {
protected:
    PartyBoxWindowTest() : WindowTest("partyboxes") {}
    void SetUp() override {
        WindowTest::SetUp();
        makeForm();
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }
    std::string openBytes(const std::string& name, const std::string& bytes) {
        const std::string path = write(name, bytes);
        open(path);
        // Tests can then require an empty list after their own steps. Errors are kept.
        prompts_->messages.clear();  // what opening said (a document without a PDF says so)
        return path;
    }
    // Typing over a box's text. Characters no key of the test keyboard gives
    // are put in as an input method does.
    void typeInto(QLineEdit* box, const QString& text) {
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        // Decides for the whole text: one character above 127, as in "Liège", sends all of it
        // through insert().
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; });
        if (ascii) QTest::keyClicks(box, text);
        else box->insert(text);
        // Inserted text has to mark the box as modified just as typed text does. A fatal failure
        // here leaves just this helper; the test itself goes on with the failure recorded.
        ASSERT_TRUE(box->isModified());
    }
    // Leaves the box as Tab does.
    void tabOut(QLineEdit* box) {
        // Gives the box the focus first, in case something else has it, so that the Tab key really
        // leaves this box.
        box->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    // Save As into the folder; returns the saved bytes.
    std::string saveAs(const std::string& name) {
        // The name must end in .xml. Otherwise the program would add that ending, and the file
        // read back here would not be the one written.
        prompts_->saveFiles.push_back((dir_ / name).string());
        form_->MI_SaveAs->trigger();
        return read((dir_ / name).string());
    }
    // Every party box entered and left (Tab, Enter, a tab switch while it has
    // the focus), the country and type boxes too.
    void touchEveryBox() {
        TForm1& f = *form_;
        for (int n = 1; n <= 23; ++n) {
            // Leaves out 11 to 19, so the boxes touched are 1 to 10 and 20 to 23.
            if (n >= 11 && n <= 19) continue;
            QLineEdit* box = f.edit(n);
            // The round before ended on the last tab. The page with the boxes has to be visible
            // again before one of them can take the focus.
            f.PageControl1->setCurrentWidget(f.TabPersoon);
            box->setFocus(Qt::MouseFocusReason);
            // End moves the cursor and changes no text, so the box has received a key but must
            // still count as unchanged.
            QTest::keyClick(box, Qt::Key_End);
            QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClick(box, Qt::Key_Tab);
            // Tab has just moved the focus away; it is given back so that the tab switches below
            // happen with this box focused.
            box->setFocus(Qt::MouseFocusReason);
            for (int tab = 0; tab < f.PageControl1->count(); ++tab) f.PageControl1->setCurrentIndex(tab);
            // Handles events that were posted for later, so their effects occur here and not after
            // the checks.
            QApplication::processEvents();
        }
        // Leaves the page with the boxes in front for whatever the test does next.
        f.PageControl1->setCurrentWidget(f.TabPersoon);
    }
    std::vector<std::string> lines() const { return form_->document().text.lines(); }
    long unsavedQuestions() const { return std::count(prompts_->messages.begin(), prompts_->messages.end(), kUnsaved); }
};

} // namespace

TEST_F(PartyBoxWindowTest, LeavingBoxesUnchangedWritesNothingAndQuitAsksNothing) {
    const std::string bytes = utf8Invoice();
    openBytes("inv.xml", bytes);
    TForm1& f = *form_;
    ASSERT_EQ(f.Edit1->text(), "Lindenhof");
    // Put together from two elements, StreetName "Lindenlaan" and BuildingNumber "12", which is
    // why writing it back needs more care than a plain value.
    ASSERT_EQ(f.Edit2->text(), "Lindenlaan 12");
    ASSERT_EQ(f.Edit5->text(), "GB 175 2692 355");
    touchEveryBox();
    EXPECT_FALSE(f.document().changed);
    EXPECT_TRUE(prompts_->messages.empty());
    // The strictest form of the check: not one byte may differ after all boxes were entered and
    // left in several ways.
    EXPECT_EQ(saveAs("touched.xml"), bytes);
    f.MI_Quit->trigger();
    EXPECT_EQ(unsavedQuestions(), 0);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(PartyBoxWindowTest, ChangedBoxesWriteOnlyTheElementTheirValueCameFrom) {
    const std::string bytes = utf8Invoice();
    openBytes("inv.xml", bytes);
    TForm1& f = *form_;
    // Trading name: the differing legal name stays. Street: only the building
    // number changed. VAT number: as typed, blanks removed, no scheme added.
    typeInto(f.Edit1, QStringLiteral("Lindenhof & Zonen"));
    tabOut(f.Edit1);
    typeInto(f.Edit2, QStringLiteral("Lindenlaan 14"));
    tabOut(f.Edit2);
    typeInto(f.Edit5, QStringLiteral("GB 175 2692 356"));
    tabOut(f.Edit5);
    // The blanks typed are taken out on leaving, and the box shows the number as it was written.
    EXPECT_EQ(f.Edit5->text(), "GB1752692356");
    // A street of one element takes the whole text.
    typeInto(f.Edit7, QStringLiteral("Marktplein 5"));
    tabOut(f.Edit7);
    EXPECT_TRUE(prompts_->messages.empty());
    EXPECT_TRUE(f.document().changed);

    // Built from the opened bytes with four replacements, so any other difference in the saved
    // file fails. The street name, the building number's tags and the legal name must all be as
    // they were.
    std::string want = replaced(bytes, "<cbc:Name>Lindenhof</cbc:Name>", "<cbc:Name>Lindenhof &amp; Zonen</cbc:Name>");
    want = replaced(want, "<cbc:BuildingNumber>12<", "<cbc:BuildingNumber>14<");
    want = replaced(want, ">GB 175 2692 355<", ">GB1752692356<");
    want = replaced(want, ">Marktplein 3<", ">Marktplein 5<");
    EXPECT_EQ(saveAs("edited.xml"), want);

    // Reopened, the boxes show what was typed.
    open((dir_ / "edited.xml").string());
    // The two street elements are joined again on reading and give back exactly the typed text.
    EXPECT_EQ(f.Edit2->text(), "Lindenlaan 14");
    EXPECT_EQ(f.Edit7->text(), "Marktplein 5");
}

// "Lindenlaan 12" becomes "Eikenlaan 3", so both the street and the number differ. In the test
// above just the number did, and that was accepted.
TEST_F(PartyBoxWindowTest, StreetOfSeveralPartsWithTwoPartsChangedIsRefused) {
    const std::string bytes = utf8Invoice();
    openBytes("inv.xml", bytes);
    TForm1& f = *form_;
    typeInto(f.Edit2, QStringLiteral("Eikenlaan 3"));
    tabOut(f.Edit2);
    EXPECT_EQ(prompts_->messages,
              std::vector<std::string>{"This address is made of several parts; change one part at a time."});
    EXPECT_FALSE(f.document().changed);
    // The refusal is complete: neither of the two parts was written before the message came.
    EXPECT_EQ(f.document().text.toBytes(), bytes);

    // In Dutch, from the shipped language file.
    f.AppDir = fs::path(KIVORA_FIXTURES).parent_path().parent_path().string() + "/";
    f.Settings.Language = "NL";
    prompts_->messages.clear();
    typeInto(f.Edit2, QStringLiteral("Eikenlaan 4"));
    tabOut(f.Edit2);
    EXPECT_EQ(prompts_->messages, std::vector<std::string>{"Dit adres bestaat uit meerdere delen; verander "
                                                           "\xC3\xA9\xC3\xA9n deel tegelijk."});
}

TEST_F(PartyBoxWindowTest, NameIntoAPartyWithoutOneIsInsertedAndTheContactKeepsItsName) {
    const std::string bytes = utf8Invoice();
    openBytes("inv.xml", bytes);
    TForm1& f = *form_;
    // The customer does have a Name element, but it belongs to the contact; the box stays empty
    // instead of showing it.
    ASSERT_EQ(f.Edit6->text(), "");
    typeInto(f.Edit6, QStringLiteral("ODIN 59 BV"));
    tabOut(f.Edit6);
    EXPECT_TRUE(prompts_->messages.empty());
    // The new PartyName goes between the endpoint and the postal address, on lines of its own with
    // the indentation of its neighbours. The contact's Name is not part of the change.
    const std::string want = replaced(bytes,
                                      "      <cbc:EndpointID schemeID=\"0208\">0987654321</cbc:EndpointID>\n",
                                      "      <cbc:EndpointID schemeID=\"0208\">0987654321</cbc:EndpointID>\n"
                                      "      <cac:PartyName>\n"
                                      "        <cbc:Name>ODIN 59 BV</cbc:Name>\n"
                                      "      </cac:PartyName>\n");
    EXPECT_EQ(saveAs("named.xml"), want);
    open((dir_ / "named.xml").string());
    // The inserted name is found again as the party's own name, ahead of the contact's.
    EXPECT_EQ(f.Edit6->text(), "ODIN 59 BV");
}

TEST_F(PartyBoxWindowTest, MessageOnlyForAChangeWithoutPlaceInTheInterfaceLanguage) {
    openBytes("inv.xml", utf8Invoice());
    TForm1& f = *form_;
    // The customer has no tax scheme: its VAT box has no place.
    typeInto(f.Edit10, QStringLiteral("NL123"));
    tabOut(f.Edit10);
    EXPECT_EQ(prompts_->messages,
              std::vector<std::string>{"This value could not be written: its place in the document was not found."});
    EXPECT_FALSE(f.document().changed);

    f.AppDir = fs::path(KIVORA_FIXTURES).parent_path().parent_path().string() + "/";
    // The literal in the French text is split after \xA9 because the following "c" is a
    // hexadecimal digit and would be read as part of the escape.
    for (const auto& [language, text] : std::vector<std::pair<std::string, std::string>>{
             {"NL", "Door de opmaak van het UBL/PePPoL document is het niet mogelijk om deze waarde te veranderen."},
             {"FR", "Cette valeur n'a pas pu \xC3\xAAtre \xC3\xA9""crite : sa place dans le document est introuvable."},
             {"DE", "Dieser Wert konnte nicht geschrieben werden: Seine Stelle im Dokument wurde nicht gefunden."}}) {
        f.Settings.Language = language;
        prompts_->messages.clear();
        // The language code is added so that each round types a different text and the box holds a
        // change each time.
        typeInto(f.Edit10, QStringLiteral("NL456") + QString::fromStdString(language));
        tabOut(f.Edit10);
        EXPECT_EQ(prompts_->messages, std::vector<std::string>{text}) << language;
    }
}

TEST_F(PartyBoxWindowTest, BoxesNotWrittenBackAreReadOnlyAndLookIt) {
    openBytes("inv.xml", utf8Invoice());
    TForm1& f = *form_;
    ASSERT_FALSE(f.Edit20->text().isEmpty()) << "the country is shown";
    // The background of a box that can be edited serves as the reference; no fixed colour is
    // assumed.
    const QColor editable = f.Edit1->palette().color(QPalette::Base);
    for (QLineEdit* box : {f.Edit20, f.Edit21, f.Edit22, f.Edit23}) {
        EXPECT_TRUE(box->isReadOnly()) << box->objectName().toStdString();
        EXPECT_NE(box->palette().color(QPalette::Base), editable) << box->objectName().toStdString();
        const QString before = box->text();
        box->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(box, "typed");
        // The keys are sent to the box directly, so it is the box that refuses them and not a
        // missing focus.
        EXPECT_EQ(box->text(), before);
    }

    // A PDF opened directly: no party box takes typing, no tab switch says anything.
    const std::string pdf = write("plain.pdf", testpdf::makePdf(1));
    prompts_->answers = {true};
    open(pdf);
    prompts_->messages.clear();
    for (int n = 1; n <= 10; ++n) EXPECT_TRUE(f.edit(n)->isReadOnly()) << n;
    // Goes through the boxes and tabs again, now with a plain PDF open and no party data behind
    // the boxes.
    touchEveryBox();
    EXPECT_TRUE(prompts_->messages.empty());
    EXPECT_FALSE(f.document().changed);
}

TEST_F(PartyBoxWindowTest, EditsAreWrittenInTheDocumentsOwnEncoding) {
    // "Liège" and "Café" as ISO-8859-1 bytes.
    const std::string latin = partiesInvoice("ISO-8859-1", "Li\xE8ge", "Caf\xE9 Het Hoekje VOF");
    // The accented letters are single bytes here, as the declared encoding requires; as UTF-8 the
    // file would contradict its own declaration.
    openBytes("latin.xml", latin);
    TForm1& f = *form_;
    // The box shows the decoded letter, so it is compared with the UTF-8 spelling and not with the
    // byte in the file.
    ASSERT_EQ(f.Edit4->text(), QString::fromUtf8("Li\xC3\xA8ge"));
    touchEveryBox();
    EXPECT_FALSE(f.document().changed);
    EXPECT_EQ(saveAs("untouched.xml"), latin);

    typeInto(f.Edit4, QString::fromUtf8("Li\xC3\xA8ge \xE2\x82\xAC"));
    tabOut(f.Edit4);
    typeInto(f.Edit1, QString::fromUtf8("Caf\xC3\xA9 Lindenhof"));
    tabOut(f.Edit1);
    // The euro sign is U+20AC, decimal 8364, and has no byte in ISO-8859-1, so it is written as a
    // character reference. The è next to it has one and stays the byte E8.
    std::string want = replaced(latin, ">Li\xE8ge<", ">Li\xE8ge &#8364;<");
    want = replaced(want, "<cbc:Name>Lindenhof<", "<cbc:Name>Caf\xE9 Lindenhof<");
    EXPECT_EQ(saveAs("edited.xml"), want);
    open((dir_ / "edited.xml").string());
    EXPECT_EQ(f.Edit4->text(), QString::fromUtf8("Li\xC3\xA8ge \xE2\x82\xAC"));
    EXPECT_EQ(f.Edit1->text(), QString::fromUtf8("Caf\xC3\xA9 Lindenhof"));

    // The same text in two further encodings: windows-1252 has a byte for the euro sign, 80, while
    // US-ASCII has none.
    for (const auto& [encoding, euro] : std::vector<std::pair<std::string, std::string>>{
             {"windows-1252", "\x80"}, {"US-ASCII", "&#8364;"}}) {
        // City and legal name are plain ASCII here, so the bytes are valid in both encodings.
        const std::string bytes = partiesInvoice(encoding, "Liege", "Het Hoekje VOF");
        openBytes(encoding + ".xml", bytes);
        typeInto(f.Edit9, QString::fromUtf8("Br\xC3\xBCgge \xE2\x82\xAC"));
        tabOut(f.Edit9);
        // The ü is code 252, which is FC in windows-1252; US-ASCII stops at 127 and needs the
        // reference.
        const std::string umlaut = encoding == "US-ASCII" ? "&#252;" : "\xFC";
        EXPECT_EQ(saveAs(encoding + "-edited.xml"), replaced(bytes, ">Brugge<", ">Br" + umlaut + "gge " + euro + "<"))
            << encoding;
    }
}

// Walks through three states of the text: original, named (the city changed) and removed (the PDF
// gone too). Undo and redo have to land exactly on these snapshots.
TEST_F(PartyBoxWindowTest, UndoAndRedoTakePartyAndAttachmentEditsBackAndForth) {
    const std::string pdf = testpdf::makePdf(1);
    const std::string block = "  <cac:AdditionalDocumentReference>\n    <cbc:ID>1</cbc:ID>\n    <cac:Attachment>\n"
                              "      <cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\" filename=\"first.pdf\">" +
                              encodeBase64(pdf) +
                              "</cbc:EmbeddedDocumentBinaryObject>\n    </cac:Attachment>\n  </cac:AdditionalDocumentReference>\n";
    const std::string withPdf = replaced(utf8Invoice(), "  <cac:AccountingSupplierParty>\n",
                                         block + "  <cac:AccountingSupplierParty>\n");
    openBytes("inv.xml", withPdf);
    TForm1& f = *form_;
    ASSERT_TRUE(f.pdfPane().PdfDocument());
    const std::vector<std::string> original = lines();

    typeInto(f.Edit4, QStringLiteral("Namur"));
    tabOut(f.Edit4);
    const std::vector<std::string> named = lines();
    // The states must differ, or the comparisons after undo and redo would pass without anything
    // having moved.
    ASSERT_NE(named, original);
    f.SB_RemovePDF()->click();
    const std::vector<std::string> removed = lines();
    ASSERT_NE(removed, named);
    ASSERT_EQ(f.paneSource(), TForm1::PaneSource::Rendered);  // no PDF copy left: the data is shown

    // Ctrl+Z with the focus outside the boxes and the raw-text view.
    f.PageControl1->setFocus(Qt::MouseFocusReason);
    // A focused text box would handle Ctrl+Z itself and undo its own typing; the key is sent to
    // the window so that the document's undo answers.
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(lines(), named);
    EXPECT_EQ(f.paneSource(), TForm1::PaneSource::Embedded) << "the preview shows the PDF the text holds again";
    f.MI_Undo->trigger();
    EXPECT_EQ(lines(), original);
    EXPECT_EQ(f.Edit4->text(), QString::fromUtf8("Li\xC3\xA8ge"));
    // The text is again the one that was opened, so the document counts as unchanged although
    // edits were made and taken back.
    EXPECT_FALSE(f.document().changed);
    f.MI_Undo->trigger();  // nothing more to undo
    // An undo with nothing left to take back leaves the text alone.
    EXPECT_EQ(lines(), original);

    f.MI_Redo->trigger();
    EXPECT_EQ(lines(), named);
    EXPECT_EQ(f.Edit4->text(), "Namur");
    EXPECT_TRUE(f.document().changed);
    f.MI_Redo->trigger();
    EXPECT_EQ(lines(), removed);
    EXPECT_EQ(f.paneSource(), TForm1::PaneSource::Rendered);

    // Saved: the saved text is the unchanged state from now on.
    saveAs("saved.xml");
    // The saved state is now the one without the PDF, with two undo steps still behind it.
    EXPECT_FALSE(f.document().changed);
    f.MI_Undo->trigger();
    EXPECT_TRUE(f.document().changed);
    f.MI_Undo->trigger();
    EXPECT_EQ(lines(), original);
    // This text was the unchanged one before the save. Now it differs from the file, so it counts
    // as changed.
    EXPECT_TRUE(f.document().changed);
    f.MI_Redo->trigger();
    f.MI_Redo->trigger();
    // Two redo steps lead back to the saved text, which clears the mark, and quitting below
    // therefore asks nothing.
    EXPECT_FALSE(f.document().changed);
    f.MI_Quit->trigger();
    EXPECT_EQ(unsavedQuestions(), 0);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(PartyBoxWindowTest, ReplacingThePdfIsOneStepToUndo) {
    const std::string pdf = testpdf::makePdf(1);
    const std::string block = "  <cac:AdditionalDocumentReference>\n    <cbc:ID>1</cbc:ID>\n    <cac:Attachment>\n"
                              "      <cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\" filename=\"first.pdf\">" +
                              encodeBase64(pdf) +
                              "</cbc:EmbeddedDocumentBinaryObject>\n    </cac:Attachment>\n  </cac:AdditionalDocumentReference>\n";
    openBytes("inv.xml", replaced(utf8Invoice(), "  <cac:AccountingSupplierParty>\n",
                                  block + "  <cac:AccountingSupplierParty>\n"));
    TForm1& f = *form_;
    const std::vector<std::string> original = lines();
    // Two pages against the one in the document, so the page label shows which PDF is in front.
    prompts_->openFiles.push_back(write("two.pdf", testpdf::makePdf(2)));
    f.SB_ReplacePDF()->click();
    ASSERT_NE(lines(), original);
    ASSERT_EQ(f.lblPageCount()->text(), "1/2");

    f.MI_Undo->trigger();
    // A single undo restores the old filename and the old content together, with no state in
    // between where just one of them is back.
    EXPECT_EQ(lines(), original);
    EXPECT_FALSE(f.document().changed);
    ASSERT_TRUE(f.document().pdfBytes);
    EXPECT_EQ(*f.document().pdfBytes, pdf) << "the preview shows the PDF the text holds again";
    EXPECT_EQ(f.lblPageCount()->text(), "1/1");
    EXPECT_TRUE(prompts_->errors.empty());
}

TEST_F(PartyBoxWindowTest, AnEditInTheRawTextViewEndsThePartyUndo) {
    openBytes("inv.xml", utf8Invoice());
    TForm1& f = *form_;
    typeInto(f.Edit4, QStringLiteral("Namur"));
    tabOut(f.Edit4);
    f.SB_ExpertMode->click();
    f.Memo1->setCaret({0, 0});
    f.Memo1->insertText("<!-- x -->");
    const std::vector<std::string> typed = lines();
    f.MI_Undo->trigger();
    // Neither the typed comment nor the earlier change to "Namur" is taken back: once the raw text
    // is edited, the party steps recorded before it no longer apply.
    EXPECT_EQ(lines(), typed);
    EXPECT_TRUE(f.document().changed);
}

// Every UBL invoice and credit note of the shared corpus: every box entered and
// left, tabs switched, and the saved file is the opened file byte for byte.
TEST_F(PartyBoxWindowTest, CorpusFilesStayByteIdenticalWhenNoBoxIsChanged) {
    // A fixed folder outside the test's own files; where it is absent the test is skipped and does
    // not fail.
    const fs::path corpus = "/work/shared/corpus";
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus here";
    int checked = 0;
    for (const char* folder : {"ubl-invoice", "ubl-creditnote", "ubl-with-pdf"}) {
        if (!fs::is_directory(corpus / folder)) continue;
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(corpus / folder))
            if (e.is_regular_file()) files.push_back(e.path());
        // A directory is read in no defined order. Sorting makes the numbers in the saved names,
        // and the order of failures, the same in each run.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string bytes = read(file.string());
            const std::string path = write("corpus-" + file.filename().string(), bytes);
            // Answers and errors left from the file before must not influence this one.
            prompts_->answers.clear();
            prompts_->errors.clear();
            open(path);
            // (An embedded PDF the preview cannot show is reported and the document still opens.)
            if (form_->document().text.empty() || !form_->document().tree) {
                // Records the failure and goes on, so one file that does not open does not hide
                // the results of the others.
                ADD_FAILURE() << file << " did not open";
                continue;
            }
            prompts_->messages.clear();  // what opening said
            DocumentText fresh;
            // The expected bytes come from a separate reading of the same file that no window has
            // touched.
            fresh.loadBytes(bytes);
            touchEveryBox();
            EXPECT_TRUE(prompts_->messages.empty()) << file << ": " << prompts_->messages.front();
            EXPECT_FALSE(form_->document().changed) << file;
            // Saving writes the text as read; the file is the same unless its
            // line breaks are mixed (saving writes the first kind throughout).
            const std::string saved = saveAs("saved-" + std::to_string(checked) + ".xml");
            EXPECT_EQ(saved, fresh.toBytes()) << file;
            // A file with CRLF in its first line and LF further on is written with CRLF throughout
            // and so differs from its source; the direct comparison is made just where reading and
            // writing alone give the same bytes.
            if (fresh.toBytes() == bytes) {
                EXPECT_EQ(saved, bytes) << file;
            }
            ++checked;
        }
    }
    // Keeps the test from passing when the folders are there but hold few or no files.
    EXPECT_GT(checked, 50);
}
