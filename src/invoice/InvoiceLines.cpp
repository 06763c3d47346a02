// The UBL syntax binding of EN 16931 for the lines (BG-25 … BG-32) and for the
// allowances and charges on document and line level.

#include "invoice/ReaderSupport.h"

#include <type_traits>
#include <utility>

namespace kivora::reading {

namespace {

// Term identifiers of an allowance or a charge, document or line level.
struct AllowanceTerms {
    // These identifiers are positional: the four constants below fill them in this order, so a
    // field added or moved here means changing each initialiser.
    const char* amount;
    const char* base;
    const char* percentage;
    const char* reason;
    const char* reasonCode;
    const char* vatCategory;  // document level only
    const char* vatRate;
};

// The numbers do not follow the field order: the VAT category and rate (BT-95, BT-96) come last,
// after reason and reason code (BT-97, BT-98).
constexpr AllowanceTerms kDocumentAllowance{"BT-92", "BT-93", "BT-94", "BT-97", "BT-98", "BT-95", "BT-96"};
constexpr AllowanceTerms kDocumentCharge{"BT-99", "BT-100", "BT-101", "BT-104", "BT-105", "BT-102", "BT-103"};
// Null VAT terms, since a line's VAT is read from its item's ClassifiedTaxCategory; these two must
// not reach a lookup.
constexpr AllowanceTerms kLineAllowance{"BT-136", "BT-137", "BT-138", "BT-139", "BT-140", nullptr, nullptr};
constexpr AllowanceTerms kLineCharge{"BT-141", "BT-142", "BT-143", "BT-144", "BT-145", nullptr, nullptr};

// The terms both levels share; nothing when ChargeIndicator is neither true nor false.
template <class T>
std::optional<T> readAllowanceCharge(Reader& r, NodeIndex element, const AllowanceTerms& allowance,
                                     const AllowanceTerms& charge, const char* groupTerms) {
    const Elements e = r.children(element);
    // Read first because it decides which terms the rest is reported under: on document level an
    // Amount beside "true" is BT-99, beside "false" BT-92. Without a usable value no term fits, so
    // the caller adds nothing.
    const std::optional<bool> isCharge = r.chargeIndicator(e, groupTerms);
    if (!isCharge) return std::nullopt;
    const AllowanceTerms& t = *isCharge ? charge : allowance;
    T ac;
    ac.node = element;
    ac.charge = *isCharge;
    ac.amount = r.cbcAmount(e, "Amount", t.amount);
    ac.baseAmount = r.cbcAmount(e, "BaseAmount", t.base);
    ac.percentage = r.cbcNumber(e, "MultiplierFactorNumeric", t.percentage);
    ac.reason = r.cbc(e, "AllowanceChargeReason", t.reason);
    ac.reasonCode = r.cbc(e, "AllowanceChargeReasonCode", t.reasonCode);
    // Compiled for the document-level type alone; the line-level instantiation drops this block,
    // and with it the use of the null terms.
    if constexpr (std::is_same_v<T, AllowanceCharge>) {
        if (const NodeIndex cat = r.one(e, Ns::Cac, "TaxCategory", t.vatCategory); cat != kNoNode) {
            const Elements c = r.children(cat);
            ac.vatCategory = r.cbc(c, "ID", t.vatCategory);
            ac.vatRate = r.cbcNumber(c, "Percent", t.vatRate);
        }
    }
    return ac;
}

// Fills two groups of the line in one pass, because UBL keeps the line's VAT category inside Item.
// Without an Item both stay as the caller made them.
void readItem(Reader& r, NodeIndex element, Item& item, LineVat& vat) {
    if (element == kNoNode) return;
    item.node = element;
    const Elements e = r.children(element);
    item.description = r.cbc(e, "Description", "BT-154");
    item.name = r.cbc(e, "Name", "BT-153");
    item.buyersId = r.idOf(e, "BuyersItemIdentification", "BT-156");
    item.sellersId = r.idOf(e, "SellersItemIdentification", "BT-155");
    if (const NodeIndex standard = r.one(e, Ns::Cac, "StandardItemIdentification", "BT-157"); standard != kNoNode)
        item.standardId = r.cbcId(r.children(standard), "ID", "BT-157");
    if (const NodeIndex origin = r.one(e, Ns::Cac, "OriginCountry", "BT-159"); origin != kNoNode)
        item.originCountry = r.cbc(r.children(origin), "IdentificationCode", "BT-159");
    for (const NodeIndex cc : e.all(Ns::Cac, "CommodityClassification")) {
        // Classifications may repeat, so the rule of a single element applies within one
        // CommodityClassification, not across them.
        const NodeIndex code = r.one(r.children(cc), Ns::Cbc, "ItemClassificationCode", "BT-158");
        if (code == kNoNode) continue;
        Classification id;
        static_cast<Identifier&>(id) = r.identifier(code, "listID");
        id.schemeVersion = r.attributeText(code, "listVersionID");
        item.classifications.push_back(std::move(id));
    }
    // Two of these leave the line's VAT empty and are recorded under BG-30; the first one does not
    // win.
    if (const NodeIndex cat = r.one(e, Ns::Cac, "ClassifiedTaxCategory", "BG-30"); cat != kNoNode) {
        const Elements c = r.children(cat);
        vat.node = cat;
        vat.category = r.cbc(c, "ID", "BT-151");
        vat.rate = r.cbcNumber(c, "Percent", "BT-152");
    }
    for (const NodeIndex prop : e.all(Ns::Cac, "AdditionalItemProperty")) {
        const Elements p = r.children(prop);
        ItemAttribute a;
        a.node = prop;
        a.name = r.cbc(p, "Name", "BT-160");
        a.value = r.cbc(p, "Value", "BT-161");
        item.attributes.push_back(std::move(a));
    }
}

void readPrice(Reader& r, NodeIndex element, Price& price) {
    if (element == kNoNode) return;
    price.node = element;
    const Elements e = r.children(element);
    price.netPrice = r.cbcAmount(e, "PriceAmount", "BT-146");
    // A missing BaseQuantity stays empty; no default of 1 is filled in, so code that calculates
    // with the price has to handle that case.
    price.baseQuantity = r.quantity(r.one(e, Ns::Cbc, "BaseQuantity", "BT-149"));
    // The price discount is an allowance (ChargeIndicator false) on the price.
    if (const NodeIndex ac = r.one(e, Ns::Cac, "AllowanceCharge", "BT-147"); ac != kNoNode) {
        const Elements a = r.children(ac);
        // An optional equals false only when it holds false, so a missing or unreadable indicator
        // gives neither discount nor gross price, just like a charge. Writing ! instead would let
        // the missing one through.
        if (r.chargeIndicator(a, "BT-147") == false) {
            price.discount = r.cbcAmount(a, "Amount", "BT-147");
            price.grossPrice = r.cbcAmount(a, "BaseAmount", "BT-148");
        }
    }
}

void readLine(Reader& r, NodeIndex element, bool creditNote, InvoiceLine& line) {
    line.node = element;
    const Elements e = r.children(element);
    line.id = r.cbc(e, "ID", "BT-126");
    line.note = r.cbc(e, "Note", "BT-127");
    // The document type matters to a line in this element name alone; the other fields are read
    // the same way for both.
    line.quantity = r.quantity(r.one(e, Ns::Cbc, creditNote ? "CreditedQuantity" : "InvoicedQuantity", "BT-129"));
    line.netAmount = r.cbcAmount(e, "LineExtensionAmount", "BT-131");
    line.accountingReference = r.cbc(e, "AccountingCost", "BT-133");
    if (const NodeIndex p = r.one(e, Ns::Cac, "InvoicePeriod", "BG-26"); p != kNoNode) {
        const Elements pe = r.children(p);
        line.period.node = p;
        line.period.start = r.cbc(pe, "StartDate", "BT-134");
        line.period.end = r.cbc(pe, "EndDate", "BT-135");
    }
    if (const NodeIndex olr = r.one(e, Ns::Cac, "OrderLineReference", "BT-132"); olr != kNoNode)
        line.orderLineReference = r.cbc(r.children(olr), "LineID", "BT-132");
    // A line may refer to several documents, so those of type 130 are picked out before a single
    // one is demanded: one 130 beside another type gives BT-128, two of type 130 give nothing and
    // are recorded.
    std::vector<NodeIndex> objects;
    for (const NodeIndex ref : e.all(Ns::Cac, "DocumentReference"))
        if (r.cbc(r.children(ref), "DocumentTypeCode", "BT-128").text == "130") objects.push_back(ref);
    if (const NodeIndex obj = r.one(objects, "BT-128"); obj != kNoNode)
        line.objectId = r.cbcId(r.children(obj), "ID", "BT-128");
    for (const NodeIndex ac : e.all(Ns::Cac, "AllowanceCharge")) {
        // Allowances and charges share one element name; the flag read from the indicator picks
        // the list, and each list keeps document order.
        auto read = readAllowanceCharge<LineAllowanceCharge>(r, ac, kLineAllowance, kLineCharge, "BG-27");
        if (read) (read->charge ? line.charges : line.allowances).push_back(std::move(*read));
    }
    readItem(r, r.one(e, Ns::Cac, "Item", "BG-31"), line.item, line.vat);
    readPrice(r, r.one(e, Ns::Cac, "Price", "BG-29"), line.price);
}

} // namespace

void readDocumentAllowanceCharges(Reader& r, const Elements& root) {
    Invoice& inv = r.invoice();
    for (const NodeIndex ac : root.all(Ns::Cac, "AllowanceCharge")) {
        auto read = readAllowanceCharge<AllowanceCharge>(r, ac, kDocumentAllowance, kDocumentCharge, "BG-20");
        if (read) (read->charge ? inv.charges : inv.allowances).push_back(std::move(*read));
    }
}

void readLines(Reader& r, const Elements& root, bool creditNote, std::size_t limit) {
    const std::vector<NodeIndex> lines = root.all(Ns::Cac, creditNote ? "CreditNoteLine" : "InvoiceLine");
    Invoice& inv = r.invoice();
    // Taken before the limit applies: with 250 lines and a limit of 100, lineCount is 250 and
    // lines holds 100, so a caller can tell that some were not read.
    inv.lineCount = lines.size();
    // Built in place: a line is large, and an invoice may have tens of thousands.
    inv.lines.resize(std::min(limit, lines.size()));
    // The resize above caps k below lines.size() too, so the same index is valid in both vectors.
    for (std::size_t k = 0; k < inv.lines.size(); ++k) readLine(r, lines[k], creditNote, inv.lines[k]);
}

} // namespace kivora::reading
