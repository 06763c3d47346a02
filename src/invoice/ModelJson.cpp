/*
 * Turns an invoice, given as a value or read from an XML file, into indented JSON keyed by BT and
 * BG term codes. One class walks the invoice and announces containers and text in output order,
 * while the JSON writer keeps a stack of containers and holds back each opening bracket until
 * something is written inside. The walk can therefore begin a keyed group without checking for
 * content, as an empty one leaves no trace. Begins and ends must pair up, and a member or element
 * needs a container on the stack. Values go out as JSON strings, so amounts and quantities keep
 * the model's text.
 */
#include "invoice/ModelJson.h"

#include "base/Files.h"
#include "base/JsonStream.h"
#include "base/Utf8.h"
#include "documents/XmlTree.h"

#include <stdexcept>

namespace kivora {

// ---- the writer ----

void JsonWriter::appendString(std::string& out, std::string_view text) {
    out.push_back('"');
    appendJsonText(out, text);
    out.push_back('"');
}

void JsonWriter::indent(std::size_t depth) {
    out_.push_back('\n');
    out_.append(depth * 2, ' ');
}

// Places the comma and line break before an item of the innermost container. It needs a non-empty
// stack whose top is already opened, which is why member() and element() call open() first.
void JsonWriter::startItem() {
    Frame& top = stack_.back();
    // The comma goes before an item rather than after it, so the last item of a container never
    // leaves a trailing one.
    if (top.count++ > 0) out_.push_back(',');
    indent(stack_.size());
}

// Writes the opening brackets still pending, outermost first. An opened frame never sits above an
// unopened one, so the scan down from the top can stop at the first opened frame. With the root
// open and BG-4 and BG-5 pending, first is 1: BG-4 is written at two spaces, BG-5 at four, and the
// next member lands at six. When the top is already open, the loop does nothing.
void JsonWriter::open() {
    std::size_t first = stack_.size();
    while (first > 0 && !stack_[first - 1].opened) --first;
    for (std::size_t i = first; i < stack_.size(); ++i) {
        Frame& f = stack_[i];
        // The root has no parent, so it gets neither comma nor line break and the output starts
        // directly with its bracket.
        if (i > 0) {
            Frame& parent = stack_[i - 1];
            // The parent counts a child container only here, when it is really written. A group
            // dropped in end() thus never causes a stray comma.
            if (parent.count++ > 0) out_.push_back(',');
            indent(i);
        }
        if (f.hasKey) {
            appendString(out_, f.key);
            out_ += ": ";
        }
        out_.push_back(f.array ? '[' : '{');
        f.opened = true;
    }
}

// Starts an object without a key, for the root or an array element. keepEmpty makes end() write it
// as {} even when nothing was put in, so an array keeps one entry per source item and positions
// still match.
void JsonWriter::beginObject() {
    Frame f;
    f.keepEmpty = true;
    stack_.push_back(std::move(f));
}

// Only records the group. Nothing reaches the output until a member, an element or a kept empty
// object is written at some depth inside it. The parent must be an object, since the key is
// written unconditionally.
void JsonWriter::beginObject(std::string_view key) {
    Frame f;
    f.hasKey = true;
    f.key = std::string(key);
    stack_.push_back(std::move(f));
}

void JsonWriter::beginArray(std::string_view key) {
    Frame f;
    f.array = true;
    f.hasKey = true;
    f.key = std::string(key);
    stack_.push_back(std::move(f));
}

// Closes the innermost container, or discards it if it was never opened. A call on an empty stack
// does nothing.
void JsonWriter::end() {
    if (stack_.empty()) return;
    // This must run before the pop, because open() writes the frames on the stack. It also opens
    // any pending ancestors, so an array holding one empty object still appears.
    if (!stack_.back().opened && stack_.back().keepEmpty) open();
    const Frame top = std::move(stack_.back());
    stack_.pop_back();
    if (!top.opened) return;
    // After the pop the stack size equals the closed container's own depth, which lines the
    // bracket up with the line that opened it. An empty container skips the break and stays on one
    // line as {}.
    if (top.count > 0) indent(stack_.size());
    out_.push_back(top.array ? ']' : '}');
}

void JsonWriter::member(std::string_view key, std::string_view text) {
    open();
    startItem();
    appendString(out_, key);
    out_ += ": ";
    appendString(out_, text);
}

void JsonWriter::element(std::string_view text) {
    open();
    startItem();
    appendString(out_, text);
}

// ---- the model ----

namespace {

// Maps the parts of the model to JSON. The small helpers leave out absent values, and the group
// methods rely on that together with the writer's delayed opening, so they need few checks of
// their own. It keeps a reference to the writer, which must outlive it.
class ModelWriter {
public:
    explicit ModelWriter(JsonWriter& w) : w_(w) {}

