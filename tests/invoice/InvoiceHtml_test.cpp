/*
 * Checks the HTML made from an invoice model or a VAT declaration, and the small formatting
 * functions for numbers, dates, accounts and references. The invoice tests put a document together
 * from a fixed head, a type code, an optional due date and a fixed body, parse it, read the model
 * and search the resulting page for fragments. The expected fragments therefore depend on the
 * exact values in the head and body, and a change there touches several tests. The declaration
 * tests read their XML from fixture files instead. Without a translation function the labels are
 * expected in English, whatever language is set for dates and numbers.
 */
#include "invoice/InvoiceHtml.h"

#include "base/Files.h"
#include "documents/XmlTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>

using namespace kivora;

namespace {

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

// Leaves the Invoice element open, so it parses only with a body behind it that closes the
// element. The XML declaration has to be the very first text, which is why the raw string starts
// without a line break.
const char* const kHead =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"
 xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"
 xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">
  <cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID>
  <cbc:ID>INV-12</cbc:ID>
  <cbc:IssueDate>2026-01-15</cbc:IssueDate>
)";

// The body after the head: type code, an optional due date, and the rest.
const char* const kBody = R"(
  <cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>
  <cac:AccountingSupplierParty><cac:Party>
    <cbc:EndpointID schemeID="0208">0123456789</cbc:EndpointID>
    <cac:PartyName><cbc:Name>שלום Жук αβγ</cbc:Name></cac:PartyName>
    <cac:PostalAddress><cbc:StreetName>Kerkstraat 1</cbc:StreetName><cbc:CityName>Gent</cbc:CityName>
      <cbc:PostalZone>9000</cbc:PostalZone><cac:Country><cbc:IdentificationCode>BE</cbc:IdentificationCode></cac:Country>
    </cac:PostalAddress>
    <cac:PartyTaxScheme><cbc:CompanyID>BE0123456789</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>
    <cac:PartyLegalEntity><cbc:RegistrationName>Smith &amp; "Sons" &lt;Ltd&gt; 'x'</cbc:RegistrationName>
      <cbc:CompanyID schemeID="9999">777</cbc:CompanyID></cac:PartyLegalEntity>
  </cac:Party></cac:AccountingSupplierParty>
  <cac:AccountingCustomerParty><cac:Party>
    <cac:PartyLegalEntity><cbc:RegistrationName>Buyer BV</cbc:RegistrationName></cac:PartyLegalEntity>
  </cac:Party></cac:AccountingCustomerParty>
  <cac:PaymentMeans><cbc:PaymentMeansCode>30</cbc:PaymentMeansCode>
    <cbc:PaymentID>123456789002</cbc:PaymentID>
    <cac:PayeeFinancialAccount><cbc:ID>BE71096123456769</cbc:ID></cac:PayeeFinancialAccount></cac:PaymentMeans>
  <cac:TaxTotal><cbc:TaxAmount currencyID="EUR">2.10</cbc:TaxAmount>
    <cac:TaxSubtotal><cbc:TaxableAmount currencyID="EUR">10.00</cbc:TaxableAmount><cbc:TaxAmount currencyID="EUR">2.10</cbc:TaxAmount>
      <cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory>
    </cac:TaxSubtotal></cac:TaxTotal>
  <cac:LegalMonetaryTotal><cbc:LineExtensionAmount currencyID="EUR">1234.5</cbc:LineExtensionAmount>
    <cbc:PayableAmount currencyID="EUR">-12.10</cbc:PayableAmount></cac:LegalMonetaryTotal>
  <cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:InvoicedQuantity unitCode="C62">2</cbc:InvoicedQuantity>
    <cbc:LineExtensionAmount currencyID="EUR">20.00</cbc:LineExtensionAmount>
    <cac:Item><cbc:Name>Paper</cbc:Name></cac:Item><cac:Price><cbc:PriceAmount currencyID="EUR">ten</cbc:PriceAmount></cac:Price>
  </cac:InvoiceLine>
  <cac:InvoiceLine><cbc:ID>2</cbc:ID><cbc:InvoicedQuantity unitCode="C62"></cbc:InvoicedQuantity>
    <cbc:LineExtensionAmount currencyID="EUR">5.00</cbc:LineExtensionAmount>
    <cac:Item><cbc:Name>Pencils</cbc:Name></cac:Item></cac:InvoiceLine>
  <cac:InvoiceLine><cbc:ID>3</cbc:ID><cbc:InvoicedQuantity unitCode="C62">1</cbc:InvoicedQuantity>
    <cbc:LineExtensionAmount currencyID="EUR">1.00</cbc:LineExtensionAmount>
    <cac:Item><cbc:Name>Eraser</cbc:Name></cac:Item></cac:InvoiceLine>
