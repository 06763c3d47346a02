/*
 * Turns VAT consignment XML into an XmlTree, hands it to readVatConsignment and checks the view
 * that comes back. The view carries the results of two passes: one fills the edit fields,
 * captions, memo, amounts and flags, the other writes a row of cells for each declaration. The
 * passes match names and values by different rules, so several tests check both on the same input.
 * Cells are addressed by fixed column index or by a grid number looked up in kVatColumnTitles, so
 * the title order is what the other tests build on.
 */
#include "documents/VatReader.h"

#include "../TestFiles.h"

#include <gtest/gtest.h>


using namespace kivora;

namespace {

// Loads a file from the vat folder under KIVORA_FIXTURES, which must be defined when compiling.
XmlTree parseFixture(const std::string& name) {
    return XmlTree::parse(kivora::testing::readFile(std::string(KIVORA_FIXTURES) + "/vat/" + name));
}

VatConsignmentView read(const std::string& xml) { return readVatConsignment(XmlTree::parse(xml)); }

// Copies the cell into a std::string, so the result does not depend on the row's own storage and
// compares directly with literals.
std::string col(const VatDeclarationRow& row, int column) { return std::string(row.cell(column)); }

// Searches the titles of the grid columns only, by exact text: "54" gives 27, while "00" would not
// find "0". An unknown number gives -1, which the callers pass straight to cell(), so ask only for
// numbers that have a title.
int gridCol(std::string_view gridNumber) {
    for (int c = kVatFirstGridColumn; c <= kVatLastGridColumn; ++c)
        if (kVatColumnTitles[static_cast<std::size_t>(c)] == gridNumber) return c;
    return -1;
}

} // namespace

TEST(VatReader, ColumnTitlesAndGridOrder) {
    EXPECT_EQ(kVatColumnTitles[0], "Seq");
    EXPECT_EQ(kVatColumnTitles[8], "Jaar");
    const char* grids[] = {"0",  "1",  "2",  "3",  "44", "45", "46", "47", "48", "49", "81", "82", "83", "84", "85",
                           "86", "87", "88", "54", "55", "56", "57", "61", "63", "65", "59", "62", "64", "66"};
    // The 29 grid titles fill columns 9 to 37 in form order, not numeric order: "88" is column 26,
    // "54" is 27 and "66" is 37. Moving one title shifts the cells that the other tests expect.
    for (int k = 0; k < 29; ++k) EXPECT_EQ(kVatColumnTitles[static_cast<std::size_t>(9 + k)], grids[k]);
    EXPECT_EQ(kVatColumnTitles[38], "ClientListing");
    EXPECT_EQ(kVatColumnTitles[41], "Reference");
}

