#pragma once
// The code lists the readable invoice needs, with their names in the four
// interface languages: document types (UNTDID 1001, the EN 16931 invoice and
// credit note subsets), units of measure (UN/ECE Recommendation 20, with the
// Recommendation 21 package codes, the ones invoices use), payment means
// (UNTDID 4461), VAT categories (UNTDID 5305 as EN 16931 uses it), countries
// (ISO 3166-1 alpha-2, with PEPPOL's 1A for Kosovo and XI for Northern Ireland)
// and currencies (ISO 4217, with their minor units).
//
// Codes are compared exactly as written (case-sensitive, no trimming); an
// unknown code gives an empty name, so the caller shows the code itself.

#include <optional>
#include <span>
#include <string_view>

namespace kivora {

enum class Language { En, Nl, Fr, De };

// The language of an interface language code ("NL", "fr", ...); English for
// any code without names here.
Language codeListLanguage(std::string_view code);

// One entry of a list: its code and its name in each language.
struct CodeName {
    std::string_view code;
    std::string_view en, nl, fr, de;
    std::string_view in(Language language) const;
};

// Each list, ordered by code (byte order), every code once.
std::span<const CodeName> documentTypeCodes();
std::span<const CodeName> unitCodes();
std::span<const CodeName> paymentMeansCodes();
std::span<const CodeName> vatCategoryCodes();
std::span<const CodeName> countryCodes();
std::span<const CodeName> currencyCodes();

// The entry of a code in a list, or nullptr.
const CodeName* findCode(std::span<const CodeName> list, std::string_view code);

std::string_view documentTypeName(std::string_view code, Language language);
std::string_view unitName(std::string_view code, Language language);
std::string_view paymentMeansName(std::string_view code, Language language);
std::string_view vatCategoryName(std::string_view code, Language language);
std::string_view countryName(std::string_view code, Language language);
std::string_view currencyName(std::string_view code, Language language);

// Whether a document type code is one of EN 16931's credit note types (381,
// 261, 396, ...) rather than an invoice type.
bool isCreditNoteTypeCode(std::string_view code);

// The number of decimals of a currency's minor unit (EUR 2, JPY 0, KWD 3);
// nothing for an unknown code or one without a minor unit (gold, XDR).
std::optional<int> currencyMinorUnits(std::string_view code);

} // namespace kivora
