/*
 * Checks that typing into one of ten numbered boxes changes an invoice's supplier or customer by
 * rewriting as little of the XML text as possible. An edit takes the box number, the text the box
 * showed and the text typed; it finds the element by its path inside the party, writes the new
 * value into that line and reports an outcome. The shown text matters as much as the typed one: it
 * decides whether anything changed, which street part is meant and whether the legal name follows
 * the name. Refused edits must leave the document exactly as it was, so many tests compare all
 * lines with the shared sample. Line numbers are zero-based and match the numbers noted beside
 * that sample.
 */
#include "editing/PartyEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kivora;

namespace {

using Lines = std::vector<std::string>;

// Ends each line with a break, the last one too, so that `lines()` gives back the same list and
// can be compared with the input directly.
DocumentText textOf(const Lines& lines) {
    DocumentText t;
    std::string bytes;
    for (const std::string& l : lines) bytes += l + "\n";
    t.loadBytes(bytes);
    return t;
}

// A supplier with trading and legal name differing, a street made of three
// parts; a customer on few lines with a contact name and no party name.
const Lines kParties = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",                                   // 0
    "<Invoice xmlns:cac=\"c\" xmlns:cbc=\"b\">",                                    // 1
    "  <cac:AccountingSupplierParty>",                                              // 2
    "    <cac:Party>",                                                              // 3
    "      <cbc:EndpointID schemeID=\"0208\">0123456789</cbc:EndpointID>",          // 4
    "      <cac:PartyName>",                                                        // 5
    "        <cbc:Name>Lindenhof</cbc:Name>",                                       // 6
    "      </cac:PartyName>",                                                       // 7
    "      <cac:PostalAddress>",                                                    // 8
    "        <cbc:StreetName>Main street</cbc:StreetName>",                         // 9
    "        <cbc:BuildingNumber>1</cbc:BuildingNumber>",                           // 10
    "        <cbc:AdditionalStreetName>Postbox 123</cbc:AdditionalStreetName>",     // 11
    "        <cbc:CityName>Gent</cbc:CityName>",                                    // 12
    "        <cbc:PostalZone>9000</cbc:PostalZone>",                                // 13
    "      </cac:PostalAddress>",                                                   // 14
    "      <cac:PartyTaxScheme>",                                                   // 15
    "        <cbc:CompanyID>GB 175 2692 355</cbc:CompanyID>",                       // 16
    "        <cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme>",                  // 17
    "      </cac:PartyTaxScheme>",                                                  // 18
    "      <cac:PartyLegalEntity>",                                                 // 19
    "        <cbc:RegistrationName>Lindenhof BV</cbc:RegistrationName>",            // 20
    "      </cac:PartyLegalEntity>",                                                // 21
    "    </cac:Party>",                                                             // 22
    "  </cac:AccountingSupplierParty>",                                             // 23
    "  <cac:AccountingCustomerParty>",                                              // 24
    "    <cac:Party>",                                                              // 25
    "      <cbc:EndpointID schemeID=\"0208\">0987654321</cbc:EndpointID>",          // 26
    "      <cac:PostalAddress><cbc:StreetName>Markt</cbc:StreetName><cbc:BuildingNumber>3</cbc:BuildingNumber>"
    "</cac:PostalAddress>",                                                         // 27
    "      <cac:PartyLegalEntity><cbc:RegistrationName>Café Het Hoekje VOF</cbc:RegistrationName>"
    "</cac:PartyLegalEntity>",                                                      // 28
    "      <cac:Contact>",                                                          // 29
    "        <cbc:Name>Dhr. J BLOKKER</cbc:Name>",                                  // 30
    "      </cac:Contact>",                                                         // 31
    "    </cac:Party>",                                                             // 32
    "  </cac:AccountingCustomerParty>",                                             // 33
    "</Invoice>",                                                                   // 34
};

} // namespace

// The fields repeat after five boxes: 1, 2, 4 and 5 are the supplier's name, street, city and VAT
// number, and 6, 7, 9 and 10 are the customer's. Numbers outside 1 to 10 give an empty result,
// which must be tested before it is dereferenced.
TEST(PartyEditTest, BoxNumbersMapToPartiesAndFields) {
    EXPECT_FALSE(partyBoxOf(0));
    EXPECT_FALSE(partyBoxOf(11));
    EXPECT_EQ(partyBoxOf(1)->party, Party::Supplier);
    EXPECT_EQ(partyBoxOf(2)->field, PartyField::Street);
    EXPECT_EQ(partyBoxOf(6)->party, Party::Customer);
    EXPECT_EQ(partyBoxOf(10)->field, PartyField::VatNumber);
}