TEST(VatReader, OneDeclarationFirstPassAndRow) {
    const VatConsignmentView v = readVatConsignment(parseFixture("one-declaration.xml"));

    // Indexes 6 to 10 hold the representative and 1, 4 and 5 the declarant. Both have a name and a
    // city, so a mix-up between the two blocks shows up here.
    EXPECT_EQ(v.edit[10], "0123456749");
    EXPECT_EQ(v.edit[6], "Boekhoudkantoor Lindeboom BV");
    EXPECT_EQ(v.edit[7], "Kerkstraat 41");
    EXPECT_EQ(v.edit[8], "2000");
    EXPECT_EQ(v.edit[9], "Antwerpen");
    EXPECT_EQ(v.edit[5], "0987654312");
    EXPECT_EQ(v.edit[1], "Bakkerij De Korenaar");
    // The blank before GENT belongs to the value and is not trimmed. In the memo it follows the
    // blank of the separator, which gives two blanks after "ic:CITY:".
    EXPECT_EQ(v.edit[4], " GENT");
    EXPECT_EQ(v.taxCategoryCaption, "Document Reference: mand-2024-07");
    const std::vector<std::string> memo = {
        "ic:RepresentativeID: 0123456749", "ic:Name: Boekhoudkantoor Lindeboom BV", "ic:Street: Kerkstraat 41",
        "ic:Postcode: 2000",               "ic:CITY: Antwerpen",                    "ic:VATNumber: 0987654312",
        "ic:Name: Bakkerij De Korenaar",   "ic:Street: Marktplein 3",               "ic:Postcode: 9000",
        "ic:CITY:  GENT",                  "ic:RepresentativeReference: mand-2024-07",
        "ic:Quarter: 3",                   "ic:Year: 2024",                         "ClientListingNihil: yes"};
    EXPECT_EQ(v.memo.lines(), memo);

    // Grid numbers as written, a leading zero kept.
    const std::vector<std::pair<std::string, std::string>> amounts = {
        {"00", "120.00"}, {"03", "75.10"}, {"54", "25.20"}, {"71", "25.20"}};
    EXPECT_EQ(v.amounts, amounts);
    EXPECT_EQ(v.periodCaption, "Kwartaal:");
    EXPECT_EQ(v.periodValue, "3");
    EXPECT_EQ(v.year, "2024");
    EXPECT_FALSE(v.clientListingNil);  // "yes" is not "YES"
    EXPECT_TRUE(v.restitution);
    EXPECT_FALSE(v.payment);

    // Fatal on a mismatch, because the next line indexes the vector.
    ASSERT_EQ(v.declarations.size(), 1u);
    const VatDeclarationRow& r = v.declarations[0];
    EXPECT_EQ(col(r, 0), "1");
    EXPECT_EQ(col(r, 1), "0987654312");
    EXPECT_EQ(col(r, 2), "Bakkerij De Korenaar");
    EXPECT_EQ(col(r, 3), "Marktplein 3");
    EXPECT_EQ(col(r, 4), "9000");
    EXPECT_EQ(col(r, 5), " GENT");
    EXPECT_EQ(col(r, 6), "3");
    EXPECT_EQ(col(r, 7), "");
    EXPECT_EQ(col(r, 8), "2024");
    // "00" and "03" match no GRIDNUMBER="n" keyword; 71 has no column.
    EXPECT_EQ(col(r, gridCol("0")), "");
    EXPECT_EQ(col(r, gridCol("3")), "");
    EXPECT_EQ(col(r, gridCol("54")), "25.20");
    // Walks over the other grid columns to prove that 00, 03 and 71, which are present in the
    // amounts list, did not end up in a neighbouring cell.
    for (int c = kVatFirstGridColumn; c <= kVatLastGridColumn; ++c)
        if (c != gridCol("54")) {
            EXPECT_EQ(col(r, c), "") << c;
        }
    // The cell keeps the text as written, "yes", although the flag of the first pass is false for
    // the same element.
    EXPECT_EQ(col(r, 38), "yes");
    EXPECT_EQ(col(r, 39), "YES");
    EXPECT_EQ(col(r, 40), "NO");
    EXPECT_EQ(col(r, 41), "DECL-Q3A");
}

TEST(VatReader, TwoDeclarationsWithoutPrefixes) {
    const VatConsignmentView v = readVatConsignment(parseFixture("two-declarations.xml"));

    // The first pass reads the first declarant and the first declaration only.
    EXPECT_EQ(v.edit[1], "Atelier Vanderhaegen");
    EXPECT_EQ(v.edit[6], "Fiduciaire Meuse SPRL");
    // A missing part leaves the optional unset, which is distinct from an empty string.
    EXPECT_FALSE(v.edit[7].has_value());
    EXPECT_FALSE(v.taxCategoryCaption.has_value());
    EXPECT_EQ(v.amounts.size(), 2u);
    EXPECT_EQ(v.periodValue, "1");
    // The second declaration has YES in columns 38 and 40, yet both flags stay false, since they
    // come from the first declaration.
    EXPECT_FALSE(v.clientListingNil);
    EXPECT_FALSE(v.payment);

    ASSERT_EQ(v.declarations.size(), 2u);
    const VatDeclarationRow& a = v.declarations[0];
    const VatDeclarationRow& b = v.declarations[1];
    EXPECT_EQ(col(a, 0), "1");
    EXPECT_EQ(col(a, 2), "Atelier Vanderhaegen");
    EXPECT_EQ(col(a, gridCol("1")), "500.00");
    EXPECT_EQ(col(a, 41), "");
    EXPECT_EQ(col(b, 0), "2");
    // Column 6 is the quarter and column 7 the month. This declaration is monthly, so the quarter
    // cell stays empty.
    EXPECT_EQ(col(b, 6), "");
    EXPECT_EQ(col(b, 7), "11");
    EXPECT_EQ(col(b, 8), "2025");
    // The name has 23 characters before the 120 x's, 143 in all. The cell keeps the first 99, so
    // 76 x's remain.
    EXPECT_EQ(col(b, 2), ("Zeer lange handelsnaam " + std::string(120, 'x')).substr(0, 99));
    EXPECT_EQ(col(b, gridCol("0")), "10.00");
    EXPECT_EQ(col(b, gridCol("66")), "-3.50");
    EXPECT_EQ(col(b, gridCol("1")), "");
    EXPECT_EQ(col(b, 38), "YES");
    EXPECT_EQ(col(b, 39), "NO");
    EXPECT_EQ(col(b, 40), "YES");
    EXPECT_EQ(col(b, 41), "REF-B");
}