    void text(const char* key, const Value& v) {
        if (v.present()) w_.member(key, v.text);
    }
    // Writes into the object the caller has begun, so single identifiers, lists and
    // classifications share one shape. The value is written without a presence test; identifier()
    // makes that test beforehand, while list entries are written as they come.
    void identifierBody(const Identifier& id) {
        w_.member("value", id.text);
        if (id.scheme) w_.member("scheme", *id.scheme);
    }
    void identifier(const char* key, const Identifier& id) {
        if (!id.present()) return;
        w_.beginObject(key);
        identifierBody(id);
        w_.end();
    }
    void identifiers(const char* key, const std::vector<Identifier>& ids) {
        w_.beginArray(key);
        for (const Identifier& id : ids) {
            w_.beginObject();
            identifierBody(id);
            w_.end();
        }
        w_.end();
    }
    void classifications(const char* key, const std::vector<Classification>& ids) {
        w_.beginArray(key);
        for (const Classification& id : ids) {
            w_.beginObject();
            identifierBody(id);
            if (id.schemeVersion) w_.member("schemeVersion", *id.schemeVersion);
            w_.end();
        }
        w_.end();
    }
    void amount(const char* key, const Amount& a) {
        if (!a.present()) return;
        w_.beginObject(key);
        w_.member("value", a.text);
        if (a.currency) w_.member("currency", *a.currency);
        w_.end();
    }
    // The unit travels inside the quantity's object, so there is no separate BT-130 or BT-150 key
    // in the output.
    void quantity(const char* key, const Quantity& q) {
        if (!q.present()) return;
        w_.beginObject(key);
        w_.member("value", q.text);
        if (q.unit) w_.member("unit", *q.unit);
        w_.end();
    }
    // The terms are matched by position, from street to country, so a table in another order would
    // mislabel values without any error. Taking a reference to an array of seven makes the
    // compiler reject a table of another length.
    void address(const char* key, const Address& a, const char* const (&terms)[7]) {
        w_.beginObject(key);
        text(terms[0], a.street);
        text(terms[1], a.additionalStreet);
        text(terms[2], a.addressLine);
        text(terms[3], a.city);
        text(terms[4], a.postCode);
        text(terms[5], a.subdivision);
        text(terms[6], a.country);
        w_.end();
    }
    void contact(const char* key, const Contact& c, const char* const (&terms)[3]) {
        w_.beginObject(key);
        text(terms[0], c.name);
        text(terms[1], c.telephone);
        text(terms[2], c.email);
        w_.end();
    }
    void period(const char* key, const Period& p, const char* start, const char* end) {
        w_.beginObject(key);
        text(start, p.start);
        text(end, p.end);
        w_.end();
    }

    void document(const Invoice& inv);

private:
    void seller(const Seller& s);
    void buyer(const Buyer& b);
    void payments(const Invoice& inv);
    void allowanceCharges(const char* key, const std::vector<AllowanceCharge>& list, bool charge);
    void totals(const Totals& t);
    void vatBreakdown(const std::vector<VatBreakdown>& list);
    void documents(const std::vector<SupportingDocument>& list);
    void lines(const std::vector<InvoiceLine>& list);
    void line(const InvoiceLine& l);

