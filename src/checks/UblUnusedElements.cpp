// The elements and attributes EN 16931 does not use in UBL: UBL-CR-… ("should
// not be used", warnings but for two errors) and the attribute warnings
// UBL-DT-08 … 28. The published rules test each path from the document
// element, one finding per document; here one pass over the document walks a
// tree of those paths and reports each rule once, at the first element that
// breaks it.

#include "checks/En16931.h"
#include "checks/RuleHelpers.h"
#include "documents/XmlTree.h"

#include <deque>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace kivora {

namespace {

using enum UblName;

// Decides how a group's paths are stored and matched. Root and Line paths go into the tree and are
// followed downwards from the document element. Anywhere paths become chains, compared upwards
// from an element to its ancestors.
enum class From : std::uint8_t {
    Root,      // below the document element
    Line,      // below an invoice or credit note line
    Anywhere,  // an element with this parent chain at any depth
};

// Consecutive rule numbers: the first rule's number, where the paths start, the
// common parent path, and the last step of each rule in order ("@name" for an
// attribute of the parent path's element).
struct UnusedGroup {
    // Counts up by one for each step, so the order of the steps is part of the data. The group
    // starting at 12 has four steps and yields UBL-CR-012 to UBL-CR-015; a step put in between
    // would renumber those after it.
    int first;
    From from;
    // Steps separated by "/". Empty means the starting point itself: the document element, a line,
    // or no required parent for Anywhere.
    const char* parent;
    // Steps separated by blanks. A long list is written as several literals that the language
    // joins without a gap, so each literal but the last needs its blank at the end. Without it two
    // names run together and parseStep refuses the result.
    const char* steps;
};

// These names shorten the table rows; Line also differs from the element names InvoiceLine and
// CreditNoteLine used further down.
constexpr From Root = From::Root;
constexpr From Line = From::Line;
constexpr From Anywhere = From::Anywhere;

// A group ends where the parent changes or a number is left out, so the same parent may occur in
// several groups; the tree joins them again. cac:PaymentMeans has separate groups at 411 and 413
// because 412 needs a condition and is added by hand in the constructor, like 002, 665, 666 and
// 673. Some elements break two rules: an AllowanceChargeReason in a line's price is covered by a
// Line path (634) and by an Anywhere path (670), and both are reported.
constexpr UnusedGroup kUnused[] = {
    {1, Root, "", "ext:UBLExtensions"},
    {3, Root, "",
     "cbc:ProfileExecutionID cbc:CopyIndicator cbc:UUID cbc:IssueTime cbc:PricingCurrencyCode "
     "cbc:PaymentCurrencyCode cbc:PaymentAlternativeCurrencyCode cbc:AccountingCostCode "
     "cbc:LineCountNumeric"},
    {12, Root, "cac:InvoicePeriod", "cbc:StartTime cbc:EndTime cbc:DurationMeasure cbc:Description"},
    {16, Root, "cac:OrderReference",
     "cbc:CopyIndicator cbc:UUID cbc:IssueDate cbc:IssueTime cbc:CustomerReference cbc:OrderTypeCode "
     "cac:DocumentReference"},
    {23, Root, "cac:BillingReference/cac:InvoiceDocumentReference",
     "cbc:CopyIndicator cbc:UUID cbc:IssueTime cbc:DocumentTypeCode cbc:DocumentType cbc:XPath "
     "cbc:LanguageID cbc:LocaleCode cbc:VersionID cbc:DocumentStatusCode cbc:DocumentDescription "
     "cac:Attachment cac:ValidityPeriod cac:IssuerParty cac:ResultOfVerification"},
    {38, Root, "cac:BillingReference",
     "cac:SelfBilledInvoiceDocumentReference cac:CreditNoteDocumentReference "
     "cac:SelfBilledCreditNoteDocumentReference cac:DebitNoteDocumentReference "
     "cac:ReminderDocumentReference cac:AdditionalDocumentReference cac:BillingReferenceLine"},
    {45, Root, "cac:DespatchDocumentReference",
     "cbc:CopyIndicator cbc:UUID cbc:IssueDate cbc:IssueTime cbc:DocumentTypeCode cbc:DocumentType "
     "cbc:XPath cbc:LanguageID cbc:LocaleCode cbc:VersionID cbc:DocumentStatusCode "
     "cbc:DocumentDescription cac:Attachment cac:ValidityPeriod cac:IssuerParty "
     "cac:ResultOfVerification"},
    {61, Root, "cac:ReceiptDocumentReference",
     "cbc:CopyIndicator cbc:UUID cbc:IssueDate cbc:IssueTime cbc:DocumentTypeCode cbc:DocumentType "
     "cbc:XPath cbc:LanguageID cbc:LocaleCode cbc:VersionID cbc:DocumentStatusCode "
     "cbc:DocumentDescription cac:Attachment cac:ValidityPeriod cac:IssuerParty "
     "cac:ResultOfVerification"},
    {77, Root, "", "cac:StatementDocumentReference"},
    {78, Root, "cac:OriginatorDocumentReference",
     "cbc:CopyIndicator cbc:UUID cbc:IssueDate cbc:IssueTime cbc:DocumentTypeCode cbc:DocumentType "
     "cbc:XPath cbc:LanguageID cbc:LocaleCode cbc:VersionID cbc:DocumentStatusCode "
     "cbc:DocumentDescription cac:Attachment cac:ValidityPeriod cac:IssuerParty "
     "cac:ResultOfVerification"},
    {94, Root, "cac:ContractDocumentReference",
     "cbc:CopyIndicator cbc:UUID cbc:IssueDate cbc:IssueTime cbc:DocumentTypeCode cbc:DocumentType "
     "cbc:XPath cbc:LanguageID cbc:LocaleCode cbc:VersionID cbc:DocumentStatusCode "
     "cbc:DocumentDescription cac:Attachment cac:ValidityPeriod cac:IssuerParty "
     "cac:ResultOfVerification"},
    {110, Root, "cac:AdditionalDocumentReference",
     "cbc:CopyIndicator cbc:UUID cbc:IssueDate cbc:IssueTime cbc:DocumentType cbc:XPath "
     "cbc:LanguageID cbc:LocaleCode cbc:VersionID cbc:DocumentStatusCode"},
    {121, Root, "cac:AdditionalDocumentReference/cac:Attachment/cac:ExternalReference",
     "cbc:DocumentHash cbc:HashAlgorithmMethod cbc:ExpiryDate cbc:ExpiryTime cbc:MimeCode "
     "cbc:FormatCode cbc:EncodingCode cbc:CharacterSetCode cbc:FileName cbc:Description"},
    {131, Root, "cac:AdditionalDocumentReference", "cac:ValidityPeriod cac:IssuerParty cac:ResultOfVerification"},
    {134, Root, "cac:ProjectReference", "cbc:UUID cbc:IssueDate cac:WorkPhaseReference"},
    {137, Root, "", "cac:Signature"},
    {138, Root, "cac:AccountingSupplierParty",
     "cbc:CustomerAssignedAccountID cbc:AdditionalAccountID cbc:DataSendingCapability"},
    {141, Root, "cac:AccountingSupplierParty/cac:Party",
     "cbc:MarkCareIndicator cbc:MarkAttentionIndicator cbc:WebsiteURI cbc:LogoReferenceID "
     "cbc:IndustryClassificationCode cac:Language"},
    {147, Root, "cac:AccountingSupplierParty/cac:Party/cac:PostalAddress",
     "cbc:ID cbc:AddressTypeCode cbc:AddressFormatCode cbc:Postbox cbc:Floor cbc:Room cbc:BlockName "
     "cbc:BuildingName cbc:BuildingNumber cbc:InhouseMail cbc:Department cbc:MarkAttention "
     "cbc:MarkCare cbc:PlotIdentification cbc:CitySubdivisionName cbc:CountrySubentityCode cbc:Region "
     "cbc:District cbc:TimezoneOffset"},
    {166, Root, "cac:AccountingSupplierParty/cac:Party/cac:PostalAddress/cac:Country", "cbc:Name"},
    {167, Root, "cac:AccountingSupplierParty/cac:Party/cac:PostalAddress", "cac:LocationCoordinate"},
    {168, Root, "cac:AccountingSupplierParty/cac:Party", "cac:PhysicalLocation"},
    {169, Root, "cac:AccountingSupplierParty/cac:Party/cac:PartyTaxScheme",
     "cbc:RegistrationName cbc:TaxLevelCode cbc:ExemptionReasonCode cbc:ExemptionReason "
     "cac:RegistrationAddress"},
    {174, Root, "cac:AccountingSupplierParty/cac:Party/cac:PartyTaxScheme/cac:TaxScheme",
     "cbc:Name cbc:TaxTypeCode cbc:CurrencyCode cac:JurisdictionRegionAddress"},
    {178, Root, "cac:AccountingSupplierParty/cac:Party/cac:PartyLegalEntity",
     "cbc:RegistrationDate cbc:RegistrationExpirationDate cbc:CompanyLegalFormCode "
     "cbc:SoleProprietorshipIndicator cbc:CompanyLiquidationStatusCode cbc:CorporateStockAmount "
     "cbc:FullyPaidSharesIndicator cac:RegistrationAddress cac:CorporateRegistrationScheme "
     "cac:HeadOfficeParty cac:ShareholderParty"},
    {189, Root, "cac:AccountingSupplierParty/cac:Party/cac:Contact",
     "cbc:ID cbc:Telefax cbc:Note cac:OtherCommunication"},
    {193, Root, "cac:AccountingSupplierParty/cac:Party",
     "cac:Person cac:AgentParty cac:ServiceProviderParty cac:PowerOfAttorney cac:FinancialAccount"},
    {198, Root, "cac:AccountingSupplierParty", "cac:DespatchContact cac:AccountingContact cac:SellerContact"},
    {201, Root, "cac:AccountingCustomerParty",
     "cbc:CustomerAssignedAccountID cbc:SupplierAssignedAccountID cbc:AdditionalAccountID"},
    {204, Root, "cac:AccountingCustomerParty/cac:Party",
     "cbc:MarkCareIndicator cbc:MarkAttentionIndicator cbc:WebsiteURI cbc:LogoReferenceID "
     "cbc:IndustryClassificationCode cac:Language"},
    {210, Root, "cac:AccountingCustomerParty/cac:Party/cac:PostalAddress",
     "cbc:ID cbc:AddressTypeCode cbc:AddressFormatCode cbc:Postbox cbc:Floor cbc:Room cbc:BlockName "
     "cbc:BuildingName cbc:BuildingNumber cbc:InhouseMail cbc:Department cbc:MarkAttention "
     "cbc:MarkCare cbc:PlotIdentification cbc:CitySubdivisionName cbc:CountrySubentityCode cbc:Region "
     "cbc:District cbc:TimezoneOffset"},
    {229, Root, "cac:AccountingCustomerParty/cac:Party/cac:PostalAddress/cac:Country", "cbc:Name"},
    {230, Root, "cac:AccountingCustomerParty/cac:Party/cac:PostalAddress", "cac:LocationCoordinate"},
    {231, Root, "cac:AccountingCustomerParty/cac:Party", "cac:PhysicalLocation"},
    {232, Root, "cac:AccountingCustomerParty/cac:Party/cac:PartyTaxScheme",
     "cbc:RegistrationName cbc:TaxLevelCode cbc:ExemptionReasonCode cbc:ExemptionReason "
     "cac:RegistrationAddress"},
    {237, Root, "cac:AccountingCustomerParty/cac:Party/cac:PartyTaxScheme/cac:TaxScheme",
     "cbc:Name cbc:TaxTypeCode cbc:CurrencyCode cac:JurisdictionRegionAddress"},
    {241, Root, "cac:AccountingCustomerParty/cac:Party/cac:PartyLegalEntity",
     "cbc:RegistrationDate cbc:RegistrationExpirationDate cbc:CompanyLegalFormCode "
     "cbc:CompanyLegalForm cbc:SoleProprietorshipIndicator cbc:CompanyLiquidationStatusCode "
     "cbc:CorporateStockAmount cbc:FullyPaidSharesIndicator cac:RegistrationAddress "
     "cac:CorporateRegistrationScheme cac:HeadOfficeParty cac:ShareholderParty"},
    {253, Root, "cac:AccountingCustomerParty/cac:Party/cac:Contact",
     "cbc:ID cbc:Telefax cbc:Note cac:OtherCommunication"},
    {257, Root, "cac:AccountingCustomerParty/cac:Party",
     "cac:Person cac:AgentParty cac:ServiceProviderParty cac:PowerOfAttorney cac:FinancialAccount"},
    {262, Root, "cac:AccountingCustomerParty", "cac:DeliveryContact cac:AccountingContact cac:BuyerContact"},
    {265, Root, "cac:PayeeParty",
     "cbc:MarkCareIndicator cbc:MarkAttentionIndicator cbc:WebsiteURI cbc:LogoReferenceID "
     "cbc:EndpointID cbc:IndustryClassificationCode cac:Language cac:PostalAddress "
     "cac:PhysicalLocation cac:PartyTaxScheme"},
    {275, Root, "cac:PayeeParty/cac:PartyLegalEntity",
     "cbc:RegistrationName cbc:RegistrationDate cbc:RegistrationExpirationDate "
     "cbc:CompanyLegalFormCode cbc:CompanyLegalForm cbc:SoleProprietorshipIndicator "
     "cbc:CompanyLiquidationStatusCode cbc:CorporateStockAmount cbc:FullyPaidSharesIndicator "
     "cac:RegistrationAddress cac:CorporateRegistrationScheme cac:HeadOfficeParty "
     "cac:ShareholderParty"},
    {288, Root, "cac:PayeeParty",
     "cac:Contact cac:Person cac:AgentParty cac:ServiceProviderParty cac:PowerOfAttorney "
     "cac:FinancialAccount"},
    {294, Root, "", "cac:BuyerCustomerParty cac:SellerSupplierParty"},
    {296, Root, "cac:TaxRepresentativeParty",
     "cbc:MarkCareIndicator cbc:MarkAttentionIndicator cbc:WebsiteURI cbc:LogoReferenceID "
     "cbc:EndpointID cbc:IndustryClassificationCode cac:PartyIdentification cac:Language"},
    {304, Root, "cac:TaxRepresentativeParty/cac:PostalAddress",
     "cbc:ID cbc:AddressTypeCode cbc:AddressFormatCode cbc:Postbox cbc:Floor cbc:Room cbc:BlockName "
     "cbc:BuildingName cbc:BuildingNumber cbc:InhouseMail cbc:Department cbc:MarkAttention "
     "cbc:MarkCare cbc:PlotIdentification cbc:CitySubdivisionName cbc:CountrySubentityCode cbc:Region "
     "cbc:District cbc:TimezoneOffset"},
    {323, Root, "cac:TaxRepresentativeParty/cac:PostalAddress/cac:Country", "cbc:Name"},
    {324, Root, "cac:TaxRepresentativeParty/cac:PostalAddress", "cac:LocationCoordinate"},
    {325, Root, "cac:TaxRepresentativeParty", "cac:PhysicalLocation"},
    {326, Root, "cac:TaxRepresentativeParty/cac:PartyTaxScheme",
     "cbc:RegistrationName cbc:TaxLevelCode cbc:ExemptionReasonCode cbc:ExemptionReason "
     "cac:RegistrationAddress"},
    {331, Root, "cac:TaxRepresentativeParty/cac:PartyTaxScheme/cac:TaxScheme",
     "cbc:Name cbc:TaxTypeCode cbc:CurrencyCode cac:JurisdictionRegionAddress"},
    {335, Root, "cac:TaxRepresentativeParty",
     "cac:PartyLegalEntity cac:Contact cac:Person cac:AgentParty cac:ServiceProviderParty "
     "cac:PowerOfAttorney cac:FinancialAccount"},
    {342, Root, "cac:Delivery",
     "cbc:ID cbc:Quantity cbc:MinimumQuantity cbc:MaximumQuantity cbc:ActualDeliveryTime "
     "cbc:LatestDeliveryDate cbc:LatestDeliveryTime cbc:ReleaseID cbc:TrackingID"},
    {351, Root, "cac:Delivery/cac:DeliveryLocation",
     "cbc:Description cbc:Conditions cbc:CountrySubentity cbc:CountrySubentityCode "
     "cbc:LocationTypeCode cbc:InformationURI cbc:Name cac:ValidityPeriod"},
    {359, Root, "cac:Delivery/cac:DeliveryLocation/cac:Address",
     "cbc:ID cbc:AddressTypeCode cbc:AddressFormatCode cbc:Postbox cbc:Floor cbc:Room cbc:BlockName "
     "cbc:BuildingName cbc:BuildingNumber cbc:InhouseMail cbc:Department cbc:MarkAttention "
     "cbc:MarkCare cbc:PlotIdentification cbc:CitySubdivisionName cbc:CountrySubentityCode cbc:Region "
     "cbc:District cbc:TimezoneOffset"},
    {378, Root, "cac:Delivery/cac:DeliveryLocation/cac:Address/cac:Country", "cbc:Name"},
    {379, Root, "cac:Delivery/cac:DeliveryLocation/cac:Address", "cac:LocationCoordinate"},
    {380, Root, "cac:Delivery/cac:DeliveryLocation", "cac:SubsidiaryLocation cac:LocationCoordinate"},
    {382, Root, "cac:Delivery",
     "cac:AlternativeDeliveryLocation cac:RequestedDeliveryPeriod cac:EstimatedDeliveryPeriod "
     "cac:CarrierParty"},
    {386, Root, "cac:Delivery/cac:DeliveryParty",
     "cbc:MarkCareIndicator cbc:MarkAttentionIndicator cbc:WebsiteURI cbc:LogoReferenceID "
     "cbc:EndpointID cbc:IndustryClassificationCode cac:PartyIdentification cac:Language "
     "cac:PostalAddress cac:PhysicalLocation cac:PartyTaxScheme cac:PartyLegalEntity cac:Contact "
     "cac:Person cac:AgentParty cac:ServiceProviderParty cac:PowerOfAttorney cac:FinancialAccount"},
    {404, Root, "cac:Delivery",
     "cac:NotifyParty cac:Despatch cac:DeliveryTerms cac:MinimumDeliveryUnit cac:MaximumDeliveryUnit "
     "cac:Shipment"},
    {410, Root, "", "cac:DeliveryTerms"},
    {411, Root, "cac:PaymentMeans", "cbc:ID"},
    {413, Root, "cac:PaymentMeans", "cbc:PaymentChannelCode cbc:InstructionID"},
    {415, Root, "cac:PaymentMeans/cac:CardAccount",
     "cbc:CardTypeCode cbc:ValidityStartDate cbc:ExpiryDate cbc:IssuerID cbc:IssueNumberID cbc:CV2ID "
     "cbc:CardChipCode cbc:ChipApplicationID"},
    {424, Root, "cac:PaymentMeans/cac:PayeeFinancialAccount",
     "cbc:AliasName cbc:AccountTypeCode cbc:AccountFormatCode cbc:CurrencyCode cbc:PaymentNote"},
    {429, Root, "cac:PaymentMeans/cac:PayeeFinancialAccount/cac:FinancialInstitutionBranch", "cbc:Name"},
    {430, Root, "cac:PaymentMeans/cac:PayeeFinancialAccount/cac:FinancialInstitutionBranch/cac:FinancialInstitution",
     "cbc:Name cac:Address"},
    {432, Root, "cac:PaymentMeans/cac:PayeeFinancialAccount/cac:FinancialInstitutionBranch", "cac:Address"},
    {433, Root, "cac:PaymentMeans/cac:PayeeFinancialAccount", "cac:Country"},
    {434, Root, "cac:PaymentMeans", "cac:CreditAccount"},
    {435, Root, "cac:PaymentMeans/cac:PaymentMandate",
     "cbc:MandateTypeCode cbc:MaximumPaymentInstructionsNumeric cbc:MaximumPaidAmount cbc:SignatureID "
     "cac:PayerParty"},
    {440, Root, "cac:PaymentMeans/cac:PaymentMandate/cac:PayerFinancialAccount",
     "cbc:Name cbc:AliasName cbc:AccountTypeCode cbc:AccountFormatCode cbc:CurrencyCode "
     "cbc:PaymentNote cac:FinancialInstitutionBranch cac:Country"},
    {448, Root, "cac:PaymentMeans/cac:PaymentMandate", "cac:ValidityPeriod cac:PaymentReversalPeriod cac:Clause"},
    {451, Root, "cac:PaymentMeans", "cac:TradeFinancing"},
    {452, Root, "cac:PaymentTerms",
     "cbc:ID cbc:PaymentMeansID cbc:PrepaidPaymentReferenceID cbc:ReferenceEventCode "
     "cbc:SettlementDiscountPercent cbc:PenaltySurchargePercent cbc:PaymentPercent cbc:Amount "
     "cbc:SettlementDiscountAmount cbc:PenaltyAmount cbc:PaymentTermsDetailsURI cbc:PaymentDueDate "
     "cbc:InstallmentDueDate cbc:InvoicingPartyReference cac:SettlementPeriod cac:PenaltyPeriod "
     "cac:ExchangeRate cac:ValidityPeriod"},
    {470, Root, "", "cac:PrepaidPayment"},
    {471, Root, "cac:AllowanceCharge",
     "cbc:ID cbc:PrepaidIndicator cbc:SequenceNumeric cbc:AccountingCostCode cbc:AccountingCost "
     "cbc:PerUnitAmount"},
    {477, Root, "cac:AllowanceCharge/cac:TaxCategory",
     "cbc:Name cbc:BaseUnitMeasure cbc:PerUnitAmount cbc:TaxExemptionReasonCode "
     "cbc:TaxExemptionReason cbc:TierRange cbc:TierRatePercent"},
    {484, Root, "cac:AllowanceCharge/cac:TaxCategory/cac:TaxScheme",
     "cbc:Name cbc:TaxTypeCode cbc:CurrencyCode cac:JurisdictionRegionAddress"},
    {488, Root, "cac:AllowanceCharge", "cac:TaxTotal cac:PaymentMeans"},
    {490, Root, "",
     "cac:TaxExchangeRate cac:PricingExchangeRate cac:PaymentExchangeRate "
     "cac:PaymentAlternativeExchangeRate"},
    {494, Root, "cac:TaxTotal", "cbc:RoundingAmount cbc:TaxEvidenceIndicator cbc:TaxIncludedIndicator"},
    {497, Root, "cac:TaxTotal/cac:TaxSubtotal",
     "cbc:CalculationSequenceNumeric cbc:TransactionCurrencyTaxAmount cbc:Percent cbc:BaseUnitMeasure "
     "cbc:PerUnitAmount cbc:TierRange cbc:TierRatePercent"},
    {504, Root, "cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory",
     "cbc:Name cbc:BaseUnitMeasure cbc:PerUnitAmount cbc:TierRange cbc:TierRatePercent"},
    {509, Root, "cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cac:TaxScheme",
     "cbc:Name cbc:TaxTypeCode cbc:CurrencyCode cac:JurisdictionRegionAddress"},
    {513, Root, "", "cac:WithholdingTaxTotal"},
    {514, Root, "cac:LegalMonetaryTotal", "cbc:PayableAlternativeAmount"},
    {515, Line, "",
     "cbc:UUID cbc:TaxPointDate cbc:AccountingCostCode cbc:PaymentPurposeCode "
     "cbc:FreeOfChargeIndicator"},
    {520, Line, "cac:InvoicePeriod",
     "cbc:StartTime cbc:EndTime cbc:DurationMeasure cbc:DescriptionCode cbc:Description"},
    {525, Line, "cac:OrderLineReference", "cbc:SalesOrderLineID cbc:UUID cbc:LineStatusCode cac:OrderReference"},
    {529, Line, "", "cac:DespatchLineReference cac:ReceiptLineReference cac:BillingReference"},
    {532, Line, "cac:DocumentReference", "cbc:CopyIndicator cbc:UUID cbc:IssueDate cbc:IssueTime"},
    {537, Line, "cac:DocumentReference",
     "cbc:DocumentType cbc:XPath cbc:LanguageID cbc:LocaleCode cbc:VersionID cbc:DocumentStatusCode "
     "cbc:DocumentDescription cac:Attachment cac:ValidityPeriod cac:IssuerParty "
     "cac:ResultOfVerification"},
    {548, Line, "", "cac:PricingReference cac:OriginatorParty cac:Delivery cac:PaymentTerms"},
    {552, Line, "cac:AllowanceCharge",
     "cbc:ID cbc:PrepaidIndicator cbc:SequenceNumeric cbc:AccountingCostCode cbc:AccountingCost "
     "cbc:PerUnitAmount cac:TaxCategory cac:TaxTotal cac:PaymentMeans"},
    {561, Line, "", "cac:TaxTotal cac:WithholdingTaxTotal"},
    {563, Line, "cac:Item",
     "cbc:PackQuantity cbc:PackSizeNumeric cbc:CatalogueIndicator cbc:HazardousRiskIndicator "
     "cbc:AdditionalInformation cbc:Keyword cbc:BrandName cbc:ModelName"},
    {571, Line, "cac:Item/cac:BuyersItemIdentification",
     "cbc:ExtendedID cbc:BarcodeSymbologyID cac:PhysicalAttribute cac:MeasurementDimension "
     "cac:IssuerParty"},
    {576, Line, "cac:Item/cac:SellersItemIdentification",
     "cbc:ExtendedID cbc:BarcodeSymbologyID cac:PhysicalAttribute cac:MeasurementDimension "
     "cac:IssuerParty"},
    {581, Line, "cac:Item", "cac:ManufacturersItemIdentification"},
    {582, Line, "cac:Item/cac:StandardItemIdentification",
     "cbc:ExtendedID cbc:BarcodeSymbologyID cac:PhysicalAttribute cac:MeasurementDimension "
     "cac:IssuerParty"},
    {587, Line, "cac:Item",
     "cac:CatalogueItemIdentification cac:AdditionalItemIdentification cac:CatalogueDocumentReference "
     "cac:ItemSpecificationDocumentReference"},
    {591, Line, "cac:Item/cac:OriginCountry", "cbc:Name"},
    {592, Line, "cac:Item/cac:CommodityClassification", "cbc:NatureCode cbc:CargoTypeCode cbc:CommodityCode"},
    {595, Line, "cac:Item", "cac:TransactionConditions cac:HazardousItem"},
    {597, Line, "cac:Item/cac:ClassifiedTaxCategory",
     "cbc:Name cbc:BaseUnitMeasure cbc:PerUnitAmount cbc:TaxExemptionReasonCode "
     "cbc:TaxExemptionReason cbc:TierRange cbc:TierRatePercent"},
    {604, Line, "cac:Item/cac:ClassifiedTaxCategory/cac:TaxScheme",
     "cbc:Name cbc:TaxTypeCode cbc:CurrencyCode cac:JurisdictionRegionAddress"},
    {608, Line, "cac:Item/cac:AdditionalItemProperty",
     "cbc:ID cbc:NameCode cbc:TestMethod cbc:ValueQuantity cbc:ValueQualifier cbc:ImportanceCode "
     "cbc:ListValue cac:UsabilityPeriod cac:ItemPropertyGroup cac:RangeDimension "
     "cac:ItemPropertyRange"},
    {619, Line, "cac:Item",
     "cac:ManufacturerParty cac:InformationContentProviderParty cac:OriginAddress cac:ItemInstance "
     "cac:Certificate cac:Dimension"},
    {625, Line, "cac:Price",
     "cbc:PriceChangeReason cbc:PriceTypeCode cbc:PriceType cbc:OrderableUnitFactorRate "
     "cbc:ValidityPeriod cbc:PriceList"},
    {632, Line, "cac:Price/cac:AllowanceCharge",
     "cbc:ID cbc:AllowanceChargeReasonCode cbc:AllowanceChargeReason cbc:MultiplierFactorNumeric "
     "cbc:PrepaidIndicator cbc:SequenceNumeric cbc:AccountingCostCode cbc:AccountingCost "
     "cbc:PerUnitAmount cac:TaxCategory cac:TaxTotal cac:PaymentMeans"},
    {644, Line, "cac:Price", "cac:PricingExchangeRate"},
    {645, Line, "", "cac:DeliveryTerms cac:SubInvoiceLine cac:ItemPriceExtension"},
    {648, Root, "cbc:CustomizationID", "@schemeID"},
    {649, Root, "cbc:ProfileID", "@schemeID"},
    {650, Root, "cbc:ID", "@schemeID"},
    {651, Root, "cbc:SalesOrderID", "@schemeID"},
    {652, Anywhere, "cac:PartyTaxScheme/cbc:CompanyID", "@schemeID"},
    {653, Root, "cac:PaymentMeans/cbc:PaymentID", "@schemeID"},
    {654, Root, "cac:PaymentMeans/cac:PayeeFinancialAccount/cbc:ID", "@schemeID"},
    {655, Root, "cac:PaymentMeans/cac:PayeeFinancialAccount/cac:FinancialInstitutionBranch/cbc:ID", "@schemeID"},
    {656, Root, "cbc:InvoiceTypeCode", "@listID"},
    {657, Root, "cbc:DocumentCurrencyCode", "@listID"},
    {658, Root, "cbc:TaxCurrencyCode", "@listID"},
    {659, Root, "cac:AdditionalDocumentReference/cbc:DocumentTypeCode", "@listID"},
    {660, Anywhere, "cac:Country/cbc:IdentificationCode", "@listID"},
    {661, Root, "cac:PaymentMeans/cbc:PaymentMeansCode", "@listID"},
    {662, Anywhere, "cbc:AllowanceChargeReasonCode", "@listID"},
    {663, Anywhere, "", "@unitCodeListID cac:FinancialInstitution"},
    {667, Anywhere, "cac:BuyersItemIdentification/cbc:ID", "@schemeID"},
    {668, Anywhere, "cac:SellersItemIdentification/cbc:ID", "@schemeID"},
    {669, Anywhere, "cac:Price/cac:AllowanceCharge",
     "cbc:AllowanceChargeReasonCode cbc:AllowanceChargeReason cbc:MultiplierFactorNumeric"},
    {672, Root, "cbc:CreditNoteTypeCode", "@listID"},
    {674, Anywhere, "cbc:PrimaryAccountNumberID", "@schemeID"},
    {675, Anywhere, "cac:CardAccount/cbc:NetworkID", "@schemeID"},
    {676, Anywhere, "cac:PaymentMandate/cbc:ID", "@schemeID"},
    {677, Anywhere, "cac:PaymentMandate/cac:PayerFinancialAccount/cbc:ID", "@schemeID"},
    {678, Anywhere, "cac:TaxCategory/cbc:ID", "@schemeID"},
    {679, Anywhere, "cac:ClassifiedTaxCategory/cbc:ID", "@schemeID"},
    {680, Anywhere, "cac:PaymentMeans", "cac:PayerFinancialAccount"},
    {681, Root, "cac:PaymentMeans", "cbc:InstructionNote"},
    {682, Root, "cac:Delivery", "cac:DeliveryAddress"},};

// Shared by the rules on elements. The text is a literal, so the views kept in the rule table stay
// valid.
constexpr std::string_view kUnusedElement =
    "This element is not part of EN 16931 and should not be used: the receiver may ignore it.";
// Shared by the rules on attributes: the UBL-CR steps that start with "@", UBL-CR-665 and the
// UBL-DT rules.
constexpr std::string_view kUnusedAttribute =
    "This attribute is not part of EN 16931 and should not be used: the receiver may ignore it.";

// UBL-DT-08 … 28: attributes that should not appear anywhere (UBL-DT-18, the
// attribute "name", is allowed on a payment means code).
constexpr std::pair<int, std::string_view> kUnusedAttributes[] = {
    {8, "schemeName"}, {9, "schemeAgencyName"}, {10, "schemeDataURI"}, {11, "schemeURI"}, {12, "format"},
    {13, "unitCodeListIdentifier"}, {14, "unitCodeListAgencyIdentifier"}, {15, "unitCodeListAgencyName"},
    {16, "listAgencyName"}, {17, "listName"}, {18, "name"}, {19, "languageID"}, {20, "listURI"},
    {21, "listSchemeURI"}, {22, "languageLocaleID"}, {23, "uri"}, {24, "currencyCodeListVersionID"},
    {25, "characterSetCode"}, {26, "encodingCode"}, {27, "schemeAgencyID"}, {28, "listAgencyID"},
};

// Fills up with zeros on the left: 12 with width 3 gives "012", and 8 with width 2 gives "08".
std::string padded(int n, int width) {
    std::string s = std::to_string(n);
    // min keeps the unsigned subtraction from wrapping: a number longer than the width gets no
    // zeros and is returned whole.
    return std::string(static_cast<std::size_t>(width) - std::min<std::size_t>(s.size(), static_cast<std::size_t>(width)), '0') + s;
}

// The identifiers live as long as the program: the rule table points at them.
std::string_view keep(std::string id) {
    // A deque does not move its elements when it grows at the end. In a vector, growth would move
    // the strings, and views of short ones like "UBL-CR-012", whose characters may lie inside the
    // string object, would be left dangling. The container has no lock; its calls come from the
    // constructor of UnusedTables, which tables() runs once.
    static std::deque<std::string> ids;
    // emplace_back returns the stored string, so the view points at the lasting copy and not at
    // the parameter.
    return ids.emplace_back(std::move(id));
}

// Turns "cbc:Name" into a namespace and a name. It is meant for element steps; callers take off
// attribute steps, those starting with "@", beforehand.
QName parseStep(std::string_view step) {
    const std::size_t colon = step.find(':');
    const std::string_view prefix = step.substr(0, colon);
    // This line is also reached without a colon: npos + 1 wraps to 0, so substr takes the whole
    // step and does not throw. The test on the next line then refuses it.
    const UblName name = nameOf(step.substr(colon + 1));
    // A misspelt name stops the building of the tables. Otherwise it would become a path that
    // matches no element, and the rule would silently never report.
    if (colon == std::string_view::npos || name == UblName::Unknown) throw std::logic_error("bad path step: " + std::string(step));
    // What is neither cac nor cbc is taken as the extension namespace, which the table uses for
    // ext:UBLExtensions.
    return {prefix == "cac" ? Ns::Cac : prefix == "cbc" ? Ns::Cbc : Ns::Ext, name};
}

// The parts are views into the text of s and hold no copy, so that text must outlive them. Here it
// is the literals of the table.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    while (!s.empty()) {
        const std::size_t at = s.find(sep);
        // An empty part is dropped, so an empty string gives an empty list; this is what lets a
        // group have the parent "". Without a further separator at is npos, and substr takes all
        // that is left.
        if (at != 0) parts.push_back(s.substr(0, at));
        // That was the last part. Going on would compute npos + 1 = 0, remove nothing and loop
        // forever.
        if (at == std::string_view::npos) break;
        // Removes the part together with its separator: "cac:Item/cac:OriginCountry" becomes
        // "cac:OriginCountry" for the next round.
        s.remove_prefix(at + 1);
    }
    return parts;
}

