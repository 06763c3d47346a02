/*
 * Supplies one invoice in two shapes, as UBL XML and as an HTML page, for tests that compare a
 * document with its printed form. The two functions share no data: the values are written out in
 * each, so a change to one in the XML needs the same change on the page, and kInvoiceTerms must
 * follow when a term is added or removed. Each call builds a new string, and the PDF bytes handed
 * to invoiceXml end up inside the XML as an attachment.
 */
#pragma once
// An invoice with every term the PDF comparison looks at, and a hand-made page
// that prints each of them exactly once, in the forms people print them in.

#include "../pdf/MakePdf.h"

#include <string>
#include <string_view>

namespace kivora::comparefixture {

// The invoice (or credit note: no due date, CreditNote root), with pdf as its
// attachment when not empty.
inline std::string invoiceXml(std::string_view pdf = {}, bool credit = false) {
    // Used for the opening tag, the default namespace and the closing tag, so the three always
    // agree.
    const std::string root = credit ? "CreditNote" : "Invoice";
    // Adjacent literals are joined before any + runs, so each + here has the std::string root or a
    // string built from it on one side.
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<" + root + " xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:" + root + "-2\"\n"
        " xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\"\n"
        " xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\">\n"
        "  <cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0</cbc:CustomizationID>\n"
        "  <cbc:ProfileID>urn:fdc:peppol.eu:2017:poacc:billing:01:1.0</cbc:ProfileID>\n"
        "  <cbc:ID>INV-2026-0042</cbc:ID>\n"
        "  <cbc:IssueDate>2026-12-01</cbc:IssueDate>\n";
    // UBL fixes the order of elements, so this part has to come between the issue date and the
    // currency. A credit note has its own element for the type code and gets no due date, which
    // leaves BT-9 of kInvoiceTerms without a value there.
    if (!credit) xml += "  <cbc:DueDate>2026-12-31</cbc:DueDate>\n  <cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>\n";
    else xml += "  <cbc:CreditNoteTypeCode>381</cbc:CreditNoteTypeCode>\n";
    xml +=
        "  <cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>\n"
        "  <cbc:BuyerReference>REF-77</cbc:BuyerReference>\n"
        "  <cac:OrderReference><cbc:ID>ORD-5521</cbc:ID></cac:OrderReference>\n";
    // Base64 is needed because XML text can't hold raw PDF bytes. The attachment repeats the
    // invoice number as its ID and in its file name.
    if (!pdf.empty())
        xml += "  <cac:AdditionalDocumentReference><cbc:ID>INV-2026-0042</cbc:ID><cac:Attachment>"
               "<cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\" filename=\"INV-2026-0042.pdf\">" +
               testpdf::base64(pdf) +
               "</cbc:EmbeddedDocumentBinaryObject></cac:Attachment></cac:AdditionalDocumentReference>\n";
    // The totals fit together: 1234.50 + 259.35 = 1493.85, and less the 100.00 prepaid that leaves
    // 1393.85 to pay. Keep this when changing an amount. 1234.50 and 1234.5 are the same value
    // written with different scales. The amounts stay positive for a credit note too; only the
    // page can show them as negative.
    xml +=
        "  <cac:AccountingSupplierParty><cac:Party>\n"
        "    <cac:PartyName><cbc:Name>Veltra Supplies BV</cbc:Name></cac:PartyName>\n"
        "    <cac:PartyTaxScheme><cbc:CompanyID>BE0123456789</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>\n"
        "    <cac:PartyLegalEntity><cbc:RegistrationName>Veltra Supplies BV</cbc:RegistrationName></cac:PartyLegalEntity>\n"
        "  </cac:Party></cac:AccountingSupplierParty>\n"
        "  <cac:AccountingCustomerParty><cac:Party>\n"
        "    <cac:PartyLegalEntity><cbc:RegistrationName>Customer Example NV</cbc:RegistrationName></cac:PartyLegalEntity>\n"
        "  </cac:Party></cac:AccountingCustomerParty>\n"
        "  <cac:PaymentMeans><cbc:PaymentMeansCode>30</cbc:PaymentMeansCode><cbc:PaymentID>090933755493</cbc:PaymentID>\n"
        "    <cac:PayeeFinancialAccount><cbc:ID>BE68539007547034</cbc:ID></cac:PayeeFinancialAccount></cac:PaymentMeans>\n"
        "  <cac:TaxTotal><cbc:TaxAmount currencyID=\"EUR\">259.35</cbc:TaxAmount></cac:TaxTotal>\n"
        "  <cac:LegalMonetaryTotal>\n"
        "    <cbc:LineExtensionAmount currencyID=\"EUR\">1234.50</cbc:LineExtensionAmount>\n"
        "    <cbc:TaxExclusiveAmount currencyID=\"EUR\">1234.5</cbc:TaxExclusiveAmount>\n"
        "    <cbc:TaxInclusiveAmount currencyID=\"EUR\">1493.85</cbc:TaxInclusiveAmount>\n"
        "    <cbc:PrepaidAmount currencyID=\"EUR\">100.00</cbc:PrepaidAmount>\n"
        "    <cbc:PayableAmount currencyID=\"EUR\">1393.85</cbc:PayableAmount>\n"
        "  </cac:LegalMonetaryTotal>\n"
        "</" + root + ">\n";
    return xml;
}

// The terms invoiceXml gives, in the order the comparison lists them.
inline const char* const kInvoiceTerms[] = {"BT-1",  "BT-2",  "BT-9",  "BT-27",  "BT-31",  "BT-44",  "BT-10",
                                            "BT-13", "BT-84", "BT-83", "BT-109", "BT-110", "BT-112", "BT-115"};

// A page printing each term of invoiceXml once. A credit note's page prints
// its amounts with a minus sign when negative is set.
inline std::string craftedHtml(bool negative = false) {
    // Goes in front of the four amounts that are listed terms; the prepaid 100,00 isn't one of
    // them and keeps its form. The sign stands before the euro sign in one row and after "EUR" in
    // another.
    const std::string minus = negative ? "-" : "";
    // Each value is written differently from the XML: 01/12/2026 is 2026-12-01 with the day first,
    // and thousands are set apart by a point, a comma or a blank in 1.234,50, 1,493.85 and 1
    // 393,85. The VAT number, IBAN and payment reference are split into groups, so
    // +++090/9337/55493+++ stands for 090933755493. Text added here must not repeat a listed
    // value, or it would no longer appear just once.
    return "<html><body><h2>Invoice INV-2026-0042</h2>"
           "<p>Date: 01/12/2026<br>Payable before 31 December 2026</p>"
           "<p>Veltra Supplies BV<br>VAT BE 0123.456.789</p>"
           "<p>Bill to: Customer Example NV</p>"
           "<p>Your reference: REF-77, order ORD-5521</p>"
           "<table><tr><td>Total excl. VAT</td><td>" + minus + "1.234,50 &euro;</td></tr>"
           "<tr><td>VAT 21 %</td><td>" + minus + "&euro; 259,35</td></tr>"
           "<tr><td>Total incl. VAT</td><td>EUR " + minus + "1,493.85</td></tr>"
           "<tr><td>Paid in advance</td><td>100,00</td></tr>"
           "<tr><td>To pay</td><td>" + minus + "1 393,85</td></tr></table>"
           "<p>IBAN BE68 5390 0754 7034<br>Communication +++090/9337/55493+++</p>"
           "</body></html>";
}

} // namespace kivora::comparefixture
