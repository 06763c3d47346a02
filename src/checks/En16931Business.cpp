// EN 16931 business rules BR-…, BR-CO-… and BR-DEC-… (all but the VAT
// category rules and the code lists). Each condition follows the published
// rule: the same elements, the same treatment of missing values, the same
// rounding (round(x * 100) div 100, halves up).
//
// BR-CO-05 … BR-CO-08 (a reason code and its text must mean the same) have no
// machine check in the published set and none here.

#include "checks/CodeLists.h"
#include "checks/En16931.h"
#include "checks/RuleHelpers.h"

namespace kivora {

namespace {

using enum UblName;
constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;

// ---- where the rules run ----
bool documentAllowance(const RuleDocument& d, El e) { return atTop(d, e) && isAllowance(d, e); }
// Filters such as this one are paired with an element name in an anchor further down. The anchor
// picks the element by name, and the filter decides from its surroundings whether the rule applies
// to it.
bool documentCharge(const RuleDocument& d, El e) { return atTop(d, e) && isCharge(d, e); }
bool lineAllowance(const RuleDocument& d, El e) { return inLine(d, e) && isAllowance(d, e); }
bool lineCharge(const RuleDocument& d, El e) { return inLine(d, e) && isCharge(d, e); }
bool topLevel(const RuleDocument& d, El e) { return atTop(d, e); }
bool parentIs(const RuleDocument& d, El e, QName q) { return d.is(d.parent(e), q); }
// The parent is tested against kNoEl before its own parent is asked for, so an element at the top
// of the tree simply does not match.
bool grandparentIs(const RuleDocument& d, El e, QName q) {
    const El p = d.parent(e);
    return p != kNoEl && d.is(d.parent(p), q);
}
// Only the two ancestors are tested, not the element's own name. That is why buyerAddress can
// reuse it for cac:PostalAddress: both elements sit directly in the customer's cac:Party.
bool buyerEndpoint(const RuleDocument& d, El e) {
    return parentIs(d, e, cac(Party)) && grandparentIs(d, e, cac(AccountingCustomerParty));
}
bool sellerEndpoint(const RuleDocument& d, El e) {
    return parentIs(d, e, cac(Party)) && grandparentIs(d, e, cac(AccountingSupplierParty));
}
bool buyerAddress(const RuleDocument& d, El e) { return buyerEndpoint(d, e); }
bool sellerAddress(const RuleDocument& d, El e) { return sellerEndpoint(d, e); }
// Ties the number to a card account inside a payment means, so BR-51 leaves an equally named
// element elsewhere alone.
bool cardNumber(const RuleDocument& d, El e) {
    return parentIs(d, e, cac(CardAccount)) && grandparentIs(d, e, cac(PaymentMeans));
}
bool deliverToAddress(const RuleDocument& d, El e) {
    return parentIs(d, e, cac(DeliveryLocation)) && grandparentIs(d, e, cac(Delivery));
}
bool linePeriod(const RuleDocument& d, El e) { return inLine(d, e); }
// Whatever is not in a line counts as the header period, so each cac:InvoicePeriod falls under
// exactly one of the two sets of period rules.
bool headerPeriod(const RuleDocument& d, El e) { return !inLine(d, e); }
// Climbs two levels: the parent must be q and the parent of that a cac:Item. The line test is then
// put to the Item, not to e, because the Item is the element that belongs to the line.
bool lineItemChild(const RuleDocument& d, El e, QName q) {
    const El p = d.parent(e);
    return d.is(p, q) && p != kNoEl && d.is(d.parent(p), cac(Item)) && inLine(d, d.parent(p));
}
bool itemClassification(const RuleDocument& d, El e) { return lineItemChild(d, e, cac(CommodityClassification)); }
bool itemStandardId(const RuleDocument& d, El e) { return lineItemChild(d, e, cac(StandardItemIdentification)); }
// Lets BR-50 run only on accounts whose payment means is a credit transfer. One code of 30 or 58
// among the siblings is enough, and the text is compared exactly as stored. A payment means
// without any account never gets here; BR-61 covers that case from the payment means itself.
bool creditTransferAccount(const RuleDocument& d, El e) {
    const El means = d.parent(e);
    if (!d.is(means, cac(PaymentMeans))) return false;
    bool transfer = false;
    d.eachChild(means, cbc(PaymentMeansCode), [&](El c) {
        if (d.text(c) == "30" || d.text(c) == "58") transfer = true;
    });
    return transfer;
}
bool taxRepresentativeAddress(const RuleDocument& d, El e) { return parentIs(d, e, cac(TaxRepresentativeParty)); }
bool subtotal(const RuleDocument& d, El e) { return parentIs(d, e, cac(TaxTotal)); }
// Does not look at whose party it is, so BR-CO-09 runs on every VAT scheme entry in the document.
// vatPrefix then works out the role and adjusts the finding.
bool vatPartyTaxScheme(const RuleDocument& d, El e) { return vatScheme(d, e); }

// ---- shared conditions ----
bool hasReason(Eval& e) {
    // Either form of the reason is enough. Each use in the tables comes in pairs, such as BR-33
    // with BR-CO-21, so one missing reason is reported under both identifiers.
    return e.doc.has(e.ctx, {cbc(AllowanceChargeReason)}) || e.doc.has(e.ctx, {cbc(AllowanceChargeReasonCode)});
}
// A VAT category code under a cac:TaxCategory whose scheme is VAT.
bool hasVatCategoryId(const RuleDocument& d, El owner) {
    // One VAT category with an ID is enough, and a category of another tax scheme does not count.
    // The ID's content is not looked at here; whether the code is a valid one is a matter for the
    // code list rules.
    bool found = false;
    d.eachChild(owner, cac(TaxCategory), [&](El t) {
        if (vatScheme(d, t) && d.child(t, cbc(ID)) != kNoEl) found = true;
    });
    return found;
}
// Takes the element name as a template argument, so that decimalsOf<Amount> is a plain function
// that can stand in a table row without a lambda.
template <UblName N>
bool decimalsOf(Eval& e) {
    const El v = e.doc.child(e.ctx, cbc(N));
    // Moves the finding from the context element to the amount itself. With no such child the
    // position stays as it was.
    if (v != kNoEl) e.at = v;
    return twoDecimals(e.doc, v);
}
// Tests presence alone: an empty element passes. Rules that need content use filledChild instead,
// as BR-21 does for the line identifier.
template <UblName N>
bool has(Eval& e) { return e.doc.child(e.ctx, cbc(N)) != kNoEl; }
template <UblName N>
bool filledChild(Eval& e) { return filled(e.doc, e.doc.child(e.ctx, cbc(N))); }

// The sum of xs:decimal(Amount) over document level allowances or charges,
// rounded as the totals rules round it; empty when an amount is not a number.
Num documentSum(const RuleDocument& d, bool charges) {
    // The amounts are added exactly and rounded once at the end. Two amounts of 1.004 give 2.008
    // and so 2.01, whereas rounding each first would give 2.00. With no matching entries the
    // result is zero, not empty.
    Dec sum;
    bool ok = true;
    d.eachChild(d.root(), cac(AllowanceCharge), [&](El ac) {
        if (charges ? !isCharge(d, ac) : !isAllowance(d, ac)) return;
        d.eachChild(ac, cbc(Amount), [&](El a) {
            const Num v = num(d, a);
            // One unreadable amount spoils the whole sum. Skipping it would compare the stated
            // total with a partial sum.
            if (v) sum += *v;
            else ok = false;
        });
    });
    return ok ? Num(sum.rounded(2)) : std::nullopt;
}
// Looks for the entry, not for its amount. An allowance of 0.00, or one with no amount at all,
// therefore still counts as present when allowanceTotal asks.
bool hasDocumentAllowanceOrCharge(const RuleDocument& d, bool charges) {
    bool found = false;
    d.eachChild(d.root(), cac(AllowanceCharge), [&](El ac) {
        if (charges ? isCharge(d, ac) : isAllowance(d, ac)) found = true;
    });
    return found;
}

// Points the finding at a child total when it is there.
Num total(Eval& e, UblName n, bool pointAt = false) {
    // pointAt is set only for the figure a rule is judging. Setting it for the other operands as
    // well would move the finding to whichever was read last.
    const El v = e.doc.child(e.ctx, cbc(n));
    if (pointAt && v != kNoEl) e.at = v;
    return num(e.doc, v);
}

// Compares the stated line total with the sum of the lines' own net amounts, rounded once at the
// end. For lines of 40.00 and 60.00 the total must be 100.00.
bool lineNetTotal(Eval& e) {
    const Num stated = total(e, LineExtensionAmount, true);
    Dec sum;
    bool ok = true;
    // Walks all children of the root by sibling, because isLine has to pick out the lines while
    // eachChild looks for a single name. Lines nested deeper are not reached, so their amounts are
    // not added.
    for (El l = e.doc.firstChild(e.doc.root()); l != kNoEl; l = e.doc.nextSibling(l)) {
        if (!isLine(e.doc, l)) continue;
        // A line without a net amount adds nothing to the sum; that gap is reported by BR-24.
        e.doc.eachChild(l, cbc(LineExtensionAmount), [&](El a) {
            const Num v = num(e.doc, a);
            if (v) sum += *v;
            else ok = false;
        });
    }
    return ok && same(stated, sum.rounded(2));
}

// Serves BR-CO-11 and BR-CO-12. The name and the flag must agree: AllowanceTotalAmount goes with
// false and ChargeTotalAmount with true.
bool allowanceTotal(Eval& e, UblName totalName, bool charges) {
    const El stated = e.doc.child(e.ctx, cbc(totalName));
    // A total may be left out only when the document has no entry of that kind. As soon as one
    // exists, the missing total itself breaks the rule.
    if (stated == kNoEl) return !hasDocumentAllowanceOrCharge(e.doc, charges);
    e.at = stated;
    return same(num(e.doc, stated), documentSum(e.doc, charges));
}

// Works from the totals stated in the same element, not from the lines or allowances themselves.
// Lines of 100.00, allowances of 10.00 and charges of 5.00 call for 95.00. Whether those inputs
// are right is checked by BR-CO-10, BR-CO-11 and BR-CO-12.
bool totalWithoutVat(Eval& e) {
    const RuleDocument& d = e.doc;
    const El charge = d.child(e.ctx, cbc(ChargeTotalAmount));
    const El allowance = d.child(e.ctx, cbc(AllowanceTotalAmount));
    const Num stated = total(e, TaxExclusiveAmount, true);
    const Num lines = num(d, d.child(e.ctx, cbc(LineExtensionAmount)));
    // With neither total there is nothing to calculate, and the two stated figures are compared
    // without rounding.
    if (charge == kNoEl && allowance == kNoEl) return same(stated, lines);
    Num expected = lines;
    // An absent total is left out of the calculation instead of being read as a number, since
    // absence here means zero and not an error.
    if (charge != kNoEl) expected = plus(expected, num(d, charge));
    if (allowance != kNoEl) expected = minus(expected, num(d, allowance));
    return same(stated, round2(expected));
}

// Moves the rounding amount to the payable side: payable minus rounding must equal the total with
// VAT minus the prepaid amount. With 121.00 including VAT, 21.00 prepaid and 0.02 rounding, a
// payable amount of 100.02 holds, as both sides come to 100.00.
bool amountDue(Eval& e) {
    const RuleDocument& d = e.doc;
    const El prepaid = d.child(e.ctx, cbc(PrepaidAmount));
    const El rounding = d.child(e.ctx, cbc(PayableRoundingAmount));
    const Num payable = total(e, PayableAmount, true);
    const Num withVat = num(d, d.child(e.ctx, cbc(TaxInclusiveAmount)));
    // Each side is rounded only when something is subtracted from it; otherwise the stated figure
    // is used as it is.
    const Num due = prepaid == kNoEl ? withVat : round2(minus(withVat, num(d, prepaid)));
    const Num stated = rounding == kNoEl ? payable : round2(minus(payable, num(d, rounding)));
    return same(stated, due);
}

// BR-CO-15: one VAT total in the document currency, and the totals add up.
bool totalWithVat(Eval& e) {
    const RuleDocument& d = e.doc;
    bool holds = true;
    // Without a currency code the body never runs and the rule holds. BR-05 reports the missing
    // currency, so the same gap does not also show up as a wrong total.
    d.eachChild(d.root(), cbc(DocumentCurrencyCode), [&](El currencyEl) {
        const std::string_view currency = d.text(currencyEl);
        int count = 0;
        Num vat;
        bool vatOk = true;
        d.eachChild(d.root(), cac(TaxTotal), [&](El tt) {
            d.eachChild(tt, cbc(TaxAmount), [&](El a) {
                // An invoice with an accounting currency carries a second VAT total in that
                // currency. It is passed over here and neither counts nor enters the sum.
                if (d.attribute(a, "currencyID") != currency) return;
                ++count;
                // A second match overwrites the first, which makes no difference: any count other
                // than one already fails the rule.
                vat = num(d, a);
                if (!vat) vatOk = false;
            });
        });
        const El totals = d.child(d.root(), cac(LegalMonetaryTotal));
        const Num withVat = numAt(d, totals, {cbc(TaxInclusiveAmount)});
        const Num withoutVat = numAt(d, totals, {cbc(TaxExclusiveAmount)});
        // Zero or two VAT totals in the currency fail even when the figures add up. With exactly
        // one, 100.00 without VAT and 21.00 VAT require 121.00.
        if (count != 1 || !vatOk || !same(withVat, round2(plus(withoutVat, vat)))) {
            holds = false;
            // The rule runs on the document, so the finding is moved to the total with VAT. If
            // that element is missing, the finding stays where it was.
            const El at = d.first(totals, {cbc(TaxInclusiveAmount)});
            if (at != kNoEl) e.at = at;
        }
    });
    return holds;
}

// BR-53: each VAT accounting currency has a VAT total in that currency.
bool vatInAccountingCurrency(Eval& e) {
    const RuleDocument& d = e.doc;
    bool holds = true;
    d.eachChild(d.root(), cbc(TaxCurrencyCode), [&](El currencyEl) {
        bool found = false;
        // Searches the whole document by index, not just the root's children. The parent test
        // keeps out the tax amounts of subtotals, whose parent is cac:TaxSubtotal. Only the
        // currency has to match; the amount's value is not read.
        for (El x = 0; x < static_cast<El>(d.size()) && !found; ++x)
            if (d.is(x, cbc(TaxAmount)) && d.is(d.parent(x), cac(TaxTotal)) && d.attribute(x, "currencyID") == d.text(currencyEl))
                found = true;
        if (!found) {
            holds = false;
            // Points at the currency code, since the missing amount has no place of its own. With
            // several unmatched codes the last one is kept.
            e.at = currencyEl;
        }
    });
    return holds;
}

// BR-DEC-13 / BR-DEC-15: decimals of the VAT total in the document's or the
// accounting currency. As published, the amount's currency is compared with a
// currency code element inside the amount itself, which a UBL document never
// has, so the rule holds for every real invoice; UBL-DT-01 limits the decimals
// of every amount. Written here as published.
bool vatTotalDecimals(Eval& e, UblName currencyCode) {
    const RuleDocument& d = e.doc;
    for (El x = 0; x < static_cast<El>(d.size()); ++x) {
        if (!d.is(x, cbc(TaxAmount)) || !d.is(d.parent(x), cac(TaxTotal))) continue;
        bool matches = false;
        // The name passed in separates the two rules: BR-DEC-13 hands over DocumentCurrencyCode
        // and BR-DEC-15 hands over TaxCurrencyCode. Everything else is shared.
        d.eachChild(x, cbc(currencyCode), [&](El c) { matches |= d.attribute(x, "currencyID") == d.text(c); });
        if (!matches) continue;
        e.at = x;
        return charactersAfterPoint(d.text(x)) <= 2;  // the first such amount, as the published rule reads it
    }
    return true;
}

// Runs on each top-level cac:TaxTotal and compares its amount with its own subtotals only.
// Subtotals of 21.00 and 6.00 require 27.00.
bool taxTotalAddsUp(Eval& e) {
    const RuleDocument& d = e.doc;
    // A VAT total without a breakdown has nothing to compare with and passes, which lets a bare
    // total in the accounting currency stand. BR-CO-18 asks for a breakdown somewhere in the
    // document.
    if (d.child(e.ctx, cac(TaxSubtotal)) == kNoEl) return true;
    Dec sum;
    bool ok = true;
    d.each(e.ctx, {cac(TaxSubtotal), cbc(TaxAmount)}, [&](El a) {
        const Num v = num(d, a);
        if (v) sum += *v;
        else ok = false;
    });
    // The stated total is read only when every subtotal amount was a number. After an unreadable
    // one the rule fails without moving the finding to the total.
    return ok && same(total(e, TaxAmount, true), sum.rounded(2));
}

// The first cac:TaxCategory of a subtotal whose scheme is VAT.
El vatCategoryOf(const RuleDocument& d, El subtotalEl) {
    // Stays kNoEl when no category has the VAT scheme. The callers pass that straight on to
    // child(), so they depend on child() accepting it.
    El found = kNoEl;
    d.eachChild(subtotalEl, cac(TaxCategory), [&](El t) {
        if (found == kNoEl && vatScheme(d, t)) found = t;
    });
    return found;
}

// Category O, not subject to VAT, is the one case that may go without a rate. The check for a
// category comes before categoryCode, so a subtotal without a VAT category fails unless a rate is
// found.
bool subtotalHasRate(Eval& e) {
    const El cat = vatCategoryOf(e.doc, e.ctx);
    return e.doc.child(cat, cbc(Percent)) != kNoEl || (cat != kNoEl && categoryCode(e.doc, cat) == "O");
}

// BR-CO-17: tax amount = taxable amount × rate / 100, within one unit of the
// rounded product (zero rate: zero tax).
bool subtotalTax(Eval& e) {
    const RuleDocument& d = e.doc;
    const El cat = vatCategoryOf(d, e.ctx);
    const El percentEl = d.child(cat, cbc(Percent));
    const Num tax = total(e, TaxAmount, true);
    const Num taxable = num(d, d.child(e.ctx, cbc(TaxableAmount)));
    // Rounds to whole units, so a tax of 0.49 still counts as zero and 0.50 does not. A missing or
    // unreadable amount gives false.
    auto roundsToZero = [](const Num& n) { return n && n->rounded(0).isZero(); };
    // No rate is treated like a zero rate: a stated tax that rounds to zero is accepted. BR-48
    // decides whether the rate was allowed to be missing.
    if (percentEl == kNoEl) return roundsToZero(tax);
    const Num percent = num(d, percentEl);
    if (!percent) return false;
    // The rate is also rounded to a whole number for this test, so 0.4 is handled as zero. It
    // stands before the check on the taxable amount, so a zero-rated subtotal does not need one
    // here.
    if (percent->rounded(0).isZero()) return roundsToZero(tax);
    if (!tax || !taxable) return false;
    // Absolute values let credits follow the same path: -100.00 at 21 with a tax of -21.00 is
    // judged like the positive figures.
    const Dec expected = percentOf(taxable->abs(), *percent);
    const Dec one(1);
    // Both bounds are exclusive. For 100.00 at 21 the expected tax is 21.00, so 20.01 and 21.99
    // pass while 20.00 and 22.00 fail.
    return tax->abs() - one < expected && tax->abs() + one > expected;
}

// BR-CO-09: the VAT identifier starts with a country prefix. As published, the
// first two characters are looked up in the space-separated list of codes.
bool vatPrefix(Eval& e) {
    // Built once and kept for later calls. The spaces around each code matter: without them, two
    // letters taken across the border of neighbouring codes would be found as well. EL is added by
    // hand because Greek VAT numbers use it in place of the country code.
    static const std::string list = [] {
        std::string s = " ";
        for (std::string_view c : codeListEntries(CodeList::Country)) (s += c) += ' ';
        return s + "EL ";
    }();
    const RuleDocument& d = e.doc;
    const El id = d.child(e.ctx, cbc(CompanyID));
    if (id != kNoEl) e.at = id;
    // A tax representative holds its tax scheme directly, while seller and buyer have a cac:Party
    // in between. So the representative is recognized by the parent and the buyer by the
    // grandparent. If neither matches, the term and message from the table, which name the seller,
    // remain.
    const El party = d.parent(e.ctx);
    const El role = d.parent(party);
    if (d.is(e.ctx, cac(PartyTaxScheme)) && d.is(party, cac(TaxRepresentativeParty))) {
        e.term = "BT-63";
        // This text and the buyer's below are also listed word for word in en16931RuleSet. Change
        // both places together.
        e.message = "The tax representative's VAT identifier (BT-63) must start with a country prefix such as BE.";
    } else if (d.is(role, cac(AccountingCustomerParty))) {
        e.term = "BT-48";
        e.message = "The buyer's VAT identifier (BT-48) must start with a country prefix such as BE.";
    }
    // Two characters counted as characters: a multi-byte character is one.
    const std::string_view text = d.text(id);
    // Counts how many bytes the first two characters take. After each lead byte the inner loop
    // takes in the UTF-8 continuation bytes, those of the form 10xxxxxx. BE0123 gives 2 bytes,
    // while É followed by B gives 3. Cutting at a fixed two bytes could split a character.
    std::size_t bytes = 0;
    for (int chars = 0; bytes < text.size() && chars < 2; ++chars) {
        ++bytes;
        while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) ++bytes;
    }
    // A text shorter than two characters is searched for as it is, and an empty one is found at
    // position 0, so the rule holds for it.
    return list.find(text.substr(0, bytes)) != std::string::npos;
}

bool payeeNamed(Eval& e) {
    const RuleDocument& d = e.doc;
    // The payee's parent is the element that also holds the supplier party, so the seller is
    // looked up from there.
    const El seller = d.first(d.parent(e.ctx), {cac(AccountingSupplierParty), cac(Party)});
    if (!d.has(e.ctx, {cac(PartyName), cbc(Name)})) return false;
    // A payee that shares a name or an identifier with the seller is the seller.
    bool sameAsSeller = false;
    // Compares every payee name with every seller name, letter for letter. Only cac:PartyName is
    // used on both sides; the seller's registration name plays no part.
    d.each(e.ctx, {cac(PartyName), cbc(Name)}, [&](El n) {
        d.each(seller, {cac(PartyName), cbc(Name)}, [&](El s) { sameAsSeller |= d.text(n) == d.text(s); });
    });
    // An identifier in common is enough on its own, even when the names differ. Scheme identifiers
    // are not compared.
    d.each(e.ctx, {cac(PartyIdentification), cbc(ID)}, [&](El n) {
        d.each(seller, {cac(PartyIdentification), cbc(ID)}, [&](El s) { sameAsSeller |= d.text(n) == d.text(s); });
    });
    return !sameAsSeller;
}

// Any one of three identifiers will do: the legal registration, a VAT number or a party
// identification. For the tax number the scheme must be VAT, so a number under another tax scheme
// does not identify the seller.
bool sellerIdentified(Eval& e) {
    const RuleDocument& d = e.doc;
    bool found = d.has(e.ctx, {cac(Party), cac(PartyLegalEntity), cbc(CompanyID)});
    d.each(e.ctx, {cac(Party), cac(PartyTaxScheme)}, [&](El s) { found |= vatScheme(d, s) && d.has(s, {cbc(CompanyID)}); });
    // An identifier with the scheme SEPA is the creditor reference used for direct debits. It does
    // not identify the seller in the sense of BT-29 and is skipped.
    d.each(e.ctx, {cac(Party), cac(PartyIdentification), cbc(ID)}, [&](El id) { found |= d.attribute(id, "schemeID") != "SEPA"; });
    return found;
}

// Looks from the payment means downwards, so it also catches a credit transfer with no account
// element at all. Only the presence of the ID is tested; BR-50 requires it to have content.
bool creditTransferAccountGiven(Eval& e) {
    const std::string code = norm(e.doc, e.doc.child(e.ctx, cbc(PaymentMeansCode)));
    if (code != "30" && code != "58") return true;
    return e.doc.has(e.ctx, {cac(PayeeFinancialAccount), cbc(ID)});
}

bool periodOrder(Eval& e) {
    const El start = e.doc.child(e.ctx, cbc(StartDate));
    const El end = e.doc.child(e.ctx, cbc(EndDate));
    // An open period is allowed. Whether at least one end is given is left to BR-CO-19 and
    // BR-CO-20.
    if (start == kNoEl || end == kNoEl) return true;
    e.at = end;
    const auto s = XsDate::parse(e.doc.text(start));
    const auto t = XsDate::parse(e.doc.text(end));
    // A date that cannot be parsed fails the rule, as no order can be established. Start and end
    // on the same day are accepted.
    return s && t && *t >= *s;
}

// (cac:Price/cbc:PriceAmount) >= 0: some price that is a number and not negative.
bool notNegative(Eval& e, Path path) {
    // Starts as false, so a path that finds nothing fails. BR-27 therefore also fires when the
    // price is missing, next to BR-26. Zero counts as not negative.
    bool holds = false;
    e.doc.each(e.ctx, path, [&](El p) {
        const Num v = num(e.doc, p);
        if (v && !v->isNegative()) holds = true;
        else e.at = p;
    });
    return holds;
}

} // namespace

