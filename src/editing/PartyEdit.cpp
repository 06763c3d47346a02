/*
 * Finds a party's values in the raw document lines and overwrites them in place, instead of
 * parsing the XML and writing it out again. PartyScanner turns one party element into a flat list
 * of elements with their positions, and findPartyPlaces picks the wanted ones from it by depth and
 * parent. editPartyBox maps a box number to a party and field and passes the typed text to the
 * edit function for that field. Positions refer to the text as it was scanned and go stale with
 * the first write, so every edit scans afresh and sorts its writes.
 */
#include "editing/PartyEdit.h"

#include "base/Utf8.h"
#include "editing/DocumentEncoding.h"

#include <algorithm>
#include <array>

namespace kivora {

const char* const kPartyNotWritten = "This value could not be written: its place in the document was not found.";
const char* const kPartyAddressParts = "This address is made of several parts; change one part at a time.";
const char* const kPartyAddressPartsWhat = "This address is made of several parts";
const char* const kPartyAddressPartsHow = "change one part at a time.";

namespace {

// Only splits a tag's name from what follows it; it does not check that the name is valid XML. A
// colon counts as part of the name, so a prefix stays attached until the caller cuts it off.
constexpr bool isNameByte(char c) {
    return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '/' && c != '>' && c != '<' && c != '=';
}

// A place in the text; `col` is a byte offset into the line, not a character count.
struct Position {
    std::size_t line = 0;
    std::size_t col = 0;
};

// An element met while scanning a party, its depth counted from the party's element (0).
struct Element {
    std::string prefix;  // "cac:" or "" (with its colon)
    std::string local;
    int depth = 0;
    // An index into the scanner's list, -1 for the party's own element. A pointer would not do,
    // because the list moves its elements as it grows.
    int parent = -1;
    Position start;         // its "<"
    Position contentStart;  // just after its start tag's ">"
    Position endTag;        // its end tag's "<" (or, for an empty-element tag, its "<")
    // Also cleared for an empty-element tag, which has no content range to write into.
    bool plain = true;      // no markup between its tags
    // Stays false when the text ends before the end tag; endTag is then meaningless and valueOf
    // refuses the element.
    bool closed = false;
};

// Scans one party element of the text tag by tag. Comments, CDATA sections
// and processing instructions are stepped over; attribute values may hold ">".
class PartyScanner {
public:
    // Keeps a reference to the text and a view of the name, so both must outlive the scanner.
    PartyScanner(const DocumentText& text, std::string_view partyLocal) : text_(text), partyLocal_(partyLocal) {}

