/*
 * Chooses the HTML form by the root element: a VAT declaration goes to its own reader, while
 * anything else is read as an invoice and yields nothing unless it is UBL.
 */
#include "invoice/ReadableDocument.h"

#include "documents/VatReader.h"
#include "invoice/Invoice.h"

namespace kivora {

namespace {

bool isDeclarationRoot(const XmlTree& tree) {
    if (tree.empty()) return false;
    std::string_view local = tree.localName(0);
    constexpr std::string_view kRoot = "vatconsignment";
    if (local.size() != kRoot.size()) return false;
    // Setting bit 0x20 lowers an ASCII capital ('V' 0x56 becomes 'v' 0x76), so kRoot must stay in
    // lower case.
    for (std::size_t i = 0; i < local.size(); ++i)
        if (static_cast<char>(local[i] | 0x20) != kRoot[i]) return false;
    return true;
}

} // namespace

std::optional<ReadableHtml> readableHtml(const XmlTree& tree, const HtmlOptions& options) {
    if (tree.empty()) return std::nullopt;
    if (isDeclarationRoot(tree)) return declarationHtml(readVatConsignment(tree), options);
    // Lines beyond those listed are counted, not read.
    Invoice invoice = readInvoice(tree, options.lineLimit);
    if (!invoice.isUbl()) return std::nullopt;
    // Shortens only a list the reader already cut: with lineLimit 500 and linesWhenCut 100, 800
    // lines leave 100, but 500 all stay.
    if (invoice.lineCount > invoice.lines.size() && options.linesWhenCut < invoice.lines.size())
        invoice.lines.resize(options.linesWhenCut);
    return invoiceHtml(invoice, options);
}

} // namespace kivora