</Invoice>)";

// Holds the tree beside the model, so that node numbers in the model can still be looked up.
struct Parsed {
    XmlTree tree;
    Invoice model;
};

Parsed parse(const std::string& xml) {
    Parsed p{XmlTree::parse(xml), {}};
    p.model = readInvoice(p.tree);
    return p;
}

// Builds the document in the order head, due date, type code, body. An empty dueDate leaves the
// element out altogether, which is how the tests get an invoice without that term.
Parsed invoice(const std::string& typeCode, const std::string& dueDate = {}) {
    std::string xml = kHead;
    if (!dueDate.empty()) xml += "<cbc:DueDate>" + dueDate + "</cbc:DueDate>";
    xml += "<cbc:InvoiceTypeCode>" + typeCode + "</cbc:InvoiceTypeCode>";
    return parse(xml + kBody);
}

// The default limit is the largest std::size_t, so the list of lines is cut only when a test
// passes a smaller number.
HtmlOptions options(Language language, std::size_t lineLimit = std::numeric_limits<std::size_t>::max()) {
    HtmlOptions o;
    o.language = language;
    o.lineLimit = lineLimit;
    return o;
}

} // namespace

TEST(InvoiceHtmlFormats, NumbersInEachLanguageKeepTheirScale) {
    struct Case {
        const char* written;
        const char* en;
        const char* other;  // NL, FR and DE alike
    };
    // Trailing zeros must survive (0.50 stays 0.50) and digits are grouped in threes from the
    // decimal mark: 1234567.891 gives 1,234,567.891 in English and 1.234.567,891 in the others.
    // The last two rows are not numbers and must come back unchanged.
    const Case cases[] = {
        {"1234.5", "1,234.5", "1.234,5"},
        {"-3.00", "-3.00", "-3,00"},
        {"1234567.891", "1,234,567.891", "1.234.567,891"},
        {"-1234", "-1,234", "-1.234"},
        {"999", "999", "999"},
        {"100000", "100,000", "100.000"},
        {"0.50", "0.50", "0,50"},
        {"12,5 EUR", "12,5 EUR", "12,5 EUR"},
        {"NaN", "NaN", "NaN"},
    };
    for (const Case& c : cases) {
        // The formatter gets both the written text and the parsed value, so it can fall back on
        // the text when there is no number.
        const auto value = Decimal::parse(c.written);
        EXPECT_EQ(formatNumber(c.written, value, Language::En), c.en) << c.written;
        for (Language l : {Language::Nl, Language::Fr, Language::De})
            EXPECT_EQ(formatNumber(c.written, value, l), c.other) << c.written;
    }
}

