#pragma once
// The two code tables of the UBL view: country codes to (Dutch) country names,
// and tax-category codes to the English caption texts shown (through Vertaal)
// beside the tax-category edit.

#include <string>
#include <string_view>

namespace kivora {

// LandNaam (country name): the name for an ISO 3166-1 two-letter code, looked up
// after upper-casing its ASCII letters; empty text for a code not in the table.
// Blanks count, so " BE" finds nothing.
std::string LandNaam(std::string_view code);

// The caption text (a translation key) for a tax-category code of UN/CEFACT list
// 5305, compared exactly and case-sensitively; empty for any other code.
std::string_view taxCategoryText(std::string_view code);

} // namespace kivora
