/*
 * Turns a parsed XML invoice or credit note into a UblView: numbered edit values, a memo of
 * labelled values and one row of cells for each invoice line. readUbl builds a Reader for a single
 * run, which classifies the root element and then reads the header, both parties, the tax
 * category, the totals and the lines, in that order. These steps share the view being filled and a
 * namespace prefix, which starts as the one declared on the root and may be switched to "cac:"
 * while elements are located. Elements are mostly found by testing whether a caption contains a
 * name, so differing prefixes and attributes still match, and a later match usually overwrites an
 * earlier one.
 */
#include "documents/UblReader.h"

#include "documents/DocumentText.h"

#include "base/Ascii.h"
#include "base/Utf8.h"
#include "documents/CodeTables.h"
#include "documents/NodeWalk.h"

#include <algorithm>
#include <array>

namespace kivora {

namespace {

// Most bytes taken for a value of a party, tax category, total or line. The header passes its own
// smaller limits, from 16 to 43.
constexpr std::size_t kValueLimit = 99;
// Room reserved in the memo for each invoice line (see invoiceLines).
constexpr std::size_t kMemoBytesPerLine = 512;

// Reserves the full length first, so joining the two pieces needs at most one allocation.
std::string concat(std::string_view a, std::string_view b) {
    std::string s;
    s.reserve(a.size() + b.size());
    s.append(a);
    s.append(b);
    return s;
}

// Edits of one party, by control number.
struct PartyEdits {
    // Used without a prefix; locate() tries the prefixes itself.
    std::string_view name;  // "AccountingSupplierParty" / "AccountingCustomerParty"
    // Indexes into UblView::edit. The two constants below fill these by position, so reordering
    // the fields silently sends values to other edits.
    int nameEdit, streetEdit, postalZoneEdit, cityEdit, countryEdit, vatEdit, taxSchemeEdit;
};

// Read by position: name 1, street 2, postal zone 3, city 4, country 20, VAT number 5, tax scheme
// 21.
constexpr PartyEdits kSupplier{"AccountingSupplierParty", 1, 2, 3, 4, 20, 5, 21};
constexpr PartyEdits kCustomer{"AccountingCustomerParty", 6, 7, 8, 9, 22, 10, 23};

// The eight monetary totals, tested in this order.
struct TotalTest {
    std::string_view key;  // upper case
    int edit;
    std::string_view label;
};
// No key is contained in another ("PAYABLEROUNDINGAMOUNT" does not contain "PAYABLEAMOUNT"), so an
// element name matches one entry at most. Check this when adding a key, because monetaryTotals()
// runs every test on every caption.
constexpr std::array<TotalTest, 8> kTotals{{
    {"PAYABLEAMOUNT", 14, "PayableAmount: "},
    {"PAYABLEROUNDINGAMOUNT", 15, "PayableRoundingAmount: "},
    {"PREPAIDAMOUNT", 16, "PrepaidAmount: "},
    {"ALLOWANCETOTALAMOUNT", 17, "AllowanceTotalAmount: "},
    {"CHARGETOTALAMOUNT", 18, "ChargeTotalAmount: "},
    {"TAXEXCLUSIVEAMOUNT", 11, "TaxExclusiveAmount: "},
    {"TAXINCLUSIVEAMOUNT", 12, "TaxInclusiveAmount: "},
    {"LINEEXTENSIONAMOUNT", 19, "LineExtensionAmount: "},
}};

// Grid columns of an invoice line.
enum Column {
    // The values index both InvoiceLineRow and kInvoiceLineColumnTitles, so all three must keep
    // the same order.
    ColId = 0, ColQuantity, ColLineAmount, ColTaxAmount, ColSubTaxAmount, ColPercent, ColCategoryId,
    ColCategoryName, ColScheme, ColDescription, ColName, ColSellersId, ColPrice, ColBaseQuantity
};

// Serves one document and one run: run() moves the result out, leaving nothing usable for a second
// call. It keeps a view of the second line and a reference to the translator, so both must outlive
// it.
class Reader {
public:
    Reader(const XmlTree& tree, std::string_view secondLine, const Translate& translate)
        : walk_(tree), secondLine_(secondLine), translate_(translate) {}

