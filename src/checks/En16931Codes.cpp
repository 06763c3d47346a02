// EN 16931 code list rules BR-CL-…: each coded value (or scheme attribute)
// must be one code of its list, compared after white space normalization, as
// the published rules compare it.

#include "checks/CodeLists.h"
#include "checks/En16931.h"
#include "checks/RuleHelpers.h"

namespace kivora {

namespace {

using enum UblName;
constexpr Severity E = Severity::Error;
using S = RuleScope;

// One code, white space normalized, with no blank inside.
bool oneCodeIn(CodeList list, const std::string& value) {
    // The callers pass a value that is already normalized, so a blank still in it separates two
    // tokens: "EUR USD" is refused here, whatever inCodeList would answer for it.
    return value.find(' ') == std::string::npos && inCodeList(list, value);
}
bool attributeIn(const RuleDocument& d, El e, std::string_view attribute, CodeList list) {
    // value_or turns a missing attribute into a plain string, so absence is not told apart from a
    // wrong code here. Rules that must stay silent without the attribute test hasAttribute in
    // their anchor filter instead.
    return oneCodeIn(list, normalizeSpace(d.attribute(e, attribute).value_or("")));
}
bool valueIn(const RuleDocument& d, El e, CodeList list) { return oneCodeIn(list, norm(d, e)); }

bool parentIs(const RuleDocument& d, El e, QName q) { return d.is(d.parent(e), q); }
// The parent name is a template argument so that under<Country> is a plain function of document
// and element, the form in which on() is given its filters.
template <UblName Parent>
bool under(const RuleDocument& d, El e) { return parentIs(d, e, cac(Parent)); }
// Testing the attribute in the filter means an identifier that names no scheme is passed over, not
// reported. Moving this test into the rule body would turn a missing schemeID into an error.
template <UblName Parent>
bool underWithScheme(const RuleDocument& d, El e) { return parentIs(d, e, cac(Parent)) && d.hasAttribute(e, "schemeID"); }

bool amountWithCurrency(const RuleDocument& d, El e) {
    // Unlike quantityWithUnit, this filter adds no attribute test of its own: which amounts get
    // their currencyID checked depends on isAmountElement alone.
    return isAmountElement(d, e);
}

bool quantityWithUnit(const RuleDocument& d, El e) {
    if (d.ns(e) != Ns::Cbc) return false;
    const UblName n = d.name(e);
    // A quantity without unitCode is skipped, not reported. A further quantity element has to be
    // named here before its unit is checked.
    return (n == InvoicedQuantity || n == BaseQuantity || n == CreditedQuantity) && d.hasAttribute(e, "unitCode");
}

// The invoiced object identifier: a document reference of type 130 with a scheme.
bool invoicedObjectId(const RuleDocument& d, El e) {
    if (!d.hasAttribute(e, "schemeID")) return false;
    // The scheme sits on the ID but the type code is a sibling of that ID, so the test climbs to
    // the reference element and looks down again from there.
    const El ref = d.parent(e);
    if (!d.is(ref, cac(AdditionalDocumentReference)) && !d.is(ref, cac(DocumentReference))) return false;
    bool is130 = false;
    // One matching type code is enough if there are several. The text is compared without norm,
    // unlike the coded values that the rules themselves check.
    d.eachChild(ref, cbc(DocumentTypeCode), [&](El c) { is130 |= d.text(c) == "130"; });
    return is130;
}

bool reasonCodeOf(const RuleDocument& d, El e, bool charge) {
    const El ac = d.parent(e);
    // The flag splits one element name between two rules with different lists: BR-CL-19 passes
    // false and BR-CL-20 passes true. An element for which neither isAllowance nor isCharge holds
    // falls under neither rule.
    return d.is(ac, cac(AllowanceCharge)) && (charge ? isCharge(d, ac) : isAllowance(d, ac));
}

bool hasAncestor(const RuleDocument& d, El e, QName q) {
    // The walk starts at the parent, so an element does not count as its own ancestor, and it ends
    // when parent() has nothing more to give and returns kNoEl.
    for (El a = d.parent(e); a != kNoEl; a = d.parent(a))
        if (d.is(a, q)) return true;
    return false;
}

// BR-CL-08: a note that starts a subject code as #CODE# names a UNTDID 4451 code.
bool noteSubject(Eval& e) {
    // For "#AAI#Text" the first mark is at 0, the rest is "AAI#Text", the second mark is at 3 in
    // that rest, and the code is "AAI". Text before the first mark is ignored, so "x#AAI#" yields
    // the same code.
    const std::string_view text = e.doc.text(e.ctx);
    const std::size_t first = text.find('#');
    if (first == std::string_view::npos) return true;
    const std::string_view rest = text.substr(first + 1);
    const std::size_t second = rest.find('#');
    // With no closing mark the code is left empty, and the length test below then lets the note
    // pass.
    const std::string_view code = second == std::string_view::npos ? std::string_view() : rest.substr(0, second);
    std::size_t characters = 0;
    // UTF-8 continuation bytes have the top bits 10 and are not counted, so this counts
    // characters, not bytes: "ÄB1" is four bytes but three characters.
    for (char c : code) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // Another length is taken as ordinary text that happens to hold hash signs. "Lot #12 and #13"
    // gives "12 and ", seven characters, and passes.
    if (characters != 3) return true;
    return inCodeList(CodeList::TextSubject, code);
}

} // namespace

void addEn16931CodeListRules(std::vector<Rule>& r) {
    // An entry holds the identifier, severity, business term, scope, the anchor that selects the
    // elements, the test and the message. The test returns true when the rule holds, so a filter
    // that does not match and a test that returns true both mean no finding.
    r.insert(r.end(), {
        {"BR-CL-01", E, "BT-3", S::Document, on(cbc(InvoiceTypeCode), cbc(CreditNoteTypeCode)),
         [](Eval& e) {
             // The rule is anchored on two elements, so the name of the element found picks the
             // list. A credit note code in InvoiceTypeCode is looked up among the invoice codes
             // and not among its own.
             return valueIn(e.doc, e.ctx, e.doc.name(e.ctx) == InvoiceTypeCode ? CodeList::InvoiceTypeCode : CodeList::CreditNoteTypeCode);
         },
         "The document type code (BT-3) is not one of the invoice or credit note codes of UNTDID 1001."},
        {"BR-CL-03", E, "", S::Syntax, onAnyElement(amountWithCurrency),
         [](Eval& e) { return attributeIn(e.doc, e.ctx, "currencyID", CodeList::Currency); },
         "The amount's currency (currencyID) is not an ISO 4217 currency code."},
        {"BR-CL-04", E, "BT-5", S::Document, on(cbc(DocumentCurrencyCode)),
         [](Eval& e) { return valueIn(e.doc, e.ctx, CodeList::Currency); },
         "The invoice currency code (BT-5) is not an ISO 4217 currency code."},
        {"BR-CL-05", E, "BT-6", S::Document, on(cbc(TaxCurrencyCode)), [](Eval& e) { return valueIn(e.doc, e.ctx, CodeList::Currency); },
         "The VAT accounting currency code (BT-6) is not an ISO 4217 currency code."},
        {"BR-CL-06", E, "BT-8", S::Document, on(cbc(DescriptionCode), under<InvoicePeriod>),
         [](Eval& e) {
             const std::string v = norm(e.doc, e.ctx);
             // These are compared as text, not as numbers, so "03" fails although it has the same
             // value as "3".
             return v == "3" || v == "35" || v == "432";
         },
         "The VAT point date code (BT-8) must be 3, 35 or 432 (UNTDID 2005)."},
        {"BR-CL-07", E, "BT-18", S::Document, on(cbc(ID), invoicedObjectId),
         [](Eval& e) { return attributeIn(e.doc, e.ctx, "schemeID", CodeList::ReferenceQualifier); },
         "The invoiced object identifier's scheme (BT-18) is not a UNTDID 1153 code."},
        {"BR-CL-08", E, "BT-21", S::Document, on(cbc(Note), [](const RuleDocument& d, El e) { return atTop(d, e); }), noteSubject,
         "The note's subject code (BT-21) is not a UNTDID 4451 code."},
        {"BR-CL-10", E, "", S::Party, on(cbc(ID), underWithScheme<PartyIdentification>),
         [](Eval& e) {
             // The ICD list decides first. "SEPA" is then accepted at any depth below the seller
             // or the payee, but the same scheme on a buyer's identifier is an error.
             if (attributeIn(e.doc, e.ctx, "schemeID", CodeList::Icd)) return true;
             // A SEPA creditor identifier, for the seller or the payee.
             return normalizeSpace(e.doc.attribute(e.ctx, "schemeID").value_or("")) == "SEPA" &&
                    (hasAncestor(e.doc, e.ctx, cac(AccountingSupplierParty)) || hasAncestor(e.doc, e.ctx, cac(PayeeParty)));
         },
         "The identifier's scheme is not an ISO 6523 ICD code."},
        {"BR-CL-11", E, "", S::Party, on(cbc(CompanyID), underWithScheme<PartyLegalEntity>),
         [](Eval& e) { return attributeIn(e.doc, e.ctx, "schemeID", CodeList::Icd); },
         "The legal registration identifier's scheme is not an ISO 6523 ICD code."},
        {"BR-CL-13", E, "BT-158", S::Line,
         on(cbc(ItemClassificationCode),
            [](const RuleDocument& d, El e) { return parentIs(d, e, cac(CommodityClassification)) && d.hasAttribute(e, "listID"); }),
         [](Eval& e) { return attributeIn(e.doc, e.ctx, "listID", CodeList::ItemClassification); },
         "The item classification's scheme (BT-158) is not a UNTDID 7143 code."},
        {"BR-CL-14", E, "", S::Party, on(cbc(IdentificationCode), under<Country>),
         [](Eval& e) { return valueIn(e.doc, e.ctx, CodeList::Country); }, "The country code is not an ISO 3166-1 code."},
        {"BR-CL-15", E, "BT-159", S::Line, on(cbc(IdentificationCode), under<OriginCountry>),
         [](Eval& e) { return valueIn(e.doc, e.ctx, CodeList::Country); },
         "The item's country of origin (BT-159) is not an ISO 3166-1 code."},
        {"BR-CL-16", E, "BT-81", S::Payment, on(cbc(PaymentMeansCode), under<PaymentMeans>),
         [](Eval& e) { return valueIn(e.doc, e.ctx, CodeList::PaymentMeans); },
         "The payment means code (BT-81) is not a UNTDID 4461 code."},
        {"BR-CL-17", E, "", S::VatBreakdown, on(cbc(ID), under<TaxCategory>),
         [](Eval& e) { return valueIn(e.doc, e.ctx, CodeList::VatCategory); },
         "The VAT category code is not one of the EN 16931 codes (UNTDID 5305)."},
        {"BR-CL-18", E, "BT-151", S::Line, on(cbc(ID), under<ClassifiedTaxCategory>),
         [](Eval& e) { return valueIn(e.doc, e.ctx, CodeList::VatCategory); },
         "The item's VAT category code (BT-151) is not one of the EN 16931 codes (UNTDID 5305)."},
        {"BR-CL-19", E, "", S::AllowanceCharge,
         on(cbc(AllowanceChargeReasonCode), [](const RuleDocument& d, El e) { return reasonCodeOf(d, e, false); }),
         [](Eval& e) { return valueIn(e.doc, e.ctx, CodeList::AllowanceReason); },
         "The allowance reason code is not a UNTDID 5189 code."},
        {"BR-CL-20", E, "", S::AllowanceCharge,
         on(cbc(AllowanceChargeReasonCode), [](const RuleDocument& d, El e) { return reasonCodeOf(d, e, true); }),
         [](Eval& e) { return valueIn(e.doc, e.ctx, CodeList::ChargeReason); },
         "The charge reason code is not a UNTDID 7161 code."},
        {"BR-CL-21", E, "BT-157", S::Line, on(cbc(ID), underWithScheme<StandardItemIdentification>),
         [](Eval& e) { return attributeIn(e.doc, e.ctx, "schemeID", CodeList::Icd); },
         "The item's standard identifier scheme (BT-157) is not an ISO 6523 ICD code."},
        {"BR-CL-22", E, "BT-121", S::VatBreakdown, on(cbc(TaxExemptionReasonCode)),
         [](Eval& e) {
             const std::string v = norm(e.doc, e.ctx);
             // The value is put in upper case before the lookup, so "vatex-eu-ae" is sought as
             // "VATEX-EU-AE". valueIn would look it up as written, which is why the test for an
             // inner blank is repeated here.
             return v.find(' ') == std::string::npos && inCodeList(CodeList::VatExemptionReason, upperAscii(v));
         },
         "The VAT exemption reason code (BT-121) is not a VATEX code."},
        {"BR-CL-23", E, "", S::Line, onAnyElement(quantityWithUnit),
         [](Eval& e) { return attributeIn(e.doc, e.ctx, "unitCode", CodeList::Unit); },
         "The unit of measure code is not a UN/ECE Recommendation 20 or 21 code."},
        {"BR-CL-24", E, "BT-125", S::Attachment,
         on(cbc(EmbeddedDocumentBinaryObject), [](const RuleDocument& d, El e) { return d.hasAttribute(e, "mimeCode"); }),
         [](Eval& e) { return isAttachmentMimeCode(e.doc.attribute(e.ctx, "mimeCode").value_or("")); },
         "The attachment's mime code (BT-125) must be PDF, PNG, JPEG, CSV, XLSX or ODS."},
        {"BR-CL-25", E, "", S::Party, on(cbc(EndpointID), [](const RuleDocument& d, El e) { return d.hasAttribute(e, "schemeID"); }),
         [](Eval& e) { return attributeIn(e.doc, e.ctx, "schemeID", CodeList::ElectronicAddressScheme); },
         "The electronic address scheme (BT-34 or BT-49) is not an EAS code."},
        {"BR-CL-26", E, "BT-71", S::Delivery, on(cbc(ID), underWithScheme<DeliveryLocation>),
         [](Eval& e) { return attributeIn(e.doc, e.ctx, "schemeID", CodeList::Icd); },
         "The deliver-to location identifier's scheme (BT-71) is not an ISO 6523 ICD code."},
    });
}

} // namespace kivora
