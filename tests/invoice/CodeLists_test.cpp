/*
 * Checks the code tables and the functions that look things up in them. The first test walks each
 * table as a whole, and the later ones lean on it: once each listed code is known to have a name
 * in four languages, asking for the English name is enough to show that a code is listed. Fixed
 * examples then cover the name lookups, credit note types, currency decimals and language choice.
 * The last test turns to sample documents, reading each one into an Invoice and collecting the
 * codes that get no name.
 */
#include "invoice/CodeLists.h"

#include "base/Files.h"
#include "invoice/Invoice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

using namespace kivora;

TEST(CodeLists, EveryListIsOrderedWithEachCodeOnceAndNamedInEveryLanguage) {
    const std::pair<const char*, std::span<const CodeName>> lists[] = {
        {"document types", documentTypeCodes()}, {"units", unitCodes()},         {"payment means", paymentMeansCodes()},
        {"VAT categories", vatCategoryCodes()},  {"countries", countryCodes()}, {"currencies", currencyCodes()},
    };
    for (const auto& [what, list] : lists) {
        // The label joins each failure of this pass, since the checks below name at most a code
        // and not its list.
        SCOPED_TRACE(what);
        // ASSERT leaves the whole test, so an empty list also keeps the lists after it from being
        // checked.
        ASSERT_FALSE(list.empty());
        for (std::size_t i = 0; i < list.size(); ++i) {
            const CodeName& c = list[i];
            if (i > 0) {
                EXPECT_LT(list[i - 1].code, c.code);  // ordered, so no code twice
            }
            for (const Language l : {Language::En, Language::Nl, Language::Fr, Language::De})
                EXPECT_FALSE(c.in(l).empty()) << c.code;
            // Compares addresses, not contents: findCode must return the element inside the list
            // itself, so a copy with equal fields would fail.
            EXPECT_EQ(findCode(list, c.code), &c);
        }
    }
    // Exact counts, so adding or dropping a code in the table means changing the number here too:
    // 249 ISO codes plus 2 make 251.
    EXPECT_EQ(countryCodes().size(), 251u);  // ISO 3166-1 and PEPPOL's 1A and XI
    EXPECT_EQ(vatCategoryCodes().size(), 10u);
}