    // An empty tree gives the view as constructed. The reading steps run only for an invoice or
    // credit note; the other two kinds return early with empty party edits and the root's prefix.
    UblView run() {
        if (walk_.empty()) return std::move(v_);

        // Party edits are emptied for every kind of document.
        // (LB_TaxCategory shows "-" until the end of a UBL run.)
        for (int n : {1, 2, 3, 4, 20, 5, 21, 6, 7, 8, 9, 10, 22, 23}) v_.edit[static_cast<std::size_t>(n)].emplace();

        // The caption holds the element name followed by its attributes. The tests below therefore
        // also see namespace declarations, and aggregatePrefix() can read them.
        const std::string_view root = walk_.caption(walk_.first());
        prefix_ = aggregatePrefix(root);
        // Kept apart from v_.prefix, which is stored at the end because locate() can change
        // prefix_ on the way.
        v_.rootPrefix = prefix_;

        // Tested before VATCONSIGNMENT, so a root caption that holds both words is read as an
        // invoice.
        if (upperContains(root, "INVOICE") || upperContains(root, "CREDITNOTE")) {
            v_.kind = UblKind::Ubl;
            // Must be known before header(), since it decides which type code, line and quantity
            // elements are looked for.
            creditNote_ = isCreditNoteRoot(root);
        } else if (upperContains(root, "VATCONSIGNMENT")) {
            v_.kind = UblKind::VatConsignment;
            v_.prefix = prefix_;
            return std::move(v_);
        } else {
            v_.kind = UblKind::Unrecognised;
            v_.message = tr("Na Valid XML UBL/PePPoL for this viewer");
            v_.prefix = prefix_;
            return std::move(v_);
        }

        header();
        party(kSupplier);
        party(kCustomer);
        taxCategory();
        monetaryTotals();
        invoiceLines();
        if (v_.credit) memo(tr("INVOICE is a CREDIT NOTE"));
        // Looks at the edit directly instead of through edit(13), which would create an empty
        // value where no category was found.
        v_.taxCategoryCaption = taxCategoryCaption(v_.edit[13] ? *v_.edit[13] : std::string(), translate_);
        v_.prefix = prefix_;
        return std::move(v_);
    }

private:
    std::string tr(const std::string& text) const { return translate_ ? translate_(text) : text; }

    // A CreditNote root element, with or without a prefix: the document is a
    // credit note whatever its type code says, and its own element names
    // (CreditNoteTypeCode, CreditNoteLine, CreditedQuantity) are read.
    static bool isCreditNoteRoot(std::string_view rootCaption) {
        // Cuts off the attributes first, then everything up to the last colon: "ns:CreditNote
        // xmlns:..." becomes "CreditNote". Without the first cut, the colon search would land
        // inside a namespace address.
        std::string_view name = rootCaption.substr(0, rootCaption.find(' '));
        if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
        return upperEquals(name, "CREDITNOTE");
    }
    std::string_view typeCodeName() const { return creditNote_ ? "CreditNoteTypeCode" : "InvoiceTypeCode"; }
    std::string_view lineName() const { return creditNote_ ? "CreditNoteLine" : "InvoiceLine"; }
    std::string lineLabel(std::string_view field) const { return concat(lineName(), field); }
    void memo(std::string_view line) { v_.memo.add(line); }
    void memo(std::string_view label, std::string_view value) { v_.memo.add(label, value); }
    // Creates the value on first use, so merely calling this marks the edit as set. The reference
    // points into v_ and stays good for the rest of the run.
    std::string& edit(int n) {
        auto& e = v_.edit[static_cast<std::size_t>(n)];
        if (!e) e.emplace();
        return *e;
    }

    // ---- header ----

