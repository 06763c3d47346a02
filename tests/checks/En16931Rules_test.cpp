// The EN 16931 rule set on edited copies of a valid invoice: bad values never
// pass, amounts are exact at any length, findings name the term and the place.
#include "CheckFixtures.h"

#include <gtest/gtest.h>

using namespace kivora;
using namespace kivora::fixtures;

// The baseline for the tests that follow: they edit kValidInvoice and several compare complete
// lists of findings, so a stray finding on the unedited invoice would surface there as a puzzling
// failure. The empty findings() also rules out warnings, which a Valid verdict alone would let
// through.
TEST(En16931Rules, TheFixtureIsValidAndTheSetStatesItsRelease) {
    const CheckReport r = checkXml(kValidInvoice);
    EXPECT_EQ(r.verdict, Verdict::Valid);
    EXPECT_TRUE(r.findings().empty());
    const RuleSet& set = en16931RuleSet();
    EXPECT_EQ(set.key(), "en16931");
    EXPECT_EQ(set.name(), "EN 16931");
    EXPECT_EQ(set.version(), "validation artefacts 1.3.16");
    // Severities as published: fatal is an error, the rest warnings.
    const std::pair<const char*, Severity> severities[] = {
        {"BR-CO-10", Severity::Error}, {"BR-51", Severity::Warning}, {"UBL-CR-001", Severity::Warning},
        {"UBL-CR-666", Severity::Error}, {"UBL-CR-673", Severity::Error}, {"UBL-DT-08", Severity::Warning},
        {"UBL-SR-12", Severity::Error}, {"BR-CL-23", Severity::Error}, {"UBL-CR-412", Severity::Warning},
    };
    for (const auto& [id, severity] : severities) {
        const Rule* rule = set.find(id);
        // find gives a pointer, and the lines below dereference it. An ASSERT therefore ends the
        // test at an id the set does not hold, while the EXPECTs let the loop go on after a wrong
        // severity or an empty message.
        ASSERT_NE(rule, nullptr) << id;
        EXPECT_EQ(rule->severity, severity) << id;
        EXPECT_FALSE(rule->message.empty()) << id;
    }
}

TEST(En16931Rules, ValuesThatAreNoNumbersOrDatesNeverPass) {
    // The fixture states the amount 100.00 both for the line and in the totals. The closing
    // newline and <cac:Item> pin the match to the invoice line, because in the totals another
    // element follows.
    const std::string line = "<cbc:LineExtensionAmount currencyID=\"EUR\">100.00</cbc:LineExtensionAmount>\n<cac:Item>";
    // The replacements look plausible to a lenient reader. 1E2 is 100 as a floating-point number,
    // but xs:decimal has no exponent; 100,00 and 1 00.00 use separators the type does not know;
    // 2024-02-30 has the right form but names no real day. The last two rows put in an element in
    // front of or behind an existing one, so their replacement repeats the text it was found by.
    const std::tuple<std::string, std::string, const char*> cases[] = {
        {line, "<cbc:LineExtensionAmount currencyID=\"EUR\">1E2</cbc:LineExtensionAmount>\n<cac:Item>", "XSD-DECIMAL"},
        {line, "<cbc:LineExtensionAmount currencyID=\"EUR\">1 00.00</cbc:LineExtensionAmount>\n<cac:Item>", "XSD-DECIMAL"},
        {line, "<cbc:LineExtensionAmount currencyID=\"EUR\">+-100</cbc:LineExtensionAmount>\n<cac:Item>", "XSD-DECIMAL"},
        {line, "<cbc:LineExtensionAmount currencyID=\"EUR\">100,00</cbc:LineExtensionAmount>\n<cac:Item>", "XSD-DECIMAL"},
        {line, "<cbc:LineExtensionAmount currencyID=\"EUR\"></cbc:LineExtensionAmount>\n<cac:Item>", "XSD-DECIMAL"},
        {"<cbc:IssueDate>2024-03-01</cbc:IssueDate>", "<cbc:IssueDate>2024-02-30</cbc:IssueDate>", "XSD-DATE"},
        {"<cbc:IssueDate>2024-03-01</cbc:IssueDate>", "<cbc:IssueDate>1 March 2024</cbc:IssueDate>", "XSD-DATE"},
        {"<cbc:Percent>21</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:ClassifiedTaxCategory>",
         "<cbc:Percent>21%</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:ClassifiedTaxCategory>", "XSD-DECIMAL"},
        {"<cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>",
         "<cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode><cbc:TaxPointDate>2024-03-01T10:00</cbc:TaxPointDate>",
         "XSD-DATE"},
        {"<cac:TaxTotal>", "<cac:AllowanceCharge><cbc:ChargeIndicator>yes</cbc:ChargeIndicator></cac:AllowanceCharge><cac:TaxTotal>",
         "XSD-BOOLEAN"},
    };
    // The rule is looked up with fired, not compared with the whole list, because one bad value
    // can set off other rules too: the AllowanceCharge put in by the last row holds nothing but
    // its indicator.
    for (const auto& [from, to, id] : cases) {
        const CheckReport r = checkXml(edited(kValidInvoice, from, to));
        EXPECT_EQ(r.verdict, Verdict::Invalid) << to;
        EXPECT_TRUE(fired(r, id)) << to;
    }
}

