/*
 * Feeds small UBL documents through XmlTree::parse and readInvoice and compares the model, and in
 * some cases its JSON form, with expected values. cases() pairs a document with a check function,
 * and one test runs through the pairs. Two further tests cover documents that must not be taken
 * for an invoice, and the exact text, node and number of single values. The tree is kept together
 * with the model throughout, because the model refers to elements by node number. The party
 * fixtures are shared between cases, so a change to one of them can break checks in another.
 */
#include "invoice/Invoice.h"
#include "invoice/ModelJson.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace kivora;

namespace {

// The reader matches elements by namespace and local name, not by prefix, so these addresses must
// be exact. Cases bind them to different prefixes to show it.
const std::string kInvoiceNs = "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
const std::string kCreditNoteNs = "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2";
const std::string kCac = "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2";
const std::string kCbc = "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2";

// An invoice with the usual prefixes around the given content.
std::string invoice(const std::string& body) {
    // The envelope case removes this XML declaration, line break included, by its exact length
    // before it nests the document. A change to the declaration has to be made there as well.
    return "<?xml version=\"1.0\"?>\n<Invoice xmlns=\"" + kInvoiceNs + "\" xmlns:cac=\"" + kCac + "\" xmlns:cbc=\"" +
           kCbc + "\">" + body + "</Invoice>";
}

// Has no XML declaration. The root's namespace is the credit note's own, while the component
// namespaces are the same as for an invoice.
std::string creditNote(const std::string& body) {
    return "<CreditNote xmlns=\"" + kCreditNoteNs + "\" xmlns:cac=\"" + kCac + "\" xmlns:cbc=\"" + kCbc + "\">" +
           body + "</CreditNote>";
}

// Keeps the tree alive next to the model, so a check can follow a value's node back to its
// element.
struct Read {
    XmlTree tree;
    Invoice model;
};

// The model is read from the tree stored in the result, so its node numbers belong to the tree
// that is returned with it. A parse error is not caught and fails the test.
Read read(const std::string& xml) {
    Read r{XmlTree::parse(xml), {}};
    r.model = readInvoice(r.tree);
    return r;
}

// Whether a term was recorded as left out, with exactly `count` nodes.
bool leftOut(const Invoice& inv, const std::string& term, std::size_t count) {
    // The first record for the term decides: a different node count gives false without looking
    // further.
    for (const LeftOutTerm& t : inv.leftOut)
        if (t.term == term) return t.nodes.size() == count;
    // A term without a record gives false for any count, zero included.
    return false;
}

// An ASSERT that fails inside check returns from that function only, so the loop over the cases
// goes on with the next one. what is the label printed with a failure.
struct Case {
    const char* what;
    std::string xml;
    std::function<void(const Read&)> check;
};

// Built to tempt the reader into wrong choices: the tax number outside the VAT scheme comes before
// the real VAT number, and the SEPA creditor identifier sits between two ordinary identifiers. The
// cases on payment and on duplicate creditor identifiers use this party too and rely on that SEPA
// entry.
const char* const kSellerParty = R"(
  <cac:AccountingSupplierParty><cac:Party>
    <cbc:EndpointID schemeID="0208">0123456789</cbc:EndpointID>
    <cac:PartyIdentification><cbc:ID schemeID="0088">5400000000001</cbc:ID></cac:PartyIdentification>
    <cac:PartyIdentification><cbc:ID schemeID="SEPA">BE12ZZZ0123456789</cbc:ID></cac:PartyIdentification>
    <cac:PartyIdentification><cbc:ID>local-7</cbc:ID></cac:PartyIdentification>
    <cac:PartyName><cbc:Name>Seller Trading</cbc:Name></cac:PartyName>
    <cac:PostalAddress>
      <cbc:StreetName>Main street 1</cbc:StreetName><cbc:AdditionalStreetName>Box 2</cbc:AdditionalStreetName>
      <cbc:CityName>Gent</cbc:CityName><cbc:PostalZone>9000</cbc:PostalZone>
      <cbc:CountrySubentity>Oost-Vlaanderen</cbc:CountrySubentity>
      <cac:AddressLine><cbc:Line>Third line</cbc:Line></cac:AddressLine>
      <cac:Country><cbc:IdentificationCode>BE</cbc:IdentificationCode></cac:Country>
    </cac:PostalAddress>
    <cac:PartyTaxScheme><cbc:CompanyID>NOT-VAT-1</cbc:CompanyID><cac:TaxScheme><cbc:ID>FC</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>
    <cac:PartyTaxScheme><cbc:CompanyID>BE0123456789</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>
    <cac:PartyLegalEntity><cbc:RegistrationName>Seller NV</cbc:RegistrationName>
      <cbc:CompanyID schemeID="0208">0123456789</cbc:CompanyID><cbc:CompanyLegalForm>NV, Gent RPR</cbc:CompanyLegalForm></cac:PartyLegalEntity>
    <cac:Contact><cbc:Name>Ann</cbc:Name><cbc:Telephone>+32 9 000</cbc:Telephone><cbc:ElectronicMail>ann@seller.be</cbc:ElectronicMail></cac:Contact>
  </cac:Party></cac:AccountingSupplierParty>)";