    // False when no party start tag is found or the text ends inside that tag. Text that breaks
    // off later still gives true, with the elements met so far and the unfinished ones not closed.
    // `open` holds the list indexes of the elements still waiting for their end tag, innermost
    // last, so its size is the depth of the next element.
    bool run() {
        const auto begin = findStart();
        if (!begin) return false;
        pos_ = *begin;
        std::vector<int> open;
        while (pos_.line < text_.count()) {
            const std::string_view line = text_.line(pos_.line);
            const std::size_t lt = line.find('<', pos_.col);
            if (lt == std::string_view::npos) {
                ++pos_.line;
                pos_.col = 0;
                continue;
            }
            const Position at{pos_.line, lt};
            const std::string_view rest = line.substr(lt);
            // The bare "<!" has to be tested last, here and in the choice of `close` below:
            // comments and CDATA sections begin with it too, but end differently.
            if (rest.starts_with("<!--") || rest.starts_with("<![CDATA[") || rest.starts_with("<?") ||
                rest.starts_with("<!")) {
                // Overwriting the content would delete this markup, so the element around it can
                // no longer be rewritten.
                if (!open.empty()) elements_[static_cast<std::size_t>(open.back())].plain = false;
                const char* close = rest.starts_with("<!--") ? "-->" : rest.starts_with("<![CDATA[") ? "]]>"
                                    : rest.starts_with("<?")  ? "?>"
                                                              : ">";
                pos_.col = lt + 1;
                if (!skipPast(close)) return !elements_.empty();
                continue;
            }
            if (rest.starts_with("</")) {
                pos_.col = lt + 2;
                if (!skipPast(">")) return !elements_.empty();
                if (open.empty()) return true;
                // End tags are matched by nesting alone: the innermost open element is closed
                // without comparing names, which relies on well-formed text.
                Element& e = elements_[static_cast<std::size_t>(open.back())];
                e.endTag = at;
                e.closed = true;
                open.pop_back();
                if (open.empty()) return true;
                continue;
            }
            // A start tag (or an empty-element tag).
            std::size_t n = lt + 1;
            while (n < line.size() && isNameByte(line[n])) ++n;
            // "<cbc:Name>" gives the name "cbc:Name", split into prefix "cbc:" and local "Name".
            // The colon stays with the prefix so that new tags can be built by plain joining, with
            // or without a prefix.
            const std::string_view name = line.substr(lt + 1, n - lt - 1);
            Element e;
            const std::size_t colon = name.find(':');
            e.prefix = colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
            e.local = std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
            e.depth = static_cast<int>(open.size());
            e.parent = open.empty() ? -1 : open.back();
            e.start = at;
            if (!open.empty()) elements_[static_cast<std::size_t>(open.back())].plain = false;
            pos_.col = n;
            bool empty = false;
            if (!skipTag(empty)) return !elements_.empty();
            e.contentStart = pos_;
            if (empty) {
                // For an empty-element tag the end lies before the content start: "<cbc:Name/>" at
                // column 4 has endTag at 4 and contentStart at 15. Clearing `plain` keeps valueOf
                // from using that reversed range.
                e.endTag = at;
                e.closed = true;
                e.plain = false;
            }
            // Added only once its start tag is complete, so the list is in document order and a
            // parent stands before its children.
            elements_.push_back(std::move(e));
            if (!empty) open.push_back(static_cast<int>(elements_.size() - 1));
            if (open.empty()) return true;  // the party itself was an empty element
        }
        return !elements_.empty();
    }

    const std::vector<Element>& elements() const { return elements_; }

private:
    // The party's start tag: the first "<" [prefix ":"] name followed by a blank, "/" or ">".
    std::optional<Position> findStart() const {
        for (std::size_t i = 0; i < text_.count(); ++i) {
            const std::string_view line = text_.line(i);
            // The name may also occur in content or inside a longer name, so every occurrence on
            // the line is tried until one proves to be a start tag.
            for (std::size_t at = line.find(partyLocal_); at != std::string_view::npos;
                 at = line.find(partyLocal_, at + 1)) {
                const std::size_t after = at + partyLocal_.size();
                // Rejects a longer name that merely begins with the party's. A name at the very
                // end of the line passes, since its tag may go on with attributes on the next
                // line.
                if (after < line.size() && isNameByte(line[after])) continue;
                std::size_t p = at;
                // Walks back over a prefix to reach the "<". An end tag fails here: in
                // "</cac:AccountingSupplierParty>" the byte before the prefix is "/".
                if (p > 0 && line[p - 1] == ':') {
                    --p;
                    while (p > 0 && isNameByte(line[p - 1]) && line[p - 1] != ':') --p;
                }
                if (p > 0 && line[p - 1] == '<') return Position{i, p - 1};
            }
        }
        return std::nullopt;
    }

    // Moves past the next `close`, across lines.
    bool skipPast(std::string_view close) {
        // On success the position is just after `close`; when it is not found the position is past
        // the last line, and run() stops with what it has.
        while (pos_.line < text_.count()) {
            const std::string_view line = text_.line(pos_.line);
            const std::size_t at = line.find(close, pos_.col);
            if (at != std::string_view::npos) {
                pos_.col = at + close.size();
                return true;
            }
            ++pos_.line;
            pos_.col = 0;
        }
        return false;
    }

