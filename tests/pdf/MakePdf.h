#pragma once
// Small PDFs and invoices made on the spot for the tests and the benchmark.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kivora::testpdf {

struct Page {
    double width = 612;   // points
    double height = 792;
    std::string content;  // the page's content stream
};

// A content stream that fills the upper quarter of a page of the given size
// with black, and writes a line of text below it.
inline std::string topBand(double width, double height, const std::string& text = "Kivora") {
    char buf[256];
    std::snprintf(buf, sizeof buf, "0 0 0 rg 0 %.2f %.2f %.2f re f BT /F1 12 Tf 20 %.2f Td (%s) Tj ET\n", height * 0.75,
                  width, height * 0.25, height * 0.5, text.c_str());
    return buf;
}

// A page that looks like a plain one-page invoice: a header, two address
// blocks, a table of 30 lines with rules, and totals.
inline std::string invoiceContent() {
    std::string s = "0.2 0.3 0.6 rg 40 730 532 40 re f 1 1 1 rg BT /F1 20 Tf 52 742 Td (INVOICE 2024-0117) Tj ET\n";
    s += "0 0 0 rg BT /F1 10 Tf 40 700 Td 12 TL (Veltra Supplies BV) ' (Stationsstraat 12) ' (9000 Gent) ' "
         "(BE0123456789) ' ET\n";
    s += "BT /F1 10 Tf 340 700 Td 12 TL (Customer Example NV) ' (Kerkplein 3) ' (2000 Antwerpen) ' (BE0987654321) ' "
         "ET\n";
    s += "0.5 w 40 620 m 572 620 l S\n";
    for (int k = 0; k < 30; ++k) {
        const double y = 605 - k * 15;
        char line[400];
        std::snprintf(line, sizeof line,
                      "BT /F1 9 Tf 44 %.1f Td (%d) Tj 30 0 Td (Article %03d - office paper A4, 80 g, box of 5 reams) "
                      "Tj 300 0 Td (%d x 24.95) Tj 90 0 Td (%.2f EUR) Tj ET 40 %.1f m 572 %.1f l S\n",
                      y, k + 1, k * 7 + 3, k % 4 + 1, (k % 4 + 1) * 24.95, y - 4, y - 4);
        s += line;
    }
    s += "BT /F1 11 Tf 380 130 Td 14 TL (Total excl. VAT  2 245.50) ' (VAT 21 %  471.56) ' (Total  2 717.06 EUR) ' ET\n";
    return s;
}

// A complete PDF with one Helvetica font; every page gets its own content.
inline std::string makePdf(const std::vector<Page>& pages) {
    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    const std::size_t n = pages.size();
    // 1 catalog, 2 pages, 3 font, then page k at 4 + 2k and its content at 5 + 2k.
    object("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (std::size_t k = 0; k < n; ++k) kids += std::to_string(4 + 2 * k) + " 0 R ";
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (std::size_t k = 0; k < n; ++k) {
        char box[128];
        std::snprintf(box, sizeof box, "[0 0 %.4f %.4f]", pages[k].width, pages[k].height);
        object(std::string("<< /Type /Page /Parent 2 0 R /MediaBox ") + box +
               " /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(5 + 2 * k) + " 0 R >>");
        object("<< /Length " + std::to_string(pages[k].content.size()) + " >>\nstream\n" + pages[k].content +
               "\nendstream");
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t off : offsets) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", off);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// count pages of width x height points, each with a black upper quarter.
inline std::string makePdf(int count, double width = 612, double height = 792) {
    std::vector<Page> pages;
    for (int k = 0; k < count; ++k) pages.push_back({width, height, topBand(width, height, "Page " + std::to_string(k + 1))});
    return makePdf(pages);
}

inline std::string base64(std::string_view bytes, std::size_t lineLength = 0, std::string_view indent = {}) {
    static const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t column = 0;
    auto put = [&](char c) {
        if (lineLength && column == lineLength) {
            out += '\n';
            out += indent;
            column = 0;
        }
        out += c;
        ++column;
    };
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        put(alphabet[v >> 18]);
        put(alphabet[(v >> 12) & 63]);
        put(alphabet[(v >> 6) & 63]);
        put(alphabet[v & 63]);
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        put(alphabet[v >> 18]);
        put(alphabet[(v >> 12) & 63]);
        put('=');
        put('=');
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        put(alphabet[v >> 18]);
        put(alphabet[(v >> 12) & 63]);
        put(alphabet[(v >> 6) & 63]);
        put('=');
    }
    return out;
}

// A small UBL invoice carrying pdf as its attachment, the payload on the
// start tag's line (lineLength 0) or wrapped over indented lines.
inline std::string invoiceWithPdf(std::string_view pdf, std::size_t lineLength = 0) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\"\n"
        "         xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\"\n"
        "         xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\">\n"
        "  <cbc:ID>INV-1</cbc:ID>\n"
        "  <cac:AdditionalDocumentReference>\n"
        "    <cbc:ID>INV-1</cbc:ID>\n"
        "    <cac:Attachment>\n"
        "      <cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\" filename=\"INV-1.pdf\">";
    if (lineLength) xml += "\n        " + base64(pdf, lineLength, "        ") + "\n      ";
    else xml += base64(pdf);
    xml +=
        "</cbc:EmbeddedDocumentBinaryObject>\n"
        "    </cac:Attachment>\n"
        "  </cac:AdditionalDocumentReference>\n"
        "  <cac:AccountingSupplierParty>\n"
        "    <cbc:Name>Acme</cbc:Name>\n"
        "  </cac:AccountingSupplierParty>\n"
        "</Invoice>\n";
    return xml;
}

} // namespace kivora::testpdf