    void header() {
        // Each value is collected in one pass over all captions; only those still empty afterwards
        // go through the fallbacks below. The searches there give up on names the pass never saw.
        std::string version, profile, typeCode, number, issueDate, dueDate;
        // Whether any caption contains the name: a caption equal to a name
        // (with or without "cbc:") contains it, so where none does the exact
        // searches below cannot find one and are not made (each reads every caption).
        bool anyVersion = false, anyProfile = false, anyTypeCode = false, anyIssueDate = false, anyDueDate = false;
        // The value after the last caption containing name (limit bytes at most).
        const auto take = [this](NodeIndex n, std::string_view caption, std::string_view name, std::size_t limit,
                                 std::string& value, bool& any) {
            if (!contains(caption, name)) return;
            value = walk_.valueAfter(n, limit);
            any = true;
        };
        // For the names given to take() the last caption that contains them wins, even when its
        // value is empty. The number works the other way round: the first non-empty value after a
        // caption starting with "ID" is kept, so a prefixed "cbc:ID" is left to the fallback.
        for (NodeIndex n = walk_.first(); n != kNoNode; n = walk_.successor(n)) {
            const std::string_view c = walk_.caption(n);
            take(n, c, "UBLVersionID", 16, version, anyVersion);
            take(n, c, "ProfileID", 43, profile, anyProfile);
            take(n, c, typeCodeName(), 20, typeCode, anyTypeCode);
            if (number.empty() && c.starts_with("ID")) number = walk_.valueAfter(n, 20);
            take(n, c, "IssueDate", 20, issueDate, anyIssueDate);
            take(n, c, "DueDate", 20, dueDate, anyDueDate);
        }
        const auto exactIf = [this](bool any, std::string_view caption) {
            return any ? walk_.exactSearch(caption) : kNoNode;
        };

        if (version.empty()) {
            if (NodeIndex n = exactIf(anyVersion, "cbc:UBLVersionID"); n != kNoNode) {
                version = walk_.valueAfter(n, 20);
            } else if (NodeIndex c = walk_.exactSearch("cbc:CustomizationID"); c != kNoNode) {
                const NodeIndex s = walk_.successor(c);
                version = (s != kNoNode && contains(walk_.caption(s), "billing:3.0"))
                              ? std::string("PePPoL 3.x")
                              : tr("No version information found");
            } else if (NodeIndex u = exactIf(anyVersion, "UBLVersionID"); u != kNoNode) {
                version = walk_.valueAfter(u, 16);
            } else {
                version = tr("No version information found");
            }
        }
        v_.version = version;

        if (profile.empty()) {
            if (NodeIndex n = exactIf(anyProfile, "cbc:ProfileID"); n != kNoNode) profile = walk_.valueAfter(n, 40);
            else if (NodeIndex p = exactIf(anyProfile, "ProfileID"); p != kNoNode) profile = walk_.valueAfter(p, 36);
            else profile = "-";
        }
        v_.profile = profile;

        if (typeCode.empty()) {
            NodeIndex n = exactIf(anyTypeCode, concat("cbc:", typeCodeName()));
            if (n == kNoNode) n = exactIf(anyTypeCode, typeCodeName());
            // Trimmed because isCreditTypeCode() compares whole strings, so a stray blank would
            // keep "381" from matching.
            if (n != kNoNode) typeCode = std::string(trimControl(walk_.valueAfter(n, 20)));
        }
        v_.typeCode = typeCode;
        // Three things can make the document a credit note: its root element, its type code or,
        // just below, the word CREDIT in the second line of the source text.
        v_.credit = creditNote_ || isCreditTypeCode(typeCode);
        memo(concat(typeCodeName(), ": "), typeCode);
        if (contains(secondLine_, "CREDIT")) {
            v_.credit = true;
            memo(tr("INVOICE is a CREDIT NOTE"));
        }

        if (number.empty()) {
            NodeIndex n = walk_.exactSearch("cbc:ID");
            if (n == kNoNode) n = walk_.exactSearch("ID");
            if (n != kNoNode) {
                number = walk_.valueAfter(n, 20);
            } else {
                number = tr("NOT AVAILBLE");
                // Lets the caller tell a missing number from a real one without comparing the
                // translated text.
                v_.numberMissing = true;
            }
        }
        v_.number = number;

        if (issueDate.empty()) {
            NodeIndex n = exactIf(anyIssueDate, "cbc:IssueDate");
            if (n == kNoNode) n = exactIf(anyIssueDate, "IssueDate");
            issueDate = n != kNoNode ? walk_.valueAfter(n, 20) : std::string("NA");
        }
        v_.issueDate = issueDate;

        if (dueDate.empty()) {
            NodeIndex n = exactIf(anyDueDate, "cbc:DueDate");
            if (n == kNoNode) n = exactIf(anyDueDate, "DueDate");
            if (n != kNoNode) {
                // An element that is present but has nothing after it gets the same text as an
                // absent one, yet dueDateMissing is set only when no element was found.
                dueDate = walk_.successor(n) != kNoNode ? walk_.valueAfter(n, 20) : tr("NOT AVAILABLE");
            } else {
                dueDate = tr("NOT AVAILABLE");
                v_.dueDateMissing = true;
            }
        }
        v_.dueDate = dueDate;
    }