TEST(CodeLists, NamesByCodeAndLanguage) {
    struct Case {
        // A plain function pointer lets one table drive all six lookups, which share this
        // signature.
        std::string_view (*lookup)(std::string_view, Language);
        const char* code;
        Language language;
        const char* name;
    };
    // Rows with an empty name are codes that must not be found. They show that matching is exact:
    // "hur" and "be" fail on case, " BE" on its blank and "030" on its leading zero, though HUR,
    // BE and 30 are listed.
    const Case cases[] = {
        {documentTypeName, "380", Language::En, "Invoice"},
        {documentTypeName, "381", Language::Nl, "Creditnota"},
        {documentTypeName, "384", Language::Fr, "Facture rectificative"},
        {documentTypeName, "389", Language::En, "Self-billed invoice"},
        {documentTypeName, "326", Language::De, "Teilrechnung"},
        {documentTypeName, "386", Language::Nl, "Voorschotfactuur"},
        {documentTypeName, "999", Language::En, ""},
        {unitName, "HUR", Language::Nl, "uur"},
        {unitName, "C62", Language::De, "Stück"},
        {unitName, "KWH", Language::Fr, "kilowattheure"},
        {unitName, "XBX", Language::En, "box"},
        {unitName, "hur", Language::En, ""},
        {paymentMeansName, "30", Language::En, "Credit transfer"},
        {paymentMeansName, "58", Language::Nl, "SEPA-overschrijving"},
        {paymentMeansName, "59", Language::De, "SEPA-Lastschrift"},
        {paymentMeansName, "ZZZ", Language::Fr, "Défini d'un commun accord"},
        {paymentMeansName, "030", Language::En, ""},
        {vatCategoryName, "S", Language::En, "Standard rate"},
        {vatCategoryName, "AE", Language::Nl, "Btw verlegd"},
        {vatCategoryName, "K", Language::Fr, "Livraison intracommunautaire de biens et services exonérée (EEE)"},
        {vatCategoryName, "AA", Language::En, ""},
        {countryName, "BE", Language::Nl, "België"},
        {countryName, "DE", Language::Fr, "Allemagne"},
        {countryName, "NL", Language::De, "Niederlande"},
        {countryName, "XI", Language::En, "Northern Ireland"},
        {countryName, "be", Language::Nl, ""},
        {countryName, " BE", Language::Nl, ""},
        {currencyName, "EUR", Language::De, "Euro"},
        {currencyName, "GBP", Language::Nl, "Brits pond"},
        {currencyName, "CHF", Language::Fr, "franc suisse"},
        {currencyName, "BEF", Language::En, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.lookup(c.code, c.language), c.name) << c.code;
}

TEST(CodeLists, PeppolCommonUnitsAreNamed) {
    for (const char* unit : {"C62", "H87", "EA", "HUR", "DAY", "KGM", "MTR", "LTR", "KWH", "MON", "ANN", "WEE", "MIN",
                             "SEC", "TNE", "MTK", "MTQ", "KMT", "GRM", "XPP", "XBX", "SET", "PR", "LS", "ZZ"})
        EXPECT_FALSE(unitName(unit, Language::En).empty()) << unit;
}

TEST(CodeLists, CreditNoteTypesMinorUnitsAndLanguages) {
    for (const char* code : {"381", "81", "83", "261", "396", "532"}) EXPECT_TRUE(isCreditNoteTypeCode(code)) << code;
    // Ordinary invoice types are refused, and so are empty text and 381 with a blank before it, as
    // nothing is trimmed.
    for (const char* code : {"380", "384", "389", "326", "", " 381"}) EXPECT_FALSE(isCreditNoteTypeCode(code)) << code;

    EXPECT_EQ(currencyMinorUnits("EUR"), 2);
    // Zero is a real answer here and differs from nullopt, which stands for a code without a known
    // number of decimals.
    EXPECT_EQ(currencyMinorUnits("JPY"), 0);
    EXPECT_EQ(currencyMinorUnits("KWD"), 3);
    EXPECT_EQ(currencyMinorUnits("CLF"), 4);
    EXPECT_EQ(currencyMinorUnits("XAU"), std::nullopt);
    EXPECT_EQ(currencyMinorUnits("eur"), std::nullopt);
    EXPECT_EQ(currencyMinorUnits("ZZZ"), std::nullopt);

    // Unlike the currency lookup, this one ignores case. What it doesn't know becomes English, and
    // the whole text must match: "NLD" isn't taken for Dutch because of its first two letters.
    EXPECT_EQ(codeListLanguage("NL"), Language::Nl);
    EXPECT_EQ(codeListLanguage("fr"), Language::Fr);
    EXPECT_EQ(codeListLanguage("De"), Language::De);
    EXPECT_EQ(codeListLanguage("EN"), Language::En);
    EXPECT_EQ(codeListLanguage("ES"), Language::En);
    EXPECT_EQ(codeListLanguage("NLD"), Language::En);
}

// The codes real EN 16931 documents of the corpus use all have names.
TEST(CodeLists, CodesOfTheEn16931CorpusDocumentsAreNamed) {
    namespace fs = std::filesystem;
    // A set, so a code missing from many documents is reported once.
    std::set<std::string> missing;
    int documents = 0;
    for (const char* folder : {"ubl-invoice", "ubl-creditnote", "ubl-with-pdf"}) {
        // The iterator throws when the folder doesn't exist, which fails the test instead of
        // skipping the folder.
        for (const auto& entry : fs::directory_iterator(fs::path(KIVORA_SHARED) / "corpus" / folder)) {
            const XmlTree tree = XmlTree::parse(readFileBytes(entry.path()));
            const Invoice inv = readInvoice(tree);
            // The prefix is 18 characters long, so the number must change along with the literal.
            // Longer identifiers such as "urn:cen.eu:en16931:2017#compliant" pass; other documents
            // are skipped and not counted.
            if (inv.customizationId.text.substr(0, 18) != "urn:cen.eu:en16931") continue;
            ++documents;
            const auto need = [&](std::string_view (*lookup)(std::string_view, Language), std::string_view code) {
                // An empty code means the document leaves the term out, which is no fault of the
                // tables. The set keeps its own copy of the text because inv is gone after this
                // pass.
                if (!code.empty() && lookup(code, Language::En).empty()) missing.insert(std::string(code));
            };
            need(documentTypeName, inv.typeCode.text);
            need(currencyName, inv.currency.text);
            need(countryName, inv.seller.address.country.text);
            need(countryName, inv.buyer.address.country.text);
            for (const PaymentInstructions& p : inv.payments) need(paymentMeansName, p.meansCode.text);
            for (const VatBreakdown& v : inv.vatBreakdown) need(vatCategoryName, v.category.text);
            for (const InvoiceLine& l : inv.lines) {
                // A quantity without a unit becomes empty text, which need skips.
                need(unitName, l.quantity.unit.value_or(""));
                need(vatCategoryName, l.vat.category.text);
            }
        }
    }
    // Without this minimum the test would pass with nothing checked, for instance if the filter
    // above skipped every document.
    EXPECT_GT(documents, 40);
    // The lambda is called on the spot, but only when the check fails, to join the missing codes
    // into one message.
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string all;
        for (const std::string& m : missing) all += m + " ";
        return all;
    }();
}
