// PEPPOL BIS Billing 3.0 rules (release 3.0.19): the document, party, line,
// allowance/charge and totals rules PEPPOL-EN16931-R…, the code list and format
// rules -CL…, -P…, -F…, and the identifier checks PEPPOL-COMMON-R…. Values are
// read as the published rules read them: codes compared as written unless the
// rule normalizes white space, amounts as exact decimals.

#include "checks/CheckDigits.h"
#include "checks/Peppol.h"
#include "checks/PeppolCodeLists.h"
#include "checks/RuleHelpers.h"

namespace kivora {

namespace {

using enum UblName;
constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;
using S = RuleScope;

// Turns a failed lookup into an empty view, so the result of first() can be compared without a
// separate test for kNoEl. The text is handed over as written, with no trimming or change of case,
// which is what sets it apart from norm().
std::string_view raw(const RuleDocument& d, El e) { return e == kNoEl ? std::string_view() : d.text(e); }

// The first n characters (not bytes) of a text: XPath substring(s, 1, n).
std::string_view firstChars(std::string_view s, std::size_t n) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, and the loop
    // stops at the lead byte of character n + 1. For "Ærø" with n = 2 it stops at byte 3, so the
    // result is "Ær" (three bytes) and no character is cut in half. A shorter text comes back
    // whole.
    std::size_t i = 0;
    for (std::size_t chars = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (chars++ == n) break;
    }
    return s.substr(0, i);
}

// The first two characters of the CompanyID of the party's first tax scheme
// registration whose scheme is exactly VAT (empty when there is none).
std::string vatPrefix(const RuleDocument& d, El party) {
    std::string prefix;
    // The flag is set once a VAT registration with a CompanyID has been met, and turns later
    // callbacks into no-ops. A VAT registration without a CompanyID is passed over and the next
    // one is tried, while one whose CompanyID is empty ends the search with an empty prefix.
    bool found = false;
    d.eachChild(party, cac(PartyTaxScheme), [&](El s) {
        if (found || raw(d, d.first(s, {cac(TaxScheme), cbc(ID)})) != "VAT") return;
        const El id = d.child(s, cbc(CompanyID));
        if (id == kNoEl) return;
        found = true;
        prefix = std::string(firstChars(d.text(id), 2));
    });
    return prefix;
}

std::string countryCode(const RuleDocument& d, El party) {
    // Trimmed and upper-cased, so "de" and " DE " both count as DE. anyAddressCountryIs and the
    // two AddressCountry facts read the same element as written instead, so the two readings must
    // not be swapped.
    return upperAscii(norm(d, d.first(party, {cac(PostalAddress), cac(Country), cbc(IdentificationCode)})));
}

std::string countryFrom(const RuleDocument& d, El party, El representative, bool useRepresentative) {
    // The order of the sources decides the result: the party's own VAT prefix, then the
    // representative's if asked for, then the postal address, then XX. A Greek seller with a VAT
    // number starting with EL therefore yields EL even if its address says GR.
    if (std::string p = vatPrefix(d, party); !p.empty()) return upperAscii(normalizeSpace(p));
    if (useRepresentative)
        if (std::string p = vatPrefix(d, representative); !p.empty()) return upperAscii(normalizeSpace(p));
    // The test is for the element, not for its content: an address country that is present but
    // empty gives an empty string, and XX is kept for parties with no such element.
    if (d.has(party, {cac(PostalAddress), cac(Country), cbc(IdentificationCode)})) return countryCode(d, party);
    return "XX";
}

bool anyAddressCountryIs(const RuleDocument& d, El party, std::string_view code) {
    bool found = false;
    // Looks at all matching address countries, not just the first, and compares them exactly as
    // written, so "se" does not match SE.
    d.each(party, {cac(PostalAddress), cac(Country), cbc(IdentificationCode)}, [&](El c) { found |= d.text(c) == code; });
    return found;
}

// The business process: urn:fdc:peppol.eu:2017:poacc:billing:NN:1.0 somewhere
// in the profile identifier, NN being the seventh ':'-separated part.
std::string profileOf(const RuleDocument& d) {
    const El id = d.child(d.root(), cbc(ProfileID));
    if (id == kNoEl) return "Unknown";
    const std::string value = norm(d, id);
    static constexpr std::string_view kHead = "urn:fdc:peppol";
    static constexpr std::string_view kMiddle = "2017:poacc:billing:";
    bool matches = false;
    // Tries each place where the head occurs, since an earlier occurrence may be followed by
    // something else. The pattern is not anchored: text before or after it does not prevent a
    // match.
    for (std::size_t at = value.find(kHead); at != std::string::npos && !matches; at = value.find(kHead, at + 1)) {
        // the published pattern's dots match any character
        std::string_view rest = std::string_view(value).substr(at + kHead.size());
        // rest[0] is left unchecked because it stands for the pattern's dot, so "peppol.eu:" and
        // "peppol-eu:" both get through. The size is tested first, so the four index reads stay
        // inside the view.
        if (rest.size() < 4 || rest[1] != 'e' || rest[2] != 'u' || rest[3] != ':') continue;
        rest.remove_prefix(4);
        if (rest.substr(0, kMiddle.size()) != kMiddle) continue;
        rest.remove_prefix(kMiddle.size());
        // Needs two digits, a colon, 1, one character of whatever kind, and 0. The six characters
        // are required before they are read, and what follows them is ignored.
        matches = rest.size() >= 6 && rest[0] >= '0' && rest[0] <= '9' && rest[1] >= '0' && rest[1] <= '9' &&
                  rest[2] == ':' && rest[3] == '1' && rest[5] == '0';
    }
    if (!matches) return "Unknown";
    std::size_t start = 0;
    // Steps over six colons to reach the seventh part: in
    // urn:fdc:peppol.eu:2017:poacc:billing:01:1.0 the parts before it are urn, fdc, peppol.eu,
    // 2017, poacc and billing, so the result is 01. Parts are counted from the start of the whole
    // value, not from where the pattern matched.
    for (int part = 1; part < 7; ++part) {
        start = value.find(':', start);
        if (start == std::string::npos) return "";
        ++start;
    }
    return value.substr(start, value.find(':', start) - start);
}

} // namespace

