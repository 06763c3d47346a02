#include "checks/PeppolCodeLists.h"

#include "checks/CodeLists.h"

#include <algorithm>

namespace kivora {

namespace {

// PEPPOL BIS Billing 3.0, release 3.0.19.
// UNCL 2005 subset: invoice period description codes (3 codes)
constexpr std::string_view kInvoicePeriodCodes[] = {
    "3", "35", "432",
};
// ISO 4217 currency codes (178 codes)
constexpr std::string_view kCurrencies[] = {
    "AED", "AFN", "ALL", "AMD", "ANG", "AOA", "ARS", "AUD", "AWG", "AZN", "BAM", "BBD", "BDT", "BGN", "BHD", "BIF",
    "BMD", "BND", "BOB", "BOV", "BRL", "BSD", "BTN", "BWP", "BYN", "BZD", "CAD", "CDF", "CHE", "CHF", "CHW", "CLF",
    "CLP", "CNY", "COP", "COU", "CRC", "CUP", "CVE", "CZK", "DJF", "DKK", "DOP", "DZD", "EGP", "ERN", "ETB", "EUR",
    "FJD", "FKP", "GBP", "GEL", "GHS", "GIP", "GMD", "GNF", "GTQ", "GYD", "HKD", "HNL", "HTG", "HUF", "IDR", "ILS",
    "INR", "IQD", "IRR", "ISK", "JMD", "JOD", "JPY", "KES", "KGS", "KHR", "KMF", "KPW", "KRW", "KWD", "KYD", "KZT",
    "LAK", "LBP", "LKR", "LRD", "LSL", "LYD", "MAD", "MDL", "MGA", "MKD", "MMK", "MNT", "MOP", "MRU", "MUR", "MVR",
    "MWK", "MXN", "MXV", "MYR", "MZN", "NAD", "NGN", "NIO", "NOK", "NPR", "NZD", "OMR", "PAB", "PEN", "PGK", "PHP",
    "PKR", "PLN", "PYG", "QAR", "RON", "RSD", "RUB", "RWF", "SAR", "SBD", "SCR", "SDG", "SEK", "SGD", "SHP", "SLE",
    "SOS", "SRD", "SSP", "STN", "SVC", "SYP", "SZL", "THB", "TJS", "TMT", "TND", "TOP", "TRY", "TTD", "TWD", "TZS",
    "UAH", "UGX", "USD", "USN", "UYI", "UYU", "UYW", "UZS", "VED", "VES", "VND", "VUV", "WST", "XAF", "XAG", "XAU",
    "XBA", "XBB", "XBC", "XBD", "XCD", "XDR", "XOF", "XPD", "XPF", "XPT", "XSU", "XTS", "XUA", "XXX", "YER", "ZAR",
    "ZMW", "ZWG",
};
// Electronic Address Scheme (EAS) codes (92 codes)
constexpr std::string_view kEas[] = {
    "0002", "0007", "0009", "0037", "0060", "0088", "0096", "0097", "0106", "0130", "0135", "0142", "0147", "0151",
    "0154", "0158", "0170", "0177", "0183", "0184", "0188", "0190", "0191", "0192", "0193", "0194", "0195", "0196",
    "0198", "0199", "0200", "0201", "0202", "0203", "0204", "0205", "0208", "0209", "0210", "0211", "0212", "0213",
    "0215", "0216", "0217", "0218", "0221", "0225", "0230", "0235", "0240", "9910", "9913", "9914", "9915", "9918",
    "9919", "9920", "9922", "9923", "9924", "9925", "9926", "9927", "9928", "9929", "9930", "9931", "9932", "9933",
    "9934", "9935", "9936", "9937", "9938", "9939", "9940", "9941", "9942", "9943", "9944", "9945", "9946", "9947",
    "9948", "9949", "9950", "9951", "9952", "9953", "9957", "9959",
};

} // namespace

std::span<const std::string_view> peppolCodeListEntries(PeppolCodeList list) {
    switch (list) {
    // The release's mime codes and allowance and charge reasons are the
    // EN 16931 artefacts' own lists, code for code: one table each.
    case PeppolCodeList::MimeCode: return attachmentMimeCodes();
    case PeppolCodeList::AllowanceReason: return codeListEntries(CodeList::AllowanceReason);
    case PeppolCodeList::ChargeReason: return codeListEntries(CodeList::ChargeReason);
    case PeppolCodeList::InvoicePeriodCode: return kInvoicePeriodCodes;
    case PeppolCodeList::Currency: return kCurrencies;
    case PeppolCodeList::Eas: return kEas;
    }
    return {};
}

bool inPeppolCodeList(PeppolCodeList list, std::string_view code) {
    const auto entries = peppolCodeListEntries(list);
    return std::binary_search(entries.begin(), entries.end(), code);
}

} // namespace kivora
