#include "editing/PartyEdit.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace kivora;

namespace {

using Lines = std::vector<std::string>;

// Supplier section with tab indents, customer section with blanks; each
// party has a name, an address, a tax-scheme company ID, a legal entity.
const Lines kParties = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",                           // 0
    "<Invoice>",                                                             // 1
    "\t<cac:AccountingSupplierParty>",                                       // 2
    "\t\t<cac:Party>",                                                       // 3
    "\t\t\t<cac:PartyName>",                                                 // 4
    "\t\t\t\t<cbc:Name>Old Supplier</cbc:Name>",                             // 5
    "\t\t\t</cac:PartyName>",                                                // 6
    "\t\t\t<cac:PostalAddress>",                                             // 7
    "\t\t\t\t<cbc:StreetName>Old Street 1</cbc:StreetName>",                 // 8
    "\t\t\t\t<cbc:CityName>Gent</cbc:CityName>",                             // 9
    "\t\t\t\t<cbc:PostalZone>9000</cbc:PostalZone>",                         // 10
    "\t\t\t</cac:PostalAddress>",                                            // 11
    "\t\t\t<cac:PartyTaxScheme>",                                            // 12
    "\t\t\t\t<cbc:CompanyID>BE0123456789</cbc:CompanyID>",                   // 13
    "\t\t\t</cac:PartyTaxScheme>",                                           // 14
    "\t\t\t<cac:PartyLegalEntity>",                                          // 15
    "\t\t\t\t<cbc:RegistrationName>Old Supplier NV</cbc:RegistrationName>",  // 16
    "\t\t\t\t<cbc:CompanyID>0123456789</cbc:CompanyID>",                     // 17
    "\t\t\t</cac:PartyLegalEntity>",                                         // 18
    "\t\t</cac:Party>",                                                      // 19
    "\t</cac:AccountingSupplierParty>",                                      // 20
    "  <cac:AccountingCustomerParty>",                                       // 21
    "    <cac:Party>",                                                       // 22
    "      <cac:PartyName><cbc:Name>Old Customer</cbc:Name></cac:PartyName>",  // 23
    "      <cac:PostalAddress>",                                             // 24
    "          <cbc:StreetName>Kerkstraat 3</cbc:StreetName>",               // 25
    "          <cbc:CityName>Antwerpen</cbc:CityName>",                      // 26
    "          <cbc:PostalZone>2000</cbc:PostalZone>",                       // 27
    "      </cac:PostalAddress>",                                            // 28
    "      <cac:PartyTaxScheme>",                                            // 29
    "          <cbc:CompanyID>BE0987654321</cbc:CompanyID>",                 // 30
    "      </cac:PartyTaxScheme>",                                           // 31
    "      <cac:PartyLegalEntity>",                                          // 32
    "          <cbc:RegistrationName>Old Customer BV</cbc:RegistrationName>",  // 33
    "          <cbc:CompanyID>0987654321</cbc:CompanyID>",                   // 34
    "          <cbc:RegistrationName>Second Name</cbc:RegistrationName>",    // 35
    "      </cac:PartyLegalEntity>",                                         // 36
    "    </cac:Party>",                                                      // 37
    "  </cac:AccountingCustomerParty>",                                      // 38
    "</Invoice>",                                                            // 39
};

DocumentText textOf(const Lines& lines) {
    DocumentText t;
    t.assign(lines);
    return t;
}

// Lines after an edit: replaced (text) or deleted (nullopt), by index of the original.
Lines edited(const Lines& base, const std::map<std::size_t, std::optional<std::string>>& changes) {
    Lines out;
    for (std::size_t i = 0; i < base.size(); ++i) {
        const auto c = changes.find(i);
        if (c == changes.end()) out.push_back(base[i]);
        else if (c->second) out.push_back(*c->second);
    }
    return out;
}

Lines with(Lines base, std::size_t index, std::string line) {
    base[index] = std::move(line);
    return base;
}

const std::string k8 = "        ";

struct BoxCase {
    const char* name;
    Lines document;
    int box;
    std::string boxText;  // VAT boxes: already normalised
    std::map<std::size_t, std::optional<std::string>> changes;
    bool complete;
};

class PartyBoxes : public ::testing::TestWithParam<BoxCase> {};

} // namespace