// Gathers in one place the document-wide values that several rules ask for. Countries are worked
// out in more than one way here, by VAT prefix, by normalized address and by address as written,
// and a rule has to pick the reading its published text uses.
PeppolFacts::PeppolFacts(const RuleDocument& d) {
    const El root = d.root();
    const El supplier = d.first(root, {cac(AccountingSupplierParty), cac(Party)});
    const El customer = d.first(root, {cac(AccountingCustomerParty), cac(Party)});
    const El representative = d.child(root, cac(TaxRepresentativeParty));
    profile = profileOf(d);
    // supplierCountry may come from the tax representative, accountingSupplierCountry never does.
    // For a seller without a VAT registration, with an address in NO and a representative whose
    // VAT number starts with SE, the first is SE and the second NO.
    supplierCountry = countryFrom(d, supplier, representative, true);
    customerCountry = countryFrom(d, customer, kNoEl, false);
    accountingSupplierCountry = countryFrom(d, supplier, kNoEl, false);
    // These flags go by the postal address alone. A seller with a German VAT number but an
    // Austrian address has supplierCountry DE and yet supplierDE false.
    supplierDE = countryCode(d, supplier) == "DE";
    customerDE = countryCode(d, customer) == "DE";
    supplierNL = countryCode(d, supplier) == "NL";
    customerNL = countryCode(d, customer) == "NL";
    taxRepresentativeNL = countryCode(d, representative) == "NL";
    // Kept as written and taken from the first address country found; it is empty when the party
    // has none. Unlike countryCode there is no upper-casing, so comparisons against it are
    // case-sensitive.
    supplierAddressCountry = std::string(raw(d, d.first(supplier, {cac(PostalAddress), cac(Country), cbc(IdentificationCode)})));
    customerAddressCountry = std::string(raw(d, d.first(customer, {cac(PostalAddress), cac(Country), cbc(IdentificationCode)})));
    supplierAddressSE = anyAddressCountryIs(d, supplier, "SE");
    customerAddressSE = anyAddressCountryIs(d, customer, "SE");
    bool seVat = false;
    d.eachChild(supplier, cac(PartyTaxScheme), [&](El s) {
        if (raw(d, d.first(s, {cac(TaxScheme), cbc(ID)})) != "VAT") return;
        // Considers every CompanyID of every VAT registration, whereas vatPrefix stops at the
        // first one it finds. A seller with a NO number followed by an SE number still sets seVat,
        // although its VAT prefix is NO.
        d.eachChild(s, cbc(CompanyID), [&](El id) { seVat |= firstChars(d.text(id), 2) == "SE"; });
    });
    // Both conditions are needed: an SE address without an SE VAT number, or the number without
    // the address, leaves the flag false.
    swedishSupplierWithVat = supplierAddressSE && seVat;
    supplierAddressGR = anyAddressCountryIs(d, supplier, "GR");
    // A single walk over the root's direct children, so elements of the same name inside lines are
    // not picked up here, such as a line's own InvoicePeriod.
    for (El c = d.firstChild(root); c != kNoEl; c = d.nextSibling(c)) {
        // The first currency code wins, and it is stored as written. R051 compares currencyID
        // attributes with it exactly, so white space around the code makes the amounts differ from
        // it.
        if (d.is(c, cbc(DocumentCurrencyCode)) && !documentCurrency) documentCurrency = d.text(c);
        else if (d.is(c, cac(InvoicePeriod))) {
            // Start and end are looked for independently, and each keeps the first one found. With
            // several InvoicePeriod elements the start may come from one and the end from another.
            // A bound that is not given stays kNoEl, which the line period rules take as no limit.
            if (invoicePeriodStart == kNoEl) invoicePeriodStart = d.child(c, cbc(StartDate));
            if (invoicePeriodEnd == kNoEl) invoicePeriodEnd = d.child(c, cbc(EndDate));
        } else if (d.is(c, cac(OrderReference))) hasOrderReferenceId |= d.child(c, cbc(ID)) != kNoEl;
        else if (d.is(c, cac(BillingReference))) hasPrecedingInvoiceId |= d.has(c, {cac(InvoiceDocumentReference), cbc(ID)});
    }
}

