#pragma once
// Identifier formats and check digits of the PEPPOL BIS Billing 3.0 rules
// (release 3.0.19): party identifiers by their ICD / EAS scheme, Greek tax
// numbers, Swedish organisation numbers and IBANs. Each takes the value as the
// rule reads it (white space already normalized where the rule normalizes it)
// and works on the characters as written: digits are only ASCII 0-9. Long
// numbers go through BigUnsigned, never through floating point.

#include <string_view>

namespace kivora {

bool allAsciiDigits(std::string_view s);  // false for ""

// GS1 GLN and any GS1 key (0088): digits only, weights 3,1,3,… from the right
// of the body, check digit last. Any length (a 24-digit key is checked exactly).
bool validGs1(std::string_view s);
// Norwegian organisation number (0192), nine digits, mod 11 with weights 2…7.
bool validNorwegianOrgNumber(std::string_view s);
// The mod 11 check itself, on digits (also used inside "NO…MVA" VAT numbers).
bool norwegianMod11(std::string_view digits);
// Danish CVR (0184): eight digits, or DK and eight digits (format only).
bool validDanishCvr(std::string_view s);
// Belgian enterprise number (0208): ten digits, the last two 97 - (first eight mod 97).
bool validBelgianEnterpriseNumber(std::string_view s);
// Italian IPA code (0201): six ASCII letters or digits.
bool validItalianIpaCode(std::string_view s);
// Italian tax code, codice fiscale (0210, 9907): 16 characters in the personal
// layout, or 11 characters readable as an integer.
bool validItalianTaxCode(std::string_view s);
// Italian VAT number (0211): when it starts with IT/it, eleven digits with a
// valid check digit; any other value passes.
bool validItalianVatNumber(std::string_view s);
// Swedish organisation number (0007): digits only, the tenth digit the Luhn
// check digit of the first nine.
bool validSwedishOrgNumber(std::string_view s);
// Australian Business Number (0151): eleven digits, weighted sum mod 89 = 0.
bool validAustralianBusinessNumber(std::string_view s);
// Greek tax number (TIN, AFM): the ninth character the check digit of the
// first eight (weights 256 … 2, mod 11 mod 10).
bool validGreekTin(std::string_view s);
// IBAN as the German rules read it: white space removed, two capital letters,
// two digits, up to thirty letters or digits, and mod 97 = 1 on the rearranged
// number.
bool validIban(std::string_view s);

// xs:integer lexical form (optional sign, digits), white space at the ends allowed.
bool castableAsInteger(std::string_view s);
// XPath number(): the text reads as an xs:double (not NaN).
bool readsAsNumber(std::string_view s);

} // namespace kivora
