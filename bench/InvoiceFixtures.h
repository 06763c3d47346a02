#pragma once
// Generated invoices for the benchmarks: a UBL invoice with a given number of
// lines of about 800 bytes each (20 000 lines: 16 MB, about 600 000 tree nodes).

#include <filesystem>
#include <fstream>
#include <string>

namespace kivora::bench {

inline const char* const kInvoiceHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
    "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
    "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n"
    "  <cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0</cbc:CustomizationID>\n"
    "  <cbc:ID>INV-2026-0001</cbc:ID>\n";

inline std::string invoiceLine(int k) {
    return "  <cac:InvoiceLine>\n    <cbc:ID>" + std::to_string(k) +
           "</cbc:ID>\n    <cbc:Note>Delivered to the second floor, room 2.14</cbc:Note>\n"
           "    <cbc:AccountingCost>Project 4711</cbc:AccountingCost>\n"
           "    <cac:OrderLineReference><cbc:LineID>" + std::to_string(k) + "</cbc:LineID></cac:OrderLineReference>\n"
           "    <cbc:InvoicedQuantity unitCode=\"C62\">2</cbc:InvoicedQuantity>\n"
           "    <cbc:LineExtensionAmount currencyID=\"EUR\">20.00</cbc:LineExtensionAmount>\n"
           "    <cac:Item>\n      <cbc:Description>Paper, white, A4, 80 g</cbc:Description>\n"
           "      <cbc:Name>Paper</cbc:Name>\n      <cac:ClassifiedTaxCategory>\n        <cbc:ID>S</cbc:ID>\n"
           "        <cbc:Percent>21</cbc:Percent>\n        <cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme>\n"
           "      </cac:ClassifiedTaxCategory>\n    </cac:Item>\n    <cac:Price>\n"
           "      <cbc:PriceAmount currencyID=\"EUR\">10.00</cbc:PriceAmount>\n"
           "      <cbc:BaseQuantity unitCode=\"C62\">1</cbc:BaseQuantity>\n    </cac:Price>\n  </cac:InvoiceLine>\n";
}

inline std::string invoiceWithLines(int lines) {
    std::string doc = kInvoiceHead;
    for (int k = 1; k <= lines; ++k) doc += invoiceLine(k);
    doc += "</Invoice>\n";
    return doc;
}

// Writes the bytes to the temporary folder under name and returns the path.
inline std::string writeFixture(const std::string& name, const std::string& bytes) {
    const auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

} // namespace kivora::bench
