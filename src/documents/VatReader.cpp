#include "documents/VatReader.h"

#include "base/Ascii.h"
#include "documents/NodeWalk.h"

namespace kivora {

const std::array<std::string_view, kVatColumns> kVatColumnTitles = {
    "Seq",  "BTWNummer", "Naam", "Adres", "Postcode", "Gemeente", "Kwartaal", "Maand", "Jaar",
    "0",    "1",         "2",    "3",     "44",       "45",       "46",       "47",    "48",
    "49",   "81",        "82",   "83",    "84",       "85",       "86",       "87",    "88",
    "54",   "55",        "56",   "57",    "61",       "63",       "65",       "59",    "62",
    "64",   "66",        "ClientListing", "Restitution", "Payment", "Reference",
};

namespace {

// The text of U from byte `start` up to (not including) the next double quote;
// empty when no double quote closes it.
std::string quotedFrom(std::string_view u, std::size_t start) {
    if (start > u.size()) return {};
    const std::size_t end = u.find('"', start);
    if (end == std::string_view::npos) return {};
    return std::string(u.substr(start, end - start));
}

class VatWalk {
public:
    explicit VatWalk(const XmlTree& tree) : walk_(tree) {}

    // A node named N: the first caption equal to N, else to "ns2:" + N; only a
    // node with children counts.
    NodeIndex named(std::string_view name) const {
        NodeIndex n = walk_.exactSearch(name);
        if (n == kNoNode) n = walk_.exactSearch("ns2:" + std::string(name));
        return (n != kNoNode && walk_.hasChildren(n)) ? n : kNoNode;
    }

    // The value of a node: the successor's caption from its 7th byte, 99 bytes at most.
    std::string value(NodeIndex node) const { return walk_.valueAfter(node, kVatValueLimit); }

