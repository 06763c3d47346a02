// What the PEPPOL conformance suites leave untested: the check digit helpers on
// published valid numbers and near misses (one digit off), and the rules the
// release holds without unit tests (Norwegian and Swedish scheme identifiers,
// empty elements, the project reference, the national rules of Iceland and
// Norway), each on the shared valid invoice with one edit.
#include "CheckFixtures.h"
#include "checks/CheckDigits.h"
#include "checks/Peppol.h"
#include "checks/PeppolCodeLists.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace kivora;
using namespace kivora::fixtures;

TEST(CheckDigits, PublishedNumbersPassAndNearMissesFail) {
    struct Case {
        // A plain function pointer lets helpers for different numbers share one table, since they
        // have the same signature.
        bool (*valid)(std::string_view);
        const char* number;
        bool expected;
    };
    // A near miss changes the check digit and leaves the rest alone, so a helper that looked at
    // length and characters only would fail here. For the Belgian 0403170701 the first eight
    // digits are 4031707, which leaves 96 modulo 97, and 97 - 96 gives the check digits 01. For
    // the Norwegian 923609016 the weights 3 2 7 6 5 4 3 2 give 126, which leaves 5 modulo 11, and
    // 11 - 5 gives the last digit 6. Other rows fix the accepted form: ten digits for Belgium, DK
    // optional, no hyphen for Sweden, spaces allowed in an IBAN but no small letters.
    const Case cases[] = {
        {validGs1, "5790000435975", true},               // a GLN used in PEPPOL examples
        {validGs1, "5790000435976", false},
        {validGs1, "123456789012345678901236", true},    // 24 digits: past 64-bit and double precision
        {validGs1, "123456789012345678901235", false},
        {validGs1, "57900004359 5", false},
        {validGs1, "", false},
        {validNorwegianOrgNumber, "923609016", true},
        {validNorwegianOrgNumber, "923609017", false},
        {validNorwegianOrgNumber, "000000000", false},  // zero is never a number
        {validNorwegianOrgNumber, "92360901", false},
        {validBelgianEnterpriseNumber, "0403170701", true},
        {validBelgianEnterpriseNumber, "0403170702", false},
        {validBelgianEnterpriseNumber, "403170701", false},
        {validDanishCvr, "DK12345678", true},
        {validDanishCvr, "12345678", true},
        {validDanishCvr, "DK1234567", false},
        {validDanishCvr, "1234567a", false},
        {validSwedishOrgNumber, "5560360793", true},
        {validSwedishOrgNumber, "5560360794", false},
        {validSwedishOrgNumber, "556036-0793", false},
        {validAustralianBusinessNumber, "51824753556", true},
        {validAustralianBusinessNumber, "51824753557", false},
        {validItalianVatNumber, "IT00743110157", true},
        {validItalianVatNumber, "IT00743110158", false},
        {validItalianVatNumber, "IT0074311015", false},
        {validItalianVatNumber, "DE123", true},  // only IT numbers are checked
        {validItalianTaxCode, "RSSMRA85T10A562S", true},
        {validItalianTaxCode, "RSSMRA8AT10A562S", false},
        {validItalianTaxCode, "12345678901", true},
        {validItalianIpaCode, "UFY9MH", true},
        {validItalianIpaCode, "UFY9M-", false},
        {validGreekTin, "094014201", true},
        {validGreekTin, "094014202", false},
        {validIban, "BE71 0961 2345 6769", true},
        {validIban, "DE89370400440532013000", true},
        {validIban, "DE89370400440532013001", false},
        {validIban, "de89370400440532013000", false},
    };
    // EXPECT keeps going after a mismatch, so one run names every number that is judged wrongly.
    for (const Case& c : cases) EXPECT_EQ(c.valid(c.number), c.expected) << c.number;
}

TEST(PeppolCodeLists, SortedForLookupAndExact) {
    for (PeppolCodeList list : {PeppolCodeList::MimeCode, PeppolCodeList::AllowanceReason, PeppolCodeList::ChargeReason,
                                PeppolCodeList::InvoicePeriodCode, PeppolCodeList::Currency, PeppolCodeList::Eas}) {
        const auto entries = peppolCodeListEntries(list);
        // An empty list would pass both the order check and the lookup loop without testing
        // anything.
        ASSERT_FALSE(entries.empty());
        // adjacent_find with greater_equal stops at the first neighbours where the left one is not
        // smaller, so reaching the end means strictly ascending. A duplicate is caught as well as
        // a wrong order: A, B, B stops at the two Bs.
        EXPECT_TRUE(std::adjacent_find(entries.begin(), entries.end(), std::greater_equal<>()) == entries.end())
            << "list " << static_cast<int>(list) << " is not strictly sorted";
        // Goes through the lookup for each entry, including the first and the last, where a faulty
        // search would most easily miss.
        for (std::string_view code : entries) EXPECT_TRUE(inPeppolCodeList(list, code)) << code;
    }
    EXPECT_TRUE(inPeppolCodeList(PeppolCodeList::Eas, "0208"));
    // The trailing space makes it another code: the lookup does not trim.
    EXPECT_FALSE(inPeppolCodeList(PeppolCodeList::Eas, "0208 "));
    EXPECT_FALSE(inPeppolCodeList(PeppolCodeList::AllowanceReason, "ZZZ"));  // a charge reason, never an allowance reason
    EXPECT_FALSE(inPeppolCodeList(PeppolCodeList::MimeCode, "application/xml"));
}

namespace {

// Runs the PEPPOL set by itself, so findings of the EN 16931 set cannot mix with those tested
// here.
CheckReport peppol(const std::string& xml) { return checkDocument(XmlTree::parse(xml), {&peppolRuleSet()}); }

} // namespace

