// The national rules inside PEPPOL BIS Billing 3.0 (release 3.0.19): Germany,
// Denmark, Greece, Iceland, Italy, the Netherlands, Norway and Sweden. Each
// applies only under the release's own condition on the seller's (and for some
// the buyer's) country; that condition is tested first, so a rule holds on
// every document outside its country.

#include "checks/CheckDigits.h"
#include "checks/Peppol.h"
#include "checks/RuleHelpers.h"

#include <regex>
#include <set>

namespace kivora {

namespace {

using enum UblName;
constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;
using S = RuleScope;

const PeppolFacts& facts(Eval& e) { return e.scratch.get<PeppolFacts>(); }
std::string_view raw(const RuleDocument& d, El e) { return e == kNoEl ? std::string_view() : d.text(e); }
bool parentIs(const RuleDocument& d, El e, QName q) { return d.is(d.parent(e), q); }
// Some element at the path has a value other than white space.
bool filledAt(const RuleDocument& d, El e, Path path) {
    bool found = false;
    d.each(e, path, [&](El x) { found |= !norm(d, x).empty(); });
    return found;
}
// Some element at the path is written exactly `value`.
bool anyIs(const RuleDocument& d, El e, Path path, std::string_view value) {
    bool found = false;
    d.each(e, path, [&](El x) { found |= d.text(x) == value; });
    return found;
}
std::size_t characters(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}
// XPath substring(s, from, n) on characters (from is 1-based).
std::string_view substr(std::string_view s, std::size_t from, std::size_t n = std::string_view::npos) {
    std::size_t begin = s.size(), end = s.size(), index = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        ++index;
        if (index == from) begin = i;
        if (n != std::string_view::npos && index == from + n) {
            end = i;
            break;
        }
    }
    return begin >= end ? std::string_view() : s.substr(begin, end - begin);
}

// The party's tax scheme registrations with the given scheme (compared after normalizing white space).
template <class F>
void eachTaxScheme(const RuleDocument& d, El party, std::string_view scheme, bool equal, F&& visit) {
    d.eachChild(party, cac(PartyTaxScheme), [&](El s) {
        if ((norm(d, d.first(s, {cac(TaxScheme), cbc(ID)})) == scheme) == equal) visit(s);
    });
}
El firstVatCompanyId(const RuleDocument& d, El party) {
    El found = kNoEl;
    eachTaxScheme(d, party, "VAT", true, [&](El s) {
        if (found == kNoEl) found = d.child(s, cbc(CompanyID));
    });
    return found;
}
int vatCompanyIds(const RuleDocument& d, El party) {
    int n = 0;
    eachTaxScheme(d, party, "VAT", true, [&](El s) { n += d.count(s, {cbc(CompanyID)}); });
    return n;
}
El supplierParty(const RuleDocument& d) { return d.first(d.root(), {cac(AccountingSupplierParty), cac(Party)}); }
bool isSupplierParty(const RuleDocument& d, El e) { return d.is(e, cac(Party)) && parentIs(d, e, cac(AccountingSupplierParty)); }
bool isCustomerParty(const RuleDocument& d, El e) { return d.is(e, cac(Party)) && parentIs(d, e, cac(AccountingCustomerParty)); }
bool underSupplierParty(const RuleDocument& d, El e) { return isSupplierParty(d, d.parent(e)); }
bool underCustomerParty(const RuleDocument& d, El e) { return isCustomerParty(d, d.parent(e)); }
bool atTopLevel(const RuleDocument& d, El e) { return d.parent(e) == d.root(); }
bool ownLine(const RuleDocument& d, El line) {
    return d.parent(line) == d.root() && d.is(line, cac(d.isCreditNote() ? CreditNoteLine : InvoiceLine));
}

// A payment means code compared as a number (as the German rules compare it).
bool meansIn(const RuleDocument& d, El means, std::initializer_list<int> codes) {
    bool found = false;
    d.eachChild(means, cbc(PaymentMeansCode), [&](El c) {
        const Num v = num(d, c);
        for (int code : codes) found |= v && *v == Dec(code);
    });
    return found;
}
bool meansIs(const RuleDocument& d, El means, std::string_view code) { return anyIs(d, means, {cbc(PaymentMeansCode)}, code); }

// ---- countries ----
bool germanTrade(Eval& e) { return facts(e).supplierDE && facts(e).customerDE; }
bool danishSupplier(Eval& e) { return facts(e).supplierAddressCountry == "DK"; }
bool danishTrade(Eval& e) { return danishSupplier(e) && facts(e).customerAddressCountry == "DK"; }
bool greekSender(Eval& e) { return facts(e).supplierCountry == "GR" || facts(e).supplierCountry == "EL"; }
bool greekReceiver(Eval& e) { return facts(e).customerCountry == "GR" || facts(e).customerCountry == "EL"; }
bool greekSenderInGreece(Eval& e) { return greekSender(e) && facts(e).supplierAddressGR; }
bool icelandicSupplier(Eval& e) { return facts(e).supplierAddressCountry == "IS"; }

// ---- Germany ----
// A valid IBAN in the account identifier of a credit transfer or direct debit.
bool ibanAt(Eval& e, Path path) {
    const El id = e.doc.first(e.ctx, path);
    if (id != kNoEl) e.at = id;
    return validIban(norm(e.doc, id));
}

// Cash discount terms: each line of the first payment terms note that starts
// with # is #SKONTO#TAGE=n#PROZENT=n.nn# with an optional #BASISBETRAG=n.nn
// before the closing #, and the last such entry ends with a line break.
bool skontoLine(std::string_view line) {
    static const std::regex pattern("#SKONTO#TAGE=[0-9]+#PROZENT=[0-9]+\\.[0-9]{2}(#BASISBETRAG=-?[0-9]+\\.[0-9]{2})?#$");
    return std::regex_search(line.begin(), line.end(), pattern);
}
bool skontoTerms(Eval& e) {
    const RuleDocument& d = e.doc;
    const El note = d.first(d.root(), {cac(PaymentTerms), cbc(Note)});
    if (note == kNoEl) return true;
    const std::string_view text = d.text(note);
    bool anyEntry = false;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r' && end < text.size()) line.remove_suffix(1);
        const std::string normalized = normalizeSpace(line);
        if (!normalized.empty() && normalized[0] == '#') {
            anyEntry = true;
            if (!skontoLine(normalized)) return false;
        }
        start = end + 1;
    }
    if (!anyEntry) return true;
    // What follows the last #…# (on one line) must start with optional white space and a line break.
    std::size_t tail = std::string_view::npos;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t open = text.find('#', i);
        if (open == std::string_view::npos) break;
        const std::size_t lineEnd = std::min(text.find('\n', open), text.size());
        const std::size_t close = text.rfind('#', lineEnd == text.size() ? text.size() - 1 : lineEnd - 1);
        if (close == std::string_view::npos || close <= open + 1) {
            i = lineEnd == text.size() ? text.size() : lineEnd + 1;
            continue;
        }
        tail = close + 1;
        i = close + 1;
    }
    if (tail == std::string_view::npos) return false;
    for (std::size_t i = tail; i < text.size(); ++i) {
        if (text[i] == '\n') return true;
        if (!isXmlSpace(text[i])) return false;
    }
    return false;
}

bool vatCodeNeedsSellerTaxId(Eval& e) {
    const RuleDocument& d = e.doc;
    static const std::set<std::string_view> kCodes = {"S", "Z", "E", "AE", "K", "G", "L", "M"};
    bool used = false;
    d.eachChild(d.root(), cac(AllowanceCharge), [&](El ac) {
        if (!anyIs(d, ac, {cbc(ChargeIndicator)}, "false") && !anyIs(d, ac, {cbc(ChargeIndicator)}, "true")) return;
        d.each(ac, {cac(TaxCategory), cbc(ID)}, [&](El id) { used |= kCodes.count(d.text(id)) > 0; });
    });
    for (El l = d.firstChild(d.root()); l != kNoEl && !used; l = d.nextSibling(l))
        if (d.is(l, cac(InvoiceLine)) || d.is(l, cac(CreditNoteLine)))
            d.each(l, {cac(Item), cac(ClassifiedTaxCategory), cbc(ID)}, [&](El id) { used |= kCodes.count(d.text(id)) > 0; });
    if (!used) return true;
    return d.has(d.root(), {cac(TaxRepresentativeParty)}) ||
           filledAt(d, d.root(), {cac(AccountingSupplierParty), cac(Party), cac(PartyTaxScheme), cbc(CompanyID)});
}