    // Moves past the ">" that ends a tag, quotes respected; `empty` for "/>".
    bool skipTag(bool& empty) {
        // Kept across lines, so an attribute value that contains a line break is still recognised
        // as quoted and a ">" in it does not end the tag.
        char quote = 0;
        while (pos_.line < text_.count()) {
            const std::string_view line = text_.line(pos_.line);
            for (std::size_t i = pos_.col; i < line.size(); ++i) {
                const char c = line[i];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    empty = i > 0 && line[i - 1] == '/';
                    pos_.col = i + 1;
                    return true;
                }
            }
            ++pos_.line;
            pos_.col = 0;
        }
        return false;
    }

    const DocumentText& text_;
    std::string_view partyLocal_;
    Position pos_;
    std::vector<Element> elements_;
};

const char* partyElement(Party party) {
    return party == Party::Supplier ? "AccountingSupplierParty" : "AccountingCustomerParty";
}

// The element's content as a value, when it stands on one line without markup.
std::optional<PartyValue> valueOf(const DocumentText& text, const Element& e, DeclaredEncoding encoding) {
    // An element with nothing between its tags passes this test and gets a range with begin equal
    // to end, so an empty value can still be filled in.
    if (!e.closed || !e.plain || e.contentStart.line != e.endTag.line) return std::nullopt;
    const std::string_view line = text.line(e.endTag.line);
    PartyValue v;
    v.element = e.local;
    v.line = e.endTag.line;
    v.begin = e.contentStart.col;
    v.end = e.endTag.col;
    // The range counts raw bytes while the value is decoded: "A&amp;B" covers 7 bytes of the line
    // but is the 3-character value "A&B". Lengths of the two must not be mixed.
    v.value = decodeElementText(line.substr(v.begin, v.end - v.begin), encoding);
    return v;
}

// The street as the reader shows it: a street name (or additional street name)
// joins with a blank and the whole is trimmed; a building number is appended
// after a blank.
std::string streetShown(const std::vector<PartyValue>& parts) {
    std::string street;
    for (const PartyValue& p : parts) {
        if (p.element == "BuildingNumber") {
            // No trimming here: a building number that comes first keeps its leading blank, until
            // a street name after it causes the whole to be trimmed.
            street += ' ';
            street += p.value;
        } else {
            street = std::string(trimControl(street + ' ' + p.value));
        }
    }
    return street;
}

// The elements that follow PartyName in a UBL Party, in their order.
constexpr std::array<std::string_view, 11> kAfterPartyName{
    "Language", "PostalAddress", "PhysicalLocation", "PartyTaxScheme", "PartyLegalEntity", "Contact",
    "Person",   "AgentParty",    "ServiceProviderParty", "PowerOfAttorney", "FinancialAccount"};

// One replacement of the bytes [begin, end) of a line. The value is encoded only when apply writes
// it.
struct Write {
    std::size_t line;
    std::size_t begin;
    std::size_t end;
    std::string value;  // UTF-8
};

// Writes the values, the last position first, so earlier positions on a shared line stay valid.
void apply(DocumentText& text, std::vector<Write> writes, DeclaredEncoding encoding) {
    // With writes at columns 10 and 40 of one line, the one at 40 goes first; done the other way
    // round, a longer text at 10 would shift the second range off its element.
    std::sort(writes.begin(), writes.end(),
              [](const Write& a, const Write& b) { return a.line != b.line ? a.line > b.line : a.begin > b.begin; });
    for (const Write& w : writes)
        text.editLine(w.line, w.begin, w.end - w.begin, encodeElementText(w.value, encoding));
}

Write writeOf(const PartyValue& v, std::string_view value) { return {v.line, v.begin, v.end, std::string(value)}; }

// Overwrites the name where there is one, and otherwise builds a PartyName element. This is the
// only box whose missing element is created.
PartyEditOutcome editName(DocumentText& text, Party party, std::string_view typed, DeclaredEncoding encoding) {
    const PartyPlaces places = findPartyPlaces(text, party);
    if (!places.found) return PartyEditOutcome::PlaceNotFound;
    if (places.name) {
        std::vector<Write> writes{writeOf(*places.name, typed)};
        // The legal name follows only where it was the same text as the name.
        for (const PartyValue& r : places.registrationNames)
            if (r.value == places.name->value) writes.push_back(writeOf(r, typed));
        apply(text, std::move(writes), encoding);
        return PartyEditOutcome::Written;
    }
    // The name exists but spans lines or holds markup; going on would insert a second one beside
    // it.
    if (places.nameElementPresent) return PartyEditOutcome::PlaceNotFound;

    // No party name yet: a PartyName/Name at its place in the first Party.
    PartyScanner scan(text, partyElement(party));
    // The result needs no check: findPartyPlaces has just found this party in the same, still
    // unchanged text.
    scan.run();
    const std::vector<Element>& all = scan.elements();
    int partyIndex = -1;
    for (std::size_t k = 0; k < all.size(); ++k)
        if (all[k].depth == 1 && all[k].local == "Party") {
            partyIndex = static_cast<int>(k);
            break;
        }
    // An unclosed Party has no end tag position, which is the fallback place for the insertion.
    if (partyIndex < 0 || !all[static_cast<std::size_t>(partyIndex)].closed) return PartyEditOutcome::PlaceNotFound;
    const Element& partyEl = all[static_cast<std::size_t>(partyIndex)];
    // The basic components' prefix, as a leaf element of the party uses it.
    std::optional<std::string> basic;
    // The first closed leaf below Party level lends its prefix, such as "cbc:". Without a leaf
    // there is nothing to copy the prefix from, and the edit is given up rather than written with
    // a guessed one.
    for (const Element& e : all)
        if (e.depth >= 2 && e.closed && e.plain) {
            basic = e.prefix;
            break;
        }
    if (!basic) return PartyEditOutcome::PlaceNotFound;

    // The new element goes before the party's end tag, unless a direct child is found that has to
    // come after PartyName. Children not in that list, such as EndpointID, are passed over, so the
    // new element lands behind them.
    Position at = partyEl.endTag;
    bool beforeChild = false;
    for (const Element& e : all) {
        if (e.parent != partyIndex) continue;
        if (std::find(kAfterPartyName.begin(), kAfterPartyName.end(), e.local) != kAfterPartyName.end()) {
            at = e.start;
            beforeChild = true;
            break;
        }
    }
    const std::string aggregate = partyEl.prefix;
    const std::string nameElement = "<" + *basic + "Name>" + encodeElementText(typed, encoding) + "</" + *basic + "Name>";
    const std::string_view line = text.line(at.line);
    // `line` and `lead` are views into the text, so what is needed of them is copied into strings
    // before the first insert.
    const std::string_view lead = line.substr(0, at.col);
    // True when only blanks precede the insertion point, so whole lines can be added above it.
    // Otherwise, as in a document written on a single line, the element is put in at the column
    // itself.
    const bool ownLine = std::all_of(lead.begin(), lead.end(), [](char c) { return c == ' ' || c == '\t'; });
    if (!ownLine) {
        text.editLine(at.line, at.col, 0, "<" + aggregate + "PartyName>" + nameElement + "</" + aggregate + "PartyName>");
        return PartyEditOutcome::Written;
    }
    // Indentation as the party's children have it.
    const std::string_view partyLine = text.line(partyEl.start.line);
    const std::string partyIndent(partyLine.substr(0, partyLine.find_first_not_of(" \t")));
    std::string step = "  ";
    // The step is what the child's indentation adds to the party's. With Party at 4 blanks and
    // PostalAddress at 6 it is 2, so PartyName goes at 6 and Name at 8. If the two do not share a
    // beginning, for example tabs against blanks, the step stays at two blanks.
    if (beforeChild && lead.size() > partyIndent.size() && lead.starts_with(partyIndent))
        step = std::string(lead.substr(partyIndent.size()));
    const std::string indent = beforeChild ? std::string(lead) : partyIndent + step;
    // All three go in at the same line number, last one first: each insert pushes the earlier ones
    // down, which leaves start tag, name and end tag in reading order.
    text.insert(at.line, indent + "</" + aggregate + "PartyName>");
    text.insert(at.line, indent + step + nameElement);
    text.insert(at.line, indent + "<" + aggregate + "PartyName>");
    if (!beforeChild) {
        // The end tag's line keeps its own indentation; the new lines went before it.
    }
    return PartyEditOutcome::Written;
}

PartyEditOutcome editStreet(DocumentText& text, Party party, std::string_view shown, std::string_view typed,
                            DeclaredEncoding encoding) {
    const PartyPlaces places = findPartyPlaces(text, party);
    // If even one part cannot be rewritten the list of parts is incomplete, and a comparison with
    // the shown text would be misleading.
    if (!places.found || places.street.empty() || places.streetNotRewritable) return PartyEditOutcome::PlaceNotFound;
    const std::vector<PartyValue>& parts = places.street;
    if (parts.size() == 1) {
        apply(text, {writeOf(parts[0], typed)}, encoding);
        return PartyEditOutcome::Written;
    }
    // Several parts: the one part whose new text, with every other part as it
    // stands, gives the typed text.
    if (streetShown(parts) != shown) return PartyEditOutcome::SeveralParts;
    std::optional<std::size_t> only;
    std::string value;
    int matches = 0;
    // Each part is tried as the changed one. For parts "Main St", "Floor 2" and building number
    // "12", typed "Main St Floor 3 12": at the second part `head` is "Main St " and `after` is "
    // 12", which leaves "Floor 3". The first part fails because the typed text does not end in "
    // Floor 2 12", the third because it does not start with "Main St Floor 2 ".
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string before = streetShown(std::vector<PartyValue>(parts.begin(), parts.begin() + i));
        std::vector<PartyValue> afterParts(parts.begin() + i + 1, parts.end());
        std::string after;
        for (const PartyValue& p : afterParts) after += ' ' + p.value;
        const std::string head = before.empty() ? std::string() : before + ' ';
        // The length is tested first: `head` and `after` could each match and yet overlap in a
        // short typed text, and the unsigned subtraction below would wrap.
        if (typed.size() < head.size() + after.size() || !typed.starts_with(head) || !typed.ends_with(after)) continue;
        const std::string x(typed.substr(head.size(), typed.size() - head.size() - after.size()));
        // An emptied part, an unchanged one and one with blanks at its ends are no candidates; the
        // trimming in streetShown would not give such blanks back reliably.
        if (x.empty() || x == parts[i].value || trimControl(x) != x) continue;
        std::vector<PartyValue> trial = parts;
        trial[i].value = x;
        // The cut above joins the parts more simply than streetShown does, so the candidate counts
        // only if the full join gives exactly the typed text.
        if (streetShown(trial) != typed) continue;
        only = i;
        value = x;
        ++matches;
    }
    // None matches when several parts changed; more than one matches when the change is ambiguous.
    // Parts "A" and "A" with "A A A" typed fit with either part as "A A", so nothing is written.
    if (matches != 1) return PartyEditOutcome::SeveralParts;
    apply(text, {writeOf(parts[*only], value)}, encoding);
    return PartyEditOutcome::Written;
}