TEST(En16931Rules, ThirtyDigitAmountsAddUpExactly) {
    // 123456789012345678901234567890.00 at 21 %: every total exact to the cent.
    std::string big = kValidInvoice;
    // The values fit together as in the small invoice: 2 pieces at
    // 61728394506172839450617283945.00 make the line amount, 21 % of that is
    // 25925925692592592569259259256.90, and the two add up to 149382714704938271470493827146.90.
    // The line amount and the tax amount are listed twice because each stands in two places and
    // one pass changes one of them. Whoever changes a value here has to recompute the others.
    const std::pair<const char*, const char*> values[] = {
        {">100.00</cbc:LineExtensionAmount>", ">123456789012345678901234567890.00</cbc:LineExtensionAmount>"},
        {">100.00</cbc:LineExtensionAmount>", ">123456789012345678901234567890.00</cbc:LineExtensionAmount>"},
        {">100.00</cbc:TaxableAmount>", ">123456789012345678901234567890.00</cbc:TaxableAmount>"},
        {">21.00</cbc:TaxAmount>", ">25925925692592592569259259256.90</cbc:TaxAmount>"},
        {">21.00</cbc:TaxAmount>", ">25925925692592592569259259256.90</cbc:TaxAmount>"},
        {">100.00</cbc:TaxExclusiveAmount>", ">123456789012345678901234567890.00</cbc:TaxExclusiveAmount>"},
        {">121.00</cbc:TaxInclusiveAmount>", ">149382714704938271470493827146.90</cbc:TaxInclusiveAmount>"},
        {">121.00</cbc:PayableAmount>", ">149382714704938271470493827146.90</cbc:PayableAmount>"},
        {">50.00</cbc:PriceAmount>", ">61728394506172839450617283945.00</cbc:PriceAmount>"},
    };
    // Each edit works on the result of the one before, so a pair that stands twice finds its
    // second occurrence on the second pass.
    for (const auto& [from, to] : values) big = edited(big, from, to);
    EXPECT_EQ(errorIds(checkXml(big)), std::vector<std::string>{});
    // One cent off in the 30th digit: a double could not tell, the rule does.
    const CheckReport off = checkXml(edited(big, ">149382714704938271470493827146.90</cbc:PayableAmount>",
                                            ">149382714704938271470493827146.91</cbc:PayableAmount>"));
    // The payable amount is the end of the chain of sums: it is compared with the total including
    // tax, and the other totals do not depend on it. One finding and no more shows that the
    // remaining sums still hold at this length.
    EXPECT_EQ(errorIds(off), std::vector<std::string>{"BR-CO-16"});
}

TEST(En16931Rules, TotalsFindingsPointAtTheTotalWithTermAndLine) {
    // The trailing <cbc:Tax selects the amount in the totals, the counterpart of the <cac:Item>
    // ending used for the line's amount. The line stays at 100.00, so the stated total of 100.01
    // is one cent above the sum.
    const CheckReport r = checkXml(edited(kValidInvoice, "<cbc:LineExtensionAmount currencyID=\"EUR\">100.00</cbc:LineExtensionAmount>\n<cbc:Tax",
                                          "<cbc:LineExtensionAmount currencyID=\"EUR\">100.01</cbc:LineExtensionAmount>\n<cbc:Tax"));
    const auto findings = r.findings();
    // Searched by id because other rules may read the same total and report it as well.
    const auto co10 = std::find_if(findings.begin(), findings.end(), [](const Finding& f) { return f.id == "BR-CO-10"; });
    ASSERT_NE(co10, findings.end());
    EXPECT_EQ(co10->term, "BT-106");
    EXPECT_EQ(co10->path, "/Invoice[1]/cac:LegalMonetaryTotal[1]/cbc:LineExtensionAmount[1]");
    // This is the element's line in kValidInvoice. The edit keeps the number of line breaks, but a
    // line added to the fixture above the totals shifts the expected number.
    EXPECT_EQ(co10->line, 26);
    EXPECT_EQ(co10->message, "The total of the line net amounts (BT-106) must equal the sum of the lines' net amounts (BT-131).");
}

