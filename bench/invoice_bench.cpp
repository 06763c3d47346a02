// Reading the EN 16931 model from a built tree (readInvoice) for an invoice of
// 100 and of 20 000 lines made at bench time, the same with its JSON, and the
// readable HTML of a model read once (every line listed, in Dutch).
// Goals: 100 lines within 10 ms, 20 000 lines within 150 ms; the HTML of
// 20 000 lines well under a second.
#include "documents/XmlTree.h"
#include "invoice/Invoice.h"
#include "invoice/InvoiceHtml.h"
#include "invoice/ModelJson.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>
#include <memory>
#include <string>

using namespace kivora;

namespace {

// Holds everything that comes before the lines and leaves the Invoice element open for them. The
// totals are fixed text and agree among themselves: 21 % of 400000.00 is 84000.00, together
// 484000.00. They stay the same whatever number of lines follows.
const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
    "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
    "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n"
    "  <cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0</cbc:CustomizationID>\n"
    "  <cbc:ProfileID>urn:fdc:peppol.eu:2017:poacc:billing:01:1.0</cbc:ProfileID>\n"
    "  <cbc:ID>INV-2026-0001</cbc:ID>\n  <cbc:IssueDate>2026-01-15</cbc:IssueDate>\n"
    "  <cbc:DueDate>2026-02-15</cbc:DueDate>\n  <cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>\n"
    "  <cbc:Note>Thank you for your order</cbc:Note>\n"
    "  <cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>\n  <cbc:BuyerReference>REF-1</cbc:BuyerReference>\n"
    "  <cac:OrderReference><cbc:ID>PO-77</cbc:ID></cac:OrderReference>\n"
    "  <cac:AccountingSupplierParty><cac:Party><cbc:EndpointID schemeID=\"0208\">0123456789</cbc:EndpointID>"
    "<cac:PartyName><cbc:Name>Acme NV</cbc:Name></cac:PartyName><cac:PostalAddress><cbc:StreetName>Kerkstraat 1"
    "</cbc:StreetName><cbc:CityName>Gent</cbc:CityName><cbc:PostalZone>9000</cbc:PostalZone><cac:Country>"
    "<cbc:IdentificationCode>BE</cbc:IdentificationCode></cac:Country></cac:PostalAddress><cac:PartyTaxScheme>"
    "<cbc:CompanyID>BE0123456789</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme>"
    "<cac:PartyLegalEntity><cbc:RegistrationName>Acme NV</cbc:RegistrationName></cac:PartyLegalEntity>"
    "</cac:Party></cac:AccountingSupplierParty>\n"
    "  <cac:AccountingCustomerParty><cac:Party><cbc:EndpointID schemeID=\"0106\">12345678</cbc:EndpointID>"
    "<cac:PartyName><cbc:Name>Buyer BV</cbc:Name></cac:PartyName><cac:PostalAddress><cbc:StreetName>Dorpsstraat 5"
    "</cbc:StreetName><cbc:CityName>Utrecht</cbc:CityName><cac:Country><cbc:IdentificationCode>NL"
    "</cbc:IdentificationCode></cac:Country></cac:PostalAddress><cac:PartyLegalEntity><cbc:RegistrationName>Buyer BV"
    "</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party></cac:AccountingCustomerParty>\n"
    "  <cac:PaymentMeans><cbc:PaymentMeansCode name=\"Credit transfer\">30</cbc:PaymentMeansCode>"
    "<cbc:PaymentID>+++123/4567/89012+++</cbc:PaymentID><cac:PayeeFinancialAccount><cbc:ID>BE71096123456769</cbc:ID>"
    "</cac:PayeeFinancialAccount></cac:PaymentMeans>\n"
    "  <cac:TaxTotal><cbc:TaxAmount currencyID=\"EUR\">84000.00</cbc:TaxAmount><cac:TaxSubtotal>"
    "<cbc:TaxableAmount currencyID=\"EUR\">400000.00</cbc:TaxableAmount><cbc:TaxAmount currencyID=\"EUR\">84000.00"
    "</cbc:TaxAmount><cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID>"
    "</cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>\n"
    "  <cac:LegalMonetaryTotal><cbc:LineExtensionAmount currencyID=\"EUR\">400000.00</cbc:LineExtensionAmount>"
    "<cbc:TaxExclusiveAmount currencyID=\"EUR\">400000.00</cbc:TaxExclusiveAmount><cbc:TaxInclusiveAmount "
    "currencyID=\"EUR\">484000.00</cbc:TaxInclusiveAmount><cbc:PayableAmount currencyID=\"EUR\">484000.00"
    "</cbc:PayableAmount></cac:LegalMonetaryTotal>\n";

// A line with most of what real lines carry: note, period, order line, an
// allowance, item identifiers and classification, VAT, price with base quantity.
std::string invoiceLine(int k) {
    // The number goes into the line's ID, the order line reference and the seller's item number,
    // so these three differ from line to line while all other values repeat.
    const std::string n = std::to_string(k);
    // The amounts of a line fit together: 2 x 10.00 less the allowance of 1.00 is the 19.00 given
    // as its net amount. Keep this in step when changing the quantity, the price or the allowance.
    return "  <cac:InvoiceLine>\n    <cbc:ID>" + n +
           "</cbc:ID>\n    <cbc:Note>Delivered to the second floor, room 2.14</cbc:Note>\n"
           "    <cbc:InvoicedQuantity unitCode=\"C62\">2</cbc:InvoicedQuantity>\n"
           "    <cbc:LineExtensionAmount currencyID=\"EUR\">19.00</cbc:LineExtensionAmount>\n"
           "    <cac:InvoicePeriod><cbc:StartDate>2026-01-01</cbc:StartDate><cbc:EndDate>2026-01-31</cbc:EndDate></cac:InvoicePeriod>\n"
           "    <cac:OrderLineReference><cbc:LineID>" + n + "</cbc:LineID></cac:OrderLineReference>\n"
           "    <cac:AllowanceCharge><cbc:ChargeIndicator>false</cbc:ChargeIndicator>"
           "<cbc:AllowanceChargeReasonCode>95</cbc:AllowanceChargeReasonCode><cbc:Amount currencyID=\"EUR\">1.00</cbc:Amount>"
           "</cac:AllowanceCharge>\n"
           "    <cac:Item>\n      <cbc:Description>Paper, white, A4, 80 g</cbc:Description>\n"
           "      <cbc:Name>Paper</cbc:Name>\n      <cac:SellersItemIdentification><cbc:ID>SKU-" + n +
           "</cbc:ID></cac:SellersItemIdentification>\n"
           "      <cac:StandardItemIdentification><cbc:ID schemeID=\"0160\">05412345000013</cbc:ID></cac:StandardItemIdentification>\n"
           "      <cac:CommodityClassification><cbc:ItemClassificationCode listID=\"STI\">44121600</cbc:ItemClassificationCode>"
           "</cac:CommodityClassification>\n"
           "      <cac:ClassifiedTaxCategory>\n        <cbc:ID>S</cbc:ID>\n"
           "        <cbc:Percent>21</cbc:Percent>\n        <cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme>\n"
           "      </cac:ClassifiedTaxCategory>\n    </cac:Item>\n    <cac:Price>\n"
           "      <cbc:PriceAmount currencyID=\"EUR\">10.00</cbc:PriceAmount>\n"
           "      <cbc:BaseQuantity unitCode=\"C62\">1</cbc:BaseQuantity>\n    </cac:Price>\n  </cac:InvoiceLine>\n";
}

const XmlTree& tree(int lines) {
    static std::map<int, std::unique_ptr<XmlTree>> cache;
    // Looking up a new count inserts an empty pointer, which the test below takes as "not built
    // yet". The reference stays valid because entries of a std::map do not move.
    auto& t = cache[lines];
    if (!t) {
        std::string bytes = kHead;
        for (int k = 1; k <= lines; ++k) bytes += invoiceLine(k);
        bytes += "</Invoice>\n";
        // Built once per line count and kept until the process ends. All three benchmarks share
        // it, as do the repeated calls by which the library settles on an iteration count, so none
        // of them waits for the parser again.
        t = std::make_unique<XmlTree>(XmlTree::parse(bytes));
    }
    return *t;
}

// Heap bytes in use (glibc), to state what one model holds.
std::size_t heapInUse() {
    // mallinfo2 reports its figures as size_t, where the older mallinfo uses int and wraps on
    // large heaps.
    const struct mallinfo2 info = mallinfo2();
    // The allocator serves large blocks through mmap and counts them separately from the ordinary
    // chunks. A model with a big vector of lines could be missed in part if only the first figure
    // were used.
    return info.uordblks + info.hblkhd;
}

void readModel(benchmark::State& state) {
    const XmlTree& t = tree(static_cast<int>(state.range(0)));
    std::size_t lines = 0;
    for (auto _ : state) {
        // Constructed and destroyed within the pass, so the time includes freeing the model.
        Invoice inv = readInvoice(t);
        lines = inv.lines.size();
        benchmark::DoNotOptimize(inv);
    }
    // Measured after the loop, when the models of the timed passes are gone. Nothing else may be
    // allocated and kept between the two readings, or it would be counted as part of the model.
    const std::size_t before = heapInUse();
    // Has to stay alive until the second reading below; a temporary would already be freed and the
    // difference would be close to zero.
    const Invoice kept = readInvoice(t);
    // The growth of the heap in units of 2^20 bytes: 31 457 280 bytes more would show as 30.
    state.counters["modelMiB"] = static_cast<double>(heapInUse() - before) / (1024.0 * 1024.0);
    state.counters["nodes"] = static_cast<double>(t.size());
    // Shows that the model really holds the lines asked for: 100 or 20000 is expected, matching
    // the argument.
    state.counters["lines"] = static_cast<double>(lines);
}

void readModelAndJson(benchmark::State& state) {
    const XmlTree& t = tree(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Reads the model anew in each pass, so the time covers reading, writing the JSON and
        // freeing the temporary model. Subtracting the result of readModel for the same argument
        // gives roughly the share of the JSON.
        const std::string json = modelJson(readInvoice(t));
        bytes = json.size();
        // Keeps the compiler from dropping the string as unused, since only its size is read
        // otherwise.
        benchmark::DoNotOptimize(json);
    }
    state.counters["jsonBytes"] = static_cast<double>(bytes);
}

void readableHtml(benchmark::State& state) {
    // Read ahead of the loop, unlike in readModelAndJson, so the figure is for the HTML alone.
    // Only the tree is cached: each call of this function reads the model again, off the clock.
    const Invoice inv = readInvoice(tree(static_cast<int>(state.range(0))));
    HtmlOptions options;
    options.language = Language::Nl;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const ReadableHtml html = invoiceHtml(inv, options);
        // The page is the same in every pass, so the length from the last one is the one reported
        // as htmlBytes.
        bytes = html.html.size();
        benchmark::DoNotOptimize(html);
    }
    state.counters["htmlBytes"] = static_cast<double>(bytes);
}

} // namespace

// With the same two arguments in all three registrations, tree() builds two documents in a full
// run. A new size adds a third that also stays in memory.
BENCHMARK(readModel)->Arg(100)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(readModelAndJson)->Arg(100)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(readableHtml)->Arg(100)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