TEST(VatReader, GridNumberFromCaption) {
    // Pairs a caption, the element name with its attributes, with the expected result. In the
    // fourth case the text up to and including the first quote goes, then the second quote and the
    // blank after it, so X runs into GRIDNUMBER="5".
    const std::pair<const char*, const char*> cases[] = {
        {"ns2:Amount GridNumber=\"54\"", "54"},
        {"Amount GridNumber=\"00\"", "00"},
        {"Amount code=\"ab\"", "AB"},                            // upper caption
        {"Amount a=\"x\" GridNumber=\"5\"", "XGRIDNUMBER=\"5\""},  // only the first attribute is cut out
        {"Amount", "AMOUNT"},                                    // no quote: nothing removed
        {"Amount a=\"", ""},
    };
    for (const auto& [caption, expected] : cases) EXPECT_EQ(vatGridNumber(caption), expected) << caption;
}

TEST(VatReader, EveryPartOptional) {
    // Three ways for data to be absent: a bare root, a prefixed root with an unrelated element,
    // and the known elements present but empty. None may throw or leave a value behind.
    for (const char* xml : {"<VATConsignment/>", "<ns2:VATConsignment><Other>text</Other></ns2:VATConsignment>",
                            "<VATConsignment><Representative/><Declarant/><Period/><Data/>"
                            "<RepresentativeReference/><ClientListingNihil/></VATConsignment>"}) {
        const VatConsignmentView v = read(xml);
        for (const auto& e : v.edit) EXPECT_FALSE(e.has_value()) << xml;
        EXPECT_FALSE(v.taxCategoryCaption || v.periodCaption || v.periodValue || v.year) << xml;
        EXPECT_TRUE(v.memo.empty() && v.amounts.empty() && v.declarations.empty()) << xml;
        EXPECT_FALSE(v.clientListingNil || v.restitution || v.payment) << xml;
    }
}

TEST(VatReader, NamedNodesAndValues) {
    // The exact name wins over "ns2:" + name; found without children it is not used.
    VatConsignmentView v = read(
        "<VATConsignment><Period/><ns2:Period><ns2:Month>4</ns2:Month></ns2:Period>"
        "<Declarant><Name>Exact</Name></Declarant><ns2:Declarant><Name>Prefixed</Name></ns2:Declarant>"
        "</VATConsignment>");
    EXPECT_EQ(v.edit[1], "Exact");
    // The empty Period is chosen over ns2:Period and there is no second try, so the month 4 is
    // never read.
    EXPECT_FALSE(v.periodValue.has_value());

    // An element without text takes its value from the next caption, from byte 7.
    v = read("<VATConsignment><ns2:Period><ns2:Quarter/><ns2:Year>2024</ns2:Year></ns2:Period></VATConsignment>");
    EXPECT_EQ(v.periodCaption, "Kwartaal:");
    // The next caption is "ns2:Year". Counting bytes from one, the seventh is the "a", which
    // leaves "ar".
    EXPECT_EQ(v.periodValue, "ar");
    EXPECT_EQ(v.year, "2024");

    // A child matching several keywords sets each of them; the last match wins.
    v = read("<VATConsignment><Period><QuarterMonth>9</QuarterMonth></Period>"
             "<Representative><Name>A</Name><CityName>B</CityName></Representative></VATConsignment>");
    EXPECT_EQ(v.periodCaption, "Maand:");
    EXPECT_EQ(v.periodValue, "9");
    // Name sets this field to A, then CityName, which contains both Name and City, replaces it
    // with B and fills the city as well.
    EXPECT_EQ(v.edit[6], "B");
    EXPECT_EQ(v.edit[9], "B");
}