TEST(PartyEditTest, PlacesAreFoundByTheirPathInTheParty) {
    const DocumentText t = textOf(kParties);
    const PartyPlaces s = findPartyPlaces(t, Party::Supplier);
    ASSERT_TRUE(s.found);
    ASSERT_TRUE(s.name);
    EXPECT_EQ(s.name->line, 6u);
    EXPECT_EQ(s.name->value, "Lindenhof");
    ASSERT_EQ(s.street.size(), 3u);
    // Element names are reported without their namespace prefix, and the street parts come in
    // document order.
    EXPECT_EQ(s.street[1].element, "BuildingNumber");
    EXPECT_EQ(s.companyId->value, "GB 175 2692 355");
    ASSERT_EQ(s.registrationNames.size(), 1u);

    // The contact's Name is no party name.
    const PartyPlaces c = findPartyPlaces(t, Party::Customer);
    ASSERT_TRUE(c.found);
    EXPECT_FALSE(c.name);
    EXPECT_FALSE(c.nameElementPresent);
    EXPECT_FALSE(c.companyId);
    ASSERT_EQ(c.street.size(), 2u);
    // Both street parts sit on this one line, so a line number alone does not identify an element.
    // In the sample, two string literals with no comma between them form one line, which keeps the
    // numbering right.
    EXPECT_EQ(c.street[0].line, 27u);
}

TEST(PartyEditTest, UnchangedBoxWritesNothing) {
    DocumentText t = textOf(kParties);
    const auto before = t.lines();
    // The revision is compared as well as the lines, because writing the same text back would
    // leave the lines equal and still count as a change.
    const auto revision = t.revision();
    // "shown" is not what the document holds, and the customer lacks some of these fields, yet the
    // outcome is Unchanged: equal shown and typed texts settle it, whatever the document contains.
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(editPartyBox(t, n, "shown", "shown"), PartyEditOutcome::Unchanged) << n;
    EXPECT_EQ(t.lines(), before);
    EXPECT_EQ(t.revision(), revision);
}

TEST(PartyEditTest, NameWritesTheNameAndOnlyALegalNameThatWasTheSame) {
    DocumentText t = textOf(kParties);
    // The legal name "Lindenhof BV" differs from the shown "Lindenhof", so it stays. The typed
    // ampersand has to be escaped on its way into the XML.
    ASSERT_EQ(editPartyBox(t, 1, "Lindenhof", "De Linde & Co"), PartyEditOutcome::Written);
    EXPECT_EQ(t.line(6), "        <cbc:Name>De Linde &amp; Co</cbc:Name>");
    EXPECT_EQ(t.line(20), "        <cbc:RegistrationName>Lindenhof BV</cbc:RegistrationName>");

    DocumentText same = textOf(kParties);
    // Makes the legal name equal to the shown name, the one condition under which it is changed
    // along with it.
    same.replace(20, "        <cbc:RegistrationName>Lindenhof</cbc:RegistrationName>");
    ASSERT_EQ(editPartyBox(same, 1, "Lindenhof", "De Linde"), PartyEditOutcome::Written);
    EXPECT_EQ(same.line(20), "        <cbc:RegistrationName>De Linde</cbc:RegistrationName>");
}

TEST(PartyEditTest, NameIntoAPartyWithoutOneIsInsertedAtItsSchemaPlace) {
    DocumentText t = textOf(kParties);
    ASSERT_EQ(editPartyBox(t, 6, "", "ODIN 59 BV"), PartyEditOutcome::Written);
    Lines want = kParties;
    want.insert(want.begin() + 27, {"      <cac:PartyName>", "        <cbc:Name>ODIN 59 BV</cbc:Name>",
                                    "      </cac:PartyName>"});
    EXPECT_EQ(t.lines(), want);
    EXPECT_EQ(findPartyPlaces(t, Party::Customer).name->value, "ODIN 59 BV");

    // All on one line: inserted inline, before the first later sibling.
    DocumentText one = textOf({"<Invoice><cac:AccountingCustomerParty><cac:Party><cbc:EndpointID>1</cbc:EndpointID>"
                               "<cac:Contact><cbc:Name>J</cbc:Name></cac:Contact></cac:Party>"
                               "</cac:AccountingCustomerParty></Invoice>"});
    // The contact's Name must not be taken for the missing party name, or "J" would be overwritten
    // here.
    ASSERT_EQ(editPartyBox(one, 6, "", "N"), PartyEditOutcome::Written);
    EXPECT_EQ(one.line(0),
              "<Invoice><cac:AccountingCustomerParty><cac:Party><cbc:EndpointID>1</cbc:EndpointID>"
              "<cac:PartyName><cbc:Name>N</cbc:Name></cac:PartyName>"
              "<cac:Contact><cbc:Name>J</cbc:Name></cac:Contact></cac:Party></cac:AccountingCustomerParty></Invoice>");
}

