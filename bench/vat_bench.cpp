// VAT declarations: reading a consignment of N declarations from its node tree,
// and showing it in the window (first pass, declarations grid, row 1 shown).
#include "app/ui/Hoofd.h"
#include "documents/VatReader.h"
#include "documents/XmlTree.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace kivora;

namespace {

// k is put into the sequence number, the reference, the VAT number, the name and the street, so
// declarations differ from each other; for k = 7 the number reads 047. The amounts are the same in
// each and agree: 21 % of 1000.00 is 210.00, 21 % of 250.00 is 52.50, and 210.00 - 52.50 = 157.50.
std::string declaration(int k) {
    const std::string n = std::to_string(k);
    return "  <ns2:VATDeclaration SequenceNumber=\"" + n + "\" DeclarantReference=\"ref-" + n +
           "\">\n"
           "    <ns2:Declarant>\n      <VATNumber>04" + n + "</VATNumber>\n      <Name>Handelszaak " + n +
           " BV</Name>\n      <Street>Stationsstraat " + n +
           "</Street>\n      <PostCode>9000</PostCode>\n      <City>Gent</City>\n      <CountryCode>BE</CountryCode>\n"
           "    </ns2:Declarant>\n    <ns2:Period>\n      <ns2:Quarter>2</ns2:Quarter>\n      <ns2:Year>2025</ns2:Year>\n"
           "    </ns2:Period>\n    <ns2:Data>\n"
           "      <ns2:Amount GridNumber=\"1\">1000.00</ns2:Amount>\n"
           "      <ns2:Amount GridNumber=\"3\">250.00</ns2:Amount>\n"
           "      <ns2:Amount GridNumber=\"54\">210.00</ns2:Amount>\n"
           "      <ns2:Amount GridNumber=\"59\">52.50</ns2:Amount>\n"
           "      <ns2:Amount GridNumber=\"71\">157.50</ns2:Amount>\n"
           "    </ns2:Data>\n    <ns2:ClientListingNihil>NO</ns2:ClientListingNihil>\n"
           "    <ns2:Ask Payment=\"YES\" Restitution=\"NO\"/>\n  </ns2:VATDeclaration>\n";
}

// Keeps one parsed tree for each number of declarations, so both benchmarks and their repeated
// runs share it.
std::shared_ptr<const XmlTree> consignment(int declarations) {
    static std::map<int, std::shared_ptr<const XmlTree>> cache;
    // A reference into the map: a new number gets a null entry, and the assignment below fills
    // that same entry. If the parse throws, the entry stays null and the next call tries again.
    auto& tree = cache[declarations];
    if (!tree) {
        std::string doc =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ns2:VATConsignment xmlns=\"http://www.minfin.fgov.be/InputCommon\" "
            "xmlns:ns2=\"http://www.minfin.fgov.be/VATConsignment\">\n"
            "  <ns2:Representative>\n    <RepresentativeID>0123456749</RepresentativeID>\n    <Name>Kantoor</Name>\n"
            "  </ns2:Representative>\n  <ns2:RepresentativeReference>mand</ns2:RepresentativeReference>\n";
        for (int k = 1; k <= declarations; ++k) doc += declaration(k);
        doc += "</ns2:VATConsignment>\n";
        tree = std::make_shared<const XmlTree>(XmlTree::parse(doc));
    }
    return tree;
}

// Times the reader alone; making and destroying the view are both part of each pass.
void BM_ReadVatConsignment(benchmark::State& state) {
    const auto tree = consignment(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        VatConsignmentView v = readVatConsignment(*tree);
        benchmark::DoNotOptimize(v.declarations.data());
    }
    // Gives the library the N against which it fits the times of the three sizes.
    state.SetComplexityN(state.range(0));
    state.counters["nodes"] = static_cast<double>(tree->size());
}

// Times the call without a repaint, as the form is not shown and no events are handled here.
// Nothing is cleared between passes: the first fills a fresh form, later ones replace what the
// pass before left. Only the tree is set; the document text stays empty.
void BM_ShowVatConsignment(benchmark::State& state) {
    const auto tree = consignment(static_cast<int>(state.range(0)));
    TForm1Options o;
    o.persistSettings = false;
    TForm1 form(std::make_unique<ScriptedPrompts>(), o);
    OpenedDocument opened;
    opened.tree = tree;
    form.setDocument(std::move(opened));
    // The reading and the display, as an open runs them.
    for (auto _ : state) form.ToonUBLGegevens();
    state.SetComplexityN(state.range(0));
}

} // namespace

// Complexity fits the times to a straight line through the sizes and reports the coefficient and
// the error; a large error means that the time does not grow in step with N.
BENCHMARK(BM_ReadVatConsignment)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ShowVatConsignment)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

int main(int argc, char** argv) {
    // Set before QApplication is made, since its constructor loads the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
