#pragma once
// The invoice or credit note as the rules read it: its elements in document
// order with their namespace resolved (any prefix, or the default namespace),
// their local name as a number the rules compare cheaply, their own text and
// their place in the file. Built once per check from the parsed XmlTree.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kivora {

class XmlTree;
struct XmlAttribute;

// Every local name a rule refers to.
#define KIVORA_UBL_NAMES(X) \
     X(AccountFormatCode) X(AccountTypeCode) X(AccountingContact) X(AccountingCost) X(AccountingCostCode) \
     X(AccountingCustomerParty) X(AccountingSupplierParty) X(ActualDeliveryDate) X(ActualDeliveryTime) \
     X(AdditionalAccountID) X(AdditionalDocumentReference) X(AdditionalInformation) X(AdditionalItemIdentification) \
     X(AdditionalItemProperty) X(Address) X(AddressFormatCode) X(AddressLine) X(AddressTypeCode) X(AgentParty) \
     X(AliasName) X(AllowanceCharge) X(AllowanceChargeReason) X(AllowanceChargeReasonCode) X(AllowanceTotalAmount) \
     X(AlternativeDeliveryLocation) X(Amount) X(Attachment) X(BarcodeSymbologyID) X(BaseAmount) X(BaseQuantity) \
     X(BaseUnitMeasure) X(BillingReference) X(BillingReferenceLine) X(BlockName) X(BrandName) X(BuildingName) \
     X(BuildingNumber) X(BuyerContact) X(BuyerCustomerParty) X(BuyerReference) X(BuyersItemIdentification) X(CV2ID) \
     X(CalculationSequenceNumeric) X(CardAccount) X(CardChipCode) X(CardTypeCode) X(CargoTypeCode) X(CarrierParty) \
     X(CatalogueDocumentReference) X(CatalogueIndicator) X(CatalogueItemIdentification) X(Certificate) \
     X(CharacterSetCode) X(ChargeIndicator) X(ChargeTotalAmount) X(ChipApplicationID) X(CityName) \
     X(CitySubdivisionName) X(ClassifiedTaxCategory) X(Clause) X(CommodityClassification) X(CommodityCode) \
     X(CompanyID) X(CompanyLegalForm) X(CompanyLegalFormCode) X(CompanyLiquidationStatusCode) X(Conditions) \
     X(Contact) X(ContractDocumentReference) X(CopyIndicator) X(CorporateRegistrationScheme) X(CorporateStockAmount) \
     X(Country) X(CountrySubentity) X(CountrySubentityCode) X(CreditAccount) X(CreditNote) \
     X(CreditNoteDocumentReference) X(CreditNoteLine) X(CreditNoteTypeCode) X(CreditedQuantity) X(CurrencyCode) \
     X(CustomerAssignedAccountID) X(CustomerReference) X(CustomizationID) X(DataSendingCapability) \
     X(DebitNoteDocumentReference) X(Delivery) X(DeliveryAddress) X(DeliveryContact) X(DeliveryLocation) \
     X(DeliveryParty) X(DeliveryTerms) X(Department) X(Description) X(DescriptionCode) X(Despatch) \
     X(DespatchContact) X(DespatchDocumentReference) X(DespatchLineReference) X(Dimension) X(District) \
     X(DocumentCurrencyCode) X(DocumentDescription) X(DocumentHash) X(DocumentReference) X(DocumentStatusCode) \
     X(DocumentType) X(DocumentTypeCode) X(DueDate) X(DurationMeasure) X(ElectronicMail) \
     X(EmbeddedDocumentBinaryObject) X(EncodingCode) X(EndDate) X(EndTime) X(EndpointID) X(EstimatedDeliveryPeriod) \
     X(ExchangeRate) X(ExemptionReason) X(ExemptionReasonCode) X(ExpiryDate) X(ExpiryTime) X(ExtendedID) \
     X(ExternalReference) X(FileName) X(FinancialAccount) X(FinancialInstitution) X(FinancialInstitutionBranch) \
     X(Floor) X(FormatCode) X(FreeOfChargeIndicator) X(FullyPaidSharesIndicator) X(HashAlgorithmMethod) \
     X(HazardousItem) X(HazardousRiskIndicator) X(HeadOfficeParty) X(ID) X(IdentificationCode) X(ImportanceCode) \
     X(IndustryClassificationCode) X(InformationContentProviderParty) X(InformationURI) X(InhouseMail) \
     X(InstallmentDueDate) X(InstructionID) X(InstructionNote) X(Invoice) X(InvoiceDocumentReference) X(InvoiceLine) \
     X(InvoicePeriod) X(InvoiceTypeCode) X(InvoicedQuantity) X(InvoicingPartyReference) X(IssueDate) \
     X(IssueNumberID) X(IssueTime) X(IssuerID) X(IssuerParty) X(Item) X(ItemClassificationCode) X(ItemInstance) \
     X(ItemPriceExtension) X(ItemPropertyGroup) X(ItemPropertyRange) X(ItemSpecificationDocumentReference) \
     X(JurisdictionRegionAddress) X(Keyword) X(Language) X(LanguageID) X(LatestDeliveryDate) X(LatestDeliveryTime) \
     X(LegalMonetaryTotal) X(LineCountNumeric) X(LineExtensionAmount) X(LineID) X(LineStatusCode) X(ListValue) \
     X(LocaleCode) X(LocationCoordinate) X(LocationTypeCode) X(LogoReferenceID) X(MandateTypeCode) \
     X(ManufacturerParty) X(ManufacturersItemIdentification) X(MarkAttention) X(MarkAttentionIndicator) X(MarkCare) \
     X(MarkCareIndicator) X(MaximumDeliveryUnit) X(MaximumPaidAmount) X(MaximumPaymentInstructionsNumeric) \
     X(MaximumQuantity) X(MeasurementDimension) X(MimeCode) X(MinimumDeliveryUnit) X(MinimumQuantity) X(ModelName) \
     X(MultiplierFactorNumeric) X(Name) X(NameCode) X(NatureCode) X(NetworkID) X(Note) X(NotifyParty) \
     X(OrderLineReference) X(OrderReference) X(OrderTypeCode) X(OrderableUnitFactorRate) X(OriginAddress) \
     X(OriginCountry) X(OriginatorDocumentReference) X(OriginatorParty) X(OtherCommunication) X(PackQuantity) \
     X(PackSizeNumeric) X(Party) X(PartyIdentification) X(PartyLegalEntity) X(PartyName) X(PartyTaxScheme) \
     X(PayableAlternativeAmount) X(PayableAmount) X(PayableRoundingAmount) X(PayeeFinancialAccount) X(PayeeParty) \
     X(PayerFinancialAccount) X(PayerParty) X(PaymentAlternativeCurrencyCode) X(PaymentAlternativeExchangeRate) \
     X(PaymentChannelCode) X(PaymentCurrencyCode) X(PaymentDueDate) X(PaymentExchangeRate) X(PaymentID) \
     X(PaymentMandate) X(PaymentMeans) X(PaymentMeansCode) X(PaymentMeansID) X(PaymentNote) X(PaymentPercent) \
     X(PaymentPurposeCode) X(PaymentReversalPeriod) X(PaymentTerms) X(PaymentTermsDetailsURI) X(PenaltyAmount) \
     X(PenaltyPeriod) X(PenaltySurchargePercent) X(PerUnitAmount) X(Percent) X(Person) X(PhysicalAttribute) \
     X(PhysicalLocation) X(PlotIdentification) X(PostalAddress) X(PostalZone) X(Postbox) X(PowerOfAttorney) \
     X(PrepaidAmount) X(PrepaidIndicator) X(PrepaidPayment) X(PrepaidPaymentReferenceID) X(Price) X(PriceAmount) \
     X(PriceChangeReason) X(PriceList) X(PriceType) X(PriceTypeCode) X(PricingCurrencyCode) X(PricingExchangeRate) \
     X(PricingReference) X(PrimaryAccountNumberID) X(ProfileExecutionID) X(ProfileID) X(ProjectReference) \
     X(Quantity) X(RangeDimension) X(ReceiptDocumentReference) X(ReceiptLineReference) X(ReferenceEventCode) \
     X(Region) X(RegistrationAddress) X(RegistrationDate) X(RegistrationExpirationDate) X(RegistrationName) \
     X(ReleaseID) X(ReminderDocumentReference) X(RequestedDeliveryPeriod) X(ResultOfVerification) X(Room) \
     X(RoundingAmount) X(SalesOrderID) X(SalesOrderLineID) X(SelfBilledCreditNoteDocumentReference) \
     X(SelfBilledInvoiceDocumentReference) X(SellerContact) X(SellerSupplierParty) X(SellersItemIdentification) \
     X(SequenceNumeric) X(ServiceProviderParty) X(SettlementDiscountAmount) X(SettlementDiscountPercent) \
     X(SettlementPeriod) X(ShareholderParty) X(Shipment) X(Signature) X(SignatureID) X(SoleProprietorshipIndicator) \
     X(StandardBusinessDocument) X(StandardItemIdentification) X(StartDate) X(StartTime) \
     X(StatementDocumentReference) X(StreetName) X(SubInvoiceLine) X(SubsidiaryLocation) \
     X(SupplierAssignedAccountID) X(TaxAmount) X(TaxCategory) X(TaxCurrencyCode) X(TaxEvidenceIndicator) \
     X(TaxExchangeRate) X(TaxExclusiveAmount) X(TaxExemptionReason) X(TaxExemptionReasonCode) \
     X(TaxIncludedIndicator) X(TaxInclusiveAmount) X(TaxLevelCode) X(TaxPointDate) X(TaxRepresentativeParty) \
     X(TaxScheme) X(TaxSubtotal) X(TaxTotal) X(TaxTypeCode) X(TaxableAmount) X(Telefax) X(Telephone) X(TestMethod) \
     X(TierRange) X(TierRatePercent) X(TimezoneOffset) X(TrackingID) X(TradeFinancing) X(TransactionConditions) \
     X(TransactionCurrencyTaxAmount) X(UBLExtensions) X(UBLVersionID) X(URI) X(UUID) X(UsabilityPeriod) \
     X(ValidityPeriod) X(ValidityStartDate) X(Value) X(ValueQualifier) X(ValueQuantity) X(VersionID) X(WebsiteURI) \
     X(WithholdingTaxTotal) X(WorkPhaseReference) X(XPath)
