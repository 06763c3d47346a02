// The readable invoice: the first page the preview shows at once (the model of
// the whole invoice, the HTML of its header and first 100 lines, laid out and
// written as a PDF) and the whole document the background builds.
#include "InvoiceFixtures.h"

#include "documents/XmlTree.h"
#include "invoice/ReadableDocument.h"
#include "invoice/ui/HtmlPdf.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <map>

using namespace kivora;

namespace {

const XmlTree& treeWithLines(int lines) {
    static std::map<int, XmlTree> trees;
    auto it = trees.find(lines);
    if (it == trees.end()) it = trees.emplace(lines, XmlTree::parse(bench::invoiceWithLines(lines))).first;
    return it->second;
}

void render(benchmark::State& state, std::size_t lineLimit) {
    const XmlTree& tree = treeWithLines(static_cast<int>(state.range(0)));
    HtmlOptions options;
    options.lineLimit = lineLimit;
    for (auto _ : state) {
        const auto html = readableHtml(tree, options);
        HtmlPdfRequest request{html->html, html->footer, QStringLiteral("page %1 of %2"), QStringLiteral("bench")};
        const auto pdf = renderHtmlToPdf(request);
        benchmark::DoNotOptimize(pdf->size());
    }
}

// What the preview shows at once.
void firstPage(benchmark::State& state) { render(state, 100); }
// What the background lays out.
void wholeDocument(benchmark::State& state) { render(state, std::numeric_limits<std::size_t>::max()); }

// The HTML alone, for the whole document.
void wholeHtml(benchmark::State& state) {
    const XmlTree& tree = treeWithLines(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(readableHtml(tree, HtmlOptions{})->html.size());
}

} // namespace

BENCHMARK(firstPage)->Arg(100)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(wholeHtml)->Arg(100)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(wholeDocument)->Arg(100)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
