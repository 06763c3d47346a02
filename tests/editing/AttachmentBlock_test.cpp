/*
 * Checks the edits that remove, replace or insert the embedded PDF of a UBL invoice or credit
 * note, and the Base64 encoder behind them. Small XML documents are assembled from string helpers,
 * loaded as DocumentText, edited in place and written back to bytes. Comparing those bytes with a
 * complete expected document shows that nothing outside the intended spot moved, and reading the
 * shown PDF back shows that the result still parses. The returned AttachmentChange tells which of
 * the possible edits took place.
 */
#include "editing/AttachmentBlock.h"
#include "pdf/Base64.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace kivora;

namespace {

// Begins with a space so it can follow a root name directly, as in "<Invoice" + kNs. The cac and
// cbc prefixes bound here are the ones a new block uses.
const std::string kNs =
    " xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\""
    " xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\""
    " xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\"";
// Differs from kNs only in the default namespace, which is that of the credit note.
const std::string kCnNs =
    " xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2\""
    " xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\""
    " xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\"";
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// The two contents differ, so reading the PDF back tells whether the old or the new one is
// embedded.
const std::string kOld = "%PDF-1.4 old";
const std::string kNew = "%PDF-1.7 new";

// Goes through loadBytes, so a test's text passes the same encoding detection as a file and
// toBytes can be compared with the input.
DocumentText textOf(const std::string& bytes) {
    DocumentText t;
    t.loadBytes(bytes);
    return t;
}

// A reference carrying the old PDF, indented by `in` (children one more "  ").
std::string pdfReference(const std::string& in, const std::string& binaryAttributes = "mimeCode=\"application/pdf\"") {
    return in + "<cac:AdditionalDocumentReference>\n" + in + "  <cbc:ID>Invoice 7</cbc:ID>\n" + in +
           "  <cbc:DocumentDescription>Invoice as PDF</cbc:DocumentDescription>\n" + in + "  <cac:Attachment>\n" + in +
           "    <cbc:EmbeddedDocumentBinaryObject " + binaryAttributes + ">" + encodeBase64(kOld) +
           "</cbc:EmbeddedDocumentBinaryObject>\n" + in + "  </cac:Attachment>\n" + in +
           "</cac:AdditionalDocumentReference>\n";
}

// References that hold no PDF: an order document and a URL.
const std::string kOrderRef =
    "  <cac:AdditionalDocumentReference>\n    <cbc:ID>PO-1</cbc:ID>\n"
    "    <cbc:DocumentTypeCode>130</cbc:DocumentTypeCode>\n  </cac:AdditionalDocumentReference>\n";
// The URI ends in .pdf, yet nothing is embedded, so this reference must not be taken for the shown
// PDF.
const std::string kUrlRef =
    "  <cac:AdditionalDocumentReference>\n    <cbc:ID>Timesheet</cbc:ID>\n    <cac:Attachment>\n"
    "      <cac:ExternalReference><cbc:URI>https://example.com/t.pdf</cbc:URI></cac:ExternalReference>\n"
    "    </cac:Attachment>\n  </cac:AdditionalDocumentReference>\n";

// What follows the references decides where a new block can go. The default supplier element is
// such an anchor; tests pass another `next` to move the anchor or leave it out.
std::string invoice(const std::string& references, const std::string& next = "  <cac:AccountingSupplierParty/>\n") {
    return kDecl + "<Invoice" + kNs + ">\n  <cbc:ID>7</cbc:ID>\n" + references + next + "</Invoice>\n";
}

// Ends with a line break, which callers cut off with substr where the closing tag follows on the
// same line.
std::string newBinary(const std::string& in, const std::string& attributes = "mimeCode=\"application/pdf\" filename=\"new.pdf\"") {
    return in + "<cbc:EmbeddedDocumentBinaryObject " + attributes + ">" + encodeBase64(kNew) +
           "</cbc:EmbeddedDocumentBinaryObject>\n";
}

// The block a replacement adds where the document had none.
std::string newBlock(const std::string& in, const std::string& unit = "  ") {
    // `unit` is one indentation step: with `in` and `unit` both two spaces, the reference stands
    // at 2, its ID and attachment at 4 and the binary object at 6. The file name serves as the ID
    // too.
    return in + "<cac:AdditionalDocumentReference>\n" + in + unit + "<cbc:ID>new.pdf</cbc:ID>\n" + in + unit +
           "<cac:Attachment>\n" + newBinary(in + unit + unit) + in + unit + "</cac:Attachment>\n" + in +
           "</cac:AdditionalDocumentReference>\n";
}

} // namespace

