#pragma once
// The EN 16931 semantic model of one invoice or credit note, read from a UBL 2.1
// document through the UBL syntax binding (EN 16931-3-2, as PEPPOL BIS Billing
// 3.0 documents it term by term). Each member names its business term (BT-n) or
// group (BG-n).
//
// Every value keeps the index of the tree node it was read from (the element;
// for a value held in an attribute, the element carrying the attribute) and its
// text exactly as written, trimmed of surrounding white space. Amounts,
// quantities and rates also carry the exact decimal when the text is a number.
//
// The texts are views into storage the Invoice owns (Invoice::storage, shared
// by its copies): keep the Invoice, or a copy of it, while its texts are in use.
// A model of 20 000 lines stays compact that way (a text costs its bytes, not a
// string object each).
//
// A term absent from the document has node == kNoNode. A term written more than
// once where EN 16931 allows it once is left out (absent) rather than guessed;
// Invoice::leftOut lists each such term with the nodes that carry it.

#include "documents/NodeWalk.h"  // NodeIndex, kNoNode
#include "documents/XmlTree.h"
#include "invoice/Decimal.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivora {

// The bytes behind the texts of one model, in chunks that never move.
class InvoiceText {
public:
    std::string_view add(std::string_view text);

private:
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
};

// A value as written: its element and its trimmed text.
struct Value {
    NodeIndex node = kNoNode;
    std::string_view text;
    bool present() const { return node != kNoNode; }
};

// An identifier with its optional identification scheme (the schemeID attribute).
struct Identifier : Value {
    std::optional<std::string_view> scheme;
};

// BT-158: the classification scheme (listID) and its version (listVersionID).
struct Classification : Identifier {
    std::optional<std::string_view> schemeVersion;
};

// A percentage, rate or factor: the text and, when it is an xs:decimal, its value.
struct Number : Value {
    std::optional<Decimal> number;
};

// A monetary amount with its currencyID attribute.
struct Amount : Number {
    std::optional<std::string_view> currency;
};

// A quantity with its unitCode attribute (UN/ECE Recommendation 20/21).
struct Quantity : Number {
    std::optional<std::string_view> unit;
};

// Every group has the node of the element it was read from; a group whose
// element is absent has node == kNoNode and no values.
struct Group {
    NodeIndex node = kNoNode;
    bool present() const { return node != kNoNode; }
};

// BG-5, BG-8, BG-12, BG-15 (terms named for the seller's address).
struct Address : Group {
    Value street;          // BT-35 StreetName
    Value additionalStreet;// BT-36 AdditionalStreetName
    Value addressLine;     // BT-162 AddressLine/Line
    Value city;            // BT-37 CityName
    Value postCode;        // BT-38 PostalZone
    Value subdivision;     // BT-39 CountrySubentity
    Value country;         // BT-40 Country/IdentificationCode
};

// BG-6, BG-9.
struct Contact : Group {
    Value name;       // BT-41
    Value telephone;  // BT-42
    Value email;      // BT-43
};

// BG-4 SELLER (AccountingSupplierParty/Party).
struct Seller : Group {
    Value name;                            // BT-27 PartyLegalEntity/RegistrationName
    Value tradingName;                     // BT-28 PartyName/Name
    std::vector<Identifier> identifiers;   // BT-29 PartyIdentification/ID (not the SEPA one: BT-90)
    Identifier legalRegistrationId;        // BT-30 PartyLegalEntity/CompanyID
    Value vatId;                           // BT-31 PartyTaxScheme[TaxScheme/ID = VAT]/CompanyID
    Value taxRegistrationId;               // BT-32 PartyTaxScheme[other scheme]/CompanyID
    Value additionalLegalInfo;             // BT-33 PartyLegalEntity/CompanyLegalForm
    Identifier electronicAddress;          // BT-34 EndpointID
    Address address;                       // BG-5
    Contact contact;                       // BG-6
};

// BG-7 BUYER (AccountingCustomerParty/Party).
struct Buyer : Group {
    Value name;                            // BT-44
    Value tradingName;                     // BT-45
    std::vector<Identifier> identifiers;   // BT-46
    Identifier legalRegistrationId;        // BT-47
    Value vatId;                           // BT-48
    Identifier electronicAddress;          // BT-49
    Address address;                       // BG-8
    Contact contact;                       // BG-9
};