TEST(PartyEditTest, StreetMadeOfPartsChangesTheOnePartThatChanged) {
    struct Case {
        const char* typed;
        PartyEditOutcome outcome;
        // Index of the line expected to change; it is not read when `want` is null.
        std::size_t line;
        const char* want;
    };
    // The shown street is the three parts joined by blanks: "Main street", "1" and "Postbox 123".
    // "Main street 7 Postbox 123" keeps the first and last part, so the 7 can only belong to
    // BuildingNumber. "Side road 7 Postbox 123" changes two parts, and "Kerkstraat 5" or an empty
    // text gives no way to tell which part is meant, so these are refused.
    const Case cases[] = {
        {"Main street 7 Postbox 123", PartyEditOutcome::Written, 10, "        <cbc:BuildingNumber>7</cbc:BuildingNumber>"},
        {"Side road 1 Postbox 123", PartyEditOutcome::Written, 9, "        <cbc:StreetName>Side road</cbc:StreetName>"},
        {"Main street 1 PO 9", PartyEditOutcome::Written, 11,
         "        <cbc:AdditionalStreetName>PO 9</cbc:AdditionalStreetName>"},
        {"Side road 7 Postbox 123", PartyEditOutcome::SeveralParts, 0, nullptr},
        {"Kerkstraat 5", PartyEditOutcome::SeveralParts, 0, nullptr},
        {"", PartyEditOutcome::SeveralParts, 0, nullptr},
    };
    for (const Case& c : cases) {
        DocumentText t = textOf(kParties);
        EXPECT_EQ(editPartyBox(t, 2, "Main street 1 Postbox 123", c.typed), c.outcome) << c.typed;
        if (c.want) {
            EXPECT_EQ(t.line(c.line), c.want) << c.typed;
            Lines rest = t.lines();
            // Puts the one expected line back to its old text; if the rest then equals the sample,
            // no other line was touched.
            rest[c.line] = kParties[c.line];
            EXPECT_EQ(rest, kParties) << c.typed;
        } else {
            EXPECT_EQ(t.lines(), kParties) << c.typed;
        }
    }

    // Two parts on one line: "Markt 3" → "Markt 5".
    DocumentText t = textOf(kParties);
    // The new value has to land in the second of two elements on the same line, leaving the first
    // as it is.
    ASSERT_EQ(editPartyBox(t, 7, "Markt 3", "Markt 5"), PartyEditOutcome::Written);
    EXPECT_EQ(findPartyPlaces(t, Party::Customer).street[1].value, "5");
    EXPECT_EQ(findPartyPlaces(t, Party::Customer).street[0].value, "Markt");

    // One part: the whole text goes into it.
    DocumentText single = textOf(kParties);
    single.remove(11);
    single.remove(10);
    // With a single part nothing is split: the house number stays inside StreetName and no
    // BuildingNumber element is created.
    ASSERT_EQ(editPartyBox(single, 2, "Main street", "Marktplein 5"), PartyEditOutcome::Written);
    EXPECT_EQ(single.line(9), "        <cbc:StreetName>Marktplein 5</cbc:StreetName>");
}