// Appends the rules to the caller's vector and leaves what is already there untouched. The anchors
// shared by several rows are made first, then the rows follow in three blocks: document and
// parties, lines, and the parts of a line.
void addEn16931BusinessRules(std::vector<Rule>& r) {
    using S = RuleScope;
    const Anchor doc = onDocument();
    const Anchor docAllowance = on(cac(AllowanceCharge), documentAllowance);
    const Anchor docCharge = on(cac(AllowanceCharge), documentCharge);
    const Anchor totals = on(cac(LegalMonetaryTotal));
    // One anchor covers both kinds of document, so each line rule is written once for invoices and
    // credit notes.
    const Anchor line = on(cac(InvoiceLine), cac(CreditNoteLine), topLevel);
    const Anchor lineAllow = on(cac(AllowanceCharge), lineAllowance);
    const Anchor lineChrg = on(cac(AllowanceCharge), lineCharge);
    const Anchor taxSubtotal = on(cac(TaxSubtotal), subtotal);

    // A row gives the identifier, severity, business term, scope, anchor, check and message, in
    // that order. The check gets the matched element as e.ctx and returns true when the rule
    // holds. Rows anchored elsewhere than on the document do not run when their element is absent,
    // so a required element needs a row on its owner.
    r.insert(r.end(), {
        // ---- the document ----
        {"BR-01", E, "BT-24", S::Document, doc, [](Eval& e) { return filled(e.doc, e.doc.child(e.ctx, cbc(CustomizationID))); },
         "The invoice must give the identifier of the rules it is drawn up under (BT-24, CustomizationID)."},
        {"BR-02", E, "BT-1", S::Document, doc, [](Eval& e) { return filled(e.doc, e.doc.child(e.ctx, cbc(ID))); },
         "The invoice must have an invoice number (BT-1)."},
        {"BR-03", E, "BT-2", S::Document, doc, [](Eval& e) { return filled(e.doc, e.doc.child(e.ctx, cbc(IssueDate))); },
         "The invoice must have an issue date (BT-2)."},
        {"BR-04", E, "BT-3", S::Document, doc,
         [](Eval& e) {
             // An invoice and a credit note carry their type code in differently named elements;
             // one filled code of either name is enough.
             return filled(e.doc, e.doc.child(e.ctx, cbc(InvoiceTypeCode))) ||
                    filled(e.doc, e.doc.child(e.ctx, cbc(CreditNoteTypeCode)));
         },
         "The invoice must have a type code (BT-3)."},
        {"BR-05", E, "BT-5", S::Document, doc, [](Eval& e) { return filled(e.doc, e.doc.child(e.ctx, cbc(DocumentCurrencyCode))); },
         "The invoice must state its currency (BT-5)."},
        {"BR-06", E, "BT-27", S::Party, doc,
         [](Eval& e) {
             // The name is taken from the legal entity. A trading name in cac:PartyName does not
             // satisfy this rule.
             return filled(e.doc, e.doc.first(e.ctx, {cac(AccountingSupplierParty), cac(Party), cac(PartyLegalEntity), cbc(RegistrationName)}));
         },
         "The seller's name (BT-27) is missing."},
        {"BR-07", E, "BT-44", S::Party, doc,
         [](Eval& e) {
             return filled(e.doc, e.doc.first(e.ctx, {cac(AccountingCustomerParty), cac(Party), cac(PartyLegalEntity), cbc(RegistrationName)}));
         },
         "The buyer's name (BT-44) is missing."},
        {"BR-08", E, "BG-5", S::Party, doc,
         [](Eval& e) { return e.doc.has(e.ctx, {cac(AccountingSupplierParty), cac(Party), cac(PostalAddress)}); },
         "The seller's postal address (BG-5) is missing."},
        {"BR-10", E, "BG-8", S::Party, doc,
         [](Eval& e) { return e.doc.has(e.ctx, {cac(AccountingCustomerParty), cac(Party), cac(PostalAddress)}); },
         "The buyer's postal address (BG-8) is missing."},
        {"BR-16", E, "BG-25", S::Line, doc,
         [](Eval& e) { return e.doc.has(e.ctx, {cac(InvoiceLine)}) || e.doc.has(e.ctx, {cac(CreditNoteLine)}); },
         "The invoice must have at least one line (BG-25)."},
        {"BR-53", E, "BT-111", S::Totals, doc, vatInAccountingCurrency,
         "A VAT accounting currency (BT-6) is given, so the total VAT in that currency (BT-111) must be given too."},
        {"BR-CO-03", E, "BT-7", S::Document, doc,
         [](Eval& e) {
             // Fails only when both are present. Having neither is fine.
             return !(e.doc.has(e.ctx, {cbc(TaxPointDate)}) && e.doc.has(e.ctx, {cac(InvoicePeriod), cbc(DescriptionCode)}));
         },
         "The VAT point date (BT-7) and the VAT point date code (BT-8) must not both be given."},
        {"BR-CO-15", E, "BT-112", S::Totals, doc, totalWithVat,
         "The total with VAT (BT-112) must equal the total without VAT (BT-109) plus the total VAT (BT-110)."},
        {"BR-CO-18", E, "BG-23", S::VatBreakdown, doc, [](Eval& e) { return e.doc.has(e.ctx, {cac(TaxTotal), cac(TaxSubtotal)}); },
         "The invoice must have at least one VAT breakdown (BG-23)."},
        {"BR-DEC-13", E, "BT-110", S::Totals, doc, [](Eval& e) { return vatTotalDecimals(e, DocumentCurrencyCode); },
         "The total VAT (BT-110) may have at most two decimals."},
        {"BR-DEC-15", E, "BT-111", S::Totals, doc, [](Eval& e) { return vatTotalDecimals(e, TaxCurrencyCode); },
         "The total VAT in the accounting currency (BT-111) may have at most two decimals."},

        // ---- parties ----
        {"BR-09", E, "BT-40", S::Party, on(cac(PostalAddress), sellerAddress),
         [](Eval& e) { return filled(e.doc, e.doc.first(e.ctx, {cac(Country), cbc(IdentificationCode)})); },
         "The seller's address must give a country code (BT-40)."},
        {"BR-11", E, "BT-55", S::Party, on(cac(PostalAddress), buyerAddress),
         [](Eval& e) { return filled(e.doc, e.doc.first(e.ctx, {cac(Country), cbc(IdentificationCode)})); },
         "The buyer's address must give a country code (BT-55)."},
        {"BR-17", E, "BT-59", S::Party, on(cac(PayeeParty)), payeeNamed,
         "The payee (BG-10) is not the seller, so the payee's name (BT-59) must be given."},
        {"BR-18", E, "BT-62", S::Party, on(cac(TaxRepresentativeParty)),
         [](Eval& e) { return filled(e.doc, e.doc.first(e.ctx, {cac(PartyName), cbc(Name)})); },
         "The seller's tax representative (BG-11) must have a name (BT-62)."},
        {"BR-19", E, "BG-12", S::Party, on(cac(TaxRepresentativeParty)),
         [](Eval& e) { return e.doc.has(e.ctx, {cac(PostalAddress)}); },
         "The seller's tax representative (BG-11) must have a postal address (BG-12)."},
        {"BR-20", E, "BT-69", S::Party, on(cac(PostalAddress), taxRepresentativeAddress),
         [](Eval& e) { return filled(e.doc, e.doc.first(e.ctx, {cac(Country), cbc(IdentificationCode)})); },
         "The tax representative's address must give a country code (BT-69)."},
        {"BR-56", E, "BT-63", S::Party, on(cac(TaxRepresentativeParty)),
         [](Eval& e) {
             bool found = false;
             // Goes through all tax schemes of the representative, because the VAT one need not
             // come first.
             e.doc.eachChild(e.ctx, cac(PartyTaxScheme), [&](El s) { found |= vatScheme(e.doc, s) && e.doc.has(s, {cbc(CompanyID)}); });
             return found;
         },
         "The seller's tax representative (BG-11) must have a VAT identifier (BT-63)."},
        {"BR-62", E, "BT-34", S::Party, on(cbc(EndpointID), sellerEndpoint),
         [](Eval& e) { return e.doc.hasAttribute(e.ctx, "schemeID"); },
         "The seller's electronic address (BT-34) must have a scheme identifier."},
        {"BR-63", E, "BT-49", S::Party, on(cbc(EndpointID), buyerEndpoint),
         [](Eval& e) { return e.doc.hasAttribute(e.ctx, "schemeID"); },
         "The buyer's electronic address (BT-49) must have a scheme identifier."},
        {"BR-CO-09", E, "BT-31", S::Party, on(cac(PartyTaxScheme), vatPartyTaxScheme), vatPrefix,
         "The seller's VAT identifier (BT-31) must start with a country prefix such as BE."},
        {"BR-CO-26", E, "BT-29", S::Party, on(cac(AccountingSupplierParty)), sellerIdentified,
         "The seller must be identified by an identifier (BT-29), a legal registration identifier (BT-30) or a VAT identifier (BT-31)."},

        // ---- delivery, payment, references ----
        {"BR-57", E, "BT-80", S::Delivery, on(cac(Address), deliverToAddress),
         [](Eval& e) { return e.doc.has(e.ctx, {cac(Country), cbc(IdentificationCode)}); },
         "The deliver-to address (BG-15) must give a country code (BT-80)."},
        {"BR-49", E, "BT-81", S::Payment, on(cac(PaymentMeans)), has<PaymentMeansCode>,
         "A payment instruction (BG-16) must have a payment means type code (BT-81)."},
        {"BR-50", E, "BT-84", S::Payment, on(cac(PayeeFinancialAccount), creditTransferAccount), filledChild<ID>,
         "A credit transfer (BG-17) must give the payment account identifier (BT-84)."},
        {"BR-51", W, "BT-87", S::Payment, on(cbc(PrimaryAccountNumberID), cardNumber),
         [](Eval& e) {
             const std::string n = norm(e.doc, e.ctx);
             std::size_t chars = 0;
             // Counts characters by skipping UTF-8 continuation bytes. Characters of any kind
             // count, not digits alone; the limit of 10 is the first six plus the last four. This
             // is the only row in these tables that is a warning.
             for (char c : n) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
             return chars <= 10;
         },
         "The card number (BT-87) should show at most its first 6 and last 4 digits, never the full number."},
        {"BR-61", E, "BT-84", S::Payment, on(cac(PaymentMeans)), creditTransferAccountGiven,
         "For a credit transfer (payment means 30 or 58) the payment account identifier (BT-84) must be given."},
        {"BR-52", E, "BT-122", S::Attachment, on(cac(AdditionalDocumentReference)), filledChild<ID>,
         "Every additional supporting document (BG-24) must have a reference (BT-122)."},
        {"BR-55", E, "BT-25", S::Document, on(cac(BillingReference)),
         [](Eval& e) { return e.doc.has(e.ctx, {cac(InvoiceDocumentReference), cbc(ID)}); },
         "Every preceding invoice reference (BG-3) must give the preceding invoice's number (BT-25)."},

        // ---- invoicing period ----
        {"BR-29", E, "BT-74", S::Document, on(cac(InvoicePeriod), headerPeriod), periodOrder,
         "The invoicing period's end date (BT-74) must not be before its start date (BT-73)."},
        {"BR-CO-19", E, "BG-14", S::Document, on(cac(InvoicePeriod), headerPeriod),
         [](Eval& e) {
             // A date code alone is enough for the header period. The line period in BR-CO-20
             // accepts only dates.
             return e.doc.has(e.ctx, {cbc(StartDate)}) || e.doc.has(e.ctx, {cbc(EndDate)}) || e.doc.has(e.ctx, {cbc(DescriptionCode)});
         },
         "An invoicing period (BG-14) must give a start date (BT-73), an end date (BT-74) or a date code (BT-8)."},

        // ---- document level allowances and charges ----
        {"BR-31", E, "BT-92", S::AllowanceCharge, docAllowance, has<Amount>,
         "A document level allowance (BG-20) must have an amount (BT-92)."},
        {"BR-32", E, "BT-95", S::AllowanceCharge, docAllowance, [](Eval& e) { return hasVatCategoryId(e.doc, e.ctx); },
         "A document level allowance (BG-20) must have a VAT category code (BT-95)."},
        {"BR-33", E, "BT-97", S::AllowanceCharge, docAllowance, hasReason,
         "A document level allowance (BG-20) must give a reason (BT-97) or a reason code (BT-98)."},
        {"BR-CO-21", E, "BT-97", S::AllowanceCharge, docAllowance, hasReason,
         "A document level allowance (BG-20) must give a reason (BT-97) or a reason code (BT-98)."},
        {"BR-DEC-01", E, "BT-92", S::AllowanceCharge, docAllowance, decimalsOf<Amount>,
         "The document level allowance amount (BT-92) may have at most two decimals."},
        {"BR-DEC-02", E, "BT-93", S::AllowanceCharge, docAllowance, decimalsOf<BaseAmount>,
         "The document level allowance base amount (BT-93) may have at most two decimals."},
        {"BR-36", E, "BT-99", S::AllowanceCharge, docCharge, has<Amount>,
         "A document level charge (BG-21) must have an amount (BT-99)."},
        {"BR-37", E, "BT-102", S::AllowanceCharge, docCharge, [](Eval& e) { return hasVatCategoryId(e.doc, e.ctx); },
         "A document level charge (BG-21) must have a VAT category code (BT-102)."},
        {"BR-38", E, "BT-104", S::AllowanceCharge, docCharge, hasReason,
         "A document level charge (BG-21) must give a reason (BT-104) or a reason code (BT-105)."},
        {"BR-CO-22", E, "BT-104", S::AllowanceCharge, docCharge, hasReason,
         "A document level charge (BG-21) must give a reason (BT-104) or a reason code (BT-105)."},
        {"BR-DEC-05", E, "BT-99", S::AllowanceCharge, docCharge, decimalsOf<Amount>,
         "The document level charge amount (BT-99) may have at most two decimals."},
        {"BR-DEC-06", E, "BT-100", S::AllowanceCharge, docCharge, decimalsOf<BaseAmount>,
         "The document level charge base amount (BT-100) may have at most two decimals."},

        // ---- totals ----
        {"BR-12", E, "BT-106", S::Totals, totals, has<LineExtensionAmount>,
         "The total of the line net amounts (BT-106) is missing."},
        {"BR-13", E, "BT-109", S::Totals, totals, has<TaxExclusiveAmount>, "The total without VAT (BT-109) is missing."},
        {"BR-14", E, "BT-112", S::Totals, totals, has<TaxInclusiveAmount>, "The total with VAT (BT-112) is missing."},
        {"BR-15", E, "BT-115", S::Totals, totals, has<PayableAmount>, "The amount due for payment (BT-115) is missing."},
        {"BR-CO-10", E, "BT-106", S::Totals, totals, lineNetTotal,
         "The total of the line net amounts (BT-106) must equal the sum of the lines' net amounts (BT-131)."},
        {"BR-CO-11", E, "BT-107", S::Totals, totals, [](Eval& e) { return allowanceTotal(e, AllowanceTotalAmount, false); },
         "The total of the document level allowances (BT-107) must equal the sum of their amounts (BT-92)."},
        {"BR-CO-12", E, "BT-108", S::Totals, totals, [](Eval& e) { return allowanceTotal(e, ChargeTotalAmount, true); },
         "The total of the document level charges (BT-108) must equal the sum of their amounts (BT-99)."},
        {"BR-CO-13", E, "BT-109", S::Totals, totals, totalWithoutVat,
         "The total without VAT (BT-109) must equal the line total (BT-106) minus the allowances (BT-107) plus the charges (BT-108)."},
        {"BR-CO-16", E, "BT-115", S::Totals, totals, amountDue,
         "The amount due (BT-115) must equal the total with VAT (BT-112) minus the amount paid (BT-113) plus the rounding amount (BT-114)."},
        {"BR-DEC-09", E, "BT-106", S::Totals, totals, decimalsOf<LineExtensionAmount>,
         "The total of the line net amounts (BT-106) may have at most two decimals."},
        {"BR-DEC-10", E, "BT-107", S::Totals, totals, decimalsOf<AllowanceTotalAmount>,
         "The total of the allowances (BT-107) may have at most two decimals."},
        {"BR-DEC-11", E, "BT-108", S::Totals, totals, decimalsOf<ChargeTotalAmount>,
         "The total of the charges (BT-108) may have at most two decimals."},
        {"BR-DEC-12", E, "BT-109", S::Totals, totals, decimalsOf<TaxExclusiveAmount>,
         "The total without VAT (BT-109) may have at most two decimals."},
        {"BR-DEC-14", E, "BT-112", S::Totals, totals, decimalsOf<TaxInclusiveAmount>,
         "The total with VAT (BT-112) may have at most two decimals."},
        {"BR-DEC-16", E, "BT-113", S::Totals, totals, decimalsOf<PrepaidAmount>,
         "The amount paid (BT-113) may have at most two decimals."},
        {"BR-DEC-17", E, "BT-114", S::Totals, totals, decimalsOf<PayableRoundingAmount>,
         "The rounding amount (BT-114) may have at most two decimals."},
        {"BR-DEC-18", E, "BT-115", S::Totals, totals, decimalsOf<PayableAmount>,
         "The amount due for payment (BT-115) may have at most two decimals."},

        // ---- VAT breakdown ----
        {"BR-CO-14", E, "BT-110", S::VatBreakdown, on(cac(TaxTotal), topLevel), taxTotalAddsUp,
         "The total VAT (BT-110) must equal the sum of the VAT breakdown's tax amounts (BT-117)."},
        {"BR-45", E, "BT-116", S::VatBreakdown, taxSubtotal, has<TaxableAmount>,
         "Every VAT breakdown (BG-23) must have a taxable amount (BT-116)."},
        {"BR-46", E, "BT-117", S::VatBreakdown, taxSubtotal, has<TaxAmount>,
         "Every VAT breakdown (BG-23) must have a tax amount (BT-117)."},
        {"BR-47", E, "BT-118", S::VatBreakdown, taxSubtotal, [](Eval& e) { return hasVatCategoryId(e.doc, e.ctx); },
         "Every VAT breakdown (BG-23) must have a VAT category code (BT-118)."},
        {"BR-48", E, "BT-119", S::VatBreakdown, taxSubtotal, subtotalHasRate,
         "Every VAT breakdown (BG-23) must have a VAT rate (BT-119), unless it is not subject to VAT."},
        {"BR-CO-17", E, "BT-117", S::VatBreakdown, taxSubtotal, subtotalTax,
         "The VAT breakdown's tax amount (BT-117) must equal its taxable amount (BT-116) times its rate (BT-119), rounded to two decimals."},
        {"BR-DEC-19", E, "BT-116", S::VatBreakdown, taxSubtotal, decimalsOf<TaxableAmount>,
         "The VAT breakdown's taxable amount (BT-116) may have at most two decimals."},
        {"BR-DEC-20", E, "BT-117", S::VatBreakdown, taxSubtotal, decimalsOf<TaxAmount>,
         "The VAT breakdown's tax amount (BT-117) may have at most two decimals."},
    });

    // ---- lines ----
    r.insert(r.end(), {
        {"BR-21", E, "BT-126", S::Line, line, filledChild<ID>,
         "Every invoice line must have a line identifier (BT-126)."},
        {"BR-22", E, "BT-129", S::Line, line,
         [](Eval& e) { return e.doc.has(e.ctx, {cbc(InvoicedQuantity)}) || e.doc.has(e.ctx, {cbc(CreditedQuantity)}); },
         "Every invoice line must have an invoiced quantity (BT-129)."},
        {"BR-23", E, "BT-130", S::Line, line,
         [](Eval& e) {
             // The flag collects over both quantity names, so one quantity with a unit is enough.
             // A line without any quantity fails here as well as under BR-22.
             bool unit = false;
             e.doc.eachChild(e.ctx, cbc(InvoicedQuantity), [&](El q) { unit |= e.doc.hasAttribute(q, "unitCode"); });
             e.doc.eachChild(e.ctx, cbc(CreditedQuantity), [&](El q) { unit |= e.doc.hasAttribute(q, "unitCode"); });
             return unit;
         },
         "The invoiced quantity must have a unit of measure code (BT-130)."},
        {"BR-24", E, "BT-131", S::Line, line, has<LineExtensionAmount>,
         "Every invoice line must have a net amount (BT-131)."},
        {"BR-25", E, "BT-153", S::Line, line,
         [](Eval& e) { return filled(e.doc, e.doc.first(e.ctx, {cac(Item), cbc(Name)})); },
         "Every invoice line must name the item (BT-153)."},
        {"BR-26", E, "BT-146", S::Line, line,
         [](Eval& e) { return e.doc.has(e.ctx, {cac(Price), cbc(PriceAmount)}); },
         "Every invoice line must give the item's net price (BT-146)."},
        {"BR-27", E, "BT-146", S::Line, line,
         [](Eval& e) { return notNegative(e, {cac(Price), cbc(PriceAmount)}); },
         "The item's net price (BT-146) must not be negative."},
        {"BR-28", E, "BT-148", S::Line, line,
         [](Eval& e) {
             // The gross price is optional. The presence test has to come first, because
             // notNegative returns false when it finds no element.
             return !e.doc.has(e.ctx, {cac(Price), cac(AllowanceCharge), cbc(BaseAmount)}) ||
                    notNegative(e, {cac(Price), cac(AllowanceCharge), cbc(BaseAmount)});
         },
         "The item's gross price (BT-148) must not be negative."},
        {"BR-CO-04", E, "BT-151", S::Line, line,
         [](Eval& e) {
             bool found = false;
             // The category must belong to the VAT scheme and have an ID. A category of another
             // tax on the same item is ignored.
             e.doc.each(e.ctx, {cac(Item), cac(ClassifiedTaxCategory)}, [&](El c) {
                 found |= vatScheme(e.doc, c) && e.doc.has(c, {cbc(ID)});
             });
             return found;
         },
         "Every invoice line must give the VAT category of its item (BT-151)."},
        {"BR-DEC-23", E, "BT-131", S::Line, line, decimalsOf<LineExtensionAmount>,
         "The line net amount (BT-131) may have at most two decimals."},
    });

    // These rows are anchored on elements inside the line, so each allowance, charge, period or
    // attribute is judged separately and gets its own finding. A line without them is not
    // affected.
    r.insert(r.end(), {
        {"BR-30", E, "BT-135", S::Line, on(cac(InvoicePeriod), linePeriod), periodOrder,
         "The line period's end date (BT-135) must not be before its start date (BT-134)."},
        {"BR-CO-20", E, "BG-26", S::Line, on(cac(InvoicePeriod), linePeriod),
         [](Eval& e) { return e.doc.has(e.ctx, {cbc(StartDate)}) || e.doc.has(e.ctx, {cbc(EndDate)}); },
         "A line period (BG-26) must give a start date (BT-134) or an end date (BT-135)."},
        {"BR-41", E, "BT-136", S::Line, lineAllow, has<Amount>, "A line allowance (BG-27) must have an amount (BT-136)."},
        {"BR-42", E, "BT-139", S::Line, lineAllow, hasReason,
         "A line allowance (BG-27) must give a reason (BT-139) or a reason code (BT-140)."},
        {"BR-CO-23", E, "BT-139", S::Line, lineAllow, hasReason,
         "A line allowance (BG-27) must give a reason (BT-139) or a reason code (BT-140)."},
        {"BR-DEC-24", E, "BT-136", S::Line, lineAllow, decimalsOf<Amount>,
         "The line allowance amount (BT-136) may have at most two decimals."},
        {"BR-DEC-25", E, "BT-137", S::Line, lineAllow, decimalsOf<BaseAmount>,
         "The line allowance base amount (BT-137) may have at most two decimals."},
        {"BR-43", E, "BT-141", S::Line, lineChrg, has<Amount>, "A line charge (BG-28) must have an amount (BT-141)."},
        {"BR-44", E, "BT-144", S::Line, lineChrg, hasReason,
         "A line charge (BG-28) must give a reason (BT-144) or a reason code (BT-145)."},
        {"BR-CO-24", E, "BT-144", S::Line, lineChrg, hasReason,
         "A line charge (BG-28) must give a reason (BT-144) or a reason code (BT-145)."},
        {"BR-DEC-27", E, "BT-141", S::Line, lineChrg, decimalsOf<Amount>,
         "The line charge amount (BT-141) may have at most two decimals."},
        {"BR-DEC-28", E, "BT-142", S::Line, lineChrg, decimalsOf<BaseAmount>,
         "The line charge base amount (BT-142) may have at most two decimals."},
        {"BR-54", E, "BG-32", S::Line, on(cac(AdditionalItemProperty)),
         [](Eval& e) { return e.doc.has(e.ctx, {cbc(Name)}) && e.doc.has(e.ctx, {cbc(Value)}); },
         "Every item attribute (BG-32) must have a name (BT-160) and a value (BT-161)."},
        {"BR-64", E, "BT-157", S::Line, on(cbc(ID), itemStandardId), [](Eval& e) { return e.doc.hasAttribute(e.ctx, "schemeID"); },
         "The item's standard identifier (BT-157) must have a scheme identifier."},
        {"BR-65", E, "BT-158", S::Line, on(cbc(ItemClassificationCode), itemClassification),
         [](Eval& e) { return e.doc.hasAttribute(e.ctx, "listID"); },
         "The item's classification identifier (BT-158) must have a scheme identifier."},
    });
}

} // namespace kivora
