/*
 * Pins two lookups from short codes to display text: country codes, which match in either letter
 * case, and tax categories, which match exactly. Both give empty text for a code they do not know.
 */
#include "documents/CodeTables.h"

#include <gtest/gtest.h>

using namespace kivora;

TEST(CodeTables, CountryNamesAsTheProgramSpellsThem) {
    // Codes are neither trimmed nor cut to two letters: " BE" and "BEL" find nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"NL", "Nederland"}, {"nl", "Nederland"}, {"GR", "Griekenland"}, {"FI", "Finalnd"},
        {"be", "Belgi\xC3\xAB"}, {"IT", "Italie"}, {"RO", "Roemenie"}, {"AL", "Albanie"},
        {"US", "Verenigde Staten"}, {"AT", ""}, {"XX", ""}, {" BE", ""}, {"BEL", ""}, {"", ""},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(LandNaam(code), name) << code;
}

TEST(CodeTables, TaxCategoryTextsAreExactCaseSensitiveMatches) {
    const std::pair<const char*, const char*> cases[] = {
        {"S", "Standard high rate"}, {"AA", "Standard low rate"}, {"G", "Export"}, {"E", "Exempt"},
        {"Z", "Not subject to VTA - 0%"}, {"B", "Reverse charge"},
        {"s", ""}, {"AE", ""}, {"K", ""}, {"", ""}, {"S ", ""},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(taxCategoryText(code), text) << code;
}