    // ---- locating ----

    // Exact "cac:" + name (which settles the prefix on "cac:"), else exact prefix +
    // name, else the first caption containing name.
    // Both exact captions contain name, so neither comes before the first
    // caption that does; with none, the document has neither.
    NodeIndex locate(std::string_view name) {
        // Also the starting point of the exact searches, which saves them from rereading the
        // captions before it.
        const NodeIndex containing = walk_.substringScan(name);
        if (containing == kNoNode) return kNoNode;
        const std::string withCac = concat("cac:", name);
        if (NodeIndex n = walk_.exactSearch(withCac, containing); n != kNoNode) {
            prefix_ = "cac:";
            return n;
        }
        // Skipped when the prefix is already "cac:", as that exact caption has just been searched
        // for in vain.
        if (prefix_ != "cac:")
            if (NodeIndex n = walk_.exactSearch(concat(prefix_, name), containing); n != kNoNode) return n;
        return containing;
    }

    // ---- parties ----

    void party(const PartyEdits& e) {
        const NodeIndex p = locate(e.name);
        if (p == kNoNode || !walk_.hasChildren(p)) return;
        // Built after locate() has settled the prefix: "cac:" gives "CAC:PARTY", an empty prefix
        // gives "PARTY". The comparison is for equality, so PartyName and similar names do not
        // pass.
        const std::string partyKey = upperAscii(prefix_) + "PARTY";
        for (NodeIndex c : walk_.children(p)) {
            if (!upperEquals(walk_.caption(c), partyKey)) continue;
            for (NodeIndex d : walk_.children(c)) {
                const std::string_view D = walk_.caption(d);
                if (upperContains(D, "ENDPOINTID")) memo("Party/EndpointID: ", walk_.valueAfter(d, kValueLimit));
                if (upperContains(D, "PARTYNAME"))
                    for (NodeIndex x : walk_.children(d))
                        if (walk_.upperCaptionContains(x, "NAME")) {
                            edit(e.nameEdit) = walk_.valueAfter(x, kValueLimit);
                            memo("PartyName/Name: ", edit(e.nameEdit));
                        }
                if (upperContains(D, "PARTYIDENTIFICATION"))
                    for (NodeIndex x : walk_.children(d))
                        if (walk_.upperCaptionContains(x, "ID"))
                            memo("PartyIdentification/ID: ", walk_.valueAfter(x, kValueLimit));
                if (upperContains(D, "POSTALADDRESS"))
                    for (NodeIndex x : walk_.children(d)) address(x, e);
                if (upperContains(D, "PARTYTAXSCHEME"))
                    for (NodeIndex x : walk_.children(d)) taxScheme(x, e);
            }
        }
    }

