// Opening a document headless: read the file, split it into lines, parse it into
// the node tree and hand the tree to TreeView1's model; and the parse and the
// line index each on their own.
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

const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
    "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
    "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n"
    "  <cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0</cbc:CustomizationID>\n"
    "  <cbc:ID>INV-2026-0001</cbc:ID>\n";

std::string invoiceLine(int k) {
    return "  <cac:InvoiceLine>\n    <cbc:ID>" + std::to_string(k) +
           "</cbc:ID>\n    <cbc:Note>Delivered to the second floor, room 2.14</cbc:Note>\n"
           "    <cbc:AccountingCost>Project 4711</cbc:AccountingCost>\n"
           "    <cac:OrderLineReference><cbc:LineID>" + std::to_string(k) + "</cbc:LineID></cac:OrderLineReference>\n"
           "    <cbc:InvoicedQuantity unitCode=\"C62\">2</cbc:InvoicedQuantity>\n"
           "    <cbc:LineExtensionAmount currencyID=\"EUR\">20.00</cbc:LineExtensionAmount>\n"
           "    <cac:Item>\n      <cbc:Description>Paper, white, A4, 80 g</cbc:Description>\n"
           "      <cbc:Name>Paper</cbc:Name>\n      <cac:ClassifiedTaxCategory>\n        <cbc:ID>S</cbc:ID>\n"
           "        <cbc:Percent>21</cbc:Percent>\n        <cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme>\n"
           "      </cac:ClassifiedTaxCategory>\n    </cac:Item>\n    <cac:Price>\n"
           "      <cbc:PriceAmount currencyID=\"EUR\">10.00</cbc:PriceAmount>\n"
           "      <cbc:BaseQuantity unitCode=\"C62\">1</cbc:BaseQuantity>\n    </cac:Price>\n  </cac:InvoiceLine>\n";
}

std::string writeFixture(const std::string& name, const std::string& bytes) {
    const auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// 20 MB: one 15 MB Base64 attachment line plus 5 MB of invoice lines.
const std::string& attachmentInvoice() {
    static const std::string path = [] {
        std::string doc = kHead;
        doc += "  <cac:AdditionalDocumentReference>\n    <cbc:ID>1</cbc:ID>\n    <cac:Attachment>\n"
               "      <cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\" filename=\"a.pdf\">";
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string b64(15u << 20, 'A');
        for (std::size_t k = 0; k < b64.size(); ++k) b64[k] = alphabet[(k * 7 + k / 64) & 63];
        doc += b64;
        doc += "</cbc:EmbeddedDocumentBinaryObject>\n    </cac:Attachment>\n  </cac:AdditionalDocumentReference>\n";
        for (int k = 1; doc.size() < (20u << 20) - 64; ++k) doc += invoiceLine(k);
        doc += "</Invoice>\n";
        return writeFixture("kivora-bench-attachment.xml", doc);
    }();
    return path;
}

// 20 000 invoice lines: about 600 000 tree nodes.
const std::string& manyLinesInvoice() {
    static const std::string path = [] {
        std::string doc = kHead;
        for (int k = 1; k <= 20000; ++k) doc += invoiceLine(k);
        doc += "</Invoice>\n";
        return writeFixture("kivora-bench-lines.xml", doc);
    }();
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

// The parse alone: bytes to node tree.
void parseOnly(benchmark::State& state, const std::string& path) {
    const std::string raw = readFileBytes(path);
    std::size_t nodes = 0, heap = 0;
    for (auto _ : state) {
        const XmlTree tree = XmlTree::parse(raw);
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
void BM_LineIndex20000InvoiceLines(benchmark::State& state) { linesOnly(state, manyLinesInvoice()); }

void BM_Open20MBWith15MBAttachmentLine(benchmark::State& state) { openDocument(state, attachmentInvoice()); }
void BM_Open20000InvoiceLines(benchmark::State& state) { openDocument(state, manyLinesInvoice()); }

} // namespace

BENCHMARK(BM_Open20MBWith15MBAttachmentLine)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Open20000InvoiceLines)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Parse20000InvoiceLines)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Parse20MBWith15MBAttachmentLine)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LineIndex20000InvoiceLines)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK_MAIN();