// The paths as a tree: from the document element (Root and Line paths), and
// the Anywhere paths listed by their last element.
struct PathTree {
    // One element position on a path. Paths with the same beginning share their nodes, so the
    // document is followed through the tree once for all rules.
    struct Node {
        // Children are held as indexes into nodes and not as pointers, since nodes grows while the
        // tree is built and its elements move.
        std::vector<std::pair<QName, int>> children;
        // Empty for a node that is merely a step on the way to others, such as cac:Delivery below
        // the document element.
        std::string_view rule;                                         // using this element breaks it
        std::vector<std::pair<std::string_view, std::string_view>> attributes;  // (attribute, rule)
        // Set for a single path, the payment due date in the payment means (UBL-CR-412).
        bool invoiceOnly = false;                                      // a credit note may use it
    };
    // An Anywhere path. It has no fixed starting point, so it cannot be placed in the tree.
    struct Chain {
        std::vector<QName> steps;  // the element last, its ancestors before it
        // An empty attribute means that the element itself breaks the rule; otherwise the element
        // must carry that attribute.
        std::string_view attribute, rule;
    };
    // Node 0 stands for the document element and exists from the start. It matches either document
    // type, as its name is not compared.
    std::vector<Node> nodes{Node{}};
    // Indexed by the name of the chain's last element, with one list for each name. An element is
    // thus compared with the few chains that end in its name and not with all of them. The size
    // must cover each value name() can give, as it is used as an index unchecked.
    std::vector<std::vector<Chain>> anywhere{static_cast<std::size_t>(UblName::Count)};
    // For attributes that are unwanted on whatever element they stand; one lookup per attribute of
    // the document.
    std::unordered_map<std::string_view, std::string_view> unusedAttributes;  // attribute → rule