// The counterpart to the seller. It also has a SEPA identifier and a tax number outside the VAT
// scheme, but for a buyer these are handled differently. The address has no street and the contact
// no name, to show that such fields stay absent.
const char* const kBuyerParty = R"(
  <cac:AccountingCustomerParty><cac:Party>
    <cbc:EndpointID schemeID="0106">12345678</cbc:EndpointID>
    <cac:PartyIdentification><cbc:ID schemeID="SEPA">NL-SEPA-OF-BUYER</cbc:ID></cac:PartyIdentification>
    <cac:PartyName><cbc:Name>Buyer Trading</cbc:Name></cac:PartyName>
    <cac:PostalAddress><cbc:CityName>Utrecht</cbc:CityName>
      <cac:Country><cbc:IdentificationCode>NL</cbc:IdentificationCode></cac:Country></cac:PostalAddress>
    <cac:PartyTaxScheme><cbc:CompanyID>NOT-A-VAT</cbc:CompanyID><cac:TaxScheme><cbc:ID>LOC</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>
    <cac:PartyLegalEntity><cbc:RegistrationName>Buyer BV</cbc:RegistrationName>
      <cbc:CompanyID schemeID="0106">12345678</cbc:CompanyID></cac:PartyLegalEntity>
    <cac:Contact><cbc:ElectronicMail>ap@buyer.nl</cbc:ElectronicMail></cac:Contact>
  </cac:Party></cac:AccountingCustomerParty>)";

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"header terms, notes and references",
         invoice(R"(
  <cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID>
  <cbc:ProfileID>urn:fdc:peppol.eu:2017:poacc:billing:01:1.0</cbc:ProfileID>
  <cbc:ID>  INV-12 </cbc:ID><cbc:IssueDate>2024-03-01</cbc:IssueDate><cbc:DueDate>2024-03-31</cbc:DueDate>
  <cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>
  <cbc:Note>note 1</cbc:Note><cbc:Note>note 2</cbc:Note>
  <cbc:TaxPointDate>2024-02-29</cbc:TaxPointDate>
  <cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode><cbc:TaxCurrencyCode>SEK</cbc:TaxCurrencyCode>
  <cbc:AccountingCost>4025:123</cbc:AccountingCost><cbc:BuyerReference>PO-REF</cbc:BuyerReference>
  <cac:InvoicePeriod><cbc:StartDate>2024-02-01</cbc:StartDate><cbc:EndDate>2024-02-29</cbc:EndDate>
    <cbc:DescriptionCode>35</cbc:DescriptionCode></cac:InvoicePeriod>
  <cac:OrderReference><cbc:ID>PO-1</cbc:ID><cbc:SalesOrderID>SO-1</cbc:SalesOrderID></cac:OrderReference>
  <cac:BillingReference><cac:InvoiceDocumentReference><cbc:ID>INV-1</cbc:ID><cbc:IssueDate>2024-01-01</cbc:IssueDate></cac:InvoiceDocumentReference></cac:BillingReference>
  <cac:BillingReference><cac:InvoiceDocumentReference><cbc:ID>INV-2</cbc:ID></cac:InvoiceDocumentReference></cac:BillingReference>
  <cac:DespatchDocumentReference><cbc:ID>DESADV-1</cbc:ID></cac:DespatchDocumentReference>
  <cac:ReceiptDocumentReference><cbc:ID>RECADV-1</cbc:ID></cac:ReceiptDocumentReference>
  <cac:OriginatorDocumentReference><cbc:ID>TENDER-1</cbc:ID></cac:OriginatorDocumentReference>
  <cac:ContractDocumentReference><cbc:ID>CONTRACT-1</cbc:ID></cac:ContractDocumentReference>
  <cac:AdditionalDocumentReference><cbc:ID schemeID="AAA">OBJ-1</cbc:ID><cbc:DocumentTypeCode>130</cbc:DocumentTypeCode></cac:AdditionalDocumentReference>
  <cac:AdditionalDocumentReference><cbc:ID>PRJ-AS-DOC</cbc:ID><cbc:DocumentTypeCode>50</cbc:DocumentTypeCode></cac:AdditionalDocumentReference>
  <cac:ProjectReference><cbc:ID>PROJECT-1</cbc:ID></cac:ProjectReference>
  <cac:PaymentTerms><cbc:Note>30 days</cbc:Note></cac:PaymentTerms>)"),
         [](const Read& r) {
             const Invoice& i = r.model;
             EXPECT_EQ(i.kind, InvoiceKind::Invoice);
             EXPECT_EQ(i.number.text, "INV-12");  // trimmed
             // The node is the ID element directly under the root, not one of the ID elements in
             // the references further down.
             EXPECT_EQ(r.tree.localName(i.number.node), "ID");
             EXPECT_EQ(i.issueDate.text, "2024-03-01");
             EXPECT_EQ(i.dueDate.text, "2024-03-31");
             EXPECT_EQ(i.typeCode.text, "380");
             // Notes may repeat, so both are kept in document order and neither counts as left
             // out.
             ASSERT_EQ(i.notes.size(), 2u);
             EXPECT_EQ(i.notes[1].text, "note 2");
             EXPECT_EQ(i.taxPointDate.text, "2024-02-29");
             // The code comes from DescriptionCode inside InvoicePeriod, although the date beside
             // it in the model comes from an element under the root.
             EXPECT_EQ(i.taxPointDateCode.text, "35");
             EXPECT_EQ(i.currency.text, "EUR");
             // The accounting currency is read as its own term and does not replace the document
             // currency.
             EXPECT_EQ(i.vatCurrency.text, "SEK");
             EXPECT_EQ(i.buyerAccountingReference.text, "4025:123");
             EXPECT_EQ(i.buyerReference.text, "PO-REF");
             EXPECT_EQ(i.invoicingPeriod.start.text, "2024-02-01");
             EXPECT_EQ(i.invoicingPeriod.end.text, "2024-02-29");
             EXPECT_EQ(i.purchaseOrderReference.text, "PO-1");
             // Both order numbers come from one OrderReference element: its ID is the purchase
             // order, its SalesOrderID the sales order.
             EXPECT_EQ(i.salesOrderReference.text, "SO-1");
             ASSERT_EQ(i.precedingInvoices.size(), 2u);
             EXPECT_EQ(i.precedingInvoices[0].issueDate.text, "2024-01-01");
             // The second reference has no date of its own and must not take over the date of the
             // first.
             EXPECT_FALSE(i.precedingInvoices[1].issueDate.present());
             EXPECT_EQ(i.despatchAdviceReference.text, "DESADV-1");
             EXPECT_EQ(i.receivingAdviceReference.text, "RECADV-1");
             EXPECT_EQ(i.tenderReference.text, "TENDER-1");
             EXPECT_EQ(i.contractReference.text, "CONTRACT-1");
             // An additional document reference with type code 130 is the invoiced object. It is
             // moved out of the supporting documents, which is why one document remains below
             // although the XML has two references.
             EXPECT_EQ(i.invoicedObject.text, "OBJ-1");
             EXPECT_EQ(i.invoicedObject.scheme, "AAA");
             // In an invoice the project is ProjectReference; type 50 stays a supporting document.
             EXPECT_EQ(i.projectReference.text, "PROJECT-1");
             ASSERT_EQ(i.documents.size(), 1u);
             EXPECT_EQ(i.documents[0].reference.text, "PRJ-AS-DOC");
             EXPECT_EQ(i.paymentTerms.text, "30 days");
             // ProfileID gives the process type and CustomizationID the specification. Both are
             // addresses of similar form, so a swap would be easy to miss without these two lines.
             EXPECT_EQ(i.processType.text, "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0");
             EXPECT_EQ(i.customizationId.text, "urn:cen.eu:en16931:2017");
             // Repeated notes and billing references are allowed, so nothing here counts as a
             // forbidden repetition.
             EXPECT_TRUE(i.leftOut.empty());
         }},

        {"seller, buyer, payee and tax representative",
         invoice(std::string("<cbc:ID>1</cbc:ID>") + kSellerParty + kBuyerParty + R"(
  <cac:PayeeParty>
    <cac:PartyIdentification><cbc:ID schemeID="0088">PAYEE-GLN</cbc:ID></cac:PartyIdentification>
    <cac:PartyName><cbc:Name>Factor Bank</cbc:Name></cac:PartyName>
    <cac:PartyLegalEntity><cbc:CompanyID schemeID="0208">0999999999</cbc:CompanyID></cac:PartyLegalEntity>
  </cac:PayeeParty>
  <cac:TaxRepresentativeParty>
    <cac:PartyName><cbc:Name>Rep Ltd</cbc:Name></cac:PartyName>
    <cac:PostalAddress><cbc:StreetName>Rep street</cbc:StreetName>
      <cac:Country><cbc:IdentificationCode>FR</cbc:IdentificationCode></cac:Country></cac:PostalAddress>
    <cac:PartyTaxScheme><cbc:CompanyID>FR12345678901</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>
  </cac:TaxRepresentativeParty>)"),
         [](const Read& r) {
             const Seller& s = r.model.seller;
             // The name is the registration name from the legal entity. PartyName gives the
             // trading name, even though it comes first in the XML.
             EXPECT_EQ(s.name.text, "Seller NV");
             EXPECT_EQ(s.tradingName.text, "Seller Trading");
             // The SEPA creditor identifier is BT-90, not one of the seller identifiers (BT-29).
             ASSERT_EQ(s.identifiers.size(), 2u);
             // Document order is kept after the SEPA entry between the two has been taken out.
             EXPECT_EQ(s.identifiers[0].text, "5400000000001");
             // The scheme is optional, and an empty optional never equals a text, so this also
             // proves that the attribute was found.
             EXPECT_EQ(s.identifiers[0].scheme, "0088");
             EXPECT_EQ(s.identifiers[1].text, "local-7");
             // No schemeID attribute leaves the scheme without a value, which differs from an
             // empty text.
             EXPECT_FALSE(s.identifiers[1].scheme.has_value());
             // The creditor identifier is stored on the invoice, not on the seller, since a payee
             // can supply it as well.
             EXPECT_EQ(r.model.creditorId.text, "BE12ZZZ0123456789");
             EXPECT_EQ(s.legalRegistrationId.text, "0123456789");
             EXPECT_EQ(s.legalRegistrationId.scheme, "0208");
             // BT-31 only from the VAT scheme, whatever order they come in; the other is BT-32.
             EXPECT_EQ(s.vatId.text, "BE0123456789");
             // Any tax scheme other than VAT lands here. In the fixture this entry comes first, so
             // taking the first number as the VAT number would fail.
             EXPECT_EQ(s.taxRegistrationId.text, "NOT-VAT-1");
             // CompanyLegalForm is the source of the additional legal information.
             EXPECT_EQ(s.additionalLegalInfo.text, "NV, Gent RPR");
             EXPECT_EQ(s.electronicAddress.text, "0123456789");
             EXPECT_EQ(s.electronicAddress.scheme, "0208");
             EXPECT_EQ(s.address.street.text, "Main street 1");
             EXPECT_EQ(s.address.additionalStreet.text, "Box 2");
             // The third address line has an element of its own, AddressLine with a Line inside,
             // unlike the two street fields.
             EXPECT_EQ(s.address.addressLine.text, "Third line");
             EXPECT_EQ(s.address.city.text, "Gent");
             EXPECT_EQ(s.address.postCode.text, "9000");
             EXPECT_EQ(s.address.subdivision.text, "Oost-Vlaanderen");
             EXPECT_EQ(s.address.country.text, "BE");
             EXPECT_EQ(s.contact.name.text, "Ann");
             EXPECT_EQ(s.contact.telephone.text, "+32 9 000");
             EXPECT_EQ(s.contact.email.text, "ann@seller.be");

             const Buyer& b = r.model.buyer;
             EXPECT_EQ(b.name.text, "Buyer BV");
             EXPECT_EQ(b.tradingName.text, "Buyer Trading");
             // A buyer identifier is BT-46 whatever its scheme; no VAT scheme, no BT-48.
             ASSERT_EQ(b.identifiers.size(), 1u);
             // For the seller the same scheme is filtered out of the identifiers; for the buyer it
             // stays an ordinary one.
             EXPECT_EQ(b.identifiers[0].scheme, "SEPA");
             EXPECT_FALSE(b.vatId.present());
             EXPECT_EQ(b.legalRegistrationId.scheme, "0106");
             EXPECT_EQ(b.electronicAddress.scheme, "0106");
             EXPECT_EQ(b.address.city.text, "Utrecht");
             // The buyer's address exists but has no street, so presence is decided field by
             // field.
             EXPECT_FALSE(b.address.street.present());
             EXPECT_EQ(b.contact.email.text, "ap@buyer.nl");
             EXPECT_FALSE(b.contact.name.present());

             const Payee& p = r.model.payee;
             // The payee's legal entity has no registration name, and the name is taken from
             // PartyName.
             EXPECT_EQ(p.name.text, "Factor Bank");
             EXPECT_EQ(p.identifier.text, "PAYEE-GLN");
             // The registration number is read from the legal entity, apart from the identifier in
             // PartyIdentification.
             EXPECT_EQ(p.legalRegistrationId.text, "0999999999");

             const TaxRepresentative& t = r.model.taxRepresentative;
             EXPECT_EQ(t.name.text, "Rep Ltd");
             // The representative's VAT number sits under the VAT scheme, just like the seller's.
             EXPECT_EQ(t.vatId.text, "FR12345678901");
             EXPECT_EQ(t.address.street.text, "Rep street");
             EXPECT_EQ(t.address.country.text, "FR");
             // Several identifications and tax schemes in one party are not a repetition error as
             // long as each ends up in a different term or in a list.
             EXPECT_TRUE(r.model.leftOut.empty());
         }},

        {"delivery, payment instructions, card and direct debit",
         invoice(std::string("<cbc:ID>1</cbc:ID>") + kSellerParty + R"(
  <cac:Delivery><cbc:ActualDeliveryDate>2024-02-15</cbc:ActualDeliveryDate>
    <cac:DeliveryLocation><cbc:ID schemeID="0088">LOC-1</cbc:ID>
      <cac:Address><cbc:CityName>Antwerpen</cbc:CityName><cac:AddressLine><cbc:Line>Dock 5</cbc:Line></cac:AddressLine>
        <cac:Country><cbc:IdentificationCode>BE</cbc:IdentificationCode></cac:Country></cac:Address></cac:DeliveryLocation>
    <cac:DeliveryParty><cac:PartyName><cbc:Name>Warehouse</cbc:Name></cac:PartyName></cac:DeliveryParty></cac:Delivery>
  <cac:PaymentMeans><cbc:PaymentMeansCode name="Credit transfer">30</cbc:PaymentMeansCode>
    <cbc:PaymentID>+++123/4567/89012+++</cbc:PaymentID>
    <cac:PayeeFinancialAccount><cbc:ID>BE71096123456769</cbc:ID><cbc:Name>Seller NV</cbc:Name>
      <cac:FinancialInstitutionBranch><cbc:ID>GKCCBEBB</cbc:ID></cac:FinancialInstitutionBranch></cac:PayeeFinancialAccount></cac:PaymentMeans>
  <cac:PaymentMeans><cbc:PaymentMeansCode>48</cbc:PaymentMeansCode>
    <cac:CardAccount><cbc:PrimaryAccountNumberID>1234</cbc:PrimaryAccountNumberID><cbc:NetworkID>VISA</cbc:NetworkID>
      <cbc:HolderName>A Holder</cbc:HolderName></cac:CardAccount></cac:PaymentMeans>
  <cac:PaymentMeans><cbc:PaymentMeansCode>59</cbc:PaymentMeansCode>
    <cac:PaymentMandate><cbc:ID>MANDATE-9</cbc:ID><cac:PayerFinancialAccount><cbc:ID>NL91ABNA0417164300</cbc:ID></cac:PayerFinancialAccount></cac:PaymentMandate></cac:PaymentMeans>)"),
         [](const Read& r) {
             const Invoice& i = r.model;
             EXPECT_EQ(i.delivery.date.text, "2024-02-15");
             // The location identifier and the address are both inside DeliveryLocation, while the
             // name below comes from the neighbouring DeliveryParty.
             EXPECT_EQ(i.delivery.locationId.text, "LOC-1");
             EXPECT_EQ(i.delivery.locationId.scheme, "0088");
             EXPECT_EQ(i.delivery.address.city.text, "Antwerpen");
             EXPECT_EQ(i.delivery.address.addressLine.text, "Dock 5");
             EXPECT_EQ(i.delivery.partyName.text, "Warehouse");
             // Each PaymentMeans element gives one entry: credit transfer, card and direct debit,
             // in document order.
             ASSERT_EQ(i.payments.size(), 3u);
             EXPECT_EQ(i.payments[0].meansCode.text, "30");
             // The text is the name attribute of PaymentMeansCode, not an element.
             EXPECT_EQ(i.payments[0].meansText.text, "Credit transfer");
             // Code and text therefore share one node, that of the code element.
             EXPECT_EQ(i.payments[0].meansText.node, i.payments[0].meansCode.node);
             // Copied as written, without testing the check digits: 1234567890 modulo 97 is 2, so
             // the 12 at the end does not fit, and the reader still keeps it.
             EXPECT_EQ(i.payments[0].remittanceInformation.text, "+++123/4567/89012+++");
             ASSERT_EQ(i.payments[0].transfers.size(), 1u);
             EXPECT_EQ(i.payments[0].transfers[0].account.text, "BE71096123456769");
             EXPECT_EQ(i.payments[0].transfers[0].accountName.text, "Seller NV");
             // The bank's identifier is nested one level deeper, in FinancialInstitutionBranch.
             EXPECT_EQ(i.payments[0].transfers[0].serviceProvider.text, "GKCCBEBB");
             // With the text of the first payment already confirmed, this holds only if the second
             // has none, as its code carries no name attribute.
             EXPECT_FALSE(i.payments[0].meansText.present() && i.payments[1].meansText.present());
             EXPECT_EQ(i.payments[1].card.number.text, "1234");
             EXPECT_EQ(i.payments[1].card.holderName.text, "A Holder");
             // A payment without a payee account has an empty list of transfers, not a list with
             // one blank entry.
             EXPECT_TRUE(i.payments[1].transfers.empty());
             EXPECT_EQ(i.payments[2].directDebit.mandateReference.text, "MANDATE-9");
             EXPECT_EQ(i.payments[2].directDebit.debitedAccount.text, "NL91ABNA0417164300");
             // This value is not in the PaymentMeans element: it is the seller's SEPA identifier,
             // passed on to the payment with the mandate.
             EXPECT_EQ(i.payments[2].directDebit.creditorId.text, "BE12ZZZ0123456789");
             // A payment without a mandate does not receive the creditor identifier, even though
             // the invoice has one.
             EXPECT_FALSE(i.payments[0].directDebit.creditorId.present());
         }},

        {"allowances, charges, VAT breakdown and totals",
         invoice(R"(<cbc:ID>1</cbc:ID><cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>
  <cbc:TaxCurrencyCode>SEK</cbc:TaxCurrencyCode>
  <cac:AllowanceCharge><cbc:ChargeIndicator>false</cbc:ChargeIndicator><cbc:AllowanceChargeReasonCode>95</cbc:AllowanceChargeReasonCode>
    <cbc:AllowanceChargeReason>Discount</cbc:AllowanceChargeReason><cbc:MultiplierFactorNumeric>10</cbc:MultiplierFactorNumeric>
    <cbc:Amount currencyID="EUR">10.00</cbc:Amount><cbc:BaseAmount currencyID="EUR">100.00</cbc:BaseAmount>
    <cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory></cac:AllowanceCharge>
  <cac:AllowanceCharge><cbc:ChargeIndicator> true </cbc:ChargeIndicator><cbc:AllowanceChargeReason>Freight</cbc:AllowanceChargeReason>
    <cbc:Amount currencyID="EUR">5</cbc:Amount><cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent></cac:TaxCategory></cac:AllowanceCharge>
  <cac:AllowanceCharge><cbc:ChargeIndicator>maybe</cbc:ChargeIndicator><cbc:Amount currencyID="EUR">1</cbc:Amount></cac:AllowanceCharge>
  <cac:TaxTotal><cbc:TaxAmount currencyID="SEK">2200.00</cbc:TaxAmount></cac:TaxTotal>
  <cac:TaxTotal><cbc:TaxAmount currencyID="EUR">199.50</cbc:TaxAmount>
    <cac:TaxSubtotal><cbc:TaxableAmount currencyID="EUR">950.00</cbc:TaxableAmount><cbc:TaxAmount currencyID="EUR">199.50</cbc:TaxAmount>
      <cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal>
    <cac:TaxSubtotal><cbc:TaxableAmount currencyID="EUR">0</cbc:TaxableAmount><cbc:TaxAmount currencyID="EUR">0</cbc:TaxAmount>
      <cac:TaxCategory><cbc:ID>E</cbc:ID><cbc:Percent>0</cbc:Percent><cbc:TaxExemptionReasonCode>VATEX-EU-132</cbc:TaxExemptionReasonCode>
        <cbc:TaxExemptionReason>Exempt</cbc:TaxExemptionReason></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>
  <cac:LegalMonetaryTotal><cbc:LineExtensionAmount currencyID="EUR">955.00</cbc:LineExtensionAmount>
    <cbc:TaxExclusiveAmount currencyID="EUR">950.00</cbc:TaxExclusiveAmount><cbc:TaxInclusiveAmount currencyID="EUR">1149.50</cbc:TaxInclusiveAmount>
    <cbc:AllowanceTotalAmount currencyID="EUR">10.00</cbc:AllowanceTotalAmount><cbc:ChargeTotalAmount currencyID="EUR">5.00</cbc:ChargeTotalAmount>
    <cbc:PrepaidAmount currencyID="EUR">100.00</cbc:PrepaidAmount><cbc:PayableRoundingAmount currencyID="EUR">0.50</cbc:PayableRoundingAmount>
    <cbc:PayableAmount currencyID="EUR">1050.00</cbc:PayableAmount></cac:LegalMonetaryTotal>)"),
         [](const Read& r) {
             const Invoice& i = r.model;
             ASSERT_EQ(i.allowances.size(), 1u);
             ASSERT_EQ(i.charges.size(), 1u);  // "maybe" is neither
             const AllowanceCharge& a = i.allowances[0];
             // The flag on the entry repeats what its list already says, so both must agree.
             EXPECT_FALSE(a.charge);
             EXPECT_EQ(a.amount.text, "10.00");
             EXPECT_EQ(a.amount.currency, "EUR");
             // The number keeps the scale it was written with; 100.00 does not become 100.
             EXPECT_EQ(a.baseAmount.number->toString(), "100.00");
             EXPECT_EQ(a.percentage.text, "10");
             EXPECT_EQ(a.vatCategory.text, "S");
             // The rate is written 21 and compared as a number, so the comparison does not rest on
             // its text.
             EXPECT_EQ(a.vatRate.number, Decimal(21));
             EXPECT_EQ(a.reason.text, "Discount");
             EXPECT_EQ(a.reasonCode.text, "95");
             // The indicator is written with spaces around true, so it must be trimmed before it
             // is judged.
             EXPECT_TRUE(i.charges[0].charge);
             EXPECT_EQ(i.charges[0].reason.text, "Freight");
             // BT-110 and the breakdown from the TaxTotal in EUR, BT-111 from the one in SEK,
             // whatever their order.
             EXPECT_EQ(i.totals.vatTotal.text, "199.50");
             // The SEK total comes first in the XML, so picking the first TaxTotal for the
             // document currency would fail here.
             EXPECT_EQ(i.totals.vatTotal.currency, "EUR");
             EXPECT_EQ(i.totals.vatTotalAccounting.text, "2200.00");
             EXPECT_EQ(i.totals.vatTotalAccounting.currency, "SEK");
             // Both subtotals belong to the EUR total. The SEK total carries an amount alone and
             // adds nothing to the breakdown.
             ASSERT_EQ(i.vatBreakdown.size(), 2u);
             EXPECT_EQ(i.vatBreakdown[0].taxableAmount.text, "950.00");
             EXPECT_EQ(i.vatBreakdown[0].taxAmount.text, "199.50");
             EXPECT_EQ(i.vatBreakdown[0].category.text, "S");
             EXPECT_EQ(i.vatBreakdown[0].rate.text, "21");
             // The exemption code and reason are read from the TaxCategory of the second subtotal,
             // the one with rate 0.
             EXPECT_EQ(i.vatBreakdown[1].exemptionReasonCode.text, "VATEX-EU-132");
             EXPECT_EQ(i.vatBreakdown[1].exemptionReason.text, "Exempt");
             EXPECT_EQ(i.totals.lineTotal.text, "955.00");
             EXPECT_EQ(i.totals.allowanceTotal.text, "10.00");
             EXPECT_EQ(i.totals.chargeTotal.text, "5.00");
             EXPECT_EQ(i.totals.withoutVat.text, "950.00");
             // 21 percent of 950.00 is 199.50, and the two together make 1149.50.
             EXPECT_EQ(i.totals.withVat.text, "1149.50");
             EXPECT_EQ(i.totals.prepaid.text, "100.00");
             EXPECT_EQ(i.totals.rounding.text, "0.50");
             // 1149.50 minus 100.00 prepaid plus 0.50 rounding gives 1050.00; the next check
             // repeats this with the parsed numbers.
             EXPECT_EQ(i.totals.payable.text, "1050.00");
             // Exact arithmetic: with VAT - prepaid + rounding = payable, to the cent.
             EXPECT_EQ(*i.totals.withVat.number - *i.totals.prepaid.number + *i.totals.rounding.number,
                       *i.totals.payable.number);
         }},

        {"attachments embedded and by address, never the payload",
         invoice(R"(<cbc:ID>1</cbc:ID>
  <cac:AdditionalDocumentReference><cbc:ID>TIMESHEET</cbc:ID><cbc:DocumentDescription>Hours</cbc:DocumentDescription>
    <cac:Attachment><cbc:EmbeddedDocumentBinaryObject mimeCode="text/csv" filename="hours.csv">SGVsbG8=</cbc:EmbeddedDocumentBinaryObject></cac:Attachment></cac:AdditionalDocumentReference>
  <cac:AdditionalDocumentReference><cbc:ID>PLAN</cbc:ID><cbc:DocumentTypeCode>916</cbc:DocumentTypeCode>
    <cac:Attachment><cac:ExternalReference><cbc:URI>https://example.org/plan.pdf</cbc:URI></cac:ExternalReference></cac:Attachment></cac:AdditionalDocumentReference>
  <cac:AdditionalDocumentReference><cbc:ID>IMG</cbc:ID>
    <cac:Attachment><cbc:EmbeddedDocumentBinaryObject mimeCode="image/png">iVBORw0K</cbc:EmbeddedDocumentBinaryObject></cac:Attachment></cac:AdditionalDocumentReference>)"),
         [](const Read& r) {
             // A document can carry its content, an address or neither, and the three references
             // here differ in which details they give.
             const auto& d = r.model.documents;
             ASSERT_EQ(d.size(), 3u);
             EXPECT_EQ(d[0].reference.text, "TIMESHEET");
             EXPECT_EQ(d[0].description.text, "Hours");
             EXPECT_EQ(d[0].attachment.mimeCode, "text/csv");
             EXPECT_EQ(d[0].attachment.filename, "hours.csv");
             // The model stores the node of the embedded object instead of its content, so a
             // caller that needs the Base64 text must still have the tree.
             EXPECT_EQ(r.tree.text(d[0].attachment.node), "SGVsbG8=");  // reachable through the tree
             EXPECT_EQ(d[1].uri.text, "https://example.org/plan.pdf");
             EXPECT_EQ(d[1].typeCode.text, "916");
             // An Attachment element that holds an external address is not an attachment in the
             // model; the address goes to uri.
             EXPECT_FALSE(d[1].attachment.present());
             EXPECT_EQ(d[2].attachment.mimeCode, "image/png");
             // Without a filename attribute there is no value, and none is made up from the
             // reference or the MIME type.
             EXPECT_FALSE(d[2].attachment.filename.has_value());
             const std::string json = modelJson(r.model);
             // The JSON must not contain the encoded content, only the details compared next. That
             // comparison includes line breaks and indentation, so a change to the JSON layout
             // fails it.
             EXPECT_EQ(json.find("SGVsbG8="), std::string::npos);
             EXPECT_NE(json.find("\"BT-125\": {\n        \"mimeCode\": \"text/csv\",\n        \"filename\": \"hours.csv\"\n      }"),
                       std::string::npos) << json;
         }},

        {"lines with period, allowances, charges, price, VAT and item",
         invoice(R"(<cbc:ID>1</cbc:ID>
  <cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:Note>line note</cbc:Note>
    <cbc:InvoicedQuantity unitCode="HUR"> 7.5 </cbc:InvoicedQuantity>
    <cbc:LineExtensionAmount currencyID="EUR">750.00</cbc:LineExtensionAmount><cbc:AccountingCost>ACC-1</cbc:AccountingCost>
    <cac:InvoicePeriod><cbc:StartDate>2024-02-01</cbc:StartDate><cbc:EndDate>2024-02-07</cbc:EndDate></cac:InvoicePeriod>
    <cac:OrderLineReference><cbc:LineID>10</cbc:LineID></cac:OrderLineReference>
    <cac:DocumentReference><cbc:ID>SOMETHING-ELSE</cbc:ID><cbc:DocumentTypeCode>916</cbc:DocumentTypeCode></cac:DocumentReference>
    <cac:DocumentReference><cbc:ID schemeID="ABZ">METER-4</cbc:ID><cbc:DocumentTypeCode>130</cbc:DocumentTypeCode></cac:DocumentReference>
    <cac:AllowanceCharge><cbc:ChargeIndicator>0</cbc:ChargeIndicator><cbc:AllowanceChargeReasonCode>95</cbc:AllowanceChargeReasonCode>
      <cbc:Amount currencyID="EUR">7.50</cbc:Amount></cac:AllowanceCharge>
    <cac:AllowanceCharge><cbc:ChargeIndicator>1</cbc:ChargeIndicator><cbc:AllowanceChargeReason>Setup</cbc:AllowanceChargeReason>
      <cbc:MultiplierFactorNumeric>2</cbc:MultiplierFactorNumeric><cbc:Amount currencyID="EUR">15</cbc:Amount>
      <cbc:BaseAmount currencyID="EUR">750</cbc:BaseAmount></cac:AllowanceCharge>
    <cac:Item><cbc:Description>Consulting, senior</cbc:Description><cbc:Name>Consulting</cbc:Name>
      <cac:BuyersItemIdentification><cbc:ID>B-1</cbc:ID></cac:BuyersItemIdentification>
      <cac:SellersItemIdentification><cbc:ID>S-1</cbc:ID></cac:SellersItemIdentification>
      <cac:StandardItemIdentification><cbc:ID schemeID="0160">05412345000013</cbc:ID></cac:StandardItemIdentification>
      <cac:OriginCountry><cbc:IdentificationCode>DE</cbc:IdentificationCode></cac:OriginCountry>
      <cac:CommodityClassification><cbc:ItemClassificationCode listID="STI" listVersionID="19.0501">72221</cbc:ItemClassificationCode></cac:CommodityClassification>
      <cac:CommodityClassification><cbc:ItemClassificationCode listID="HS">8471</cbc:ItemClassificationCode></cac:CommodityClassification>
      <cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21.00</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:ClassifiedTaxCategory>
      <cac:AdditionalItemProperty><cbc:Name>Level</cbc:Name><cbc:Value>Senior</cbc:Value></cac:AdditionalItemProperty></cac:Item>
    <cac:Price><cbc:PriceAmount currencyID="EUR">99</cbc:PriceAmount><cbc:BaseQuantity unitCode="HUR">1</cbc:BaseQuantity>
      <cac:AllowanceCharge><cbc:ChargeIndicator>false</cbc:ChargeIndicator><cbc:Amount currencyID="EUR">11</cbc:Amount>
        <cbc:BaseAmount currencyID="EUR">110</cbc:BaseAmount></cac:AllowanceCharge></cac:Price>
  </cac:InvoiceLine>
  <cac:InvoiceLine><cbc:ID>2</cbc:ID><cbc:InvoicedQuantity unitCode="C62"></cbc:InvoicedQuantity>
    <cbc:LineExtensionAmount currencyID="EUR">n/a</cbc:LineExtensionAmount>
    <cac:Price><cbc:PriceAmount currencyID="EUR">5</cbc:PriceAmount>
      <cac:AllowanceCharge><cbc:ChargeIndicator>true</cbc:ChargeIndicator><cbc:Amount currencyID="EUR">1</cbc:Amount></cac:AllowanceCharge></cac:Price>
  </cac:InvoiceLine>)"),
         [](const Read& r) {
             ASSERT_EQ(r.model.lines.size(), 2u);
             const InvoiceLine& l = r.model.lines[0];
             EXPECT_EQ(l.id.text, "1");
             EXPECT_EQ(l.note.text, "line note");
             // The spaces around the number in the XML are gone from the text as well.
             EXPECT_EQ(l.quantity.text, "7.5");
             EXPECT_EQ(l.quantity.unit, "HUR");
             // The numbers for the check that follows: 7.5 times 99 is 742.5, minus 7.50 is 735,
             // plus 15 is 750.
             EXPECT_EQ(l.quantity.number->toString(), "7.5");
             EXPECT_EQ(l.netAmount.currency, "EUR");
             // quantity x price - allowance + charge = line amount, exactly.
             EXPECT_EQ(*l.quantity.number * *l.price.netPrice.number - *l.allowances[0].amount.number +
                           *l.charges[0].amount.number, *l.netAmount.number);
             EXPECT_EQ(l.accountingReference.text, "ACC-1");
             // The line's own InvoicePeriod; the invoice in this case has none.
             EXPECT_EQ(l.period.start.text, "2024-02-01");
             EXPECT_EQ(l.period.end.text, "2024-02-07");
             EXPECT_EQ(l.orderLineReference.text, "10");
             // The line has two document references, and type code 130 selects the second. The
             // first, with code 916, is passed over despite its position.
             EXPECT_EQ(l.objectId.text, "METER-4");
             EXPECT_EQ(l.objectId.scheme, "ABZ");
             // The line writes its indicators as 0 and 1, which count as false and true. The
             // allowance inside Price is not added to this list.
             ASSERT_EQ(l.allowances.size(), 1u);
             EXPECT_EQ(l.allowances[0].reasonCode.text, "95");
             ASSERT_EQ(l.charges.size(), 1u);
             EXPECT_EQ(l.charges[0].reason.text, "Setup");
             // The percentage is the factor as written, and it agrees with the amounts: 2 percent
             // of 750 is 15.
             EXPECT_EQ(l.charges[0].percentage.text, "2");
             EXPECT_EQ(l.charges[0].baseAmount.text, "750");
             EXPECT_EQ(l.item.name.text, "Consulting");
             // Description precedes Name in the XML, and each must go to its own field.
             EXPECT_EQ(l.item.description.text, "Consulting, senior");
             // Three identifiers are told apart by their enclosing elements, since each is a plain
             // ID inside.
             EXPECT_EQ(l.item.buyersId.text, "B-1");
             EXPECT_EQ(l.item.sellersId.text, "S-1");
             EXPECT_EQ(l.item.standardId.scheme, "0160");
             EXPECT_EQ(l.item.originCountry.text, "DE");
             ASSERT_EQ(l.item.classifications.size(), 2u);
             EXPECT_EQ(l.item.classifications[0].scheme, "STI");
             // For a classification the scheme comes from listID and the version from
             // listVersionID, not from schemeID as with identifiers.
             EXPECT_EQ(l.item.classifications[0].schemeVersion, "19.0501");
             // The second classification has no version attribute and must not inherit that of the
             // first.
             EXPECT_FALSE(l.item.classifications[1].schemeVersion.has_value());
             EXPECT_EQ(l.vat.category.text, "S");
             // Written 21.00 yet equal to 21: comparison goes by value and ignores trailing zeros.
             EXPECT_EQ(l.vat.rate.number, Decimal(21));
             ASSERT_EQ(l.item.attributes.size(), 1u);
             EXPECT_EQ(l.item.attributes[0].name.text, "Level");
             EXPECT_EQ(l.item.attributes[0].value.text, "Senior");
             EXPECT_EQ(l.price.netPrice.text, "99");
             EXPECT_EQ(l.price.baseQuantity.unit, "HUR");
             // Read from the allowance inside Price: its Amount is the discount and its BaseAmount
             // the gross price. 110 minus 11 gives the net price of 99.
             EXPECT_EQ(l.price.discount.text, "11");
             EXPECT_EQ(l.price.grossPrice.text, "110");

             // A line with an empty quantity and an amount that is no number still lists.
             const InvoiceLine& bad = r.model.lines[1];
             // Presence means that the element exists, so an empty quantity is present, with empty
             // text and no number.
             EXPECT_TRUE(bad.quantity.present());
             EXPECT_EQ(bad.quantity.text, "");
             EXPECT_FALSE(bad.quantity.number.has_value());
             // Text that is not a number is kept so that it can be shown, while number stays
             // without a value. Code that uses an amount must test number first.
             EXPECT_EQ(bad.netAmount.text, "n/a");
             EXPECT_FALSE(bad.netAmount.number.has_value());
             EXPECT_FALSE(bad.price.discount.present());  // a charge on the price is no BT-147
             // This line has no Item element at all, unlike its quantity, which is there but
             // empty.
             EXPECT_FALSE(bad.item.present());
         }},

        {"credit note: type code, credited quantity, due date in the payment means, project as document 50",
         creditNote(R"(<cbc:ID>CN-1</cbc:ID><cbc:CreditNoteTypeCode>381</cbc:CreditNoteTypeCode>
  <cbc:DueDate>1999-01-01</cbc:DueDate>
  <cac:AdditionalDocumentReference><cbc:ID>PRJ-7</cbc:ID><cbc:DocumentTypeCode>50</cbc:DocumentTypeCode></cac:AdditionalDocumentReference>
  <cac:AdditionalDocumentReference><cbc:ID>OBJ-7</cbc:ID><cbc:DocumentTypeCode>130</cbc:DocumentTypeCode></cac:AdditionalDocumentReference>
  <cac:PaymentMeans><cbc:PaymentMeansCode>30</cbc:PaymentMeansCode><cbc:PaymentDueDate>2024-04-30</cbc:PaymentDueDate></cac:PaymentMeans>
  <cac:CreditNoteLine><cbc:ID>1</cbc:ID><cbc:CreditedQuantity unitCode="C62">2</cbc:CreditedQuantity>
    <cbc:InvoicedQuantity unitCode="C62">99</cbc:InvoicedQuantity>
    <cbc:LineExtensionAmount currencyID="EUR">20</cbc:LineExtensionAmount></cac:CreditNoteLine>
  <cac:InvoiceLine><cbc:ID>not a credit note line</cbc:ID></cac:InvoiceLine>)"),
         [](const Read& r) {
             const Invoice& i = r.model;
             EXPECT_EQ(i.kind, InvoiceKind::CreditNote);
             // The code comes from CreditNoteTypeCode, the credit note's counterpart of
             // InvoiceTypeCode.
             EXPECT_EQ(i.typeCode.text, "381");
             // The DueDate under the root, 1999-01-01, is a decoy: in a credit note the due date
             // is read from PaymentDueDate in the payment means.
             EXPECT_EQ(i.dueDate.text, "2024-04-30");
             // In an invoice a reference with type code 50 stays a supporting document; in a
             // credit note it is the project reference.
             EXPECT_EQ(i.projectReference.text, "PRJ-7");
             EXPECT_EQ(i.invoicedObject.text, "OBJ-7");
             // Both references were claimed by other terms, one as the project and one as the
             // invoiced object, so none is left.
             EXPECT_TRUE(i.documents.empty());
             // The InvoiceLine at the end is ignored, because a credit note's lines are its
             // CreditNoteLine elements.
             ASSERT_EQ(i.lines.size(), 1u);
             // The line also has an InvoicedQuantity of 99, which must not win over the
             // CreditedQuantity of 2.
             EXPECT_EQ(i.lines[0].quantity.text, "2");
             EXPECT_EQ(r.tree.localName(i.lines[0].quantity.node), "CreditedQuantity");
         }},

        {"other prefixes, per-element declarations and a rebound default namespace",
         "<u:Invoice xmlns:u=\"" + kInvoiceNs + "\" xmlns:a=\"" + kCac + "\" xmlns:b=\"" + kCbc + "\">"
         "<b:ID>P-1</b:ID>"
         "<IssueDate xmlns=\"" + kCbc + "\">2024-05-05</IssueDate>"
         "<a:AccountingSupplierParty><Party xmlns=\"" + kCac + "\"><PartyLegalEntity>"
         "<RegistrationName xmlns=\"" + kCbc + "\">Default NS Seller</RegistrationName>"
         "</PartyLegalEntity></Party></a:AccountingSupplierParty>"
         // The same names under prefixes bound elsewhere, or not bound at all, are not UBL terms.
         "<cbc:Note xmlns:cbc=\"urn:example:not-ubl\">not a note</cbc:Note>"
         "<x:InvoiceTypeCode xmlns:x=\"" + kCac + "\">380</x:InvoiceTypeCode>"
         "<a:InvoiceLine><b:ID>1</b:ID><b:InvoicedQuantity unitCode=\"EA\">3</b:InvoicedQuantity></a:InvoiceLine>"
         "</u:Invoice>",
         [](const Read& r) {
             const Invoice& i = r.model;
             // The root has the prefix u, and the kind still follows from its namespace and local
             // name.
             EXPECT_EQ(i.kind, InvoiceKind::Invoice);
             EXPECT_EQ(i.number.text, "P-1");
             // This element has no prefix and declares its own default namespace, which applies to
             // it alone.
             EXPECT_EQ(i.issueDate.text, "2024-05-05");
             // The path changes its way of naming halfway: a prefixed supplier party, a default
             // namespace from Party down, and another default on the name itself.
             EXPECT_EQ(i.seller.name.text, "Default NS Seller");
             // The Note uses the familiar prefix cbc, but it is bound to a foreign namespace
             // there, so the prefix alone must not be trusted.
             EXPECT_TRUE(i.notes.empty());
             // The type code has the right local name but stands in the aggregate namespace
             // instead of the basic one, so it does not match.
             EXPECT_FALSE(i.typeCode.present());
             ASSERT_EQ(i.lines.size(), 1u);
             EXPECT_EQ(i.lines[0].quantity.unit, "EA");
         }},

        {"PEPPOL envelope",
         "<sh:StandardBusinessDocument xmlns:sh=\"http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader\">"
         "<sh:StandardBusinessDocumentHeader><sh:HeaderVersion>1.0</sh:HeaderVersion></sh:StandardBusinessDocumentHeader>" +
             invoice("<cbc:ID>IN-ENVELOPE</cbc:ID>").substr(std::string("<?xml version=\"1.0\"?>\n").size()) +
             "</sh:StandardBusinessDocument>",
         [](const Read& r) {
             EXPECT_EQ(r.model.kind, InvoiceKind::Invoice);
             // Node 0 is the envelope, the outermost element of this document.
             EXPECT_EQ(r.model.envelope, 0);
             // root is the invoice inside the envelope, so the terms are read relative to it and
             // not to the top of the tree.
             EXPECT_EQ(r.tree.localName(r.model.root), "Invoice");
             EXPECT_EQ(r.model.number.text, "IN-ENVELOPE");
         }},

        {"missing terms stay absent",
         invoice("<cbc:ID>ONLY</cbc:ID><cac:AccountingSupplierParty/><cac:LegalMonetaryTotal/><cac:InvoiceLine/>"),
         [](const Read& r) {
             const Invoice& i = r.model;
             EXPECT_EQ(i.number.text, "ONLY");
             EXPECT_FALSE(i.issueDate.present());
             EXPECT_FALSE(i.currency.present());
             // The element exists, so the group is present even though nothing in it is.
             EXPECT_TRUE(i.seller.present());
             EXPECT_FALSE(i.seller.name.present());
             EXPECT_FALSE(i.totals.payable.present());
             // An empty InvoiceLine still counts as a line, so the number of lines matches the
             // document.
             ASSERT_EQ(i.lines.size(), 1u);
             EXPECT_FALSE(i.lines[0].id.present());
             // Empty groups leave no key; the line array keeps its one (empty) line.
             EXPECT_EQ(modelJson(i), "{\n  \"BT-1\": \"ONLY\",\n  \"BG-25\": [\n    {}\n  ]\n}\n");
         }},

        {"a term written twice where it is allowed once is left out",
         invoice(std::string(R"(<cbc:ID>A</cbc:ID><cbc:ID>B</cbc:ID><cbc:IssueDate>2024-01-01</cbc:IssueDate>
  <cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>
  <cac:ContractDocumentReference><cbc:ID>C1</cbc:ID></cac:ContractDocumentReference>
  <cac:ContractDocumentReference><cbc:ID>C2</cbc:ID></cac:ContractDocumentReference>
  <cac:AdditionalDocumentReference><cbc:ID>O1</cbc:ID><cbc:DocumentTypeCode>130</cbc:DocumentTypeCode></cac:AdditionalDocumentReference>
  <cac:AdditionalDocumentReference><cbc:ID>O2</cbc:ID><cbc:DocumentTypeCode>130</cbc:DocumentTypeCode></cac:AdditionalDocumentReference>
  <cac:AccountingSupplierParty><cac:Party>
    <cac:PartyName><cbc:Name>N1</cbc:Name></cac:PartyName><cac:PartyName><cbc:Name>N2</cbc:Name></cac:PartyName>
    <cac:PartyTaxScheme><cbc:CompanyID>BE1</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>
    <cac:PartyTaxScheme><cbc:CompanyID>BE2</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>
    <cac:PartyLegalEntity><cbc:RegistrationName>Kept</cbc:RegistrationName></cac:PartyLegalEntity>
  </cac:Party></cac:AccountingSupplierParty>
  <cac:TaxTotal><cbc:TaxAmount currencyID="EUR">1</cbc:TaxAmount></cac:TaxTotal>
  <cac:TaxTotal><cbc:TaxAmount currencyID="EUR">2</cbc:TaxAmount></cac:TaxTotal>
  <cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:Note>n1</cbc:Note><cbc:Note>n2</cbc:Note></cac:InvoiceLine>)")),
         [](const Read& r) {
             const Invoice& i = r.model;
             EXPECT_FALSE(i.number.present());
             // A repeated term is removed instead of taking the first or last value, and both
             // nodes are recorded so that the repetition can be reported.
             EXPECT_TRUE(leftOut(i, "BT-1", 2));
             // Terms beside a repeated one are not affected.
             EXPECT_EQ(i.issueDate.text, "2024-01-01");
             EXPECT_FALSE(i.contractReference.present());
             // The repetition is of the surrounding reference; each reference holds just one ID.
             EXPECT_TRUE(leftOut(i, "BT-12", 2));
             EXPECT_FALSE(i.invoicedObject.present());
             // Both references have type code 130, so two candidates compete for the invoiced
             // object.
             EXPECT_TRUE(leftOut(i, "BT-18", 2));
             EXPECT_FALSE(i.seller.tradingName.present());
             EXPECT_TRUE(leftOut(i, "BT-28", 2));
             EXPECT_FALSE(i.seller.vatId.present());
             // Two numbers under the VAT scheme leave the VAT number out. One under VAT and one
             // under another scheme, as in the seller fixture, is no conflict.
             EXPECT_TRUE(leftOut(i, "BT-31", 2));
             // The loss of the trading name does not spread to the name from the legal entity.
             EXPECT_EQ(i.seller.name.text, "Kept");
             EXPECT_FALSE(i.totals.vatTotal.present());
             // With two totals in the document currency there is no telling which one the
             // breakdown should come from, so it stays empty too.
             EXPECT_TRUE(i.vatBreakdown.empty());
             EXPECT_TRUE(leftOut(i, "BT-110", 2));
             ASSERT_EQ(i.lines.size(), 1u);
             EXPECT_FALSE(i.lines[0].note.present());
             // A repetition inside a line is recorded in the invoice's own list, not in the line.
             EXPECT_TRUE(leftOut(i, "BT-127", 2));
             const std::string json = modelJson(i);
             // The closing quote matters: without it the search would also match longer keys that
             // begin with BT-1, such as BT-110.
             EXPECT_EQ(json.find("\"BT-1\""), std::string::npos);
             EXPECT_EQ(json.find("\"BT-28\""), std::string::npos);
             EXPECT_NE(json.find("\"BT-27\": \"Kept\""), std::string::npos);
         }},

        {"two SEPA creditor identifiers (seller and payee) leave BT-90 out",
         invoice(std::string("<cbc:ID>1</cbc:ID>") + kSellerParty +
                 "<cac:PayeeParty><cac:PartyIdentification><cbc:ID schemeID=\"SEPA\">OTHER</cbc:ID></cac:PartyIdentification>"
                 "<cac:PartyName><cbc:Name>P</cbc:Name></cac:PartyName></cac:PayeeParty>"),
         [](const Read& r) {
             EXPECT_FALSE(r.model.creditorId.present());
             // The two nodes come from different parties, the seller and the payee, yet they count
             // as one repeated term.
             EXPECT_TRUE(leftOut(r.model, "BT-90", 2));
             // The payee's SEPA identifier is not used as its ordinary identifier, even when the
             // creditor identifier is left out.
             EXPECT_FALSE(r.model.payee.identifier.present());
         }},
    };
    return all;
}

} // namespace

