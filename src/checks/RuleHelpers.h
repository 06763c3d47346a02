#pragma once
// Small helpers the rule conditions are written with. They read values the
// way the published rules do: white space normalized where the rules normalize
// it, numbers as exact xs:decimal, a missing value never equal to anything.

#include "checks/Rules.h"
#include "checks/XsValues.h"
#include "invoice/Decimal.h"

#include <optional>
#include <string>
#include <string_view>

namespace kivora {

using Dec = Decimal;  // exact xs:decimal arithmetic, the model's number
// A number read from the document: empty when the element is missing or its
// text is not an xs:decimal (either way no comparison with it holds).
using Num = std::optional<Dec>;

inline std::string norm(const RuleDocument& d, El e) { return e == kNoEl ? std::string() : normalizeSpace(d.text(e)); }
inline bool filled(const RuleDocument& d, El e) { return e != kNoEl && !norm(d, e).empty(); }
inline std::string upperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// xs:decimal(element): white space around the value is allowed.
inline Num num(const RuleDocument& d, El e) {
    if (e == kNoEl) return std::nullopt;
    return Dec::parse(trimXmlSpace(d.text(e)));
}
inline Num numAt(const RuleDocument& d, El e, Path path) { return num(d, d.first(e, path)); }
inline bool same(const Num& a, const Num& b) { return a && b && *a == *b; }
// round(x * 100) div 100
inline Num round2(const Num& x) { return x ? Num(x->rounded(2)) : std::nullopt; }
// taxable × rate div 100, rounded as the rules round a tax amount: round(x * 100) div 100.
inline Dec percentOf(const Dec& amount, const Dec& rate) {
    static const Dec hundredth = *Dec::parse("0.01");
    return (amount * rate * hundredth).rounded(2);
}
inline Num plus(const Num& a, const Num& b) { return a && b ? Num(*a + *b) : std::nullopt; }
inline Num minus(const Num& a, const Num& b) { return a && b ? Num(*a - *b) : std::nullopt; }

// A boolean indicator as xs:boolean reads it: true/1, false/0.
inline std::optional<bool> indicator(const RuleDocument& d, El e) {
    if (e == kNoEl) return std::nullopt;
    const std::string_view t = trimXmlSpace(d.text(e));
    if (t == "true" || t == "1") return true;
    if (t == "false" || t == "0") return false;
    return std::nullopt;
}
// cac:AllowanceCharge[cbc:ChargeIndicator = true()] / [… = false()]
// A UBL amount element (cbc:…Amount that carries a currencyID).
inline bool isAmountElement(const RuleDocument& d, El e) {
    if (d.ns(e) != Ns::Cbc) return false;
    switch (d.name(e)) {
    case UblName::Amount: case UblName::BaseAmount: case UblName::PriceAmount: case UblName::TaxAmount:
    case UblName::TaxableAmount: case UblName::LineExtensionAmount: case UblName::TaxExclusiveAmount:
    case UblName::TaxInclusiveAmount: case UblName::AllowanceTotalAmount: case UblName::ChargeTotalAmount:
    case UblName::PrepaidAmount: case UblName::PayableRoundingAmount: case UblName::PayableAmount:
        return true;
    default:
        return false;
    }
}

inline bool isCharge(const RuleDocument& d, El ac) { return indicator(d, d.child(ac, cbc(UblName::ChargeIndicator))) == true; }
inline bool isAllowance(const RuleDocument& d, El ac) {
    return indicator(d, d.child(ac, cbc(UblName::ChargeIndicator))) == false;
}

// A tax category (or party tax scheme) whose cac:TaxScheme/cbc:ID is VAT, in any case.
inline bool vatScheme(const RuleDocument& d, El e) {
    bool vat = false;
    d.eachChild(e, cac(UblName::TaxScheme), [&](El s) {
        if (upperAscii(norm(d, d.child(s, cbc(UblName::ID)))) == "VAT") vat = true;
    });
    return vat;
}
inline std::string categoryCode(const RuleDocument& d, El taxCategory) { return norm(d, d.child(taxCategory, cbc(UblName::ID))); }

// The element's parent is the document element.
inline bool atTop(const RuleDocument& d, El e) { return d.parent(e) == d.root(); }
// The element's parent is an invoice or credit note line.
inline bool inLine(const RuleDocument& d, El e) {
    const El p = d.parent(e);
    return p != kNoEl && (d.is(p, cac(UblName::InvoiceLine)) || d.is(p, cac(UblName::CreditNoteLine)));
}
inline bool isLine(const RuleDocument& d, El e) { return d.is(e, cac(UblName::InvoiceLine)) || d.is(e, cac(UblName::CreditNoteLine)); }

// At most two characters after the decimal point of the element's text (true when absent).
inline bool twoDecimals(const RuleDocument& d, El e) { return e == kNoEl || charactersAfterPoint(d.text(e)) <= 2; }

} // namespace kivora
