// The checks on a parsed invoice: EN 16931 and PEPPOL BIS 3.0 together (as the
// window and --validate run them) and each set alone, on 100 and 20 000 lines.
// Parsing is outside the timing; building the rules' view of the document is inside.
#include "InvoiceFixtures.h"
#include "checks/Check.h"
#include "checks/En16931.h"
#include "checks/Peppol.h"
#include "documents/XmlTree.h"

#include <benchmark/benchmark.h>

#include <map>

using namespace kivora;

namespace {

// A complete PEPPOL invoice around the shared fixture's lines (each line 2 × 10.00),
// on which neither set finds anything.
std::string completeInvoice(int lines) {
    // The identifiers carry matching check digits, so they cannot be altered freely. In the
    // supplier's Belgian number, 1234567 mod 97 is 48 and 97 - 48 gives the final 49; the same
    // number returns in the endpoint, the VAT number and the legal entity.
    std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
        "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
        "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n"
        "<cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0</cbc:CustomizationID>\n"
        "<cbc:ProfileID>urn:fdc:peppol.eu:2017:poacc:billing:01:1.0</cbc:ProfileID>\n"
        "<cbc:ID>INV-1</cbc:ID><cbc:IssueDate>2026-01-15</cbc:IssueDate><cbc:DueDate>2026-02-15</cbc:DueDate>\n"
        "<cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode><cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>\n"
        "<cbc:BuyerReference>PO-7</cbc:BuyerReference><cac:OrderReference><cbc:ID>PO-7</cbc:ID></cac:OrderReference>\n"
        "<cac:AccountingSupplierParty><cac:Party><cbc:EndpointID schemeID=\"0208\">0123456749</cbc:EndpointID>\n"
        "<cac:PostalAddress><cbc:StreetName>Kerkstraat 1</cbc:StreetName><cbc:CityName>Gent</cbc:CityName>"
        "<cbc:PostalZone>9000</cbc:PostalZone><cac:Country><cbc:IdentificationCode>BE</cbc:IdentificationCode></cac:Country></cac:PostalAddress>\n"
        "<cac:PartyTaxScheme><cbc:CompanyID>BE0123456749</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>\n"
        "<cac:PartyLegalEntity><cbc:RegistrationName>Seller</cbc:RegistrationName><cbc:CompanyID schemeID=\"0208\">0123456749</cbc:CompanyID></cac:PartyLegalEntity>\n"
        "</cac:Party></cac:AccountingSupplierParty>\n"
        "<cac:AccountingCustomerParty><cac:Party><cbc:EndpointID schemeID=\"0088\">5790000435975</cbc:EndpointID>\n"
        "<cac:PostalAddress><cac:Country><cbc:IdentificationCode>NL</cbc:IdentificationCode></cac:Country></cac:PostalAddress>\n"
        "<cac:PartyLegalEntity><cbc:RegistrationName>Buyer</cbc:RegistrationName></cac:PartyLegalEntity>\n"
        "</cac:Party></cac:AccountingCustomerParty>\n"
        "<cac:PaymentMeans><cbc:PaymentMeansCode>30</cbc:PaymentMeansCode>"
        "<cac:PayeeFinancialAccount><cbc:ID>BE71096123456769</cbc:ID></cac:PayeeFinancialAccount></cac:PaymentMeans>\n";
    // The totals are computed from the count alone and rest on what bench::invoiceLine writes:
    // 20.00 net at 21 % VAT. A change of amount or rate there has to be made here too, or the
    // totals no longer agree with the lines.
    const std::string net = std::to_string(lines * 20) + ".00";
    // Counted in whole cents to avoid floating point: 4.20 VAT a line is 420 cents, so 3 lines
    // give 1260 and "12.60". The extra "0" matters when the remainder is below ten: 5 lines give
    // 2100 and "21.00", not "21.0".
    const std::string vat = std::to_string(lines * 420 / 100) + "." + (lines * 420 % 100 < 10 ? "0" : "") + std::to_string(lines * 420 % 100);
    // Net plus VAT is 2420 cents a line, so 100 lines give "2420.00", which is 2000.00 + 420.00.
    // The product is an int and fits up to 887 389 lines.
    const std::string gross = std::to_string(lines * 2420 / 100) + "." + (lines * 2420 % 100 < 10 ? "0" : "") + std::to_string(lines * 2420 % 100);
    // There are no allowances, charges or prepayments at document level, so one net amount serves
    // as taxable amount, line total and total without VAT, and the payable amount equals the total
    // with VAT.
    doc += "<cac:TaxTotal><cbc:TaxAmount currencyID=\"EUR\">" + vat + "</cbc:TaxAmount><cac:TaxSubtotal>"
           "<cbc:TaxableAmount currencyID=\"EUR\">" + net + "</cbc:TaxableAmount><cbc:TaxAmount currencyID=\"EUR\">" + vat +
           "</cbc:TaxAmount><cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID>"
           "</cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>\n"
           "<cac:LegalMonetaryTotal><cbc:LineExtensionAmount currencyID=\"EUR\">" + net +
           "</cbc:LineExtensionAmount><cbc:TaxExclusiveAmount currencyID=\"EUR\">" + net +
           "</cbc:TaxExclusiveAmount><cbc:TaxInclusiveAmount currencyID=\"EUR\">" + gross +
           "</cbc:TaxInclusiveAmount><cbc:PayableAmount currencyID=\"EUR\">" + gross + "</cbc:PayableAmount></cac:LegalMonetaryTotal>\n";
    for (int k = 1; k <= lines; ++k) doc += bench::invoiceLine(k);
    return doc + "</Invoice>\n";
}

// range(0): lines; range(1): 1 for the complete invoice, 0 for the shared
// fixture's bare head (no currency, parties or totals: two findings a line).
const XmlTree& invoiceTree(int lines, bool complete) {
    // The library may call a benchmark function several times while it settles on an iteration
    // count, and the three benchmarks use the same arguments. The map makes each combination parse
    // once per process. References into a std::map stay valid when entries are added, so a
    // returned tree can be held.
    static std::map<std::pair<int, bool>, XmlTree> trees;
    auto it = trees.find({lines, complete});
    if (it == trees.end())
        it = trees.emplace(std::make_pair(lines, complete), XmlTree::parse(complete ? completeInvoice(lines) : bench::invoiceWithLines(lines))).first;
    return it->second;
}

void run(benchmark::State& state, const std::vector<const RuleSet*>& sets) {
    // Fetched before the loop, so building and parsing the invoice on first use stay out of the
    // measured time.
    const XmlTree& tree = invoiceTree(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::size_t findings = 0;
    for (auto _ : state) {
        // The report is local to the loop body, so its destruction is timed as well.
        const CheckReport report = checkDocument(tree, sets);
        findings = report.findings().size();
        benchmark::DoNotOptimize(findings);
    }
    // The count of the last pass stands for all of them, as each pass checks the same tree with
    // the same sets. For the complete invoice anything but 0 means that the fixture and the rules
    // have drifted apart.
    state.counters["findings"] = static_cast<double>(findings);
}

void BothRuleSets(benchmark::State& state) { run(state, {&en16931RuleSet(), &peppolRuleSet()}); }
void En16931Only(benchmark::State& state) { run(state, {&en16931RuleSet()}); }
void PeppolOnly(benchmark::State& state) { run(state, {&peppolRuleSet()}); }

} // namespace

// The product gives four runs per benchmark: 100 and 20 000 lines, each with the complete invoice
// (1) and with the bare head (0).
BENCHMARK(BothRuleSets)->ArgsProduct({{100, 20000}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(En16931Only)->ArgsProduct({{100, 20000}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(PeppolOnly)->ArgsProduct({{100, 20000}, {1, 0}})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