TEST(InvoiceReader, ReadsEachGroupFromSmallDocuments) {
    for (const Case& c : cases()) {
        // Adds the case's label to each failure, including those raised inside its check function.
        SCOPED_TRACE(c.what);
        // Tree and model stay in this variable while the check runs, because the check looks up
        // nodes in the tree.
        const Read r = read(c.xml);
        c.check(r);
        // Every value points at an element of the tree.
        EXPECT_GE(r.model.root, 0);
        // The root must be an element, not text or another kind of node.
        EXPECT_EQ(r.tree.kind(r.model.root), XmlNodeKind::Element);
    }
}

TEST(InvoiceReader, OtherDocumentsAreNotInvoices) {
    // Both the local name and the namespace must fit together. The third entry has a valid name
    // and a valid namespace, but of two different document types. The two envelopes fail for
    // opposite reasons: one is the right envelope around an order, the other an unknown envelope
    // around an invoice.
    const std::string notUbl[] = {
        "<Invoice><ID>1</ID></Invoice>",                                              // no namespace
        "<Invoice xmlns=\"urn:example:invoice\"><ID>1</ID></Invoice>",                // another namespace
        "<CreditNote xmlns=\"" + kInvoiceNs + "\"/>",                                  // name and namespace mismatch
        "<Order xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Order-2\"/>",
        "<VATConsignment xmlns=\"http://www.minfin.fgov.be/VATConsignment\"/>",
        "<StandardBusinessDocument xmlns=\"http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader\">"
        "<Order xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Order-2\"/></StandardBusinessDocument>",
        "<Envelope><Invoice xmlns=\"" + kInvoiceNs + "\"/></Envelope>",               // not the PEPPOL envelope
    };
    for (const std::string& xml : notUbl) {
        // Another kind of document is no error: reading it returns a model that says it is not
        // UBL.
        const Read r = read(xml);
        EXPECT_FALSE(r.model.isUbl()) << xml;
        EXPECT_EQ(r.model.root, kNoNode) << xml;
        // A genuine envelope around an order is not recorded either, so a set envelope implies
        // that an invoice or credit note was found in it.
        EXPECT_EQ(r.model.envelope, kNoNode) << xml;
    }
}