TEST(AttachmentBlock, RemovalDeletesTheReferenceOfTheShownPdfOnly) {
    struct Case {
        const char* name;
        std::string before, after;
    };
    // Where the block has its lines to itself, its indentation and final line break go with it, so
    // no blank line stays behind. The prefix case matches elements by local name, as its
    // namespaces are not those of UBL.
    const Case cases[] = {
        {"indented block", invoice(pdfReference("  ")), invoice("")},
        {"tab indented, CRLF", "<?xml version=\"1.0\"?>\r\n<Invoice" + kNs + ">\r\n\t<cac:AdditionalDocumentReference>\r\n"
                                   "\t\t<cbc:ID>x</cbc:ID>\r\n\t\t<cac:Attachment><cbc:EmbeddedDocumentBinaryObject "
                                   "mimeCode=\"application/pdf\">JVBERi0=</cbc:EmbeddedDocumentBinaryObject>"
                                   "</cac:Attachment>\r\n\t</cac:AdditionalDocumentReference>\r\n</Invoice>\r\n",
         "<?xml version=\"1.0\"?>\r\n<Invoice" + kNs + ">\r\n</Invoice>\r\n"},
        {"between an order reference and a URL", invoice(kOrderRef + pdfReference("  ") + kUrlRef),
         invoice(kOrderRef + kUrlRef)},
        {"other prefixes", kDecl + "<i:Invoice xmlns:i=\"x\" xmlns:a=\"y\" xmlns:b=\"z\">\n <a:AdditionalDocumentReference>\n"
                               "  <b:ID>1</b:ID><a:Attachment><b:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\">"
                               "JVBERi0=</b:EmbeddedDocumentBinaryObject></a:Attachment>\n </a:AdditionalDocumentReference>\n"
                               "</i:Invoice>\n",
         kDecl + "<i:Invoice xmlns:i=\"x\" xmlns:a=\"y\" xmlns:b=\"z\">\n</i:Invoice>\n"},
        // The block shares its lines with other elements: only its own bytes go.
        {"one-line document", "<Invoice" + kNs + "><cbc:ID>7</cbc:ID><cac:AdditionalDocumentReference><cbc:ID>a</cbc:ID>"
                                  "<cac:Attachment><cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\">JVBERi0="
                                  "</cbc:EmbeddedDocumentBinaryObject></cac:Attachment></cac:AdditionalDocumentReference>"
                                  "<cac:AccountingSupplierParty/></Invoice>",
         "<Invoice" + kNs + "><cbc:ID>7</cbc:ID><cac:AccountingSupplierParty/></Invoice>"},
        // The first PDF in document order is the one shown, and the one removed.
        {"two PDFs: the first", invoice(pdfReference("  ") + pdfReference("    ")), invoice(pdfReference("    "))},
    };
    for (const Case& c : cases) {
        DocumentText text = textOf(c.before);
        EXPECT_EQ(removeShownPdf(text), AttachmentChange::Removed) << c.name;
        EXPECT_EQ(text.toBytes(), c.after) << c.name;
        // Looks for a PDF again, which throws if the removal left text that no longer parses. In
        // the last case the second PDF is still there to be found.
        EXPECT_NO_THROW(shownPdfOfText(text)) << c.name;
    }
}

TEST(AttachmentBlock, NothingToRemoveOrUnparsableTextLeavesTheTextAlone) {
    // A decoy in a comment, a reference with a URL and one whose type is no PDF.
    const std::string none = invoice("  <!-- <cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\">JVBERi0="
                                     "</cbc:EmbeddedDocumentBinaryObject> -->\n" + kOrderRef + kUrlRef +
                                     pdfReference("  ", "mimeCode=\"text/csv\""));
    // The text/csv reference carries the same Base64 as a real PDF reference, so it is the
    // declared type that rules it out, not the content.
    DocumentText text = textOf(none);
    EXPECT_EQ(removeShownPdf(text), AttachmentChange::NothingToRemove);
    EXPECT_EQ(text.toBytes(), none);

    // The bare & makes the document malformed after an intact PDF reference. Both edits must
    // therefore fail on the whole text, although the part they would change is in order.
    const std::string broken = invoice(pdfReference("  ") + "  <cbc:Note>A & B</cbc:Note>\n");
    text = textOf(broken);
    EXPECT_THROW(removeShownPdf(text), std::runtime_error);
    EXPECT_THROW(replaceShownPdf(text, "new.pdf", kNew), std::runtime_error);
    // One comparison after both calls: neither may leave a partial edit behind when it throws.
    EXPECT_EQ(text.toBytes(), broken);
}