    void address(NodeIndex x, const PartyEdits& e) {
        const std::string_view E = walk_.caption(x);
        if (upperContains(E, "STREETNAME")) {
            std::string& street = edit(e.streetEdit);
            // Appends instead of replacing, because AdditionalStreetName contains STREETNAME too:
            // "Main St" followed by "Floor 2" becomes "Main St Floor 2". The trim is there for the
            // joining blank in front of the first part.
            street = std::string(trimControl(street + ' ' + walk_.valueAfter(x, kValueLimit)));
            memo("PostalAddress/StreetName: ", street);
        }
        if (upperContains(E, "BUILDINGNUMBER")) {
            const std::string number = walk_.valueAfter(x, kValueLimit);
            // The number joins the street in the same edit, "Main St" and "12" giving "Main St
            // 12", while the memo lists it by itself.
            std::string& street = edit(e.streetEdit);
            street += ' ';
            street += number;
            memo("PostalAddress/BuildingNumber: ", number);
        }
        if (upperContains(E, "CITYNAME")) {
            edit(e.cityEdit) = walk_.valueAfter(x, kValueLimit);
            memo("PostalAddress/CityName: ", edit(e.cityEdit));
        }
        if (upperContains(E, "POSTALZONE")) {
            edit(e.postalZoneEdit) = walk_.valueAfter(x, kValueLimit);
            memo("PostalAddress/PostalZone: ", edit(e.postalZoneEdit));
        }
        if (upperContains(E, "COUNTRY"))
            for (NodeIndex f : walk_.children(x)) {
                const std::string_view F = walk_.caption(f);
                if (upperContains(F, "IDENTIFICATIONCODE")) {
                    const std::string code = walk_.valueAfter(f, kValueLimit);
                    memo("Country/IdentificationCode: ", code);
                    // A country name found after the code replaces this looked-up one, since both
                    // go to the same edit.
                    edit(e.countryEdit) = LandNaam(code);
                }
                if (upperContains(F, "NAME")) {
                    edit(e.countryEdit) = walk_.valueAfter(f, kValueLimit);
                    memo("Country/Name: ", edit(e.countryEdit));
                }
            }
    }

    void taxScheme(NodeIndex x, const PartyEdits& e) {
        const std::string_view E = walk_.caption(x);
        if (upperContains(E, "COMPANYID")) {
            const NodeIndex s = walk_.successor(x);
            if (s != kNoNode && walk_.upperCaptionContains(s, "SCHEME")) {
                // An empty company ID: its successor is already the tax scheme.
                memo("PartyTaxScheme/CompanyID: ", tr("Not available"));
            } else {
                edit(e.vatEdit) = walk_.valueAfter(x, kValueLimit);
                memo("PartyTaxScheme/CompanyID: ", edit(e.vatEdit));
            }
        }
        if (upperContains(E, "TAXSCHEME")) {
            // The second node after TaxScheme in document order: the first step reaches its first
            // child, the second that child's text. This relies on the scheme's ID coming first.
            edit(e.taxSchemeEdit) = walk_.textOf(walk_.successor(walk_.successor(x)), kValueLimit);
            memo("PartyTaxScheme/TaxScheme: ", edit(e.taxSchemeEdit));
        }
    }

    // ---- tax category ----

    void taxCategory() {
        NodeIndex t = locate("TaxTotal");
        if (t == kNoNode) {
            memo("<TaxTotal> ", tr("Not available"));
            return;
        }
        // The walk goes by document order, which does not stop at the end of TaxTotal by itself.
        // Without a next sibling it runs to the end of the tree.
        const NodeIndex end = walk_.nextSibling(t);  // its caption ends the walk
        // Built here because locate() may just have changed the prefix.
        const std::string category = concat(prefix_, "TaxCategory");
        for (;;) {
            const NodeIndex next = walk_.successor(t);
            if (next == kNoNode) return;
            t = next;
            if (walk_.caption(t) == category) {
                const int k = walk_.childCount(t);
                // The category's own nodes are read ahead and consumed here.
                for (int step = 0; k > 0 && step < k + 1; ++step) {
                    const NodeIndex ahead = walk_.successor(t);
                    if (ahead == kNoNode) break;
                    t = ahead;
                    const std::string_view c = walk_.caption(t);
                    if (contains(c, "cbc:ID"))
                        edit(13) = walk_.valueAfter(t, kValueLimit);
                    else if (contains(c, "ID"))
                        edit(13) = std::string(trimControl(walk_.valueAfter(t, kValueLimit)));
                }
            }
            if (end != kNoNode && walk_.caption(t) == walk_.caption(end)) return;
        }
    }