enum class UblName : std::uint16_t {
    Unknown = 0,
#define KIVORA_NAME_ENUM(n) n,
    KIVORA_UBL_NAMES(KIVORA_NAME_ENUM)
#undef KIVORA_NAME_ENUM
    Count
};
// The Name of a local name; Unknown for names no rule refers to.
UblName nameOf(std::string_view localName);
std::string_view nameText(UblName name);

// The namespaces the rules tell apart.
enum class Ns : std::uint8_t { Other, Invoice, CreditNote, Cac, Cbc, Ext };
Ns nsOf(std::string_view uri);
inline constexpr std::string_view kInvoiceNamespace = "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
inline constexpr std::string_view kCreditNoteNamespace = "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2";

// A name in a namespace: one step of a path.
struct QName {
    Ns ns;
    UblName name;
};
constexpr QName cac(UblName n) { return {Ns::Cac, n}; }
constexpr QName cbc(UblName n) { return {Ns::Cbc, n}; }
constexpr QName ext(UblName n) { return {Ns::Ext, n}; }

using El = std::int32_t;  // an element of a RuleDocument
inline constexpr El kNoEl = -1;
using Path = std::initializer_list<QName>;

// Where the invoice or credit note is in a parsed document.
struct UblRoot {
    std::int32_t node = -1;   // the Invoice or CreditNote element, -1 when none
    std::string reason;       // why there is none: the English text the report shows
};
// The document element when it is a UBL Invoice or CreditNote, or the first one
// inside an envelope (a PEPPOL StandardBusinessDocument).
UblRoot findUblRoot(const XmlTree& tree);