// BG-10 PAYEE (PayeeParty).
struct Payee : Group {
    Value name;                     // BT-59
    Identifier identifier;          // BT-60 (not the SEPA one: BT-90)
    Identifier legalRegistrationId; // BT-61
};

// BG-11 SELLER TAX REPRESENTATIVE PARTY (TaxRepresentativeParty).
struct TaxRepresentative : Group {
    Value name;       // BT-62
    Value vatId;      // BT-63
    Address address;  // BG-12
};

// BG-14, BG-26.
struct Period : Group {
    Value start;  // BT-73, BT-134
    Value end;    // BT-74, BT-135
};

// BG-13 DELIVERY INFORMATION (Delivery). Its BG-14 is Invoice::invoicingPeriod,
// which UBL writes apart from the delivery.
struct Delivery : Group {
    Value partyName;        // BT-70 DeliveryParty/PartyName/Name
    Identifier locationId;  // BT-71 DeliveryLocation/ID
    Value date;             // BT-72 ActualDeliveryDate
    Address address;        // BG-15 DeliveryLocation/Address
};

// BG-17 CREDIT TRANSFER (PayeeFinancialAccount).
struct CreditTransfer : Group {
    Value account;          // BT-84 ID (IBAN or other)
    Value accountName;      // BT-85 Name
    Value serviceProvider;  // BT-86 FinancialInstitutionBranch/ID (BIC)
};

// BG-18 PAYMENT CARD INFORMATION (CardAccount).
struct PaymentCard : Group {
    Value number;      // BT-87 PrimaryAccountNumberID
    Value holderName;  // BT-88 HolderName
};

// BG-19 DIRECT DEBIT (PaymentMandate).
struct DirectDebit : Group {
    Value mandateReference;  // BT-89 ID
    Identifier creditorId;   // BT-90, a copy of Invoice::creditorId
    Value debitedAccount;    // BT-91 PayerFinancialAccount/ID
};

// BG-16 PAYMENT INSTRUCTIONS: one per PaymentMeans.
struct PaymentInstructions : Group {
    Value meansCode;                       // BT-81 PaymentMeansCode
    Value meansText;                       // BT-82 PaymentMeansCode/@name
    Value remittanceInformation;           // BT-83 PaymentID
    std::vector<CreditTransfer> transfers; // BG-17
    PaymentCard card;                      // BG-18
    DirectDebit directDebit;               // BG-19
};

// BG-20 DOCUMENT LEVEL ALLOWANCES and BG-21 DOCUMENT LEVEL CHARGES (AllowanceCharge).
struct AllowanceCharge : Group {
    bool charge = false;  // ChargeIndicator true: BG-21 (BT-99…BT-105), else BG-20 (BT-92…BT-98)
    Amount amount;        // BT-92 / BT-99
    Amount baseAmount;    // BT-93 / BT-100
    Number percentage;    // BT-94 / BT-101 MultiplierFactorNumeric
    Value vatCategory;    // BT-95 / BT-102 TaxCategory/ID
    Number vatRate;       // BT-96 / BT-103 TaxCategory/Percent
    Value reason;         // BT-97 / BT-104
    Value reasonCode;     // BT-98 / BT-105
};

// BG-22 DOCUMENT TOTALS (LegalMonetaryTotal, and the TaxTotal amounts).
struct Totals : Group {
    Amount lineTotal;           // BT-106 LineExtensionAmount
    Amount allowanceTotal;      // BT-107 AllowanceTotalAmount
    Amount chargeTotal;         // BT-108 ChargeTotalAmount
    Amount withoutVat;          // BT-109 TaxExclusiveAmount
    Amount vatTotal;            // BT-110 TaxTotal/TaxAmount in the document currency
    Amount vatTotalAccounting;  // BT-111 TaxTotal/TaxAmount in the VAT accounting currency
    Amount withVat;             // BT-112 TaxInclusiveAmount
    Amount prepaid;             // BT-113 PrepaidAmount
    Amount rounding;            // BT-114 PayableRoundingAmount
    Amount payable;             // BT-115 PayableAmount
};