TEST(En16931Rules, VatIdentifierPrefixNamesTheParty) {
    // The text ends with the very opening it replaces, so the edit amounts to inserting a tax
    // scheme in front of the buyer's legal entity. The name Buyer in the search text keeps the
    // seller's entity from matching.
    const std::string buyerVat =
        "<cac:PartyTaxScheme><cbc:CompanyID>123456789</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>\n"
        "<cac:PartyLegalEntity><cbc:RegistrationName>Buyer";
    const CheckReport buyer = checkXml(edited(kValidInvoice, "<cac:PartyLegalEntity><cbc:RegistrationName>Buyer", buyerVat));
    const CheckReport seller = checkXml(edited(kValidInvoice, "BE0123456749", "0123456749"));
    // The first entry names std::tuple and the second takes its type from it. The reports are held
    // by address, which is fine as both outlive the loop.
    for (const auto& [report, term, message] :
         {std::tuple{&buyer, "BT-48", "The buyer's VAT identifier (BT-48) must start with a country prefix such as BE."},
          {&seller, "BT-31", "The seller's VAT identifier (BT-31) must start with a country prefix such as BE."}}) {
        const auto findings = report->findings();
        // Exactly one finding per report shows that the party without a fault is not reported
        // along with the other. The size is asserted since findings[0] is read next.
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].id, "BR-CO-09");
        EXPECT_EQ(findings[0].term, term);
        EXPECT_EQ(findings[0].message, message);
    }
}

TEST(En16931Rules, ACreditNoteIsCheckedWithItsOwnCodes) {
    std::string note = kValidInvoice;
    // Root name and namespace have to change together, as a CreditNote root in the Invoice
    // namespace is not checked at all. The space in "<Invoice " ties that pair to the root's
    // opening tag. The type code and the quantity are matched from the opening tag through to the
    // closing one, so a single edit renames both ends.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"Invoice-2", "CreditNote-2"},
                                   {"<Invoice ", "<CreditNote "}, {"</Invoice>", "</CreditNote>"},
                                   {"InvoiceTypeCode>380</cbc:InvoiceTypeCode", "CreditNoteTypeCode>381</cbc:CreditNoteTypeCode"},
                                   {"<cac:InvoiceLine>", "<cac:CreditNoteLine>"}, {"</cac:InvoiceLine>", "</cac:CreditNoteLine>"},
                                   {"InvoicedQuantity unitCode=\"C62\">2</cbc:InvoicedQuantity", "CreditedQuantity unitCode=\"C62\">2</cbc:CreditedQuantity"}})
        note = edited(note, from, to);
    EXPECT_EQ(checkXml(note).verdict, Verdict::Valid);
    // 380 is an invoice code, not a credit note code.
    EXPECT_EQ(errorIds(checkXml(edited(note, ">381<", ">380<"))), std::vector<std::string>{"BR-CL-01"});
}

TEST(En16931Rules, UnusedElementsWarnOncePerDocument) {
    std::string doc = edited(kValidInvoice, "<cbc:ID>INV-1</cbc:ID>", "<cbc:UUID>1</cbc:UUID><cbc:ID>INV-1</cbc:ID>");
    // Two brand names in the same item: the expected list holds one UBL-CR-569, placed at
    // BrandName[1], so the repetition adds no second warning.
    doc = edited(doc, "<cac:Item><cbc:Name>Widget</cbc:Name>", "<cac:Item><cbc:BrandName>A</cbc:BrandName><cbc:BrandName>B</cbc:BrandName><cbc:Name>Widget</cbc:Name>");
    const CheckReport r = checkXml(doc);
    EXPECT_EQ(r.verdict, Verdict::Valid) << "warnings only";
    std::vector<std::pair<std::string, std::string>> found;
    for (const Finding& f : r.findings()) found.push_back({f.id, f.path});
    // Comparing the vectors also fixes the order of the findings and shows that nothing else was
    // reported.
    EXPECT_EQ(found, (std::vector<std::pair<std::string, std::string>>{
                         {"UBL-CR-005", "/Invoice[1]/cbc:UUID[1]"},
                         {"UBL-CR-569", "/Invoice[1]/cac:InvoiceLine[1]/cac:Item[1]/cbc:BrandName[1]"}}));
}

TEST(En16931Rules, UnexpectedShapesNeitherCrashNorPass) {
    // A walk that recurses per level could exhaust the stack at this depth. The exponent at the
    // bottom proves that the walk gets all the way down, since it is what makes the amount
    // invalid.
    std::string deep;  // items nested 20 000 deep in the line's item, an exponent at the bottom
    for (int i = 0; i < 20000; ++i) deep += "<cac:Item>";
    deep += "<cbc:Amount currencyID=\"EUR\">1e5</cbc:Amount>";
    for (int i = 0; i < 20000; ++i) deep += "</cac:Item>";
    const std::pair<std::string, std::string> cases[] = {
        // An amount holding an element.
        {"<cbc:PayableAmount currencyID=\"EUR\">121.00</cbc:PayableAmount>",
         "<cbc:PayableAmount currencyID=\"EUR\">121.00<cbc:Note>x</cbc:Note></cbc:PayableAmount>"},
        // A second, empty totals group.
        {"<cac:InvoiceLine>", "<cac:LegalMonetaryTotal/><cac:InvoiceLine>"},
        {"<cbc:Name>Widget</cbc:Name>", "<cbc:Name>Widget</cbc:Name>" + deep},
    };
    // The nested case is more than 420,000 characters long, 21 for each of its 20,000 levels, so
    // the failure message shows just the first 80.
    for (const auto& [from, to] : cases) EXPECT_EQ(checkXml(edited(kValidInvoice, from, to)).verdict, Verdict::Invalid) << to.substr(0, 80);
}