bool uniqueAttachmentNames(Eval& e) {
    const RuleDocument& d = e.doc;
    std::set<std::string_view> earlier;
    bool unique = true;
    d.eachChild(d.root(), cac(AdditionalDocumentReference), [&](El r) {
        std::vector<std::string_view> names;
        d.each(r, {cac(Attachment), cbc(EmbeddedDocumentBinaryObject)}, [&](El o) {
            if (auto n = d.attribute(o, "filename")) names.push_back(*n);
        });
        for (std::string_view n : names)
            if (earlier.count(n)) unique = false;
        earlier.insert(names.begin(), names.end());
    });
    return unique;
}

bool typeCode384(const RuleDocument& d) {
    for (UblName n : {InvoiceTypeCode, CreditNoteTypeCode}) {
        bool found = false;
        d.eachChild(d.root(), cbc(n), [&](El c) {
            const Num v = num(d, c);
            found |= v && *v == Dec(384);
        });
        if (found) return true;
    }
    return false;
}

// At least three digits.
bool telephoneLike(std::string_view s) {
    int digits = 0;
    for (char c : s) digits += c >= '0' && c <= '9';
    return digits >= 3;
}
// One @ with a local part of dot-separated runs of the allowed characters and a
// domain of at least two dot-separated labels (letters, digits, inner hyphens).
bool emailLike(std::string_view s) {
    const std::size_t at = s.find('@');
    if (at == std::string_view::npos || s.find('@', at + 1) != std::string_view::npos) return false;
    const std::string_view local = s.substr(0, at), domain = s.substr(at + 1);
    static constexpr std::string_view kAllowedMarks = "!#$%&\"*+/=?^_`{|}~-";
    auto atomChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || kAllowedMarks.find(c) != std::string_view::npos;
    };
    auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    auto splitOk = [](std::string_view text, auto partOk) {
        std::size_t start = 0, parts = 0;
        while (true) {
            const std::size_t dot = text.find('.', start);
            const std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
            if (part.empty() || !partOk(part)) return std::size_t(0);
            ++parts;
            if (dot == std::string_view::npos) return parts;
            start = dot + 1;
        }
    };
    const auto atom = [&](std::string_view p) {
        for (char c : p)
            if (!atomChar(c)) return false;
        return true;
    };
    const auto label = [&](std::string_view p) {
        if (!alnum(p.front()) || !alnum(p.back())) return false;
        for (char c : p)
            if (!alnum(c) && c != '-') return false;
        return true;
    };
    return splitOk(local, atom) >= 1 && splitOk(domain, label) >= 2;
}

// ---- Denmark ----
std::string_view paymentIdPrefix(const RuleDocument& d, El means) { return substr(raw(d, d.child(means, cbc(PaymentID))), 1, 3); }
std::size_t paymentIdLength(const RuleDocument& d, El means) { return characters(raw(d, d.child(means, cbc(PaymentID)))); }
bool prefixIn(std::string_view p, std::initializer_list<std::string_view> set) {
    for (std::string_view s : set)
        if (p == s) return true;
    return false;
}

// ---- Greece ----
std::vector<std::string_view> split(std::string_view s, char c) {
    std::vector<std::string_view> parts;
    if (s.empty()) return parts;
    for (std::size_t start = 0;;) {
        const std::size_t at = s.find(c, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}
std::string_view segment(const std::vector<std::string_view>& parts, std::size_t i) { return i < parts.size() ? parts[i] : std::string_view(); }
std::vector<std::string_view> invoiceIdSegments(Eval& e) { return split(e.doc.text(e.ctx), '|'); }
bool isTopId(const RuleDocument& d, El e) { return d.parent(e) == d.root(); }

bool greekVatOf(const RuleDocument& d, El party) {
    if (vatCompanyIds(d, party) != 1) return false;
    const std::string_view id = raw(d, firstVatCompanyId(d, party));
    return substr(id, 1, 2) == "EL" && validGreekTin(substr(id, 3));
}
// The TIN inside a VAT identifier: characters 3 to 11.
std::string_view tinOfVat(const RuleDocument& d, El party) {
    bool found = false;
    std::string_view tin;
    d.eachChild(party, cac(PartyTaxScheme), [&](El s) {
        if (found || raw(d, d.first(s, {cac(TaxScheme), cbc(ID)})) != "VAT") return;
        const El id = d.child(s, cbc(CompanyID));
        if (id == kNoEl) return;
        found = true;
        tin = substr(d.text(id), 3, 9);
    });
    return tin;
}
bool greekDate(std::string_view part, const RuleDocument& d) {
    static const std::regex pattern("^(0?[1-9]|[12][0-9]|3[01])[-\\\\/ ]?(0?[1-9]|1[0-2])[-\\\\/ ]?(19|20)[0-9]{2}");
    if (normalizeSpace(part).empty() || !std::regex_search(part.begin(), part.end(), pattern)) return false;
    const auto dateParts = split(part, '/');
    const auto issue = split(raw(d, d.child(d.root(), cbc(IssueDate))), '-');
    return segment(dateParts, 0) == segment(issue, 2) && segment(dateParts, 1) == segment(issue, 1) &&
           segment(dateParts, 2) == segment(issue, 0) && dateParts.size() >= 3 && issue.size() >= 3;
}
int countDescribed(const RuleDocument& d, std::string_view description) {
    int n = 0;
    d.eachChild(d.root(), cac(AdditionalDocumentReference), [&](El r) { n += anyIs(d, r, {cbc(DocumentDescription)}, description); });
    return n;
}
bool describedAs(const RuleDocument& d, El ref, std::string_view description) {
    return anyIs(d, ref, {cbc(DocumentDescription)}, description);
}
bool greekEndpoint(Eval& e) { return e.doc.attribute(e.ctx, "schemeID") == std::string_view("9933") && validGreekTin(e.doc.text(e.ctx)); }

// ---- Netherlands ----
bool addressComplete(Eval& e) {
    return e.doc.has(e.ctx, {cbc(StreetName)}) && e.doc.has(e.ctx, {cbc(CityName)}) && e.doc.has(e.ctx, {cbc(PostalZone)});
}
bool kvkOrOin(Eval& e) {
    const auto scheme = e.doc.attribute(e.ctx, "schemeID");
    return scheme && (*scheme == "0106" || *scheme == "0190") && !norm(e.doc, e.ctx).empty();
}
bool supplierAddress(const RuleDocument& d, El e) { return underSupplierParty(d, e); }
bool customerAddress(const RuleDocument& d, El e) { return underCustomerParty(d, e); }
bool supplierLegalId(const RuleDocument& d, El e) { return parentIs(d, e, cac(PartyLegalEntity)) && underSupplierParty(d, d.parent(e)); }
bool customerLegalId(const RuleDocument& d, El e) { return parentIs(d, e, cac(PartyLegalEntity)) && underCustomerParty(d, d.parent(e)); }
bool representativeAddress(const RuleDocument& d, El e) { return parentIs(d, e, cac(TaxRepresentativeParty)); }
bool orderLineId(const RuleDocument& d, El e) { return parentIs(d, e, cac(OrderLineReference)); }
bool topAddress(const RuleDocument& d, El e, UblName role) {
    const El party = d.parent(e);
    return d.is(party, cac(Party)) && d.is(d.parent(party), cac(role)) && d.parent(d.parent(party)) == d.root();
}
bool topSupplierAddress(const RuleDocument& d, El e) { return topAddress(d, e, AccountingSupplierParty); }
bool topCustomerAddress(const RuleDocument& d, El e) { return topAddress(d, e, AccountingCustomerParty); }
bool topSupplierContact(const RuleDocument& d, El e) { return topAddress(d, e, AccountingSupplierParty); }
bool topDeliveryAddress(const RuleDocument& d, El e) {
    const El location = d.parent(e);
    return d.is(location, cac(DeliveryLocation)) && d.is(d.parent(location), cac(Delivery)) && d.parent(d.parent(location)) == d.root();
}
bool topPaymentMeans(const RuleDocument& d, El e) { return d.parent(e) == d.root(); }
bool topSubtotal(const RuleDocument& d, El e) { const El t = d.parent(e); return d.is(t, cac(TaxTotal)) && d.parent(t) == d.root(); }
bool invoicePaymentMeans(const RuleDocument& d, El e) { return !d.isCreditNote() && d.parent(e) == d.root(); }

// ---- Sweden ----
bool giroAccount(const RuleDocument& d, El e, std::string_view giro) {
    const El account = d.parent(e);
    if (!d.is(account, cac(PayeeFinancialAccount))) return false;
    const El means = d.parent(account);
    return d.is(means, cac(PaymentMeans)) && norm(d, d.child(means, cbc(PaymentMeansCode))) == "30" &&
           norm(d, d.first(means, {cac(PayeeFinancialAccount), cac(FinancialInstitutionBranch), cbc(ID)})) == giro;
}
bool plusgiroAccount(const RuleDocument& d, El e) { return giroAccount(d, e, "SE:PLUSGIRO"); }
bool bankgiroAccount(const RuleDocument& d, El e) { return giroAccount(d, e, "SE:BANKGIRO"); }
bool taxCategoryS(const RuleDocument& d, El e) { return anyIs(d, e, {cbc(ID)}, "S"); }
// Latin-1 letters upper-cased too (the Swedish rule compares "GODKÄND FÖR F-SKATT").
std::string upperLatin(std::string_view s) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        else if (static_cast<unsigned char>(c) == 0xC3 && i + 1 < out.size()) {
            const unsigned char next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0xA0 && next <= 0xBE && next != 0xB7) out[i + 1] = static_cast<char>(next - 0x20);
            ++i;
        }
    }
    return out;
}

} // namespace