    // Returns the child for q and creates it when it is missing. Used while building; the pass
    // over a document uses find, which leaves the shared tree as it is.
    int child(int node, QName q) {
        // Namespace and name must both agree, since cbc and cac elements can share a local name.
        for (const auto& [name, index] : nodes[static_cast<std::size_t>(node)].children)
            if (name.ns == q.ns && name.name == q.name) return index;
        nodes.push_back(Node{});
        const int index = static_cast<int>(nodes.size() - 1);
        // The node is looked up by its index again, after push_back: the vector may have moved,
        // and a reference taken before it would be dangling.
        nodes[static_cast<std::size_t>(node)].children.push_back({q, index});
        return index;
    }
    // Returns -1 when no path goes on with q. The result must be tested before it is used as an
    // index.
    int find(int node, QName q) const {
        for (const auto& [name, index] : nodes[static_cast<std::size_t>(node)].children)
            if (name.ns == q.ns && name.name == q.name) return index;
        return -1;
    }
    // Lays one path into the tree from the node start and puts the rule at its end. Setting a rule
    // twice for the same element would replace the first, while attribute rules add up.
    void add(int start, const std::vector<std::string_view>& steps, std::string_view rule) {
        int node = start;
        for (std::string_view s : steps) {
            // An attribute belongs to the element reached so far and ends the path; steps after it
            // would be ignored. For "cbc:ProfileID" and "@schemeID" the node of ProfileID gets the
            // attribute rule and keeps its own rule empty, so the element alone is not reported.
            if (s.front() == '@') {
                nodes[static_cast<std::size_t>(node)].attributes.push_back({s.substr(1), rule});
                return;
            }
            // An existing node is used again, so only the part of the path that is new adds nodes.
            node = child(node, parseStep(s));
        }
        nodes[static_cast<std::size_t>(node)].rule = rule;
    }
};