// The reference keeps its ID "Invoice 7" and its description even though the file name changes;
// only the binary object's attributes and content are written anew.
TEST(AttachmentBlock, ReplacementRewritesOnlyTheBinaryObjectInPlace) {
    struct Case {
        const char* name;
        std::string before, after;
    };
    // Six spaces: the reference stands at 2, the attachment at 4, the binary object at 6.
    const std::string in = "      ";
    // Attributes keep their order but are written with double quotes, so encodingCode='Base64'
    // comes back as encodingCode="Base64". In the last case </cac:Attachment> follows the binary
    // object on its line, hence newBinary without its final line break.
    const Case cases[] = {
        {"indented, ID and description kept", invoice(kOrderRef + pdfReference("  ") + kUrlRef),
         invoice(kOrderRef + "  <cac:AdditionalDocumentReference>\n    <cbc:ID>Invoice 7</cbc:ID>\n"
                             "    <cbc:DocumentDescription>Invoice as PDF</cbc:DocumentDescription>\n"
                             "    <cac:Attachment>\n" + newBinary(in) + "    </cac:Attachment>\n"
                             "  </cac:AdditionalDocumentReference>\n" + kUrlRef)},
        {"old filename replaced, other attributes kept",
         invoice(pdfReference("", "mimeCode=\"application/pdf\" encodingCode='Base64' filename=\"old.pdf\"")),
         invoice("<cac:AdditionalDocumentReference>\n  <cbc:ID>Invoice 7</cbc:ID>\n"
                 "  <cbc:DocumentDescription>Invoice as PDF</cbc:DocumentDescription>\n  <cac:Attachment>\n" +
                 newBinary("    ", "mimeCode=\"application/pdf\" encodingCode=\"Base64\" filename=\"new.pdf\"") +
                 "  </cac:Attachment>\n</cac:AdditionalDocumentReference>\n")},
        {"Base64 over several lines becomes one",
         invoice("  <cac:AdditionalDocumentReference><cbc:ID>1</cbc:ID><cac:Attachment>\n"
                 "    <cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\">\n      JVBER\n      i0=\n"
                 "    </cbc:EmbeddedDocumentBinaryObject></cac:Attachment>\n  </cac:AdditionalDocumentReference>\n"),
         invoice("  <cac:AdditionalDocumentReference><cbc:ID>1</cbc:ID><cac:Attachment>\n" +
                 newBinary("    ").substr(0, newBinary("    ").size() - 1) +
                 "</cac:Attachment>\n  </cac:AdditionalDocumentReference>\n")},
    };
    for (const Case& c : cases) {
        DocumentText text = textOf(c.before);
        EXPECT_EQ(replaceShownPdf(text, "new.pdf", kNew), AttachmentChange::Replaced) << c.name;
        EXPECT_EQ(text.toBytes(), c.after) << c.name;
        // Decoding what was written must give the new PDF byte for byte.
        EXPECT_EQ(shownPdfOfText(text), kNew) << c.name;
    }
}

