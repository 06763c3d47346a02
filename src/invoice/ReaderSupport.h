#pragma once
// What the invoice reader is written in: the element children of one node sorted
// by namespace, the lookups of a term that may be written once, and the value
// kinds read from an element. Shared by InvoiceReader.cpp and InvoiceLines.cpp.

#include "invoice/Invoice.h"

#include <string_view>
#include <vector>

namespace kivora::reading {

inline constexpr std::string_view kInvoiceNs = "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
inline constexpr std::string_view kCreditNoteNs = "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2";
inline constexpr std::string_view kCacNs = "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2";
inline constexpr std::string_view kCbcNs = "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2";
inline constexpr std::string_view kEnvelopeNs = "http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader";

// The two UBL component namespaces every term lives in; Other for the rest.
enum class Ns : unsigned char { Other, Cac, Cbc };

// The element children of one node, in document order.
class Elements {
public:
    Elements(const XmlTree& tree, NodeIndex parent);

    // Every child with this namespace and local name.
    std::vector<NodeIndex> all(Ns ns, std::string_view local) const;
    bool empty() const { return entries_.empty(); }

private:
    friend class Reader;
    struct Entry {
        NodeIndex node;
        Ns ns;
        std::string_view local;
    };
    std::vector<Entry> entries_;
};

// Reads values from the tree into one Invoice and records the terms left out.
class Reader {
public:
    Reader(const XmlTree& tree, Invoice& invoice, InvoiceText& text) : tree_(tree), invoice_(invoice), text_(text) {}

    const XmlTree& tree() const { return tree_; }
    Invoice& invoice() { return invoice_; }
    Elements children(NodeIndex parent) const { return Elements(tree_, parent); }

    // The one child with this name: kNoNode when there is none, and when there
    // are several (then the term is recorded as left out).
    NodeIndex one(const Elements& in, Ns ns, std::string_view local, std::string_view term);
    // The one node of a list gathered elsewhere, by the same rule.
    NodeIndex one(const std::vector<NodeIndex>& found, std::string_view term);

    Value value(NodeIndex element);
    Identifier identifier(NodeIndex element, std::string_view schemeAttribute = "schemeID");
    Number number(NodeIndex element);
    Amount amount(NodeIndex element);
    Quantity quantity(NodeIndex element);
    // An attribute of the element as a value held by that element.
    Value attributeValue(NodeIndex element, std::string_view name);
    std::optional<std::string_view> attributeText(NodeIndex element, std::string_view name);

    // Shorthands for a cbc child written at most once.
    Value cbc(const Elements& in, std::string_view local, std::string_view term) {
        return value(one(in, Ns::Cbc, local, term));
    }
    Amount cbcAmount(const Elements& in, std::string_view local, std::string_view term) {
        return amount(one(in, Ns::Cbc, local, term));
    }
    Number cbcNumber(const Elements& in, std::string_view local, std::string_view term) {
        return number(one(in, Ns::Cbc, local, term));
    }
    Identifier cbcId(const Elements& in, std::string_view local, std::string_view term,
                     std::string_view schemeAttribute = "schemeID") {
        return identifier(one(in, Ns::Cbc, local, term), schemeAttribute);
    }
    // The cbc:ID of the one cac child (e.g. OrderReference/ID): term for both levels.
    Value idOf(const Elements& in, std::string_view aggregate, std::string_view term);

    // ChargeIndicator as an xs:boolean: true / false, or nothing for other text.
    std::optional<bool> chargeIndicator(const Elements& in, std::string_view term);

    void leaveOut(std::string_view term, std::vector<NodeIndex> nodes);

private:
    const XmlTree& tree_;
    Invoice& invoice_;
    InvoiceText& text_;
};

// XML white space (space, tab, CR, LF) removed at both ends.
std::string_view trimXml(std::string_view text);

// The lines (BG-25) of the document; defined in InvoiceLines.cpp.
void readLines(Reader& r, const Elements& root, bool creditNote, std::size_t limit);
// Allowances and charges on document level (BG-20, BG-21).
void readDocumentAllowanceCharges(Reader& r, const Elements& root);

} // namespace kivora::reading
