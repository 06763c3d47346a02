// The UBL syntax binding of EN 16931 on document level: header terms,
// references, parties, delivery, payment, VAT totals and totals. Lines and
// allowances/charges are in InvoiceLines.cpp.

#include "invoice/ReaderSupport.h"

#include <algorithm>
#include <utility>

namespace kivora {

// Copies the text into storage and returns a view of the copy. Growing chunks_ moves the pointers
// but not the characters they own, so views handed out earlier stay valid for as long as this
// object lives.
std::string_view InvoiceText::add(std::string_view text) {
    if (text.empty()) return {};
    // Comparing with the space left, not adding sizes, cannot overflow, as used_ never exceeds
    // capacity_. With 65,000 of 65,536 bytes used, a text of 1,000 does not fit in the remaining
    // 536: it opens a new chunk and those 536 bytes stay unused.
    if (text.size() > capacity_ - used_) {
        // Chunks of 64 KiB; a longer text gets a chunk of its own.
        constexpr std::size_t kChunk = 64 * 1024;
        const std::size_t size = std::max(kChunk, text.size());
        chunks_.push_back(std::make_unique<char[]>(size));
        used_ = 0;
        capacity_ = size;
    }
    // Writing happens in the last chunk only, which used_ and capacity_ describe; earlier chunks
    // are not filled up later.
    char* at = chunks_.back().get() + used_;
    std::copy(text.begin(), text.end(), at);
    used_ += text.size();
    return {at, text.size()};
}

namespace reading {

// Strips the four characters XML counts as white space, independent of the locale. Blanks inside
// the text stay: " a b " gives "a b", and a text of blanks alone gives an empty view. The result
// points into the argument, so it lives no longer than that.
std::string_view trimXml(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

// Indexes the child elements once, so that the many lookups by name on one parent need not walk
// the tree again. A missing parent gives an empty index, in which every lookup finds nothing.
Elements::Elements(const XmlTree& tree, NodeIndex parent) {
    if (parent == kNoNode) return;
    entries_.reserve(static_cast<std::size_t>(tree.childCount(parent)));
    for (NodeIndex c = tree.firstChild(parent); c != kNoNode; c = tree.nextSibling(c)) {
        if (tree.kind(c) != XmlNodeKind::Element) continue;
        // Names are matched by namespace URI, not by prefix, so a document may bind any prefix it
        // likes. Elements of a foreign namespace are kept as Other and cannot be mistaken for a
        // UBL element with the same local name.
        const std::string_view uri = tree.namespaceUri(c);
        const Ns ns = uri == kCbcNs ? Ns::Cbc : (uri == kCacNs ? Ns::Cac : Ns::Other);
        entries_.push_back({c, ns, tree.localName(c)});
    }
}

std::vector<NodeIndex> Elements::all(Ns ns, std::string_view local) const {
    std::vector<NodeIndex> found;
    for (const Entry& e : entries_)
        if (e.ns == ns && e.local == local) found.push_back(e.node);
    return found;
}

// Finds an element that may occur once. If it occurs more often there is no telling which one
// counts, so none is used: the caller gets the same kNoNode as for an absent element, and the
// difference is kept in leftOut.
NodeIndex Reader::one(const Elements& in, Ns ns, std::string_view local, std::string_view term) {
    NodeIndex found = kNoNode;
    for (const Elements::Entry& e : in.entries_) {
        if (e.ns != ns || e.local != local) continue;
        if (found != kNoNode) {
            // Collects the whole set again, so a third or fourth occurrence is recorded as well,
            // and returns at once, so one lookup adds one record.
            leaveOut(term, in.all(ns, local));
            return kNoNode;
        }
        found = e.node;
    }
    return found;
}

// The same rule for candidates the caller has already selected by content, such as references of
// one type code. An empty list is simply absent and records nothing.
NodeIndex Reader::one(const std::vector<NodeIndex>& found, std::string_view term) {
    if (found.size() == 1) return found[0];
    if (found.size() > 1) leaveOut(term, found);
    return kNoNode;
}

void Reader::leaveOut(std::string_view term, std::vector<NodeIndex> nodes) {
    // The term is copied into a string of its own, so the caller's view need not outlive the call.
    invoice_.leftOut.push_back({std::string(term), std::move(nodes)});
}

// The base of the typed readers below: each starts from this node and trimmed text and adds its
// own part. An element that is there but blank still gets its node, with empty text, which keeps
// it apart from a missing one.
Value Reader::value(NodeIndex element) {
    Value v;
    if (element == kNoNode) return v;
    v.node = element;
    v.text = text_.add(trimXml(tree_.text(element)));
    return v;
}

// Nothing means that the attribute or its element is absent; an attribute present but blank gives
// an empty view instead. Callers rely on the first case to pass a missing element straight in.
std::optional<std::string_view> Reader::attributeText(NodeIndex element, std::string_view name) {
    if (element == kNoNode) return std::nullopt;
    const auto a = tree_.attribute(element, name);
    if (!a) return std::nullopt;
    return text_.add(trimXml(*a));
}

// An attribute as a value in its own right, such as the payment means name. The node is that of
// the element carrying it, set only when the attribute exists.
Value Reader::attributeValue(NodeIndex element, std::string_view name) {
    Value v;
    if (const auto text = attributeText(element, name)) {
        v.node = element;
        v.text = *text;
    }
    return v;
}

Identifier Reader::identifier(NodeIndex element, std::string_view schemeAttribute) {
    Identifier id;
    // Assigns just the Value part of the object, leaving the derived fields to be set next;
    // number, amount and quantity are built up the same way.
    static_cast<Value&>(id) = value(element);
    id.scheme = attributeText(element, schemeAttribute);
    return id;
}

Number Reader::number(NodeIndex element) {
    Number n;
    static_cast<Value&>(n) = value(element);
    // The written text is kept beside the parsed number, so a text that is no number can still be
    // shown as it stands.
    if (n.present()) n.number = Decimal::parse(n.text);
    return n;
}

Amount Reader::amount(NodeIndex element) {
    Amount a;
    static_cast<Number&>(a) = number(element);
    // Currency and unit are taken as written, without a check against the document currency or a
    // code list.
    a.currency = attributeText(element, "currencyID");
    return a;
}

Quantity Reader::quantity(NodeIndex element) {
    Quantity q;
    static_cast<Number&>(q) = number(element);
    q.unit = attributeText(element, "unitCode");
    return q;
}

// For references UBL wraps in an aggregate with an ID inside. Both steps report under the same
// term, and a repeated aggregate gives an empty value even when the IDs agree.
Value Reader::idOf(const Elements& in, std::string_view aggregate, std::string_view term) {
    const NodeIndex a = one(in, Ns::Cac, aggregate, term);
    if (a == kNoNode) return {};
    return cbc(children(a), "ID", term);
}

// Accepts the four spellings of an XML Schema boolean. Case counts, so "TRUE" gives nothing, as
// does a missing element; callers must treat that as a third outcome and not as false.
std::optional<bool> Reader::chargeIndicator(const Elements& in, std::string_view term) {
    const Value v = cbc(in, "ChargeIndicator", term);
    if (v.text == "true" || v.text == "1") return true;
    if (v.text == "false" || v.text == "0") return false;
    return std::nullopt;
}

} // namespace reading

namespace {

using namespace reading;

// The terms of one kind of address (BG-5, BG-8, BG-12, BG-15).
struct TermIds {
    // The order here is that of the initialisers below, which list the identifiers by position.
    const char* street;
    const char* additionalStreet;
    const char* line;
    const char* city;
    const char* postCode;
    const char* subdivision;
    const char* country;
};

// BT-162 stands third because the extra address line follows the two streets in the struct; its
// number is out of sequence with its neighbours.
constexpr TermIds kSellerAddress{"BT-35", "BT-36", "BT-162", "BT-37", "BT-38", "BT-39", "BT-40"};
constexpr TermIds kBuyerAddress{"BT-50", "BT-51", "BT-163", "BT-52", "BT-53", "BT-54", "BT-55"};
constexpr TermIds kRepresentativeAddress{"BT-64", "BT-65", "BT-164", "BT-66", "BT-67", "BT-68", "BT-69"};
constexpr TermIds kDeliveryAddress{"BT-75", "BT-76", "BT-165", "BT-77", "BT-78", "BT-79", "BT-80"};

// One reader serves the four addresses; only the reported terms differ. A missing element gives an
// address without a node, so callers can pass the result of a lookup without testing it.
Address readAddress(Reader& r, NodeIndex element, const TermIds& t) {
    Address a;
    if (element == kNoNode) return a;
    a.node = element;
    const Elements e = r.children(element);
    a.street = r.cbc(e, "StreetName", t.street);
    a.additionalStreet = r.cbc(e, "AdditionalStreetName", t.additionalStreet);
    if (const NodeIndex line = r.one(e, Ns::Cac, "AddressLine", t.line); line != kNoNode)
        a.addressLine = r.cbc(r.children(line), "Line", t.line);
    a.city = r.cbc(e, "CityName", t.city);
    a.postCode = r.cbc(e, "PostalZone", t.postCode);
    a.subdivision = r.cbc(e, "CountrySubentity", t.subdivision);
    if (const NodeIndex country = r.one(e, Ns::Cac, "Country", t.country); country != kNoNode)
        a.country = r.cbc(r.children(country), "IdentificationCode", t.country);
    return a;
}

// Terms come in the order name, telephone, e-mail. Taking the array by reference fixes its length
// at three, so a list of another length does not compile.
Contact readContact(Reader& r, NodeIndex element, const char* const (&terms)[3]) {
    Contact c;
    if (element == kNoNode) return c;
    c.node = element;
    const Elements e = r.children(element);
    c.name = r.cbc(e, "Name", terms[0]);
    c.telephone = r.cbc(e, "Telephone", terms[1]);
    c.email = r.cbc(e, "ElectronicMail", terms[2]);
    return c;
}

// PartyName/Name.
Value partyName(Reader& r, const Elements& party, const char* term) {
    const NodeIndex name = r.one(party, Ns::Cac, "PartyName", term);
    if (name == kNoNode) return {};
    return r.cbc(r.children(name), "Name", term);
}

// Every PartyIdentification/ID, split into the SEPA creditor identifiers and the rest.
void partyIdentifiers(Reader& r, const Elements& party, const char* term, std::vector<Identifier>& others,
                      std::vector<Identifier>& sepa) {
    // Identifiers may repeat, so each PartyIdentification is read on its own and order is kept.
    // The two output lists may be the same vector, as for the buyer, where the scheme then makes
    // no difference.
    for (const NodeIndex pi : party.all(Ns::Cac, "PartyIdentification")) {
        Identifier id = r.cbcId(r.children(pi), "ID", term);
        if (!id.present()) continue;
        // SEPA identifiers belong to the direct debit (BT-90), not to the party's own identifiers,
        // so they are diverted here for readInvoice to settle.
        if (id.scheme && *id.scheme == "SEPA") sepa.push_back(std::move(id));
        else others.push_back(std::move(id));
    }
}

// The CompanyID of the PartyTaxScheme whose TaxScheme/ID is VAT, and of the one
// with another scheme (BT-31 / BT-32 for the seller).
struct TaxSchemeIds {
    Value vat;
    Value other;
};

// Sorts the CompanyID elements by scheme first and demands a single one per group afterwards. A
// VAT number and one tax registration thus stand side by side, while two VAT numbers leave vat
// empty and are recorded under vatTerm.
TaxSchemeIds partyTaxSchemes(Reader& r, const Elements& party, const char* vatTerm, const char* otherTerm) {
    std::vector<NodeIndex> vat, other;
    for (const NodeIndex pts : party.all(Ns::Cac, "PartyTaxScheme")) {
        const Elements e = r.children(pts);
        const NodeIndex company = r.one(e, Ns::Cbc, "CompanyID", vatTerm);
        if (company == kNoNode) continue;
        // Stays empty when TaxScheme or its ID is missing, and the number then counts as one of
        // another scheme, not as a VAT number.
        std::string_view scheme;
        if (const NodeIndex ts = r.one(e, Ns::Cac, "TaxScheme", vatTerm); ts != kNoNode)
            scheme = r.value(r.one(r.children(ts), Ns::Cbc, "ID", vatTerm)).text;
        (scheme == "VAT" ? vat : other).push_back(company);
    }
    TaxSchemeIds ids;
    ids.vat = r.value(r.one(vat, vatTerm));
    // Buyer and tax representative have no term for a second number and pass null. The test also
    // keeps that null from being turned into a string_view, which is undefined behaviour.
    if (otherTerm) ids.other = r.value(r.one(other, otherTerm));
    return ids;
}

void readSeller(Reader& r, const Elements& root, std::vector<Identifier>& sepa) {
    const NodeIndex asp = r.one(root, Ns::Cac, "AccountingSupplierParty", "BG-4");
    if (asp == kNoNode) return;
    const NodeIndex partyNode = r.one(r.children(asp), Ns::Cac, "Party", "BG-4");
    Seller& s = r.invoice().seller;
    // Set before the Party is checked: a supplier element without a Party still leaves a seller
    // with a node, but with no other field filled.
    s.node = asp;
    if (partyNode == kNoNode) return;
    const Elements party = r.children(partyNode);
    s.electronicAddress = r.cbcId(party, "EndpointID", "BT-34");
    partyIdentifiers(r, party, "BT-29", s.identifiers, sepa);
    s.tradingName = partyName(r, party, "BT-28");
    s.address = readAddress(r, r.one(party, Ns::Cac, "PostalAddress", "BG-5"), kSellerAddress);
    const TaxSchemeIds tax = partyTaxSchemes(r, party, "BT-31", "BT-32");
    s.vatId = tax.vat;
    s.taxRegistrationId = tax.other;
    // The seller's name (BT-27) is the registration name of the legal entity. PartyName is the
    // trading name (BT-28) and does not step in when the legal entity is missing.
    if (const NodeIndex le = r.one(party, Ns::Cac, "PartyLegalEntity", "BT-27"); le != kNoNode) {
        const Elements e = r.children(le);
        s.name = r.cbc(e, "RegistrationName", "BT-27");
        s.legalRegistrationId = r.cbcId(e, "CompanyID", "BT-30");
        s.additionalLegalInfo = r.cbc(e, "CompanyLegalForm", "BT-33");
    }
    static const char* const contactTerms[3] = {"BT-41", "BT-42", "BT-43"};
    s.contact = readContact(r, r.one(party, Ns::Cac, "Contact", "BG-6"), contactTerms);
}

void readBuyer(Reader& r, const Elements& root) {
    const NodeIndex acp = r.one(root, Ns::Cac, "AccountingCustomerParty", "BG-7");
    if (acp == kNoNode) return;
    // Supplier and customer wrap their details in a nested Party; the payee and the tax
    // representative further down carry them directly.
    const NodeIndex partyNode = r.one(r.children(acp), Ns::Cac, "Party", "BG-7");
    Buyer& b = r.invoice().buyer;
    b.node = acp;
    if (partyNode == kNoNode) return;
    const Elements party = r.children(partyNode);
    b.electronicAddress = r.cbcId(party, "EndpointID", "BT-49");
    // Every buyer identifier is BT-46, whatever its scheme.
    partyIdentifiers(r, party, "BT-46", b.identifiers, b.identifiers);
    b.tradingName = partyName(r, party, "BT-45");
    b.address = readAddress(r, r.one(party, Ns::Cac, "PostalAddress", "BG-8"), kBuyerAddress);
    // Null for the second term: a number under another scheme than VAT is dropped without a
    // record.
    b.vatId = partyTaxSchemes(r, party, "BT-48", nullptr).vat;
    if (const NodeIndex le = r.one(party, Ns::Cac, "PartyLegalEntity", "BT-44"); le != kNoNode) {
        const Elements e = r.children(le);
        b.name = r.cbc(e, "RegistrationName", "BT-44");
        b.legalRegistrationId = r.cbcId(e, "CompanyID", "BT-47");
    }
    static const char* const contactTerms[3] = {"BT-56", "BT-57", "BT-58"};
    b.contact = readContact(r, r.one(party, Ns::Cac, "Contact", "BG-9"), contactTerms);
}

void readPayee(Reader& r, const Elements& root, std::vector<Identifier>& sepa) {
    const NodeIndex pp = r.one(root, Ns::Cac, "PayeeParty", "BG-10");
    if (pp == kNoNode) return;
    Payee& p = r.invoice().payee;
    p.node = pp;
    const Elements party = r.children(pp);
    p.name = partyName(r, party, "BT-59");
    // Collected in a list first, because the term allows one identifier while the element may
    // repeat. SEPA ones have left the count by then: one plain and one SEPA identifier give BT-60
    // and a creditor identifier, not a conflict.
    std::vector<Identifier> ids;
    partyIdentifiers(r, party, "BT-60", ids, sepa);
    if (ids.size() == 1) p.identifier = std::move(ids[0]);
    else if (ids.size() > 1) {
        std::vector<NodeIndex> nodes;
        for (const Identifier& id : ids) nodes.push_back(id.node);
        r.leaveOut("BT-60", std::move(nodes));
    }
    if (const NodeIndex le = r.one(party, Ns::Cac, "PartyLegalEntity", "BT-61"); le != kNoNode)
        p.legalRegistrationId = r.cbcId(r.children(le), "CompanyID", "BT-61");
}

void readTaxRepresentative(Reader& r, const Elements& root) {
    const NodeIndex trp = r.one(root, Ns::Cac, "TaxRepresentativeParty", "BG-11");
    if (trp == kNoNode) return;
    TaxRepresentative& t = r.invoice().taxRepresentative;
    t.node = trp;
    const Elements party = r.children(trp);
    t.name = partyName(r, party, "BT-62");
    t.vatId = partyTaxSchemes(r, party, "BT-63", nullptr).vat;
    t.address = readAddress(r, r.one(party, Ns::Cac, "PostalAddress", "BG-12"), kRepresentativeAddress);
}

void readDelivery(Reader& r, const Elements& root) {
    Invoice& inv = r.invoice();
    // A repeated Delivery is left out whole under BG-13, so date, location and party cannot be
    // mixed from two deliveries.
    if (const NodeIndex d = r.one(root, Ns::Cac, "Delivery", "BG-13"); d != kNoNode) {
        inv.delivery.node = d;
        const Elements e = r.children(d);
        inv.delivery.date = r.cbc(e, "ActualDeliveryDate", "BT-72");
        if (const NodeIndex loc = r.one(e, Ns::Cac, "DeliveryLocation", "BT-71"); loc != kNoNode) {
            const Elements le = r.children(loc);
            inv.delivery.locationId = r.cbcId(le, "ID", "BT-71");
            inv.delivery.address = readAddress(r, r.one(le, Ns::Cac, "Address", "BG-15"), kDeliveryAddress);
        }
        if (const NodeIndex party = r.one(e, Ns::Cac, "DeliveryParty", "BT-70"); party != kNoNode)
            inv.delivery.partyName = partyName(r, r.children(party), "BT-70");
    }
    if (const NodeIndex p = r.one(root, Ns::Cac, "InvoicePeriod", "BG-14"); p != kNoNode) {
        inv.invoicingPeriod.node = p;
        const Elements e = r.children(p);
        inv.invoicingPeriod.start = r.cbc(e, "StartDate", "BT-73");
        inv.invoicingPeriod.end = r.cbc(e, "EndDate", "BT-74");
        // The tax point date code (BT-8) sits inside InvoicePeriod in UBL although it is no part
        // of the period, so it is lost too when the period is repeated.
        inv.taxPointDateCode = r.cbc(e, "DescriptionCode", "BT-8");
    }
}

void readPayments(Reader& r, const Elements& root, bool creditNote) {
    Invoice& inv = r.invoice();
    // A credit note has its due date inside PaymentMeans, where an invoice has it at the top.
    // Dates are gathered over all the means and judged together after the loop.
    std::vector<NodeIndex> dueDates;
    for (const NodeIndex pm : root.all(Ns::Cac, "PaymentMeans")) {
        const Elements e = r.children(pm);
        PaymentInstructions p;
        p.node = pm;
        const NodeIndex code = r.one(e, Ns::Cbc, "PaymentMeansCode", "BT-81");
        // The code element is looked up once, since it carries two terms: its text is BT-81 and
        // its name attribute the description beside it.
        p.meansCode = r.value(code);
        p.meansText = r.attributeValue(code, "name");
        p.remittanceInformation = r.cbc(e, "PaymentID", "BT-83");
        // Accounts may repeat within one PaymentMeans, and each becomes a credit transfer of its
        // own.
        for (const NodeIndex account : e.all(Ns::Cac, "PayeeFinancialAccount")) {
            const Elements a = r.children(account);
            CreditTransfer t;
            t.node = account;
            t.account = r.cbc(a, "ID", "BT-84");
            t.accountName = r.cbc(a, "Name", "BT-85");
            if (const NodeIndex branch = r.one(a, Ns::Cac, "FinancialInstitutionBranch", "BT-86"); branch != kNoNode)
                t.serviceProvider = r.cbc(r.children(branch), "ID", "BT-86");
            p.transfers.push_back(std::move(t));
        }
        if (const NodeIndex card = r.one(e, Ns::Cac, "CardAccount", "BG-18"); card != kNoNode) {
            const Elements c = r.children(card);
            p.card.node = card;
            p.card.number = r.cbc(c, "PrimaryAccountNumberID", "BT-87");
            p.card.holderName = r.cbc(c, "HolderName", "BT-88");
        }
        // The creditor identifier is not part of the mandate in UBL; readInvoice adds it once the
        // parties and payments have been read.
        if (const NodeIndex mandate = r.one(e, Ns::Cac, "PaymentMandate", "BG-19"); mandate != kNoNode) {
            const Elements m = r.children(mandate);
            p.directDebit.node = mandate;
            p.directDebit.mandateReference = r.cbc(m, "ID", "BT-89");
            p.directDebit.debitedAccount = r.idOf(m, "PayerFinancialAccount", "BT-91");
        }
        if (creditNote)
            for (const NodeIndex due : e.all(Ns::Cbc, "PaymentDueDate")) dueDates.push_back(due);
        inv.payments.push_back(std::move(p));
    }
    // Guarded because readHeader has already set an invoice's due date, which an empty list here
    // would wipe. Two dates count as two, even when they are equal, and are recorded under BT-9.
    if (creditNote) inv.dueDate = r.value(r.one(dueDates, "BT-9"));
    if (const NodeIndex terms = r.one(root, Ns::Cac, "PaymentTerms", "BT-20"); terms != kNoNode)
        inv.paymentTerms = r.cbc(r.children(terms), "Note", "BT-20");
}

// BT-110 and BG-23 come from the TaxTotal in the document currency, BT-111 from
// the one in the VAT accounting currency. When the two currencies are the same,
// the TaxTotal with a breakdown is the document's. A single TaxTotal whose
// currency matches neither is still the document's.
void readTaxTotals(Reader& r, const Elements& root) {
    Invoice& inv = r.invoice();
    // What is needed to tell the tax totals apart, gathered before choosing, as the choice depends
    // on how many there are.
    struct Candidate {
        NodeIndex node;
        NodeIndex amount;
        std::string_view currency;
        bool hasBreakdown;
    };
    std::vector<Candidate> all;
    for (const NodeIndex tt : root.all(Ns::Cac, "TaxTotal")) {
        const Elements e = r.children(tt);
        const NodeIndex amount = r.one(e, Ns::Cbc, "TaxAmount", "BT-110");
        // A missing TaxAmount or currencyID gives an empty currency, which puts the candidate
        // among the unmatched unless one of the currency codes is blank as well.
        all.push_back({tt, amount, r.attributeText(amount, "currencyID").value_or(std::string_view()),
                       !e.all(Ns::Cac, "TaxSubtotal").empty()});
    }
    const std::string_view documentCurrency = inv.currency.text;
    // True only when an accounting currency is given and differs. With document currency EUR and
    // accounting currency SEK, the total in SEK goes to accounting and the one in EUR to document.
    const bool accountingApart = inv.vatCurrency.present() && inv.vatCurrency.text != documentCurrency;
    // These lists point into the vector above, which must not grow from here on.
    std::vector<const Candidate*> document, accounting, unmatched;
    for (const Candidate& c : all) {
        if (accountingApart && c.currency == inv.vatCurrency.text) accounting.push_back(&c);
        else if (inv.currency.present() && c.currency == documentCurrency) {
            // Same currency twice: of two totals in EUR, the one without subtotals is the
            // accounting total. With one total or three there is no such pair, and each counts as
            // the document's.
            if (inv.vatCurrency.present() && !accountingApart && !c.hasBreakdown && all.size() == 2)
                accounting.push_back(&c);
            else document.push_back(&c);
        } else unmatched.push_back(&c);
    }
    // Lets a lone total with a missing or different currency stand in. With several totals an
    // unmatched one is ignored.
    if (document.empty() && unmatched.size() == 1 && all.size() == 1) document = unmatched;
    const auto nodesOf = [](const std::vector<const Candidate*>& list) {
        std::vector<NodeIndex> nodes;
        for (const Candidate* c : list) nodes.push_back(c->node);
        return nodes;
    };
    if (document.size() > 1) r.leaveOut("BT-110", nodesOf(document));
    if (accounting.size() > 1) r.leaveOut("BT-111", nodesOf(accounting));
    // Settled before the return below, so the accounting total survives when the document's own is
    // ambiguous or absent.
    if (accounting.size() == 1) inv.totals.vatTotalAccounting = r.amount(accounting[0]->amount);
    // The breakdown goes with the chosen total: without a single one no subtotals are read either,
    // since they could belong to different totals.
    if (document.size() != 1) return;
    inv.totals.vatTotal = r.amount(document[0]->amount);
    for (const NodeIndex st : r.children(document[0]->node).all(Ns::Cac, "TaxSubtotal")) {
        const Elements e = r.children(st);
        VatBreakdown b;
        b.node = st;
        b.taxableAmount = r.cbcAmount(e, "TaxableAmount", "BT-116");
        b.taxAmount = r.cbcAmount(e, "TaxAmount", "BT-117");
        // The category is BT-118 and holds rate and exemption as well. Without it the row is still
        // added with its two amounts.
        if (const NodeIndex cat = r.one(e, Ns::Cac, "TaxCategory", "BT-118"); cat != kNoNode) {
            const Elements c = r.children(cat);
            b.category = r.cbc(c, "ID", "BT-118");
            b.rate = r.cbcNumber(c, "Percent", "BT-119");
            b.exemptionReason = r.cbc(c, "TaxExemptionReason", "BT-120");
            b.exemptionReasonCode = r.cbc(c, "TaxExemptionReasonCode", "BT-121");
        }
        inv.vatBreakdown.push_back(std::move(b));
    }
}

void readTotals(Reader& r, const Elements& root) {
    Totals& t = r.invoice().totals;
    const NodeIndex lmt = r.one(root, Ns::Cac, "LegalMonetaryTotal", "BG-22");
    if (lmt == kNoNode) return;
    // This node stands for LegalMonetaryTotal alone. The VAT totals in the same struct come from
    // readTaxTotals and may be filled while it is unset.
    t.node = lmt;
    const Elements e = r.children(lmt);
    t.lineTotal = r.cbcAmount(e, "LineExtensionAmount", "BT-106");
    t.allowanceTotal = r.cbcAmount(e, "AllowanceTotalAmount", "BT-107");
    t.chargeTotal = r.cbcAmount(e, "ChargeTotalAmount", "BT-108");
    t.withoutVat = r.cbcAmount(e, "TaxExclusiveAmount", "BT-109");
    t.withVat = r.cbcAmount(e, "TaxInclusiveAmount", "BT-112");
    t.prepaid = r.cbcAmount(e, "PrepaidAmount", "BT-113");
    t.rounding = r.cbcAmount(e, "PayableRoundingAmount", "BT-114");
    t.payable = r.cbcAmount(e, "PayableAmount", "BT-115");
}

// AdditionalDocumentReference: type 130 is the invoiced object (BT-18), in a
// credit note type 50 is the project (BT-11); every other one is BG-24.
void readDocumentReferences(Reader& r, const Elements& root, bool creditNote) {
    Invoice& inv = r.invoice();
    // References of a special type are set aside during the loop and judged after it, when it is
    // known whether there is more than one.
    std::vector<NodeIndex> objects, projects;
    for (const NodeIndex adr : root.all(Ns::Cac, "AdditionalDocumentReference")) {
        const Elements e = r.children(adr);
        const Value type = r.cbc(e, "DocumentTypeCode", "BG-24");
        // In an invoice type 50 has no special meaning here, so such a reference stays a
        // supporting document.
        if (type.text == "130" || (creditNote && type.text == "50")) {
            (type.text == "130" ? objects : projects).push_back(adr);
            continue;
        }
        SupportingDocument d;
        d.node = adr;
        d.reference = r.cbc(e, "ID", "BT-122");
        d.typeCode = type;
        d.description = r.cbc(e, "DocumentDescription", "BT-123");
        if (const NodeIndex att = r.one(e, Ns::Cac, "Attachment", "BT-125"); att != kNoNode) {
            const Elements a = r.children(att);
            if (const NodeIndex bin = r.one(a, Ns::Cbc, "EmbeddedDocumentBinaryObject", "BT-125"); bin != kNoNode) {
                // The embedded content itself is not copied into the text storage, as it may be
                // large; the node leads back to it in the tree.
                d.attachment.node = bin;
                d.attachment.mimeCode = r.attributeText(bin, "mimeCode");
                d.attachment.filename = r.attributeText(bin, "filename");
            }
            if (const NodeIndex ext = r.one(a, Ns::Cac, "ExternalReference", "BT-124"); ext != kNoNode)
                d.uri = r.cbc(r.children(ext), "URI", "BT-124");
        }
        inv.documents.push_back(std::move(d));
    }
    // Two objects of type 130 give no BT-18. They do not fall back to the supporting documents,
    // but are recorded as left out.
    if (const NodeIndex obj = r.one(objects, "BT-18"); obj != kNoNode)
        inv.invoicedObject = r.cbcId(r.children(obj), "ID", "BT-18");
    if (creditNote) {
        if (const NodeIndex project = r.one(projects, "BT-11"); project != kNoNode)
            inv.projectReference = r.cbc(r.children(project), "ID", "BT-11");
    } else {
        // An invoice has an element of its own for the project, so the reference list is not
        // consulted for it.
        inv.projectReference = r.idOf(root, "ProjectReference", "BT-11");
    }
}

void readHeader(Reader& r, const Elements& root, bool creditNote) {
    Invoice& inv = r.invoice();
    inv.customizationId = r.cbc(root, "CustomizationID", "BT-24");
    inv.processType = r.cbc(root, "ProfileID", "BT-23");
    inv.number = r.cbc(root, "ID", "BT-1");
    inv.issueDate = r.cbc(root, "IssueDate", "BT-2");
    // For a credit note the field is left to readPayments, which finds the date in PaymentMeans.
    if (!creditNote) inv.dueDate = r.cbc(root, "DueDate", "BT-9");
    inv.typeCode = r.cbc(root, creditNote ? "CreditNoteTypeCode" : "InvoiceTypeCode", "BT-3");
    for (const NodeIndex note : root.all(Ns::Cbc, "Note")) inv.notes.push_back(r.value(note));
    inv.taxPointDate = r.cbc(root, "TaxPointDate", "BT-7");
    // Both currencies must be read before readTaxTotals, which compares the tax totals with them.
    inv.currency = r.cbc(root, "DocumentCurrencyCode", "BT-5");
    inv.vatCurrency = r.cbc(root, "TaxCurrencyCode", "BT-6");
    inv.buyerAccountingReference = r.cbc(root, "AccountingCost", "BT-19");
    inv.buyerReference = r.cbc(root, "BuyerReference", "BT-10");
    if (const NodeIndex order = r.one(root, Ns::Cac, "OrderReference", "BT-13"); order != kNoNode) {
        const Elements e = r.children(order);
        inv.purchaseOrderReference = r.cbc(e, "ID", "BT-13");
        inv.salesOrderReference = r.cbc(e, "SalesOrderID", "BT-14");
    }
    // An invoice may refer to several earlier ones. Each BillingReference is one entry, and one
    // without an InvoiceDocumentReference is passed over.
    for (const NodeIndex billing : root.all(Ns::Cac, "BillingReference")) {
        const NodeIndex ref = r.one(r.children(billing), Ns::Cac, "InvoiceDocumentReference", "BG-3");
        if (ref == kNoNode) continue;
        const Elements e = r.children(ref);
        PrecedingInvoice p;
        p.node = ref;
        p.number = r.cbc(e, "ID", "BT-25");
        p.issueDate = r.cbc(e, "IssueDate", "BT-26");
        inv.precedingInvoices.push_back(std::move(p));
    }
    inv.despatchAdviceReference = r.idOf(root, "DespatchDocumentReference", "BT-16");
    inv.receivingAdviceReference = r.idOf(root, "ReceiptDocumentReference", "BT-15");
    inv.tenderReference = r.idOf(root, "OriginatorDocumentReference", "BT-17");
    inv.contractReference = r.idOf(root, "ContractDocumentReference", "BT-12");
}

// The Invoice or CreditNote element, directly or inside a PEPPOL envelope.
std::pair<NodeIndex, InvoiceKind> findDocument(const XmlTree& tree, NodeIndex& envelope) {
    // Namespace and local name must both match, so an element merely called Invoice in another
    // vocabulary is not taken for one.
    const auto kindOf = [&](NodeIndex i) {
        if (tree.kind(i) != XmlNodeKind::Element) return InvoiceKind::None;
        const std::string_view uri = tree.namespaceUri(i), local = tree.localName(i);
        if (uri == kInvoiceNs && local == "Invoice") return InvoiceKind::Invoice;
        if (uri == kCreditNoteNs && local == "CreditNote") return InvoiceKind::CreditNote;
        return InvoiceKind::None;
    };
    if (tree.empty()) return {kNoNode, InvoiceKind::None};
    // Node 0 is the root element; a bare document is accepted here and leaves envelope untouched.
    if (const InvoiceKind k = kindOf(0); k != InvoiceKind::None) return {0, k};
    if (tree.kind(0) != XmlNodeKind::Element || tree.namespaceUri(0) != kEnvelopeNs ||
        tree.localName(0) != "StandardBusinessDocument")
        return {kNoNode, InvoiceKind::None};
    std::pair<NodeIndex, InvoiceKind> found{kNoNode, InvoiceKind::None};
    // Only direct children of the envelope are examined; its header and other children are passed
    // over, and an invoice nested deeper is not found.
    for (NodeIndex c = tree.firstChild(0); c != kNoNode; c = tree.nextSibling(c)) {
        const InvoiceKind k = kindOf(c);
        if (k == InvoiceKind::None) continue;
        if (found.first != kNoNode) return {kNoNode, InvoiceKind::None};  // two documents: neither
        found = {c, k};
    }
    // Set only on success, so an envelope with no document, or with two, is not reported as the
    // wrapper of one.
    if (found.first != kNoNode) envelope = 0;
    return found;
}

} // namespace

// Runs the readers in a fixed order over one index of the root's children. Missing or repeated
// terms do not stop the reading: they stay empty, the repeated ones listed in leftOut. The caller
// recognises a tree without an invoice by the unset root.
Invoice readInvoice(const XmlTree& tree, std::size_t lineLimit) {
    Invoice inv;
    const auto [root, kind] = findDocument(tree, inv.envelope);
    if (root == kNoNode) {
        inv.envelope = kNoNode;
        return inv;
    }
    inv.kind = kind;
    inv.root = root;
    const bool creditNote = kind == InvoiceKind::CreditNote;
    // The invoice shares ownership of the storage its text views point into, so they stay valid
    // after the Reader is gone and when the Invoice is moved or copied.
    auto storage = std::make_shared<InvoiceText>();
    inv.storage = storage;
    Reader r(tree, inv, *storage);
    const Elements top = r.children(root);
    // The header comes first because the currencies it sets decide the choice in readTaxTotals.
    readHeader(r, top, creditNote);
    readDocumentReferences(r, top, creditNote);
    // Seller and payee may both state the creditor identifier, so one list runs through both and
    // is judged when both are done.
    std::vector<Identifier> sepa;
    readSeller(r, top, sepa);
    readBuyer(r, top);
    readPayee(r, top, sepa);
    readTaxRepresentative(r, top);
    readDelivery(r, top);
    readPayments(r, top, creditNote);
    // Exactly one is accepted. One from the seller and one from the payee make two, and both nodes
    // are recorded under BT-90.
    if (sepa.size() == 1) inv.creditorId = std::move(sepa[0]);
    else if (sepa.size() > 1) {
        std::vector<NodeIndex> nodes;
        for (const Identifier& id : sepa) nodes.push_back(id.node);
        r.leaveOut("BT-90", std::move(nodes));
    }
    // Has to follow both the payments and the choice above. Payments without a mandate get no
    // creditor identifier; the invoice's own field keeps it either way.
    for (PaymentInstructions& p : inv.payments)
        if (p.directDebit.present()) p.directDebit.creditorId = inv.creditorId;
    readDocumentAllowanceCharges(r, top);
    readTaxTotals(r, top);
    readTotals(r, top);
    // The limit cuts the lines alone; totals and VAT breakdown above are those stated in the
    // document, not sums over the lines read.
    readLines(r, top, creditNote, lineLimit);
    return inv;
}

} // namespace kivora
