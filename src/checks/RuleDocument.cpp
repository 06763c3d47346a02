/*
 * Finds the UBL invoice or credit note in an XML tree and indexes its elements for the rules.
 * findUblRoot() gives the node to start from, and the constructor flattens that subtree into els_,
 * with names and namespaces as enum values, links between elements and sibling positions. Lookups
 * such as child() and first() then walk those links, while path() and text() build on the stored
 * positions and texts. The tree is kept by pointer and read again later, so it must outlive the
 * RuleDocument.
 */
#include "checks/RuleDocument.h"

#include "checks/CheckTexts.h"
#include "documents/XmlTree.h"

#include <array>
#include <unordered_map>

namespace kivora {

namespace {

// nameText() indexes this array by enum value, so the names must stand in the enum's order. The
// static_assert below notices a missing or extra name, but not two that are swapped.
constexpr std::string_view kNameTexts[] = {
    "",
#define KIVORA_NAME_TEXT(n) #n,
    KIVORA_UBL_NAMES(KIVORA_NAME_TEXT)
#undef KIVORA_NAME_TEXT
};
static_assert(std::size(kNameTexts) == static_cast<std::size_t>(UblName::Count));

// Built on the first call and then shared. The keys are views of string literals, so they stay
// valid. Entry 0, the empty text, is left out, so an empty name is looked up as Unknown.
const std::unordered_map<std::string_view, UblName>& nameTable() {
    static const std::unordered_map<std::string_view, UblName> table = [] {
        std::unordered_map<std::string_view, UblName> t;
        t.reserve(std::size(kNameTexts) * 2);
        for (std::size_t i = 1; i < std::size(kNameTexts); ++i) t.emplace(kNameTexts[i], static_cast<UblName>(i));
        return t;
    }();
    return table;
}

// Paths use these fixed prefixes whatever prefixes the document declares. The Invoice and
// CreditNote namespaces get none, just like foreign ones.
std::string_view stepPrefix(Ns ns) {
    switch (ns) {
    case Ns::Cac: return "cac:";
    case Ns::Cbc: return "cbc:";
    case Ns::Ext: return "ext:";
    default: return "";
    }
}

bool isUblDocumentElement(const XmlTree& tree, std::int32_t i) {
    const std::string_view local = tree.localName(i);
    const std::string_view uri = tree.namespaceUri(i);
    // Name and namespace must match as a pair: an Invoice in the credit note namespace is refused.
    return (local == "Invoice" && uri == kInvoiceNamespace) || (local == "CreditNote" && uri == kCreditNoteNamespace);
}

// The 1-based position of tree node i among its element siblings of the same
// namespace and local name.
std::int32_t treePosition(const XmlTree& tree, std::int32_t i) {
    const std::int32_t p = tree.parent(i);
    // The outermost element has no siblings to count.
    if (p < 0) return 1;
    std::int32_t position = 1;
    // Only siblings before i are counted: in A, B, A the second A gets position 2.
    for (std::int32_t c = tree.firstChild(p); c >= 0 && c != i; c = tree.nextSibling(c))
        if (tree.kind(c) == XmlNodeKind::Element && tree.localName(c) == tree.localName(i) &&
            tree.namespaceUri(c) == tree.namespaceUri(i))
            ++position;
    return position;
}

} // namespace

UblName nameOf(std::string_view localName) {
    const auto& table = nameTable();
    const auto it = table.find(localName);
    return it == table.end() ? UblName::Unknown : it->second;
}

std::string_view nameText(UblName name) { return kNameTexts[static_cast<std::size_t>(name)]; }

Ns nsOf(std::string_view uri) {
    constexpr std::string_view kBase = "urn:oasis:names:specification:ubl:schema:xsd:";
    // substr() shortens its length to what is there, so a URI shorter than the base simply
    // compares unequal.
    if (uri.substr(0, kBase.size()) != kBase) return Ns::Other;
    const std::string_view rest = uri.substr(kBase.size());
    if (rest == "CommonAggregateComponents-2") return Ns::Cac;
    if (rest == "CommonBasicComponents-2") return Ns::Cbc;
    if (rest == "CommonExtensionComponents-2") return Ns::Ext;
    if (rest == "Invoice-2") return Ns::Invoice;
    if (rest == "CreditNote-2") return Ns::CreditNote;
    return Ns::Other;
}

// Sets either the node, on success, or the reason why there is none.
UblRoot findUblRoot(const XmlTree& tree) {
    UblRoot r;
    if (tree.empty() || tree.kind(0) != XmlNodeKind::Element) {
        r.reason = std::string(kReasonNotUbl);
        return r;
    }
    if (isUblDocumentElement(tree, 0)) {
        r.node = 0;
        return r;
    }
    const std::string_view local = tree.localName(0);
    if (local == "StandardBusinessDocument") {
        // Searches at any depth within the envelope; the first match in node order wins and later
        // ones are ignored.
        for (std::int32_t i = 1; i < static_cast<std::int32_t>(tree.size()); ++i)
            if (tree.kind(i) == XmlNodeKind::Element && isUblDocumentElement(tree, i)) {
                r.node = i;
                return r;
            }
        r.reason = std::string(kReasonEmptyEnvelope);
    } else if (local == "Invoice" || local == "CreditNote") {
        // The name fits but the namespace does not, so the reason tells a missing namespace from a
        // different one.
        r.reason = std::string(tree.namespaceUri(0).empty() ? kReasonNoNamespace : kReasonWrongNamespace);
    } else if (local.size() > 11 && local.substr(local.size() - 11) == "Consignment") {
        // 11 is the length of "Consignment". Requiring more means something must precede it, and
        // also keeps the subtraction from wrapping around on short names.
        r.reason = std::string(kReasonVatDeclaration);
    } else {
        r.reason = std::string(kReasonNotUbl);
    }
    return r;
}

// Expects ublRoot to be a valid element node, as findUblRoot() reports on success.
RuleDocument::RuleDocument(const XmlTree& tree, std::int32_t ublRoot) : tree_(&tree) {
    creditNote_ = tree.localName(ublRoot) == "CreditNote";
    const std::int32_t rootDepth = tree.depth(ublRoot);
    // A subtree is one unbroken run of nodes deeper than its root. With depths 1, 2, 3, 2, 1
    // starting at the first, end stops at the fifth node.
    std::int32_t end = ublRoot + 1;
    while (end < static_cast<std::int32_t>(tree.size()) && tree.depth(end) > rootDepth) ++end;

    // Tree node → element, and each element's last child while linking.
    std::vector<El> elOfNode(static_cast<std::size_t>(end - ublRoot), kNoEl);
    std::vector<El> lastChild;
    els_.reserve(static_cast<std::size_t>(end - ublRoot));
    lastChild.reserve(static_cast<std::size_t>(end - ublRoot));
    // Namespace strings live in the tree once each: resolve each distinct one once.
    std::array<std::pair<const char*, Ns>, 8> nsCache{};
    std::size_t nsCacheNext = 0;
    auto resolveNs = [&](std::string_view uri) {
        for (const auto& [data, ns] : nsCache)
            if (data != nullptr && data == uri.data()) return ns;
        const Ns ns = nsOf(uri);
        // The eight slots are overwritten in turn; a namespace pushed out is merely resolved
        // again.
        if (uri.data() != nullptr) nsCache[nsCacheNext++ % nsCache.size()] = {uri.data(), ns};
        return ns;
    };

    // Parents come before their children here, so a parent's entry in elOfNode is already filled
    // when a child asks for it.
    for (std::int32_t i = ublRoot; i < end; ++i) {
        if (tree.kind(i) != XmlNodeKind::Element) continue;
        const El e = static_cast<El>(els_.size());
        elOfNode[static_cast<std::size_t>(i - ublRoot)] = e;
        Elem el;
        el.node = i;
        el.name = nameOf(tree.localName(i));
        el.ns = resolveNs(tree.namespaceUri(i));
        const std::string text = tree.text(i);
        if (!text.empty()) {
            // Kept as offset and length, because texts_ may move in memory while it grows and
            // views into it would dangle.
            el.textBegin = static_cast<std::uint32_t>(texts_.size());
            el.textLength = static_cast<std::uint32_t>(text.size());
            texts_ += text;
        }
        // The root is left out: its tree parent lies outside the range elOfNode covers.
        if (i != ublRoot) {
            el.parent = elOfNode[static_cast<std::size_t>(tree.parent(i) - ublRoot)];
            // This reference into els_ is used only before the push_back below. lastChild lets a
            // child be appended without walking its siblings.
            Elem& p = els_[at(el.parent)];
            if (p.firstChild == kNoEl) p.firstChild = e;
            else els_[at(lastChild[at(el.parent)])].nextSibling = e;
            lastChild[at(el.parent)] = e;
        }
        els_.push_back(el);
        lastChild.push_back(kNoEl);
    }

    // Positions among siblings of the same name, for the paths. Names no rule
    // knows, and namespaces the rules do not tell apart, are compared as written
    // (each namespace URI is stored once in the tree, so its address names it).
    // A parent's names are counted in a short list, or in a hash map once a
    // parent has many different ones.
    struct Seen {
        // local is filled only for Unknown names and uri only for Ns::Other, so for everything
        // else the enum values alone decide.
        Ns ns;
        UblName name;
        std::string_view local;
        const char* uri;
        std::int32_t count;
    };
    // A line break cannot occur in an XML name, so the name and the numbers after it cannot run
    // together.
    auto keyOf = [](const Seen& s) {
        std::string key(s.local.empty() ? nameText(s.name) : s.local);
        key += '\n';
        key += std::to_string(static_cast<int>(s.ns)) + ':' + std::to_string(reinterpret_cast<std::uintptr_t>(s.uri));
        return key;
    };
    constexpr std::size_t kShortList = 32;
    std::vector<Seen> seen;
    std::unordered_map<std::string, std::int32_t> many;
    for (El p = 0; p < static_cast<El>(els_.size()); ++p) {
        if (els_[at(p)].firstChild == kNoEl) continue;
        // Positions start afresh under each parent.
        seen.clear();
        many.clear();
        for (El c = els_[at(p)].firstChild; c != kNoEl; c = els_[at(c)].nextSibling) {
            Elem& ce = els_[at(c)];
            const Seen here{ce.ns, ce.name, ce.name == UblName::Unknown ? tree.localName(ce.node) : std::string_view(),
                            ce.ns == Ns::Other ? tree.namespaceUri(ce.node).data() : nullptr, 0};
            // Once the map is in use for this parent, the short list is out of date and no longer
            // consulted.
            if (!many.empty()) {
                ce.position = ++many[keyOf(here)];
                continue;
            }
            Seen* hit = nullptr;
            for (Seen& s : seen)
                if (s.ns == here.ns && s.name == here.name && s.local == here.local && s.uri == here.uri) {
                    hit = &s;
                    break;
                }
            if (hit != nullptr) {
                ce.position = ++hit->count;
            } else if (seen.size() < kShortList) {
                seen.push_back(here);
                ce.position = seen.back().count = 1;
            } else {
                // The 33rd different name moves the counts into the map, so numbering carries on:
                // a name seen 4 times so far gets 5 next.
                for (const Seen& s : seen) many[keyOf(s)] = s.count;
                ce.position = ++many[keyOf(here)];
            }
        }
    }

    // The steps above the document element, inside an envelope.
    std::vector<std::int32_t> above;
    // Collected from the inside out, then written in reverse so that the outermost step comes
    // first. Nothing is added when the document element is the tree's root.
    for (std::int32_t a = tree.parent(ublRoot); a >= 0; a = tree.parent(a)) above.push_back(a);
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        rootPrefix_ += '/';
        rootPrefix_ += stepPrefix(nsOf(tree.namespaceUri(*it)));
        rootPrefix_ += tree.localName(*it);
        rootPrefix_ += '[' + std::to_string(treePosition(tree, *it)) + ']';
    }
    // The loop above numbers children only, so a root inside an envelope gets its position here; a
    // second Invoice beside another gets 2.
    if (ublRoot != 0) els_[0].position = treePosition(tree, ublRoot);
}

