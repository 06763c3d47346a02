// EN 16931 VAT category rules: standard rated (BR-S-…), zero rated (BR-Z-…),
// exempt (BR-E-…), reverse charge (BR-AE-…), intra-community supply
// (BR-IC-…), export (BR-G-…), not subject to VAT (BR-O-…), IGIC (BR-AF-…),
// IPSI (BR-AG-…) and split payment (BR-B-…).
//
// The published conditions differ in small ways from category to category
// (which ones require the VAT tax scheme, which compare the code as written);
// the flags in kCategories carry those differences so each rule reads as
// published. The facts every rule needs are gathered in one pass (VatFacts).

#include "checks/En16931.h"
#include "checks/RuleHelpers.h"

#include <algorithm>
#include <unordered_map>

namespace kivora {

namespace {

using enum UblName;

// The order must match the rows of kCategories, because cat() uses the enumerator's value as the
// index. A new category inserted in one place but not in the other would give the later ones the
// wrong row.
enum class Cat : std::uint8_t { S, Z, E, AE, K, G, O, L, M };

// A running exact sum that remembers whether every value was a number.
struct Sum {
    Dec value;
    bool ok = true;
    // A value that is not a number leaves the total as it was and clears ok for good. The total is
    // then incomplete, so a reader must look at ok before using value, as expected() does.
    void add(const Num& n) {
        if (n) value += *n;
        else ok = false;
    }
    // Merging carries the failure along: one unreadable amount in a line spoils the total of each
    // category and rate that the line is added to.
    void add(const Sum& s) {
        value += s.value;
        ok = ok && s.ok;
    }
};

// One cac:TaxCategory or cac:ClassifiedTaxCategory.
struct CategoryRef {
    std::string code;  // its cbc:ID, white space normalized
    // An ID written with blanks around it, such as " S ", gives the code "S" but leaves raw false.
    // The counts with Raw in their name rely on this difference.
    bool raw = false;  // the ID as written is exactly the code
    bool vat = false;  // its tax scheme is VAT
    Num percent;
    bool hasPercent = false;
};

// The constructor uses this for lines, allowances, charges and breakdown entries alike, so one
// code is spelled the same in the counts and in the sums.
CategoryRef readCategory(const RuleDocument& d, El cat) {
    CategoryRef c;
    const El id = d.child(cat, cbc(ID));
    c.code = norm(d, id);
    // Without a cbc:ID the category must not count as written exactly, hence the test for kNoEl
    // before the texts are compared.
    c.raw = id != kNoEl && d.text(id) == c.code;
    c.vat = vatScheme(d, cat);
    const El p = d.child(cat, cbc(Percent));
    c.hasPercent = p != kNoEl;
    c.percent = num(d, p);
    return c;
}

// A rate as a key: equal rates give equal keys ("21", "21.0" and "21.00" alike).
std::string rateKey(const std::string& code, const Dec& rate) {
    std::string r = rate.toString();
    // Zeros are cut only behind a decimal point; without this test "100" would shrink to "1".
    // "21.50" becomes "21.5", and "21.00" becomes "21." and then loses the point.
    if (r.find('.') != std::string::npos) {
        r.erase(r.find_last_not_of('0') + 1);
        if (r.back() == '.') r.pop_back();
    }
    // "-0.0" has become "-0" by now and turns into "0" here, so it shares its key with a plain
    // zero rate.
    if (r == "-0") r.erase(0, 1);  // no negative zero
    // The code comes first and the bar separates it from the rate, as in "S|21". Sums and lookups
    // must both build their keys here, or they would miss each other.
    std::string key = code;
    key += '|';
    key += r;
    return key;
}

// The counts for one category code. In the field names, Vat means that the tax scheme is VAT, Any
// that the scheme is ignored, and Raw that the ID is written exactly as the code.
struct Counts {
    // This also includes the categories of allowances, charges and breakdown entries, so a
    // breakdown entry alone already makes it nonzero.
    int taxCategoryVat = 0;         // //cac:TaxCategory[VAT], any place
    int classifiedVat = 0, classifiedAny = 0;
    // These cover allowances and charges at any depth, also those inside lines, and also an
    // element that is neither an allowance nor a charge by isAllowance and isCharge.
    int acVat = 0, acAny = 0;       // //cac:AllowanceCharge/cac:TaxCategory
    int allowanceVat = 0, chargeVat = 0, allowanceAny = 0, chargeAny = 0, chargeVatRaw = 0;
    int topAllowanceVat = 0, topChargeVat = 0;  // on the document element's own allowances and charges
    int breakdownVat = 0, breakdownAny = 0, breakdownRaw = 0, breakdownRawVat = 0;
};

struct VatFacts {
    // Fills every field from the document; the methods of the rules afterwards only read them. A
    // fact needed by several categories belongs here, so that the rules cannot disagree about it.
    explicit VatFacts(const RuleDocument& d);
    const Counts& of(std::string_view code) const {
        // A code that does not occur in the document gets this shared record of zeros, so callers
        // need no test for absence and the map does not grow through a lookup.
        static const Counts none;
        const auto it = counts.find(std::string(code));
        return it == counts.end() ? none : it->second;
    }
    // The key is the normalized code. An entry exists for each category element found, whatever
    // its tax scheme, so its mere existence proves nothing; the fields have to be read.
    std::unordered_map<std::string, Counts> counts;
    bool invoiceLines = false, creditNoteLines = false;  // //cac:InvoiceLine, //cac:CreditNoteLine
    // Sums over the document's lines (0: invoice lines, 1: credit note lines) and
    // its own allowances (0) and charges (1), by category and by category and rate.
    std::unordered_map<std::string, Sum> lineSum[2], lineRateSum[2], acSum[2], acRateSum[2];
    // The existence of a pair is kept apart from its sum, because a sum of zero does not tell
    // whether a line or allowance had that rate at all.
    std::unordered_map<std::string, bool> lineWithRate[2], acWithRate;  // existence by category and rate
    // sellerCompanyId is set by a seller's tax registration under any tax scheme, while
    // sellerVatId needs the VAT scheme. partiesHold picks between them according to the category.
    bool sellerCompanyId = false, sellerVatId = false, taxRepVatId = false, buyerVatId = false, buyerLegalId = false;
    // Split payment (BR-B-…) compares codes as written.
    bool anyB = false, notItalianCountry = false, topB = false, topS = false;
};

VatFacts::VatFacts(const RuleDocument& d) {
    const El root = d.root();
    // This pass goes through the elements by index, wherever they stand in the tree, and gathers
    // the counts. The sums come later from the children of the document element alone.
    for (El e = 0; e < static_cast<El>(d.size()); ++e) {
        if (d.is(e, cac(InvoiceLine))) invoiceLines = true;
        if (d.is(e, cac(CreditNoteLine))) creditNoteLines = true;
        // This looks at each country code in the document, also an item's country of origin, and
        // compares it as written. One code such as "FR" is enough to set the flag.
        if (d.is(e, cbc(IdentificationCode)) && d.text(e) != "IT") notItalianCountry = true;
        const bool taxCategory = d.is(e, cac(TaxCategory));
        const bool classified = d.is(e, cac(ClassifiedTaxCategory));
        if (!taxCategory && !classified) continue;
        const CategoryRef c = readCategory(d, e);
        // All ID children are tried and compared as written, without regard to the tax scheme,
        // since BR-B-01 asks only whether the code B occurs.
        d.eachChild(e, cbc(ID), [&](El id) { anyB |= d.text(id) == "B"; });
        // The reference stays valid for the rest of this step because nothing else is inserted
        // into counts until the next element is read.
        Counts& n = counts[c.code];
        if (classified) {
            ++n.classifiedAny;
            // A bool adds 0 or 1, which lets the conditions below be counted without a branch for
            // each.
            n.classifiedVat += c.vat;
            continue;
        }
        n.taxCategoryVat += c.vat;
        const El parent = d.parent(e);
        // The parent decides what the category is used for. A TaxCategory in some other place has
        // raised taxCategoryVat above and adds to no other count.
        if (d.is(parent, cac(AllowanceCharge))) {
            ++n.acAny;
            n.acVat += c.vat;
            const bool top = atTop(d, parent);
            if (isAllowance(d, parent)) {
                ++n.allowanceAny;
                n.allowanceVat += c.vat;
                n.topAllowanceVat += c.vat && top;
            } else if (isCharge(d, parent)) {
                ++n.chargeAny;
                n.chargeVat += c.vat;
                n.chargeVatRaw += c.vat && c.raw;
                n.topChargeVat += c.vat && top;
            }
        } else if (d.is(parent, cac(TaxSubtotal)) && d.is(d.parent(parent), cac(TaxTotal)) && atTop(d, d.parent(parent))) {
            // Entries are counted over all TaxTotal elements directly on the document. If two of
            // them each hold an entry for Z, breakdownVat is 2 and the "exactly one" test of
            // BR-Z-01 fails.
            ++n.breakdownAny;
            n.breakdownVat += c.vat;
            n.breakdownRaw += c.raw;
            n.breakdownRawVat += c.raw && c.vat;
        }
    }

    // Lines and the document's own allowances and charges, with their categories and rates.
    for (El x = d.firstChild(root); x != kNoEl; x = d.nextSibling(x)) {
        // kind is the index into the arrays of sums. Its meaning depends on the element: 0 and 1
        // are invoice line and credit note line, or allowance and charge.
        int kind = -1;
        std::vector<CategoryRef> cats;
        // The amounts it adds: a missing one adds nothing, one that is not a number spoils the sum.
        Sum amount;
        if (isLine(d, x)) {
            kind = d.is(x, cac(InvoiceLine)) ? 0 : 1;
            d.each(x, {cac(Item), cac(ClassifiedTaxCategory)}, [&](El c) { cats.push_back(readCategory(d, c)); });
            // The amounts of one line are added together first, so that the line enters a
            // category's sum as one figure further down.
            d.eachChild(x, cbc(LineExtensionAmount), [&](El a) { amount.add(num(d, a)); });
        } else if (d.is(x, cac(AllowanceCharge)) && (isAllowance(d, x) || isCharge(d, x))) {
            kind = isCharge(d, x) ? 1 : 0;
            d.eachChild(x, cac(TaxCategory), [&](El c) { cats.push_back(readCategory(d, c)); });
            d.eachChild(x, cbc(Amount), [&](El a) { amount.add(num(d, a)); });
        } else {
            // Only children of the document element get this far, so an allowance inside a line is
            // not added to acSum or acRateSum.
            continue;
        }
        const bool line = isLine(d, x);
        auto& sums = line ? lineSum[kind] : acSum[kind];
        auto& rateSums = line ? lineRateSum[kind] : acRateSum[kind];
        // A line counts once for each category it names, and once for each
        // (category, rate) pair its categories name.
        std::vector<std::string> codes, pairs;
        for (const CategoryRef& c : cats) {
            // Two categories with the same code in one line must not add its amount twice, so a
            // code is kept once. A line without a category gives no code and adds to no sum.
            if (std::find(codes.begin(), codes.end(), c.code) == codes.end()) codes.push_back(c.code);
            // Each code is paired with the rates of all categories of the same line. Categories S
            // at 21 and Z at 0 give four keys: "S|21", "S|0", "Z|21" and "Z|0". With a single
            // category there is just its own pair.
            for (const CategoryRef& r : cats)
                if (r.percent) {
                    const std::string key = rateKey(c.code, *r.percent);
                    if (std::find(pairs.begin(), pairs.end(), key) == pairs.end()) pairs.push_back(key);
                }
        }
        // The index operator starts a missing code at an empty sum, so the first amount needs no
        // special case.
        for (const std::string& code : codes) sums[code].add(amount);
        for (const std::string& key : pairs) {
            rateSums[key].add(amount);
            // This is set even when the amount was missing or not a number, because it records the
            // rate and not the money.
            if (line) lineWithRate[kind][key] = true;
        }
    }
    // //cac:AllowanceCharge with a category and rate, at any level.
    for (El e = 0; e < static_cast<El>(d.size()); ++e) {
        // Allowances inside lines count here too, unlike in acRateSum. A rate can therefore be
        // known to exist while the document level sum for it is still zero.
        if (!d.is(e, cac(AllowanceCharge))) continue;
        std::vector<CategoryRef> cats;
        d.eachChild(e, cac(TaxCategory), [&](El c) { cats.push_back(readCategory(d, c)); });
        for (const CategoryRef& c : cats)
            for (const CategoryRef& r : cats)
                if (r.percent) acWithRate[rateKey(c.code, *r.percent)] = true;
    }
    for (El x = d.firstChild(root); x != kNoEl; x = d.nextSibling(x)) {
        // topB and topS cover the document's own allowances, charges and tax totals. Categories on
        // items are left out and are searched separately in BR-B-02.
        if (d.is(x, cac(AllowanceCharge))) d.eachChild(x, cac(TaxCategory), [&](El c) {
                d.eachChild(c, cbc(ID), [&](El id) { topB |= d.text(id) == "B"; topS |= d.text(id) == "S"; });
            });
        if (d.is(x, cac(TaxTotal))) d.each(x, {cac(TaxSubtotal), cac(TaxCategory), cbc(ID)}, [&](El id) {
                topB |= d.text(id) == "B";
                topS |= d.text(id) == "S";
            });
    }
    // A party may have several tax registrations, so the flags are collected with |= and one that
    // fits is enough.
    d.each(root, {cac(AccountingSupplierParty), cac(Party), cac(PartyTaxScheme)}, [&](El s) {
        const bool id = d.has(s, {cbc(CompanyID)});
        sellerCompanyId |= id;
        sellerVatId |= id && vatScheme(d, s);
    });
    // The path has no cac:Party step, unlike those for seller and buyer: the tax scheme hangs
    // directly on the representative. Adding the step for symmetry would find nothing there.
    d.each(root, {cac(TaxRepresentativeParty), cac(PartyTaxScheme)}, [&](El s) { taxRepVatId |= vatScheme(d, s) && d.has(s, {cbc(CompanyID)}); });
    d.each(root, {cac(AccountingCustomerParty), cac(Party), cac(PartyTaxScheme)}, [&](El s) {
        buyerVatId |= vatScheme(d, s) && d.has(s, {cbc(CompanyID)});
    });
    // The legal registration has no tax scheme to test. It counts only for the SellerAndBuyer
    // requirement, where it can stand in for the buyer's VAT identifier.
    buyerLegalId = d.has(root, {cac(AccountingCustomerParty), cac(Party), cac(PartyLegalEntity), cbc(CompanyID)});
}

// ---- the categories and how their published rules differ ----
enum class Presence : std::uint8_t { ExactlyOne, Standard, Igic, Ipsi };
enum class Parties : std::uint8_t { Seller, SellerVat, SellerAndBuyerVat, SellerAndBuyer, NoVatIds };
// Absent means that a Percent element must not be there at all, which is stricter than a rate of
// zero.
enum class Rate : std::uint8_t { Positive, Zero, Absent, NotNegative };
enum class Reason : std::uint8_t { None, Required };

// One row of the table that steers the shared rule templates. Changing a flag here changes the
// matching rules of that category without touching their code.
struct Category {
    const char* code;
    Presence presence;
    Parties parties;
    Rate rate;
    Reason reason;
    bool rateGrouped;  // the taxable amount is checked per rate, within one unit
};

// The rows stand in the order of Cat. S, L and M have rates that can differ within one invoice, so
// they are the rows with rateGrouped set; the others are compared as one sum per category.
constexpr Category kCategories[] = {
    {"S", Presence::Standard, Parties::Seller, Rate::Positive, Reason::None, true},
    {"Z", Presence::ExactlyOne, Parties::Seller, Rate::Zero, Reason::None, false},
    {"E", Presence::ExactlyOne, Parties::Seller, Rate::Zero, Reason::Required, false},
    {"AE", Presence::ExactlyOne, Parties::SellerAndBuyer, Rate::Zero, Reason::Required, false},
    {"K", Presence::ExactlyOne, Parties::SellerAndBuyerVat, Rate::Zero, Reason::Required, false},
    {"G", Presence::ExactlyOne, Parties::SellerVat, Rate::Zero, Reason::Required, false},
    {"O", Presence::ExactlyOne, Parties::NoVatIds, Rate::Absent, Reason::Required, false},
    {"L", Presence::Igic, Parties::Seller, Rate::NotNegative, Reason::None, true},
    {"M", Presence::Ipsi, Parties::Seller, Rate::NotNegative, Reason::None, true},
};
constexpr const Category& cat(Cat c) { return kCategories[static_cast<int>(c)]; }

bool partiesHold(const VatFacts& f, Parties p) {
    switch (p) {
    // The seller's registration counts here whatever its tax scheme, but the representative's must
    // be for VAT. The stricter case below asks for VAT from both.
    case Parties::Seller: return f.sellerCompanyId || f.taxRepVatId;
    case Parties::SellerVat: return f.sellerVatId || f.taxRepVatId;
    case Parties::SellerAndBuyerVat: return (f.sellerVatId || f.taxRepVatId) && f.buyerVatId;
    case Parties::SellerAndBuyer: return (f.sellerCompanyId || f.taxRepVatId) && (f.buyerVatId || f.buyerLegalId);
    // This is the reverse of the other cases: it holds when no VAT identifier is present. The
    // buyer's legal identifier and a seller's registration under another scheme do not disturb it.
    case Parties::NoVatIds: return !f.sellerVatId && !f.taxRepVatId && !f.buyerVatId;
    }
    return false;
}

// -01: the category in lines, allowances or charges and in the VAT breakdown.
template <Cat C>
bool presence(Eval& e) {
    const VatFacts& f = e.scratch.get<VatFacts>();
    const Category& k = cat(C);
    const Counts& n = f.of(k.code);
    switch (k.presence) {
    case Presence::ExactlyOne:
        // The breakdown entry is itself a TaxCategory, so this also triggers without lines. A lone
        // Z entry in the breakdown gives a count of 1 and passes, while a Z line without an entry
        // gives 0 and fails.
        if (n.taxCategoryVat == 0 && n.classifiedVat == 0) return true;
        return n.breakdownVat == 1;
    case Presence::Standard: {
        // The tax scheme is ignored on both sides for S. The test works in both directions: use
        // without an entry fails, and so does an entry without use.
        const int used = n.acAny + n.classifiedAny;
        return used > 0 ? n.breakdownAny > 0 : n.breakdownAny == 0;
    }
    case Presence::Igic: {
        const int used = n.acVat + n.classifiedVat;
        // Use is counted with the VAT scheme, but the entry that answers it must have its code
        // written exactly and may have another scheme. When the category is not used, no entry
        // with the VAT scheme may remain.
        return used > 0 ? n.breakdownRaw > 0 : n.breakdownVat == 0;
    }
    case Presence::Ipsi: {
        const int used = n.acVat + n.classifiedVat;
        // This differs from IGIC in one point: the entry that answers the use must have the VAT
        // scheme as well as the exact code.
        return used > 0 ? n.breakdownRawVat > 0 : n.breakdownVat == 0;
    }
    }
    return false;
}

// -02: lines in the category need the parties' identifiers.
template <Cat C>
bool lineParties(Eval& e) {
    const VatFacts& f = e.scratch.get<VatFacts>();
    const Counts& n = f.of(cat(C).code);
    // The two tests are kept apart because for S they are not opposites. An S line under another
    // scheme does not trigger the check, yet it is not "no such line" either, so the rule fails
    // whatever identifiers are given.
    const bool triggered = n.classifiedVat > 0;
    // As published, the standard rate rule's "no such line" test ignores the tax scheme.
    const bool none = C == Cat::S ? n.classifiedAny == 0 : !triggered;
    return (triggered && partiesHold(f, cat(C).parties)) || none;
}

// -03 and -04: document level allowances and charges in the category.
template <Cat C, bool Charge>
bool allowanceParties(Eval& e) {
    const VatFacts& f = e.scratch.get<VatFacts>();
    const Counts& n = f.of(cat(C).code);
    // This covers allowances or charges at any depth, so one inside a line also calls for the
    // identifiers. For O the next line narrows it to the document's own.
    int used = Charge ? n.chargeVat : n.allowanceVat;
    if (C == Cat::O) used = Charge ? n.topChargeVat : n.topAllowanceVat;  // the document's own only
    if (used == 0) return true;
    // IGIC charges: published with the code compared as written in the "none" test.
    if (C == Cat::L && Charge && n.chargeVatRaw == 0) return true;
    return partiesHold(f, cat(C).parties);
}

// -05, -06, -07: the rate of a line, allowance or charge in the category.
template <Cat C>
bool rateOf(Eval& e) {
    const RuleDocument& d = e.doc;
    const El p = d.child(e.ctx, cbc(Percent));
    // The finding points at the rate itself when there is one. Otherwise e.at is left alone.
    if (p != kNoEl) e.at = p;
    switch (cat(C).rate) {
    // The presence of the element decides, so a Percent of 0 in category O is an error too.
    case Rate::Absent: return p == kNoEl;
    case Rate::Zero: return same(num(d, p), Dec());
    case Rate::Positive:
    case Rate::NotNegative: {
        bool holds = false;
        // One rate that fits is enough if there are several. With no Percent, or none that is a
        // number, holds stays false and the rule fails.
        d.eachChild(e.ctx, cbc(Percent), [&](El x) {
            const Num v = num(d, x);
            if (v && (cat(C).rate == Rate::Positive ? (!v->isNegative() && !v->isZero()) : !v->isNegative())) holds = true;
        });
        return holds;
    }
    }
    return false;
}

// -08: the category's taxable amount in the VAT breakdown adds up.
template <Cat C>
bool taxableAmount(Eval& e) {
    const RuleDocument& d = e.doc;
    const VatFacts& f = e.scratch.get<VatFacts>();
    const Category& k = cat(C);
    // The anchor breakdownCategory has made sure that the parent is a TaxSubtotal, so its taxable
    // amount can be read without another test.
    const El subtotalEl = d.parent(e.ctx);
    const El taxableEl = d.child(subtotalEl, cbc(TaxableAmount));
    if (taxableEl != kNoEl) e.at = taxableEl;
    const Num taxable = num(d, taxableEl);
    // A category without charges, for example, has no key in that map. It yields an empty sum
    // whose ok is still true, so it adds nothing and does not spoil the result.
    auto lookup = [](const std::unordered_map<std::string, Sum>& m, const std::string& key) {
        const auto it = m.find(key);
        return it == m.end() ? Sum{} : it->second;
    };
    // The kind selects invoice or credit note lines, while allowances and charges are the same for
    // both. Lines of 100, charges of 10 and allowances of 5 give 105.
    auto expected = [&](int kind, const std::string& key, bool byRate) -> Num {
        const Sum lines = lookup(byRate ? f.lineRateSum[kind] : f.lineSum[kind], key);
        const Sum charges = lookup(byRate ? f.acRateSum[1] : f.acSum[1], key);
        const Sum allowances = lookup(byRate ? f.acRateSum[0] : f.acSum[0], key);
        // An amount that could not be read makes the expected figure unknown instead of merely too
        // low.
        if (!lines.ok || !charges.ok || !allowances.ok) return std::nullopt;
        return lines.value + charges.value - allowances.value;
    };
    if (!k.rateGrouped) {
        // The taxable amount must match the lines of one kind exactly; the two kinds are not added
        // together. A document with lines of neither kind fails.
        return (f.invoiceLines && same(taxable, expected(0, k.code, false))) ||
               (f.creditNoteLines && same(taxable, expected(1, k.code, false)));
    }
    // Per rate, within one unit of the sum. Without a rate there is nothing to check.
    bool holds = true;
    d.eachChild(e.ctx, cbc(Percent), [&](El p) {
        const Num rate = num(d, p);
        // A Percent that is present but not a number fails the rule, unlike a missing one, for
        // which this loop does not run.
        if (!rate) {
            holds = false;
            return;
        }
        const std::string key = rateKey(k.code, *rate);
        // Strictly within one unit, in exact decimals. (The published expression
        // takes the taxable amount minus and plus one in binary floating point, so
        // there a sum exactly one unit off may pass, and one beside a 30-digit
        // amount fails; no binary arithmetic decides a total here.)
        auto within = [&](int kind) {
            const Num sum = expected(kind, key, true);
            // Both bounds are strict. With a sum of 100.00, a taxable amount of 100.99 passes and
            // 101.00 fails, because 101.00 minus 1 is not below 100.00.
            return taxable && sum && *taxable - Dec(1) < *sum && *taxable + Dec(1) > *sum;
        };
        auto found = [&](const std::unordered_map<std::string, bool>& m) { return m.count(key) > 0; };
        bool ok;
        if (C == Cat::S) {
            // For S the rate must occur in a line or in an allowance or charge. A breakdown entry
            // for a rate used nowhere therefore fails, even if its amount is close to the sum of
            // zero.
            ok = ((found(f.lineWithRate[0]) || found(f.acWithRate)) && within(0)) ||
                 ((found(f.lineWithRate[1]) || found(f.acWithRate)) && within(1));
        } else {
            // For L and M it is enough that lines of the kind exist. At a rate that no line or
            // allowance has, the sum is zero, so a taxable amount of 0.50 still passes.
            ok = (f.invoiceLines && within(0)) || (f.creditNoteLines && within(1));
        }
        // Each rate given must hold; one good rate does not make up for a bad one.
        holds = holds && ok;
    });
    return holds;
}

// -09: the category's tax amount.
template <Cat C>
bool taxAmount(Eval& e) {
    const RuleDocument& d = e.doc;
    const El subtotalEl = d.parent(e.ctx);
    const El taxEl = d.child(subtotalEl, cbc(TaxAmount));
    if (taxEl != kNoEl) e.at = taxEl;
    const Num tax = num(d, taxEl);
    // Categories that are not grouped by rate carry no tax, so the amount must be zero exactly,
    // with no tolerance.
    if (!cat(C).rateGrouped) return same(tax, Dec());
    const Num taxable = num(d, d.child(subtotalEl, cbc(TaxableAmount)));
    const Num rate = num(d, d.child(e.ctx, cbc(Percent)));
    // Unlike in the taxable amount rule, a missing rate fails here, since the tax cannot be worked
    // out without it.
    if (!tax || !taxable || !rate) return false;
    const Dec expected = percentOf(taxable->abs(), *rate);
    // Absolute values are compared, so negative amounts use the same bounds. A taxable amount of
    // 200.00 at 21 expects 42.00: a tax of 42.99 passes and 43.00 fails.
    return tax->abs() - Dec(1) < expected && tax->abs() + Dec(1) > expected;
}

// -10: the exemption reason.
template <Cat C>
bool exemptionReason(Eval& e) {
    const bool given = e.doc.has(e.ctx, {cbc(TaxExemptionReason)}) || e.doc.has(e.ctx, {cbc(TaxExemptionReasonCode)});
    // Categories that need no reason must not give one, so the same finding serves both ways. The
    // text or the code alone counts as given.
    return cat(C).reason == Reason::Required ? given : !given;
}

// ---- where the category rules run ----
template <Cat C>
bool inCategory(const RuleDocument& d, El e) {
    // The scheme must be VAT as well, so a category with the right code under another scheme is
    // not checked by the rules anchored on elements.
    return categoryCode(d, e) == cat(C).code && vatScheme(d, e);
}
template <Cat C>
bool breakdownCategory(const RuleDocument& d, El e) {
    const El sub = d.parent(e);
    // This is the same place that the constructor counts as the breakdown. The two conditions have
    // to change together, or -01 would count other entries than -08 to -10 check.
    return d.is(sub, cac(TaxSubtotal)) && d.is(d.parent(sub), cac(TaxTotal)) && atTop(d, d.parent(sub)) && inCategory<C>(d, e);
}
template <Cat C, bool Charge>
bool allowanceCategory(const RuleDocument& d, El e) {
    const El ac = d.parent(e);
    return d.is(ac, cac(AllowanceCharge)) && (Charge ? isCharge(d, ac) : isAllowance(d, ac)) && inCategory<C>(d, e);
}
template <Cat C>
bool lineCategory(const RuleDocument& d, El e) {
    const El item = d.parent(e);
    // The item must belong to a line, so a ClassifiedTaxCategory elsewhere is left out here,
    // although it is counted in classifiedAny.
    return d.is(item, cac(Item)) && inLine(d, item) && inCategory<C>(d, e);
}

// BR-O-11 … 14: with a breakdown not subject to VAT, nothing else may carry
// another VAT category (a category without a code counts as another).
template <int Counts::*Field>
bool onlyNotSubject(Eval& e) {
    const VatFacts& f = e.scratch.get<VatFacts>();
    // Without an O entry in the breakdown under the VAT scheme there is nothing to rule out. The
    // Field argument then tells which use of other codes is forbidden, so one function serves four
    // rules.
    if (f.of("O").breakdownVat == 0) return true;
    for (const auto& [code, n] : f.counts)
        if (code != "O" && n.*Field > 0) return false;
    // With an O entry and one line in S, classifiedVat for S is 1 and BR-O-12 fails. A second O
    // entry is not caught here but by the "exactly one" test of BR-O-01.
    return true;
}

bool intraCommunityBreakdown(const RuleDocument& d) {
    bool found = false;
    d.each(d.root(), {cac(TaxTotal), cac(TaxSubtotal), cac(TaxCategory)}, [&](El t) {
        // The code and the VAT scheme must come from the same entry; K in one and VAT in another
        // do not add up to a match.
        found |= vatScheme(d, t) && categoryCode(d, t) == "K";
    });
    return found;
}

std::size_t characters(std::string_view s) {
    std::size_t n = 0;
    // Continuation bytes of UTF-8 are left out, so the two bytes of "é" count as one character.
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

constexpr Severity E = Severity::Error;
using S = RuleScope;

// The ten rules of one category, with their identifiers and messages.
struct CategoryTexts {
    // Position n holds the rule that ends in n + 1, and the messages run in the same order.
    // addCategory pairs them by index, so swapping two would attach a message to the wrong check.
    const char* ids[10];
    const char* messages[10];
};

template <Cat C>
void addCategory(std::vector<Rule>& r, const CategoryTexts& t) {
    // Rules -01 to -04 look at the document as a whole and are anchored on it. The others are
    // anchored on the elements that the filters select, so they can report several places.
    const Anchor doc = onDocument();
    const Anchor line = on(cac(ClassifiedTaxCategory), lineCategory<C>);
    const Anchor allowance = on(cac(TaxCategory), allowanceCategory<C, false>);
    const Anchor charge = on(cac(TaxCategory), allowanceCategory<C, true>);
    const Anchor breakdown = on(cac(TaxCategory), breakdownCategory<C>);
    const Rule rules[] = {
        {t.ids[0], E, "BT-118", S::VatBreakdown, doc, presence<C>, t.messages[0]},
        {t.ids[1], E, "BT-151", S::Line, doc, lineParties<C>, t.messages[1]},
        {t.ids[2], E, "BT-95", S::AllowanceCharge, doc, allowanceParties<C, false>, t.messages[2]},
        {t.ids[3], E, "BT-102", S::AllowanceCharge, doc, allowanceParties<C, true>, t.messages[3]},
        {t.ids[4], E, "BT-152", S::Line, line, rateOf<C>, t.messages[4]},
        {t.ids[5], E, "BT-96", S::AllowanceCharge, allowance, rateOf<C>, t.messages[5]},
        {t.ids[6], E, "BT-103", S::AllowanceCharge, charge, rateOf<C>, t.messages[6]},
        {t.ids[7], E, "BT-116", S::VatBreakdown, breakdown, taxableAmount<C>, t.messages[7]},
        {t.ids[8], E, "BT-117", S::VatBreakdown, breakdown, taxAmount<C>, t.messages[8]},
        {t.ids[9], E, "BT-120", S::VatBreakdown, breakdown, exemptionReason<C>, t.messages[9]},
    };
    r.insert(r.end(), std::begin(rules), std::end(rules));
}

} // namespace

void addEn16931VatRules(std::vector<Rule>& r) {
    addCategory<Cat::S>(r, {{"BR-S-01", "BR-S-02", "BR-S-03", "BR-S-04", "BR-S-05", "BR-S-06", "BR-S-07", "BR-S-08", "BR-S-09", "BR-S-10"},
        {"Standard rated VAT (S) is used in lines, allowances or charges exactly when the VAT breakdown has an entry for it (BT-118).",
         "A line with standard rated VAT (S) needs the seller's VAT identifier (BT-31) or the tax representative's (BT-63).",
         "An allowance with standard rated VAT (S) needs the seller's VAT identifier (BT-31) or the tax representative's (BT-63).",
         "A charge with standard rated VAT (S) needs the seller's VAT identifier (BT-31) or the tax representative's (BT-63).",
         "A line with standard rated VAT (S) must have a VAT rate (BT-152) above zero.",
         "An allowance with standard rated VAT (S) must have a VAT rate (BT-96) above zero.",
         "A charge with standard rated VAT (S) must have a VAT rate (BT-103) above zero.",
         "The taxable amount (BT-116) at this standard VAT rate must equal the lines' net amounts plus charges minus allowances at that rate.",
         "The VAT amount (BT-117) at this standard rate must equal the taxable amount (BT-116) times the rate (BT-119), rounded to two decimals.",
         "A standard rated VAT breakdown must not give an exemption reason (BT-120) or reason code (BT-121)."}});
    addCategory<Cat::Z>(r, {{"BR-Z-01", "BR-Z-02", "BR-Z-03", "BR-Z-04", "BR-Z-05", "BR-Z-06", "BR-Z-07", "BR-Z-08", "BR-Z-09", "BR-Z-10"},
        {"Zero rated VAT (Z) is used, so the VAT breakdown must have exactly one zero rated entry (BT-118).",
         "A line with zero rated VAT (Z) needs the seller's VAT identifier (BT-31) or the tax representative's (BT-63).",
         "An allowance with zero rated VAT (Z) needs the seller's VAT identifier (BT-31) or the tax representative's (BT-63).",
         "A charge with zero rated VAT (Z) needs the seller's VAT identifier (BT-31) or the tax representative's (BT-63).",
         "A line with zero rated VAT (Z) must have a VAT rate (BT-152) of 0.",
         "An allowance with zero rated VAT (Z) must have a VAT rate (BT-96) of 0.",
         "A charge with zero rated VAT (Z) must have a VAT rate (BT-103) of 0.",
         "The zero rated taxable amount (BT-116) must equal the zero rated lines' net amounts plus charges minus allowances.",
         "The zero rated VAT amount (BT-117) must be 0.",
         "A zero rated VAT breakdown must not give an exemption reason (BT-120) or reason code (BT-121)."}});
    addCategory<Cat::E>(r, {{"BR-E-01", "BR-E-02", "BR-E-03", "BR-E-04", "BR-E-05", "BR-E-06", "BR-E-07", "BR-E-08", "BR-E-09", "BR-E-10"},
        {"VAT exemption (E) is used, so the VAT breakdown must have exactly one exempt entry (BT-118).",
         "A line exempt from VAT (E) needs the seller's VAT identifier (BT-31) or the tax representative's (BT-63).",
         "An allowance exempt from VAT (E) needs the seller's VAT identifier (BT-31) or the tax representative's (BT-63).",
         "A charge exempt from VAT (E) needs the seller's VAT identifier (BT-31) or the tax representative's (BT-63).",
         "A line exempt from VAT (E) must have a VAT rate (BT-152) of 0.",
         "An allowance exempt from VAT (E) must have a VAT rate (BT-96) of 0.",
         "A charge exempt from VAT (E) must have a VAT rate (BT-103) of 0.",
         "The exempt taxable amount (BT-116) must equal the exempt lines' net amounts plus charges minus allowances.",
         "The VAT amount (BT-117) of the exempt breakdown must be 0.",
         "The exempt VAT breakdown must give an exemption reason (BT-120) or reason code (BT-121)."}});
    // This is the one category in which the buyer's legal identifier can take the place of the VAT
    // identifier.
    addCategory<Cat::AE>(r, {{"BR-AE-01", "BR-AE-02", "BR-AE-03", "BR-AE-04", "BR-AE-05", "BR-AE-06", "BR-AE-07", "BR-AE-08", "BR-AE-09", "BR-AE-10"},
        {"Reverse charge (AE) is used, so the VAT breakdown must have exactly one reverse charge entry (BT-118).",
         "A reverse charge line (AE) needs the seller's VAT identifier (BT-31 or BT-63) and the buyer's VAT or legal identifier (BT-48 or BT-47).",
         "A reverse charge allowance (AE) needs the seller's VAT identifier (BT-31 or BT-63) and the buyer's VAT or legal identifier (BT-48 or BT-47).",
         "A reverse charge charge (AE) needs the seller's VAT identifier (BT-31 or BT-63) and the buyer's VAT or legal identifier (BT-48 or BT-47).",
         "A reverse charge line (AE) must have a VAT rate (BT-152) of 0.",
         "A reverse charge allowance (AE) must have a VAT rate (BT-96) of 0.",
         "A reverse charge charge (AE) must have a VAT rate (BT-103) of 0.",
         "The reverse charge taxable amount (BT-116) must equal the reverse charge lines' net amounts plus charges minus allowances.",
         "The VAT amount (BT-117) of the reverse charge breakdown must be 0.",
         "The reverse charge VAT breakdown must give an exemption reason (BT-120) or reason code (BT-121)."}});
    // The rule identifiers say IC but the code in the document is K. It asks for VAT identifiers
    // on both sides and does not accept the buyer's legal one.
    addCategory<Cat::K>(r, {{"BR-IC-01", "BR-IC-02", "BR-IC-03", "BR-IC-04", "BR-IC-05", "BR-IC-06", "BR-IC-07", "BR-IC-08", "BR-IC-09", "BR-IC-10"},
        {"An intra-community supply (K) is invoiced, so the VAT breakdown must have exactly one entry for it (BT-118).",
         "An intra-community supply line (K) needs the seller's VAT identifier (BT-31 or BT-63) and the buyer's VAT identifier (BT-48).",
         "An intra-community supply allowance (K) needs the seller's VAT identifier (BT-31 or BT-63) and the buyer's VAT identifier (BT-48).",
         "An intra-community supply charge (K) needs the seller's VAT identifier (BT-31 or BT-63) and the buyer's VAT identifier (BT-48).",
         "An intra-community supply line (K) must have a VAT rate (BT-152) of 0.",
         "An intra-community supply allowance (K) must have a VAT rate (BT-96) of 0.",
         "An intra-community supply charge (K) must have a VAT rate (BT-103) of 0.",
         "The intra-community taxable amount (BT-116) must equal those lines' net amounts plus charges minus allowances.",
         "The VAT amount (BT-117) of the intra-community breakdown must be 0.",
         "The intra-community VAT breakdown must give an exemption reason (BT-120) or reason code (BT-121)."}});
    addCategory<Cat::G>(r, {{"BR-G-01", "BR-G-02", "BR-G-03", "BR-G-04", "BR-G-05", "BR-G-06", "BR-G-07", "BR-G-08", "BR-G-09", "BR-G-10"},
        {"An export outside the EU (G) is invoiced, so the VAT breakdown must have exactly one entry for it (BT-118).",
         "An export line (G) needs the seller's VAT identifier (BT-31) or the tax representative's (BT-63).",
         "An export allowance (G) needs the seller's VAT identifier (BT-31) or the tax representative's (BT-63).",
         "An export charge (G) needs the seller's VAT identifier (BT-31) or the tax representative's (BT-63).",
         "An export line (G) must have a VAT rate (BT-152) of 0.",
         "An export allowance (G) must have a VAT rate (BT-96) of 0.",
         "An export charge (G) must have a VAT rate (BT-103) of 0.",
         "The export taxable amount (BT-116) must equal the export lines' net amounts plus charges minus allowances.",
         "The VAT amount (BT-117) of the export breakdown must be 0.",
         "The export VAT breakdown must give an exemption reason (BT-120) or reason code (BT-121)."}});
    // The identifier rules work the other way round here: they fail when a VAT identifier is
    // present. Their allowance and charge forms look at the document's own and not at those inside
    // lines.
    addCategory<Cat::O>(r, {{"BR-O-01", "BR-O-02", "BR-O-03", "BR-O-04", "BR-O-05", "BR-O-06", "BR-O-07", "BR-O-08", "BR-O-09", "BR-O-10"},
        {"Items not subject to VAT (O) are invoiced, so the VAT breakdown must have exactly one entry for them (BT-118).",
         "A line not subject to VAT (O) must not come with VAT identifiers of the seller, tax representative or buyer (BT-31, BT-63, BT-48).",
         "An allowance not subject to VAT (O) must not come with VAT identifiers of the seller, tax representative or buyer (BT-31, BT-63, BT-48).",
         "A charge not subject to VAT (O) must not come with VAT identifiers of the seller, tax representative or buyer (BT-31, BT-63, BT-48).",
         "A line not subject to VAT (O) must not have a VAT rate (BT-152).",
         "An allowance not subject to VAT (O) must not have a VAT rate (BT-96).",
         "A charge not subject to VAT (O) must not have a VAT rate (BT-103).",
         "The taxable amount not subject to VAT (BT-116) must equal those lines' net amounts plus charges minus allowances.",
         "The VAT amount (BT-117) of the breakdown not subject to VAT must be 0.",
         "The VAT breakdown not subject to VAT must give an exemption reason (BT-120) or reason code (BT-121)."}});
    // The identifiers say AF while the code is L. Its presence rule and its charge rule have
    // conditions of their own, so it does not behave as a copy of M.
    addCategory<Cat::L>(r, {{"BR-AF-01", "BR-AF-02", "BR-AF-03", "BR-AF-04", "BR-AF-05", "BR-AF-06", "BR-AF-07", "BR-AF-08", "BR-AF-09", "BR-AF-10"},
        {"The Canary Islands tax IGIC (L) is used in lines, allowances or charges exactly when the VAT breakdown has an entry for it (BT-118).",
         "A line with IGIC (L) needs the seller's VAT identifier (BT-31) or the tax representative's (BT-63).",
         "An allowance with IGIC (L) needs the seller's VAT identifier (BT-31) or the tax representative's (BT-63).",
         "A charge with IGIC (L) needs the seller's VAT identifier (BT-31) or the tax representative's (BT-63).",
         "A line with IGIC (L) must have a VAT rate (BT-152) of 0 or more.",
         "An allowance with IGIC (L) must have a VAT rate (BT-96) of 0 or more.",
         "A charge with IGIC (L) must have a VAT rate (BT-103) of 0 or more.",
         "The IGIC taxable amount (BT-116) at this rate must equal the lines' net amounts plus charges minus allowances at that rate.",
         "The IGIC amount (BT-117) must equal the taxable amount (BT-116) times the rate (BT-119), rounded to two decimals.",
         "An IGIC VAT breakdown must not give an exemption reason (BT-120) or reason code (BT-121)."}});
    addCategory<Cat::M>(r, {{"BR-AG-01", "BR-AG-02", "BR-AG-03", "BR-AG-04", "BR-AG-05", "BR-AG-06", "BR-AG-07", "BR-AG-08", "BR-AG-09", "BR-AG-10"},
        {"The Ceuta and Melilla tax IPSI (M) is used in lines, allowances or charges exactly when the VAT breakdown has an entry for it (BT-118).",
         "A line with IPSI (M) needs the seller's VAT identifier (BT-31) or the tax representative's (BT-63).",
         "An allowance with IPSI (M) needs the seller's VAT identifier (BT-31) or the tax representative's (BT-63).",
         "A charge with IPSI (M) needs the seller's VAT identifier (BT-31) or the tax representative's (BT-63).",
         "A line with IPSI (M) must have a VAT rate (BT-152) of 0 or more.",
         "An allowance with IPSI (M) must have a VAT rate (BT-96) of 0 or more.",
         "A charge with IPSI (M) must have a VAT rate (BT-103) of 0 or more.",
         "The IPSI taxable amount (BT-116) at this rate must equal the lines' net amounts plus charges minus allowances at that rate.",
         "The IPSI amount (BT-117) must equal the taxable amount (BT-116) times the rate (BT-119), rounded to two decimals.",
         "An IPSI VAT breakdown must not give an exemption reason (BT-120) or reason code (BT-121)."}});

    // These rules compare categories with each other or with delivery and country data, so they do
    // not fit the ten of a single category and are added once.
    r.insert(r.end(), {
        {"BR-O-11", E, "BT-118", S::VatBreakdown, onDocument(), onlyNotSubject<&Counts::breakdownVat>,
         "A VAT breakdown not subject to VAT (O) rules out every other VAT breakdown."},
        {"BR-O-12", E, "BT-151", S::Line, onDocument(), onlyNotSubject<&Counts::classifiedVat>,
         "With a VAT breakdown not subject to VAT (O), every line must be not subject to VAT too (BT-151)."},
        {"BR-O-13", E, "BT-95", S::AllowanceCharge, onDocument(), onlyNotSubject<&Counts::allowanceVat>,
         "With a VAT breakdown not subject to VAT (O), every allowance must be not subject to VAT too (BT-95)."},
        {"BR-O-14", E, "BT-102", S::AllowanceCharge, onDocument(), onlyNotSubject<&Counts::chargeVat>,
         "With a VAT breakdown not subject to VAT (O), every charge must be not subject to VAT too (BT-102)."},
        {"BR-IC-11", E, "BT-72", S::Delivery, onDocument(),
         [](Eval& e) {
             if (!intraCommunityBreakdown(e.doc)) return true;
             const El date = e.doc.first(e.ctx, {cac(Delivery), cbc(ActualDeliveryDate)});
             const El period = e.doc.child(e.ctx, cac(InvoicePeriod));
             // A date text of one character is not enough, and an InvoicePeriod without children
             // does not count as a period. Either of the two facts satisfies the rule.
             return characters(e.doc.text(date)) > 1 || (period != kNoEl && e.doc.firstChild(period) != kNoEl);
         },
         "An intra-community supply needs the actual delivery date (BT-72) or the invoicing period (BG-14)."},
        {"BR-IC-12", E, "BT-80", S::Delivery, onDocument(),
         [](Eval& e) {
             if (!intraCommunityBreakdown(e.doc)) return true;
             const El code = e.doc.first(e.ctx, {cac(Delivery), cac(DeliveryLocation), cac(Address), cac(Country), cbc(IdentificationCode)});
             // "DE" has two characters and passes, while "D" fails. Whether the code is a real
             // country is left to the code list rules.
             return characters(e.doc.text(code)) > 1;
         },
         "An intra-community supply needs the deliver-to country code (BT-80)."},
        {"BR-B-01", E, "BT-151", S::VatBreakdown, onDocument(),
         [](Eval& e) {
             const VatFacts& f = e.scratch.get<VatFacts>();
             // The rule fails only when both facts meet: a B somewhere in the document and a
             // country code that is not written as IT.
             return !f.anyB || !f.notItalianCountry;
         },
         "Split payment (B) is only for domestic Italian invoices: every country code must be IT."},
        {"BR-B-02", E, "BT-151", S::VatBreakdown, onDocument(),
         [](Eval& e) {
             const VatFacts& f = e.scratch.get<VatFacts>();
             // Items are searched here because topB and topS do not cover them. The loop takes
             // ClassifiedTaxCategory at any depth and ignores the tax scheme, like the rest of the
             // split payment facts.
             bool classifiedB = false, classifiedS = false;
             for (El x = 0; x < static_cast<El>(e.doc.size()); ++x)
                 if (e.doc.is(x, cac(ClassifiedTaxCategory)))
                     e.doc.eachChild(x, cbc(ID), [&](El id) {
                         classifiedB |= e.doc.text(id) == "B";
                         classifiedS |= e.doc.text(id) == "S";
                     });
             const bool b = f.topB || classifiedB;
             const bool st = f.topS || classifiedS;
             // Either code alone is fine. A B in the breakdown and an S on one line give b and st
             // both true, so the rule fails.
             return !b || !st;
         },
         "An invoice with split payment (B) must not also use standard rated VAT (S)."},
    });
}

} // namespace kivora
