#pragma once
// Which readable form a parsed document has: an invoice or credit note is
// shown through its EN 16931 model, a periodic VAT declaration through its
// declaration reading; any other XML has none.

#include "documents/XmlTree.h"
#include "invoice/InvoiceHtml.h"

#include <optional>

namespace kivora {

// The document's readable HTML: a UBL Invoice or CreditNote (in a PEPPOL
// envelope or not), or a VATConsignment; nothing for any other document.
std::optional<ReadableHtml> readableHtml(const XmlTree& tree, const HtmlOptions& options);

} // namespace kivora
