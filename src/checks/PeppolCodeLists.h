#pragma once
// The code lists the PEPPOL BIS Billing 3.0 rules check against, as release
// 3.0.19 (May 2025) writes them: its own editions, which differ from the
// EN 16931 lists in CodeLists.h in a few codes (ISO 4217; the EAS list is shorter).
// Membership is exact, on the value as the rule reads it.

#include <cstdint>
#include <span>
#include <string_view>

namespace kivora {

enum class PeppolCodeList : std::uint8_t {
    MimeCode,           // PEPPOL-EN16931-CL001
    AllowanceReason,    // PEPPOL-EN16931-CL002, UNCL 5189 subset
    ChargeReason,       // PEPPOL-EN16931-CL003, UNCL 7161
    InvoicePeriodCode,  // PEPPOL-EN16931-CL006, UNCL 2005 subset
    Currency,           // PEPPOL-EN16931-CL007, ISO 4217
    Eas,                // PEPPOL-EN16931-CL008, electronic address schemes
};

inline constexpr std::string_view kPeppolRelease = "3.0.19";

bool inPeppolCodeList(PeppolCodeList list, std::string_view code);
std::span<const std::string_view> peppolCodeListEntries(PeppolCodeList list);  // sorted, byte order

} // namespace kivora