class RuleDocument {
public:
    // The elements below `ublRoot` (a node findUblRoot returned). The tree must
    // outlive the document.
    RuleDocument(const XmlTree& tree, std::int32_t ublRoot);

    El root() const { return 0; }
    bool isCreditNote() const { return creditNote_; }
    std::size_t size() const { return els_.size(); }

    UblName name(El e) const { return els_[at(e)].name; }
    Ns ns(El e) const { return els_[at(e)].ns; }
    bool is(El e, QName q) const { return e != kNoEl && els_[at(e)].name == q.name && els_[at(e)].ns == q.ns; }
    std::string_view localName(El e) const;
    El parent(El e) const { return els_[at(e)].parent; }
    El firstChild(El e) const { return els_[at(e)].firstChild; }
    El nextSibling(El e) const { return els_[at(e)].nextSibling; }
    std::int32_t treeNode(El e) const { return els_[at(e)].node; }
    int line(El e) const;

    // The element's value as XPath reads it: the text of all its descendants in
    // order, as written (for a leaf, its own text and CDATA joined).
    std::string_view text(El e) const;
    std::optional<std::string_view> attribute(El e, std::string_view name) const;
    bool hasAttribute(El e, std::string_view name) const { return attribute(e, name).has_value(); }
    std::span<const XmlAttribute> attributes(El e) const;

