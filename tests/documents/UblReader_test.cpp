/*
 * Feeds small XML documents to readUbl and compares the view it returns: header fields, numbered
 * edits, the grid of lines and the memo. A document is loaded as text for its second line and
 * parsed as a tree, and both go to the reader together with a translation function. That function
 * puts marks around its input, so an expected value also tells whether a text was translated. An
 * edit that was emptied and one that was never set are told apart throughout. Most documents share
 * the namespace declarations and the supplier party defined at the top.
 */
#include "documents/UblReader.h"

#include "documents/DocumentText.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kivora;

namespace {

// The order of the declarations matters: aggregatePrefix finds no prefix when the aggregate
// declaration is the last attribute, so cac stands before cbc.
const std::string kNs =
    "xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
    "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
    "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\"";

// A document with the usual prefixes around body.
std::string invoice(const std::string& body, const std::string& root = "Invoice") {
    // The line break after the XML declaration puts the root on the second line, which is the one
    // handed to the reader beside the tree. The root itself gets no prefix.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " " + kNs + ">\n" + body + "\n</" + root + ">\n";
}

// Translated texts are marked so the tests see which texts went through Vertaal.
std::string mark(const std::string& text) { return "\xC2\xAB" + text + "\xC2\xBB"; }

// The view with its memo as a list of lines.
struct Viewed : UblView {
    // Hides the member of the same name in UblView, so v.memo is this list; the reader's own memo
    // needs the qualified name.
    std::vector<std::string> memo;
};

// The text and the tree end with this call, while the tests go on reading the view, so the view
// must not refer to either of them.
Viewed read(const std::string& xml) {
    DocumentText text;
    text.loadBytes(xml);
    Viewed v{readUbl(XmlTree::parse(xml), secondLineOf(text), mark), {}};
    v.memo = v.UblView::memo.lines();
    return v;
}

// Compares whole lines, so a label with another value, or a text without its translation marks, is
// not found.
bool hasLine(const Viewed& v, const std::string& line) {
    return std::find(v.memo.begin(), v.memo.end(), line) != v.memo.end();
}
// Counts rather than finds, because the credit message may appear once or twice and the difference
// is tested.
long countLine(const Viewed& v, const std::string& line) { return std::count(v.memo.begin(), v.memo.end(), line); }

// Makes an edit without a value visible as "<unset>", since an empty string is a result of its
// own: the reader cleared that edit. The number is used directly as the index.
std::string edit(const UblView& v, int n) { return v.edit[static_cast<std::size_t>(n)].value_or("<unset>"); }

// A complete party with its country code in lower case and a building number after the street.
// Other tests replace pieces of this string by their exact text, so changing its wording or order
// affects those too.
const std::string kSupplier =
    "<cac:AccountingSupplierParty><cac:Party>"
    "<cbc:EndpointID schemeID=\"0208\">0123456789</cbc:EndpointID>"
    "<cac:PartyIdentification><cbc:ID>PID-1</cbc:ID></cac:PartyIdentification>"
    "<cac:PartyName><cbc:Name>Acme NV</cbc:Name></cac:PartyName>"
    "<cac:PostalAddress><cbc:StreetName>Main street</cbc:StreetName><cbc:BuildingNumber>12</cbc:BuildingNumber>"
    "<cbc:CityName>Gent</cbc:CityName><cbc:PostalZone>9000</cbc:PostalZone>"
    "<cac:Country><cbc:IdentificationCode>be</cbc:IdentificationCode></cac:Country></cac:PostalAddress>"
    "<cac:PartyTaxScheme><cbc:CompanyID>BE0123456789</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme>"
    "</cac:PartyTaxScheme></cac:Party></cac:AccountingSupplierParty>";

} // namespace

