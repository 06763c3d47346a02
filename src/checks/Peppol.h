#pragma once
// The PEPPOL BIS Billing 3.0 rule set (release 3.0.19, May 2025): the
// PEPPOL-EN16931-R…, -CL…, -P… and -F… rules, the identifier checks
// PEPPOL-COMMON-R…, and the national rules of the release (DE, DK, GR, IS,
// IT, NL, NO, SE), each applied only where the release applies it (the
// seller's or buyer's country). Identifiers, severities and conditions are
// PEPPOL's; the conditions are written here in C++ and the messages in our
// own words.

#include "checks/Rules.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivora {

const RuleSet& peppolRuleSet();

void addPeppolRules(std::vector<Rule>& rules);
void addPeppolNationalRules(std::vector<Rule>& rules);

// What several PEPPOL rules read from the document once: the business process
// number and the countries the national rules are chosen by.
struct PeppolFacts {
    explicit PeppolFacts(const RuleDocument& d);
    std::string profile;                    // "01" …, or "Unknown"
    std::string supplierCountry;            // VAT prefix, else the tax representative's, else the address; "XX"
    std::string customerCountry;            // VAT prefix, else the address; "XX"
    std::string accountingSupplierCountry;  // VAT prefix, else the address; "XX"
    bool supplierDE = false, customerDE = false;  // the postal address's country
    bool supplierNL = false, customerNL = false, taxRepresentativeNL = false;
    std::string supplierAddressCountry;  // the country code as written (the Danish and Icelandic rules compare it so)
    std::string customerAddressCountry;
    bool supplierAddressSE = false, customerAddressSE = false;
    bool swedishSupplierWithVat = false;  // Swedish address and a VAT identifier starting with SE
    bool supplierAddressGR = false;
    // Document-level values rules on many elements compare with (read once: a
    // document's top level can hold tens of thousands of lines).
    std::optional<std::string_view> documentCurrency;  // cbc:DocumentCurrencyCode as written
    El invoicePeriodStart = kNoEl, invoicePeriodEnd = kNoEl;
    bool hasOrderReferenceId = false;
    bool hasPrecedingInvoiceId = false;  // cac:BillingReference/cac:InvoiceDocumentReference/cbc:ID
};

} // namespace kivora