TEST(InvoiceHtmlFormats, DatesInOneFormPerLanguageAndOthersAsWritten) {
    // The day loses its leading zero, and German alone puts a full stop after it.
    EXPECT_EQ(formatDate("2026-12-01", Language::En), "1 Dec 2026");
    EXPECT_EQ(formatDate("2026-12-01", Language::Nl), "1 dec. 2026");
    EXPECT_EQ(formatDate("2026-12-01", Language::Fr), "1 déc. 2026");
    EXPECT_EQ(formatDate("2026-12-01", Language::De), "1. Dez. 2026");
    EXPECT_EQ(formatDate("2024-02-29", Language::En), "29 Feb 2024");
    // The date is checked against the calendar as well as its form: 2025 has no 29 February, April
    // has no 31st, and months 00 and 13 do not exist. A time zone suffix or a one-digit month also
    // leaves the text as it was.
    for (const char* odd : {"2025-02-29", "2026-13-01", "2026-04-31", "2026-00-10", "01/12/2026", "2026-12-01Z", "", "2026-1-01"})
        EXPECT_EQ(formatDate(odd, Language::Nl), odd);
}

TEST(InvoiceHtmlFormats, IbanInGroupsOfFourOtherAccountsAsWritten) {
    // Sixteen characters give four full groups. The 18 characters of the Dutch number below leave
    // a last group of two.
    EXPECT_EQ(groupIban("BE71096123456769"), "BE71 0961 2345 6769");
    // An account already written in groups must not gain extra spaces.
    EXPECT_EQ(groupIban("BE71 0961 2345 6769"), "BE71 0961 2345 6769");
    EXPECT_EQ(groupIban("NL91ABNA0417164300"), "NL91 ABNA 0417 1643 00");
    // Lower case letters, a number that is too short, and one without a country code are not
    // treated as an IBAN.
    for (const char* other : {"123-4567890-12", "be71096123456769", "BE71", "12345678901234567", ""})
        EXPECT_EQ(groupIban(other), other);
}

TEST(InvoiceHtmlFormats, BelgianStructuredReferenceOnlyWithRightCheckDigits) {
    // The last two digits are the first ten modulo 97: 1234567890 leaves 2, hence 02.
    EXPECT_EQ(belgianStructuredReference("123456789002"), "+++123/4567/89002+++");
    EXPECT_EQ(belgianStructuredReference("+++123/4567/89002+++"), "+++123/4567/89002+++");
    EXPECT_EQ(belgianStructuredReference("***123/4567/89002***"), "+++123/4567/89002+++");
    // Ten digits divisible by 97: the check digits are 97, not 00.
    EXPECT_EQ(belgianStructuredReference("970000000097"), "+++970/0000/00097+++");
    // Refused for different reasons: 00 where 97 is due, check digits 12 instead of 02, eleven or
    // thirteen digits, slashes without the enclosing signs, other text, an empty string, and a
    // letter among the digits.
    for (const char* no : {"970000000000", "123456789012", "12345678900", "1234567890022", "123/4567/89002",
                           "INV-12", "", "+++123/4567/8900a+++"})
        EXPECT_EQ(belgianStructuredReference(no), std::nullopt) << no;
}

TEST(InvoiceHtmlFormats, EscapesMarkupAndPassesOtherScriptsThrough) {
    // An ampersand from the input is escaped once, and those that belong to the new entities are
    // left alone. Replacing & after < would turn &lt; into &amp;lt;.
    EXPECT_EQ(escapeHtml("<b>\"A&B\" 'x'</b>"), "&lt;b&gt;&quot;A&amp;B&quot; &#39;x&#39;&lt;/b&gt;");
    const std::string utf8 = "שלום Жук αβγ العربية";
    EXPECT_EQ(escapeHtml(utf8), utf8);
}

