#pragma once
// The code lists of the EN 16931 rules (BR-CL-…), as the validation artefacts
// 1.3.16 define them (three of them shared with the readable invoice's tables). Membership is exact: the caller passes the value with its
// white space normalized, as the rules read it.

#include <cstdint>
#include <span>
#include <string_view>

namespace kivora {

enum class CodeList : std::uint8_t {
    InvoiceTypeCode,          // UNTDID 1001, invoice subset
    CreditNoteTypeCode,       // UNTDID 1001, credit note subset
    Currency,                 // ISO 4217
    ReferenceQualifier,       // UNTDID 1153
    Icd,                      // ISO/IEC 6523 ICD
    ItemClassification,       // UNTDID 7143
    Country,                  // ISO 3166-1 alpha-2 (+ 1A, XI)
    PaymentMeans,             // UNTDID 4461
    VatCategory,              // UNTDID 5305 subset
    AllowanceReason,          // UNTDID 5189
    ChargeReason,             // UNTDID 7161
    VatExemptionReason,       // VATEX
    Unit,                     // UN/ECE Rec 20 and 21
    ElectronicAddressScheme,  // CEF EAS
    TextSubject,              // UNTDID 4451
};

inline constexpr std::string_view kCodeListsRelease = "EN 16931 validation artefacts 1.3.16";

bool inCodeList(CodeList list, std::string_view code);
// The list's codes, sorted (byte order).
std::span<const std::string_view> codeListEntries(CodeList list);

// The two letters a VAT identifier starts with: an ISO 3166-1 code, or EL for Greece.
bool isVatCountryPrefix(std::string_view twoLetters);

// The mime codes an attachment (BT-125) may have.
bool isAttachmentMimeCode(std::string_view mimeCode);
std::span<const std::string_view> attachmentMimeCodes();  // sorted, byte order

} // namespace kivora