namespace {

const PeppolFacts& facts(Eval& e) { return e.scratch.get<PeppolFacts>(); }

// ---- where the rules run ----
bool parentIs(const RuleDocument& d, El e, QName q) { return d.is(d.parent(e), q); }
// A line of the document's own kind (Invoice/InvoiceLine, CreditNote/CreditNoteLine).
bool ownLine(const RuleDocument& d, El line) {
    // Requiring the root as parent leaves out lines nested in other lines, and requiring the
    // matching name leaves out a CreditNoteLine in an invoice.
    return d.parent(line) == d.root() && d.is(line, cac(d.isCreditNote() ? CreditNoteLine : InvoiceLine));
}
// An allowance or charge on the document or on one of its lines.
bool documentOrLineAllowanceCharge(const RuleDocument& d, El e) {
    const El p = d.parent(e);
    // Allowances inside a Price fail both tests and are handled by priceAllowance, so an item
    // price discount is not put through R040 to R043.
    return p == d.root() || ownLine(d, p);
}
bool priceAllowance(const RuleDocument& d, El e) { return parentIs(d, e, cac(Price)); }
bool buyerParty(const RuleDocument& d, El e) { return parentIs(d, e, cac(AccountingCustomerParty)); }
bool sellerParty(const RuleDocument& d, El e) { return parentIs(d, e, cac(AccountingSupplierParty)); }

bool isAmount(const RuleDocument& d, El e) {
    return isAmountElement(d, e);
}
// R051 leaves out the VAT total without breakdown (the one in the accounting currency).
bool amountInDocumentCurrency(const RuleDocument& d, El e) {
    if (!isAmount(d, e)) return false;
    // Amounts other than TaxAmount are always held to the invoice currency. A TaxAmount is held to
    // it inside a TaxSubtotal, or directly in a TaxTotal that has a TaxSubtotal. With one total of
    // 25.00 EUR broken down by rate and a second of 280.00 SEK with no breakdown, the SEK amount
    // is left out.
    if (d.name(e) != TaxAmount) return true;
    const El p = d.parent(e);
    return d.is(p, cac(TaxSubtotal)) || (d.is(p, cac(TaxTotal)) && d.child(p, cac(TaxSubtotal)) != kNoEl);
}
bool isDate(const RuleDocument& d, El e) {
    // Dates are recognized by name from this list. A date element that is not listed gets no
    // format check from F001.
    if (d.ns(e) != Ns::Cbc) return false;
    switch (d.name(e)) {
    case IssueDate: case DueDate: case TaxPointDate: case StartDate: case EndDate: case ActualDeliveryDate: return true;
    default: return false;
    }
}
// An element without element children whose value is only white space.
bool emptyElement(const RuleDocument& d, El e) {
    // Attributes do not count as content: an element with an attribute but no text is still empty.
    // An element that has child elements is not reported itself, though its children are tested in
    // their own turn.
    if (d.firstChild(e) != kNoEl) return false;
    for (char c : d.text(e))
        if (!isXmlSpace(c)) return false;
    return true;
}
// An identifier that may carry an ICD or EAS scheme: any EndpointID or
// CompanyID, and the ID of a PartyIdentification.
bool schemedIdentifier(const RuleDocument& d, El e) {
    // Requiring schemeID here is what lets checkPeppolElements read the attribute without testing
    // it again.
    if (d.ns(e) != Ns::Cbc || !d.hasAttribute(e, "schemeID")) return false;
    const UblName n = d.name(e);
    return n == EndpointID || n == CompanyID || (n == ID && parentIs(d, e, cac(PartyIdentification)));
}
// The CL008 condition dereferences schemeID directly, so this filter has to stay on its anchor.
// mimeCoded does the same for mimeCode in CL001.
bool endpointWithScheme(const RuleDocument& d, El e) { return d.hasAttribute(e, "schemeID"); }
bool reasonCodeUnder(const RuleDocument& d, El e, std::string_view indicator) {
    const El ac = d.parent(e);
    if (!d.is(ac, cac(AllowanceCharge))) return false;
    bool match = false;
    // The indicator is compared as written. A value such as " true " matches neither allowance nor
    // charge, so neither CL002 nor CL003 looks at that reason code, while R043 normalizes the
    // value and accepts it.
    d.eachChild(ac, cbc(ChargeIndicator), [&](El c) { match |= d.text(c) == indicator; });
    return match;
}
bool allowanceReasonCode(const RuleDocument& d, El e) { return reasonCodeUnder(d, e, "false"); }
bool chargeReasonCode(const RuleDocument& d, El e) { return reasonCodeUnder(d, e, "true"); }
bool periodCode(const RuleDocument& d, El e) { return parentIs(d, e, cac(InvoicePeriod)); }
bool mimeCoded(const RuleDocument& d, El e) { return d.hasAttribute(e, "mimeCode"); }
bool directDebit(const RuleDocument& d, El e) {
    // Looks at the first PaymentMeansCode of the element. Codes 49 and 59 are the ones for which
    // R061 then demands a mandate reference.
    const std::string code = norm(d, d.child(e, cbc(PaymentMeansCode)));
    return code == "49" || code == "59";
}
// A line period's start or end date (the condition holds when the invoice period has none).
bool linePeriodDate(const RuleDocument& d, El e) {
    const El period = d.parent(e);
    // The document's own InvoicePeriod is ruled out because its parent is the root rather than a
    // line, so the header dates are not compared with themselves.
    return d.is(period, cac(InvoicePeriod)) && ownLine(d, d.parent(period));
}
bool priceBaseQuantityWithUnit(const RuleDocument& d, El e) { return parentIs(d, e, cac(Price)) && d.hasAttribute(e, "unitCode"); }
// The code is a template argument, so each instance is a plain function without captures that can
// serve as an anchor filter. Reason codes are upper-cased but not trimmed: "vatex-eu-g" matches
// kVatexG, while the same text with a leading blank does not and the rule is then not applied.
template <const char* Code>
bool exemptedAs(const RuleDocument& d, El e) {
    bool match = false;
    d.eachChild(e, cbc(TaxExemptionReasonCode), [&](El c) { match |= upperAscii(std::string(d.text(c))) == Code; });
    return match;
}
// String literals cannot be template arguments, so the codes are named arrays at namespace scope.
// Two arrays with equal text would still be different arguments and give separate instances.
constexpr char kVatexG[] = "VATEX-EU-G", kVatexO[] = "VATEX-EU-O", kVatexIC[] = "VATEX-EU-IC", kVatexAE[] = "VATEX-EU-AE",
               kVatexD[] = "VATEX-EU-D", kVatexF[] = "VATEX-EU-F", kVatexI[] = "VATEX-EU-I", kVatexJ[] = "VATEX-EU-J";
// The second half of rules P0104 to P0111: exemptedAs picks the TaxCategory elements with a given
// reason code, and this tests their category ID. For VATEX-EU-IC the ID must be K; a missing or
// lower-case ID does not pass.
template <const char* Category>
bool categoryIs(Eval& e) { return norm(e.doc, e.doc.child(e.ctx, cbc(ID))) == Category; }
constexpr char kG[] = "G", kO[] = "O", kK[] = "K", kAE[] = "AE", kE[] = "E";

// ---- conditions ----
// |expected - value| <= slack.
bool within(const Dec& expected, const Dec& value, const Dec& slack) { return (expected - value).abs() <= slack; }
// Parsed from text to have exactly 0.02, which a binary floating-point literal cannot represent.
// The static is initialized once, on the first call.
const Dec& twoCents() {
    static const Dec v = *Dec::parse("0.02");
    return v;
}
// Multiplying by 0.01 replaces dividing by 100 and keeps the result an exact decimal.
const Dec& hundredth() {
    static const Dec v = *Dec::parse("0.01");
    return v;
}

// R040: amount = base × percentage / 100, within 0.02.
bool allowanceAmount(Eval& e) {
    const RuleDocument& d = e.doc;
    const El factor = d.child(e.ctx, cbc(MultiplierFactorNumeric));
    const El base = d.child(e.ctx, cbc(BaseAmount));
    // The rule speaks only when both values are given. One without the other is reported by R041
    // or R042.
    if (factor == kNoEl || base == kNoEl) return true;
    const El amountEl = d.child(e.ctx, cbc(Amount));
    const Num amount = amountEl == kNoEl ? Num(Dec()) : num(d, amountEl);
    const Num b = num(d, base), f = num(d, factor);
    // Moves the finding from the allowance or charge to its Amount element; without an Amount it
    // stays on the parent.
    if (amountEl != kNoEl) e.at = amountEl;
    return amount && b && f && within(*amount, *b * *f * hundredth(), twoCents());
}

// R120: line net amount = quantity × (price / base quantity) + charges - allowances,
// within 0.02. Multiplied through by the base quantity so that no division is made
// (exact for any price; the published rule divides in decimals).
bool lineNetAmount(Eval& e) {
    const RuleDocument& d = e.doc;
    const El lineAmountEl = d.child(e.ctx, cbc(LineExtensionAmount));
    const El quantityEl = d.child(e.ctx, cbc(d.isCreditNote() ? CreditedQuantity : InvoicedQuantity));
    const El priceEl = d.first(e.ctx, {cac(Price), cbc(PriceAmount)});
    const El baseEl = d.first(e.ctx, {cac(Price), cbc(BaseQuantity)});
    // A missing element gets a default: zero for the line amount and the price, one for the
    // quantity and the base quantity. An element that is present but not a number leaves its Num
    // empty instead, and the rule fails further down.
    const Num lineAmount = lineAmountEl == kNoEl ? Num(Dec()) : num(d, lineAmountEl);
    const Num quantity = quantityEl == kNoEl ? Num(Dec(1)) : num(d, quantityEl);
    const Num price = priceEl == kNoEl ? Num(Dec()) : num(d, priceEl);
    Num base = baseEl == kNoEl ? Num(Dec(1)) : num(d, baseEl);
    // A base quantity of zero is treated as one here, since multiplying through by zero would also
    // reduce the tolerance to zero. R121 reports the zero itself.
    if (base && base->isZero()) base = Dec(1);
    Dec allowances, charges;
    bool ok = true;
    d.eachChild(e.ctx, cac(AllowanceCharge), [&](El ac) {
        const std::string indicator = norm(d, d.child(ac, cbc(ChargeIndicator)));
        // An entry with another indicator is left out of both sums; R043 reports the indicator.
        // This happens before its amounts are read, so an unreadable amount in such an entry does
        // not fail R120.
        if (indicator != "true" && indicator != "false") return;
        d.eachChild(ac, cbc(Amount), [&](El a) {
            const Num v = num(d, a);
            if (!v) ok = false;
            else (indicator == "true" ? charges : allowances) += *v;
        });
    });
    if (lineAmountEl != kNoEl) e.at = lineAmountEl;
    if (!ok || !lineAmount || !quantity || !price || !base) return false;
    // The sums are rounded, not the single amounts. Two charges of 1.004 add up to 2.008 and count
    // as 2.01, while rounding each first would give 2.00.
    const Dec adjustments = charges.rounded(2) - allowances.rounded(2);
    const Dec gap = (*lineAmount - adjustments) * *base - *quantity * *price;
    // The tolerance is scaled by the base quantity because the gap was. The absolute value keeps
    // the limit from turning negative, and so impossible to meet, with a negative base quantity.
    return gap.abs() <= twoCents() * base->abs();
}

// R055: both VAT totals have the same sign (some amount in each currency on the same side of zero).
bool sameVatSign(Eval& e) {
    const RuleDocument& d = e.doc;
    const El taxCurrency = d.child(e.ctx, cbc(TaxCurrencyCode));
    // Without an accounting currency there is no second total to compare, so the rule holds.
    if (taxCurrency == kNoEl) return true;
    const std::string accounting = norm(d, taxCurrency);
    const std::string document = norm(d, d.child(e.ctx, cbc(DocumentCurrencyCode)));
    // Tells whether some VAT total in the given currency is on the given side. Amounts with
    // another currencyID, or none, and amounts that cannot be read are passed over.
    auto anyAmount = [&](const std::string& currency, bool negativeSide) {
        bool found = false;
        d.each(e.ctx, {cac(TaxTotal), cbc(TaxAmount)}, [&](El a) {
            if (d.attribute(a, "currencyID") != std::string_view(currency)) return;
            const Num v = num(d, a);
            // Zero belongs to both sides, so 0.00 in one currency agrees with -25.00 as well as
            // with 25.00 in the other.
            if (v && (negativeSide ? *v <= Dec() : *v >= Dec())) found = true;
        });
        return found;
    };
    // Both currencies need at least one readable total: if one of them has none, both halves are
    // false and the rule fails. 25.00 EUR with -280.00 SEK fails too, as no side is shared.
    return (anyAmount(accounting, true) && anyAmount(document, true)) || (anyAmount(accounting, false) && anyAmount(document, false));
}

int countTaxTotals(const RuleDocument& d, bool withSubtotals) {
    int n = 0;
    // The inner comparison gives a bool that is then compared with withSubtotals, so a total adds
    // 1 when having a breakdown is what was asked for. R053 counts totals with a breakdown and
    // R054 those without.
    d.eachChild(d.root(), cac(TaxTotal), [&](El t) { n += (d.child(t, cac(TaxSubtotal)) != kNoEl) == withSubtotals; });
    return n;
}

// The true instance requires a line's start date not to be before the header start, the false one
// requires its end date not to be after the header end. Equal dates pass. Each tests a single
// bound, so the two are needed together to keep a period inside the other.
template <bool Later>
bool linePeriodWithinInvoicePeriod(Eval& e) {
    const El headerDate = Later ? facts(e).invoicePeriodStart : facts(e).invoicePeriodEnd;
    // No header date means no limit. When there is one, a date that cannot be parsed on either
    // side fails the rule.
    if (headerDate == kNoEl) return true;
    const auto line = XsDate::parse(e.doc.text(e.ctx));
    const auto header = XsDate::parse(e.doc.text(headerDate));
    return line && header && (Later ? *line >= *header : *line <= *header);
}

bool inList(PeppolCodeList list, const std::string& code) { return inPeppolCodeList(list, code); }

bool chargeIndicatorWritten(Eval& e) {
    // The XML Schema boolean forms 1 and 0 are refused, as are other spellings such as TRUE;
    // surrounding white space is not held against the value.
    const std::string v = norm(e.doc, e.doc.child(e.ctx, cbc(ChargeIndicator)));
    return v == "true" || v == "false";
}

bool typeCodeIn(const std::string& code, std::initializer_list<std::string_view> codes) {
    for (std::string_view c : codes)
        if (code == c) return true;
    return false;
}

// Danish CVR read as written, white space included (the published rule does not normalize it).
bool danishCvrAsWritten(std::string_view v) {
    std::size_t characters = 0;
    // Counts the bytes that begin a character. The count equals the size only if no byte continues
    // a multi-byte character, so text with non-ASCII letters is turned down before the number
    // itself is checked.
    for (char c : v) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters == v.size() && validDanishCvr(v);
}

// The identifier checks by scheme: the rule and whether the (normalized) value passes.
struct SchemeCheck {
    std::string_view scheme;
    std::string_view rule;
    // Gets the value after white space is normalized. A null pointer marks the scheme that
    // checkPeppolElements passes to danishCvrAsWritten with the raw text instead.
    bool (*valid)(std::string_view);
    // When set, the check runs on EndpointID alone, and a CompanyID or party identification with
    // the same scheme is left unchecked.
    bool endpointOnly;
};
// The rule identifiers must match rows of the table in addPeppolRules that are marked inBulk, as
// those hold the severity and message. The entry for 0007 demands exactly ten bytes before calling
// its validator, and 0210 and 9907 share a validator but report under different rules.
constexpr SchemeCheck kSchemeChecks[] = {
    {"0088", "PEPPOL-COMMON-R040", validGs1, false},
    {"0192", "PEPPOL-COMMON-R041", validNorwegianOrgNumber, false},
    {"0184", "PEPPOL-COMMON-R042", nullptr, false},  // read as written
    {"0208", "PEPPOL-COMMON-R043", validBelgianEnterpriseNumber, false},
    {"0201", "PEPPOL-COMMON-R044", validItalianIpaCode, false},
    {"0210", "PEPPOL-COMMON-R045", validItalianTaxCode, false},
    {"9907", "PEPPOL-COMMON-R046", validItalianTaxCode, true},
    {"0211", "PEPPOL-COMMON-R047", validItalianVatNumber, false},
    {"0007", "PEPPOL-COMMON-R049", [](std::string_view v) { return v.size() == 10 && validSwedishOrgNumber(v); }, false},
    {"0151", "PEPPOL-COMMON-R050", validAustralianBusinessNumber, false},
};

// One pass over every element for the rules that can apply almost anywhere:
// empty elements, amounts (currency), dates (format) and scheme identifiers.
void checkPeppolElements(const RuleDocument& d, RuleScratch& scratch, const std::function<void(std::string_view, El)>& report) {
    const PeppolFacts& f = scratch.get<PeppolFacts>();
    // Elements are numbered from 0 to size() - 1, so a counting loop visits them all without
    // walking the tree.
    for (El e = 0; e < static_cast<El>(d.size()); ++e) {
        if (emptyElement(d, e)) report("PEPPOL-EN16931-R008", e);
        // Containers outside the cbc namespace need nothing beyond the empty test. The remaining
        // branches exclude one another: an element is treated as an amount, else as a date, else
        // as an identifier.
        if (d.ns(e) != Ns::Cbc) continue;
        if (isAmount(d, e)) {
            const auto currency = d.attribute(e, "currencyID");
            // A missing currencyID or a missing document currency counts as a mismatch. An invoice
            // without DocumentCurrencyCode thus gets a finding for each amount this rule covers.
            if (amountInDocumentCurrency(d, e) && !(currency && f.documentCurrency && *currency == *f.documentCurrency))
                report("PEPPOL-EN16931-R051", e);
            // Runs for amounts that R051 leaves out as well, so the VAT total in the accounting
            // currency must still carry a listed code.
            if (!inPeppolCodeList(PeppolCodeList::Currency, currency.value_or(""))) report("PEPPOL-EN16931-CL007", e);
        } else if (isDate(d, e)) {
            const std::string_view t = d.text(e);
            // An xs:date may end in a time zone such as Z or +01:00. The length of ten shuts those
            // forms out, and parsing then settles whether the ten characters are a real date.
            if (!(t.size() == 10 && XsDate::parse(t).has_value())) report("PEPPOL-EN16931-F001", e);
        } else if (schemedIdentifier(d, e)) {
            const std::string_view scheme = *d.attribute(e, "schemeID");
            for (const SchemeCheck& c : kSchemeChecks) {
                if (scheme != c.scheme || (c.endpointOnly && d.name(e) != EndpointID)) continue;
                // The null pointer is tested before the call, as calling through it would be
                // undefined behaviour. That entry also takes d.text() rather than norm(), so white
                // space around a Danish number stays visible to its check.
                const bool ok = c.valid == nullptr ? danishCvrAsWritten(d.text(e)) : c.valid(norm(d, e));
                if (!ok) report(c.rule, e);
            }
        }
    }
}

bool oneDocumentReference(Eval& e) { return e.doc.count(e.ctx, {cac(DocumentReference)}) <= 1; }
bool invoicedObjectOnly(Eval& e) {
    // A line without a document reference passes. Otherwise one reference of type 130 is enough,
    // and R100 limits their number to one, so a line that passes both has no reference of another
    // type.
    if (!e.doc.has(e.ctx, {cac(DocumentReference)})) return true;
    bool found = false;
    e.doc.each(e.ctx, {cac(DocumentReference), cbc(DocumentTypeCode)}, [&](El c) { found |= e.doc.text(c) == "130"; });
    return found;
}

} // namespace