TEST(VatReader, RestitutionAndPaymentFromTheAskCaption) {
    // The two flags are expected from the first pass, the two strings from columns 39 and 40 of
    // the declaration's row.
    struct Case {
        const char* ask;
        bool restitution, payment;
        const char* col39;
        const char* col40;
    };
    // YESS shows that the whole value must match, as it sets neither flag nor cell. A missing
    // attribute leaves its cell empty rather than NO.
    const Case cases[] = {
        {"<Ask Payment=\"YES\" Restitution=\"NO\"/>", false, true, "NO", "YES"},
        {"<Ask Payment=\"no\" Restitution=\"yes\"/>", true, false, "YES", "NO"},  // read upper-cased
        {"<Ask Payment=\"YESS\"/>", false, false, "", ""},
        {"<Ask/>", false, false, "", ""},
        {"<ask Payment=\"YES\"/>", false, false, "", "YES"},  // "Ask" is case-sensitive, the columns are not
    };
    for (const Case& c : cases) {
        const VatConsignmentView v =
            read(std::string("<VATConsignment><Declaration SequenceNumber=\"1\">") + c.ask + "</Declaration></VATConsignment>");
        EXPECT_EQ(v.restitution, c.restitution) << c.ask;
        EXPECT_EQ(v.payment, c.payment) << c.ask;
        ASSERT_EQ(v.declarations.size(), 1u);
        EXPECT_EQ(col(v.declarations[0], 39), c.col39) << c.ask;
        EXPECT_EQ(col(v.declarations[0], 40), c.col40) << c.ask;
    }
    // Only the first caption containing "Ask" counts, whatever it is.
    const VatConsignmentView v = read("<VATConsignment><BigAsk Payment=\"NO\"/><Ask Payment=\"YES\"/></VATConsignment>");
    // BigAsk comes first and contains "Ask", so its NO decides and the later YES is ignored.
    EXPECT_FALSE(v.payment);
}

TEST(VatReader, DeclarationsPassTakesElementsOnly) {
    const VatConsignmentView v = read(
        "<VATConsignment>"
        "<Representative><Name>Before any declaration</Name></Representative>"
        "<Declaration SequenceNumber=\"1\">"
        "<Name>Acme</Name><Street>Name Street 1</Street><PostCode>9000</PostCode>"
        "<City> TESTCITY</City><CountryCode>BE</CountryCode>"
        "<Comment>SequenceNumber</Comment>"
        "</Declaration>"
        "<Declaration SequenceNumber=\"2\"><Name>Second</Name><ContactName>Jan</ContactName></Declaration>"
        "</VATConsignment>");
    // Two rows only: the text SequenceNumber inside Comment does not start another one, and the
    // Representative ahead of the first declaration does not get a row.
    ASSERT_EQ(v.declarations.size(), 2u);
    const VatDeclarationRow& a = v.declarations[0];
    // A text node mentioning NAME, CITY or SEQUENCENUMBER writes nothing.
    EXPECT_EQ(col(a, 2), "Acme");
    EXPECT_EQ(col(a, 3), "Name Street 1");
    // CountryCode comes after PostCode and must not replace it with BE.
    EXPECT_EQ(col(a, 4), "9000");
    EXPECT_EQ(col(a, 5), " TESTCITY");
    // Any element whose name holds a keyword counts: ContactName overwrites the name.
    EXPECT_EQ(col(v.declarations[1], 2), "Jan");
    EXPECT_EQ(col(v.declarations[1], 0), "2");
}

TEST(VatReader, MegabyteValuesAreCut) {
    const std::string big(1024 * 1024, 'z');
    const VatConsignmentView v = read("<VATConsignment><Declarant><Name>" + big +
                                      "</Name></Declarant><Declaration SequenceNumber=\"1\"><Name>" + big +
                                      "</Name></Declaration></VATConsignment>");
    // The limit of 99 characters holds in both passes, here for the edit field and below for the
    // row cell.
    EXPECT_EQ(v.edit[1], big.substr(0, 99));
    ASSERT_EQ(v.declarations.size(), 1u);
    EXPECT_EQ(col(v.declarations[0], 2), big.substr(0, 99));
}

TEST(VatReader, RowCellsOverwrite) {
    VatDeclarationRow row;
    EXPECT_EQ(row.cell(41), "");
    row.set(2, "Second");
    // Column 3 is written between two writes to column 2, so an overwrite that ran past its own
    // cell would damage "Street".
    row.set(3, "Street");
    row.set(2, "Jan");       // shorter: in place
    EXPECT_EQ(row.cell(2), "Jan");
    row.set(2, "Johanna Maria");  // longer: moved
    // Storing an empty string must read back like a cell that was never set, and must not disturb
    // the others.
    row.set(41, "");
    EXPECT_EQ(row.cell(2), "Johanna Maria");
    EXPECT_EQ(row.cell(3), "Street");
    EXPECT_EQ(row.cell(41), "");
}