// Shared by the postal zone, city and VAT boxes. An element that is absent is reported, not
// created.
PartyEditOutcome editSingle(DocumentText& text, const std::optional<PartyValue>& place, std::string_view typed,
                            DeclaredEncoding encoding) {
    if (!place) return PartyEditOutcome::PlaceNotFound;
    apply(text, {writeOf(*place, typed)}, encoding);
    return PartyEditOutcome::Written;
}

} // namespace

std::optional<PartyBox> partyBoxOf(int editNumber) {
    if (editNumber < 1 || editNumber > 10) return std::nullopt;
    const Party party = editNumber <= 5 ? Party::Supplier : Party::Customer;
    static const PartyField fields[] = {PartyField::Name, PartyField::Street, PartyField::PostalZone, PartyField::City,
                                        PartyField::VatNumber};
    // Both parties have the same five fields in the same order: box 7 is the customer's, and (7 -
    // 1) % 5 = 1 makes it the street.
    return PartyBox{party, fields[(editNumber - 1) % 5]};
}

std::string normaliseVatNumber(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

PartyPlaces findPartyPlaces(const DocumentText& text, Party party) {
    PartyPlaces places;
    PartyScanner scan(text, partyElement(party));
    if (!scan.run()) return places;
    places.found = true;
    // Read once for the whole scan, since every value is decoded with it.
    const DeclaredEncoding encoding = declaredEncoding(text);
    const std::vector<Element>& all = scan.elements();
    // Elements at depth 3 below Party / <group>.
    const auto group = [&](const Element& e) -> std::string_view {
        // Depth 3 is a value two levels below Party: party element 0, Party 1, PostalAddress 2,
        // StreetName 3. Anything shallower or deeper gives an empty view and is skipped, so a name
        // nested further down is not mistaken for the party's own.
        if (e.depth != 3 || e.parent < 0) return {};
        const Element& g = all[static_cast<std::size_t>(e.parent)];
        if (g.parent < 0 || all[static_cast<std::size_t>(g.parent)].local != "Party") return {};
        return g.local;
    };
    for (const Element& e : all) {
        const std::string_view g = group(e);
        if (g.empty()) continue;
        const auto value = valueOf(text, e, encoding);
        if (g == "PartyName" && e.local == "Name") {
            places.nameElementPresent = true;
            // A later PartyName replaces an earlier one even when it cannot be rewritten; `name`
            // is then empty while nameElementPresent stays true, which is how editName tells this
            // case from a missing name.
            places.name = value;
        } else if (g == "PostalAddress") {
            if (e.local == "StreetName" || e.local == "AdditionalStreetName" || e.local == "BuildingNumber") {
                if (value) places.street.push_back(*value);
                else places.streetNotRewritable = true;
            } else if (e.local == "PostalZone") {
                places.postalZone = value;
            } else if (e.local == "CityName") {
                places.city = value;
            }
        } else if (g == "PartyTaxScheme" && e.local == "CompanyID") {
            places.companyId = value;
        } else if (g == "PartyLegalEntity" && e.local == "RegistrationName" && value) {
            places.registrationNames.push_back(*value);
        }
    }
    return places;
}

PartyEditOutcome editPartyBox(DocumentText& text, int editNumber, std::string_view shown, std::string_view typed) {
    // Compared before any scan, so an untouched box never reports a missing place.
    if (typed == shown) return PartyEditOutcome::Unchanged;
    const auto box = partyBoxOf(editNumber);
    if (!box) return PartyEditOutcome::PlaceNotFound;
    const DeclaredEncoding encoding = declaredEncoding(text);
    switch (box->field) {
    case PartyField::Name: return editName(text, box->party, typed, encoding);
    case PartyField::Street: return editStreet(text, box->party, shown, typed, encoding);
    case PartyField::PostalZone: return editSingle(text, findPartyPlaces(text, box->party).postalZone, typed, encoding);
    case PartyField::City: return editSingle(text, findPartyPlaces(text, box->party).city, typed, encoding);
    case PartyField::VatNumber: return editSingle(text, findPartyPlaces(text, box->party).companyId, typed, encoding);
    }
    return PartyEditOutcome::PlaceNotFound;
}

} // namespace kivora