// Needs a real element: unlike text() and attribute(), there is no check for kNoEl here, nor in
// line() and attributes().
std::string_view RuleDocument::localName(El e) const { return tree_->localName(els_[at(e)].node); }

int RuleDocument::line(El e) const { return static_cast<int>(tree_->span(els_[at(e)].node).firstLine); }

std::string_view RuleDocument::text(El e) const {
    if (e == kNoEl) return {};
    const Elem& el = els_[at(e)];
    // An element without child elements has its text stored already, so no tree walk is needed.
    if (el.firstChild == kNoEl) return std::string_view(texts_).substr(el.textBegin, el.textLength);
    // Text and child elements interleave in the tree: read the subtree's text nodes in order.
    auto [it, fresh] = innerValues_.try_emplace(e);
    // Joined on the first request and kept in innerValues_ for later ones, so this const method
    // does change the object. Comments and other node kinds add nothing.
    if (fresh) {
        const std::int32_t depth = tree_->depth(el.node);
        for (std::int32_t i = el.node + 1; i < static_cast<std::int32_t>(tree_->size()) && tree_->depth(i) > depth; ++i) {
            const XmlNodeKind k = tree_->kind(i);
            if (k == XmlNodeKind::Text || k == XmlNodeKind::CData) it->second += tree_->text(i);
        }
    }
    return it->second;
}