    JsonWriter& w_;
};

// These tables follow the reading order of address() and contact(). The third address code, the
// additional address line, is out of numeric sequence (BT-162 between BT-36 and BT-37), so the
// entries must not be sorted.
constexpr const char* kSellerAddress[7] = {"BT-35", "BT-36", "BT-162", "BT-37", "BT-38", "BT-39", "BT-40"};
constexpr const char* kBuyerAddress[7] = {"BT-50", "BT-51", "BT-163", "BT-52", "BT-53", "BT-54", "BT-55"};
constexpr const char* kRepresentativeAddress[7] = {"BT-64", "BT-65", "BT-164", "BT-66", "BT-67", "BT-68", "BT-69"};
constexpr const char* kDeliveryAddress[7] = {"BT-75", "BT-76", "BT-165", "BT-77", "BT-78", "BT-79", "BT-80"};
constexpr const char* kSellerContact[3] = {"BT-41", "BT-42", "BT-43"};
constexpr const char* kBuyerContact[3] = {"BT-56", "BT-57", "BT-58"};

// Writes the whole invoice as one root object. The call order is the order of keys in the output.
void ModelWriter::document(const Invoice& inv) {
    w_.beginObject();
    text("BT-1", inv.number);
    text("BT-2", inv.issueDate);
    text("BT-3", inv.typeCode);
    text("BT-5", inv.currency);
    text("BT-6", inv.vatCurrency);
    text("BT-7", inv.taxPointDate);
    text("BT-8", inv.taxPointDateCode);
    text("BT-9", inv.dueDate);
    text("BT-10", inv.buyerReference);
    text("BT-11", inv.projectReference);
    text("BT-12", inv.contractReference);
    text("BT-13", inv.purchaseOrderReference);
    text("BT-14", inv.salesOrderReference);
    text("BT-15", inv.receivingAdviceReference);
    text("BT-16", inv.despatchAdviceReference);
    text("BT-17", inv.tenderReference);
    identifier("BT-18", inv.invoicedObject);
    text("BT-19", inv.buyerAccountingReference);
    text("BT-20", inv.paymentTerms);
    w_.beginArray("BT-22");
    // Notes are bare strings in an array, and each entry in the list is written without a presence
    // test.
    for (const Value& note : inv.notes) w_.element(note.text);
    w_.end();
    w_.beginObject("BG-2");
    text("BT-23", inv.processType);
    text("BT-24", inv.customizationId);
    w_.end();
    w_.beginArray("BG-3");
    for (const PrecedingInvoice& p : inv.precedingInvoices) {
        w_.beginObject();
        text("BT-25", p.number);
        text("BT-26", p.issueDate);
        w_.end();
    }
    w_.end();
    seller(inv.seller);
    buyer(inv.buyer);
    w_.beginObject("BG-10");
    text("BT-59", inv.payee.name);
    identifier("BT-60", inv.payee.identifier);
    identifier("BT-61", inv.payee.legalRegistrationId);
    w_.end();
    w_.beginObject("BG-11");
    text("BT-62", inv.taxRepresentative.name);
    text("BT-63", inv.taxRepresentative.vatId);
    address("BG-12", inv.taxRepresentative.address, kRepresentativeAddress);
    w_.end();
    w_.beginObject("BG-13");
    text("BT-70", inv.delivery.partyName);
    identifier("BT-71", inv.delivery.locationId);
    text("BT-72", inv.delivery.date);
    // The invoicing period is stored on the invoice itself but written inside the delivery group.
    // An invoice with a period and no delivery data therefore still gets a BG-13, holding only
    // BG-14.
    period("BG-14", inv.invoicingPeriod, "BT-73", "BT-74");
    address("BG-15", inv.delivery.address, kDeliveryAddress);
    w_.end();
    payments(inv);
    allowanceCharges("BG-20", inv.allowances, false);
    allowanceCharges("BG-21", inv.charges, true);
    totals(inv.totals);
    vatBreakdown(inv.vatBreakdown);
    documents(inv.documents);
    lines(inv.lines);
    w_.end();
}

void ModelWriter::seller(const Seller& s) {
    w_.beginObject("BG-4");
    text("BT-27", s.name);
    text("BT-28", s.tradingName);
    identifiers("BT-29", s.identifiers);
    identifier("BT-30", s.legalRegistrationId);
    text("BT-31", s.vatId);
    text("BT-32", s.taxRegistrationId);
    text("BT-33", s.additionalLegalInfo);
    identifier("BT-34", s.electronicAddress);
    address("BG-5", s.address, kSellerAddress);
    contact("BG-6", s.contact, kSellerContact);
    w_.end();
}

void ModelWriter::buyer(const Buyer& b) {
    w_.beginObject("BG-7");
    text("BT-44", b.name);
    text("BT-45", b.tradingName);
    identifiers("BT-46", b.identifiers);
    identifier("BT-47", b.legalRegistrationId);
    text("BT-48", b.vatId);
    identifier("BT-49", b.electronicAddress);
    address("BG-8", b.address, kBuyerAddress);
    contact("BG-9", b.contact, kBuyerContact);
    w_.end();
}

// Each payment instruction becomes its own object, carrying its own transfers, card and direct
// debit. Whichever of these three has no data disappears, so no choice by means code is needed
// here.
void ModelWriter::payments(const Invoice& inv) {
    w_.beginArray("BG-16");
    for (const PaymentInstructions& p : inv.payments) {
        w_.beginObject();
        text("BT-81", p.meansCode);
        text("BT-82", p.meansText);
        text("BT-83", p.remittanceInformation);
        w_.beginArray("BG-17");
        for (const CreditTransfer& t : p.transfers) {
            w_.beginObject();
            text("BT-84", t.account);
            text("BT-85", t.accountName);
            text("BT-86", t.serviceProvider);
            w_.end();
        }
        w_.end();
        w_.beginObject("BG-18");
        text("BT-87", p.card.number);
        text("BT-88", p.card.holderName);
        w_.end();
        w_.beginObject("BG-19");
        text("BT-89", p.directDebit.mandateReference);
        identifier("BT-90", p.directDebit.creditorId);
        text("BT-91", p.directDebit.debitedAccount);
        w_.end();
        w_.end();
    }
    w_.end();
}

void ModelWriter::allowanceCharges(const char* key, const std::vector<AllowanceCharge>& list, bool charge) {
    // BG-20 BT-92…BT-98, BG-21 BT-99…BT-105, in the same order.
    static constexpr const char* kAllowance[7] = {"BT-92", "BT-93", "BT-94", "BT-95", "BT-96", "BT-97", "BT-98"};
    static constexpr const char* kCharge[7] = {"BT-99", "BT-100", "BT-101", "BT-102", "BT-103", "BT-104", "BT-105"};
    // The key and the flag are passed separately and must agree, as the key names the array and
    // the flag picks the codes inside it. For a charge, t[3] labels the VAT category BT-102; for
    // an allowance, BT-95.
    const char* const* t = charge ? kCharge : kAllowance;
    w_.beginArray(key);
    for (const AllowanceCharge& ac : list) {
        w_.beginObject();
        amount(t[0], ac.amount);
        amount(t[1], ac.baseAmount);
        text(t[2], ac.percentage);
        text(t[3], ac.vatCategory);
        text(t[4], ac.vatRate);
        text(t[5], ac.reason);
        text(t[6], ac.reasonCode);
        w_.end();
    }
    w_.end();
}

void ModelWriter::totals(const Totals& t) {
    w_.beginObject("BG-22");
    amount("BT-106", t.lineTotal);
    amount("BT-107", t.allowanceTotal);
    amount("BT-108", t.chargeTotal);
    amount("BT-109", t.withoutVat);
    amount("BT-110", t.vatTotal);
    amount("BT-111", t.vatTotalAccounting);
    amount("BT-112", t.withVat);
    amount("BT-113", t.prepaid);
    amount("BT-114", t.rounding);
    amount("BT-115", t.payable);
    w_.end();
}

void ModelWriter::vatBreakdown(const std::vector<VatBreakdown>& list) {
    w_.beginArray("BG-23");
    for (const VatBreakdown& b : list) {
        w_.beginObject();
        amount("BT-116", b.taxableAmount);
        amount("BT-117", b.taxAmount);
        text("BT-118", b.category);
        text("BT-119", b.rate);
        text("BT-120", b.exemptionReason);
        text("BT-121", b.exemptionReasonCode);
        w_.end();
    }
    w_.end();
}

void ModelWriter::documents(const std::vector<SupportingDocument>& list) {
    w_.beginArray("BG-24");
    for (const SupportingDocument& d : list) {
        w_.beginObject();
        text("BT-122", d.reference);
        text("BT-123", d.description);
        text("BT-124", d.uri);
        // Only the MIME code and file name of an attachment are written. If it has neither, the
        // group stays unopened and no BT-125 appears.
        if (d.attachment.present()) {
            w_.beginObject("BT-125");
            if (d.attachment.mimeCode) w_.member("mimeCode", *d.attachment.mimeCode);
            if (d.attachment.filename) w_.member("filename", *d.attachment.filename);
            w_.end();
        }
        w_.end();
    }
    w_.end();
}

void ModelWriter::lines(const std::vector<InvoiceLine>& list) {
    w_.beginArray("BG-25");
    for (const InvoiceLine& l : list) line(l);
    w_.end();
}

void ModelWriter::line(const InvoiceLine& l) {
    w_.beginObject();
    text("BT-126", l.id);
    text("BT-127", l.note);
    identifier("BT-128", l.objectId);
    quantity("BT-129", l.quantity);
    amount("BT-131", l.netAmount);
    text("BT-132", l.orderLineReference);
    text("BT-133", l.accountingReference);
    period("BG-26", l.period, "BT-134", "BT-135");
    // The allowance pass comes first, so BG-27 precedes BG-28. These tables have five codes
    // because no VAT category or rate is written per line allowance or charge. The indexes
    // therefore differ from those in allowanceCharges(): here t[3] is the reason, BT-139 or
    // BT-144.
    for (const bool charge : {false, true}) {
        static constexpr const char* kAllowance[5] = {"BT-136", "BT-137", "BT-138", "BT-139", "BT-140"};
        static constexpr const char* kCharge[5] = {"BT-141", "BT-142", "BT-143", "BT-144", "BT-145"};
        const char* const* t = charge ? kCharge : kAllowance;
        w_.beginArray(charge ? "BG-28" : "BG-27");
        for (const LineAllowanceCharge& ac : charge ? l.charges : l.allowances) {
            w_.beginObject();
            amount(t[0], ac.amount);
            amount(t[1], ac.baseAmount);
            text(t[2], ac.percentage);
            text(t[3], ac.reason);
            text(t[4], ac.reasonCode);
            w_.end();
        }
        w_.end();
    }
    w_.beginObject("BG-29");
    amount("BT-146", l.price.netPrice);
    amount("BT-147", l.price.discount);
    amount("BT-148", l.price.grossPrice);
    quantity("BT-149", l.price.baseQuantity);
    w_.end();
    w_.beginObject("BG-30");
    text("BT-151", l.vat.category);
    text("BT-152", l.vat.rate);
    w_.end();
    const Item& item = l.item;
    w_.beginObject("BG-31");
    text("BT-153", item.name);
    text("BT-154", item.description);
    text("BT-155", item.sellersId);
    text("BT-156", item.buyersId);
    identifier("BT-157", item.standardId);
    classifications("BT-158", item.classifications);
    text("BT-159", item.originCountry);
    w_.beginArray("BG-32");
    for (const ItemAttribute& a : item.attributes) {
        w_.beginObject();
        text("BT-160", a.name);
        text("BT-161", a.value);
        w_.end();
    }
    // Three containers close in turn: the attribute array BG-32, the item group BG-31 and the line
    // object itself.
    w_.end();
    w_.end();
    w_.end();
}

} // namespace

// The writer appends to this string, and document() closes the root before it returns, so the text
// is complete when the final newline is added. An invoice with no values and empty lists gives {}
// and a newline.
std::string modelJson(const Invoice& invoice) {
    std::string out;
    JsonWriter w(out);
    ModelWriter(w).document(invoice);
    out.push_back('\n');
    return out;
}

// Reads, parses and converts one file. It throws when parsing fails or the result is not UBL, and
// both messages start with the file path.
std::string dumpModelFile(const std::filesystem::path& file) {
    const std::string bytes = readFileBytes(file);
    XmlTree tree;
    // Only parsing is wrapped, to put the path in front of the parser's message; the caller sees a
    // runtime_error whatever standard exception was thrown. Errors from reading the file or
    // building the invoice pass through unchanged.
    try {
        tree = XmlTree::parse(bytes);
    } catch (const std::exception& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
    const Invoice invoice = readInvoice(tree);
    // The kind of document is asked of the finished invoice, so well-formed XML of another kind is
    // refused here and not by the parser.
    if (!invoice.isUbl())
        throw std::runtime_error(file.string() + ": not a UBL invoice or credit note");
    return modelJson(invoice);
}

} // namespace kivora