// BG-23 VAT BREAKDOWN (TaxSubtotal of the TaxTotal in the document currency).
struct VatBreakdown : Group {
    Amount taxableAmount;       // BT-116
    Amount taxAmount;           // BT-117
    Value category;             // BT-118 TaxCategory/ID
    Number rate;                // BT-119 TaxCategory/Percent
    Value exemptionReason;      // BT-120 TaxExemptionReason
    Value exemptionReasonCode;  // BT-121 TaxExemptionReasonCode
};

// BT-125 (Attachment/EmbeddedDocumentBinaryObject): the payload stays in the tree.
struct BinaryObject : Group {
    std::optional<std::string_view> mimeCode;
    std::optional<std::string_view> filename;
};

// BG-24 ADDITIONAL SUPPORTING DOCUMENTS (AdditionalDocumentReference other than
// the invoiced object, 130, and in a credit note the project, 50).
struct SupportingDocument : Group {
    Value reference;          // BT-122 ID
    Value typeCode;           // DocumentTypeCode as written (no business term of its own here)
    Value description;        // BT-123 DocumentDescription
    Value uri;                // BT-124 Attachment/ExternalReference/URI
    BinaryObject attachment;  // BT-125
};

// BG-3 PRECEDING INVOICE REFERENCE (BillingReference/InvoiceDocumentReference).
struct PrecedingInvoice : Group {
    Value number;     // BT-25 ID
    Value issueDate;  // BT-26 IssueDate
};

// BG-27 INVOICE LINE ALLOWANCES and BG-28 INVOICE LINE CHARGES.
struct LineAllowanceCharge : Group {
    bool charge = false;  // true: BG-28 (BT-141…BT-145), else BG-27 (BT-136…BT-140)
    Amount amount;        // BT-136 / BT-141
    Amount baseAmount;    // BT-137 / BT-142
    Number percentage;    // BT-138 / BT-143
    Value reason;         // BT-139 / BT-144
    Value reasonCode;     // BT-140 / BT-145
};

// BG-29 PRICE DETAILS (Price).
struct Price : Group {
    Amount netPrice;        // BT-146 PriceAmount
    Amount discount;        // BT-147 AllowanceCharge/Amount
    Amount grossPrice;      // BT-148 AllowanceCharge/BaseAmount
    Quantity baseQuantity;  // BT-149 BaseQuantity, its unit BT-150
};

// BG-30 LINE VAT INFORMATION (Item/ClassifiedTaxCategory).
struct LineVat : Group {
    Value category;  // BT-151 ID
    Number rate;     // BT-152 Percent
};

// BG-32 ITEM ATTRIBUTES (AdditionalItemProperty).
struct ItemAttribute : Group {
    Value name;   // BT-160
    Value value;  // BT-161
};

// BG-31 ITEM INFORMATION (Item).
struct Item : Group {
    Value name;                               // BT-153 Name
    Value description;                        // BT-154 Description
    Value sellersId;                          // BT-155 SellersItemIdentification/ID
    Value buyersId;                           // BT-156 BuyersItemIdentification/ID
    Identifier standardId;                    // BT-157 StandardItemIdentification/ID
    std::vector<Classification> classifications;  // BT-158 CommodityClassification/ItemClassificationCode
    Value originCountry;                      // BT-159 OriginCountry/IdentificationCode
    std::vector<ItemAttribute> attributes;    // BG-32
};

// BG-25 INVOICE LINE (InvoiceLine or CreditNoteLine).
struct InvoiceLine : Group {
    Value id;                                     // BT-126
    Value note;                                   // BT-127
    Identifier objectId;                          // BT-128 DocumentReference[DocumentTypeCode = 130]/ID
    Quantity quantity;                            // BT-129 InvoicedQuantity / CreditedQuantity, unit BT-130
    Amount netAmount;                             // BT-131 LineExtensionAmount
    Value orderLineReference;                     // BT-132 OrderLineReference/LineID
    Value accountingReference;                    // BT-133 AccountingCost
    Period period;                                // BG-26 InvoicePeriod
    std::vector<LineAllowanceCharge> allowances;  // BG-27
    std::vector<LineAllowanceCharge> charges;     // BG-28
    Price price;                                  // BG-29
    LineVat vat;                                  // BG-30
    Item item;                                    // BG-31
};