TEST(InvoiceReader, ValuesKeepTheirNodeAndTheirTextAsWritten) {
    const Read r = read(invoice("<cbc:ID>\n\t A &amp; B \r\n</cbc:ID><cbc:Note><![CDATA[<kept>]]> as is</cbc:Note>"
                                "<cac:LegalMonetaryTotal><cbc:PayableAmount currencyID=\" EUR \">"
                                "123456789012345678901234567890.01</cbc:PayableAmount></cac:LegalMonetaryTotal>"));
    // The entity is decoded and the white space at both ends is removed, while the spaces around
    // the ampersand stay.
    EXPECT_EQ(r.model.number.text, "A & B");
    // name() includes the prefix as written in the document, unlike localName().
    EXPECT_EQ(r.tree.name(r.model.number.node), "cbc:ID");
    // The CDATA section and the plain text after it form one value, and the angle brackets inside
    // the section are text.
    EXPECT_EQ(r.model.notes.at(0).text, "<kept> as is");
    // A reference into r, which has to outlive it.
    const Amount& payable = r.model.totals.payable;
    EXPECT_EQ(r.tree.localName(payable.node), "PayableAmount");
    // Attribute values are trimmed as well as element text.
    EXPECT_EQ(payable.currency, "EUR");
    ASSERT_TRUE(payable.number.has_value());
    // The amount has 30 digits before the point, far beyond what a double or a 64-bit integer
    // holds exactly. Adding 0.99 to the final 0.01 carries into the whole part, 890 becoming 891,
    // and the result keeps its two decimals.
    EXPECT_EQ((*payable.number + *Decimal::parse("0.99")).toString(), "123456789012345678901234567891.00");
}
