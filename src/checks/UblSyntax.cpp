// UBL syntax rules of the EN 16931 binding: UBL-SR-… (elements that may occur
// once where UBL allows more) and UBL-DT-01, -06, -07 (amount decimals, binary
// object attributes). The UBL-DT attribute warnings and UBL-CR-… are in
// UblUnusedElements.cpp.
//
// Besides the published rules: the value formats UBL's XML Schema requires of
// numbers, dates, times and indicators (XSD-…). The published rules assume a
// schema-valid document; without these an amount written "1E3" or a date
// "2024-02-30" would pass every rule and the document would be called valid.

#include "checks/En16931.h"
#include "checks/RuleHelpers.h"

#include <set>

namespace kivora {

namespace {

using enum UblName;
// Every entry of the table below carries this severity, so the short name keeps the rows readable.
// The warnings on UBL usage come from the other rule table.
constexpr Severity E = Severity::Error;
using S = RuleScope;

// The size test comes first because the subtraction is unsigned: with s "ID" and tail "Amount", 2
// - 6 would wrap to a huge offset and substr would throw. The comparison is case-sensitive, and an
// s equal to the tail also matches.
bool endsWith(std::string_view s, std::string_view tail) { return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail; }

// Passes when the path is missing, since a count of 0 is within any limit used here; rules that
// need an element to be present test that with has() or an exact count. Max is 1 in most rows and
// 2 for the seller's tax registrations.
template <int Max>
bool atMost(const RuleDocument& d, El e, Path path) { return d.count(e, path) <= Max; }

// UBL-DT-01 runs on amounts outside price details: an element whose name ends in
// Amount (not PriceAmount) with no cac:Price above it that holds an allowance.
bool amountOutsidePrice(const RuleDocument& d, El e) {
    // Names are compared without their namespace, so an extension element whose name ends in
    // Amount is held to two decimals as well.
    const std::string_view local = d.localName(e);
    // PriceAmount needs its own test because it ends in "Amount" too and would pass the first one.
    if (!endsWith(local, "Amount") || endsWith(local, "PriceAmount")) return false;
    // Climbs from the parent to the document element, which has no parent and ends the loop. An
    // amount in cac:Price/cac:AllowanceCharge meets the allowance first, then the price, which has
    // that allowance as a child, so the amount is left out of the rule. A price without an
    // allowance does not stop the climb.
    for (El a = d.parent(e); a != kNoEl; a = d.parent(a))
        if (d.is(a, cac(Price)) && d.child(a, cac(AllowanceCharge)) != kNoEl) return false;
    // No price with an allowance lies above the element, so UBL-DT-01 applies to it.
    return true;
}
// Selects the elements for both UBL-DT-06 and UBL-DT-07, so a binary object lacking mime code and
// file name breaks two rules.
bool binaryObject(const RuleDocument& d, El e) { return endsWith(d.localName(e), "BinaryObject"); }

// ---- XML Schema value formats ----
enum class ValueKind : std::uint8_t { None, Decimal, Date, Time, Boolean };

// Derives the format from the end of the element name, without a list of elements. No ending
// tested here is the end of another one, so the order of the tests does not affect the result.
// Adding an ending that overlaps, such as a longer word ending in "Time", would make the order
// matter.
ValueKind valueKind(const RuleDocument& d, El e) {
    // Values are held by cbc elements; cac elements are containers, and extension content does not
    // follow these naming habits.
    if (d.ns(e) != Ns::Cbc) return ValueKind::None;
    const std::string_view n = d.localName(e);
    // For example LineCountNumeric, InvoicedQuantity and PayableAmount are all read as decimals.
    for (std::string_view tail : {"Amount", "Quantity", "Measure", "Numeric", "Percent", "Rate"})
        if (endsWith(n, tail)) return ValueKind::Decimal;
    if (endsWith(n, "Date")) return ValueKind::Date;
    if (endsWith(n, "Time")) return ValueKind::Time;
    if (endsWith(n, "Indicator")) return ValueKind::Boolean;
    // Names, codes, identifiers and other text get no format check from the XSD rules.
    return ValueKind::None;
}

// Tests two characters at a fixed position and the upper limit of their value. The lower limit is
// 0 by itself, as a sign is not a digit and fails.
bool twoDigits(std::string_view s, std::size_t at, int max) {
    // The length is tested before any character is read, so a position too near the end gives
    // false and not a read past the text.
    if (at + 2 > s.size() || s[at] < '0' || s[at] > '9' || s[at + 1] < '0' || s[at + 1] > '9') return false;
    // With max 59, "59" gives 5 * 10 + 9 = 59 and passes, while "60" fails.
    return (s[at] - '0') * 10 + (s[at + 1] - '0') <= max;
}

// xs:time: hh:mm:ss with optional fraction and time zone.
bool isXsTime(std::string_view t) {
    // XML Schema ignores white space around a time, so it is removed before the fixed positions
    // below are used.
    t = trimXmlSpace(t);
    // The length test must stay first, as positions 2 and 5 are read right after it. Hour 24 is
    // let through here and narrowed to exact midnight further down. Seconds end at 59, so a leap
    // second written as 60 fails.
    if (t.size() < 8 || t[2] != ':' || t[5] != ':' || !twoDigits(t, 0, 24) || !twoDigits(t, 3, 59) || !twoDigits(t, 6, 59))
        return false;
    // Index of the first character after hh:mm:ss, which fills 0 to 7. From here i moves over the
    // fraction and ends where the time zone begins.
    std::size_t i = 8;
    if (i < t.size() && t[i] == '.') {
        // The increment steps over the point, so start is 9, the first digit of the fraction.
        const std::size_t start = ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        // A point must be followed by a digit: "12:00:00." leaves i at 9 and fails.
        if (i == start) return false;
    }
    // Hour 24 stands for the end of the day and allows zeros only. The search starts at 9, behind
    // the point, and a hit counts only before i, where the fraction ends. In "24:00:00.5" it finds
    // 9, below i = 10, and the time fails. In "24:00:00+01:00" it finds the 1 at 10, but i is 8,
    // so the zone is not mistaken for a fraction.
    if (t.substr(0, 2) == "24" && (t.substr(3, 5) != "00:00" || t.find_first_not_of("0", 9) < i)) return false;
    // i is at most the length of t, so substr cannot throw; a time without a zone gives an empty
    // rest.
    const std::string_view zone = t.substr(i);
    // What remains must be a whole time zone or nothing, which also refuses trailing text:
    // "12:00:00+01:00x" leaves seven characters and fails. The length of six is tested before
    // positions 0 and 3 are read.
    return zone.empty() || zone == "Z" ||
           (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':' && twoDigits(zone, 1, 14) && twoDigits(zone, 4, 59));
}

// Turns each kind into a function of its own with the shape onAnyElement takes. valueKind gives
// one kind for an element, so at most one XSD rule applies to it.
template <ValueKind K>
bool ofKind(const RuleDocument& d, El e) { return valueKind(d, e) == K; }

// UBL-SR-19 … 21 also require, as published, that some payee name differs from
// some seller name; a payee or seller without a name fails that comparison.
bool payeeNotSeller(Eval& e) {
    // The context is the cac:PayeeParty element, for all three rules that call this.
    const RuleDocument& d = e.doc;
    // The seller is looked up from the payee's parent, which is the document element for a payee
    // in its usual place.
    const El seller = d.first(d.parent(e.ctx), {cac(AccountingSupplierParty), cac(Party)});
    // Starting at false is what makes a missing name fail: without a pair of names to compare,
    // nothing sets it.
    bool differs = false;
    // Compares each trading name of the payee with each registered name of the seller, not with
    // the seller's trading name. One differing pair is enough: payee "A" and "B" against seller
    // "A" returns true because of "B", while "A" against "A" returns false.
    d.each(e.ctx, {cac(PartyName), cbc(Name)}, [&](El n) {
        d.each(seller, {cac(PartyLegalEntity), cbc(RegistrationName)}, [&](El s) { differs |= d.text(n) != d.text(s); });
    });
    return differs;
}

} // namespace

// Appends the rules to r and keeps those already there. Each row gives the rule's number,
// severity, business term, scope, the elements it runs on, the check and the message. A check
// returns true when the rule is kept, and finds the element it runs on in e.ctx. The checks
// capture nothing, so what they know comes from Eval.
void addUblSyntaxRules(std::vector<Rule>& r) {
    // With this anchor the paths in the checks start at the document element, so a limit of one
    // holds for the whole document.
    const Anchor doc = onDocument();
    // Covers both document types: the line rules run on each line by itself, and a limit of one is
    // per line.
    const Anchor line = on(cac(InvoiceLine), cac(CreditNoteLine));
    r.insert(r.end(), {
        // ---- on the document ----
        {"UBL-SR-01", E, "BT-12", S::Document, doc, [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(ContractDocumentReference), cbc(ID)}); },
         "The contract reference (BT-12) may occur only once."},
        {"UBL-SR-02", E, "BT-15", S::Document, doc, [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(ReceiptDocumentReference), cbc(ID)}); },
         "The receiving advice reference (BT-15) may occur only once."},
        {"UBL-SR-03", E, "BT-16", S::Document, doc, [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(DespatchDocumentReference), cbc(ID)}); },
         "The despatch advice reference (BT-16) may occur only once."},
        {"UBL-SR-04", E, "BT-18", S::Document, doc,
         [](Eval& e) {
             // Counts identifiers over all references of type 130 together. Two such references
             // with one ID each give 2 and fail, while references with other type codes may be as
             // many as they like.
             int n = 0;
             e.doc.eachChild(e.ctx, cac(AdditionalDocumentReference), [&](El ref) {
                 // Set anew for each reference, so that one reference's type does not carry over
                 // to the next.
                 bool is130 = false;
                 // One code of 130 is enough if a reference has several type codes.
                 e.doc.eachChild(ref, cbc(DocumentTypeCode), [&](El c) { is130 |= e.doc.text(c) == "130"; });
                 // Adds the number of IDs and not 1, so two IDs in the same reference also break
                 // the rule, and a reference without an ID adds nothing.
                 if (is130) n += e.doc.count(ref, {cbc(ID)});
             });
             return n <= 1;
         },
         "The invoiced object identifier (BT-18) may occur only once."},
        {"UBL-SR-05", E, "BT-20", S::Payment, doc, [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(PaymentTerms), cbc(Note)}); },
         "The payment terms (BT-20) may occur only once."},
        {"UBL-SR-08", E, "BG-14", S::Document, doc, [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(InvoicePeriod)}); },
         "The invoicing period (BG-14) may occur only once."},
        {"UBL-SR-09", E, "BT-27", S::Party, doc,
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(AccountingSupplierParty), cac(Party), cac(PartyLegalEntity), cbc(RegistrationName)}); },
         "The seller's name (BT-27) may occur only once."},
        {"UBL-SR-10", E, "BT-28", S::Party, doc,
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(AccountingSupplierParty), cac(Party), cac(PartyName), cbc(Name)}); },
         "The seller's trading name (BT-28) may occur only once."},
        {"UBL-SR-11", E, "BT-30", S::Party, doc,
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(AccountingSupplierParty), cac(Party), cac(PartyLegalEntity), cbc(CompanyID)}); },
         "The seller's legal registration identifier (BT-30) may occur only once."},
        {"UBL-SR-12", E, "BT-31", S::Party, doc,
         [](Eval& e) {
             // Counts CompanyID elements over all of the seller's tax registrations whose scheme
             // is VAT. The other registrations are counted by UBL-SR-13 below, so a seller with
             // one VAT and one other identifier passes both rules.
             int n = 0;
             e.doc.each(e.ctx, {cac(AccountingSupplierParty), cac(Party), cac(PartyTaxScheme)}, [&](El s) {
                 bool vat = false;
                 // Upper case on our side makes "vat" and "Vat" count as VAT.
                 e.doc.each(s, {cac(TaxScheme), cbc(ID)}, [&](El id) { vat |= upperAscii(std::string(e.doc.text(id))) == "VAT"; });
                 if (vat) n += e.doc.count(s, {cbc(CompanyID)});
             });
             return n <= 1;
         },
         "The seller's VAT identifier (BT-31) may occur only once."},
        {"UBL-SR-13", E, "BT-32", S::Party, doc,
         [](Eval& e) {
             // The counterpart of UBL-SR-12: the same walk, but it counts the registrations that
             // are not for VAT.
             int n = 0;
             e.doc.each(e.ctx, {cac(AccountingSupplierParty), cac(Party), cac(PartyTaxScheme)}, [&](El s) {
                 bool other = false;  // a tax scheme without an identifier counts as another than VAT
                 // Goes through the TaxScheme elements and not through their IDs as UBL-SR-12
                 // does; a scheme lacking an ID would otherwise not be visited. A registration
                 // without any TaxScheme is counted by neither rule and is reported by UBL-SR-53.
                 e.doc.eachChild(s, cac(TaxScheme), [&](El t) {
                     // child() may find no ID here; the result is passed on to text() as it is,
                     // and the comparison with VAT must then come out as different.
                     other |= upperAscii(std::string(e.doc.text(e.doc.child(t, cbc(ID))))) != "VAT";
                 });
                 if (other) n += e.doc.count(s, {cbc(CompanyID)});
             });
             return n <= 1;
         },
         "The seller's tax registration identifier (BT-32) may occur only once."},
        {"UBL-SR-14", E, "BT-33", S::Party, doc,
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(AccountingSupplierParty), cac(Party), cac(PartyLegalEntity), cbc(CompanyLegalForm)}); },
         "The seller's additional legal information (BT-33) may occur only once."},
        {"UBL-SR-15", E, "BT-44", S::Party, doc,
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(AccountingCustomerParty), cac(Party), cac(PartyLegalEntity), cbc(RegistrationName)}); },
         "The buyer's name (BT-44) may occur only once."},
        {"UBL-SR-16", E, "BT-46", S::Party, doc,
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(AccountingCustomerParty), cac(Party), cac(PartyIdentification), cbc(ID)}); },
         "The buyer's identifier (BT-46) may occur only once."},
        {"UBL-SR-17", E, "BT-47", S::Party, doc,
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(AccountingCustomerParty), cac(Party), cac(PartyLegalEntity), cbc(CompanyID)}); },
         "The buyer's legal registration identifier (BT-47) may occur only once."},
        {"UBL-SR-18", E, "BT-48", S::Party, doc,
         [](Eval& e) {
             // The same count as UBL-SR-12, on the buyer's registrations.
             int n = 0;
             e.doc.each(e.ctx, {cac(AccountingCustomerParty), cac(Party), cac(PartyTaxScheme)}, [&](El s) {
                 bool vat = false;
                 e.doc.each(s, {cac(TaxScheme), cbc(ID)}, [&](El id) { vat |= upperAscii(std::string(e.doc.text(id))) == "VAT"; });
                 if (vat) n += e.doc.count(s, {cbc(CompanyID)});
             });
             return n <= 1;
         },
         "The buyer's VAT identifier (BT-48) may occur only once."},
        {"UBL-SR-24", E, "BG-13", S::Delivery, doc, [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(Delivery)}); },
         "The delivery information (BG-13) may occur only once."},
        {"UBL-SR-29", E, "BT-90", S::Party, doc,
         [](Eval& e) {
             // Goes through all elements and not down one path, because the identifier may stand
             // at the seller or at the payee. One at each gives 2 and fails.
             int n = 0;
             // Elements are numbered from 0 to size() - 1. The test for cbc:ID comes first in the
             // condition, so a parent is looked up for identifiers only. A missing schemeID is
             // read as empty text and does not count.
             for (El x = 0; x < static_cast<El>(e.doc.size()); ++x)
                 if (e.doc.is(x, cbc(ID)) && e.doc.is(e.doc.parent(x), cac(PartyIdentification)) &&
                     upperAscii(std::string(e.doc.attribute(x, "schemeID").value_or(""))) == "SEPA")
                     ++n;
             return n <= 1;
         },
         "The bank assigned creditor identifier (BT-90) may occur only once."},
        {"UBL-SR-39", E, "BT-11", S::Document, doc, [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(ProjectReference), cbc(ID)}); },
         "The project reference (BT-11) may occur only once."},
        {"UBL-SR-40", E, "BT-45", S::Party, doc,
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(AccountingCustomerParty), cac(Party), cac(PartyName), cbc(Name)}); },
         "The buyer's trading name (BT-45) may occur only once."},
        {"UBL-SR-44", E, "BT-83", S::Payment, doc,
         [](Eval& e) {
             // Collects distinct values, so repeats are fine: "A" and "A" leave one value, "A" and
             // "B" leave two and fail. No PaymentID at all leaves the set empty and passes. How
             // many there may be in one payment instruction is the matter of UBL-SR-26.
             std::set<std::string> values;
             for (El x = 0; x < static_cast<El>(e.doc.size()); ++x)
                 if (e.doc.is(x, cbc(PaymentID))) values.insert(std::string(e.doc.text(x)));
             return values.size() <= 1;
         },
         "All payment instructions must carry the same remittance information (BT-83)."},
        {"UBL-SR-45", E, "BT-9", S::Payment, doc, [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(PaymentMeans), cbc(PaymentDueDate)}); },
         "The payment due date (BT-9) may occur only once."},
        {"UBL-SR-46", E, "BT-82", S::Payment, doc,
         [](Eval& e) {
             int n = 0;
             // hasAttribute adds 0 or 1, so n is the number of codes with a text. Codes without
             // the attribute do not count, and two texts fail even when they are equal.
             e.doc.each(e.ctx, {cac(PaymentMeans), cbc(PaymentMeansCode)}, [&](El c) { n += e.doc.hasAttribute(c, "name"); });
             return n <= 1;
         },
         "The payment means text (BT-82) may occur only once."},
        {"UBL-SR-47", E, "BT-81", S::Payment, doc,
         [](Eval& e) {
             // Works like UBL-SR-44: many payment instructions are allowed as long as their codes
             // are the same text.
             std::set<std::string> values;
             for (El x = 0; x < static_cast<El>(e.doc.size()); ++x)
                 if (e.doc.is(x, cbc(PaymentMeansCode))) values.insert(std::string(e.doc.text(x)));
             return values.size() <= 1;
         },
         "All payment instructions must have the same payment means code (BT-81)."},
        {"UBL-SR-49", E, "BT-8", S::Document, doc, [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(InvoicePeriod), cbc(DescriptionCode)}); },
         "The VAT point date code (BT-8) may occur only once."},
        {"UBL-SR-54", E, "BG-18", S::Payment, doc, [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(PaymentMeans), cac(CardAccount)}); },
         "The invoice may have only one payment card (BG-18)."},
        {"UBL-SR-55", E, "BG-19", S::Payment, doc, [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(PaymentMeans), cac(PaymentMandate)}); },
         "The invoice may have only one direct debit mandate (BG-19)."},
        {"UBL-SR-56", E, "BT-17", S::Document, doc,
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(OriginatorDocumentReference), cbc(ID)}); },
         "The tender or lot reference (BT-17) may occur only once."},

        // ---- on parts of the document ----
        {"UBL-SR-51", E, "", S::Party, on(cac(PostalAddress), cac(Address)), [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(AddressLine)}); },
         "An address may have only one third address line."},
        {"UBL-SR-42", E, "", S::Party,
         on(cac(Party), [](const RuleDocument& d, El x) { return d.is(d.parent(x), cac(AccountingSupplierParty)); }),
         [](Eval& e) { return atMost<2>(e.doc, e.ctx, {cac(PartyTaxScheme)}); },
         "The seller may have at most two tax registrations (VAT and one other)."},
        {"UBL-SR-33", E, "BT-123", S::Attachment, on(cac(AdditionalDocumentReference)),
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cbc(DocumentDescription)}); },
         "A supporting document's description (BT-123) may occur only once."},
        {"UBL-SR-43", E, "BT-18", S::Attachment, on(cac(AdditionalDocumentReference)),
         [](Eval& e) {
             const RuleDocument& d = e.doc;
             // Gathered over all type codes and IDs of the reference before the decision, so their
             // order in the document does not matter.
             bool code130 = false, code50 = false, scheme = false;
             d.eachChild(e.ctx, cbc(DocumentTypeCode), [&](El c) {
                 code130 |= d.text(c) == "130";
                 code50 |= d.text(c) == "50";
             });
             // One ID with a schemeID is enough to make the reference need a type code that allows
             // it.
             d.eachChild(e.ctx, cbc(ID), [&](El id) { scheme |= d.hasAttribute(id, "schemeID"); });
             // Three ways to pass: type 130; type 50 in a credit note; or neither a scheme nor a
             // type code, as for a plain supporting document. Type 50 in an invoice fails, as does
             // a schemeID without a type code, or some other type code without a schemeID.
             return code130 || (d.isCreditNote() && code50) || (!scheme && !d.has(e.ctx, {cbc(DocumentTypeCode)}));
         },
         "A scheme identifier and a document type code are only for the invoiced object identifier (type 130, or 50 in a credit note)."},
        {"UBL-DT-01", E, "", S::Syntax, onAnyElement(amountOutsidePrice), [](Eval& e) { return charactersAfterPoint(e.doc.text(e.ctx)) <= 2; },
         "An amount may have at most two decimals."},
        {"UBL-DT-06", E, "BT-125", S::Attachment, onAnyElement(binaryObject), [](Eval& e) { return e.doc.hasAttribute(e.ctx, "mimeCode"); },
         "An embedded document (BT-125) must state its mime code."},
        {"UBL-DT-07", E, "BT-125", S::Attachment, onAnyElement(binaryObject), [](Eval& e) { return e.doc.hasAttribute(e.ctx, "filename"); },
         "An embedded document (BT-125) must state its file name."},
        {"UBL-SR-25", E, "BT-70", S::Delivery, on(cac(Delivery)),
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(DeliveryParty), cac(PartyName), cbc(Name)}); },
         "The deliver-to party's name (BT-70) may occur only once."},
        {"UBL-SR-30", E, "BT-97", S::AllowanceCharge, on(cac(AllowanceCharge), isAllowance),
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cbc(AllowanceChargeReason)}); }, "An allowance's reason may occur only once."},
        {"UBL-SR-31", E, "BT-104", S::AllowanceCharge, on(cac(AllowanceCharge), isCharge),
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cbc(AllowanceChargeReason)}); }, "A charge's reason may occur only once."},
        {"UBL-SR-53", E, "", S::Party, on(cac(PartyTaxScheme)),
         [](Eval& e) { return e.doc.has(e.ctx, {cac(TaxScheme), cbc(ID)}) && e.doc.has(e.ctx, {cbc(CompanyID)}); },
         "A tax registration must give both the identifier (CompanyID) and its tax scheme."},
        {"UBL-SR-34", E, "BT-127", S::Line, line, [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cbc(Note)}); },
         "A line's note (BT-127) may occur only once."},
        {"UBL-SR-35", E, "BT-132", S::Line, line, [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(OrderLineReference), cbc(LineID)}); },
         "A line's purchase order line reference (BT-132) may occur only once."},
        {"UBL-SR-36", E, "BG-26", S::Line, line, [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(InvoicePeriod)}); },
         "A line's period (BG-26) may occur only once."},
        {"UBL-SR-37", E, "BT-147", S::Line, line,
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(Price), cac(AllowanceCharge), cbc(Amount)}); },
         "A line's price discount (BT-147) may occur only once."},
        {"UBL-SR-48", E, "BT-151", S::Line, line, [](Eval& e) { return e.doc.count(e.ctx, {cac(Item), cac(ClassifiedTaxCategory)}) == 1; },
         "Every line must have exactly one VAT category for its item (BT-151)."},
        {"UBL-SR-50", E, "BT-154", S::Line, line, [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(Item), cbc(Description)}); },
         "An item's description (BT-154) may occur only once."},
        {"UBL-SR-52", E, "BT-128", S::Line, line, [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(DocumentReference)}); },
         "A line's object identifier (BT-128) may occur only once."},
        {"UBL-SR-19", E, "BT-59", S::Party, on(cac(PayeeParty)),
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(PartyName), cbc(Name)}) && payeeNotSeller(e); },
         "The payee's name (BT-59) may occur only once, and the payee must not be the seller."},
        {"UBL-SR-20", E, "BT-60", S::Party, on(cac(PayeeParty)),
         [](Eval& e) {
             // Counts the payee's identifiers apart from those with scheme SEPA, which are the
             // creditor identifiers UBL-SR-29 counts. One ordinary identifier next to one SEPA
             // identifier therefore passes.
             int n = 0;
             e.doc.each(e.ctx, {cac(PartyIdentification), cbc(ID)}, [&](El id) {
                 // An identifier without a schemeID is read as empty text, differs from SEPA and
                 // counts.
                 n += upperAscii(std::string(e.doc.attribute(id, "schemeID").value_or(""))) != "SEPA";
             });
             // Even a payee without an identifier goes through the name comparison, so one payee
             // with the seller's name breaks UBL-SR-19, -20 and -21 together.
             return n <= 1 && payeeNotSeller(e);
         },
         "The payee's identifier (BT-60) may occur only once, and the payee must not be the seller."},
        {"UBL-SR-21", E, "BT-61", S::Party, on(cac(PayeeParty)),
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(PartyLegalEntity), cbc(CompanyID)}) && payeeNotSeller(e); },
         "The payee's legal registration identifier (BT-61) may occur only once, and the payee must not be the seller."},
        {"UBL-SR-26", E, "BT-83", S::Payment, on(cac(PaymentMeans)), [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cbc(PaymentID)}); },
         "A payment instruction's remittance information (BT-83) may occur only once."},
        {"UBL-SR-27", E, "BT-81", S::Payment, on(cac(PaymentMeans)), [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cbc(PaymentMeansCode)}); },
         "A payment instruction's payment means code (BT-81) may occur only once."},
        {"UBL-SR-28", E, "BT-89", S::Payment, on(cac(PaymentMeans)),
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(PaymentMandate), cbc(ID)}); },
         "The mandate reference (BT-89) may occur only once."},
        {"UBL-SR-06", E, "BG-3", S::Document, on(cac(BillingReference)),
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(InvoiceDocumentReference)}); },
         "A preceding invoice reference (BG-3) may name only one invoice."},
        {"UBL-SR-07", E, "BT-25", S::Document, on(cac(BillingReference)),
         [](Eval& e) { return e.doc.has(e.ctx, {cac(InvoiceDocumentReference), cbc(ID)}); },
         "A preceding invoice reference (BG-3) must give the preceding invoice's number (BT-25)."},
        {"UBL-SR-22", E, "BT-62", S::Party, on(cac(TaxRepresentativeParty)),
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(PartyName), cbc(Name)}); },
         "The tax representative's name (BT-62) may occur only once."},
        {"UBL-SR-23", E, "BT-63", S::Party, on(cac(TaxRepresentativeParty)),
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(PartyTaxScheme), cbc(CompanyID)}); },
         "The tax representative's VAT identifier (BT-63) may occur only once."},
        {"UBL-SR-32", E, "BT-120", S::VatBreakdown, on(cac(TaxSubtotal)),
         [](Eval& e) { return atMost<1>(e.doc, e.ctx, {cac(TaxCategory), cbc(TaxExemptionReason)}); },
         "A VAT breakdown's exemption reason (BT-120) may occur only once."},

        // ---- value formats XML Schema requires ----
        {"XSD-DECIMAL", E, "", S::Syntax, onAnyElement(ofKind<ValueKind::Decimal>),
         [](Eval& e) { return num(e.doc, e.ctx).has_value() && e.doc.firstChild(e.ctx) == kNoEl; },
         "The value must be a plain decimal number: digits, an optional sign and decimal point, no exponent or blanks."},
        {"XSD-DATE", E, "", S::Syntax, onAnyElement(ofKind<ValueKind::Date>),
         [](Eval& e) { return XsDate::parse(e.doc.text(e.ctx)).has_value(); },
         "The value must be a real calendar date written as YYYY-MM-DD."},
        {"XSD-TIME", E, "", S::Syntax, onAnyElement(ofKind<ValueKind::Time>),
         [](Eval& e) { return isXsTime(e.doc.text(e.ctx)); }, "The value must be a time written as hh:mm:ss."},
        {"XSD-BOOLEAN", E, "", S::Syntax, onAnyElement(ofKind<ValueKind::Boolean>),
         [](Eval& e) { return indicator(e.doc, e.ctx).has_value() && e.doc.firstChild(e.ctx) == kNoEl; },
         "The value must be true or false."},
    });
}

} // namespace kivora
