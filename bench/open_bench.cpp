// Opening a document headless: read the file, split it into lines, parse it into
// the node tree and hand the tree to TreeView1's model; and the parse and the
// line index each on their own.
#include "InvoiceFixtures.h"
#include "base/Files.h"
#include "documents/DocumentText.h"
#include "documents/XmlTree.h"
#include "documents/ui/XmlTreeModel.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace kivora;

namespace {

// 20 MB: one 15 MB Base64 attachment line plus 5 MB of invoice lines.
const std::string& attachmentInvoice() {
    static const std::string path =
        bench::writeFixture("kivora-bench-attachment.xml", bench::invoiceWith15MBAttachmentLine());
    return path;
}

// 20 000 invoice lines: about 600 000 tree nodes.
const std::string& manyLinesInvoice() {
    static const std::string path = bench::writeFixture("kivora-bench-lines.xml", bench::invoiceWithLines(20000));
    return path;
}

void openDocument(benchmark::State& state, const std::string& path) {
    std::size_t bytes = 0, nodes = 0;
    for (auto _ : state) {
        const std::string raw = readFileBytes(path);
        DocumentText text;
        text.loadBytes(raw);
        auto tree = std::make_shared<const XmlTree>(XmlTree::parse(raw));
        XmlTreeModel model;
        model.setTree(tree);
        benchmark::DoNotOptimize(model.rowCount());
        bytes = raw.size();
        nodes = tree->size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["MB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["nodes"] = static_cast<double>(nodes);
}

// The parse alone: bytes to node tree, by XmlTree::parse (the fast reader on
// these documents) or by expat alone, as every document was read before it.
void parseOnly(benchmark::State& state, const std::string& path, XmlTree (*parse)(std::string_view) = XmlTree::parse) {
    const std::string raw = readFileBytes(path);
    std::size_t nodes = 0, heap = 0;
    for (auto _ : state) {
        const XmlTree tree = parse(raw);
        nodes = tree.size();
        heap = tree.heapBytes();
        benchmark::DoNotOptimize(nodes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["treeMB"] = static_cast<double>(heap) / (1 << 20);
    state.counters["bytesPerNode"] = nodes ? static_cast<double>(heap) / static_cast<double>(nodes) : 0;
}

// The document text alone: bytes to lines.
void linesOnly(benchmark::State& state, const std::string& path) {
    const std::string raw = readFileBytes(path);
    std::size_t lines = 0;
    for (auto _ : state) {
        DocumentText text;
        text.loadBytes(raw);
        lines = text.count();
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_Parse20000InvoiceLines(benchmark::State& state) { parseOnly(state, manyLinesInvoice()); }
void BM_Parse20MBWith15MBAttachmentLine(benchmark::State& state) { parseOnly(state, attachmentInvoice()); }
void BM_ParseExpat20000InvoiceLines(benchmark::State& state) {
    parseOnly(state, manyLinesInvoice(), detail::parseWithExpat);
}
void BM_ParseExpat20MBWith15MBAttachmentLine(benchmark::State& state) {
    parseOnly(state, attachmentInvoice(), detail::parseWithExpat);
}
void BM_LineIndex20000InvoiceLines(benchmark::State& state) { linesOnly(state, manyLinesInvoice()); }

void BM_Open20MBWith15MBAttachmentLine(benchmark::State& state) { openDocument(state, attachmentInvoice()); }
void BM_Open20000InvoiceLines(benchmark::State& state) { openDocument(state, manyLinesInvoice()); }

} // namespace

BENCHMARK(BM_Open20MBWith15MBAttachmentLine)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Open20000InvoiceLines)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Parse20000InvoiceLines)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Parse20MBWith15MBAttachmentLine)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ParseExpat20000InvoiceLines)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ParseExpat20MBWith15MBAttachmentLine)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LineIndex20000InvoiceLines)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK_MAIN();
