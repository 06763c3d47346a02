/*
 * Builds UBL invoices in memory as plain text and can write them to disk for benchmarks that need
 * a path. Each builder starts from the same head, which leaves the Invoice element open, then
 * appends its content and closes the root last. The text depends on nothing but the arguments, so
 * repeated runs measure the same input. Nothing is cached here: a caller that needs a document
 * twice keeps it itself.
 */
#pragma once
// Generated invoices for the benchmarks: a UBL invoice with a given number of
// lines of about 800 bytes each (20 000 lines: 16 MB, about 600 000 tree nodes).

#include <filesystem>
#include <fstream>
#include <string>

namespace kivora::bench {

// The cac and cbc prefixes are declared only here, so the fragments appended after it cannot be
// parsed as namespaced XML on their own.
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

// About 20 MB: one 15 MB Base64 attachment line (not a real PDF) plus 5 MB of invoice lines.
inline std::string invoiceWith15MBAttachmentLine() {
    std::string doc = kInvoiceHead;
    doc += "  <cac:AdditionalDocumentReference>\n    <cbc:ID>1</cbc:ID>\n    <cac:Attachment>\n"
           "      <cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\" filename=\"a.pdf\">";
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64(15u << 20, 'A');
    // 7 is coprime to 64, so each run of 64 characters holds the whole alphabet once, and k / 64
    // shifts the next run by one: k = 0, 1, 2 give A, H, O and k = 64 gives B. The length, 15 728
    // 640, is a multiple of four, so no padding is needed.
    for (std::size_t k = 0; k < b64.size(); ++k) b64[k] = alphabet[(k * 7 + k / 64) & 63];
    doc += b64;
    doc += "</cbc:EmbeddedDocumentBinaryObject>\n    </cac:Attachment>\n  </cac:AdditionalDocumentReference>\n";
    // Lines are added until the text reaches 20 971 456 bytes, so it overshoots that by less than
    // one line before the closing tag.
    for (int k = 1; doc.size() < (20u << 20) - 64; ++k) doc += invoiceLine(k);
    return doc + "</Invoice>\n";
}

// Writes the bytes to the temporary folder under name and returns the path.
inline std::string writeFixture(const std::string& name, const std::string& bytes) {
    const auto path = std::filesystem::temp_directory_path() / name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is handed out. An existing file of that name is overwritten.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

} // namespace kivora::bench