TEST_P(PartyBoxes, RewriteTheirLineOrReportThatTheyCannot) {
    const BoxCase& c = GetParam();
    DocumentText text = textOf(c.document);
    const PartyEditResult result = editPartyBox(text, c.box, c.boxText);
    EXPECT_EQ(result.complete, c.complete);
    const Lines expected = edited(c.document, c.changes);
    EXPECT_EQ(text.lines(), expected);
    EXPECT_EQ(result.changed, expected != c.document);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PartyBoxes,
    ::testing::Values(
        // Each box, found, with exactly eight blanks and the text escaped.
        BoxCase{"SupplierNameAndItsRegistrationName", kParties, 1, "Smith & Sons <BE>",
                {{5, k8 + "<cbc:Name>Smith &amp; Sons &lt;BE&gt;</cbc:Name>"},
                 {16, k8 + "<cbc:RegistrationName>Smith &amp; Sons &lt;BE&gt;</cbc:RegistrationName>"}},
                true},
        BoxCase{"SupplierStreet", kParties, 2, "Veldstraat 9", {{8, k8 + "<cbc:StreetName>Veldstraat 9</cbc:StreetName>"}}, true},
        BoxCase{"SupplierPostalZoneEmptyKeepsTheLine", kParties, 3, "", {{10, k8 + "<cbc:PostalZone></cbc:PostalZone>"}}, true},
        BoxCase{"SupplierCityUnchangedStillGetsEightBlanks", kParties, 4, "Gent", {{9, k8 + "<cbc:CityName>Gent</cbc:CityName>"}}, true},
        BoxCase{"SupplierVatLongFormOnlyTheFirstCompanyId", kParties, 5, "NL123456789B01",
                {{13, k8 + "<cbc:CompanyID schemeID=\"NL:VAT\">NL123456789B01</cbc:CompanyID>"}}, true},
        BoxCase{"SupplierVatEmptyDeletesTheFirstCompanyId", kParties, 5, "", {{13, std::nullopt}}, true},
        // The customer's name line shares its line with other tags: all of it is replaced.
        BoxCase{"CustomerNameAndEveryRegistrationNameAfterIt", kParties, 6, "Klant",
                {{23, k8 + "<cbc:Name>Klant</cbc:Name>"},
                 {33, k8 + "<cbc:RegistrationName>Klant</cbc:RegistrationName>"},
                 {35, k8 + "<cbc:RegistrationName>Klant</cbc:RegistrationName>"}},
                true},
        BoxCase{"CustomerStreet", kParties, 7, "Markt 1", {{25, k8 + "<cbc:StreetName>Markt 1</cbc:StreetName>"}}, true},
        BoxCase{"CustomerPostalZone", kParties, 8, "2018", {{27, k8 + "<cbc:PostalZone>2018</cbc:PostalZone>"}}, true},
        BoxCase{"CustomerCity", kParties, 9, "Mechelen", {{26, k8 + "<cbc:CityName>Mechelen</cbc:CityName>"}}, true},
        BoxCase{"CustomerVatLongThenShortForm", kParties, 10, "BE0555666777",
                {{30, k8 + "<cbc:CompanyID schemeID=\"BE:VAT\">BE0555666777</cbc:CompanyID>"},
                 {34, k8 + "<cbc:CompanyID schemeID=\"BE:VAT\">0555666777</cbc:CompanyID>"}},
                true},
        BoxCase{"CustomerVatEmptyDeletesBothCompanyIds", kParties, 10, "", {{30, std::nullopt}, {34, std::nullopt}}, true},
        // Not found: the message, nothing changed; the search never leaves the section.
        BoxCase{"SupplierWithoutStreetLeavesTheCustomersStreet",
                edited(kParties, {{8, std::nullopt}}), 2, "Elsewhere", {}, false},
        BoxCase{"OpeningTagWithAttributesIsNotASection",
                with(kParties, 2, "\t<cac:AccountingSupplierParty id=\"1\">"), 4, "Brugge", {}, false},
        BoxCase{"OpeningTagSharingItsLineIsNotASection",
                with(kParties, 2, "\t<cac:AccountingSupplierParty><cac:Party>"), 4, "Brugge", {}, false},
        BoxCase{"ElementWithAttributesIsNotFound",
                with(kParties, 9, "\t\t\t\t<cbc:CityName lang=\"nl\">Gent</cbc:CityName>"), 4, "Brugge", {}, false},
        BoxCase{"EmptyText", Lines{}, 1, "X", {}, false},
        BoxCase{"DeclarationHasNoParties",
                Lines{"<?xml version=\"1.0\"?>", "<VATConsignment>", "  <Name>Declarant</Name>", "</VATConsignment>"}, 1,
                "X", {}, false},
        // The customer's second company-ID line missing: the first stays rewritten.
        BoxCase{"CustomerVatWithoutSecondCompanyId", edited(kParties, {{34, std::nullopt}}), 10, "BE1",
                {{30, k8 + "<cbc:CompanyID schemeID=\"BE:VAT\">BE1</cbc:CompanyID>"}}, false},
        BoxCase{"CustomerVatEmptyWithoutSecondCompanyId", edited(kParties, {{34, std::nullopt}}), 10, "",
                {{30, std::nullopt}}, false}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST(PartySection, IsFoundIndentedAndInAnyLetterCaseAndRunsToTheEndWithoutClosing) {
    Lines lines = kParties;
    lines[2] = " \t<CAC:accountingSupplierParty> \t";
    lines[20] = "\t</cac:ACCOUNTINGSUPPLIERPARTY>\t";
    DocumentText text = textOf(lines);
    auto s = findPartySection(text, Party::Supplier);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->opening, 2u);
    EXPECT_EQ(s->first, 3u);
    EXPECT_EQ(s->end, 20u);

    // Without its closing line the supplier's section takes in the customer's
    // lines too: the supplier's name box then reaches the customer's
    // registration names, as the line rule says.
    lines.erase(lines.begin() + 20);
    text = textOf(lines);
    s = findPartySection(text, Party::Supplier);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->end, lines.size());
    EXPECT_TRUE(editPartyBox(text, 1, "S").complete);
    EXPECT_EQ(text.line(34), k8 + "<cbc:RegistrationName>S</cbc:RegistrationName>");
}