TEST(PeppolRules, SharedInvoiceIsValid) {
    const CheckReport r = peppol(kValidInvoice);
    EXPECT_EQ(r.verdict, Verdict::Valid);
    // The streamed part is evaluated only when the expectation fails. There is a first finding
    // then, so front() is not called on an empty list.
    EXPECT_TRUE(r.findings().empty()) << r.findings().front().id;
}

TEST(PeppolRules, RulesWithoutUnitTestsInTheRelease) {
    const std::string seller = R"(<cbc:EndpointID schemeID="0208">0123456749</cbc:EndpointID>)";
    // Ends just before the country code, so a row appends BE to find the seller's address and
    // another code to replace it. It depends on the seller standing before the buyer in the
    // fixture.
    const std::string country = "<cac:PostalAddress><cac:Country><cbc:IdentificationCode>";  // the seller's comes first
    const std::string sellerVat = "<cbc:CompanyID>BE0123456749</cbc:CompanyID>";
    struct Case {
        std::string from, to, rule;
        bool fires;
    };
    // Most rules appear with a value that fires and one that does not, so a rule that fires on
    // everything fails too. The 9907 value is one character short of the 16 of a tax code. For
    // empty elements, a single space counts as empty while a CDATA section holding x is content.
    // The Norwegian rows change the VAT number and leave the address in BE, so the prefix NO is
    // what brings those rules in; the Icelandic rows do the reverse, changing the address and
    // keeping the BE number. NO923609016MVA is correct for NO-R-001 and still draws NO-R-002.
    const Case cases[] = {
        {seller, R"(<cbc:EndpointID schemeID="0192">923609016</cbc:EndpointID>)", "PEPPOL-COMMON-R041", false},
        {seller, R"(<cbc:EndpointID schemeID="0192">923609017</cbc:EndpointID>)", "PEPPOL-COMMON-R041", true},
        {seller, R"(<cbc:EndpointID schemeID="0007">5560360793</cbc:EndpointID>)", "PEPPOL-COMMON-R049", false},
        {seller, R"(<cbc:EndpointID schemeID="0007">5560360794</cbc:EndpointID>)", "PEPPOL-COMMON-R049", true},
        {seller, R"(<cbc:EndpointID schemeID="9907">RSSMRA85T10A562</cbc:EndpointID>)", "PEPPOL-COMMON-R046", true},
        {"<cbc:BuyerReference>PO-7</cbc:BuyerReference>", "<cbc:BuyerReference>PO-7</cbc:BuyerReference><cbc:AccountingCost> </cbc:AccountingCost>",
         "PEPPOL-EN16931-R008", true},
        {"<cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>", "<cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode><cbc:Note><![CDATA[x]]></cbc:Note>",
         "PEPPOL-EN16931-R008", false},
        {"<cbc:IssueDate>2024-03-01</cbc:IssueDate>", "<cbc:IssueDate>2024-3-01</cbc:IssueDate>", "PEPPOL-EN16931-F001", true},
        // Norway: the VAT number is NO, nine digits with the mod 11 check and MVA.
        {sellerVat, "<cbc:CompanyID>NO923609016MVA</cbc:CompanyID>", "NO-R-001", false},
        {sellerVat, "<cbc:CompanyID>NO923609017MVA</cbc:CompanyID>", "NO-R-001", true},
        {sellerVat, "<cbc:CompanyID>NO923609016</cbc:CompanyID>", "NO-R-001", true},
        {sellerVat, "<cbc:CompanyID>NO923609016MVA</cbc:CompanyID>", "NO-R-002", true},  // a warning
        // Iceland: rules only for a seller whose address is in IS.
        {country + "BE", country + "IS", "IS-R-002", true},
        {country + "BE", country + "FR", "IS-R-002", false},
    };
    for (const Case& c : cases) {
        const CheckReport r = peppol(edited(kValidInvoice, c.from, c.to));
        // Looks at the row's own rule alone, because an edit may set off others: a changed VAT
        // number or country can touch several rules.
        EXPECT_EQ(fired(r, c.rule), c.fires) << c.rule << " on " << c.to;
    }
}

TEST(PeppolRules, ProjectReferenceOnceOnACreditNote) {
    // Only the root and the type code become those of a credit note; the lines keep their invoice
    // names. That is enough here, as the assertions ask about a single rule and not about the
    // verdict.
    std::string note = edited(edited(kValidInvoice, "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\"",
                                     "<CreditNote xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2\""),
                              "</Invoice>", "</CreditNote>");
    note = edited(note, "<cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>", "<cbc:CreditNoteTypeCode>381</cbc:CreditNoteTypeCode>");
    // Document type code 50 is what marks the reference as a project reference.
    const std::string project = "<cac:AdditionalDocumentReference><cbc:ID>P1</cbc:ID><cbc:DocumentTypeCode>50</cbc:DocumentTypeCode></cac:AdditionalDocumentReference>";
    // The supplier's opening tag is repeated at the end of the replacement, so the references are
    // inserted in front of it and nothing is lost.
    const std::string once = edited(note, "<cac:AccountingSupplierParty>", project + "<cac:AccountingSupplierParty>");
    const std::string twice = edited(note, "<cac:AccountingSupplierParty>", project + project + "<cac:AccountingSupplierParty>");
    EXPECT_FALSE(fired(peppol(once), "PEPPOL-EN16931-R080"));
    EXPECT_TRUE(fired(peppol(twice), "PEPPOL-EN16931-R080"));
    // The same doubled reference on the invoice, which shows that the rule depends on the document
    // type and not just on the count.
    EXPECT_FALSE(fired(peppol(edited(kValidInvoice, "<cac:AccountingSupplierParty>", project + project + "<cac:AccountingSupplierParty>")),
                       "PEPPOL-EN16931-R080"))
        << "an invoice may have several";
}
