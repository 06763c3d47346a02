// `kivora --dump` of the 20 000-line invoice without the process around it: the
// window has opened the file as the headless command opens it, and each
// iteration writes the whole snapshot to /dev/null, compact (what --dump
// writes) and indented (--pretty).
//
// Run: build/bench/dump_bench
#include "InvoiceFixtures.h"
#include "app/ui/Hoofd.h"
#include "app/ui/Snapshot.h"
#include "base/JsonStream.h"
#include "base/ui/Prompts.h"
#include "documents/XmlTree.h"
#include "documents/ui/XmlTreeModel.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace kivora;

namespace {

// The form is given the prompts object through a unique_ptr; the raw pointer only keeps it
// reachable for reading the recorded errors and for the snapshot.
struct OpenedWindow {
    ScriptedPrompts* prompts = nullptr;
    std::unique_ptr<TForm1> form;
};

OpenedWindow& window() {
    // Opened on the first call and shared by both layouts, so the 20 000 lines are loaded once.
    // That first call needs a live QApplication, which is why it happens inside a benchmark or at
    // the end of main.
    static OpenedWindow w = [] {
        OpenedWindow o;
        auto prompts = std::make_unique<ScriptedPrompts>();
        // Taken before the move below, which leaves the unique_ptr empty.
        o.prompts = prompts.get();
        TForm1Options options;
        options.persistSettings = false;
        options.startupArgument = bench::writeFixture("kivora-bench-dump-lines.xml", bench::invoiceWithLines(20000));
        o.form = std::make_unique<TForm1>(std::move(prompts), options);
        o.form->show();
        // Lets the events queued by show() run before the first timed pass.
        QApplication::processEvents();
        QApplication::processEvents();
        return o;
    }();
    return w;
}

void BM_Dump20000InvoiceLines(benchmark::State& state) {
    OpenedWindow& w = window();
    // A failed opening is reported instead of timing the dump of a window without the invoice.
    if (!w.prompts->errors.empty()) {
        state.SkipWithError(w.prompts->errors.front().c_str());
        return;
    }
    std::FILE* devNull = std::fopen("/dev/null", "w");
    const auto layout = state.range(0) ? JsonStream::Layout::Indented : JsonStream::Layout::Compact;
    bool failed = false;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        // Each pass gets a new stream over the same open file. The failed flag lives outside the
        // loop and is tested once, after the timing.
        JsonStream out(layout, JsonStream::toFile(devNull, &failed));
        writeWindowSnapshot(*w.form, *w.prompts, out);
        out.finish();
        bytes = out.bytesWritten();
    }
    std::fclose(devNull);
    if (failed) state.SkipWithError("cannot write to /dev/null");
    // Uses the size of the last pass for all of them, which holds because the same unchanged
    // window is written each time.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["MB"] = static_cast<double>(bytes) / (1 << 20);
    const XmlTree* tree = w.form->TreeView1->xmlModel()->tree();
    state.counters["nodes"] = tree ? static_cast<double>(tree->size()) : 0;
}

} // namespace

BENCHMARK(BM_Dump20000InvoiceLines)->ArgName("indented")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char** argv) {
    // Qt reads the platform when the application object is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closed while the QApplication still exists. If a filter selected no benchmark, this call
    // opens the window first.
    window().form->close();
    return 0;
}
