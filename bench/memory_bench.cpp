// Peak memory of opening a document: the large invoices and the hostile shapes
// that used to cost many times their size. Each case runs in a child process of
// its own (a process's peak never goes down), which opens the file the way the
// window does headless — read, line index, parse, reading of the invoice, the
// raw view's column bookkeeping and the XML tab's model — and exits; the parent
// reports the child's peak resident size beside the file's size and the goal of
// four times the file plus 60 MB (the rest of the window is not counted here).
#include "InvoiceFixtures.h"
#include "app/OpenedDocument.h"
#include "documents/TextViewLines.h"
#include "documents/ui/XmlTreeModel.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

using namespace kivora;

namespace {

std::string blankLines() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice>\n" + std::string(40u << 20, '\n') + "</Invoice>\n";
}

std::string emptyElements() {
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>";
    doc.reserve(16u << 20);
    for (int k = 0; k < 4000000; ++k) doc += "<a/>";
    return doc + "</r>\n";
}

// An entity used just under the reader's limit: what the entities add stays
// below half of what was read, which plain text read first makes room for.
std::string expansionUnderTheLimit() {
    const std::size_t uses = 20000, entity = 1000;
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE r [<!ENTITY e \"" +
                      std::string(entity, 'x') + "\">]>\n<r><p>" + std::string(uses * entity * 100 / 45, 'p') + "</p>";
    for (std::size_t k = 0; k < uses; ++k) doc += "&e;";
    return doc + "</r>\n";
}

// A long attribute default declared once and applied to every empty element.
std::string defaultedAttributes() {
    std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ATTLIST a x CDATA \"" + std::string(2000, 'd') + "\">]>\n<r>";
    for (int k = 0; k < 4000000; ++k) doc += "<a/>";
    return doc + "</r>\n";
}

void peakOfOpening(benchmark::State& state, const char* name, const std::function<std::string()>& make) {
    const std::string path = bench::writeFixture(name, make());
    const double fileMB = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    double peakMB = 0;
    bool opened = false;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            int status = 0;
            try {
                OpenInputs inputs;
                inputs.openUnrecognised = true;
                OpenedDocument doc = openDocument(path, inputs);
                TextViewLines columns;
                columns.reset(doc.text.count(), [&](std::size_t k) { return doc.text.line(k); });
                XmlTreeModel model;
                model.setTree(doc.tree);
                benchmark::DoNotOptimize(columns.widest());
            } catch (const std::exception&) {
                status = 1;  // refused: the peak is still what refusing cost
            }
            _exit(status);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        peakMB = static_cast<double>(usage.ru_maxrss) / 1024;
        opened = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::filesystem::remove(path);
    state.counters["fileMB"] = fileMB;
    state.counters["peakMB"] = peakMB;
    state.counters["goalMB"] = 4 * fileMB + 60;
    state.counters["opened"] = opened ? 1 : 0;
}

void BM_PeakOpen20000Lines(benchmark::State& s) {
    peakOfOpening(s, "kivora-mem-lines.xml", [] { return bench::invoiceWithLines(20000); });
}
void BM_PeakOpen15MBAttachment(benchmark::State& s) {
    peakOfOpening(s, "kivora-mem-attachment.xml", bench::invoiceWith15MBAttachmentLine);
}
void BM_PeakOpen40MBBlankLines(benchmark::State& s) { peakOfOpening(s, "kivora-mem-blank.xml", blankLines); }
void BM_PeakOpen4MEmptyElements(benchmark::State& s) { peakOfOpening(s, "kivora-mem-empty.xml", emptyElements); }
void BM_PeakOpenDefaultedAttributes(benchmark::State& s) {
    peakOfOpening(s, "kivora-mem-defaults.xml", defaultedAttributes);
}
void BM_PeakOpenExpansionUnderTheLimit(benchmark::State& s) {
    peakOfOpening(s, "kivora-mem-expansion.xml", expansionUnderTheLimit);
}

} // namespace

BENCHMARK(BM_PeakOpen20000Lines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakOpen15MBAttachment)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakOpen40MBBlankLines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakOpen4MEmptyElements)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakOpenDefaultedAttributes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakOpenExpansionUnderTheLimit)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
