#include "documents/CodeTables.h"

#include "base/Ascii.h"

#include <array>
#include <utility>

namespace kivora {

namespace {

using Row = std::pair<std::string_view, std::string_view>;

// Names as the program has always shown them, spellings included.
constexpr std::array<Row, 23> kCountries{{
    {"AL", "Albanie"},
    {"BE", "Belgi\xC3\xAB"},
    {"BY", "Wit-Rusland"},
    {"CH", "Zwitserland"},
    {"DE", "Duitsland"},
    {"DK", "Denemarken"},
    {"EE", "Estland"},
    {"ES", "Spanje"},
    {"IE", "Ierland"},
    {"IT", "Italie"},
    {"FI", "Finalnd"},
    {"FR", "Frankrijk"},
    {"GB", "Verenigd Koninkrijk"},
    {"GR", "Griekenland"},
    {"NL", "Nederland"},
    {"LU", "Luxemburg"},
    {"LV", "Letland"},
    {"PL", "Polen"},
    {"PT", "Portugal"},
    {"RO", "Roemenie"},
    {"RU", "Rusland"},
    {"SE", "Zweden"},
    {"US", "Verenigde Staten"},
}};

// Tested in this order. "VTA" is the caption's own spelling (the legend on the
// Invoice tab says "VAT"); the two are separate translation keys.
constexpr std::array<Row, 6> kTaxCategories{{
    {"S", "Standard high rate"},
    {"AA", "Standard low rate"},
    {"G", "Export"},
    {"E", "Exempt"},
    {"Z", "Not subject to VTA - 0%"},
    {"B", "Reverse charge"},
}};

} // namespace

std::string LandNaam(std::string_view code) {
    const std::string upper = upperAscii(code);
    for (const auto& [c, name] : kCountries)
        if (upper == c) return std::string(name);
    return {};
}

std::string_view taxCategoryText(std::string_view code) {
    for (const auto& [c, text] : kTaxCategories)
        if (code == c) return text;
    return {};
}

} // namespace kivora