std::optional<std::string_view> RuleDocument::attribute(El e, std::string_view name) const {
    if (e == kNoEl) return std::nullopt;
    return tree_->attribute(els_[at(e)].node, name);
}

std::span<const XmlAttribute> RuleDocument::attributes(El e) const { return tree_->attributes(els_[at(e)].node); }

// Climbs to the root, then writes the steps in reverse after rootPrefix_, giving for example
// "/Invoice[1]/cac:InvoiceLine[2]/cbc:ID[1]".
std::string RuleDocument::path(El e) const {
    std::vector<El> steps;
    for (El a = e; a != kNoEl; a = parent(a)) steps.push_back(a);
    std::string out = rootPrefix_;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        out += '/';
        out += stepPrefix(ns(*it));
        out += localName(*it);
        out += '[' + std::to_string(els_[at(*it)].position) + ']';
    }
    return out;
}

// kNoEl in gives kNoEl out, so calls can be chained without testing each step.
El RuleDocument::child(El e, QName q) const {
    if (e == kNoEl) return kNoEl;
    for (El c = firstChild(e); c != kNoEl; c = nextSibling(c))
        if (is(c, q)) return c;
    return kNoEl;
}

// Depth first, with a way back: for A/B, when the first A holds no B, the next A is tried. step
// must lie before end, as it is read at once.
El RuleDocument::firstFrom(El e, const QName* step, const QName* end) const {
    for (El c = firstChild(e); c != kNoEl; c = nextSibling(c)) {
        if (!is(c, *step)) continue;
        if (step + 1 == end) return c;
        const El found = firstFrom(c, step + 1, end);
        if (found != kNoEl) return found;
    }
    return kNoEl;
}

El RuleDocument::first(El e, Path path) const {
    // An empty path has to stop here, because firstFrom() would read past its end.
    if (e == kNoEl || path.size() == 0) return kNoEl;
    return firstFrom(e, path.begin(), path.end());
}

int RuleDocument::count(El e, Path path) const {
    int n = 0;
    each(e, path, [&](El) { ++n; });
    return n;
}

} // namespace kivora