TEST(InvoiceHtml, ShowsTheDocumentInWordsWithItsValuesEscapedAndFormatted) {
    const Parsed p = invoice("380");
    const ReadableHtml r = invoiceHtml(p.model, {});
    // The angle brackets tie the match to the whole text of an element, so the word inside a
    // longer sentence does not count.
    EXPECT_NE(r.html.find(">Invoice<"), std::string::npos);
    EXPECT_EQ(r.footer, "Invoice INV-12");
    // The seller's name escaped, its raw form nowhere; other scripts untouched.
    EXPECT_NE(r.html.find("Smith &amp; &quot;Sons&quot; &lt;Ltd&gt; &#39;x&#39;"), std::string::npos);
    // The registration name contains this text once its entities are decoded by the parser, so
    // finding it in the page would mean the name was written unescaped.
    EXPECT_EQ(r.html.find("<Ltd>"), std::string::npos);
    EXPECT_EQ(r.html.find("\"Sons\""), std::string::npos);
    EXPECT_NE(r.html.find("שלום Жук αβγ"), std::string::npos);
    // Codes and schemes in words; unknown scheme named as such.
    EXPECT_NE(r.html.find("Belgium"), std::string::npos);
    // The endpoint 0123456789 under scheme 0208 is shown with the register's name and dots after
    // the fourth and seventh digits.
    EXPECT_NE(r.html.find("KBO/BCE</span> 0123.456.789"), std::string::npos);
    EXPECT_NE(r.html.find("scheme 9999"), std::string::npos);
    EXPECT_NE(r.html.find("15 Jan 2026"), std::string::npos);
    // The line total is written 1234.5 in the document. It gains a thousands separator but no
    // second decimal.
    EXPECT_NE(r.html.find("1,234.5"), std::string::npos);
    EXPECT_NE(r.html.find("-12.10"), std::string::npos);
    // Payment: grouped IBAN, structured reference.
    EXPECT_NE(r.html.find(">IBAN<"), std::string::npos);
    EXPECT_NE(r.html.find("BE71 0961 2345 6769"), std::string::npos);
    EXPECT_NE(r.html.find("+++123/4567/89002+++"), std::string::npos);
    // A price that is no number: as written, marked, and the hint given once.
    EXPECT_NE(r.html.find("ten ?"), std::string::npos);
    // One footnote serves the whole page, however many values carry the question mark.
    EXPECT_EQ(occurrences(r.html, "? Not a number, shown as written."), 1u);
    // Absent terms leave nothing behind.
    EXPECT_EQ(r.html.find("Due date"), std::string::npos);
    EXPECT_EQ(r.html.find("Payee"), std::string::npos);
    EXPECT_EQ(r.html.find("Delivery"), std::string::npos);
    EXPECT_EQ(r.html.find("Notes"), std::string::npos);
    // Traces of empty values: brackets around nothing, a failed number, a null, and a row ending
    // in an empty cell.
    for (const char* shell : {"()", "NaN", "null", "<td></td></tr>"})
        EXPECT_EQ(r.html.find(shell), std::string::npos) << shell;
    // The customization identifier only after the lines.
    EXPECT_GT(r.html.find("urn:cen.eu:en16931:2017"), r.html.find("Eraser"));

    // The temporary document lives until the end of this statement, long enough for the call to
    // read its model.
    const ReadableHtml due = invoiceHtml(invoice("380", "2026-02-15").model, options(Language::De));
    // German changes the date and number forms, but the label stays English because these options
    // carry no translation function.
    EXPECT_NE(due.html.find("Due date"), std::string::npos);
    EXPECT_NE(due.html.find("15. Feb. 2026"), std::string::npos);
    EXPECT_NE(due.html.find("1.234,5"), std::string::npos);
}

TEST(InvoiceHtml, CreditNoteTitleDiffersFromTheInvoiceTitle) {
    const ReadableHtml inv = invoiceHtml(invoice("380").model, {});
    const ReadableHtml credit = invoiceHtml(invoice("381").model, {});
    EXPECT_EQ(credit.footer, "Credit note INV-12");
    EXPECT_NE(credit.html.find(">Credit note<"), std::string::npos);
    // The page of a credit note must not carry the other title anywhere as the whole text of an
    // element.
    EXPECT_EQ(credit.html.find(">Invoice<"), std::string::npos);
    EXPECT_NE(inv.footer, credit.footer);

    // An unknown type code: the kind of document, with the code as written.
    const ReadableHtml odd = invoiceHtml(invoice("999").model, {});
    // Code 999 has no title of its own, so the title follows the root element, which is Invoice
    // here.
    EXPECT_EQ(odd.footer, "Invoice INV-12");
    EXPECT_NE(odd.html.find("999"), std::string::npos);
}