// With no PDF to replace, the new reference goes after the last existing one, or else before the
// first element that must follow it, a list that differs between invoice and credit note. Without
// such an anchor the document stays as it is, since a block put elsewhere would break the element
// order of the schema.
TEST(AttachmentBlock, ANewBlockGoesToItsSchemaPlaceOrNowhere) {
    struct Case {
        const char* name;
        std::string before, after;  // after empty: no place, nothing changed
    };
    const std::string supplier = "  <cac:AccountingSupplierParty/>\n";
    // Stops after the ID, so a case adds the elements that follow and the closing tag itself.
    const std::string creditNoteHead = kDecl + "<CreditNote" + kCnNs + ">\n  <cbc:ID>7</cbc:ID>\n";
    // The indentation step is read from the document: an anchor at 4 spaces with a child at 8
    // gives a step of 4, so the block's lines stand at 4, 8 and 12. In a one-line document the
    // block gets neither line breaks nor indentation. Where ProjectReference precedes Signature
    // and the supplier, the earliest of them is the anchor.
    const Case cases[] = {
        {"after the last reference", invoice(kOrderRef + kUrlRef), invoice(kOrderRef + kUrlRef + newBlock("  "))},
        {"before ProjectReference", invoice("", "  <cac:ProjectReference/>\n  <cac:Signature/>\n" + supplier),
         invoice(newBlock("  "), "  <cac:ProjectReference/>\n  <cac:Signature/>\n" + supplier)},
        {"before AccountingSupplierParty, its child's indentation",
         invoice("", "    <cac:AccountingSupplierParty>\n        <cac:Party/>\n    </cac:AccountingSupplierParty>\n"),
         invoice(newBlock("    ", "    "),
                 "    <cac:AccountingSupplierParty>\n        <cac:Party/>\n    </cac:AccountingSupplierParty>\n")},
        {"credit note: before ContractDocumentReference",
         creditNoteHead + "  <cac:ContractDocumentReference/>\n" + supplier + "</CreditNote>\n",
         creditNoteHead + newBlock("  ") + "  <cac:ContractDocumentReference/>\n" + supplier + "</CreditNote>\n"},
        {"credit note: before OriginatorDocumentReference",
         creditNoteHead + "  <cac:OriginatorDocumentReference/>\n  <cac:Signature/>\n" + supplier + "</CreditNote>\n",
         creditNoteHead + newBlock("  ") + "  <cac:OriginatorDocumentReference/>\n  <cac:Signature/>\n" + supplier +
             "</CreditNote>\n"},
        {"one line: beside the anchor",
         "<Invoice" + kNs + "><cbc:ID>7</cbc:ID><cac:AccountingSupplierParty/></Invoice>",
         "<Invoice" + kNs + "><cbc:ID>7</cbc:ID><cac:AdditionalDocumentReference><cbc:ID>new.pdf</cbc:ID><cac:Attachment>" +
             newBinary("").substr(0, newBinary("").size() - 1) +
             "</cac:Attachment></cac:AdditionalDocumentReference><cac:AccountingSupplierParty/></Invoice>"},
        {"an invoice without any anchor", invoice("", "  <cbc:Note>x</cbc:Note>\n"), ""},
        {"a credit note's ProjectReference is no anchor",
         creditNoteHead + "  <cac:ProjectReference/>\n</CreditNote>\n", ""},
        {"another root", kDecl + "<Order" + kNs + ">\n  <cac:AccountingSupplierParty/>\n</Order>\n", ""},
        // The cbc prefix of the root's children is not bound where the block would stand.
        {"prefixes that would not mean UBL there",
         kDecl + "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\">\n"
                 "  <x:ID xmlns:x=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">7</x:ID>\n"
                 "  <y:AccountingSupplierParty xmlns:y=\"urn:oasis:names:specification:ubl:schema:xsd:"
                 "CommonAggregateComponents-2\"/>\n</Invoice>\n",
         ""},
    };
    for (const Case& c : cases) {
        DocumentText text = textOf(c.before);
        const AttachmentChange change = replaceShownPdf(text, "new.pdf", kNew);
        // An empty `after` stands for a refusal, so the text must equal the input, and the checks
        // below are skipped because there is no PDF to read or remove.
        if (c.after.empty()) {
            EXPECT_EQ(change, AttachmentChange::NoPlace) << c.name;
            EXPECT_EQ(text.toBytes(), c.before) << c.name;
            continue;
        }
        // Inserted, not Replaced: the caller can tell a new block from a rewritten one.
        EXPECT_EQ(change, AttachmentChange::Inserted) << c.name;
        EXPECT_EQ(text.toBytes(), c.after) << c.name;
        EXPECT_EQ(shownPdfOfText(text), kNew) << c.name;
        // And removed again, the document is as before.
        EXPECT_EQ(removeShownPdf(text), AttachmentChange::Removed) << c.name;
        EXPECT_EQ(text.toBytes(), c.before) << c.name;
    }
}

