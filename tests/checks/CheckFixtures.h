/*
 * Supplies tests with a known good document to start from: edited() makes one change to a copy,
 * checkXml() runs the rules over the result, and errorIds() or fired() tells which rules
 * responded. Since the unedited invoice raises nothing, whatever a test finds comes from its own
 * edit.
 */
#pragma once
// A small invoice that passes every EN 16931 rule, and helpers to check edited
// copies of it.

#include "checks/Check.h"
#include "checks/En16931.h"
#include "documents/XmlTree.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace kivora::fixtures {

// The amounts depend on each other: 2 pieces at 50.00 give 100.00, 21% of that is 21.00, and
// together they are 121.00. Changing one alone breaks a sum, so a change here must keep them in
// step. Tests also search this text literally, spaces and line breaks included.
inline const std::string kValidInvoice = R"(<?xml version="1.0" encoding="UTF-8"?>
<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2" xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2" xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">
<cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0</cbc:CustomizationID><cbc:ProfileID>urn:fdc:peppol.eu:2017:poacc:billing:01:1.0</cbc:ProfileID>
<cbc:ID>INV-1</cbc:ID>
<cbc:IssueDate>2024-03-01</cbc:IssueDate>
<cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>
<cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode><cbc:BuyerReference>PO-7</cbc:BuyerReference>
<cac:AccountingSupplierParty><cac:Party><cbc:EndpointID schemeID="0208">0123456749</cbc:EndpointID>
<cac:PostalAddress><cac:Country><cbc:IdentificationCode>BE</cbc:IdentificationCode></cac:Country></cac:PostalAddress>
<cac:PartyTaxScheme><cbc:CompanyID>BE0123456749</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>
<cac:PartyLegalEntity><cbc:RegistrationName>Seller</cbc:RegistrationName></cac:PartyLegalEntity>
</cac:Party></cac:AccountingSupplierParty>
<cac:AccountingCustomerParty><cac:Party><cbc:EndpointID schemeID="0208">0987654394</cbc:EndpointID>
<cac:PostalAddress><cac:Country><cbc:IdentificationCode>BE</cbc:IdentificationCode></cac:Country></cac:PostalAddress>
<cac:PartyLegalEntity><cbc:RegistrationName>Buyer</cbc:RegistrationName></cac:PartyLegalEntity>
</cac:Party></cac:AccountingCustomerParty>
<cac:TaxTotal>
<cbc:TaxAmount currencyID="EUR">21.00</cbc:TaxAmount>
<cac:TaxSubtotal>
<cbc:TaxableAmount currencyID="EUR">100.00</cbc:TaxableAmount>
<cbc:TaxAmount currencyID="EUR">21.00</cbc:TaxAmount>
<cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory>
</cac:TaxSubtotal>
</cac:TaxTotal>
<cac:LegalMonetaryTotal>
<cbc:LineExtensionAmount currencyID="EUR">100.00</cbc:LineExtensionAmount>
<cbc:TaxExclusiveAmount currencyID="EUR">100.00</cbc:TaxExclusiveAmount>
<cbc:TaxInclusiveAmount currencyID="EUR">121.00</cbc:TaxInclusiveAmount>
<cbc:PayableAmount currencyID="EUR">121.00</cbc:PayableAmount>
</cac:LegalMonetaryTotal>
<cac:InvoiceLine>
<cbc:ID>1</cbc:ID>
<cbc:InvoicedQuantity unitCode="C62">2</cbc:InvoicedQuantity>
<cbc:LineExtensionAmount currencyID="EUR">100.00</cbc:LineExtensionAmount>
<cac:Item><cbc:Name>Widget</cbc:Name>
<cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:ClassifiedTaxCategory>
</cac:Item>
<cac:Price><cbc:PriceAmount currencyID="EUR">50.00</cbc:PriceAmount></cac:Price>
</cac:InvoiceLine>
</Invoice>)";

// The text with `from` (which must occur) replaced by `to`.
inline std::string edited(std::string text, const std::string& from, const std::string& to) {
    // Only the first occurrence is replaced: 21.00 alone would change the document's tax total and
    // leave the subtotal as it was. A longer text, with the surrounding tags, reaches a later one.
    const std::size_t at = text.find(from);
    // Without this, a text that no longer occurs would leave the invoice unedited, and a test
    // expecting no finding would pass for nothing.
    if (at == std::string::npos) throw std::logic_error("fixture has no " + from);
    return text.replace(at, from.size(), to);
}

// Only the EN 16931 rules are run, so findings of other rule sets cannot appear in the report.
inline CheckReport checkXml(const std::string& xml) { return checkDocument(XmlTree::parse(xml), {&en16931RuleSet()}); }

// Keeps the order of the findings and repeats an id for each time its rule fired; warnings are
// left out.
inline std::vector<std::string> errorIds(const CheckReport& r) {
    std::vector<std::string> ids;
    for (const Finding& f : r.findings())
        if (f.severity == Severity::Error) ids.push_back(f.id);
    return ids;
}

// Counts a finding of whatever severity, so a rule that only warns is found here but not by
// errorIds().
inline bool fired(const CheckReport& r, const std::string& id) {
    // Held in one variable so that begin() and end() belong to the same list.
    const auto all = r.findings();
    return std::any_of(all.begin(), all.end(), [&](const Finding& f) { return f.id == id; });
}

} // namespace kivora::fixtures