    // ---- monetary totals ----

    void monetaryTotals() {
        const NodeIndex l = locate("LegalMonetaryTotal");
        if (l == kNoNode) {
            // Going through edit() makes these two totals set but empty; the other six stay unset.
            edit(11).clear();
            edit(12).clear();
            memo("<LegalMonetaryTotal> ", tr("Not availble"));
            return;
        }
        const NodeIndex end = walk_.nextSibling(l);
        for (NodeIndex n = walk_.successor(l); n != kNoNode; n = walk_.successor(n)) {
            const std::string_view a = walk_.caption(n);
            for (const TotalTest& test : kTotals) {
                if (!upperContains(a, test.key)) continue;
                if (upperContains(a, "CURRENCYID")) {
                    // The rest of the upper caption from the quote that opens the currency.
                    const std::string upper = upperAscii(a);
                    const std::size_t p = upper.find("CURRENCYID=\"");
                    // Points at the opening quote, 11 characters into the match. For
                    // cbc:PayableAmount currencyID="EUR" the match is at 18 and the cut at 29, so
                    // the memo shows "EUR" with its quotes.
                    const std::size_t cut = p == std::string::npos ? 10 : p + 11;
                    memo("Valuta: ", std::string_view(upper).substr(std::min(cut, upper.size())));
                }
                edit(test.edit) = walk_.valueAfter(n, kValueLimit);
                memo(test.label, edit(test.edit));
            }
            // Compared by caption, not by node, and only after the tests, so the node that ends
            // the walk has been tested as well.
            if (end != kNoNode && a == walk_.caption(end)) return;
        }
    }

    // ---- invoice lines ----

    void invoiceLines() {
        const NodeIndex first = locate(lineName());
        // Rows are sized once: a grown vector of rows would be copied on every doubling.
        std::size_t rows = 0;
        // Counts with the same rule as the loop below, two children or more, so the reserved size
        // is exact. Change both together.
        for (NodeIndex n = first; n != kNoNode; n = walk_.nextSibling(n)) rows += walk_.childCount(n) >= 2 ? 1 : 0;
        std::vector<InvoiceLineRow> lines;
        lines.reserve(rows);
        // A line gives its memo a dozen labelled values, a few hundred bytes;
        // room reserved and not written costs no memory.
        v_.memo.reserve(v_.memo.text().size() + rows * kMemoBytesPerLine);
        for (NodeIndex n = first; n != kNoNode; n = walk_.nextSibling(n)) {
            const int k = walk_.childCount(n);
            if (k == 0) {
                memo(concat(concat("<", lineName()), "> "), tr("Not available"));
                continue;
            }
            // A line with a single child gets neither a row nor a memo entry.
            if (k == 1) continue;
            InvoiceLineRow& row = lines.emplace_back();
            for (NodeIndex c : walk_.children(n)) lineTests(c, row);
        }
        // Set even when no line was found, so after a full run the pointer leads to an empty list
        // instead of being null.
        v_.lines = std::make_shared<const std::vector<InvoiceLineRow>>(std::move(lines));
    }

    // cell := value after node; the label and the cell's text go to the memo.
    void cell(InvoiceLineRow& row, int column, NodeIndex node, std::string_view label) {
        std::string& text = row[static_cast<std::size_t>(column)];
        text = walk_.valueAfter(node, kValueLimit);
        memo(label, text);
    }

    // Compares the bare element name, since a plain search for "ID" would also hit attributes:
    // cbc:LineExtensionAmount currencyID="EUR" must not count as the line's ID.
    static bool isIdElement(std::string_view caption) {
        std::string_view name = caption.substr(0, caption.find(' '));
        if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
        return upperEquals(name, "ID");
    }