TEST(PartySection, TheFirstNameLineIsRewrittenEvenWhenItIsAContactsName) {
    Lines lines = kParties;
    lines.insert(lines.begin() + 4, "\t\t\t<cac:Contact><cbc:Name>Jan Peeters</cbc:Name></cac:Contact>");
    DocumentText text = textOf(lines);
    ASSERT_TRUE(editPartyBox(text, 1, "New").complete);
    EXPECT_EQ(text.line(4), k8 + "<cbc:Name>New</cbc:Name>");
    EXPECT_EQ(text.line(6), "\t\t\t\t<cbc:Name>Old Supplier</cbc:Name>");
}

TEST(VatNumber, IsNormalisedAndWrittenInLongAndShortForm) {
    struct Case {
        const char* typed;
        const char* normalised;
        const char* scheme;  // as written in the attribute
        const char* shortContent;
    };
    const Case cases[] = {
        {"be 0123.456.789", "BE0123456789", "BE", "0123456789"},
        {" nl.1234 56789.b01 ", "NL123456789B01", "NL", "123456789B01"},
        {"..  ", "", "", ""},
        {"b", "B", "B", ""},
        {"de\"1&2", "DE\"1&2", "DE", "\"1&amp;2"},
        {"a\"b", "A\"B", "A&quot;", "B"},
        // Only ASCII letters are upper-cased; a character is never cut in two.
        {"é12", "é12", "é", "12"},
        {"xé9", "Xé9", "Xé", "9"},
    };
    for (const Case& c : cases) {
        const std::string v = normaliseVatNumber(c.typed);
        EXPECT_EQ(v, c.normalised) << c.typed;
        if (v.empty()) continue;
        EXPECT_EQ(companyIdShortForm(v),
                  k8 + "<cbc:CompanyID schemeID=\"" + c.scheme + ":VAT\">" + c.shortContent + "</cbc:CompanyID>")
            << c.typed;
    }
    EXPECT_EQ(companyIdLongForm("BE&1"), k8 + "<cbc:CompanyID schemeID=\"BE:VAT\">BE&amp;1</cbc:CompanyID>");
    // The short form holds at most 99 bytes after the prefix.
    const std::string longNumber = "BE" + std::string(120, '7');
    EXPECT_EQ(companyIdShortForm(longNumber),
              k8 + "<cbc:CompanyID schemeID=\"BE:VAT\">" + std::string(99, '7') + "</cbc:CompanyID>");
}

TEST(PartyEditMessage, IsOneDutchTextWithASingleCarriageReturn) {
    EXPECT_EQ(std::string(kPartyEditMessage),
              "Door de opmaak van het UBL/PePPoL document is het niet mogelijk om deze waarde te veranderen.\r"
              "Dit zal in een toekomstige update wel mogelijk zijn.");
}