TEST(PartyEditTest, VatNumberIsWrittenAsTypedWithoutBlanksAndWithoutNewAttributes) {
    // Blanks and tabs go, at the ends and in between; the dot and the lower case stay.
    EXPECT_EQ(normaliseVatNumber(" gb 175\t2692.355 "), "gb1752692.355");
    DocumentText t = textOf(kParties);
    // The blanks are removed by the caller before the edit. The stored value is replaced as a
    // whole, so its old spacing goes too, though only the last digit differs.
    ASSERT_EQ(editPartyBox(t, 5, "GB 175 2692 355", normaliseVatNumber("GB 175 2692 356")), PartyEditOutcome::Written);
    EXPECT_EQ(t.line(16), "        <cbc:CompanyID>GB1752692356</cbc:CompanyID>");
    // Attributes stay as they are, and no other line changes.
    DocumentText s = textOf(kParties);
    // Only the text between the tags is replaced; the opening tag keeps its `schemeID`.
    s.replace(16, "        <cbc:CompanyID schemeID=\"BE:VAT\">BE0123</cbc:CompanyID>");
    ASSERT_EQ(editPartyBox(s, 5, "BE0123", "BE0456"), PartyEditOutcome::Written);
    EXPECT_EQ(s.line(16), "        <cbc:CompanyID schemeID=\"BE:VAT\">BE0456</cbc:CompanyID>");
}

TEST(PartyEditTest, ChangesWithoutAPlaceAreRefusedAndChangeNothing) {
    struct Case {
        int box;
        const char* shown;
        const char* typed;
    };
    // The customer has no tax scheme, postal zone or city; the second text has no parties at all.
    const Case cases[] = {{10, "", "NL123"}, {8, "", "1000"}, {9, "", "Brussel"}};
    for (const Case& c : cases) {
        DocumentText t = textOf(kParties);
        EXPECT_EQ(editPartyBox(t, c.box, c.shown, c.typed), PartyEditOutcome::PlaceNotFound) << c.box;
        EXPECT_EQ(t.lines(), kParties);
    }
    // There is a Name element here, but outside any party. Without a party even the name boxes are
    // refused, since there is nothing to insert a PartyName into.
    DocumentText none = textOf({"<?xml version=\"1.0\"?>", "<VATConsignment>", "<Name>X</Name>", "</VATConsignment>"});
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(editPartyBox(none, n, "X", "Y"), PartyEditOutcome::PlaceNotFound);

    // A name spread over lines is not rewritten in place.
    DocumentText spread = textOf(kParties);
    spread.replace(6, "        <cbc:Name>Linden");
    spread.insert(7, "hof</cbc:Name>");
    const auto before = spread.lines();
    EXPECT_EQ(editPartyBox(spread, 1, "Linden\nhof", "X"), PartyEditOutcome::PlaceNotFound);
    EXPECT_EQ(spread.lines(), before);
}

TEST(PartyEditTest, EditsAreWrittenInTheDeclaredEncoding) {
    // "Liège" in ISO-8859-1 bytes; the euro sign cannot be held and becomes a reference.
    Lines latin = kParties;
    latin[0] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    latin[12] = "        <cbc:CityName>Li\xE8ge</cbc:CityName>";
    DocumentText t = textOf(latin);
    // Values come out as UTF-8 whatever the document declares, and the shown and typed texts are
    // given in UTF-8 too.
    EXPECT_EQ(findPartyPlaces(t, Party::Supplier).city->value, "Li\xC3\xA8ge");
    ASSERT_EQ(editPartyBox(t, 4, "Li\xC3\xA8ge", "Li\xC3\xA8ge \xE2\x82\xAC"), PartyEditOutcome::Written);
    // The whole value is encoded again: è returns to its single byte, while the euro sign, U+20AC,
    // becomes 8364.
    EXPECT_EQ(t.line(12), "        <cbc:CityName>Li\xE8ge &#8364;</cbc:CityName>");

    latin[0] = "<?xml version='1.0' encoding='windows-1252'?>";
    DocumentText w = textOf(latin);
    ASSERT_EQ(editPartyBox(w, 4, "Li\xC3\xA8ge", "\xE2\x82\xAC \xC5\x81"), PartyEditOutcome::Written);
    // Windows-1252 has the euro sign as byte 80 hex, so it needs no reference here; Ł, U+0141, is
    // not in that set and becomes 321. The declaration is recognised in single quotes and lower
    // case.
    EXPECT_EQ(w.line(12), "        <cbc:CityName>\x80 &#321;</cbc:CityName>");

    latin[0] = "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>";
    DocumentText a = textOf(latin);
    ASSERT_EQ(editPartyBox(a, 1, "Lindenhof", "Caf\xC3\xA9"), PartyEditOutcome::Written);
    // Under US-ASCII even é, U+00E9, has to be written as a reference, 233.
    EXPECT_EQ(a.line(6), "        <cbc:Name>Caf&#233;</cbc:Name>");
}