enum class InvoiceKind {
    None,        // not a UBL invoice or credit note: nothing else is filled
    Invoice,     // root Invoice in urn:oasis:names:specification:ubl:schema:xsd:Invoice-2
    CreditNote,  // root CreditNote in urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2
};

// A term written more than once where EN 16931 allows it once, left out.
struct LeftOutTerm {
    std::string term;                // "BT-1", "BG-13", ...
    std::vector<NodeIndex> nodes;    // the elements that carry it, in document order
};

struct Invoice {
    InvoiceKind kind = InvoiceKind::None;
    NodeIndex root = kNoNode;      // the Invoice / CreditNote element
    NodeIndex envelope = kNoNode;  // the StandardBusinessDocument around it, if any

    Value number;                    // BT-1 ID
    Value issueDate;                 // BT-2 IssueDate
    Value typeCode;                  // BT-3 InvoiceTypeCode / CreditNoteTypeCode
    Value currency;                  // BT-5 DocumentCurrencyCode
    Value vatCurrency;               // BT-6 TaxCurrencyCode
    Value taxPointDate;              // BT-7 TaxPointDate
    Value taxPointDateCode;          // BT-8 InvoicePeriod/DescriptionCode
    Value dueDate;                   // BT-9 DueDate; in a credit note PaymentMeans/PaymentDueDate
    Value buyerReference;            // BT-10 BuyerReference
    Value projectReference;          // BT-11 ProjectReference/ID; credit note: AdditionalDocumentReference[50]/ID
    Value contractReference;         // BT-12 ContractDocumentReference/ID
    Value purchaseOrderReference;    // BT-13 OrderReference/ID
    Value salesOrderReference;       // BT-14 OrderReference/SalesOrderID
    Value receivingAdviceReference;  // BT-15 ReceiptDocumentReference/ID
    Value despatchAdviceReference;   // BT-16 DespatchDocumentReference/ID
    Value tenderReference;           // BT-17 OriginatorDocumentReference/ID
    Identifier invoicedObject;       // BT-18 AdditionalDocumentReference[130]/ID
    Value buyerAccountingReference;  // BT-19 AccountingCost
    Value paymentTerms;              // BT-20 PaymentTerms/Note
    std::vector<Value> notes;        // BT-22 Note (BG-1), in document order
    Value processType;               // BT-23 ProfileID (BG-2)
    Value customizationId;           // BT-24 CustomizationID (BG-2)

    std::vector<PrecedingInvoice> precedingInvoices;  // BG-3
    Seller seller;                                    // BG-4
    Buyer buyer;                                      // BG-7
    Payee payee;                                      // BG-10
    TaxRepresentative taxRepresentative;              // BG-11
    Delivery delivery;                                // BG-13
    Period invoicingPeriod;                           // BG-14 InvoicePeriod
    std::vector<PaymentInstructions> payments;        // BG-16
    Identifier creditorId;                            // BT-90 (seller's or payee's PartyIdentification/ID[@schemeID = SEPA])
    std::vector<AllowanceCharge> allowances;          // BG-20
    std::vector<AllowanceCharge> charges;             // BG-21
    Totals totals;                                    // BG-22
    std::vector<VatBreakdown> vatBreakdown;           // BG-23
    std::vector<SupportingDocument> documents;        // BG-24
    std::vector<InvoiceLine> lines;                   // BG-25
    // The BG-25 elements in the document: more than lines.size() when the
    // reading was asked for the first lines only.
    std::size_t lineCount = 0;

    std::vector<LeftOutTerm> leftOut;

    // Owns the bytes every text above views.
    std::shared_ptr<const InvoiceText> storage;

    bool isUbl() const { return kind != InvoiceKind::None; }
};

// Reads the model from a parsed document. The root must be an Invoice or
// CreditNote element in its UBL namespace (any prefix, or the default
// namespace), or a PEPPOL envelope (StandardBusinessDocument) holding one;
// any other document gives kind == InvoiceKind::None. Never throws on content:
// missing, empty or malformed terms are simply absent or kept as written.
// With lineLimit, only that many invoice lines are read (the first ones);
// lineCount still counts them all.
Invoice readInvoice(const XmlTree& tree, std::size_t lineLimit = SIZE_MAX);

} // namespace kivora