// Rules and tree are built together, so that an identifier reported from the tree has its entry in
// the rule table. The rules are copied into the general table, while the tree stays here for the
// pass over the document.
struct UnusedTables {
    std::vector<Rule> rules;
    PathTree tree;
    UnusedTables();
};

UnusedTables::UnusedTables() {
    // These rules have no check of their own, hence the nullptr: inBulk() stands where other rules
    // name their elements, and the findings come from checkUblUnusedElements. A rule reported
    // there must therefore be added here, under the same identifier.
    auto addRule = [&](std::string_view id, Severity severity, std::string_view message) {
        rules.push_back({id, severity, "", RuleScope::Syntax, inBulk(), nullptr, message});
    };
    // Each step of a group becomes one rule and one path. Example: the group 591 on lines with
    // parent cac:Item/cac:OriginCountry and step cbc:Name gives UBL-CR-591 and the path Item,
    // OriginCountry, Name below both kinds of line.
    for (const UnusedGroup& g : kUnused) {
        const std::vector<std::string_view> parent = split(g.parent, '/');
        int number = g.first;
        for (std::string_view step : split(g.steps, ' ')) {
            // The number goes up even before the path is read, one for each step, which keeps the
            // numbering in step with the table.
            const std::string_view id = keep("UBL-CR-" + padded(number++, 3));
            addRule(id, Severity::Warning, step.front() == '@' ? kUnusedAttribute : kUnusedElement);
            // A fresh copy for each step, since the step is appended and an attribute may be taken
            // off again below.
            std::vector<std::string_view> path = parent;
            path.push_back(step);
            if (g.from == From::Anywhere) {
                PathTree::Chain chain;
                // The path holds at least the step just added, so back() is valid. For UBL-CR-652
                // the attribute becomes "schemeID", and PartyTaxScheme and CompanyID stay as the
                // chain's steps.
                if (path.back().front() == '@') {
                    chain.attribute = path.back().substr(1);
                    path.pop_back();
                }
                chain.rule = id;
                for (std::string_view s : path) chain.steps.push_back(parseStep(s));
                // No steps are left when an attribute has no parent path, as with unitCodeListID
                // (UBL-CR-663). Such an attribute is unwanted on any element and joins the UBL-DT
                // attributes; there is no last element to file it under.
                if (chain.steps.empty()) tree.unusedAttributes.emplace(chain.attribute, id);
                else tree.anywhere[static_cast<std::size_t>(chain.steps.back().name)].push_back(std::move(chain));
            } else if (g.from == From::Line) {
                // The same path is added below both line elements under one identifier. tree.child
                // creates the line's node the first time and finds it afterwards.
                for (UblName line : {InvoiceLine, CreditNoteLine}) tree.add(tree.child(0, cac(line)), path, id);
            } else {
                tree.add(0, path, id);
            }
        }
    }
    // A payment due date in the payment means is fine in a credit note.
    addRule("UBL-CR-412", Severity::Warning, kUnusedElement);
    // Added apart from the table because the rule depends on the document type, which a path
    // cannot express. The identifier is a literal and needs no keep().
    tree.add(0, {"cac:PaymentMeans", "cbc:PaymentDueDate"}, "UBL-CR-412");
    // Relies on the add just before: both find calls must succeed, because a -1 would become a
    // huge index. Keep the two lines in this order.
    tree.nodes[static_cast<std::size_t>(tree.find(tree.find(0, cac(PaymentMeans)), cbc(PaymentDueDate)))].invoiceOnly = true;
    // Checked on their own in the pass below.
    addRule("UBL-CR-002", Severity::Warning, "The UBL version (UBLVersionID) should be 2.1 when it is given.");
    // Depends on the reference's type code, a sibling of the ID that carries the attribute, so it
    // cannot be written as a path either. The same holds for the two rules below.
    addRule("UBL-CR-665", Severity::Warning, kUnusedAttribute);
    // This rule and UBL-CR-673 are the two errors among the warnings; severity is fixed here and
    // not in the pass.
    addRule("UBL-CR-666", Severity::Error, "An invoiced object reference (document type 130) must not carry an attachment.");
    addRule("UBL-CR-673", Severity::Error, "An invoiced object reference (document type 130) must not carry a description.");
    // The attribute names are literals, so they can serve as keys without a copy. emplace leaves
    // an entry that already exists, so an attribute listed twice would keep its first rule.
    for (const auto& [number, attribute] : kUnusedAttributes) {
        const std::string_view id = keep("UBL-DT-" + padded(number, 2));
        addRule(id, Severity::Warning, kUnusedAttribute);
        tree.unusedAttributes.emplace(attribute, id);
    }
}