// The argument is the root's caption: its name and attributes as one text. A prefix comes back as
// three characters and a colon, so "ns10" yields "ns1:". In the "d:C:" case the three characters
// come out of the namespace value itself, where "xsd:Common" contains them. These results are
// pinned because the reader matches element names with them.
TEST(UblReader, AggregatePrefixFromTheRootDeclarations) {
    const std::string agg = "\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\"";
    const std::string basic = "\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\"";
    struct Case { const char* name; std::string caption; std::string prefix; };
    const std::vector<Case> cases = {
        {"cac with a declaration after it", "Invoice xmlns=\"x\" xmlns:cac=" + agg + " xmlns:cbc=" + basic, "cac:"},
        {"default namespace only", "Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\"", ""},
        {"declaration is the last attribute", "Invoice xmlns=\"x\" xmlns:cbc=" + basic + " xmlns:cac=" + agg, ""},
        {"four-character prefix: its first three", "Invoice xmlns:ns10=" + agg + " xmlns:ns11=" + basic, "ns1:"},
        {"upper-case XMLNS is found too", "Invoice XMLNS:abc=" + agg + " XMLNS:abd=" + basic, "abc:"},
        {"passes after the last declaration re-read its value from 6 bytes on",
         "Invoice XMLNS:abc=" + agg + " b=\"1\"", "d:C:"},
        {"no attributes", "Invoice", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(aggregatePrefix(c.caption), c.prefix) << c.name;
}

// An unrecognised root still clears the party edits, but edit 13 is never touched and the tax
// caption is "-". A VATConsignment root is recognised behind a prefix, and a root spelled
// "invoice" in lower case counts as UBL.
TEST(UblReader, DocumentKindDecidesWhatIsRead) {
    const Viewed order = read("<?xml version=\"1.0\"?>\n<Order xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Order-2\">"
                               "<cbc:ID>1</cbc:ID></Order>");
    EXPECT_EQ(order.kind, UblKind::Unrecognised);
    EXPECT_EQ(order.message, mark("Na Valid XML UBL/PePPoL for this viewer"));
    EXPECT_TRUE(order.memo.empty());
    EXPECT_EQ(order.taxCategoryCaption, "-");
    EXPECT_EQ(edit(order, 1), "") << "party edits are emptied for every root";
    EXPECT_EQ(edit(order, 13), "<unset>");

    const Viewed vat = read("<?xml version=\"1.0\"?>\n<ns2:VATConsignment xmlns:ns2=\"x\"/>");
    EXPECT_EQ(vat.kind, UblKind::VatConsignment);
    EXPECT_EQ(vat.taxCategoryCaption, "-");
    EXPECT_TRUE(vat.memo.empty());

    EXPECT_EQ(read(invoice("<cbc:ID>1</cbc:ID>", "CreditNote")).kind, UblKind::Ubl);
    EXPECT_EQ(read("<?xml version=\"1.0\"?>\n<invoice/>").kind, UblKind::Ubl);
    // Called without a translation function, on a tree with no document in it; the result has a
    // kind of its own and an empty memo.
    EXPECT_EQ(readUbl(XmlTree{}, {}).kind, UblKind::Empty);
    EXPECT_TRUE(readUbl(XmlTree{}, {}).memo.empty());
}

TEST(UblReader, HeaderWalkAndFallbacks) {
    // The two flags at the end are the expected numberMissing and dueDateMissing. They are listed
    // apart from the texts because a placeholder can be shown without its flag.
    struct Case {
        const char* name;
        std::string xml;
        std::string version, profile, number, issue, due;
        bool numberRed, dueRed;
    };
    // The limits cut by characters: "2.1-extended-version-text" keeps its first 16,
    // "2.1-extended-ver", and the profile its first 43, which end at "01:1.0". PaymentDueDate
    // contains DueDate and comes later, so its date replaces the earlier one. Without a prefix,
    // UBLVersionID does not begin with ID and is passed over, and NP-1 wins over the later NP-2.
    // The last case shows the due date placeholder with its flag still false.
    const std::vector<Case> cases = {
        {"usual PEPPOL header",
         invoice("<cbc:UBLVersionID>2.1</cbc:UBLVersionID><cbc:ProfileID>urn:fdc:peppol.eu:2017:poacc:billing:01:1.0"
                 "</cbc:ProfileID><cbc:ID>INV-7</cbc:ID><cbc:IssueDate>2024-01-02</cbc:IssueDate>"
                 "<cbc:DueDate>2024-02-01</cbc:DueDate>"),
         "2.1", "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0", "INV-7", "2024-01-02", "2024-02-01", false, false},
        {"walk limits 16 and 43, last match wins, any name containing the text",
         invoice("<cbc:UBLVersionID>2.1-extended-version-text</cbc:UBLVersionID>"
                 "<cbc:ProfileID>urn:fdc:peppol.eu:2017:poacc:billing:01:1.0:with-a-longer-tail</cbc:ProfileID>"
                 "<cbc:ID>N</cbc:ID><cbc:IssueDate>2024-01-02</cbc:IssueDate><cbc:DueDate>2024-02-01</cbc:DueDate>"
                 "<cac:PaymentMeans><cbc:PaymentDueDate>2024-03-03</cbc:PaymentDueDate></cac:PaymentMeans>"),
         "2.1-extended-ver", "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0", "N", "2024-01-02", "2024-03-03", false,
         false},
        {"no prefix: the number is the first caption beginning with ID",
         "<?xml version=\"1.0\"?>\n<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\">"
         "<UBLVersionID>2.0</UBLVersionID><ID>NP-1</ID><IssueDate>2023-05-05</IssueDate><ID>NP-2</ID></Invoice>",
         "2.0", "-", "NP-1", "2023-05-05", mark("NOT AVAILABLE"), false, true},
        {"billing:3.0 customization without version",
         invoice("<cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0"
                 "</cbc:CustomizationID><cbc:ID>X</cbc:ID>"),
         "PePPoL 3.x", "-", "X", "NA", mark("NOT AVAILABLE"), false, true},
        {"other customization without version",
         invoice("<cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID><cbc:ID>X</cbc:ID>"),
         mark("No version information found"), "-", "X", "NA", mark("NOT AVAILABLE"), false, true},
        {"nothing at all", invoice("<cbc:Note>hello</cbc:Note>"), mark("No version information found"), "-",
         mark("NOT AVAILBLE"), "NA", mark("NOT AVAILABLE"), true, true},
        {"due date as the last node: placeholder in the default colour",
         invoice("<cbc:ID>X</cbc:ID><cbc:DueDate/>"), mark("No version information found"), "-", "X", "NA",
         mark("NOT AVAILABLE"), false, false},
    };
    // Every field is compared in every case, so a case about the version also pins the
    // placeholders: "-" for the profile, "NA" for the issue date and a translated text for the due
    // date.
    for (const auto& c : cases) {
        const Viewed v = read(c.xml);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(v.version, c.version);
        EXPECT_EQ(v.profile, c.profile);
        EXPECT_EQ(v.number, c.number);
        EXPECT_EQ(v.issueDate, c.issue);
        EXPECT_EQ(v.dueDate, c.due);
        EXPECT_EQ(v.numberMissing, c.numberRed);
        EXPECT_EQ(v.dueDateMissing, c.dueRed);
    }
}

// A document can be marked by its type code, by its root or by its second line. The usual credit
// note has "<CreditNote" on that second line and still gets the message once, so the mixed-case
// name must not count as CREDIT. In the case with a comment on the second line, both the comment
// and the root apply and the message appears twice.
TEST(UblReader, CreditMarking) {
    // typeLine is the memo's first line, and creditLines is how often the credit message is
    // expected in the whole memo.
    struct Case { const char* name; std::string xml; std::string typeLine; bool credit; long creditLines; };
    const std::vector<Case> cases = {
        {"type code 381", invoice("<cbc:InvoiceTypeCode>381</cbc:InvoiceTypeCode>"), "InvoiceTypeCode: 381", true, 1},
        {"type code 380", invoice("<cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>"), "InvoiceTypeCode: 380", false, 0},
        {"walk keeps the blank before 381", invoice("<cbc:InvoiceTypeCode> 381</cbc:InvoiceTypeCode>"),
         "InvoiceTypeCode:  381", false, 0},
        {"fallback strips it (the last walk match has no value)",
         invoice("<cbc:InvoiceTypeCode> 381</cbc:InvoiceTypeCode><cbc:Note>InvoiceTypeCode</cbc:Note><cbc:ID>1</cbc:ID>"),
         "InvoiceTypeCode: 381", true, 1},
        // A CreditNote root marks the document whatever its type code, and its
        // own type code element is read.
        {"credit note root with its type code",
         invoice("<cbc:CreditNoteTypeCode>381</cbc:CreditNoteTypeCode>", "CreditNote"), "CreditNoteTypeCode: 381",
         true, 1},
        {"credit note root with an invoice's type code",
         invoice("<cbc:CreditNoteTypeCode>380</cbc:CreditNoteTypeCode>", "CreditNote"), "CreditNoteTypeCode: 380",
         true, 1},
        {"prefixed credit note root, type code without prefix",
         "<?xml version=\"1.0\"?>\n<cn:CreditNote xmlns:cn=\"urn:x\" " + kNs +
             ">\n<CreditNoteTypeCode>381</CreditNoteTypeCode>\n</cn:CreditNote>",
         "CreditNoteTypeCode: 381", true, 1},
        {"an invoice's CreditNoteTypeCode is not its type code",
         invoice("<cbc:CreditNoteTypeCode>381</cbc:CreditNoteTypeCode>"), "InvoiceTypeCode: ", false, 0},
        {"a root merely containing the word is no credit note",
         invoice("<cbc:ID>1</cbc:ID>", "CreditNoteInvoice"), "InvoiceTypeCode: ", false, 0},
        {"second line with CREDIT: marked, and the line twice",
         "<?xml version=\"1.0\"?>\n<!-- CREDIT NOTE -->\n<CreditNote " + kNs + "><cbc:ID>1</cbc:ID></CreditNote>",
         "CreditNoteTypeCode: ", true, 2},
        {"one-line credit note: marked by its root",
         "<?xml version=\"1.0\"?><CreditNote " + kNs + "><cbc:Note>CREDIT</cbc:Note></CreditNote>",
         "CreditNoteTypeCode: ", true, 1},
        {"one-line invoice never matches the second line",
         "<?xml version=\"1.0\"?><Invoice " + kNs + "><cbc:Note>CREDIT</cbc:Note></Invoice>",
         "InvoiceTypeCode: ", false, 0},
    };
    for (const auto& c : cases) {
        const Viewed v = read(c.xml);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(v.credit, c.credit);
        // Stops the test on an empty memo, since front and back below need at least one line.
        ASSERT_FALSE(v.memo.empty());
        // The type code line comes first even when no code was found, and its label follows the
        // root: CreditNoteTypeCode for a credit note, InvoiceTypeCode otherwise.
        EXPECT_EQ(v.memo.front(), c.typeLine);
        EXPECT_EQ(countLine(v, mark("INVOICE is a CREDIT NOTE")), c.creditLines);
        if (c.creditLines > 0) {
            // The message closes the memo, after the party, the totals and the lines.
            EXPECT_EQ(v.memo.back(), mark("INVOICE is a CREDIT NOTE"));
        }
    }
    for (const char* code : {"381", "261", "262", "295", "296", "308", "81", "384", "396", "420", "532", "83"})
        EXPECT_TRUE(isCreditTypeCode(code)) << code;
    // Codes are compared as whole strings: a leading zero or a trailing blank is enough to miss,
    // which is why the blank in the " 381" cases above decides the result.
    for (const char* code : {"380", "", "0381", "381 "}) EXPECT_FALSE(isCreditTypeCode(code)) << code;
}

// Follows one party into both outputs. Street and building number share edit 2, joined by a blank.
// The lower-case country code becomes a country name in edit 20, while the memo keeps the code as
// written.
TEST(UblReader, SupplierPartyFillsItsEditsAndInformationLines) {
    const Viewed v = read(invoice(kSupplier));
    EXPECT_EQ(v.rootPrefix, "cac:");
    EXPECT_EQ(edit(v, 1), "Acme NV");
    EXPECT_EQ(edit(v, 2), "Main street 12");
    EXPECT_EQ(edit(v, 3), "9000");
    EXPECT_EQ(edit(v, 4), "Gent");
    EXPECT_EQ(edit(v, 20), "Belgi\xC3\xAB");
    EXPECT_EQ(edit(v, 5), "BE0123456789");
    EXPECT_EQ(edit(v, 21), "VAT");
    // Cleared rather than unset, although the document has no customer party. Edits 6 and 22 are
    // where a customer's name and country go.
    for (int n : {6, 7, 8, 9, 22, 10, 23}) EXPECT_EQ(edit(v, n), "") << n;
    // The memo is compared whole, so an extra, missing or moved line fails. The endpoint and the
    // party identification are listed here although none of the edits checked above shows them.
    // Missing totals are reported at the end, but a document without invoice lines gets no message
    // about them.
    const std::vector<std::string> expected = {
        "InvoiceTypeCode: ",
        "Party/EndpointID: 0123456789",
        "PartyIdentification/ID: PID-1",
        "PartyName/Name: Acme NV",
        "PostalAddress/StreetName: Main street",
        "PostalAddress/BuildingNumber: 12",
        "PostalAddress/CityName: Gent",
        "PostalAddress/PostalZone: 9000",
        "Country/IdentificationCode: be",
        "PartyTaxScheme/CompanyID: BE0123456789",
        "PartyTaxScheme/TaxScheme: VAT",
        "<TaxTotal> " + mark("Not available"),
        "<LegalMonetaryTotal> " + mark("Not availble"),
    };
    EXPECT_EQ(v.memo, expected);
}

TEST(UblReader, PartyEdgeCases) {
    // Changes the first occurrence only, in a copy. The text looked for has to be there: otherwise
    // find returns npos and replace throws std::out_of_range.
    auto replaced = [](std::string s, const std::string& from, const std::string& to) {
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    {
        SCOPED_TRACE("building number first, unknown country, empty company ID");
        // The two address parts are joined in document order, so swapping the elements turns "Main
        // street 12" into "12 Main street".
        std::string p = replaced(kSupplier, "<cbc:StreetName>Main street</cbc:StreetName><cbc:BuildingNumber>12</cbc:BuildingNumber>",
                                 "<cbc:BuildingNumber>12</cbc:BuildingNumber><cbc:StreetName>Main street</cbc:StreetName>");
        p = replaced(p, ">be<", ">XX<");
        // An empty element keeps the edit empty but still gets a memo line, with a translated
        // placeholder. The tax scheme after it must be read as usual.
        p = replaced(p, "<cbc:CompanyID>BE0123456789</cbc:CompanyID>", "<cbc:CompanyID/>");
        const Viewed v = read(invoice(p));
        EXPECT_EQ(edit(v, 2), "12 Main street");
        EXPECT_EQ(edit(v, 20), "");
        EXPECT_TRUE(hasLine(v, "Country/IdentificationCode: XX"));
        EXPECT_EQ(edit(v, 5), "");
        EXPECT_TRUE(hasLine(v, "PartyTaxScheme/CompanyID: " + mark("Not available")));
        EXPECT_EQ(edit(v, 21), "VAT");
    }
    {
        SCOPED_TRACE("country code and name: the later name wins, both lines shown");
        const Viewed v = read(invoice(replaced(kSupplier, "</cbc:IdentificationCode>",
                                                "</cbc:IdentificationCode><cbc:Name>Belgium</cbc:Name>")));
        EXPECT_EQ(edit(v, 20), "Belgium");
        EXPECT_TRUE(hasLine(v, "Country/IdentificationCode: be"));
        EXPECT_TRUE(hasLine(v, "Country/Name: Belgium"));
    }
    {
        SCOPED_TRACE("customer in a document without prefixes");
        // With only a default namespace both the element names and the prefix are bare, and the
        // reader has to find the party by its plain name.
        const Viewed v = read("<?xml version=\"1.0\"?>\n<Invoice xmlns=\"urn:x:Invoice-2\"><AccountingCustomerParty>"
                               "<Party><PartyName><Name>Buyer</Name></PartyName><PostalAddress>"
                               "<Country><IdentificationCode>nl</IdentificationCode></Country></PostalAddress></Party>"
                               "</AccountingCustomerParty></Invoice>");
        EXPECT_EQ(edit(v, 6), "Buyer");
        EXPECT_EQ(edit(v, 22), "Nederland");
        EXPECT_EQ(v.prefix, "");
    }
    {
        SCOPED_TRACE("prefix ns10: the party is found but its Party child does not match ns1:");
        std::string doc = kSupplier;
        // Renames every aggregate element. The loop ends because the replacement does not contain
        // "cac:".
        for (std::size_t at; (at = doc.find("cac:")) != std::string::npos;) doc.replace(at, 4, "ns10:");
        const Viewed v = read("<?xml version=\"1.0\"?>\n<Invoice xmlns=\"urn:x:Invoice-2\" "
                               "xmlns:ns10=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
                               "xmlns:ns11=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">" +
                               doc + "</Invoice>");
        // The prefix ns10 is cut to three characters, so names built with "ns1:" do not match
        // "ns10:Party". The name edit is therefore cleared and no party line reaches the memo.
        EXPECT_EQ(v.rootPrefix, "ns1:");
        EXPECT_EQ(edit(v, 1), "");
        EXPECT_FALSE(hasLine(v, "PartyName/Name: Acme NV"));
    }
    {
        SCOPED_TRACE("aggregate declaration last: the cac: search still finds the party and sets the prefix");
        const Viewed v = read("<?xml version=\"1.0\"?>\n<Invoice xmlns=\"urn:x:Invoice-2\" "
                               "xmlns:b=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\" "
                               "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\">" +
                               kSupplier + "</Invoice>");
        // The two prefixes differ here: rootPrefix comes from the declarations alone and stays
        // empty, while prefix is the one with which the party was found.
        EXPECT_EQ(v.rootPrefix, "");
        EXPECT_EQ(v.prefix, "cac:");
        EXPECT_EQ(edit(v, 1), "Acme NV");
    }
}

// Edit 13 takes the category code and the caption its translated description. The walk through a
// tax total keeps the last code it meets and stops at the next tax total or at the monetary
// totals.
TEST(UblReader, TaxCategoryOfTheFirstTaxTotal) {
    // Each category also holds a TaxScheme with an ID of its own. The expected codes show that
    // this VAT must not replace the category's ID.
    auto subtotal = [](const std::string& id) {
        return "<cac:TaxSubtotal><cbc:TaxAmount>1</cbc:TaxAmount><cac:TaxCategory><cbc:ID>" + id +
               "</cbc:ID><cbc:Percent>6</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme>"
               "</cac:TaxCategory></cac:TaxSubtotal>";
    };
    // Stands behind the tax total as the element that ends the walk; one case puts it in front so
    // that the walk runs to the end of the tree.
    const std::string lmt = "<cac:LegalMonetaryTotal><cbc:PayableAmount>1</cbc:PayableAmount></cac:LegalMonetaryTotal>";
    struct Case { const char* name; std::string body; std::string code, caption; };
    const std::vector<Case> cases = {
        {"S then AA: the last before the end marker",
         "<cac:TaxTotal>" + subtotal("S") + subtotal("AA") + "</cac:TaxTotal>" + lmt, "AA",
         mark("Standard low rate")},
        {"two tax totals: the walk stops at the second",
         "<cac:TaxTotal>" + subtotal("Z") + "</cac:TaxTotal><cac:TaxTotal>" + subtotal("S") + "</cac:TaxTotal>" + lmt,
         "Z", mark("Not subject to VTA - 0%")},
        {"unknown code: empty caption", "<cac:TaxTotal>" + subtotal("K") + "</cac:TaxTotal>" + lmt, "K", ""},
        {"tax total as the last element: the walk ends with the tree",
         lmt + "<cac:TaxTotal>" + subtotal("B") + "</cac:TaxTotal>", "B", mark("Reverse charge")},
        {"no prefix: an ID without cbc: is stripped",
         "<TaxTotal><TaxSubtotal><TaxCategory><ID> E </ID></TaxCategory></TaxSubtotal></TaxTotal><X/>", "E",
         mark("Exempt")},
    };
    for (const auto& c : cases) {
        // The spelling of the body chooses its wrapper: without "cac:" at the start, the document
        // gets a root that declares only a default namespace.
        const bool prefixed = c.body.starts_with("<cac:");
        const Viewed v = read(prefixed ? invoice(c.body)
                                        : "<?xml version=\"1.0\"?>\n<Invoice xmlns=\"urn:x:Invoice-2\">" + c.body + "</Invoice>");
        SCOPED_TRACE(c.name);
        EXPECT_EQ(edit(v, 13), c.code);
        EXPECT_EQ(v.taxCategoryCaption, c.caption);
        EXPECT_FALSE(hasLine(v, "<TaxTotal> " + mark("Not available")));
    }
    // Without a tax total the edit stays unset and the caption is empty, unlike the "-" of a root
    // that is not UBL.
    const Viewed none = read(invoice(lmt));
    EXPECT_EQ(edit(none, 13), "<unset>");
    EXPECT_EQ(none.taxCategoryCaption, "");
    EXPECT_TRUE(hasLine(none, "<TaxTotal> " + mark("Not available")));
}

// Each amount goes to an edit of its own and to the memo. An amount with attributes gets a
// currency line in front of it; AllowanceTotalAmount has none and stands alone.
TEST(UblReader, MonetaryTotalsWithTheirCurrencyLines) {
    const Viewed v = read(invoice(
        "<cac:LegalMonetaryTotal><cbc:LineExtensionAmount currencyID=\"EUR\">100.00</cbc:LineExtensionAmount>"
        "<cbc:TaxExclusiveAmount currencyID=\"EUR\">100.00</cbc:TaxExclusiveAmount>"
        "<cbc:TaxInclusiveAmount currencyID=\"eur\">121.00</cbc:TaxInclusiveAmount>"
        "<cbc:AllowanceTotalAmount>5</cbc:AllowanceTotalAmount>"
        "<cbc:PayableRoundingAmount currencyCodeListVersionID=\"2001\" currencyID=\"EUR\">0.01</cbc:PayableRoundingAmount>"
        "<cbc:PayableAmount currencyID=\"EUR\">121.01</cbc:PayableAmount></cac:LegalMonetaryTotal>"
        "<cac:InvoiceLine><cbc:ID>1</cbc:ID></cac:InvoiceLine>"));
    EXPECT_EQ(edit(v, 19), "100.00");
    EXPECT_EQ(edit(v, 11), "100.00");
    EXPECT_EQ(edit(v, 12), "121.00");
    EXPECT_EQ(edit(v, 17), "5");
    EXPECT_EQ(edit(v, 15), "0.01");
    EXPECT_EQ(edit(v, 14), "121.01");
    EXPECT_EQ(edit(v, 16), "<unset>") << "a missing total leaves its edit alone";
    EXPECT_EQ(edit(v, 18), "<unset>");
    // The currency line opens with the value of currencyID, even when another attribute precedes
    // it in the element; that other one follows in upper case. The rounding amount shows this with
    // its list version.
    const std::vector<std::string> expected = {
        "Valuta: \"EUR\"", "LineExtensionAmount: 100.00",
        "Valuta: \"EUR\"", "TaxExclusiveAmount: 100.00",
        "Valuta: \"EUR\"", "TaxInclusiveAmount: 121.00",  // read from the upper caption
        "AllowanceTotalAmount: 5",
        "Valuta: \"EUR\" CURRENCYCODELISTVERSIONID=\"2001\"", "PayableRoundingAmount: 0.01",
        "Valuta: \"EUR\"", "PayableAmount: 121.01",
    };
    const auto first = std::find(v.memo.begin(), v.memo.end(), "Valuta: \"EUR\"");
    // Without a match the range built below would start at the end of the memo.
    ASSERT_NE(first, v.memo.end());
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(expected.size())), expected);

    // A document without the totals section clears edits 11 and 12 but leaves 14 unset, whereas a
    // section that merely lacks a total leaves that total's edit alone.
    const Viewed none = read(invoice("<cbc:ID>1</cbc:ID>"));
    EXPECT_EQ(edit(none, 11), "");
    EXPECT_EQ(edit(none, 12), "");
    EXPECT_EQ(edit(none, 14), "<unset>");
    EXPECT_TRUE(hasLine(none, "<LegalMonetaryTotal> " + mark("Not availble")));
}

TEST(UblReader, InvoiceLinesFillTheGridInTestOrder) {
    // This line carries two tax categories with different values: S, 21 and VAT in its tax total,
    // AA, 6 and TVA in its item. Its LineExtensionAmount stands before the ID, so the memo cannot
    // be expected to begin with the ID.
    const std::string full =
        "<cac:InvoiceLine><cbc:LineExtensionAmount currencyID=\"EUR\">50</cbc:LineExtensionAmount><cbc:ID>L1</cbc:ID>"
        "<cbc:InvoicedQuantity unitCode=\"C62\">5</cbc:InvoicedQuantity>"
        "<cac:TaxTotal><cbc:TaxAmount>10.5</cbc:TaxAmount><cac:TaxSubtotal><cbc:TaxableAmount>50</cbc:TaxableAmount>"
        "<cbc:TaxAmount>10.5</cbc:TaxAmount><cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Name>High</cbc:Name>"
        "<cbc:Percent>21</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory>"
        "</cac:TaxSubtotal></cac:TaxTotal>"
        "<cac:Item><cbc:Description>Paper A4</cbc:Description><cbc:Name>Paper</cbc:Name>"
        "<cac:SellersItemIdentification><cbc:ID>SKU-9</cbc:ID></cac:SellersItemIdentification>"
        "<cac:ClassifiedTaxCategory><cbc:ID>AA</cbc:ID><cbc:Percent>6</cbc:Percent>"
        "<cac:TaxScheme><cbc:ID>TVA</cbc:ID></cac:TaxScheme></cac:ClassifiedTaxCategory></cac:Item>"
        "<cac:Price><cbc:PriceAmount currencyID=\"EUR\">10</cbc:PriceAmount><cbc:BaseQuantity>1</cbc:BaseQuantity>"
        "</cac:Price></cac:InvoiceLine>";
    // Has no ClassifiedTaxCategory, so the grid has to take the category and percentage from the
    // subtotal.
    const std::string subtotalPercent =
        "<cac:InvoiceLine><cbc:ID>L2</cbc:ID><cac:TaxTotal><cac:TaxSubtotal><cbc:TaxAmount>1</cbc:TaxAmount>"
        "<cac:TaxCategory><cbc:ID>E</cbc:ID><cbc:Percent>0</cbc:Percent></cac:TaxCategory></cac:TaxSubtotal>"
        "</cac:TaxTotal></cac:InvoiceLine>";
    // The two lines in the middle, one empty and one with nothing but an ID, give no grid row.
    // Together they leave a single message in the memo.
    const Viewed v = read(invoice(full + "<cac:InvoiceLine/><cac:InvoiceLine><cbc:ID>only</cbc:ID></cac:InvoiceLine>" +
                                   subtotalPercent));
    ASSERT_EQ(v.lines->size(), 2u);
    // The item's category is read after the tax total's and overwrites it: AA, 6 and TVA remain.
    // The name High survives because the item's category has no name.
    const InvoiceLineRow row1 = {"L1", "5", "50", "50", "10.5", "6", "AA", "High", "TVA", "Paper A4", "Paper",
                                 "SKU-9", "10", "1"};
    EXPECT_EQ((*v.lines)[0], row1);
    const InvoiceLineRow row2 = {"L2", "", "", "", "1", "0", "E", "", "", "", "", "", "", ""};
    EXPECT_EQ((*v.lines)[1], row2);

    const auto from = std::find(v.memo.begin(), v.memo.end(), "InvoiceLine/LineExtensionAmount: 50");
    ASSERT_NE(from, v.memo.end());
    // Unlike the grid, the memo keeps both tax categories. Its labels are fixed texts rather than
    // element paths: the percentage inside TaxCategory is listed under TaxSubTotal. The comparison
    // runs to the end of the memo, so nothing may follow the last line.
    const std::vector<std::string> expected = {
        "InvoiceLine/LineExtensionAmount: 50",
        "InvoiceLine/ID: L1",
        "InvoiceLine/InvoicedQuatity: 5",
        "TaxTotal/TaxAmount: 10.5",
        "TaxSubTotal/TaxableAmount: 50",
        "TaxSubTotal/TaxAmount: 10.5",
        "TaxCategory/ID: S",
        "TaxCategory/Name: High",
        "TaxSubTotal/Percent: 21",
        "TaxCategory/TaxScheme: VAT",
        "Item/Description: Paper A4",
        "Item/Name: Paper",
        "SellersItemIdentification/ID: SKU-9",
        "ClassifiedTaxCategory/ID: AA",
        "ClassifiedTaxCategory/Percent: 6",
        "ClassifiedTaxCategory/TaxScheme: TVA",
        "Base/PriceAmount: 10",
        "Price/BaseQuantity: 1",
        "<InvoiceLine> " + mark("Not available"),
        "InvoiceLine/ID: L2",
        "TaxSubTotal/TaxAmount: 1",
        "TaxCategory/ID: E",
        "TaxSubTotal/Percent: 0",
    };
    EXPECT_EQ(std::vector<std::string>(from, v.memo.end()), expected);
}

// A credit note's lines are CreditNoteLine elements with a CreditedQuantity;
// an InvoicedQuantity inside them is not the credited quantity.
TEST(UblReader, CreditNoteLinesFillTheGridWithTheCreditedQuantity) {
    // The second line puts an InvoicedQuantity of 7 before its CreditedQuantity of 3, so taking
    // the first quantity met would give the wrong cell. The third line is empty and only produces
    // a message.
    const std::string lines =
        "<cac:CreditNoteLine><cbc:ID>1</cbc:ID><cbc:CreditedQuantity unitCode=\"C62\">-2</cbc:CreditedQuantity>"
        "<cbc:LineExtensionAmount currencyID=\"EUR\">-20</cbc:LineExtensionAmount>"
        "<cac:Item><cbc:Name>Returned paper</cbc:Name></cac:Item>"
        "<cac:Price><cbc:PriceAmount currencyID=\"EUR\">10</cbc:PriceAmount></cac:Price></cac:CreditNoteLine>"
        "<cac:CreditNoteLine><cbc:ID>2</cbc:ID><cbc:InvoicedQuantity>7</cbc:InvoicedQuantity>"
        "<cbc:CreditedQuantity>3</cbc:CreditedQuantity></cac:CreditNoteLine>"
        "<cac:CreditNoteLine/>";
    const Viewed v = read(invoice("<cbc:CreditNoteTypeCode>381</cbc:CreditNoteTypeCode>" + lines, "CreditNote"));
    ASSERT_EQ(v.lines->size(), 2u);
    const InvoiceLineRow row1 = {"1", "-2", "-20", "", "", "", "", "", "", "", "Returned paper", "", "10", ""};
    EXPECT_EQ((*v.lines)[0], row1);
    // Cell 1 is the quantity, the same column an invoice line uses.
    EXPECT_EQ((*v.lines)[1][1], "3");
    EXPECT_TRUE(hasLine(v, "CreditNoteLine/ID: 1"));
    EXPECT_TRUE(hasLine(v, "CreditNoteLine/CreditedQuantity: -2"));
    EXPECT_TRUE(hasLine(v, "CreditNoteLine/LineExtensionAmount: -20"));
    EXPECT_TRUE(hasLine(v, "<CreditNoteLine> " + mark("Not available")));

    // Lines of the other kind are not the document's lines.
    EXPECT_TRUE(read(invoice(lines)).lines->empty());
    // The reverse of the check above. The list is dereferenced without a test, so the view has to
    // provide one even when it holds no rows.
    EXPECT_TRUE(read(invoice("<cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:InvoicedQuantity>1</cbc:InvoicedQuantity>"
                             "</cac:InvoiceLine>",
                             "CreditNote"))
                    .lines->empty());
}

// A credit note line keeps its own label in the memo, a missing tax scheme leaves a gap in one
// cell only, and the number of lines is not bounded by what fits in a byte.
TEST(UblReader, InvoiceLineEdgeCases) {
    {
        SCOPED_TRACE("a credit note's lines are its own, not invoice lines");
        const Viewed v = read(invoice("<cac:CreditNoteLine><cbc:ID>1</cbc:ID><cbc:CreditedQuantity>1</cbc:CreditedQuantity>"
                                       "</cac:CreditNoteLine>",
                                       "CreditNote"));
        ASSERT_EQ(v.lines->size(), 1u);
        EXPECT_TRUE(hasLine(v, "CreditNoteLine/ID: 1"));
        EXPECT_FALSE(hasLine(v, "InvoiceLine/ID: 1"));
    }
    {
        SCOPED_TRACE("a tax scheme without two following nodes");
        // The empty TaxScheme is the last element of the document, so the ID and text that would
        // normally follow it are not there. The row must still be produced, with cell 8 empty and
        // a placeholder in the memo.
        const Viewed v = read(invoice("<cac:InvoiceLine><cbc:ID>1</cbc:ID><cac:Item><cac:ClassifiedTaxCategory>"
                                       "<cac:TaxScheme/></cac:ClassifiedTaxCategory></cac:Item></cac:InvoiceLine>"));
        ASSERT_EQ(v.lines->size(), 1u);
        EXPECT_EQ((*v.lines)[0][8], "");
        EXPECT_TRUE(hasLine(v, "ClassifiedTaxCategory/TaxScheme: " + mark("Not available")));
    }
    {
        SCOPED_TRACE("more than 255 lines are all listed");
        std::string body;
        // The Note gives each line something besides its ID; as the grid test shows, a line with
        // nothing but an ID yields no row.
        for (int k = 1; k <= 300; ++k)
            body += "<cac:InvoiceLine><cbc:ID>" + std::to_string(k) + "</cbc:ID><cbc:Note>n</cbc:Note></cac:InvoiceLine>";
        const Viewed v = read(invoice(body));
        ASSERT_EQ(v.lines->size(), 300u);
        // Index 255 is the first row past a count of 255, and the last row shows that the
        // numbering neither stops nor starts again.
        EXPECT_EQ((*v.lines)[255][0], "256");
        EXPECT_EQ((*v.lines)[299][0], "300");
    }
}

// The elements stand in the order the memo is expected to keep: party, totals, lines. The
// exceptions are the type code line, which comes first, and the credit message, which comes last.
TEST(UblReader, MemoFollowsTheOrderOfTheRun) {
    const Viewed v = read(invoice(
        "<cbc:ID>1</cbc:ID><cbc:InvoiceTypeCode>381</cbc:InvoiceTypeCode>" + kSupplier +
        "<cac:TaxTotal><cac:TaxSubtotal><cac:TaxCategory><cbc:ID>S</cbc:ID></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>"
        "<cac:LegalMonetaryTotal><cbc:PayableAmount>9</cbc:PayableAmount></cac:LegalMonetaryTotal>"
        "<cac:InvoiceLine><cbc:ID>L</cbc:ID><cbc:Note>x</cbc:Note></cac:InvoiceLine>"));
    // Gives the index of the first matching line, or the size of the memo when there is none.
    auto at = [&](const std::string& line) { return std::find(v.memo.begin(), v.memo.end(), line) - v.memo.begin(); };
    EXPECT_EQ(at("InvoiceTypeCode: 381"), 0);
    EXPECT_LT(at("InvoiceTypeCode: 381"), at("PartyName/Name: Acme NV"));
    EXPECT_LT(at("PartyTaxScheme/TaxScheme: VAT"), at("PayableAmount: 9"));
    EXPECT_LT(at("PayableAmount: 9"), at("InvoiceLine/ID: L"));
    // This also proves that the message is present, since an absent line would give the size
    // itself and not one less.
    EXPECT_EQ(at(mark("INVOICE is a CREDIT NOTE")), static_cast<long>(v.memo.size()) - 1);
    EXPECT_EQ(v.taxCategoryCaption, mark("Standard high rate"));
    EXPECT_TRUE(v.credit);
}

TEST(UblReader, HostileShapesAreReadWithoutCrashOrStall) {
    // Deep nesting, an element whose text is megabytes long, a huge attribute on
    // the root, and sections without any of the expected children.
    std::string deep;
    // Each line opens inside the one before it, ten thousand levels deep, and the closing tags
    // follow in a loop of their own. Code that recursed once per level would need as many stack
    // frames.
    for (int k = 0; k < 10000; ++k) deep += "<cac:InvoiceLine><cbc:ID>" + std::to_string(k) + "</cbc:ID>";
    for (int k = 0; k < 10000; ++k) deep += "</cac:InvoiceLine>";
    // Two mebibytes, used once as an attribute and once as text. The attribute stands before the
    // namespace declarations, so the search for the prefix has to get past it.
    const std::string big(2u << 20, 'A');
    const std::string xml = "<?xml version=\"1.0\"?>\n<Invoice huge=\"" + big + "\" " + kNs + "><cbc:Note>" + big +
                            "</cbc:Note><cac:TaxTotal/><cac:LegalMonetaryTotal/>" + deep + "</Invoice>";
    const Viewed v = read(xml);
    EXPECT_EQ(v.kind, UblKind::Ubl);
    EXPECT_EQ(v.rootPrefix, "cac:");
    // An empty totals section leaves the payable amount's edit unset.
    EXPECT_EQ(edit(v, 14), "<unset>");
    // Only the outermost line and its siblings are lines; the nested ones are children.
    ASSERT_EQ(v.lines->size(), 1u);
    // The outermost line keeps its own ID of 0; the IDs of the lines nested in it must not
    // overwrite it.
    EXPECT_EQ((*v.lines)[0][0], "0");
}