    // The tests are independent, not alternatives, and a repeated element overwrites the cell it
    // filled before. Each overwritten value still remains in the memo.
    void lineTests(NodeIndex c, InvoiceLineRow& row) {
        const std::string_view u = walk_.caption(c);
        if (isIdElement(u)) cell(row, ColId, c, lineLabel("/ID: "));
        if (!creditNote_ && upperContains(u, "INVOICEDQUANTITY")) cell(row, ColQuantity, c, "InvoiceLine/InvoicedQuatity: ");
        if (creditNote_ && upperContains(u, "CREDITEDQUANTITY")) cell(row, ColQuantity, c, "CreditNoteLine/CreditedQuantity: ");
        if (upperContains(u, "LINEEXTENSIONAMOUNT")) cell(row, ColLineAmount, c, lineLabel("/LineExtensionAmount: "));
        if (upperContains(u, "TAXTOTAL") && walk_.hasChildren(c))
            for (NodeIndex t : walk_.children(c)) {
                const std::string_view v = walk_.caption(t);
                if (upperContains(v, "TAXAMOUNT")) cell(row, ColTaxAmount, t, "TaxTotal/TaxAmount: ");
                if (upperContains(v, "TAXSUBTOTAL") && walk_.hasChildren(t))
                    for (NodeIndex s : walk_.children(t)) subtotalTests(s, row);
            }
        if (upperContains(u, "ITEM") && walk_.hasChildren(c))
            for (NodeIndex i : walk_.children(c)) itemTests(i, row);
        if (upperContains(u, "PRICE") && walk_.hasChildren(c))
            for (NodeIndex p : walk_.children(c)) {
                const std::string_view z = walk_.caption(p);
                if (upperContains(z, "PRICEAMOUNT")) cell(row, ColPrice, p, "Base/PriceAmount: ");
                if (upperContains(z, "BASEQUANTITY")) cell(row, ColBaseQuantity, p, "Price/BaseQuantity: ");
            }
    }

    void subtotalTests(NodeIndex s, InvoiceLineRow& row) {
        const std::string_view w = walk_.caption(s);
        if (upperContains(w, "TAXABLEAMOUNT")) cell(row, ColTaxAmount, s, "TaxSubTotal/TaxableAmount: ");
        if (upperContains(w, "TAXAMOUNT")) cell(row, ColSubTaxAmount, s, "TaxSubTotal/TaxAmount: ");
        if (upperContains(w, "PERCENT")) cell(row, ColPercent, s, "TaxSubTotal/Percent: ");
        if (upperContains(w, "TAXCATEGORY") && walk_.hasChildren(s))
            for (NodeIndex k : walk_.children(s)) categoryTests(k, row, false);
    }

    void itemTests(NodeIndex i, InvoiceLineRow& row) {
        const std::string_view y = walk_.caption(i);
        if (upperContains(y, "DESCRIPTION")) cell(row, ColDescription, i, "Item/Description: ");
        if (upperContains(y, "NAME")) cell(row, ColName, i, "Item/Name: ");
        if (upperContains(y, "SELLERSITEMIDENTIFICATION")) {
            std::string& text = row[ColSellersId];
            // Two steps on in document order, past the first child to its text, as in taxScheme().
            text = walk_.textOf(walk_.successor(walk_.successor(i)), kValueLimit);
            memo("SellersItemIdentification/ID: ", text);
        }
        if (upperContains(y, "CLASSIFIEDTAXCATEGORY") && walk_.hasChildren(i))
            for (NodeIndex k : walk_.children(i)) categoryTests(k, row, true);
    }

    // One test set for the tax category under a line's subtotal and for the
    // classified tax category under its item; only the order and labels differ.
    void categoryTests(NodeIndex k, InvoiceLineRow& row, bool classified) {
        const std::string_view x = walk_.caption(k);
        const auto percent = [&] {
            if (upperContains(x, "PERCENT"))
                cell(row, ColPercent, k, classified ? "ClassifiedTaxCategory/Percent: " : "TaxSubTotal/Percent: ");
        };
        if (classified) percent();
        if (upperContains(x, "ID"))
            cell(row, ColCategoryId, k, classified ? "ClassifiedTaxCategory/ID: " : "TaxCategory/ID: ");
        if (!classified && upperContains(x, "NAME")) cell(row, ColCategoryName, k, "TaxCategory/Name: ");
        if (upperContains(x, "TAXSCHEME")) {
            const std::string_view label =
                classified ? "ClassifiedTaxCategory/TaxScheme: " : "TaxCategory/TaxScheme: ";
            const NodeIndex second = walk_.successor(walk_.successor(k));
            std::string& text = row[ColScheme];
            // Clears the cell as well, so a scheme stored earlier for this row does not linger
            // beside the "Not available" in the memo.
            if (second == kNoNode) {
                text.clear();
                memo(label, tr("Not available"));
            } else {
                text = walk_.textOf(second, kValueLimit);
                memo(label, text);
            }
        }
        if (!classified) percent();
    }