const UnusedTables& tables() {
    // Built at the first call and then shared, read-only, by both functions below; the language
    // guarantees that this happens once even with several threads. A bad path in the table throws
    // from here, at that first call.
    static const UnusedTables t;
    return t;
}

} // namespace

// Adds a copy of the rule entries and keeps those already in the table. Their texts are views of
// literals or of strings held by keep(), so the copies stay valid.
void addUblUnusedElementRules(std::vector<Rule>& rules) {
    const auto& t = tables().rules;
    rules.insert(rules.end(), t.begin(), t.end());
}

// Goes through the elements once and, for each, tries the tree, the chains, the attributes and the
// conditions on document references. Findings are gathered first and reported at the end, so
// report is called at most once for a rule.
void checkUblUnusedElements(const RuleDocument& doc, RuleScratch&, const std::function<void(std::string_view, El)>& report) {
    const PathTree& tree = tables().tree;
    std::map<std::string_view, El> first;  // rule → first element breaking it
    // emplace does nothing when the rule already has an entry, and elements are visited in rising
    // order, so the first finding stays.
    auto hit = [&](std::string_view rule, El at) { first.emplace(rule, at); };

    // For each element the tree node it stands at, or -1 when no path leads to it.
    std::vector<int> nodeOf(doc.size(), -1);
    // The document element is number 0 and stands at the root of the tree. The document must have
    // at least one element, or this writes outside the vector.
    nodeOf[0] = 0;
    // Relies on parents being numbered before their children: the parent's node must be settled
    // when the child looks it up.
    for (El e = 0; e < static_cast<El>(doc.size()); ++e) {
        const El p = doc.parent(e);
        // An element below one that is off the paths stays at -1 without a search, and so does all
        // that is under it. For an unused element that ends its path, such as cac:Signature, the
        // tree reports the element and not its contents.
        if (p != kNoEl && nodeOf[static_cast<std::size_t>(p)] >= 0)
            nodeOf[static_cast<std::size_t>(e)] = tree.find(nodeOf[static_cast<std::size_t>(p)], {doc.ns(e), doc.name(e)});
        // Leaves out the document element (0), which has no rule, as well as elements off the
        // paths (-1).
        if (const int n = nodeOf[static_cast<std::size_t>(e)]; n > 0) {
            const PathTree::Node& node = tree.nodes[static_cast<std::size_t>(n)];
            // A node without a rule is a step on the way and allowed. A PaymentDueDate in the
            // payment means is reported for an invoice and passed over for a credit note.
            if (!node.rule.empty() && !(node.invoiceOnly && doc.isCreditNote())) hit(node.rule, e);
            for (const auto& [attribute, rule] : node.attributes)
                if (doc.hasAttribute(e, attribute)) hit(rule, e);
        }
        // Runs for elements off the tree as well, since these paths hold at any depth.
        for (const PathTree::Chain& chain : tree.anywhere[static_cast<std::size_t>(doc.name(e))]) {
            El a = e;
            bool match = true;
            // Compares from the last step back to the first while a climbs to the parents. For
            // PaymentMandate/PayerFinancialAccount/ID the element must be the ID, its parent the
            // account and the parent above that the mandate. The loop stops at the first
            // difference; above the document element a stays at kNoEl, so a chain longer than the
            // ancestors does not ask for the parent of nothing.
            for (auto step = chain.steps.rbegin(); step != chain.steps.rend() && match; ++step, a = a == kNoEl ? kNoEl : doc.parent(a))
                match = doc.is(a, *step);
            // All steps fit. With an attribute in the chain, the element is reported just when it
            // carries it.
            if (match && (chain.attribute.empty() || doc.hasAttribute(e, chain.attribute))) hit(chain.rule, e);
        }
        for (const XmlAttribute& attribute : doc.attributes(e)) {
            const auto it = tree.unusedAttributes.find(attribute.name);
            if (it == tree.unusedAttributes.end()) continue;
            // The text of a payment means code (BT-82) is the one permitted use of "name";
            // UBL-SR-46 limits how often it occurs.
            if (attribute.name == "name" && doc.is(e, cbc(PaymentMeansCode))) continue;
            hit(it->second, e);
        }
        if (doc.is(e, cac(AdditionalDocumentReference))) {
            // Both can be true if a reference has several type codes, one of them 130; the checks
            // below then all apply.
            bool is130 = false, otherCode = false;
            doc.eachChild(e, cbc(DocumentTypeCode), [&](El c) {
                is130 |= doc.text(c) == "130";
                otherCode |= doc.text(c) != "130";
            });
            // Needed besides otherCode, which stays false when there is no type code to look at.
            const bool noCode = doc.child(e, cbc(DocumentTypeCode)) == kNoEl;
            // A schemeID belongs to the invoiced object identifier, so it is unwanted with any
            // other type code or with none. The finding is placed at the ID that carries it.
            if (otherCode || noCode)
                doc.eachChild(e, cbc(ID), [&](El id) {
                    if (doc.hasAttribute(id, "schemeID")) hit("UBL-CR-665", id);
                });
            if (is130) {
                // Reported at the attachment itself and not at the reference, so the finding
                // points to what has to go. The description below is handled alike.
                if (const El a = doc.child(e, cac(Attachment)); a != kNoEl) hit("UBL-CR-666", a);
                if (const El a = doc.child(e, cbc(DocumentDescription)); a != kNoEl) hit("UBL-CR-673", a);
            }
        }
    }
    // Without a version element the loop does not run and nothing is reported, as the version is
    // optional.
    doc.eachChild(doc.root(), cbc(UBLVersionID), [&](El v) {
        // Compared as text: "2.10" or "2" is reported too.
        if (doc.text(v) != "2.1") hit("UBL-CR-002", v);
    });
    // The map is sorted by identifier, so the findings come in that order and not in document
    // order: UBL-CR before UBL-DT, and by number within each, which works because the numbers are
    // padded with zeros.
    for (const auto& [rule, at] : first) report(rule, at);
}

} // namespace kivora