    // Its place as a path: a position on every step, the document element
    // unprefixed, cac:/cbc:/ext: for the UBL component namespaces.
    std::string path(El e) const;

    // ---- queries along child paths, in document order ----
    El child(El e, QName q) const;
    // The first element the path reaches from e (every branch tried), or kNoEl.
    El first(El e, Path path) const;
    bool has(El e, Path path) const { return first(e, path) != kNoEl; }
    int count(El e, Path path) const;
    template <class F>
    void each(El e, Path path, F&& visit) const {
        if (e == kNoEl || path.size() == 0) return;
        eachFrom(e, path.begin(), path.end(), visit);
    }
    template <class F>
    void eachChild(El e, QName q, F&& visit) const {
        if (e == kNoEl) return;
        for (El c = firstChild(e); c != kNoEl; c = nextSibling(c))
            if (is(c, q)) visit(c);
    }

private:
    struct Elem {
        UblName name = UblName::Unknown;
        Ns ns = Ns::Other;
        std::int32_t parent = -1, firstChild = -1, nextSibling = -1;
        std::int32_t node = -1;        // in the tree
        std::int32_t position = 1;     // among the siblings of the same name
        std::uint32_t textBegin = 0, textLength = 0;
    };
    static std::size_t at(El e) { return static_cast<std::size_t>(e); }
    template <class F>
    void eachFrom(El e, const QName* step, const QName* end, F& visit) const {
        for (El c = firstChild(e); c != kNoEl; c = nextSibling(c)) {
            if (!is(c, *step)) continue;
            if (step + 1 == end) visit(c);
            else eachFrom(c, step + 1, end, visit);
        }
    }
    El firstFrom(El e, const QName* step, const QName* end) const;

    const XmlTree* tree_;
    bool creditNote_ = false;
    std::vector<Elem> els_;
    std::string texts_;
    mutable std::unordered_map<El, std::string> innerValues_;  // values of elements with element children
    std::string rootPrefix_;  // the steps above the document element (inside an envelope)
};

} // namespace kivora
