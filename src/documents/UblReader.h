#pragma once
// Interpretation of a UBL invoice or credit note from the captions of its node
// tree: the document kind, the header, both parties, the tax category, the
// monetary totals and the invoice lines, as the values the main window shows.
// The reader touches no widget; TForm1::ToonUBLGegevens applies its result.

#include "documents/MemoLines.h"
#include "documents/XmlTree.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivora {

class DocumentText;

// Turns an English interface text into the current language (Vertaal).
using Translate = std::function<std::string(const std::string&)>;

enum class UblKind {
    Empty,           // no nodes: nothing is shown or changed
    Ubl,             // invoice or credit note: every field below is filled
    VatConsignment,  // handed on to the VAT declaration view
    Unrecognised,    // another root: only `message` is shown
};

// The invoice-line grid (SG_InvoiceLines): 14 columns.
inline constexpr int kInvoiceLineColumns = 14;
using InvoiceLineRow = std::array<std::string, kInvoiceLineColumns>;

// Column titles of the invoice-line grid (some are translated where shown).
extern const std::array<std::string_view, kInvoiceLineColumns> kInvoiceLineColumnTitles;

struct UblView {
    UblKind kind = UblKind::Empty;
    std::string message;  // Unrecognised: the (translated) message to show

    // The namespace prefix of the common aggregate components read from the root
    // ("cac:", "" when none), and the prefix in force at the end of the run (the
    // section and party searches switch it to "cac:" when they find "cac:" names).
    std::string rootPrefix;
    std::string prefix;

    // Status strip and header: Label10, Label32, Label12, Label14, Label16.
    std::string version;
    std::string profile;
    std::string typeCode;
    std::string number;
    std::string issueDate;
    std::string dueDate;
    bool numberMissing = false;   // Label12 in red
    bool dueDateMissing = false;  // Label16 in red
    bool credit = false;          // shown as a credit note

    // Edit1 … Edit23 by their number (index 0 unused): a value for every edit the
    // run writes; an edit without value keeps what it shows.
    std::array<std::optional<std::string>, 24> edit;

    // LB_TaxCategory: "-" for documents that are not UBL.
    std::string taxCategoryCaption = "-";

    // The lines appended to the information memo, in order (an invoice with
    // many lines has hundreds of thousands).
    MemoLines memo;

    // Invoice-line grid rows (grid row k + 1 for row k), never null. Shared, as
    // the grid shows them without a copy (an invoice may have many thousands).
    std::shared_ptr<const std::vector<InvoiceLineRow>> lines = std::make_shared<const std::vector<InvoiceLineRow>>();
};

// Reads the tree. secondLine is the document text's second line (it takes part
// in the credit-note test; empty when the text has fewer lines). translate may
// be empty (English texts).
UblView readUbl(const XmlTree& tree, std::string_view secondLine, const Translate& translate = {});

// The second line of a document text, or nothing.
std::string_view secondLineOf(const DocumentText& text);

// The aggregate prefix as read from a root element's caption (namespace
// declarations as attributes): the three bytes after "xmlns:" of the declaration
// naming the CommonAggregateComponents, followed by ":"; empty when there is none.
std::string aggregatePrefix(std::string_view rootCaption);

// Type codes (UN/CEFACT 1001) that mark an invoice as a credit note.
bool isCreditTypeCode(std::string_view typeCode);

// The caption beside the tax-category edit for the code it shows (translated),
// empty for an unknown code.
std::string taxCategoryCaption(std::string_view code, const Translate& translate = {});

} // namespace kivora