    NodeWalk walk_;
    std::string_view secondLine_;
    const Translate& translate_;
    std::string prefix_;
    bool creditNote_ = false;  // the root is a CreditNote
    UblView v_;
};

} // namespace

// One title for each Column value, in that order: ColScheme is 8 and gets "Type", ColSellersId is
// 11 and gets the last "ID".
const std::array<std::string_view, kInvoiceLineColumns> kInvoiceLineColumnTitles = {
    "ID", "#", "TOTexcl", "MvH", "TVA", "%", "ID", "", "Type", "Description", "Name", "ID", "Base Price", "Base #"};

// Finds the prefix bound to the CommonAggregateComponents namespace:
// xmlns:cac="...CommonAggregateComponents-2" followed by a space gives "cac:". At most ten
// declarations are looked at, the last match wins, and the result is empty when none matches.
std::string aggregatePrefix(std::string_view rootCaption) {
    std::string_view w = rootCaption;  // W; its upper-case twin is tested in place
    std::string prefix;
    for (int pass = 0; pass < 10; ++pass) {
        const std::size_t found = upperFind(w, "XMLNS:");
        const std::size_t p = found == std::string_view::npos ? 0 : found + 1;  // 1-based, 0 when absent
        // The three bytes after the colon (a longer or shorter prefix gives a wrong candidate).
        const std::string_view candidate = w.substr(std::min(p + 5, w.size()), 3);
        // Drops everything through the first letter of the prefix, so the next pass cannot find
        // the same declaration again. With "xmlns:cac" at index 8, p is 9, the candidate starts at
        // 14 and 15 bytes are removed.
        w.remove_prefix(std::min(p + 6, w.size()));
        // A value ends at a quote followed by a space. Without one the piece is empty and the loop
        // stops.
        const std::size_t q = w.find("\" ");
        const std::string_view piece = q == std::string_view::npos ? std::string_view() : trimControl(w.substr(0, q + 1));
        const std::size_t at = piece.find("CommonAggregateComponents");
        if (at != std::string_view::npos && at >= 1) prefix = std::string(candidate);
        if (piece.empty()) break;
    }
    if (!trimControl(prefix).empty()) prefix += ':';
    return prefix;
}

// Matches the whole string: "381" is a credit code, while "380" or a code with blanks around it is
// not.
bool isCreditTypeCode(std::string_view typeCode) {
    static constexpr std::array<std::string_view, 12> kCodes{"381", "261", "262", "295", "296", "308",
                                                             "81",  "384", "396", "420", "532", "83"};
    return std::find(kCodes.begin(), kCodes.end(), typeCode) != kCodes.end();
}

// A code without a known text gives an empty caption and never reaches the translator.
std::string taxCategoryCaption(std::string_view code, const Translate& translate) {
    const std::string_view text = taxCategoryText(code);
    if (text.empty()) return {};
    const std::string key(text);
    return translate ? translate(key) : key;
}

// The Reader lives only within this expression, so the references it holds to the arguments cannot
// outlast them.
UblView readUbl(const XmlTree& tree, std::string_view secondLine, const Translate& translate) {
    return Reader(tree, secondLine, translate).run();
}

// Lines count from 0, so index 1 needs at least two lines; a shorter text gives an empty view, in
// which header() finds no CREDIT.
std::string_view secondLineOf(const DocumentText& text) { return text.count() > 1 ? text.line(1) : std::string_view(); }

} // namespace kivora