    const NodeWalk& walk() const { return walk_; }

private:
    NodeWalk walk_;
};

struct PartyRow {
    std::string_view keyword;
    int edit;
    std::string_view label;
};

constexpr PartyRow kRepresentativeRows[] = {
    {"REPRESENTATIVEID", 10, "ic:RepresentativeID: "},
    {"NAME", 6, "ic:Name: "},
    {"STREET", 7, "ic:Street: "},
    {"POSTCODE", 8, "ic:Postcode: "},
    {"CITY", 9, "ic:CITY: "},
};

constexpr PartyRow kDeclarantRows[] = {
    {"VATNUMBER", 5, "ic:VATNumber: "},
    {"NAME", 1, "ic:Name: "},
    {"STREET", 2, "ic:Street: "},
    {"POSTCODE", 3, "ic:Postcode: "},
    {"CITY", 4, "ic:CITY: "},
};

void readParty(const VatWalk& w, std::string_view name, const PartyRow (&rows)[5], VatConsignmentView& out) {
    const NodeIndex party = w.named(name);
    if (party == kNoNode) return;
    for (NodeIndex child : w.walk().children(party)) {
        const std::string_view caption = w.walk().caption(child);
        for (const PartyRow& row : rows) {
            if (!upperContains(caption, row.keyword)) continue;
            std::string v = w.value(child);
            out.memo.add(row.label, v);
            out.edit[static_cast<std::size_t>(row.edit)] = std::move(v);
        }
    }
}

// Keywords of the declarations pass that write the node's value.
struct ValueColumn {
    std::string_view keyword;
    int column;
};
constexpr ValueColumn kValueColumns[] = {
    {"VATNUMBER", kVatVatNumberColumn}, {"NAME", kVatNameColumn},       {"STREET", kVatStreetColumn},
    {"POSTCODE", kVatPostcodeColumn},   {"CITY", kVatCityColumn},       {"QUARTER", kVatQuarterColumn},
    {"MONTH", kVatMonthColumn},         {"YEAR", kVatYearColumn},
};

int gridColumn(std::string_view gridNumber) {
    for (int c = kVatFirstGridColumn; c <= kVatLastGridColumn; ++c)
        if (kVatColumnTitles[static_cast<std::size_t>(c)] == gridNumber) return c;
    return -1;
}

// Algorithm of the declarations grid: a row starts at every SequenceNumber; each
// element after it writes the columns whose keywords its upper caption contains.
void readDeclarations(const XmlTree& tree, const VatWalk& w, std::vector<VatDeclarationRow>& rows) {
    constexpr std::string_view kGrid = "GRIDNUMBER=\"";
    std::string u;
    const std::size_t count = tree.size();
    for (std::size_t i = 1; i < count; ++i) {
        // Text nodes carry no keyword of their own: their "value" would be the
        // tail of the next node's caption.
        if (tree.kind(static_cast<std::int32_t>(i)) != XmlNodeKind::Element) continue;
        u.assign(tree.caption(static_cast<std::int32_t>(i)));
        for (char& c : u) c = upperAscii(c);

        if (contains(u, "SEQUENCENUMBER")) {
            rows.emplace_back();
            VatDeclarationRow& row = rows.back();
            row.set(kVatSeqColumn, std::to_string(rows.size()));
            if (contains(u, "DECLARANTREFERENCE")) {
                const std::size_t p = u.find("REFERENCE=\"");
                if (p != std::string::npos) row.set(kVatReferenceColumn, quotedFrom(u, p + 11));
            }
        }
        if (rows.empty()) continue;
        VatDeclarationRow& row = rows.back();

        const auto index = static_cast<NodeIndex>(i);
        std::optional<std::string> value;
        auto nodeValue = [&]() -> const std::string& {
            if (!value) value = w.value(index);
            return *value;
        };

        for (const ValueColumn& vc : kValueColumns)
            if (contains(u, vc.keyword)) row.set(vc.column, nodeValue());
        // GRIDNUMBER="<n>" for every grid number of the grid: look at each
        // occurrence and what stands up to its closing quote.
        for (std::size_t p = u.find(kGrid); p != std::string::npos; p = u.find(kGrid, p + 1)) {
            const std::size_t start = p + kGrid.size();
            const std::size_t end = u.find('"', start);
            if (end == std::string::npos) break;
            const int c = gridColumn(std::string_view(u).substr(start, end - start));
            if (c >= 0) row.set(c, nodeValue());
        }
        if (contains(u, "CLIENTLISTING")) row.set(kVatClientListingColumn, nodeValue());
        if (contains(u, "RESTITUTION=\"NO\"")) row.set(kVatRestitutionColumn, "NO");
        if (contains(u, "RESTITUTION=\"YES\"")) row.set(kVatRestitutionColumn, "YES");
        if (contains(u, "PAYMENT=\"NO\"")) row.set(kVatPaymentColumn, "NO");
        if (contains(u, "PAYMENT=\"YES\"")) row.set(kVatPaymentColumn, "YES");
    }
}

} // namespace

void VatDeclarationRow::set(int column, std::string_view text) {
    const auto c = static_cast<std::size_t>(column);
    // A value no longer than the one it replaces takes its place; a longer one goes at the end.
    if (text.size() > size_[c]) {
        start_[c] = static_cast<std::uint32_t>(text_.size());
        text_.append(text);
    } else {
        text_.replace(start_[c], text.size(), text);
    }
    size_[c] = static_cast<std::uint32_t>(text.size());
}

std::string vatGridNumber(std::string_view caption) {
    std::string u = upperAscii(caption);
    const std::size_t first = u.find('"');
    if (first != std::string::npos) u.erase(0, first + 1);
    const std::size_t next = u.find('"');
    if (next != std::string::npos) u.erase(next, 2);
    return u;
}

VatConsignmentView readVatConsignment(const XmlTree& tree) {
    VatConsignmentView out;
    if (tree.empty()) return out;
    const VatWalk w(tree);
    const NodeWalk& walk = w.walk();

    // Representative, then the first declarant.
    readParty(w, "Representative", kRepresentativeRows, out);
    readParty(w, "Declarant", kDeclarantRows, out);

    // Representative reference: the node's own value.
    if (const NodeIndex ref = w.named("RepresentativeReference"); ref != kNoNode) {
        std::string v = w.value(ref);
        out.taxCategoryCaption = "Document Reference: " + v;
        out.memo.add("ic:RepresentativeReference: ", v);
    }

    // Grid amounts of the first declaration.
    if (const NodeIndex data = w.named("Data"); data != kNoNode) {
        out.amounts.reserve(static_cast<std::size_t>(walk.childCount(data)));
        for (NodeIndex child : walk.children(data)) out.amounts.emplace_back(vatGridNumber(walk.caption(child)), w.value(child));
    }

    // Period of the first declaration.
    if (const NodeIndex period = w.named("Period"); period != kNoNode) {
        for (NodeIndex child : walk.children(period)) {
            const std::string_view caption = walk.caption(child);
            if (upperContains(caption, "QUARTER")) {
                std::string v = w.value(child);
                out.periodCaption = "Kwartaal:";
                out.memo.add("ic:Quarter: ", v);
                out.periodValue = std::move(v);
            }
            if (upperContains(caption, "MONTH")) {
                std::string v = w.value(child);
                out.periodCaption = "Maand:";
                out.memo.add("ic:Month: ", v);
                out.periodValue = std::move(v);
            }
            if (upperContains(caption, "YEAR")) {
                std::string v = w.value(child);
                out.memo.add("ic:Year: ", v);
                out.year = std::move(v);
            }
        }
    }

    // Client listing: only an upper-case YES means nil.
    if (const NodeIndex listing = w.named("ClientListingNihil"); listing != kNoNode) {
        std::string v = w.value(listing);
        out.clientListingNil = (v == "YES");
        out.memo.add("ClientListingNihil: ", v);
    }

    // Restitution and payment: the first caption after the root containing "Ask",
    // read as a whole.
    for (NodeIndex n = walk.successor(walk.first()); n != kNoNode; n = walk.successor(n)) {
        const std::string_view caption = walk.caption(n);
        if (!contains(caption, "Ask")) continue;
        const std::string u = upperAscii(caption);
        if (const std::size_t p = u.find("RESTITUTION"); p != std::string::npos)
            out.restitution = quotedFrom(u, p + 11 + 2) == "YES";
        if (const std::size_t p = u.find("PAYMENT"); p != std::string::npos)
            out.payment = quotedFrom(u, p + 7 + 2) == "YES";
        break;
    }

    readDeclarations(tree, w, out.declarations);
    return out;
}

} // namespace kivora