TEST(InvoiceHtml, ListsLinesUpToTheLimitIncludingOnesWithoutQuantityOrPrice) {
    const Parsed p = invoice("380");
    const ReadableHtml all = invoiceHtml(p.model, {});
    EXPECT_EQ(all.lineCount, 3u);
    // Default options list all three lines, including the second with its empty quantity and
    // missing price.
    EXPECT_EQ(all.linesListed, 3u);
    EXPECT_NE(all.html.find("Pencils"), std::string::npos);  // empty quantity, no price
    EXPECT_NE(all.html.find("Eraser"), std::string::npos);
    EXPECT_EQ(occurrences(all.html, "<thead>"), 2u);  // the lines and the VAT breakdown

    const ReadableHtml two = invoiceHtml(p.model, options(Language::En, 2));
    // lineCount stays the number of lines in the document, while linesListed tells how many made
    // it into the page. The notice below is built from the two.
    EXPECT_EQ(two.lineCount, 3u);
    EXPECT_EQ(two.linesListed, 2u);
    EXPECT_NE(two.html.find("Pencils"), std::string::npos);
    EXPECT_EQ(two.html.find("Eraser"), std::string::npos);
    EXPECT_NE(two.html.find("Only the first 2 of 3 lines are listed."), std::string::npos);
}

TEST(InvoiceHtml, LabelsGoThroughTheTranslationAndAreAllShippedTexts) {
    const Parsed p = invoice("380", "2026-02-15");
    std::set<std::string> asked;
    // This local variable hides the options() helper for the rest of the test.
    HtmlOptions options;
    options.language = Language::Nl;
    // Records each text it is asked for and returns it in square brackets, so a label that passed
    // through here can be recognised in the page. The set is captured by reference and keeps
    // filling across both pages made below.
    options.translate = [&](const std::string& text) {
        asked.insert(text);
        return text == "Unit price" ? std::string("Eenheidsprijs") : "[" + text + "]";
    };
    const ReadableHtml r = invoiceHtml(p.model, options);
    EXPECT_NE(r.html.find("Eenheidsprijs"), std::string::npos);
    EXPECT_EQ(r.html.find("Unit price"), std::string::npos);
    EXPECT_NE(r.html.find("[Due date]"), std::string::npos);
    EXPECT_NE(r.html.find("stuk"), std::string::npos);  // C62 in Dutch

    const VatConsignmentView vat = readVatConsignment(
        XmlTree::parse(readFileBytes(std::string(KIVORA_FIXTURES) + "/vat/two-declarations.xml")));
    const ReadableHtml d = declarationHtml(vat, options);
    // 17 is the length of the bracketed title, 15 characters and two brackets. The period that
    // follows it is not compared here.
    EXPECT_EQ(d.footer.substr(0, 17), "[VAT declaration]");

    // Kept in a variable because begin() and end() must come from the same container.
    const auto texts = readableHtmlTexts();
    const std::set<std::string> shipped(texts.begin(), texts.end());
    // A set drops duplicates, so a smaller size means that a text is listed twice.
    EXPECT_EQ(shipped.size(), texts.size()) << "a text listed twice";
    // Ties the renderers to the list: a label used for these two pages but absent from
    // readableHtmlTexts() fails here.
    for (const std::string& t : asked) EXPECT_EQ(shipped.count(t), 1u) << "not in readableHtmlTexts: " << t;
}