// A row holds the identifier, severity, business term, scope, anchor, condition and message. The
// condition returns true when the rule is kept, with e.ctx as the element the anchor selected.
// Rows marked inBulk have no condition: checkPeppolElements reports them by identifier, so a new
// row of that kind needs matching code there.
void addPeppolRules(std::vector<Rule>& rules) {
    const Anchor doc = onDocument();
    const std::vector<Rule> table = {
        // ---- document level ----
        {"PEPPOL-EN16931-R001", E, "BT-23", S::Document, doc, [](Eval& e) { return e.doc.has(e.ctx, {cbc(ProfileID)}); },
         "The business process type (BT-23) is missing."},
        {"PEPPOL-EN16931-R002", E, "BT-22", S::Document, doc,
         [](Eval& e) {
             const PeppolFacts& f = facts(e);
             // The count is tested first; two or more notes pass only if both addresses are in DE.
             // VAT numbers play no part in this.
             return e.doc.count(e.ctx, {cbc(Note)}) <= 1 || (f.supplierDE && f.customerDE);
         },
         "Only one invoice note (BT-22) is allowed, unless both seller and buyer are in Germany."},
        {"PEPPOL-EN16931-R003", E, "BT-10", S::Document, doc,
         [](Eval& e) { return e.doc.has(e.ctx, {cbc(BuyerReference)}) || e.doc.has(e.ctx, {cac(OrderReference), cbc(ID)}); },
         "A buyer reference (BT-10) or a purchase order reference (BT-13) must be given."},
        {"PEPPOL-EN16931-R004", E, "BT-24", S::Document, doc,
         [](Eval& e) {
             const std::string id = norm(e.doc, e.doc.child(e.ctx, cbc(CustomizationID)));
             // Only the beginning is compared, so an identifier that goes on after billing:3.0 is
             // accepted as well.
             return id.starts_with("urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0");
         },
         "The identifier of the rules the invoice is drawn up under (BT-24, CustomizationID) must be the one of PEPPOL BIS Billing 3.0."},
        {"PEPPOL-EN16931-R007", E, "BT-23", S::Document, doc, [](Eval& e) { return facts(e).profile != "Unknown"; },
         "The business process type (BT-23) must have the form urn:fdc:peppol.eu:2017:poacc:billing:NN:1.0 with a two-digit process number."},
        {"PEPPOL-EN16931-R053", E, "BT-110", S::Totals, doc, [](Eval& e) { return countTaxTotals(e.doc, true) == 1; },
         "There must be exactly one VAT total with a VAT breakdown."},
        {"PEPPOL-EN16931-R054", E, "BT-111", S::Totals, doc,
         [](Eval& e) { return countTaxTotals(e.doc, false) == (e.doc.has(e.ctx, {cbc(TaxCurrencyCode)}) ? 1 : 0); },
         "A VAT total without breakdown must be given exactly when a VAT accounting currency (BT-6) is given, and only one."},
        {"PEPPOL-EN16931-R055", E, "BT-111", S::Totals, doc, sameVatSign,
         "The total VAT (BT-110) and the total VAT in the accounting currency (BT-111) must have the same sign."},
        {"PEPPOL-EN16931-R080", E, "BT-11", S::Document, doc,
         [](Eval& e) {
             // UBL invoices have a ProjectReference element of their own, but credit notes do not,
             // so there the project is an AdditionalDocumentReference with type code 50. This is
             // why the count is made for credit notes alone.
             if (!e.doc.isCreditNote()) return true;
             int n = 0;
             e.doc.eachChild(e.ctx, cac(AdditionalDocumentReference), [&](El r) {
                 bool project = false;
                 e.doc.eachChild(r, cbc(DocumentTypeCode), [&](El c) { project |= e.doc.text(c) == "50"; });
                 // Adds the flag rather than the number of matching codes, so a reference counts
                 // once even if it repeats code 50.
                 n += project;
             });
             return n <= 1;
         },
         "Only one project reference (BT-11) is allowed."},
        {"PEPPOL-EN16931-R005", E, "BT-6", S::Document, on(cbc(TaxCurrencyCode)),
         [](Eval& e) { return norm(e.doc, e.ctx) != norm(e.doc, e.doc.child(e.doc.parent(e.ctx), cbc(DocumentCurrencyCode))); },
         "The VAT accounting currency (BT-6) must differ from the invoice currency (BT-5)."},
        {"PEPPOL-EN16931-R008", E, "", S::Syntax, inBulk(), nullptr,
         "An element is empty: leave it out or give it a value."},

        // ---- parties ----
        {"PEPPOL-EN16931-R010", E, "BT-49", S::Party, on(cac(Party), buyerParty),
         [](Eval& e) { return e.doc.has(e.ctx, {cbc(EndpointID)}); }, "The buyer's electronic address (BT-49) is missing."},
        {"PEPPOL-EN16931-R020", E, "BT-34", S::Party, on(cac(Party), sellerParty),
         [](Eval& e) { return e.doc.has(e.ctx, {cbc(EndpointID)}); }, "The seller's electronic address (BT-34) is missing."},

        // ---- allowances and charges ----
        {"PEPPOL-EN16931-R040", E, "BT-92", S::AllowanceCharge, on(cac(AllowanceCharge), documentOrLineAllowanceCharge), allowanceAmount,
         "The allowance or charge amount must equal its base amount times its percentage divided by 100."},
        {"PEPPOL-EN16931-R041", E, "BT-93", S::AllowanceCharge, on(cac(AllowanceCharge), documentOrLineAllowanceCharge),
         [](Eval& e) { return !(e.doc.has(e.ctx, {cbc(MultiplierFactorNumeric)}) && !e.doc.has(e.ctx, {cbc(BaseAmount)})); },
         "An allowance or charge percentage is given, so its base amount must be given too."},
        {"PEPPOL-EN16931-R042", E, "BT-94", S::AllowanceCharge, on(cac(AllowanceCharge), documentOrLineAllowanceCharge),
         [](Eval& e) { return !(!e.doc.has(e.ctx, {cbc(MultiplierFactorNumeric)}) && e.doc.has(e.ctx, {cbc(BaseAmount)})); },
         "An allowance or charge base amount is given, so its percentage must be given too."},
        {"PEPPOL-EN16931-R043", E, "", S::AllowanceCharge, on(cac(AllowanceCharge), documentOrLineAllowanceCharge), chargeIndicatorWritten,
         "The charge indicator of an allowance or charge must be written true or false."},
        {"PEPPOL-EN16931-R044", E, "BT-147", S::Line, on(cac(AllowanceCharge), priceAllowance),
         [](Eval& e) { return norm(e.doc, e.doc.child(e.ctx, cbc(ChargeIndicator))) == "false"; },
         "A charge on the item price is not allowed: only a price discount (charge indicator false)."},
        {"PEPPOL-EN16931-R046", E, "BT-146", S::Line, on(cac(AllowanceCharge), priceAllowance),
         [](Eval& e) {
             const RuleDocument& d = e.doc;
             // In a price allowance BaseAmount is the gross price and Amount the discount. Without
             // a gross price there is nothing to compare. With 10.00 gross and a 1.50 discount the
             // net price in the enclosing Price must be 8.50.
             if (!d.has(e.ctx, {cbc(BaseAmount)})) return true;
             const Num net = num(d, d.child(d.parent(e.ctx), cbc(PriceAmount)));
             return same(net, minus(num(d, d.child(e.ctx, cbc(BaseAmount))), num(d, d.child(e.ctx, cbc(Amount)))));
         },
         "The item net price (BT-146) must equal the gross price (BT-148) minus the price discount (BT-147)."},

        // ---- amounts, payment ----
        {"PEPPOL-EN16931-R051", E, "BT-5", S::Totals, inBulk(), nullptr,
         "Every amount must be in the invoice currency (BT-5), except the total VAT in the accounting currency (BT-111)."},
        {"PEPPOL-EN16931-R061", E, "BT-89", S::Payment, on(cac(PaymentMeans), directDebit),
         [](Eval& e) { return e.doc.has(e.ctx, {cac(PaymentMandate), cbc(ID)}); },
         "A direct debit must give the mandate reference (BT-89)."},

        // ---- lines ----
        {"PEPPOL-EN16931-R100", E, "BT-128", S::Line, on(cac(InvoiceLine), cac(CreditNoteLine)), oneDocumentReference,
         "A line may refer to only one invoiced object (BT-128)."},
        {"PEPPOL-EN16931-R101", E, "BT-128", S::Line, on(cac(InvoiceLine), cac(CreditNoteLine)), invoicedObjectOnly,
         "A line's document reference can only be an invoiced object (document type 130)."},
        {"PEPPOL-EN16931-R110", E, "BT-134", S::Line, on(cbc(StartDate), linePeriodDate),
         linePeriodWithinInvoicePeriod<true>, "The line period's start date (BT-134) must lie within the invoice period."},
        {"PEPPOL-EN16931-R111", E, "BT-135", S::Line, on(cbc(EndDate), linePeriodDate),
         linePeriodWithinInvoicePeriod<false>, "The line period's end date (BT-135) must lie within the invoice period."},
        {"PEPPOL-EN16931-R120", E, "BT-131", S::Line, on(cac(InvoiceLine), cac(CreditNoteLine)), lineNetAmount,
         "The line net amount (BT-131) must equal quantity times net price divided by base quantity, plus line charges, minus line allowances."},
        {"PEPPOL-EN16931-R121", E, "BT-149", S::Line, on(cac(InvoiceLine), cac(CreditNoteLine)),
         [](Eval& e) {
             const El base = e.doc.first(e.ctx, {cac(Price), cbc(BaseQuantity)});
             if (base == kNoEl) return true;
             const Num v = num(e.doc, base);
             // A base quantity that is left out passes, since R120 then uses one. Zero, a negative
             // number and text that is not a number fail.
             return v && *v > Dec();
         },
         "The item price base quantity (BT-149) must be above zero."},
        {"PEPPOL-EN16931-R130", E, "BT-150", S::Line, on(cbc(BaseQuantity), priceBaseQuantityWithUnit),
         [](Eval& e) {
             const RuleDocument& d = e.doc;
             // The anchor guarantees that the parent is a Price, so the grandparent is the element
             // that carries the quantity.
             const El line = d.parent(d.parent(e.ctx));
             // With no quantity of either kind there is no unit to compare and the rule holds.
             // With only the other document kind's quantity, such as CreditedQuantity in an
             // invoice, the lookup below finds nothing and the rule fails.
             if (!d.has(line, {cbc(InvoicedQuantity)}) && !d.has(line, {cbc(CreditedQuantity)})) return true;
             const El quantity = d.child(line, cbc(d.isCreditNote() ? CreditedQuantity : InvoicedQuantity));
             // Units are compared as written. The anchor requires a unitCode on the base quantity,
             // so a line quantity that lacks one differs from it and fails.
             return quantity != kNoEl && d.attribute(quantity, "unitCode") == d.attribute(e.ctx, "unitCode");
         },
         "The unit of the price base quantity (BT-150) must be the unit of the invoiced quantity (BT-130)."},

        // ---- identifiers and their check digits ----
        {"PEPPOL-COMMON-R040", E, "", S::Party, inBulk(), nullptr,
         "A GLN (scheme 0088) must be digits with a valid GS1 check digit."},
        {"PEPPOL-COMMON-R041", E, "", S::Party, inBulk(), nullptr,
         "A Norwegian organisation number (scheme 0192) must be nine digits with a valid check digit."},
        {"PEPPOL-COMMON-R042", E, "", S::Party, inBulk(), nullptr,
         "A Danish CVR number (scheme 0184) must be eight digits, optionally preceded by DK."},
        {"PEPPOL-COMMON-R043", E, "", S::Party, inBulk(), nullptr,
         "A Belgian enterprise number (scheme 0208) must be ten digits ending in a valid mod 97 check number."},
        {"PEPPOL-COMMON-R044", W, "", S::Party, inBulk(), nullptr,
         "An Italian IPA code (scheme 0201) should be six letters or digits."},
        {"PEPPOL-COMMON-R045", W, "", S::Party, inBulk(), nullptr,
         "An Italian tax code (codice fiscale, scheme 0210) should be 16 characters in its usual layout or 11 digits."},
        {"PEPPOL-COMMON-R046", W, "", S::Party, inBulk(), nullptr,
         "An Italian tax code as electronic address (scheme 9907) should be 16 characters in its usual layout or 11 digits."},
        {"PEPPOL-COMMON-R047", W, "", S::Party, inBulk(), nullptr,
         "An Italian VAT number (partita IVA, scheme 0211) should be IT followed by eleven digits with a valid check digit."},
        {"PEPPOL-COMMON-R049", E, "", S::Party, inBulk(), nullptr,
         "A Swedish organisation number (scheme 0007) must be ten digits with a valid check digit."},
        {"PEPPOL-COMMON-R050", E, "", S::Party, inBulk(), nullptr,
         "An Australian Business Number (scheme 0151) must be eleven digits with a valid check."},

        // ---- code lists and formats ----
        {"PEPPOL-EN16931-CL001", E, "BT-125", S::Attachment, on(cbc(EmbeddedDocumentBinaryObject), mimeCoded),
         [](Eval& e) { return inList(PeppolCodeList::MimeCode, std::string(*e.doc.attribute(e.ctx, "mimeCode"))); },
         "The attachment's mime code is not one PEPPOL accepts (PDF, PNG, JPEG, CSV, Excel or OpenDocument spreadsheet)."},
        {"PEPPOL-EN16931-CL002", E, "BT-98", S::AllowanceCharge, on(cbc(AllowanceChargeReasonCode), allowanceReasonCode),
         [](Eval& e) { return inList(PeppolCodeList::AllowanceReason, norm(e.doc, e.ctx)); },
         "The allowance reason code is not one of the UNCL 5189 codes PEPPOL accepts."},
        {"PEPPOL-EN16931-CL003", E, "BT-105", S::AllowanceCharge, on(cbc(AllowanceChargeReasonCode), chargeReasonCode),
         [](Eval& e) { return inList(PeppolCodeList::ChargeReason, norm(e.doc, e.ctx)); },
         "The charge reason code is not a UNCL 7161 code."},
        {"PEPPOL-EN16931-CL006", E, "BT-8", S::Document, on(cbc(DescriptionCode), periodCode),
         [](Eval& e) { return inList(PeppolCodeList::InvoicePeriodCode, norm(e.doc, e.ctx)); },
         "The VAT point date code (BT-8) must be 3, 35 or 432."},
        {"PEPPOL-EN16931-CL007", E, "BT-5", S::Totals, inBulk(), nullptr, "The amount's currency is not an ISO 4217 currency code."},
        {"PEPPOL-EN16931-CL008", E, "BT-34", S::Party, on(cbc(EndpointID), endpointWithScheme),
         [](Eval& e) { return inList(PeppolCodeList::Eas, std::string(*e.doc.attribute(e.ctx, "schemeID"))); },
         "The electronic address scheme is not in the Electronic Address Scheme (EAS) code list."},
        {"PEPPOL-EN16931-F001", E, "", S::Document, inBulk(), nullptr, "A date must be written YYYY-MM-DD."},
        {"PEPPOL-EN16931-P0100", E, "BT-3", S::Document, on(cbc(InvoiceTypeCode)),
         [](Eval& e) {
             // The list binds process 01 alone; documents with another process number, or with an
             // unrecognized profile, pass here. R007 reports the unrecognized profile.
             return facts(e).profile != "01" ||
                    typeCodeIn(norm(e.doc, e.ctx), {"71", "80", "82", "84", "102", "218", "219", "326", "331", "380", "382", "383",
                                                    "384", "386", "388", "393", "395", "553", "575", "623", "780", "817",
                                                    "870", "875", "876", "877"});
         },
         "The invoice type code (BT-3) is not allowed in this business process."},
        {"PEPPOL-EN16931-P0101", E, "BT-3", S::Document, on(cbc(CreditNoteTypeCode)),
         [](Eval& e) { return facts(e).profile != "01" || typeCodeIn(norm(e.doc, e.ctx), {"381", "396", "81", "83", "532"}); },
         "The credit note type code (BT-3) is not allowed in this business process."},
        {"PEPPOL-EN16931-P0112", E, "BT-3", S::Document, on(cbc(InvoiceTypeCode)),
         [](Eval& e) {
             const std::string code = norm(e.doc, e.ctx);
             // Codes other than 326 and 384 pass at once. For these two, both postal addresses
             // must be in DE, whatever the VAT numbers say.
             return !(code == "326" || code == "384") || (facts(e).supplierDE && facts(e).customerDE);
         },
         "Invoice type codes 326 and 384 are only allowed when both seller and buyer are in Germany."},
        {"PEPPOL-EN16931-P0104", E, "BT-118", S::VatBreakdown, on(cac(TaxCategory), exemptedAs<kVatexG>), categoryIs<kG>,
         "The exemption reason code VATEX-EU-G requires VAT category G."},
        {"PEPPOL-EN16931-P0105", E, "BT-118", S::VatBreakdown, on(cac(TaxCategory), exemptedAs<kVatexO>), categoryIs<kO>,
         "The exemption reason code VATEX-EU-O requires VAT category O."},
        {"PEPPOL-EN16931-P0106", E, "BT-118", S::VatBreakdown, on(cac(TaxCategory), exemptedAs<kVatexIC>), categoryIs<kK>,
         "The exemption reason code VATEX-EU-IC requires VAT category K."},
        {"PEPPOL-EN16931-P0107", E, "BT-118", S::VatBreakdown, on(cac(TaxCategory), exemptedAs<kVatexAE>), categoryIs<kAE>,
         "The exemption reason code VATEX-EU-AE requires VAT category AE."},
        {"PEPPOL-EN16931-P0108", E, "BT-118", S::VatBreakdown, on(cac(TaxCategory), exemptedAs<kVatexD>), categoryIs<kE>,
         "The exemption reason code VATEX-EU-D requires VAT category E."},
        {"PEPPOL-EN16931-P0109", E, "BT-118", S::VatBreakdown, on(cac(TaxCategory), exemptedAs<kVatexF>), categoryIs<kE>,
         "The exemption reason code VATEX-EU-F requires VAT category E."},
        {"PEPPOL-EN16931-P0110", E, "BT-118", S::VatBreakdown, on(cac(TaxCategory), exemptedAs<kVatexI>), categoryIs<kE>,
         "The exemption reason code VATEX-EU-I requires VAT category E."},
        {"PEPPOL-EN16931-P0111", E, "BT-118", S::VatBreakdown, on(cac(TaxCategory), exemptedAs<kVatexJ>), categoryIs<kE>,
         "The exemption reason code VATEX-EU-J requires VAT category E."},
    };
    // Appends copies behind whatever the caller has already collected, so earlier entries stay in
    // place and keep their order.
    rules.insert(rules.end(), table.begin(), table.end());
}

// Builds the set on the first call and returns the same object from then on; C++ makes the
// initialization of a local static happen once even when threads arrive together. The reference
// stays valid until static objects are destroyed at program exit.
const RuleSet& peppolRuleSet() {
    static const RuleSet set = [] {
        std::vector<Rule> rules;
        addPeppolRules(rules);
        // The national rules go into the same vector, after the general ones, so both end up in
        // one set.
        addPeppolNationalRules(rules);
        // checkPeppolElements is handed over together with the table because the inBulk rows
        // depend on it: without it, those rules would be listed but have nothing to evaluate them.
        return RuleSet("peppol", "PEPPOL BIS 3.0", kPeppolRelease, std::move(rules), checkPeppolElements);
    }();
    return set;
}

} // namespace kivora