void addPeppolNationalRules(std::vector<Rule>& rules) {
    const Anchor doc = onDocument();
    const std::vector<Rule> table = {
        // ---- Norway: the seller's country is NO ----
        {"NO-R-001", E, "BT-31", S::Party, on(cac(Party), isSupplierParty),
         [](Eval& e) {
             if (facts(e).supplierCountry != "NO") return true;
             const std::string_view id = raw(e.doc, firstVatCompanyId(e.doc, e.ctx));
             if (substr(id, 1, 2) != "NO") return true;
             const std::string_view rest = substr(id, 3);
             return rest.size() == 12 && allAsciiDigits(rest.substr(0, 9)) && rest.substr(9) == "MVA" && norwegianMod11(substr(id, 3, 9));
         },
         "A Norwegian seller's VAT identifier (BT-31) must be NO, a valid nine-digit organisation number and MVA."},
        {"NO-R-002", W, "BT-32", S::Party, on(cac(Party), isSupplierParty),
         [](Eval& e) {
             if (facts(e).supplierCountry != "NO") return true;
             El id = kNoEl;
             eachTaxScheme(e.doc, e.ctx, "TAX", true, [&](El s) { if (id == kNoEl) id = e.doc.child(s, cbc(CompanyID)); });
             return norm(e.doc, id) == "Foretaksregisteret";
         },
         "Most Norwegian sellers must state Foretaksregisteret as their tax registration (BT-32)."},

        // ---- Denmark: the seller's address is in DK (most rules: the buyer's too) ----
        {"DK-R-002", E, "BT-30", S::Party, doc,
         [](Eval& e) {
             return !danishSupplier(e) ||
                    !norm(e.doc, e.doc.first(e.ctx, {cac(AccountingSupplierParty), cac(Party), cac(PartyLegalEntity), cbc(CompanyID)})).empty();
         },
         "A Danish seller must give its legal registration identifier, the CVR number (BT-30)."},
        {"DK-R-014", E, "BT-30", S::Party, doc,
         [](Eval& e) {
             if (!danishSupplier(e)) return true;
             const El id = e.doc.first(e.ctx, {cac(AccountingSupplierParty), cac(Party), cac(PartyLegalEntity), cbc(CompanyID)});
             return id == kNoEl || normalizeSpace(e.doc.attribute(id, "schemeID").value_or("")) == "0184";
         },
         "A Danish seller's legal registration identifier (BT-30) must have scheme 0184 (CVR)."},
        {"DK-R-016", E, "BT-115", S::Totals, doc,
         [](Eval& e) {
             if (!danishSupplier(e) || !e.doc.isCreditNote() || facts(e).customerAddressCountry != "DK") return true;
             const Num payable = num(e.doc, e.doc.first(e.ctx, {cac(LegalMonetaryTotal), cbc(PayableAmount)}));
             return !(payable && *payable < Dec());
         },
         "A Danish seller's credit note must not have a negative amount due (BT-115)."},
        {"DK-R-013", E, "BT-29", S::Party, on(cac(PartyIdentification), [](const RuleDocument& d, El e) {
             const El party = d.parent(e);
             return d.is(party, cac(Party)) && (isSupplierParty(d, party) || isCustomerParty(d, party)) && d.parent(d.parent(party)) == d.root();
         }),
         [](Eval& e) {
             if (!danishTrade(e)) return true;
             const El id = e.doc.child(e.ctx, cbc(ID));
             return id == kNoEl || !normalizeSpace(e.doc.attribute(id, "schemeID").value_or("")).empty();
         },
         "Between Danish parties, a party identifier (BT-29, BT-46) must have a scheme."},
        {"DK-R-005", E, "BT-81", S::Payment, on(cac(PaymentMeans), invoicePaymentMeans),
         [](Eval& e) {
             if (!danishTrade(e)) return true;
             const std::string_view code = raw(e.doc, e.doc.child(e.ctx, cbc(PaymentMeansCode)));
             return prefixIn(code, {"1", "10", "31", "42", "48", "49", "50", "58", "59", "93", "97"});
         },
         "Between Danish parties, the payment means code (BT-81) must be 1, 10, 31, 42, 48, 49, 50, 58, 59, 93 or 97."},
        {"DK-R-006", E, "BT-84", S::Payment, on(cac(PaymentMeans), invoicePaymentMeans),
         [](Eval& e) {
             if (!danishTrade(e) || !(meansIs(e.doc, e.ctx, "31") || meansIs(e.doc, e.ctx, "42"))) return true;
             const El account = e.doc.child(e.ctx, cac(PayeeFinancialAccount));
             return !norm(e.doc, e.doc.child(account, cbc(ID))).empty() &&
                    !norm(e.doc, e.doc.first(account, {cac(FinancialInstitutionBranch), cbc(ID)})).empty();
         },
         "Between Danish parties, payment means 31 or 42 needs the account number (BT-84) and the bank registration number."},
        {"DK-R-007", E, "BT-89", S::Payment, on(cac(PaymentMeans), invoicePaymentMeans),
         [](Eval& e) {
             if (!danishTrade(e) || !meansIs(e.doc, e.ctx, "49")) return true;
             const El mandate = e.doc.child(e.ctx, cac(PaymentMandate));
             return !norm(e.doc, e.doc.child(mandate, cbc(ID))).empty() &&
                    !norm(e.doc, e.doc.first(mandate, {cac(PayerFinancialAccount), cbc(ID)})).empty();
         },
         "Between Danish parties, payment means 49 needs the mandate reference (BT-89) and the debited account (BT-91)."},
        {"DK-R-008", E, "BT-83", S::Payment, on(cac(PaymentMeans), invoicePaymentMeans),
         [](Eval& e) {
             if (!danishTrade(e) || !meansIs(e.doc, e.ctx, "50")) return true;
             const std::string_view account = raw(e.doc, e.doc.first(e.ctx, {cac(PayeeFinancialAccount), cbc(ID)}));
             return prefixIn(paymentIdPrefix(e.doc, e.ctx), {"01#", "04#", "15#"}) && (account.size() == 7 || account.size() == 8) &&
                    allAsciiDigits(account);
         },
         "Between Danish parties, giro payment (50) needs a payment reference (BT-83) starting 01#, 04# or 15# and a giro account (BT-84) of 7 or 8 digits."},
        {"DK-R-009", E, "BT-83", S::Payment, on(cac(PaymentMeans), invoicePaymentMeans),
         [](Eval& e) {
             if (!danishTrade(e) || !meansIs(e.doc, e.ctx, "50") || !prefixIn(paymentIdPrefix(e.doc, e.ctx), {"04#", "15#"})) return true;
             return paymentIdLength(e.doc, e.ctx) == 19;
         },
         "Between Danish parties, a giro payment reference (BT-83) starting 04# or 15# must continue with a 16-digit instruction number."},
        {"DK-R-010", E, "BT-83", S::Payment, on(cac(PaymentMeans), invoicePaymentMeans),
         [](Eval& e) {
             if (!danishTrade(e) || !meansIs(e.doc, e.ctx, "93")) return true;
             return prefixIn(paymentIdPrefix(e.doc, e.ctx), {"71#", "73#", "75#"}) &&
                    characters(raw(e.doc, e.doc.first(e.ctx, {cac(PayeeFinancialAccount), cbc(ID)}))) == 8;
         },
         "Between Danish parties, FIK payment (93) needs a payment reference (BT-83) starting 71#, 73# or 75# and a creditor number (BT-84) of 8 characters."},
        {"DK-R-011", E, "BT-83", S::Payment, on(cac(PaymentMeans), invoicePaymentMeans),
         [](Eval& e) {
             if (!danishTrade(e) || !meansIs(e.doc, e.ctx, "93") || !prefixIn(paymentIdPrefix(e.doc, e.ctx), {"71#", "75#"})) return true;
             const std::size_t n = paymentIdLength(e.doc, e.ctx);
             return n == 18 || n == 19;
         },
         "Between Danish parties, a FIK payment reference (BT-83) starting 71# or 75# must continue with a 15- or 16-digit instruction number."},
        {"DK-R-003", W, "BT-158", S::Line, on(cac(InvoiceLine), cac(CreditNoteLine), ownLine),
         [](Eval& e) {
             if (!danishTrade(e)) return true;
             const RuleDocument& d = e.doc;
             bool tst = false, version = false;
             d.each(e.ctx, {cac(Item), cac(CommodityClassification), cbc(ItemClassificationCode)}, [&](El c) {
                 tst |= d.attribute(c, "listID") == std::string_view("TST");
                 const auto v = d.attribute(c, "listVersionID");
                 version |= v && (*v == "19.05.01" || *v == "19.0501" || *v == "26.08.01" || *v == "26.0801");
             });
             return !tst || version;
         },
         "Between Danish parties, an UNSPSC item classification (BT-158) should be version 19.05.01 or 26.08.01."},
        {"DK-R-004", E, "BT-104", S::AllowanceCharge, on(cac(AllowanceCharge)),
         [](Eval& e) {
             if (!danishTrade(e) || !anyIs(e.doc, e.ctx, {cbc(AllowanceChargeReasonCode)}, "ZZZ")) return true;
             const El reasonEl = e.doc.child(e.ctx, cbc(AllowanceChargeReason));
             const std::string_view reason = raw(e.doc, reasonEl);
             const Num n = num(e.doc, reasonEl);
             if (characters(norm(e.doc, reasonEl)) == 4 && n && *n >= Dec() && *n <= Dec(9999)) return true;
             return reasonEl != kNoEl && reason.find('#') != std::string_view::npos && reason.front() != '#' && reason.back() != '#';
         },
         "Between Danish parties, a non-VAT tax (reason code ZZZ) must be named in the reason (BT-97, BT-104) by its 4-digit tax category or a text with an inner #."},

        // ---- Italy: the seller's country is IT ----
        {"IT-R-001", E, "BT-32", S::Party, on(cac(PartyTaxScheme), underSupplierParty),
         [](Eval& e) {
             if (facts(e).supplierCountry != "IT" || norm(e.doc, e.doc.first(e.ctx, {cac(TaxScheme), cbc(ID)})) == "VAT") return true;
             const std::string id = norm(e.doc, e.doc.child(e.ctx, cbc(CompanyID)));
             if (id.size() < 11 || id.size() > 16) return false;
             for (char c : id)
                 if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
             return true;
         },
         "An Italian seller's tax registration identifier (BT-32) must be 11 to 16 capital letters or digits."},
        {"IT-R-002", E, "BT-35", S::Party, on(cac(Party), isSupplierParty),
         [](Eval& e) { return facts(e).supplierCountry != "IT" || e.doc.has(e.ctx, {cac(PostalAddress), cbc(StreetName)}); },
         "An Italian seller must give the first address line (BT-35)."},
        {"IT-R-003", E, "BT-37", S::Party, on(cac(Party), isSupplierParty),
         [](Eval& e) { return facts(e).supplierCountry != "IT" || e.doc.has(e.ctx, {cac(PostalAddress), cbc(CityName)}); },
         "An Italian seller must give the city (BT-37)."},
        {"IT-R-004", E, "BT-38", S::Party, on(cac(Party), isSupplierParty),
         [](Eval& e) { return facts(e).supplierCountry != "IT" || e.doc.has(e.ctx, {cac(PostalAddress), cbc(PostalZone)}); },
         "An Italian seller must give the post code (BT-38)."},

        // ---- Sweden: the seller's address is in SE ----
        {"SE-R-001", E, "BT-31", S::Party, on(cac(Party), isSupplierParty),
         [](Eval& e) {
             if (!facts(e).swedishSupplierWithVat) return true;
             El id = kNoEl;
             e.doc.eachChild(e.ctx, cac(PartyTaxScheme), [&](El s) {
                 if (id == kNoEl && anyIs(e.doc, s, {cac(TaxScheme), cbc(ID)}, "VAT")) id = e.doc.child(s, cbc(CompanyID));
             });
             return characters(norm(e.doc, id)) == 14;
         },
         "A Swedish seller's VAT identifier (BT-31) must be 14 characters long."},
        {"SE-R-002", E, "BT-31", S::Party, on(cac(Party), isSupplierParty),
         [](Eval& e) {
             if (!facts(e).swedishSupplierWithVat) return true;
             El id = kNoEl;
             e.doc.eachChild(e.ctx, cac(PartyTaxScheme), [&](El s) {
                 if (id == kNoEl && anyIs(e.doc, s, {cac(TaxScheme), cbc(ID)}, "VAT")) id = e.doc.child(s, cbc(CompanyID));
             });
             return readsAsNumber(substr(raw(e.doc, id), 3, 12));
         },
         "A Swedish seller's VAT identifier (BT-31) must have twelve digits after the country code."},
        {"SE-R-003", E, "BT-30", S::Party, on(cac(PartyLegalEntity), underSupplierParty),
         [](Eval& e) {
             const El id = e.doc.child(e.ctx, cbc(CompanyID));
             if (id == kNoEl || !anyIs(e.doc, e.doc.parent(e.ctx), {cac(PostalAddress), cac(Country), cbc(IdentificationCode)}, "SE")) return true;
             return readsAsNumber(e.doc.text(id));
         },
         "A Swedish seller's organisation number (BT-30) must be numeric."},
        {"SE-R-004", E, "BT-30", S::Party, on(cac(PartyLegalEntity), underSupplierParty),
         [](Eval& e) {
             const El id = e.doc.child(e.ctx, cbc(CompanyID));
             if (id == kNoEl || !anyIs(e.doc, e.doc.parent(e.ctx), {cac(PostalAddress), cac(Country), cbc(IdentificationCode)}, "SE")) return true;
             return characters(norm(e.doc, id)) == 10;
         },
         "A Swedish seller's organisation number (BT-30) must be 10 characters long."},
        {"SE-R-013", E, "BT-30", S::Party, on(cac(PartyLegalEntity), underSupplierParty),
         [](Eval& e) {
             const El id = e.doc.child(e.ctx, cbc(CompanyID));
             if (id == kNoEl || !anyIs(e.doc, e.doc.parent(e.ctx), {cac(PostalAddress), cac(Country), cbc(IdentificationCode)}, "SE")) return true;
             return validSwedishOrgNumber(norm(e.doc, id));
         },
         "A Swedish seller's organisation number (BT-30) has a wrong check digit."},
        {"SE-R-005", E, "BT-32", S::Party, on(cbc(CompanyID), [](const RuleDocument& d, El e) {
             const El scheme = d.parent(e);
             return d.is(scheme, cac(PartyTaxScheme)) && underSupplierParty(d, scheme);
         }),
         [](Eval& e) {
             const RuleDocument& d = e.doc;
             const El scheme = d.parent(e.ctx), party = d.parent(scheme);
             if (!anyIs(d, party, {cac(PostalAddress), cac(Country), cbc(IdentificationCode)}, "SE") ||
                 !d.has(party, {cac(PartyLegalEntity), cbc(CompanyID)}))
                 return true;
             if (normalizeSpace(upperLatin(raw(d, d.first(scheme, {cac(TaxScheme), cbc(ID)})))) == "VAT") return true;
             return normalizeSpace(upperLatin(d.text(e.ctx))) == "GODKÄND FÖR F-SKATT";
         },
         "A Swedish seller's tax registration (BT-32) must read Godkänd för F-skatt."},
        {"SE-R-006", E, "BT-119", S::VatBreakdown, on(cac(TaxCategory), cac(ClassifiedTaxCategory), taxCategoryS),
         [](Eval& e) {
             if (!facts(e).swedishSupplierWithVat) return true;
             const Num rate = num(e.doc, e.doc.child(e.ctx, cbc(Percent)));
             return rate && (*rate == Dec(25) || *rate == Dec(12) || *rate == Dec(6));
         },
         "A Swedish seller's standard VAT rate (BT-119, BT-152) must be 25, 12 or 6 percent."},
        {"SE-R-007", W, "BT-84", S::Payment, on(cbc(ID), plusgiroAccount),
         [](Eval& e) { return !facts(e).supplierAddressSE || readsAsNumber(norm(e.doc, e.ctx)); },
         "A Swedish seller's Plusgiro account (BT-84) should be numeric."},
        {"SE-R-010", W, "BT-84", S::Payment, on(cbc(ID), plusgiroAccount),
         [](Eval& e) {
             const std::size_t n = characters(norm(e.doc, e.ctx));
             return !facts(e).supplierAddressSE || (n >= 2 && n <= 8);
         },
         "A Swedish seller's Plusgiro account (BT-84) should have 2 to 8 characters."},
        {"SE-R-008", W, "BT-84", S::Payment, on(cbc(ID), bankgiroAccount),
         [](Eval& e) { return !facts(e).supplierAddressSE || readsAsNumber(norm(e.doc, e.ctx)); },
         "A Swedish seller's Bankgiro account (BT-84) should be numeric."},
        {"SE-R-009", W, "BT-84", S::Payment, on(cbc(ID), bankgiroAccount),
         [](Eval& e) {
             const std::size_t n = characters(norm(e.doc, e.ctx));
             return !facts(e).supplierAddressSE || n == 7 || n == 8;
         },
         "A Swedish seller's Bankgiro account (BT-84) should have 7 or 8 characters."},
        {"SE-R-011", W, "BT-81", S::Payment, on(cac(PaymentMeans)),
         [](Eval& e) { return !facts(e).supplierAddressSE || !(meansIs(e.doc, e.ctx, "50") || meansIs(e.doc, e.ctx, "56")); },
         "A Swedish seller should state Bankgiro or Plusgiro as payment means 30 with the branch SE:BANKGIRO or SE:PLUSGIRO."},
        {"SE-R-012", W, "BT-81", S::Payment, on(cac(PaymentMeans)),
         [](Eval& e) { return !(facts(e).supplierAddressSE && facts(e).customerAddressSE) || !meansIs(e.doc, e.ctx, "31"); },
         "Between Swedish parties, a credit transfer should have payment means code 30."},

        // ---- Greece: the seller's country is GR or EL ----
        {"GR-R-001-1", E, "BT-1", S::Document, on(cbc(ID), isTopId),
         [](Eval& e) { return !greekSender(e) || invoiceIdSegments(e).size() == 6; },
         "A Greek seller's invoice number (BT-1) must have six parts separated by |."},
        {"GR-R-001-2", E, "BT-1", S::Document, on(cbc(ID), isTopId),
         [](Eval& e) {
             if (!greekSender(e)) return true;
             const std::string_view tin = segment(invoiceIdSegments(e), 0);
             const El representative = e.doc.child(e.doc.root(), cac(TaxRepresentativeParty));
             return characters(normalizeSpace(tin)) == 9 && validGreekTin(tin) &&
                    (tin == tinOfVat(e.doc, supplierParty(e.doc)) || (representative != kNoEl && tin == tinOfVat(e.doc, representative)));
         },
         "The first part of a Greek seller's invoice number (BT-1) must be the seller's or tax representative's valid tax number."},
        {"GR-R-001-3", E, "BT-1", S::Document, on(cbc(ID), isTopId),
         [](Eval& e) { return !greekSender(e) || greekDate(segment(invoiceIdSegments(e), 1), e.doc); },
         "The second part of a Greek seller's invoice number (BT-1) must be the issue date (BT-2) as DD/MM/YYYY."},
        {"GR-R-001-4", E, "BT-1", S::Document, on(cbc(ID), isTopId),
         [](Eval& e) {
             if (!greekSender(e)) return true;
             const std::string_view part = segment(invoiceIdSegments(e), 2);
             if (!castableAsInteger(part)) return false;
             const std::string_view digits = trimXmlSpace(part);
             return digits[0] != '-' || digits.find_first_not_of("0", 1) == std::string_view::npos;
         },
         "The third part of a Greek seller's invoice number (BT-1) must be a whole number, zero or more."},
        {"GR-R-001-5", E, "BT-1", S::Document, on(cbc(ID), isTopId),
         [](Eval& e) {
             if (!greekSender(e)) return true;
             const std::string_view part = segment(invoiceIdSegments(e), 3);
             return prefixIn(part, {"1.1", "1.6", "2.1", "2.4", "5.1", "5.2"});
         },
         "The fourth part of a Greek seller's invoice number (BT-1) must be a Greek document type (1.1, 1.6, 2.1, 2.4, 5.1 or 5.2)."},
        {"GR-R-001-6", E, "BT-1", S::Document, on(cbc(ID), isTopId),
         [](Eval& e) { return !greekSender(e) || !segment(invoiceIdSegments(e), 4).empty(); },
         "The fifth part of a Greek seller's invoice number (BT-1) must not be empty."},
        {"GR-R-001-7", E, "BT-1", S::Document, on(cbc(ID), isTopId),
         [](Eval& e) { return !greekSender(e) || !segment(invoiceIdSegments(e), 5).empty(); },
         "The sixth part of a Greek seller's invoice number (BT-1) must not be empty."},
        {"GR-R-002", E, "BT-28", S::Party, on(cac(Party), isSupplierParty),
         [](Eval& e) { return !greekSender(e) || !raw(e.doc, e.doc.first(e.ctx, {cac(PartyName), cbc(Name)})).empty(); },
         "A Greek seller must give its full registered name (BT-28)."},
        {"GR-S-011", W, "BT-31", S::Party, on(cac(Party), isSupplierParty),
         [](Eval& e) { return !greekSender(e) || greekVatOf(e.doc, e.ctx); },
         "A Greek seller should give one VAT identifier (BT-31): EL followed by a valid tax number."},
        {"GR-R-003", E, "BT-31", S::Party, on(cbc(CompanyID), [](const RuleDocument& d, El e) {
             const El scheme = d.parent(e);
             return d.is(scheme, cac(PartyTaxScheme)) && underSupplierParty(d, scheme) && norm(d, d.first(scheme, {cac(TaxScheme), cbc(ID)})) == "VAT";
         }),
         [](Eval& e) {
             if (!greekSender(e)) return true;
             const std::string_view id = e.doc.text(e.ctx);
             return substr(id, 1, 2) == "EL" && validGreekTin(substr(id, 3));
         },
         "A Greek seller's VAT identifier (BT-31) must be EL followed by a valid tax number."},
        {"GR-R-004-1", E, "BT-122", S::Document, doc,
         [](Eval& e) { return !greekSenderInGreece(e) || countDescribed(e.doc, "##M.AR.K##") == 1; },
         "A Greek seller's invoice must carry exactly one MARK number (supporting document ##M.AR.K##)."},
        {"GR-S-008-1", W, "BT-122", S::Document, doc,
         [](Eval& e) { return !greekSenderInGreece(e) || countDescribed(e.doc, "##INVOICE|URL##") == 1; },
         "A Greek seller's invoice should carry one invoice URL (supporting document ##INVOICE|URL##)."},
        {"GR-R-008-2", E, "BT-122", S::Document, doc,
         [](Eval& e) { return !greekSenderInGreece(e) || countDescribed(e.doc, "##INVOICE|URL##") <= 1; },
         "A Greek seller's invoice may carry at most one invoice URL (supporting document ##INVOICE|URL##)."},
        {"GR-R-004-2", E, "BT-122", S::Document, on(cbc(ID), [](const RuleDocument& d, El e) {
             return parentIs(d, e, cac(AdditionalDocumentReference)) && describedAs(d, d.parent(e), "##M.AR.K##");
         }),
         [](Eval& e) {
             const std::string_view v = e.doc.text(e.ctx);
             return !greekSenderInGreece(e) || (!v.empty() && v[0] >= '1' && v[0] <= '9');
         },
         "A Greek seller's MARK number must be a positive whole number."},
        {"GR-R-008-3", E, "BT-124", S::Document, on(cac(AdditionalDocumentReference), [](const RuleDocument& d, El e) {
             return describedAs(d, e, "##INVOICE|URL##");
         }),
         [](Eval& e) {
             return !greekSender(e) || !norm(e.doc, e.doc.first(e.ctx, {cac(Attachment), cac(ExternalReference), cbc(URI)})).empty();
         },
         "A Greek seller's invoice URL reference must give the URL (BT-124)."},
        {"GR-R-005", E, "BT-45", S::Party, on(cac(Party), isCustomerParty),
         [](Eval& e) { return !greekSender(e) || !raw(e.doc, e.doc.first(e.ctx, {cac(PartyName), cbc(Name)})).empty(); },
         "A Greek seller must give the buyer's full name (BT-45)."},
        {"GR-R-009", E, "BT-34", S::Party, on(cbc(EndpointID), underSupplierParty),
         [](Eval& e) {
             const std::string& c = facts(e).accountingSupplierCountry;
             return !(c == "GR" || c == "EL") || greekEndpoint(e);
         },
         "A Greek seller's electronic address (BT-34) must be its valid tax number with scheme 9933."},
        {"GR-R-006", E, "BT-48", S::Party, on(cac(Party), isCustomerParty),
         [](Eval& e) { return !(greekSender(e) && greekReceiver(e)) || greekVatOf(e.doc, e.ctx); },
         "Between Greek parties, the buyer's VAT identifier (BT-48) must be given: EL followed by a valid tax number."},
        {"GR-R-010", E, "BT-49", S::Party, on(cbc(EndpointID), underCustomerParty),
         [](Eval& e) { return !(greekSender(e) && greekReceiver(e)) || greekEndpoint(e); },
         "Between Greek parties, the buyer's electronic address (BT-49) must be its valid tax number with scheme 9933."},

        // ---- Iceland: the seller's address is in IS ----
        {"IS-R-001", W, "BT-3", S::Document, doc,
         [](Eval& e) {
             if (!icelandicSupplier(e)) return true;
             const std::string code = norm(e.doc, e.doc.child(e.ctx, cbc(e.doc.isCreditNote() ? CreditNoteTypeCode : InvoiceTypeCode)));
             const std::string other = norm(e.doc, e.doc.child(e.ctx, cbc(e.doc.isCreditNote() ? InvoiceTypeCode : CreditNoteTypeCode)));
             return code == "380" || code == "381" || other == "380" || other == "381";
         },
         "An Icelandic seller's document type (BT-3) should be 380 or 381."},
        {"IS-R-002", E, "BT-30", S::Party, doc,
         [](Eval& e) {
             if (!icelandicSupplier(e)) return true;
             bool found = false;
             e.doc.each(e.ctx, {cac(AccountingSupplierParty), cac(Party), cac(PartyLegalEntity), cbc(CompanyID)},
                        [&](El id) { found |= e.doc.attribute(id, "schemeID") == std::string_view("0196"); });
             return found;
         },
         "An Icelandic seller must give its Icelandic legal identifier, kennitala (BT-30, scheme 0196)."},
        {"IS-R-003", E, "BT-35", S::Party, doc,
         [](Eval& e) {
             return !icelandicSupplier(e) ||
                    (e.doc.has(e.ctx, {cac(AccountingSupplierParty), cac(Party), cac(PostalAddress), cbc(StreetName)}) &&
                     e.doc.has(e.ctx, {cac(AccountingSupplierParty), cac(Party), cac(PostalAddress), cbc(PostalZone)}));
         },
         "An Icelandic seller must give a street (BT-35) and post code (BT-38)."},
        {"IS-R-006", E, "BT-84", S::Payment, doc,
         [](Eval& e) {
             if (!icelandicSupplier(e)) return true;
             bool any = false, ok = false;
             e.doc.eachChild(e.ctx, cac(PaymentMeans), [&](El m) {
                 if (!anyIs(e.doc, m, {cbc(PaymentMeansCode)}, "9")) return;
                 any = true;
                 ok |= characters(norm(e.doc, e.doc.first(m, {cac(PayeeFinancialAccount), cbc(ID)}))) == 12;
             });
             return !any || ok;
         },
         "An Icelandic seller's payment means 9 needs a 12-digit account (BT-84)."},
        {"IS-R-007", E, "BT-84", S::Payment, doc,
         [](Eval& e) {
             if (!icelandicSupplier(e)) return true;
             bool any = false, ok = false;
             e.doc.eachChild(e.ctx, cac(PaymentMeans), [&](El m) {
                 if (!anyIs(e.doc, m, {cbc(PaymentMeansCode)}, "42")) return;
                 any = true;
                 ok |= characters(norm(e.doc, e.doc.first(m, {cac(PayeeFinancialAccount), cbc(ID)}))) == 12;
             });
             return !any || ok;
         },
         "An Icelandic seller's payment means 42 needs a 12-digit account (BT-84)."},
        {"IS-R-008", E, "BT-122", S::Document, doc,
         [](Eval& e) {
             if (!icelandicSupplier(e)) return true;
             El ref = kNoEl;
             e.doc.eachChild(e.ctx, cac(AdditionalDocumentReference), [&](El r) {
                 if (ref == kNoEl && describedAs(e.doc, r, "EINDAGI")) ref = r;
             });
             if (ref == kNoEl) return true;
             const std::string_view id = raw(e.doc, e.doc.child(ref, cbc(ID)));
             return characters(id) == 10 && XsDate::parse(id).has_value();
         },
         "An Icelandic seller's final due date (EINDAGI) must be written YYYY-MM-DD."},
        {"IS-R-009", E, "BT-9", S::Document, doc,
         [](Eval& e) {
             if (!icelandicSupplier(e)) return true;
             bool eindagi = false;
             e.doc.eachChild(e.ctx, cac(AdditionalDocumentReference), [&](El r) { eindagi |= describedAs(e.doc, r, "EINDAGI"); });
             return !eindagi || e.doc.has(e.ctx, {cbc(DueDate)});
         },
         "An Icelandic seller's invoice with a final due date (EINDAGI) must have a payment due date (BT-9)."},
        {"IS-R-010", E, "BT-9", S::Document, doc,
         [](Eval& e) {
             if (!icelandicSupplier(e)) return true;
             El ref = kNoEl;
             e.doc.eachChild(e.ctx, cac(AdditionalDocumentReference), [&](El r) {
                 if (ref == kNoEl && describedAs(e.doc, r, "EINDAGI")) ref = r;
             });
             if (ref == kNoEl) return true;
             const El due = e.doc.child(e.ctx, cbc(DueDate));
             return due != kNoEl && e.doc.text(due) <= raw(e.doc, e.doc.child(ref, cbc(ID)));
         },
         "An Icelandic seller's final due date (EINDAGI) must not be before the payment due date (BT-9)."},
        {"IS-R-004", E, "BT-47", S::Party, on(cac(AccountingCustomerParty), atTopLevel),
         [](Eval& e) {
             if (!icelandicSupplier(e) || facts(e).customerAddressCountry != "IS") return true;
             bool found = false;
             e.doc.each(e.ctx, {cac(Party), cac(PartyLegalEntity), cbc(CompanyID)},
                        [&](El id) { found |= e.doc.attribute(id, "schemeID") == std::string_view("0196"); });
             return found;
         },
         "Between Icelandic parties, the buyer's Icelandic legal identifier, kennitala (BT-47, scheme 0196), must be given."},
        {"IS-R-005", E, "BT-50", S::Party, on(cac(AccountingCustomerParty), atTopLevel),
         [](Eval& e) {
             if (!icelandicSupplier(e) || facts(e).customerAddressCountry != "IS") return true;
             return e.doc.has(e.ctx, {cac(Party), cac(PostalAddress), cbc(StreetName)}) &&
                    e.doc.has(e.ctx, {cac(Party), cac(PostalAddress), cbc(PostalZone)});
         },
         "Between Icelandic parties, the buyer's street (BT-50) and post code (BT-53) must be given."},

        // ---- the Netherlands: the seller's address is in NL ----
        {"NL-R-001", E, "BG-3", S::Document, on(cbc(CreditNoteTypeCode)),
         [](Eval& e) { return !facts(e).supplierNL || facts(e).hasPrecedingInvoiceId; },
         "A Dutch seller's credit note must refer to the invoice it corrects (BT-25)."},
        {"NL-R-002", E, "BG-5", S::Party, on(cac(PostalAddress), supplierAddress),
         [](Eval& e) { return !facts(e).supplierNL || addressComplete(e); },
         "A Dutch seller's address must give street (BT-35), city (BT-37) and post code (BT-38)."},
        {"NL-R-003", E, "BT-30", S::Party, on(cbc(CompanyID), supplierLegalId),
         [](Eval& e) { return !facts(e).supplierNL || kvkOrOin(e); },
         "A Dutch seller's legal registration identifier (BT-30) must be a KVK or OIN number (scheme 0106 or 0190)."},
        {"NL-R-004", E, "BG-8", S::Party, on(cac(PostalAddress), customerAddress),
         [](Eval& e) { return !(facts(e).supplierNL && facts(e).customerNL) || addressComplete(e); },
         "Between Dutch parties, the buyer's address must give street (BT-50), city (BT-52) and post code (BT-53)."},
        {"NL-R-005", E, "BT-47", S::Party, on(cbc(CompanyID), customerLegalId),
         [](Eval& e) { return !(facts(e).supplierNL && facts(e).customerNL) || kvkOrOin(e); },
         "Between Dutch parties, the buyer's legal registration identifier (BT-47) must be a KVK or OIN number (scheme 0106 or 0190)."},
        {"NL-R-006", E, "BG-12", S::Party, on(cac(PostalAddress), representativeAddress),
         [](Eval& e) { return !(facts(e).supplierNL && facts(e).taxRepresentativeNL) || addressComplete(e); },
         "A Dutch seller's Dutch tax representative's address must give street (BT-64), city (BT-66) and post code (BT-67)."},
        {"NL-R-007", E, "BG-16", S::Payment, on(cac(LegalMonetaryTotal)),
         [](Eval& e) {
             if (!facts(e).supplierNL) return true;
             const Num payable = num(e.doc, e.doc.child(e.ctx, cbc(PayableAmount)));
             if (payable && (e.doc.isCreditNote() ? *payable >= Dec() : *payable <= Dec())) return true;
             for (El x = 0; x < static_cast<El>(e.doc.size()); ++x)
                 if (e.doc.is(x, cac(PaymentMeans))) return true;
             return false;
         },
         "A Dutch seller who is to be paid must give the payment instructions (BG-16)."},
        {"NL-R-008", E, "BT-81", S::Payment, on(cac(PaymentMeans)),
         [](Eval& e) {
             if (!(facts(e).supplierNL && facts(e).customerNL)) return true;
             return prefixIn(norm(e.doc, e.doc.child(e.ctx, cbc(PaymentMeansCode))), {"30", "48", "49", "57", "58", "59"});
         },
         "Between Dutch parties, the payment means code (BT-81) must be 30, 48, 49, 57, 58 or 59."},
        {"NL-R-009", E, "BT-132", S::Line, on(cbc(LineID), orderLineId),
         [](Eval& e) { return !facts(e).supplierNL || facts(e).hasOrderReferenceId; },
         "A Dutch seller's order line reference (BT-132) needs the purchase order reference (BT-13)."},

        // ---- Germany: both seller and buyer have their address in DE ----
        {"DE-R-001", E, "BG-16", S::Payment, doc, [](Eval& e) { return !germanTrade(e) || e.doc.has(e.ctx, {cac(PaymentMeans)}); },
         "Between German parties, the payment instructions (BG-16) must be given."},
        {"DE-R-015", E, "BT-10", S::Document, doc, [](Eval& e) { return !germanTrade(e) || filledAt(e.doc, e.ctx, {cbc(BuyerReference)}); },
         "Between German parties, the buyer reference (BT-10) must be given."},
        {"DE-R-016", E, "BT-31", S::Party, doc, [](Eval& e) { return !germanTrade(e) || vatCodeNeedsSellerTaxId(e); },
         "Between German parties, VAT categories S, Z, E, AE, K, G, L or M need the seller's VAT identifier (BT-31), tax registration (BT-32) or tax representative (BG-11)."},
        {"DE-R-017", W, "BT-3", S::Document, doc,
         [](Eval& e) {
             if (!germanTrade(e)) return true;
             bool ok = false;
             for (UblName n : {InvoiceTypeCode, CreditNoteTypeCode})
                 e.doc.eachChild(e.ctx, cbc(n), [&](El c) { ok |= prefixIn(e.doc.text(c), {"326", "380", "384", "389", "381", "875", "876", "877"}); });
             return ok;
         },
         "Between German parties, the invoice type code (BT-3) should be 326, 380, 381, 384, 389, 875, 876 or 877."},
        {"DE-R-018", E, "BT-20", S::Payment, doc, [](Eval& e) { return !germanTrade(e) || skontoTerms(e); },
         "Between German parties, cash discount terms in the payment terms (BT-20) must be written #SKONTO#TAGE=n#PROZENT=n.nn# (optionally #BASISBETRAG=n.nn#), each entry ending with a line break."},
        {"DE-R-022", E, "BT-125", S::Attachment, doc, [](Eval& e) { return !germanTrade(e) || uniqueAttachmentNames(e); },
         "Between German parties, attached documents (BT-125) must have different file names."},
        {"DE-R-026", W, "BG-3", S::Document, doc,
         [](Eval& e) {
             return !germanTrade(e) || !typeCode384(e.doc) || e.doc.has(e.ctx, {cac(BillingReference), cac(InvoiceDocumentReference)});
         },
         "Between German parties, a corrected invoice (type 384) should refer to the preceding invoice (BG-3)."},
        {"DE-R-030", E, "BT-90", S::Payment, doc,
         [](Eval& e) {
             const RuleDocument& d = e.doc;
             if (!germanTrade(e) || !d.has(e.ctx, {cac(PaymentMeans), cac(PaymentMandate)})) return true;
             bool found = false;
             auto sepa = [&](El id) { found |= d.attribute(id, "schemeID") == std::string_view("SEPA"); };
             d.each(e.ctx, {cac(AccountingSupplierParty), cac(Party), cac(PartyIdentification), cbc(ID)}, sepa);
             d.each(e.ctx, {cac(PayeeParty), cac(PartyIdentification), cbc(ID)}, sepa);
             return found;
         },
         "Between German parties, a direct debit (BG-19) needs the bank assigned creditor identifier (BT-90)."},
        {"DE-R-031", E, "BT-91", S::Payment, doc,
         [](Eval& e) {
             return !germanTrade(e) || !e.doc.has(e.ctx, {cac(PaymentMeans), cac(PaymentMandate)}) ||
                    e.doc.has(e.ctx, {cac(PaymentMeans), cac(PaymentMandate), cac(PayerFinancialAccount), cbc(ID)});
         },
         "Between German parties, a direct debit (BG-19) needs the debited account identifier (BT-91)."},
        {"DE-R-002", E, "BG-6", S::Party, on(cac(AccountingSupplierParty), atTopLevel),
         [](Eval& e) { return !germanTrade(e) || e.doc.has(e.ctx, {cac(Party), cac(Contact)}); },
         "Between German parties, the seller's contact (BG-6) must be given."},
        {"DE-R-003", E, "BT-37", S::Party, on(cac(PostalAddress), topSupplierAddress),
         [](Eval& e) { return !germanTrade(e) || filledAt(e.doc, e.ctx, {cbc(CityName)}); },
         "Between German parties, the seller's city (BT-37) must be given."},
        {"DE-R-004", E, "BT-38", S::Party, on(cac(PostalAddress), topSupplierAddress),
         [](Eval& e) { return !germanTrade(e) || filledAt(e.doc, e.ctx, {cbc(PostalZone)}); },
         "Between German parties, the seller's post code (BT-38) must be given."},
        {"DE-R-005", E, "BT-41", S::Party, on(cac(Contact), topSupplierContact),
         [](Eval& e) { return !germanTrade(e) || filledAt(e.doc, e.ctx, {cbc(Name)}); },
         "Between German parties, the seller's contact point (BT-41) must be given."},
        {"DE-R-006", E, "BT-42", S::Party, on(cac(Contact), topSupplierContact),
         [](Eval& e) { return !germanTrade(e) || filledAt(e.doc, e.ctx, {cbc(Telephone)}); },
         "Between German parties, the seller's contact telephone number (BT-42) must be given."},
        {"DE-R-007", E, "BT-43", S::Party, on(cac(Contact), topSupplierContact),
         [](Eval& e) { return !germanTrade(e) || filledAt(e.doc, e.ctx, {cbc(ElectronicMail)}); },
         "Between German parties, the seller's contact email address (BT-43) must be given."},
        {"DE-R-027", W, "BT-42", S::Party, on(cac(Contact), topSupplierContact),
         [](Eval& e) { return !germanTrade(e) || telephoneLike(norm(e.doc, e.doc.child(e.ctx, cbc(Telephone)))); },
         "Between German parties, the seller's contact telephone number (BT-42) should have at least three digits."},
        {"DE-R-028", W, "BT-43", S::Party, on(cac(Contact), topSupplierContact),
         [](Eval& e) { return !germanTrade(e) || emailLike(norm(e.doc, e.doc.child(e.ctx, cbc(ElectronicMail)))); },
         "Between German parties, the seller's contact email address (BT-43) should be a valid email address."},
        {"DE-R-008", E, "BT-52", S::Party, on(cac(PostalAddress), topCustomerAddress),
         [](Eval& e) { return !germanTrade(e) || filledAt(e.doc, e.ctx, {cbc(CityName)}); },
         "Between German parties, the buyer's city (BT-52) must be given."},
        {"DE-R-009", E, "BT-53", S::Party, on(cac(PostalAddress), topCustomerAddress),
         [](Eval& e) { return !germanTrade(e) || filledAt(e.doc, e.ctx, {cbc(PostalZone)}); },
         "Between German parties, the buyer's post code (BT-53) must be given."},
        {"DE-R-010", E, "BT-77", S::Delivery, on(cac(Address), topDeliveryAddress),
         [](Eval& e) { return !germanTrade(e) || filledAt(e.doc, e.ctx, {cbc(CityName)}); },
         "Between German parties, the deliver-to city (BT-77) must be given with a deliver-to address."},
        {"DE-R-011", E, "BT-78", S::Delivery, on(cac(Address), topDeliveryAddress),
         [](Eval& e) { return !germanTrade(e) || filledAt(e.doc, e.ctx, {cbc(PostalZone)}); },
         "Between German parties, the deliver-to post code (BT-78) must be given with a deliver-to address."},
        {"DE-R-019", W, "BT-84", S::Payment, on(cac(PaymentMeans), topPaymentMeans),
         [](Eval& e) {
             if (!germanTrade(e) || !meansIn(e.doc, e.ctx, {30, 58}) || !meansIs(e.doc, e.ctx, "58")) return true;
             return ibanAt(e, {cac(PayeeFinancialAccount), cbc(ID)});
         },
         "Between German parties, a SEPA credit transfer (58) should give a valid IBAN as payment account (BT-84)."},
        {"DE-R-023-1", E, "BG-17", S::Payment, on(cac(PaymentMeans), topPaymentMeans),
         [](Eval& e) { return !germanTrade(e) || !meansIn(e.doc, e.ctx, {30, 58}) || e.doc.has(e.ctx, {cac(PayeeFinancialAccount)}); },
         "Between German parties, a credit transfer (30, 58) needs the credit transfer details (BG-17)."},
        {"DE-R-023-2", E, "BG-17", S::Payment, on(cac(PaymentMeans), topPaymentMeans),
         [](Eval& e) {
             return !germanTrade(e) || !meansIn(e.doc, e.ctx, {30, 58}) ||
                    (!e.doc.has(e.ctx, {cac(CardAccount)}) && !e.doc.has(e.ctx, {cac(PaymentMandate)}));
         },
         "Between German parties, a credit transfer (30, 58) must not also give card (BG-18) or direct debit (BG-19) details."},
        {"DE-R-024-1", E, "BG-18", S::Payment, on(cac(PaymentMeans), topPaymentMeans),
         [](Eval& e) { return !germanTrade(e) || !meansIn(e.doc, e.ctx, {48, 54, 55}) || e.doc.has(e.ctx, {cac(CardAccount)}); },
         "Between German parties, a card payment (48, 54, 55) needs the payment card details (BG-18)."},
        {"DE-R-024-2", E, "BG-18", S::Payment, on(cac(PaymentMeans), topPaymentMeans),
         [](Eval& e) {
             return !germanTrade(e) || !meansIn(e.doc, e.ctx, {48, 54, 55}) ||
                    (!e.doc.has(e.ctx, {cac(PayeeFinancialAccount)}) && !e.doc.has(e.ctx, {cac(PaymentMandate)}));
         },
         "Between German parties, a card payment (48, 54, 55) must not also give credit transfer (BG-17) or direct debit (BG-19) details."},
        {"DE-R-020", W, "BT-91", S::Payment, on(cac(PaymentMeans), topPaymentMeans),
         [](Eval& e) {
             if (!germanTrade(e) || !meansIn(e.doc, e.ctx, {59}) || !meansIs(e.doc, e.ctx, "59")) return true;
             return ibanAt(e, {cac(PaymentMandate), cac(PayerFinancialAccount), cbc(ID)});
         },
         "Between German parties, a SEPA direct debit (59) should give a valid IBAN as debited account (BT-91)."},
        {"DE-R-025-1", E, "BG-19", S::Payment, on(cac(PaymentMeans), topPaymentMeans),
         [](Eval& e) { return !germanTrade(e) || !meansIn(e.doc, e.ctx, {59}) || e.doc.has(e.ctx, {cac(PaymentMandate)}); },
         "Between German parties, a direct debit (59) needs the direct debit details (BG-19)."},
        {"DE-R-025-2", E, "BG-19", S::Payment, on(cac(PaymentMeans), topPaymentMeans),
         [](Eval& e) {
             return !germanTrade(e) || !meansIn(e.doc, e.ctx, {59}) ||
                    (!e.doc.has(e.ctx, {cac(PayeeFinancialAccount)}) && !e.doc.has(e.ctx, {cac(CardAccount)}));
         },
         "Between German parties, a direct debit (59) must not also give credit transfer (BG-17) or card (BG-18) details."},
        {"DE-R-014", E, "BT-119", S::VatBreakdown, on(cac(TaxSubtotal), topSubtotal),
         [](Eval& e) { return !germanTrade(e) || filledAt(e.doc, e.ctx, {cac(TaxCategory), cbc(Percent)}); },
         "Between German parties, each VAT breakdown must give the VAT rate (BT-119)."},
    };
    rules.insert(rules.end(), table.begin(), table.end());
}

} // namespace kivora