TEST(AttachmentBlock, TheNewNameIsWrittenAsTheDocumentsEncodingCanHoldIt) {
    // An é as its two UTF-8 bytes, plus the characters that XML reserves, so encoding and escaping
    // are tested together.
    const std::string name = "Fact\xC3\xA9 \"1\" & <2>.pdf";
    // UTF-8: as it is, escaped for XML.
    DocumentText text = textOf(invoice(pdfReference("  ")));
    ASSERT_EQ(replaceShownPdf(text, name, kNew), AttachmentChange::Replaced);
    // Inside an attribute the quotes become &quot; because the value itself is enclosed in double
    // quotes.
    EXPECT_NE(text.toBytes().find("filename=\"Fact\xC3\xA9 &quot;1&quot; &amp; &lt;2&gt;.pdf\""), std::string::npos);
    // ISO-8859-1: a character reference; the ID of a new block too.
    const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Invoice" + kNs +
                              ">\n  <cbc:ID>7</cbc:ID>\n  <cbc:Note>Li\xE8ge</cbc:Note>\n  <cac:AccountingSupplierParty/>\n</Invoice>\n";
    // This document has no reference, so the name is written twice, as the ID of the new block and
    // as the filename attribute.
    text = textOf(latin);
    ASSERT_EQ(replaceShownPdf(text, name, kNew), AttachmentChange::Inserted);
    const std::string bytes = text.toBytes();
    // é is U+00E9, decimal 233, hence &#233;, which takes only ASCII bytes. In element text the
    // double quotes need no escape and stay as they are, unlike in the attribute checked next.
    EXPECT_NE(bytes.find("<cbc:ID>Fact&#233; \"1\" &amp; &lt;2&gt;.pdf</cbc:ID>"), std::string::npos);
    EXPECT_NE(bytes.find("filename=\"Fact&#233; &quot;1&quot; &amp; &lt;2&gt;.pdf\""), std::string::npos);
    // The è already in the document stays the single byte E8; written as UTF-8 it would be C3 A8
    // and contradict the declaration.
    EXPECT_NE(bytes.find("Li\xE8ge"), std::string::npos);
    EXPECT_EQ(shownPdfOfText(text), kNew);
}

TEST(AttachmentBlock, Utf16DocumentsAreEditedInTheirLines) {
    // Lines of a UTF-16 file hold UTF-8; its declaration still names UTF-16.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n";
    // Puts the little-endian byte order mark FF FE first, then a zero byte after each character: A
    // becomes 41 00. This holds for ASCII input only.
    const auto utf16 = [](const std::string& ascii) {
        std::string bytes = "\xFF\xFE";
        // The braces make a string of two characters; with parentheses the first argument would be
        // a repeat count.
        for (char c : ascii) bytes += std::string{c, '\0'};
        return bytes;
    };
    // invoice() starts with the UTF-8 declaration, so that is cut off and `head` put in its place.
    DocumentText text = textOf(utf16(head + invoice(pdfReference("  ")).substr(kDecl.size())));
    // Fatal, because the steps below prove nothing about UTF-16 if the text was loaded as another
    // encoding.
    ASSERT_EQ(text.encoding(), TextEncoding::Utf16LE);
    EXPECT_EQ(shownPdfOfText(text), kOld);
    ASSERT_EQ(removeShownPdf(text), AttachmentChange::Removed);
    // The byte order mark and the two-byte characters must come back too, not just the same text.
    EXPECT_EQ(text.toBytes(), utf16(head + invoice("").substr(kDecl.size())));
}

TEST(Base64, EncodesRfc4648VectorsAndRoundTripsEveryByte) {
    // Lengths 0 to 6 run through the padding twice: f ends in two =, fo in one and foo in none.
    const std::pair<const char*, const char*> vectors[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : vectors) EXPECT_EQ(encodeBase64(plain), encoded);
    std::string all;
    // Since 256 leaves 1 when divided by 3, each round starts one place further in the groups of
    // three bytes, so three rounds put every byte value in each of the three places.
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // 768, 767 and 766 bytes leave a remainder of 0, 2 and 1 after groups of three, giving no, one
    // and two = at the end.
    for (std::size_t cut : {all.size(), all.size() - 1, all.size() - 2}) {
        const std::string bytes = all.substr(0, cut);
        const std::string encoded = encodeBase64(bytes);
        // Even a long result, 1024 characters here, must stay on one line, as the replacement
        // writes it straight between two tags.
        EXPECT_EQ(encoded.find_first_of("\r\n "), std::string::npos);
        EXPECT_EQ(decodeBase64Lenient(encoded), bytes);
    }
}
