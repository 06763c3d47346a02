// Interpreting a large UBL invoice: readUbl alone on a built tree, and
// ToonUBLGegevens in the real window (offscreen), memo and grid included.
#include "app/ui/Hoofd.h"
#include "documents/ui/MemoView.h"
#include "base/ui/StringGrid.h"
#include "documents/DocumentText.h"
#include "documents/UblReader.h"
#include "documents/XmlTree.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace kivora;

namespace {

// The start tag of Invoice stays open here; document() adds the lines and the end tag. The totals
// are fixed text and fit 20000 lines: 20000 x 20.00 = 400000.00, 21 % of it 84000.00, together
// 484000.00. They stay the same for any other number of lines.
const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
    "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
    "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n"
    "  <cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0</cbc:CustomizationID>\n"
    "  <cbc:ProfileID>urn:fdc:peppol.eu:2017:poacc:billing:01:1.0</cbc:ProfileID>\n"
    "  <cbc:ID>INV-2026-0001</cbc:ID>\n  <cbc:IssueDate>2026-01-15</cbc:IssueDate>\n"
    "  <cbc:DueDate>2026-02-15</cbc:DueDate>\n  <cbc:InvoiceTypeCode>380</cbc:InvoiceTypeCode>\n"
    "  <cac:AccountingSupplierParty><cac:Party><cbc:EndpointID schemeID=\"0208\">0123456789</cbc:EndpointID>"
    "<cac:PartyName><cbc:Name>Acme NV</cbc:Name></cac:PartyName><cac:PostalAddress><cbc:StreetName>Kerkstraat"
    "</cbc:StreetName><cbc:BuildingNumber>1</cbc:BuildingNumber><cbc:CityName>Gent</cbc:CityName><cbc:PostalZone>9000"
    "</cbc:PostalZone><cac:Country><cbc:IdentificationCode>BE</cbc:IdentificationCode></cac:Country></cac:PostalAddress>"
    "<cac:PartyTaxScheme><cbc:CompanyID>BE0123456789</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme>"
    "</cac:PartyTaxScheme></cac:Party></cac:AccountingSupplierParty>\n"
    "  <cac:AccountingCustomerParty><cac:Party><cac:PartyName><cbc:Name>Buyer BV</cbc:Name></cac:PartyName>"
    "<cac:PostalAddress><cbc:StreetName>Dorpsstraat 5</cbc:StreetName><cbc:CityName>Utrecht</cbc:CityName>"
    "<cac:Country><cbc:IdentificationCode>NL</cbc:IdentificationCode></cac:Country></cac:PostalAddress>"
    "</cac:Party></cac:AccountingCustomerParty>\n"
    "  <cac:TaxTotal><cbc:TaxAmount currencyID=\"EUR\">84000.00</cbc:TaxAmount><cac:TaxSubtotal>"
    "<cbc:TaxableAmount currencyID=\"EUR\">400000.00</cbc:TaxableAmount><cbc:TaxAmount currencyID=\"EUR\">84000.00"
    "</cbc:TaxAmount><cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>21</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID>"
    "</cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>\n"
    "  <cac:LegalMonetaryTotal><cbc:LineExtensionAmount currencyID=\"EUR\">400000.00</cbc:LineExtensionAmount>"
    "<cbc:TaxExclusiveAmount currencyID=\"EUR\">400000.00</cbc:TaxExclusiveAmount><cbc:TaxInclusiveAmount "
    "currencyID=\"EUR\">484000.00</cbc:TaxInclusiveAmount><cbc:PayableAmount currencyID=\"EUR\">484000.00"
    "</cbc:PayableAmount></cac:LegalMonetaryTotal>\n";

// Only the line's ID and its SKU depend on k, so the document grows in step with the number of
// lines. The amounts agree within a line: 2 x 10.00 = 20.00, and 21 % of that is 4.20. The
// indentation and line breaks belong to the input.
std::string invoiceLine(int k) {
    const std::string n = std::to_string(k);
    return "  <cac:InvoiceLine>\n    <cbc:ID>" + n +
           "</cbc:ID>\n    <cbc:Note>Delivered to the second floor, room 2.14</cbc:Note>\n"
           "    <cbc:InvoicedQuantity unitCode=\"C62\">2</cbc:InvoicedQuantity>\n"
           "    <cbc:LineExtensionAmount currencyID=\"EUR\">20.00</cbc:LineExtensionAmount>\n"
           "    <cac:TaxTotal><cbc:TaxAmount currencyID=\"EUR\">4.20</cbc:TaxAmount><cac:TaxSubtotal>"
           "<cbc:TaxableAmount currencyID=\"EUR\">20.00</cbc:TaxableAmount><cbc:TaxAmount currencyID=\"EUR\">4.20"
           "</cbc:TaxAmount></cac:TaxSubtotal></cac:TaxTotal>\n"
           "    <cac:Item>\n      <cbc:Description>Paper, white, A4, 80 g</cbc:Description>\n"
           "      <cbc:Name>Paper</cbc:Name>\n      <cac:SellersItemIdentification><cbc:ID>SKU-" + n +
           "</cbc:ID></cac:SellersItemIdentification>\n      <cac:ClassifiedTaxCategory>\n        <cbc:ID>S</cbc:ID>\n"
           "        <cbc:Percent>21</cbc:Percent>\n        <cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme>\n"
           "      </cac:ClassifiedTaxCategory>\n    </cac:Item>\n    <cac:Price>\n"
           "      <cbc:PriceAmount currencyID=\"EUR\">10.00</cbc:PriceAmount>\n"
           "      <cbc:BaseQuantity unitCode=\"C62\">1</cbc:BaseQuantity>\n    </cac:Price>\n  </cac:InvoiceLine>\n";
}

// One input in three forms, all made from the same bytes. The tree is shared, so the window's
// document can hold it without a second parse; a null tree means that this entry has not been
// built yet.
struct Document {
    std::string bytes;
    std::shared_ptr<const XmlTree> tree;
    DocumentText text;
};

// Builds a document on first use and keeps it until the program ends, so repeated runs of a
// benchmark do not pay for the parse again. The reference stays valid, as the array is static.
const Document& document(int lines) {
    static Document docs[2];
    // 20000 lines go to slot 0 and every other number to slot 1, so a program run can use just one
    // other size: after 40000, a call with 30000 would return the document of 40000 lines. A third
    // size needs a third slot.
    Document& d = docs[lines == 20000 ? 0 : 1];
    if (!d.tree) {
        // An assignment, not an append: if the parse below throws, the tree stays null and the
        // next call starts again from the head.
        d.bytes = kHead;
        for (int k = 1; k <= lines; ++k) d.bytes += invoiceLine(k);
        d.bytes += "</Invoice>\n";
        d.tree = std::make_shared<const XmlTree>(XmlTree::parse(d.bytes));
        d.text.loadBytes(d.bytes);
    }
    return d;
}

// Times readUbl without a window. The document is fetched before the loop, so building it is not
// measured.
void readOnly(benchmark::State& state) {
    const Document& d = document(static_cast<int>(state.range(0)));
    std::size_t memo = 0;
    for (auto _ : state) {
        // The callback returns each string as it came, so the figure holds no lookup work. The
        // view is made and destroyed in each pass, and both are timed.
        UblView v = readUbl(*d.tree, secondLineOf(d.text), [](const std::string& s) { return s; });
        // Counts line breaks, so text after the last break is not counted. This scan of the memo
        // text is inside the timed part.
        memo = static_cast<std::size_t>(std::count(v.memo.text().begin(), v.memo.text().end(), '\n'));
        benchmark::DoNotOptimize(v);
    }
    state.counters["nodes"] = static_cast<double>(d.tree->size());
    state.counters["memoLines"] = static_cast<double>(memo);
}

// Times ToonUBLGegevens and the repaint after it. The window, its own copy of the text and the
// first show are prepared before the loop.
void inWindow(benchmark::State& state) {
    const Document& d = document(static_cast<int>(state.range(0)));
    TForm1Options o;
    o.persistSettings = false;
    TForm1 form(std::make_unique<ScriptedPrompts>(), o);
    form.show();
    // Handles the events of the first show now, or the first timed pass would pay for them.
    QApplication::processEvents();
    OpenedDocument opened;
    opened.text.loadBytes(d.bytes);
    opened.tree = d.tree;
    // ToonUBLGegevens takes no arguments and works on what the form holds, so the document must be
    // set before the loop. The move leaves opened unfit for further use.
    form.setDocument(std::move(opened));
    for (auto _ : state) {
        // Each pass starts from an emptied memo and a grid of one row. The events that this
        // clearing causes are handled while the clock stands still, so they do not count towards
        // the repaint timed below.
        state.PauseTiming();
        form.Memo2->clear();
        form.SG_InvoiceLines->setRowCount(1);
        QApplication::processEvents();
        state.ResumeTiming();
        form.ToonUBLGegevens();
        QApplication::processEvents();  // the repaint the user waits for
    }
    // The one row that the reset leaves is not an invoice line, hence the minus one. Both counters
    // describe the state after the last pass.
    state.counters["rows"] = form.SG_InvoiceLines->rowCount() - 1;
    state.counters["memoLines"] = static_cast<double>(form.Memo2->lineCount());
}

} // namespace

// The sizes must suit the slots of document(): 20000 and one other. MinTime is in seconds and
// makes the library repeat a slow pass instead of trusting a single one.
BENCHMARK(readOnly)->Name("readUbl")->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(inWindow)->Name("ToonUBLGegevens")->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char** argv) {
    // Must come before QApplication, which picks the platform plugin in its constructor. It
    // replaces a value set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes its own arguments out of argv first, then Initialize takes the benchmark flags;
    // whatever is left is reported and ends the program with 1. The application must exist before
    // inWindow makes its form.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