TEST(DeclarationHtml, ShowsPartiesPeriodGridAmountsAndFlags) {
    const VatConsignmentView vat = readVatConsignment(
        XmlTree::parse(readFileBytes(std::string(KIVORA_FIXTURES) + "/vat/one-declaration.xml")));
    // French decides the decimal comma in the amounts below. The labels stay English, as there is
    // no translation function.
    const ReadableHtml r = declarationHtml(vat, options(Language::Fr));
    EXPECT_EQ(r.footer, "VAT declaration Quarter 3 2024");
    EXPECT_NE(r.html.find("Periodic VAT declaration"), std::string::npos);
    EXPECT_NE(r.html.find("Bakkerij De Korenaar"), std::string::npos);
    EXPECT_NE(r.html.find("0987654312"), std::string::npos);
    EXPECT_NE(r.html.find("Boekhoudkantoor Lindeboom BV"), std::string::npos);
    EXPECT_NE(r.html.find("mand-2024-07"), std::string::npos);
    EXPECT_EQ(r.html.find("Document Reference"), std::string::npos);
    EXPECT_NE(r.html.find("25,20"), std::string::npos);  // grid 54 in French
    EXPECT_NE(r.html.find("120,00"), std::string::npos);
    EXPECT_NE(r.html.find("DECL-Q3A"), std::string::npos);  // the grid reads it in capitals
    // Restitution YES, payment NO, the client listing not nil ("yes" is not YES).
    EXPECT_EQ(occurrences(r.html, ">Yes<"), 2u);  // the flag and its declaration row
    EXPECT_EQ(occurrences(r.html, ">No<"), 3u);
}

TEST(InvoiceHtml, AnOverlongValueIsShownCutWithAMark) {
    // A megabyte of name would take Qt minutes to lay out: its first 4000
    // bytes are shown, cut at a character boundary, and marked as cut.
    std::string name;
    while (name.size() < 100000) name += "\xC3\xA9t\xC3\xA9 ";  // "été ": two-byte characters
    const std::string xml = std::string(kHead) + "<cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>";
    std::string body = kBody;
    // 26 is the length of the replaced element: 10 for the opening tag, 5 for Paper, 11 for the
    // closing tag. If the body no longer held that text, replace() would throw.
    body.replace(body.find("<cbc:Name>Paper</cbc:Name>"), 26, "<cbc:Name>" + name + "</cbc:Name>");
    const Parsed p = parse(xml + body);
    const std::string html = invoiceHtml(p.model, {}).html;
    // The start of the shown name. The distance from here to the mark is the length in bytes of
    // what was kept.
    const std::size_t at = html.find("\xC3\xA9t\xC3\xA9 ");
    ASSERT_NE(at, std::string::npos);
    const std::size_t mark = html.find(" [\xE2\x80\xA6]", at);
    ASSERT_NE(mark, std::string::npos);
    EXPECT_LE(mark - at, 4000u);
    // Leaves room for stepping back to a character boundary. The repeated unit has 6 bytes, so 666
    // units end at byte 3996 and byte 4000 falls inside a two-byte character.
    EXPECT_GT(mark - at, 3990u);
    EXPECT_NE(static_cast<unsigned char>(html[mark - 1]) & 0xC0, 0x80u) << "never inside a character";
    // The name has over 100,000 bytes, so this also shows that the full text does not turn up
    // elsewhere in the page.
    EXPECT_LT(html.size(), 40000u);
}

TEST(InvoiceHtml, ARepeatedGroupListsAHundredEntriesAndSaysHowManyMore) {
    std::string notes;
    // The full stop closes the number, so a search for one note cannot match a longer number that
    // starts with the same digits.
    for (int k = 1; k <= 150; ++k) notes += "<cbc:Note>note number " + std::to_string(k) + ".</cbc:Note>";
    const Parsed p = parse(std::string(kHead) + "<cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>" + notes + kBody);
    ASSERT_EQ(p.model.notes.size(), 150u);
    const std::string html = invoiceHtml(p.model, {}).html;
    EXPECT_NE(html.find("note number 100."), std::string::npos);
    EXPECT_EQ(html.find("note number 101."), std::string::npos);
    // 150 notes minus the 100 listed.
    EXPECT_NE(html.find("50 more not shown."), std::string::npos);
}
